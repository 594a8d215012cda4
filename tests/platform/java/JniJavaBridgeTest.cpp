// The JNI bridge against the real Java VM, with JNI checking on. Each test case runs in its own
// process and starts its own VM.
#include "platform/java/JniJavaBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "JvmTestSupport.h"
#include "platform/java/RecordingJavaBridge.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Written with dots, as in Java source. JavaException::className() is expected to give the name
// back in the same form.
constexpr const char* kProbe = "com.fpsgame.test.Probe";

// Each test starts a VM in SetUp, and a second start in one process throws VmFailure, so two of
// these tests cannot share a process.
class JniJavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { bridge = test::startCheckedJvm({}, {GAME_PROBE_JAR}); }

    // The one report the probe sent for the last call.
    std::string report() {
        // ASSERT macros cannot be used in a function that returns a value. A wrong count becomes a
        // text such as "<0 messages>", which then fails the caller's comparison and shows the
        // count.
        const std::vector<JavaMessage> messages = test::waitForMessages(*bridge, 1);
        if (messages.size() != 1) return "<" + std::to_string(messages.size()) + " messages>";
        EXPECT_EQ(messages[0].objectName, "Probe");
        return messages[0].methodName + ": " + messages[0].text;
    }

    // The failure of `call`, which must throw a JavaException.
    template <typename Call>
    static JavaException failureOf(Call call) {
        try {
            call();
        } catch (const JavaException& e) {
            return e;
        }
        // ADD_FAILURE does not stop the test, so a stand-by exception is returned to give the
        // caller's checks something to read.
        ADD_FAILURE() << "the call did not fail";
        return JavaException(JavaException::Kind::VmFailure, "", "", "no failure");
    }

    std::shared_ptr<JniJavaBridge> bridge;
};

// A void call has no answer to check, so the probe posts a message naming the method that ran and
// the arguments it received. That also shows which overload was chosen.
TEST_F(JniJavaBridgeTest, StaticVoidCallsPassEachKindOfArgument) {
    const JavaObject activity = currentActivity(*bridge);
    const JavaObject someObject = bridge->getStaticObject(kProbe, "objectField");
    struct Case {
        std::string method;
        JavaArgs args;
        std::string report;
    };
    // Null and empty text are separate rows because they must stay distinct in Java. The smallest
    // int is written as -2147483647 - 1 since 2147483648 does not fit an int. JNI matches
    // signatures exactly, so the activity needs the declared type java.lang.Object to reach
    // object(), while activity() takes it under its own type.
    const std::vector<Case> cases{
        {"noArgs", {}, "noArgs()"},
        {"text", {JavaArg::text("VoEvents")}, R"(text("VoEvents"))"},
        {"text", {JavaArg::text("")}, R"(text(""))"},
        {"text", {JavaArg::text(std::nullopt)}, "text(null)"},
        {"number", {JavaArg::integer(-2147483647 - 1)}, "number(-2147483648)"},
        {"number", {JavaArg::integer(2147483647)}, "number(2147483647)"},
        {"flag", {JavaArg::boolean(true)}, "flag(true)"},
        {"flag", {JavaArg::boolean(false)}, "flag(false)"},
        {"object", {JavaArg::object(someObject)}, R"(object("an object"))"},
        {"object", {JavaArg::object(activity, "java.lang.Object")}, "object(DesktopActivity)"},
        {"object", {JavaArg::object(JavaObject())}, "object(null)"},
        {"activity", {JavaArg::object(activity)}, "activity(DesktopActivity)"},
        {"allKinds",
         {JavaArg::text("t"), JavaArg::integer(5), JavaArg::boolean(true), JavaArg::object(someObject)},
         R"(allKinds("t", 5, true, "an object"))"},
        {"overloaded", {JavaArg::integer(1)}, "overloaded(int 1)"},
        {"overloaded", {JavaArg::text("one")}, R"(overloaded(String "one"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        bridge->callStatic(kProbe, c.method, c.args);
        // Takes the single message of this row before the next call, so reports cannot pile up and
        // be matched with the wrong row.
        EXPECT_EQ(report(), "report: " + c.report);
    }
}

TEST_F(JniJavaBridgeTest, StaticBoolCallsAnswerWhatJavaReturns) {
    const JavaObject activity = currentActivity(*bridge);
    struct Case {
        std::string method;
        JavaArgs args;
        bool expected;
    };
    const std::vector<Case> cases{
        {"isPositive", {JavaArg::integer(3)}, true},
        {"isPositive", {JavaArg::integer(-3)}, false},
        {"isNull", {JavaArg::text(std::nullopt)}, true},
        {"isNull", {JavaArg::text("")}, false},
        {"both", {JavaArg::boolean(true), JavaArg::boolean(true)}, true},
        {"both", {JavaArg::boolean(true), JavaArg::boolean(false)}, false},
        {"isActivity", {JavaArg::object(activity, "java.lang.Object")}, true},
        {"isActivity", {JavaArg::object(JavaObject())}, false},
    };
    // Calls through a JavaClass instead of naming the class each time, which exercises the second
    // way into the bridge.
    const JavaClass probe = bridge->findClass(kProbe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + (c.args.empty() ? "" : c.args[0].describe()));
        EXPECT_EQ(probe.callStaticBool(c.method, c.args), c.expected);
    }
}

