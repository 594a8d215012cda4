/*
 * Checks the parts of the Java bridge that need no Java VM: how arguments describe themselves and
 * form JNI signatures, how a JavaException builds its message, and how calls fail where there is
 * no Java. The argument and exception tests work on plain values, with RecordingJavaBridge
 * supplying named objects of a given type. The last two tests go through NoJavaBridge and the
 * process-wide java() locator, which is set back to its default at the end.
 */
#include "platform/java/JavaBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/java/RecordingJavaBridge.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

TEST(JavaArg, DescribesItsJavaTypeAndDescriptor) {
    const JavaObject activity = RecordingJavaBridge::makeObject("activity", "com.fpsgame.engine.DesktopActivity");
    struct Case {
        JavaArg arg;
        std::string javaType;
        std::string descriptor;
        std::string description;
    };
    // The kind of an argument decides its descriptor, not its value, so a null text is still a
    // String. An object goes under its own type unless another is declared, and a null object
    // without a declared type counts as java.lang.Object.
    const std::vector<Case> cases{
        {JavaArg::text("VoEvents"), "java.lang.String", "Ljava/lang/String;", R"("VoEvents")"},
        {JavaArg::text(std::nullopt), "java.lang.String", "Ljava/lang/String;", "null"},
        {JavaArg::text(nullptr), "java.lang.String", "Ljava/lang/String;", "null"},
        {JavaArg::text(R"(say "hi")"), "java.lang.String", "Ljava/lang/String;", R"("say \"hi\"")"},
        {JavaArg::integer(-7), "int", "I", "-7"},
        {JavaArg::boolean(true), "boolean", "Z", "true"},
        {JavaArg::object(activity), "com.fpsgame.engine.DesktopActivity", "Lcom/fpsgame/engine/DesktopActivity;",
         "activity"},
        {JavaArg::object(activity, "java.lang.Object"), "java.lang.Object", "Ljava/lang/Object;", "activity"},
        {JavaArg::object(JavaObject()), "java.lang.Object", "Ljava/lang/Object;", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.arg.javaType(), c.javaType);
        EXPECT_EQ(c.arg.descriptor(), c.descriptor);
        EXPECT_EQ(c.arg.describe(), c.description);
    }
}

TEST(JavaArg, NoneAndEmptyTextDiffer) {
    // Java tells null from "", so equality must as well. The kind is compared too, which keeps the
    // integer 1 apart from true.
    EXPECT_FALSE(JavaArg::text(std::nullopt) == JavaArg::text(""));
    EXPECT_TRUE(JavaArg::text("") == JavaArg::text(std::string()));
    EXPECT_FALSE(JavaArg::integer(1) == JavaArg::boolean(true));
}

TEST(JavaArg, MethodSignatureFollowsTheArgumentKindsInOrder) {
    EXPECT_EQ(javaMethodSignature({}, JavaResult::Void), "()V");
    EXPECT_EQ(javaMethodSignature({}, JavaResult::Bool), "()Z");
    EXPECT_EQ(javaMethodSignature({JavaArg::text("n"), JavaArg::text("t"), JavaArg::integer(5)}, JavaResult::Void),
              "(Ljava/lang/String;Ljava/lang/String;I)V");
    EXPECT_EQ(javaMethodSignature({JavaArg::integer(0), JavaArg::text("s")}, JavaResult::Bool),
              "(ILjava/lang/String;)Z");
    // A null object still adds its declared type to the signature, because JNI finds a method by
    // its exact signature and the value plays no part in that.
    EXPECT_EQ(javaMethodSignature({JavaArg::boolean(false), JavaArg::object(JavaObject(), "android.app.Activity")},
                                  JavaResult::Void),
              "(ZLandroid/app/Activity;)V");
}

TEST(JavaArg, ObjectTypeMustBeAClassName) {
    // The type name becomes part of a descriptor, so primitives, empty package parts, blanks and
    // ready-made descriptors are refused when the argument is built, before a call is tried.
    for (const char* bad : {"", "int", "boolean", ".a", "a.", "a..b", "a b", "Ljava/lang/Object;"}) {
        SCOPED_TRACE(bad);
        try {
            JavaArg::object(JavaObject(), std::string(bad));
            ADD_FAILURE() << "accepted";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.kind(), JavaException::Kind::BadArgument);
        }
    }
    // A nested class with its dollar sign and a class without a package are both valid names.
    EXPECT_EQ(javaTypeDescriptor("Outer$Inner"), "LOuter$Inner;");
}

