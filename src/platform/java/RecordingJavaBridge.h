#pragma once
// A Java bridge for unit tests: no Java, only a record of what was asked of it.
//
// Every class lookup and every call is recorded in order (class, member, arguments, derived
// signature). Boolean calls answer from a table (false when not listed); a class can be made
// missing and a call can be made to throw as if the Java method had thrown. Static object
// fields answer a stand-in object unless the test sets one. Messages from "Java" are pushed
// with postMessage().
//
//   auto fake = std::make_shared<engine::RecordingJavaBridge>();
//   engine::setJava(fake);
//   fake->setBoolResult("com.vo.events.Event", "isInterstitialLoaded", true);
//   fake->throwOn("com.vo.events.Event", "setInterstitialListener", "(Ljava/lang/String;)Z");
//   ... code under test ...
//   EXPECT_THAT(fake->callTexts(), ElementsAre(
//       R"(com.vo.events.Event.addAdListener("VoEvents", "banner"))"));

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/java/JavaBridge.h"

namespace engine {

struct JavaCall {
    enum class Kind { Void, Bool, StaticField };
    Kind kind = Kind::Void;
    std::string className;
    std::string member;     // method or field name
    JavaArgs args;
    std::string signature;  // "(Ljava/lang/String;)Z", or the field's type descriptor
    bool threw = false;     // the call failed as told by throwOn()

    // "com.vo.events.Event.addAdListener(\"VoEvents\", \"banner\")", "... .currentActivity" for
    // a field read.
    std::string text() const;
};

class RecordingJavaBridge : public JavaBridge {
public:
    RecordingJavaBridge();

    JavaClass findClass(const std::string& className) override;

    // Answer of a boolean method, whatever its arguments.
    void setBoolResult(const std::string& className, const std::string& method, bool result);
    // Makes findClass() and every call on the class fail as a missing class.
    void setMissingClass(const std::string& className);
    // Makes a method (or, with `signature`, only that overload) or a static field throw as a
    // Java exception of `javaExceptionClass` with `message`. The call is still recorded.
    void throwOn(const std::string& className, const std::string& member,
                 std::optional<std::string> signature = std::nullopt,
                 std::string javaExceptionClass = "java.lang.RuntimeException",
                 std::string message = "thrown by the test");
    // What a static field read answers; by default a stand-in object named "Class.field".
    void setStaticObject(const std::string& className, const std::string& field, JavaObject value);

    // A stand-in object that describes itself as `name`.
    static JavaObject makeObject(std::string name, std::string javaType = std::string(kJavaObjectType));

    std::vector<JavaCall> calls() const;
    std::vector<std::string> callTexts() const;
    // Every class name passed to findClass(), in order, including missing ones.
    std::vector<std::string> classLookups() const;
    void clearRecord();

private:
    struct State;
    class RecordedClass;
    std::shared_ptr<State> state_;
};

}  // namespace engine