TEST_F(JniJavaBridgeTest, TextsCrossUnchangedInBothDirections) {
    // The emoji and the embedded nul are the hard rows: JNI's modified UTF-8 writes both
    // differently from standard UTF-8, so bytes handed over as they are would not survive. The nul
    // row gives its length, 10, because a plain literal would stop after "nul".
    const std::vector<std::string> texts{
        "",
        "plain",
        R"({"bannerType":"interstitial","event":"imp"})",
        "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",  // Korean, three syllables
        "emoji \xF0\x9F\x98\x80 outside the basic plane",
        std::string("nul\0inside", 10),
        "line\nbreak\ttab \"quoted\" back\\slash",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        bridge->callStatic(kProbe, "echo", {JavaArg::text(text)});
        const std::vector<JavaMessage> messages = test::waitForMessages(*bridge, 1);
        // Stops the test when the message is missing, since the next line indexes the list.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, text);
    }
    // Java sees the right UTF-16: a surrogate pair for the emoji, U+0000 kept.
    EXPECT_TRUE(bridge->callStaticBool(kProbe, "hasUnits", {JavaArg::text("a\xF0\x9F\x98\x80"), JavaArg::text("0061d83dde00")}));
    // hasUnits compares the text with four hex digits for each UTF-16 unit. The length of 1 is
    // needed here, or the string would be empty and have no units at all.
    EXPECT_TRUE(bridge->callStaticBool(kProbe, "hasUnits", {JavaArg::text(std::string("\0", 1)), JavaArg::text("0000")}));
}

// Malformed input cannot be checked by echo, because what comes back differs from what was sent.
// Java therefore compares the units it received.
TEST_F(JniJavaBridgeTest, MalformedUtf8BecomesReplacementCharacters) {
    // A stray continuation byte, a truncated sequence, an overlong form and an encoded surrogate.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a\x80z", "0061fffd007a"},
        {"a\xE2\x82", "0061fffdfffd"},
        {"\xC0\xAF", "fffdfffd"},
        {"\xED\xA0\x80", "fffdfffdfffd"},
    };
    // Each bad byte becomes its own U+FFFD: the two bytes of the truncated sequence give fffd
    // twice, the three of the surrogate give it three times. Valid neighbours stay, so "a\x80z"
    // becomes 0061 fffd 007a.
    for (const auto& [text, units] : cases) {
        SCOPED_TRACE(units);
        EXPECT_TRUE(bridge->callStaticBool(kProbe, "hasUnits", {JavaArg::text(text), JavaArg::text(units)}));
    }
}