TEST(JavaException, MessageNamesClassMemberAndJavaException) {
    // The message puts the summary first, then class and member joined by a dot, then the Java
    // exception's class and text.
    const JavaException e(JavaException::Kind::Thrown, "com.vo.events.Event", "setInterstitialListener(Ljava/lang/String;)Z",
                          "Java exception", "java.lang.IllegalStateException", "refused");
    EXPECT_STREQ(e.what(),
                 "Java exception: com.vo.events.Event.setInterstitialListener(Ljava/lang/String;)Z: "
                 "java.lang.IllegalStateException: refused");
    EXPECT_EQ(e.javaExceptionClass(), "java.lang.IllegalStateException");
    EXPECT_EQ(e.javaExceptionMessage(), "refused");

    const JavaException missing(JavaException::Kind::ClassNotFound, "com.x.Missing", {}, "Java class not found",
                                "java.lang.NoClassDefFoundError", "com/x/Missing");
    // A class lookup knows no member, so the caller adds it afterwards. The result is a new
    // exception that keeps the kind and the Java details.
    const JavaException named = missing.withMember("call");
    EXPECT_EQ(named.kind(), JavaException::Kind::ClassNotFound);
    EXPECT_STREQ(named.what(), "Java class not found: com.x.Missing.call: java.lang.NoClassDefFoundError: com/x/Missing");
    const Exception& base = named;  // an engine exception, as the log expects
    EXPECT_THAT(base.what(), HasSubstr("com.x.Missing"));
}

TEST(NoJavaBridge, EveryCallFailsAsNoJavaEnvironment) {
    NoJavaBridge bridge;
    // Each row pairs a call with the member its failure must name. These are bare names, without a
    // signature even where arguments are passed, and findClass expects an empty one because it
    // involves no member.
    const std::vector<std::pair<std::string, std::function<void()>>> calls{
        {"showInterstitial", [&] { bridge.callStatic("com.vo.events.Event", "showInterstitial"); }},
        {"isInterstitialLoaded", [&] { bridge.callStaticBool("com.vo.events.Event", "isInterstitialLoaded"); }},
        {"addAdListener",
         [&] { bridge.callStaticBool("com.vo.events.Event", "addAdListener", {JavaArg::text("VoEvents"), JavaArg::text("banner")}); }},
        {"currentActivity", [&] { currentActivity(bridge); }},
        {"", [&] { bridge.findClass("com.vo.events.Event"); }},
    };
    for (const auto& [member, call] : calls) {
        SCOPED_TRACE(member);
        try {
            call();
            ADD_FAILURE() << "no failure";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.kind(), JavaException::Kind::NoEnvironment);
            EXPECT_THAT(e.what(), HasSubstr("no Java environment"));
            EXPECT_EQ(e.member(), member);
        }
    }
    // Taking messages is not a call into Java: it gives an empty list instead of throwing, so code
    // that polls for them also runs without Java.
    EXPECT_TRUE(bridge.takeMessages().empty());
}

TEST(JavaLocator, DefaultsToNoJavaAndCanBeReplaced) {
    EXPECT_NE(dynamic_cast<NoJavaBridge*>(&java()), nullptr);
    auto fake = std::make_shared<RecordingJavaBridge>();
    setJava(fake);
    // The same address means that java() returns the installed bridge itself, so the call made
    // through it shows up in the fake's record.
    EXPECT_EQ(&java(), fake.get());
    java().callStatic("com.vo.analytics.LifecycleListener", "onApplicationStop");
    EXPECT_EQ(fake->callTexts(), std::vector<std::string>{"com.vo.analytics.LifecycleListener.onApplicationStop()"});
    // Null brings the NoJavaBridge back, which also keeps the fake out of later tests in the same
    // process.
    setJava(nullptr);
    EXPECT_NE(dynamic_cast<NoJavaBridge*>(&java()), nullptr);
}

}  // namespace
}  // namespace engine
