// Profile data as the social networks hand it over, turned into the user-info message for the ad
// plug-in. The input is lines: Facebook's gender, birthday ("month/day/year") and marital status,
// then VK's birthday ("day.month.year"); its first two bytes are VK's gender and marital-status
// codes. The message that reaches the (recording) Java bridge must be a JSON object of exactly the
// four members, each a text or null.
#include "FuzzSupport.h"

#include "ads/VoSocialAPI.h"
#include "platform/device/Device.h"
#include "platform/java/RecordingJavaBridge.h"
#include "platform/json/Json.h"

namespace {

std::shared_ptr<engine::RecordingJavaBridge> bridge() {
    static const std::shared_ptr<engine::RecordingJavaBridge> java = [] {
        fuzz::quietLog();
        auto fake = std::make_shared<engine::RecordingJavaBridge>();
        engine::setJava(fake);
        engine::setDevice(std::make_shared<engine::Device>());
        engine::device().setFixedTime(*engine::DateTime::parse("2026-03-01T10:00:00"));
        return fake;
    }();
    return java;
}

void checkMessage(engine::RecordingJavaBridge& java) {
    const std::vector<engine::JavaCall> calls = java.calls();
    const engine::JavaCall* sent = nullptr;
    for (const engine::JavaCall& call : calls)
        if (call.member == "setUserInfo") sent = &call;
    if (!sent || sent->args.size() != 1 || !sent->args[0].textValue()) fuzz::fail("no user-info text reached the plug-in");
    const std::string& text = *sent->args[0].textValue();
    engine::json::Value message;
    try {
        message = engine::json::parse(text);
    } catch (const engine::json::ParseError& e) {
        fuzz::fail("the user-info message is not JSON (" + std::string(e.what()) + "): " + text);
    }
    if (!message.isObject() || message.size() != 4) fuzz::fail("the user-info message is not an object of four members: " + text);
    for (const char* key : {"gender", "birthday", "marital_status", "age"}) {
        const engine::json::Value* member = message.find(key);
        if (!member || !(member->isString() || member->isNull())) fuzz::fail(std::string("bad member \"") + key + "\": " + text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::RecordingJavaBridge& java = *bridge();
    const int vkGender = size > 0 ? data[0] % 4 : 0;
    const int vkStatus = size > 1 ? data[1] % 10 : 0;
    const std::string_view rest = size > 2 ? fuzz::text(data + 2, size - 2) : std::string_view();
    const std::vector<std::string> parts = fuzz::lines(rest, 4);

    java.clearRecord();
    VoEvents::SocialAPI::FB().SetGender(parts[0]).SetBirthday(parts[1]).SetMaritalStatus(parts[2]).ConfigureFinished();
    checkMessage(java);

    java.clearRecord();
    VoEvents::SocialAPI::VK().SetBirthday(parts[3]).SetGender(vkGender).SetMaritalStatus(vkStatus).ConfigureFinished();
    checkMessage(java);
    return 0;
}
