// Social user info: the FB and VK forms, ages from the device's local date, and the user-info
// message reaching the plug-in.
#include "AdsWorld.h"
#include "ads/VoSocialAPI.h"
#include "platform/json/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using VoEvents::SocialAPI::FB;
using VoEvents::SocialAPI::VK;

// Fills FB and VK profiles through their chained setters, then checks the stored texts, the JSON
// built from them and the call that carries it to the plug-in. The device clock is fixed at 10:00
// on 1 March 2026, which makes the ages repeatable. A recording Java bridge and a memory log sink
// show what left the profile and in what form. Device, bridge and log are process-wide, so
// TearDown puts them back for the tests that follow.
class SocialUserInfo : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setDevice(nullptr);
        engine::device().setFixedTime(*engine::DateTime::make(2026, 3, 1, 10, 0, 0));
        engine::setJava(fake);
        // Terminal output is off for the test, and the sink collects the entries that the tests
        // read.
        engine::log::setTerminal(false);
        engine::log::addSink(log);
    }
    void TearDown() override {
        engine::log::removeSink(log);
        engine::log::setTerminal(true);
        engine::setJava(nullptr);
        engine::setDevice(nullptr);
    }
    std::shared_ptr<engine::RecordingJavaBridge> fake = std::make_shared<engine::RecordingJavaBridge>();
    std::shared_ptr<engine::MemoryLogSink> log = std::make_shared<engine::MemoryLogSink>();
};

struct DateCase {
    const char* text;
    const char* birthday;
    const char* age;
};

TEST_F(SocialUserInfo, FacebookBirthdaysAreMonthDayYearOrMonthDay) {
    // Empty parts are dropped, spaces and a plus sign are accepted, and parts after the third are
    // ignored. A missing or unreadable year gives year 0000 and no age, but 2/29 is then refused.
    // Years are taken literally, so 99 is the year 99 and gives an age of 1926. Ages round down:
    // 10/02/2027 lies about 1.6 years ahead and gives -2, not -1.
    const DateCase cases[] = {
        {"10/02/2000", "2000:10:02", "25"},
        {"10/2/2000", "2000:10:02", "25"},
        {" 10 / +2 /2000 ", "2000:10:02", "25"},
        {"10//02//2000/", "2000:10:02", "25"},
        {"10/02/2000/17", "2000:10:02", "25"},
        {"02/29/2000", "2000:02:29", "26"},
        {"10/02/99", "0099:10:02", "1926"},
        {"10/02/2027", "2027:10:02", "-2"},
        {"10/02", "0000:10:02", ""},
        {"10/02/abc", "0000:10:02", ""},
        {"2/29", "", ""},
        {"02/29/2001", "", ""},
        {"13/02/2000", "", ""},
        {"10/32/2000", "", ""},
        {"1/1/0", "", ""},
        {"-1/02/2000", "", ""},
        {"a/b/c", "", ""},
        {"10.02.2000", "", ""},
        {"10", "", ""},
        {"", "", ""},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        FB profile;
        profile.SetBirthday(std::string(c.text));
        EXPECT_EQ(profile.birthday, c.birthday);
        EXPECT_EQ(profile.age, c.age);
    }
    FB none;
    // An absent text counts as set: the fields become empty strings instead of staying null.
    none.SetBirthday(std::nullopt);
    EXPECT_EQ(none.birthday, "");
    EXPECT_EQ(none.age, "");
}

TEST_F(SocialUserInfo, VkBirthdaysAreDayMonthYearOnly) {
    // Unlike the FB form, a date without a readable year is refused as a whole, so 20.02 leaves
    // both fields empty. A day the month does not have, such as 31.04, is refused too.
    const DateCase cases[] = {
        {"20.02.1990", "1990:02:20", "36"},
        {"1.1.2000", "2000:01:01", "26"},
        {"20..02..1990", "1990:02:20", "36"},
        {"20.02", "", ""},
        {"31.04.1990", "", ""},
        {"29.02.1991", "", ""},
        {"20.02.x", "", ""},
        {"20/02/1990", "", ""},
        {"", "", ""},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        VK profile;
        profile.SetBirthday(std::string(c.text));
        EXPECT_EQ(profile.birthday, c.birthday);
        EXPECT_EQ(profile.age, c.age);
    }
}

TEST_F(SocialUserInfo, TheAgeCountsYearsOf365AndAQuarterDays) {
    // One calendar year before the call: 365 days and some hours, either side of 365.25 days.
    struct Case {
        int hour;
        const char* age;
    };
    // At 10:00 the span is 365 + 10/24 = 365.417 days, just over 365.25, so the age is 1. At 05:00
    // it is 365.208 days, just under, so the age is still 0 on the birthday itself.
    for (const Case c : {Case{10, "1"}, Case{5, "0"}}) {
        SCOPED_TRACE(c.hour);
        engine::device().setFixedTime(*engine::DateTime::make(2026, 3, 1, c.hour, 0, 0));
        EXPECT_EQ(FB().SetBirthday("03/01/2025").age, c.age);
        EXPECT_EQ(VK().SetBirthday("01.03.2025").age, c.age);
    }
}

