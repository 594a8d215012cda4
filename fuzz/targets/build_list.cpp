// The build list "scenes.json" as the engine reads it at start-up, from a content folder that has
// the shipped scenes.
#include "FuzzSupport.h"

#include "platform/core/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ContentOverlay content({"scenes.json"});
    fuzz::quietLog();
    content.write(fuzz::text(data, size));
    engine::Engine engine({.contentDir = content.root().string()});
    try {
        engine.loadBuildList();
    } catch (const engine::Exception&) {
        return 0;  // the error names the file
    }
    for (int i = 0; i < engine.sceneCount(); ++i)
        if (engine.buildList()[static_cast<std::size_t>(i)].index != i) fuzz::fail("a scene out of its place in the list");
    return 0;
}
