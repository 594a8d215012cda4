// The build-parameter file "vo_builds.txt" as the game reads it at start-up: the shipped content
// with this file replaced, the boot scene loaded, and a few frames run. Both configuration
// readers (the kit's and the menu-side one) read it.
#include "ConfigWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ConfigWorld world("StreamingAssets/vo_builds.txt");
    world.run(fuzz::text(data, size));
    return 0;
}