TEST_F(SocialUserInfo, VkCodesBecomeTexts) {
    // Codes 1 to 7 have texts; the values just outside that range, 0 and 8, and a negative one
    // fall back to "unknown".
    const std::pair<int, const char*> statuses[] = {
        {1, "single"},          {2, "in a relationship"},  {3, "engaged"}, {4, "married"},
        {5, "it's complicated"}, {6, "actively searching"}, {7, "in love"}, {0, "unknown"},
        {8, "unknown"},         {-1, "unknown"},
    };
    for (const auto& [code, text] : statuses) {
        SCOPED_TRACE(code);
        EXPECT_EQ(VK().SetMaritalStatus(code).maritalStatus, text);
    }

    // One profile is used throughout because an unlisted gender code changes nothing: 5 leaves the
    // field unset, and 3 keeps the "male" that 2 had stored.
    VK profile;
    EXPECT_EQ(profile.SetGender(5).gender, std::nullopt);
    EXPECT_EQ(profile.SetGender(2).gender, "male");
    EXPECT_EQ(profile.SetGender(3).gender, "male");
    EXPECT_EQ(profile.SetGender(1).gender, "female");
}

TEST_F(SocialUserInfo, FacebookTextsAreKeptAsGivenAndNoTextIsEmpty) {
    FB profile;
    // Setting one field to no text makes it empty, while the gender, not touched yet, stays null.
    EXPECT_EQ(profile.SetMaritalStatus(std::nullopt).maritalStatus, "");
    EXPECT_EQ(profile.gender, std::nullopt);
    profile.SetGender(std::string("non-binary")).SetMaritalStatus(std::string("Married"));
    EXPECT_EQ(profile.gender, "non-binary");
    EXPECT_EQ(profile.maritalStatus, "Married");
    EXPECT_EQ(profile.SetMaritalStatus(std::nullopt).maritalStatus, "");
    EXPECT_EQ(profile.SetGender(std::nullopt).gender, "");
}

TEST_F(SocialUserInfo, TheMessageHasFourMembersWithNullForFieldsNeverSet) {
    EXPECT_EQ(engine::json::parse(FB().UserInfoJson()),
              engine::json::parse(R"({"gender":null,"birthday":null,"marital_status":null,"age":null})"));
    EXPECT_EQ(engine::json::parse(VK().SetMaritalStatus(4).UserInfoJson()),
              engine::json::parse(R"({"gender":null,"birthday":null,"marital_status":"married","age":null})"));
    // The refused birthday is sent as empty strings for birthday and age, which the receiver can
    // tell from the null of a status never set. The quotes check the escaping.
    EXPECT_EQ(engine::json::parse(FB().SetBirthday("2/29").SetGender("it's \"me\"").UserInfoJson()),
              engine::json::parse(R"({"gender":"it's \"me\"","birthday":"","marital_status":null,"age":""})"));
}

TEST_F(SocialUserInfo, SetNativeSdkLogsTheMessageAndReachesThePluginBeforeTheBridgeHasStarted) {
    // The class handle must still be empty here, or the lookup counted at the end would not take
    // place in this test.
    ASSERT_FALSE(VoEvents::VoEvents::playerActivityContext.has_value());
    FB profile;
    profile.SetGender("male").SetBirthday("10/02/2000");
    profile.ConfigureFinished();

    const std::string message = profile.UserInfoJson();
    EXPECT_THAT(log->messages(), ElementsAre("json social: " + message));
    std::vector<std::string> calls;
    for (const engine::JavaCall& call : fake->calls()) calls.push_back(call.text());
    // The argument is rendered by the same describe() as in a recorded call, so quoting and
    // escaping agree on both sides.
    EXPECT_THAT(calls, ElementsAre("com.vo.events.Event.setUserInfo(" + engine::JavaArg::text(message).describe() + ")"));
    EXPECT_TRUE(VoEvents::VoEvents::playerActivityContext.has_value());

    // The class handle is kept: a second profile does not look the class up again.
    VK().SetGender(1).ConfigureFinished();
    EXPECT_EQ(fake->classLookups().size(), 1u);
}

TEST_F(SocialUserInfo, PluginFailuresAreOnlyLogged) {
    fake->throwOn(adstest::kEventClass, "setUserInfo");
    EXPECT_NO_THROW(FB().SetGender("male").SetNativeSDK());
    engine::setJava(std::make_shared<engine::NoJavaBridge>());
    // The handle kept by the first call would hide the missing Java side. Emptying it forces a new
    // lookup, which fails and must leave the handle empty.
    VoEvents::VoEvents::playerActivityContext.reset();
    EXPECT_NO_THROW(VK().SetGender(2).SetNativeSDK());
    EXPECT_FALSE(VoEvents::VoEvents::playerActivityContext.has_value());
    int exceptions = 0;
    // The comparison adds 1 or 0, so this counts exception entries: one for each of the two
    // failures.
    for (const engine::LogEntry& e : log->entries()) exceptions += e.type == engine::LogType::Exception;
    EXPECT_EQ(exceptions, 2);
}

}  // namespace