TEST_F(JniJavaBridgeTest, JavaExceptionBecomesAJavaExceptionAndIsCleared) {
    const JavaException thrown = failureOf([&] { bridge->callStatic(kProbe, "fail", {JavaArg::text("boom")}); });
    EXPECT_EQ(thrown.kind(), JavaException::Kind::Thrown);
    EXPECT_EQ(thrown.className(), kProbe);
    // The member includes the JNI signature: one String parameter in the brackets, then V for
    // void. With overloads the name alone would not tell which method failed.
    EXPECT_EQ(thrown.member(), "fail(Ljava/lang/String;)V");
    EXPECT_EQ(thrown.javaExceptionClass(), "java.lang.IllegalArgumentException");
    EXPECT_EQ(thrown.javaExceptionMessage(), "boom");
    EXPECT_THAT(thrown.what(), HasSubstr("com.fpsgame.test.Probe.fail"));
    EXPECT_THAT(thrown.what(), HasSubstr("java.lang.IllegalArgumentException: boom"));

    // Nothing is left pending: the next calls behave normally.
    EXPECT_TRUE(bridge->callStaticBool(kProbe, "isPositive", {JavaArg::integer(1)}));
    // A pending exception forbids most further JNI calls, and -Xcheck:jni complains about them, so
    // ordinary calls that work show that the bridge cleared it.
    bridge->callStatic(kProbe, "noArgs");
    EXPECT_EQ(report(), "report: noArgs()");

    // A boolean call has its own way back from Java. It must throw here and not turn the failure
    // into false.
    const JavaException fromBool = failureOf([&] { bridge->callStaticBool(kProbe, "failBool"); });
    EXPECT_EQ(fromBool.javaExceptionClass(), "java.lang.UnsupportedOperationException");
    EXPECT_EQ(fromBool.javaExceptionMessage(), "no answer");

    const JavaException withCause = failureOf([&] { bridge->callStatic(kProbe, "failWithCause"); });
    EXPECT_EQ(withCause.javaExceptionClass(), "java.lang.RuntimeException");
    // The text names the cause too, so an exception that merely wraps another still tells what
    // went wrong.
    EXPECT_EQ(withCause.javaExceptionMessage(), "caused by java.io.IOException: disk full");
    EXPECT_TRUE(bridge->callStaticBool(kProbe, "isPositive", {JavaArg::integer(1)}));
}

TEST_F(JniJavaBridgeTest, MissingClassesMethodsAndFieldsFailByName) {
    const JavaException noClass = failureOf([&] { bridge->callStatic("com.fpsgame.test.Missing", "run"); });
    EXPECT_EQ(noClass.kind(), JavaException::Kind::ClassNotFound);
    // Only the plain method name, without a signature, unlike the members reported for
    // MemberNotFound below.
    EXPECT_EQ(noClass.member(), "run");
    EXPECT_THAT(noClass.what(), HasSubstr("com.fpsgame.test.Missing"));
    EXPECT_EQ(noClass.javaExceptionClass(), "java.lang.NoClassDefFoundError");

    // Most rows name something that does exist, but in another shape: number takes an int, noArgs
    // returns void and not boolean, instanceMethod is not static, and stringField is declared as
    // String, not Object. JNI looks members up by exact type and by static or not, so each of them
    // counts as missing.
    const std::vector<std::pair<std::string, std::function<void()>>> missing{
        {"nothing()V", [&] { bridge->callStatic(kProbe, "nothing"); }},
        {"number(Ljava/lang/String;)V", [&] { bridge->callStatic(kProbe, "number", {JavaArg::text("1")}); }},
        {"noArgs()Z", [&] { bridge->callStaticBool(kProbe, "noArgs"); }},
        {"instanceMethod()V", [&] { bridge->callStatic(kProbe, "instanceMethod"); }},
        {"absentField:java.lang.Object", [&] { bridge->getStaticObject(kProbe, "absentField"); }},
        {"stringField:java.lang.Object", [&] { bridge->getStaticObject(kProbe, "stringField"); }},
    };
    for (const auto& [member, call] : missing) {
        SCOPED_TRACE(member);
        const JavaException e = failureOf(call);
        EXPECT_EQ(e.kind(), JavaException::Kind::MemberNotFound);
        EXPECT_EQ(e.member(), member);
        EXPECT_THAT(e.what(), HasSubstr(std::string(kProbe) + "." + member));
    }
    // A failed lookup leaves an exception pending in the VM just as a throwing method does, so an
    // ordinary call follows here as well.
    bridge->callStatic(kProbe, "noArgs");
    EXPECT_EQ(report(), "report: noArgs()");
}

