#pragma once
// The Java bridge: how game code calls static Java methods and hears back from Java.
//
// A JavaBridge finds Java classes by name and calls their static methods with text, 32-bit
// integer, boolean and object arguments, for no result or a boolean result; it reads static
// object fields; and it hands over the messages Java sent to the game (object name, operation
// name, one text), which Java may post from any of its threads.
//
//   engine::JavaBridge& bridge = engine::java();
//   bridge.callStatic("com.vo.events.Event", "addAdListener",
//                     {engine::JavaArg::text("VoEvents"), engine::JavaArg::text("banner")});
//   bool loaded = bridge.callStaticBool("com.vo.events.Event", "isInterstitialLoaded");
//   engine::JavaClass events = bridge.findClass("com.vo.events.Event");   // keep and reuse
//   events.callStatic("showInterstitial");
//   for (const engine::JavaMessage& m : bridge.takeMessages()) { ... }     // main thread
//
// The Java method signature is derived from the argument kinds: a text is a java.lang.String
// (std::nullopt passes Java null), an integer an int, a flag a boolean, and an object its
// declared Java type (the type it was read as, or the one given to JavaArg::object).
//
// Every failure throws engine::JavaException: no Java environment, a class, method or field
// that does not exist, or a Java exception thrown by the called method (which is cleared in
// the Java VM, so the next call works normally).
//
// Backends: the JNI bridge (JniJavaBridge.h), NoJavaBridge below (every call fails with "no
// Java environment"; the default) and RecordingJavaBridge (RecordingJavaBridge.h, for tests).
// The locator engine::java() gives the one the application chose with engine::setJava().

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"

namespace engine {

// The Java type of an object argument when nobody says otherwise.
inline constexpr std::string_view kJavaObjectType = "java.lang.Object";

// Why a Java call failed, and with what: the class and member it was aimed at and, when Java
// threw, the Java exception's class and message.
class JavaException : public Exception {
public:
    enum class Kind {
        NoEnvironment,   // there is no Java VM to call
        ClassNotFound,   // the class is not on the class path (or failed to initialise)
        MemberNotFound,  // no static method or field with that name and signature
        Thrown,          // the called method threw a Java exception
        BadArgument,     // an argument cannot be passed (e.g. an object of another bridge)
        VmFailure,       // the Java VM could not be started or reached
    };

    JavaException(Kind kind, std::string className, std::string member, std::string detail,
                  std::string javaExceptionClass = {}, std::string javaExceptionMessage = {});

    Kind kind() const { return kind_; }
    const std::string& className() const { return className_; }
    // Method or field name, with its JNI signature when known: "fail(Ljava/lang/String;)V".
    const std::string& member() const { return member_; }
    const std::string& javaExceptionClass() const { return javaExceptionClass_; }
    const std::string& javaExceptionMessage() const { return javaExceptionMessage_; }

    // The same failure, naming the member that was about to be called.
    JavaException withMember(std::string member) const;

private:
    Kind kind_;
    std::string className_;
    std::string member_;
    std::string detail_;
    std::string javaExceptionClass_;
    std::string javaExceptionMessage_;
};

// A reference to a Java object (for example the current activity), owned by the bridge that
// produced it; copies share it. A default-constructed JavaObject is Java null.
class JavaObject {
public:
    // What a backend keeps for one object; released when the last copy goes.
    class Handle {
    public:
        virtual ~Handle() = default;
        virtual std::string describe() const = 0;
    };

    JavaObject() = default;
    JavaObject(std::shared_ptr<const Handle> handle, std::string javaType);

    bool isNull() const { return handle_ == nullptr; }
    // The declared Java type, dotted: "java.lang.Object", "com.fpsgame.engine.DesktopActivity".
    const std::string& javaType() const { return javaType_; }
    const Handle* handle() const { return handle_.get(); }
    // For records and diagnostics: "null" or what the backend says of the object.
    std::string describe() const;

private:
    std::shared_ptr<const Handle> handle_;
    std::string javaType_{kJavaObjectType};
};

// One argument of a static call.
class JavaArg {
public:
    enum class Kind { Text, Int, Bool, Object };

    static JavaArg text(std::optional<std::string> value);
    static JavaArg text(const char* value);  // nullptr passes Java null
    static JavaArg integer(std::int32_t value);
    static JavaArg boolean(bool value);
    // The object passes as its own declared type, or as `javaType` when given.
    static JavaArg object(JavaObject value, std::optional<std::string> javaType = std::nullopt);

    Kind kind() const { return kind_; }
    const std::optional<std::string>& textValue() const { return text_; }
    std::int32_t intValue() const { return int_; }
    bool boolValue() const { return bool_; }
    const JavaObject& objectValue() const { return object_; }

    // "java.lang.String", "int", "boolean" or the object's type.
    const std::string& javaType() const;
    // The JNI type descriptor: "Ljava/lang/String;", "I", "Z", "Lcom/x/Y;".
    std::string descriptor() const;
    // The value as a reader of a call record wants it: "\"text\"", "null", "5", "true", ...
    std::string describe() const;

