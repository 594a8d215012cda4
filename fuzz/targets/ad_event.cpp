// The ad event text the plug-in sends to the object "VoEvents" (onAdEvent), delivered as Java's
// messages are: queued on the Java bridge and handed to the object by the game's frame hook.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::BootedGame& game = fuzz::BootedGame::instance();
    game.deliver({"VoEvents", "onAdEvent", std::string(fuzz::text(data, size))});
    game.forgetRecords();
    return 0;
}
