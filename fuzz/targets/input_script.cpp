// An input script file (--script) as the game loads it, then applied frame by frame to the input
// and the device as the game's frame hook applies it, and once far in the future so that every
// event becomes due.
#include "FuzzSupport.h"

#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    static const std::filesystem::path file = fuzz::scratch() / "script.json";
    fuzz::writeFile(file, fuzz::text(data, size));
    std::optional<engine::InputScript> script;
    try {
        script = engine::InputScript::load(file.string());
    } catch (const engine::InputScriptError& e) {
        if (std::string_view(e.what()).find(file.string()) == std::string_view::npos) fuzz::fail("an error that does not name the file");
        return 0;
    }
    engine::Input input;
    engine::Device device;
    int frame = 0;
    double time = 0;
    for (; frame < 4; ++frame, time += 1.0 / 60) {
        input.beginFrame();
        script->apply(frame, time, input, device);
    }
    for (const double later : {1e7, 1e7 + 1.0 / 60, 1e7 + 2.0 / 60}) {
        input.beginFrame();
        script->apply(frame++ + 100000000, later, input, device);
    }
    return 0;
}