TEST_F(JniJavaBridgeTest, ClassWhoseSetUpFailsIsReportedEachTime) {
    // The VM initialises a class when it is looked up, so the failure comes with the lookup.
    const JavaException first = failureOf([&] { bridge->callStatic("com.fpsgame.test.Broken", "touch"); });
    EXPECT_EQ(first.kind(), JavaException::Kind::ClassNotFound);
    EXPECT_EQ(first.member(), "touch");
    EXPECT_EQ(first.javaExceptionClass(), "java.lang.ExceptionInInitializerError");
    EXPECT_THAT(first.javaExceptionMessage(), HasSubstr("static set-up failed"));
    // Java runs a class's static set-up once. After it has failed, the VM marks the class unusable
    // and reports NoClassDefFoundError on later use, so the original reason appears only in the
    // first failure.
    const JavaException second = failureOf([&] { bridge->callStatic("com.fpsgame.test.Broken", "touch"); });
    EXPECT_EQ(second.javaExceptionClass(), "java.lang.NoClassDefFoundError");
    EXPECT_TRUE(bridge->callStaticBool(kProbe, "isPositive", {JavaArg::integer(1)}));
}

TEST_F(JniJavaBridgeTest, StaticObjectFieldsKeepTheirDeclaredType) {
    const JavaObject activity = currentActivity(*bridge);
    EXPECT_FALSE(activity.isNull());
    EXPECT_EQ(activity.javaType(), "com.fpsgame.engine.DesktopActivity");
    EXPECT_EQ(activity.describe(), "DesktopActivity");

    // The type has to be named because it is part of the field lookup. Without it the bridge asks
    // for java.lang.Object and does not find this field.
    const JavaObject text = bridge->getStaticObject(kProbe, "stringField", "java.lang.String");
    EXPECT_EQ(text.describe(), "a string");
    // A field that holds null is a valid answer, a null JavaObject, and not a failure.
    const JavaObject none = bridge->getStaticObject(kProbe, "nullField");
    EXPECT_TRUE(none.isNull());
}

