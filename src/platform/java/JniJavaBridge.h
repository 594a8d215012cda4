#pragma once
// The Java bridge over JNI: real calls into a running Java VM.
//
// A JniJavaBridge works on a Java VM that already runs: on desktop the one that
// startEmbeddedJvm() (EmbeddedJvm.h) creates, on Android the one the system hands to the native
// library. It registers the native method of the engine's player class (javaPlayer::kClassName,
// "sendMessage(String objectName, String methodName, String text)"), so that Java code on any
// thread can post messages into this bridge's queue.
//
// Calls may come from any thread; a thread that the VM does not know yet is attached on its
// first call (and detached when it ends). Classes and method ids are looked up once and cached.
//
//   std::shared_ptr<engine::JniJavaBridge> bridge = engine::startEmbeddedJvm(settings);
//   engine::setJava(bridge);

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/java/JavaBridge.h"

struct JavaVM_;  // the JNI invocation interface (jni.h's JavaVM)

namespace engine {

class JniJavaBridge : public JavaBridge {
public:
    // Throws JavaException when the player class cannot be found or its native method cannot
    // be registered.
    explicit JniJavaBridge(JavaVM_* vm);
    ~JniJavaBridge() override;

    JavaClass findClass(const std::string& className) override;

    class Vm;  // the VM and the pieces of it every call needs

private:
    class JniClass;
    std::shared_ptr<const Vm> vm_;
    std::mutex classesMutex_;
    std::map<std::string, std::shared_ptr<const JniClass>, std::less<>> classes_;
};

}  // namespace engine
