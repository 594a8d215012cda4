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
// The plug-in's classes are named when the bridge is made (on the main thread at start-up) and
// looked up there, once, as global references that every thread then uses; any other class is
// looked up through the class loader of the player class, taken at the same time, never through
// the calling thread's own (on Android a thread that the runtime attached itself sees only the
// system's classes).
//
//   std::shared_ptr<engine::JniJavaBridge> bridge = engine::startEmbeddedJvm(settings);
//   engine::setJava(bridge);

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/java/JavaBridge.h"

struct JavaVM_;  // the JNI invocation interface (jni.h's JavaVM)

namespace engine {

class JniJavaBridge : public JavaBridge {
public:
    // Throws JavaException when the player class cannot be found or its native method cannot
    // be registered.
    // `pluginClasses` are looked up now, on this thread; one that is missing is left out (a call
    // to it fails as any missing class does).
    explicit JniJavaBridge(JavaVM_* vm, const std::vector<std::string>& pluginClasses = {});
    ~JniJavaBridge() override;

    JavaClass findClass(const std::string& className) override;
    // The classes held, by name; and the plug-in classes that were missing when the bridge was made.
    std::vector<std::string> classesFound() const;
    const std::map<std::string, std::string>& missingAtStart() const { return missingAtStart_; }

    class Vm;  // the VM and the pieces of it every call needs

private:
    class JniClass;
    std::shared_ptr<const Vm> vm_;
    mutable std::mutex classesMutex_;
    std::map<std::string, std::shared_ptr<const JniClass>, std::less<>> classes_;
    std::map<std::string, std::string> missingAtStart_;  // name, why
};

}  // namespace engine
