// The stand-in plug-in's message script (--plugin-script) as the stand-in reads it: the file's
// bytes decoded as UTF-8 and read by its Java reader into timed messages, in the game's embedded
// JVM. A text that is not such a script must be refused with IllegalArgumentException (the
// stand-in then says so and sends nothing); any other exception or error escaping the reader would
// break the plug-in's start-up, and counts as a crash. (libFuzzer sees no coverage of Java code:
// this target mutates its corpus without guidance.)
#include "FuzzSupport.h"

#include "platform/java/EmbeddedJvm.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstdio>

namespace {

struct Reader {
    JNIEnv* env = nullptr;
    jclass script = nullptr;
    jmethodID parse = nullptr;
    jclass stringClass = nullptr;
    jmethodID stringFromBytes = nullptr;
    jclass refusal = nullptr;
    jstring utf8 = nullptr;

    Reader() {
        fuzz::quietLog();
        static std::shared_ptr<engine::JniJavaBridge> bridge = engine::startEmbeddedJvm(engine::JvmSettings{});
        void* libjvm = dlopen(engine::defaultLibjvmPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        using GetVms = jint (*)(JavaVM**, jsize, jsize*);
        auto getVms = libjvm ? reinterpret_cast<GetVms>(dlsym(libjvm, "JNI_GetCreatedJavaVMs")) : nullptr;
        JavaVM* vm = nullptr;
        jsize count = 0;
        if (!getVms || getVms(&vm, 1, &count) != JNI_OK || count != 1) fuzz::fail("no Java VM");
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) fuzz::fail("no JNI environment");
        script = global(env->FindClass("com/fpsgame/standin/MessageScript"));
        parse = env->GetStaticMethodID(script, "parse", "(Ljava/lang/String;)Ljava/util/List;");
        stringClass = global(env->FindClass("java/lang/String"));
        stringFromBytes = env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V");
        refusal = global(env->FindClass("java/lang/IllegalArgumentException"));
        utf8 = static_cast<jstring>(env->NewGlobalRef(env->NewStringUTF("UTF-8")));
        if (!parse || !stringFromBytes || env->ExceptionCheck()) fuzz::fail("the stand-in's script reader was not found");
    }

    template <class T>
    T global(T local) {
        if (!local) fuzz::fail("a Java class is missing");
        return static_cast<T>(env->NewGlobalRef(local));
    }

    void read(const std::uint8_t* data, std::size_t size) {
        if (env->PushLocalFrame(16) != 0) fuzz::fail("no room for local references");
        jbyteArray bytes = env->NewByteArray(static_cast<jsize>(size));
        env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(size), reinterpret_cast<const jbyte*>(data));
        auto text = static_cast<jstring>(env->NewObject(stringClass, stringFromBytes, bytes, utf8));
        env->CallStaticObjectMethod(script, parse, text);
        if (jthrowable thrown = env->ExceptionOccurred()) {
            env->ExceptionClear();
            if (!env->IsInstanceOf(thrown, refusal)) {
                jclass throwable = env->FindClass("java/lang/Throwable");
                auto description = static_cast<jstring>(
                    env->CallObjectMethod(thrown, env->GetMethodID(throwable, "toString", "()Ljava/lang/String;")));
                const char* chars = description ? env->GetStringUTFChars(description, nullptr) : nullptr;
                fuzz::fail(std::string("the script reader let through ") + (chars ? chars : "a Java throwable"));
            }
        }
        env->PopLocalFrame(nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Reader reader;
    reader.read(data, size);
    return 0;
}
