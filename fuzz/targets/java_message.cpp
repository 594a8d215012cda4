// Any message Java can send to an object of the running game. The input is three lines: the
// object's name, the operation's name, and the text (the rest of the input, newlines included),
// delivered the way the game delivers Java's messages (see ad_event.cpp).
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::BootedGame& game = fuzz::BootedGame::instance();
    const std::vector<std::string> parts = fuzz::lines(fuzz::text(data, size), 3);
    game.deliver({parts[0], parts[1], parts[2]});
    game.forgetRecords();
    return 0;
}