    bool operator==(const JavaArg& other) const;

private:
    JavaArg() = default;
    Kind kind_ = Kind::Text;
    std::optional<std::string> text_;
    std::int32_t int_ = 0;
    bool bool_ = false;
    JavaObject object_;
    std::string objectType_;  // only for objects
};

using JavaArgs = std::vector<JavaArg>;

enum class JavaResult { Void, Bool };

// The JNI method descriptor of a static method taking `args`: "(Ljava/lang/String;I)Z".
std::string javaMethodSignature(const JavaArgs& args, JavaResult result);
// The JNI descriptor of a class type given dotted: "java.lang.Object" -> "Ljava/lang/Object;".
// Throws JavaException (BadArgument) for a name that is not a class name.
std::string javaTypeDescriptor(std::string_view javaType);

// A Java class found by name. Cheap to copy; keep one to avoid looking the class up again.
class JavaClass {
public:
    // What a backend keeps for one class.
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual const std::string& name() const = 0;
        virtual void callStatic(std::string_view method, const JavaArgs& args) const = 0;
        virtual bool callStaticBool(std::string_view method, const JavaArgs& args) const = 0;
        virtual JavaObject getStaticObject(std::string_view field, std::string_view javaType) const = 0;
    };

    explicit JavaClass(std::shared_ptr<const Impl> impl);

    const std::string& name() const { return impl_->name(); }
    void callStatic(std::string_view method, const JavaArgs& args = {}) const;
    bool callStaticBool(std::string_view method, const JavaArgs& args = {}) const;
    // Reads a static object field declared with the dotted Java type `javaType`.
    JavaObject getStaticObject(std::string_view field, std::string_view javaType = kJavaObjectType) const;

private:
    std::shared_ptr<const Impl> impl_;
};

// A message from Java to the game: call operation `methodName` of the object `objectName`
// with `text` (a Java null text arrives as empty).
struct JavaMessage {
    std::string objectName;
    std::string methodName;
    std::string text;
    bool operator==(const JavaMessage&) const = default;
};

// Messages waiting for the main thread. Any thread may post; take() hands over all of them in
// the order they were posted.
class JavaMessageQueue {
public:
    void post(JavaMessage message);
    std::vector<JavaMessage> take();

private:
    std::mutex mutex_;
    std::deque<JavaMessage> messages_;
    std::atomic<bool> pending_{false};  // messages_ holds some (set under the mutex)
};

class JavaBridge {
public:
    JavaBridge();
    virtual ~JavaBridge() = default;
    JavaBridge(const JavaBridge&) = delete;
    JavaBridge& operator=(const JavaBridge&) = delete;

    // Finds a class by its dotted name ("com.vo.events.Event"); throws when it is missing.
    virtual JavaClass findClass(const std::string& className) = 0;
    // The same for a call of `member` that is about to be made: a failure names that member too
    // ("no Java environment: com.vo.analytics.EventGenerator.generateButtonClickEvent").
    JavaClass findClassFor(const std::string& className, std::string_view member);

    // Shorthands that find the class and make one call.
    void callStatic(const std::string& className, std::string_view method, const JavaArgs& args = {});
    bool callStaticBool(const std::string& className, std::string_view method, const JavaArgs& args = {});
    JavaObject getStaticObject(const std::string& className, std::string_view field,
                               std::string_view javaType = kJavaObjectType);

    // Main thread: every message Java sent since the last call, oldest first.
    std::vector<JavaMessage> takeMessages() { return messages_->take(); }
    // Any thread: queues a message as if Java had sent it.
    void postMessage(JavaMessage message) { messages_->post(std::move(message)); }

protected:
    // The queue, for backends whose Java side posts from its own threads.
    const std::shared_ptr<JavaMessageQueue>& messageQueue() const { return messages_; }

private:
    std::shared_ptr<JavaMessageQueue> messages_;
};

// The null service: there is no Java here, and every call says so.
class NoJavaBridge : public JavaBridge {
public:
    JavaClass findClass(const std::string& className) override;
};

// The engine's own Java player class: where the current activity is read and whence Java's
// messages come.
namespace javaPlayer {
inline constexpr const char* kClassName = "com.fpsgame.engine.GamePlayer";
inline constexpr const char* kActivityField = "currentActivity";
#if defined(__ANDROID__)
inline constexpr const char* kActivityType = "android.app.Activity";
#else
inline constexpr const char* kActivityType = "com.fpsgame.engine.DesktopActivity";
#endif
}  // namespace javaPlayer

// Reads the player class's current activity (declared type javaPlayer::kActivityType).
JavaObject currentActivity(JavaBridge& bridge);

// The bridge the application chose; NoJavaBridge until setJava() is called. Set it at start-up,
// before other threads use it; nullptr puts NoJavaBridge back.
JavaBridge& java();
void setJava(std::shared_ptr<JavaBridge> bridge);

}  // namespace engine
