#pragma once
// Helpers for tests that run the real Java VM: start it with JNI checking on, wait for
// messages from Java, and a temporary folder.

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/EmbeddedJvm.h"
#include "support/TempFolder.h"

namespace engine::test {

inline std::shared_ptr<JniJavaBridge> startCheckedJvm(std::vector<JvmProperty> properties = {},
                                                      std::vector<std::string> extraClassPath = {}) {
    JvmSettings settings;
    settings.classPath.insert(settings.classPath.end(), extraClassPath.begin(), extraClassPath.end());
    settings.properties = std::move(properties);
    settings.options.push_back("-Xcheck:jni");
    return startEmbeddedJvm(settings);
}

// Takes messages until `count` have arrived or `timeout` has passed; returns what arrived.
inline std::vector<JavaMessage> waitForMessages(JavaBridge& bridge, std::size_t count,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::vector<JavaMessage> messages;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
        for (JavaMessage& message : bridge.takeMessages()) messages.push_back(std::move(message));
        if (messages.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return messages;
}


}  // namespace engine::test