TEST_F(JniJavaBridgeTest, ObjectArgumentsThatCannotBePassedAreRefused) {
    const JavaObject text = bridge->getStaticObject(kProbe, "objectField");  // a java.lang.String
    struct Case {
        std::string what;
        JavaArg arg;
        JavaException::Kind kind;
    };
    // The kind shows which step refused. In the first two rows activity(DesktopActivity) exists,
    // so the object itself is turned down with BadArgument: JNI does not check argument types, and
    // a wrong object would reach Java under a false type. In the last row no method has the
    // signature.
    const std::vector<Case> cases{
        {"another type", JavaArg::object(text, "com.fpsgame.engine.DesktopActivity"), JavaException::Kind::BadArgument},
        {"another bridge", JavaArg::object(RecordingJavaBridge::makeObject("fake", "com.fpsgame.engine.DesktopActivity")),
         JavaException::Kind::BadArgument},
        // The declared type is part of the signature, so no method takes an unknown type.
        {"unknown type", JavaArg::object(text, "com.fpsgame.test.NoSuchType"), JavaException::Kind::MemberNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JavaException e = failureOf([&] { bridge->callStatic(kProbe, "activity", {c.arg}); });
        EXPECT_EQ(e.kind(), c.kind);
    }
    bridge->callStatic(kProbe, "noArgs");
    EXPECT_EQ(report(), "report: noArgs()");
}

// Every call, also one that fails, gives back the JNI local references it made: the main thread
// never returns to Java, which would otherwise free them. -Xcheck:jni reports a thread that holds
// more local references than it asked for; each call is repeated past that capacity (32). The
// VM may print the report a little late, so a leak can show under the row after its own.
TEST_F(JniJavaBridgeTest, CallsLeaveNoLocalReferencesBehind) {
    const JavaClass probe = bridge->findClass(kProbe);
    const JavaObject activity = currentActivity(*bridge);
    // Comes last in its row's argument list, so the call fails after the text has already been
    // turned into a Java string. That reference has to be released on the failing path too.
    const JavaArg foreign = JavaArg::object(RecordingJavaBridge::makeObject("fake"));
    const std::vector<std::pair<std::string, std::function<void()>>> calls{
        {"texts and an object", [&] { probe.callStatic("allKinds", {JavaArg::text("t"), JavaArg::integer(1),
                                                                    JavaArg::boolean(true), JavaArg::object(activity)}); }},
        {"a boolean answer", [&] { probe.callStaticBool("isNull", {JavaArg::text("x")}); }},
        {"a field read", [&] { currentActivity(*bridge); }},
        {"an object refused after a text", [&] { probe.callStatic("allKinds", {JavaArg::text("t"), JavaArg::integer(1),
                                                                              JavaArg::boolean(true), foreign}); }},
        {"a Java exception", [&] { probe.callStatic("fail", {JavaArg::text("refused")}); }},
        {"a missing method", [&] { probe.callStatic("noSuchMethod", {JavaArg::text("x")}); }},
        {"a missing class", [&] { bridge->findClass("com.fpsgame.test.NoSuchClass"); }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        ::testing::internal::CaptureStdout();
        // A call that leaks one reference passes the capacity of 32 within 40 rounds; a single
        // call would go unnoticed.
        for (int i = 0; i < 40; ++i) {
            try {
                call();
            } catch (const JavaException&) {
                // the failing rows fail every time; only the references count here
            }
        }
        probe.callStatic("noArgs");  // a checked call after the others, where the count is reported
        // The report is text printed by the VM, not an exception or a return value, so the test
        // has to search the captured output for it.
        EXPECT_THAT(::testing::internal::GetCapturedStdout(), ::testing::Not(HasSubstr("local refs")));
        // Drops the messages that successful rows and noArgs posted; otherwise they would pile up
        // in the queue from row to row.
        bridge->takeMessages();
    }
}

// The messages are posted on a Java thread while the test waits on its own, so this covers the
// queue between them: none lost, none doubled, and the order kept.
TEST_F(JniJavaBridgeTest, MessagesPostedFromAJavaThreadArriveInOrder) {
    constexpr int kCount = 2000;
    bridge->callStatic(kProbe, "postFromThread", {JavaArg::text("Receiver"), JavaArg::integer(kCount)});
    const std::vector<JavaMessage> messages = test::waitForMessages(*bridge, kCount);
    // Must stop the test on a wrong count, because the loop below indexes up to kCount.
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(messages[i], (JavaMessage{"Receiver", "tick", std::to_string(i)})) << i;
    }
}

TEST_F(JniJavaBridgeTest, CallsFromOtherNativeThreadsAttachThem) {
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value: the loop changes it while earlier threads are still running, and
        // each thread needs its own number for its messages.
        threads.emplace_back([this, t] {
            const JavaClass probe = bridge->findClass(kProbe);
            for (int i = 0; i < kEach; ++i) {
                probe.callStatic("echo", {JavaArg::text(std::to_string(t) + ":" + std::to_string(i))});
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    const std::vector<JavaMessage> messages = test::waitForMessages(*bridge, kThreads * kEach);
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kEach));
    // Threads may interleave in any way, but each one's messages must keep their order. The map
    // holds the next number expected from each thread: after "2:0" the next text starting with
    // "2:" must be "2:1".
    std::map<std::string, int> next;
    for (const JavaMessage& m : messages) {
        const std::string thread = m.text.substr(0, m.text.find(':'));
        EXPECT_EQ(m.text, thread + ":" + std::to_string(next[thread]));
        ++next[thread];
    }
    // Together with the total of 400, this shows that all four threads got through with nothing
    // lost.
    EXPECT_EQ(next.size(), static_cast<std::size_t>(kThreads));
}

// The plug-in's classes are looked up when the bridge is made, on the thread that makes it; calls
// from a worker thread then use those, and a class looked up later on a worker goes through the
// player class's loader rather than the worker's own.
TEST(JniJavaBridgeStart, PluginClassesFoundAtStartUpServeCallsFromWorkerThreads) {
    JvmSettings settings;
    settings.classPath.push_back(GAME_PROBE_JAR);
    settings.options.push_back("-Xcheck:jni");
    // The second name is missing on purpose: a plug-in class that cannot be found must not stop
    // the VM from starting, but be listed with its reason.
    settings.pluginClasses = {kProbe, "com.fpsgame.test.NoSuchPlugin"};
    const std::shared_ptr<JniJavaBridge> bridge = startEmbeddedJvm(settings);
    EXPECT_THAT(bridge->classesFound(), ::testing::Contains(kProbe));
    // Checked with ASSERT because the next line reads the first entry, which an empty map does not
    // have.
    ASSERT_EQ(bridge->missingAtStart().size(), 1u);
    EXPECT_THAT(bridge->missingAtStart().begin()->second, HasSubstr("com.fpsgame.test.NoSuchPlugin"));

    // The worker writes these and the test reads them after join(), which orders the two, so no
    // lock is needed.
    bool positive = false;
    std::string activityType, failure;
    std::thread worker([&] {
        try {
            bridge->callStatic(kProbe, "echo", {JavaArg::text("from a worker")});
            positive = bridge->callStaticBool(kProbe, "isPositive", {JavaArg::integer(3)});
            // The player class was not named at start-up: found here through the player's loader.
            activityType = currentActivity(*bridge).javaType();
        } catch (const std::exception& e) {
            // An exception that leaves a thread's function ends the process through
            // std::terminate, so its text is carried out and checked after the join.
            failure = e.what();
        }
    });
    worker.join();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(positive);
    EXPECT_EQ(activityType, "com.fpsgame.engine.DesktopActivity");
    const std::vector<JavaMessage> messages = test::waitForMessages(*bridge, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "from a worker");
    // Classes found by later lookups join the list, including those found on a worker:
    // pluginClasses did not name this one.
    EXPECT_THAT(bridge->classesFound(), ::testing::Contains("com.fpsgame.engine.GamePlayer"));
    // The same idea as failureOf, written out because this test does not use the fixture.
    const JavaException missing = [&] {
        try {
            bridge->callStatic("com.fpsgame.test.NoSuchPlugin", "touch");
        } catch (const JavaException& e) {
            return e;
        }
        return JavaException(JavaException::Kind::VmFailure, "", "", "no failure");
    }();
    // The class that was missing at start-up causes an exception only now, when a call needs it.
    EXPECT_EQ(missing.kind(), JavaException::Kind::ClassNotFound);
}

TEST_F(JniJavaBridgeTest, SendMessageRefusesNullNamesAndTakesNullTextAsEmpty) {
    // The refusal happens on the Java side, so the probe tries the null names itself and answers
    // whether they were refused.
    EXPECT_TRUE(bridge->callStaticBool(kProbe, "nullNamesRefused"));
    bridge->callStatic(kProbe, "sendNullText");
    EXPECT_THAT(test::waitForMessages(*bridge, 1), ElementsAre(JavaMessage{"Probe", "nullText", ""}));
    // The refused sends came first, so a message from them would have shown up by now; an empty
    // queue means they posted nothing.
    EXPECT_TRUE(bridge->takeMessages().empty());
}

TEST_F(JniJavaBridgeTest, OnlyOneJavaVmPerProcess) {
    // SetUp has already started a VM, so this is the second start in the process.
    try {
        test::startCheckedJvm();
        ADD_FAILURE() << "a second Java VM started";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.kind(), JavaException::Kind::VmFailure);
        EXPECT_THAT(e.what(), HasSubstr("already started"));
    }
    // The refused start must leave the running VM and its bridge working.
    bridge->callStatic(kProbe, "noArgs");
    EXPECT_EQ(report(), "report: noArgs()");
}

// Java allows one VM per process, so the failure must come before that one chance is used up. The
// second half of the test proves it by starting normally in the same process.
TEST(EmbeddedJvm, MissingLibjvmFailsAndLeavesTheStartPossible) {
    JvmSettings settings;
    settings.libjvmPath = "/nonexistent/libjvm.so";
    try {
        startEmbeddedJvm(settings);
        ADD_FAILURE() << "started without libjvm";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.kind(), JavaException::Kind::VmFailure);
        // The message must name the path that was tried, so that a wrong setting can be found from
        // the text alone.
        EXPECT_THAT(e.what(), HasSubstr("/nonexistent/libjvm.so"));
    }
    const std::shared_ptr<JniJavaBridge> bridge = test::startCheckedJvm({}, {GAME_PROBE_JAR});
    EXPECT_TRUE(bridge->callStaticBool(kProbe, "isPositive", {JavaArg::integer(2)}));
}

TEST(EmbeddedJvm, SystemPropertiesReachJava) {
    // No probe jar is needed, since java.lang.Boolean comes with the VM.
    const std::shared_ptr<JniJavaBridge> bridge = test::startCheckedJvm({{"fpsgame.test.flag", "true"}});
    // Boolean.getBoolean is true only for a system property set to "true".
    EXPECT_TRUE(bridge->callStaticBool("java.lang.Boolean", "getBoolean", {JavaArg::text("fpsgame.test.flag")}));
    // The property that was not set answers false, which shows that the true above comes from the
    // setting.
    EXPECT_FALSE(bridge->callStaticBool("java.lang.Boolean", "getBoolean", {JavaArg::text("fpsgame.test.other")}));
}

}  // namespace
}  // namespace engine
