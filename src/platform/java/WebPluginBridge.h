#pragma once
// The browser build's Java bridge: no JVM, the calls go to a plug-in written in JavaScript
// (web/plugin.js, the page's `fpsPlugin`) that has the same classes, static methods, answers and
// callbacks as the desktop's Java stand-in (java/). Overloads are told apart by their JNI
// signature, as on the JVM; the plug-in's messages to the game (GamePlayer.sendMessage) land in
// the bridge's queue. Each call the plug-in receives is one "plugin-call {...}" line in the
// browser's console, the same JSON as a line of the desktop's plugin-calls.jsonl.
//
//   engine::setJava(engine::makeWebPluginBridge(settings));   // settings: the stand-in's own
//
// Calls are made on the browser's main thread (from other threads they wait for it).

#include "platform/java/JavaBridge.h"
#include "platform/java/StandInPlugin.h"

#include <memory>

namespace engine {

// The bridge to the page's plug-in, configured as the desktop stand-in would be. Throws
// JavaException (NoEnvironment) when the page has no plug-in.
std::shared_ptr<JavaBridge> makeWebPluginBridge(const StandInPluginSettings& settings);

}  // namespace engine
