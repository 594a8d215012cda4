// The project-info file "vo_project.txt" as the game reads it at start-up (see vo_builds.cpp).
#include "ConfigWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ConfigWorld world("StreamingAssets/vo_project.txt");
    world.run(fuzz::text(data, size));
    return 0;
}
