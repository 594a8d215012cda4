#pragma once
// Starting the desktop's embedded Java VM, once per process.
//
// The game (and each test case, in its own process) calls startEmbeddedJvm() once; it loads
// the JDK's libjvm from the path the build found, starts a VM with the jar built from java/ on
// its class path, and returns a JNI bridge on it. A Java VM cannot be started twice in one
// process: a second call throws.
//
//   engine::JvmSettings settings;
//   settings.properties = engine::standInPluginProperties(pluginSettings);  // StandInPlugin.h
//   engine::setJava(engine::startEmbeddedJvm(settings));
//
// On Android the system's VM already runs; there the app makes a JniJavaBridge on it instead.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/java/JniJavaBridge.h"

namespace engine {

// The jar that the build made from java/ (the player class and the stand-in plug-in).
std::string builtJarPath();
// The Gson jar (Debian's libgoogle-gson-java) that the stand-in plug-in reads and writes JSON with.
std::string gsonJarPath();
// The JDK's libjvm that the build found.
std::string defaultLibjvmPath();

using JvmProperty = std::pair<std::string, std::string>;

struct JvmSettings {
    std::string libjvmPath = defaultLibjvmPath();
    std::vector<std::string> classPath{builtJarPath(), gsonJarPath()};
    std::vector<JvmProperty> properties;  // Java system properties, -Dname=value
    // Further VM options. -Xrs leaves the process's signals (Ctrl+C, termination) to the game.
    std::vector<std::string> options{"-Xrs"};
    // Classes of the native plug-in, looked up once on the starting thread (JniJavaBridge).
    std::vector<std::string> pluginClasses;
};

// Starts the Java VM and registers the player class's native method. Throws JavaException
// (VmFailure) when libjvm cannot be loaded, the VM refuses the settings, or a VM was already
// started in this process.
std::shared_ptr<JniJavaBridge> startEmbeddedJvm(const JvmSettings& settings);

}  // namespace engine
