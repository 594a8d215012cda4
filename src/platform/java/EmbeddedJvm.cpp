#include "platform/java/EmbeddedJvm.h"

#include <dlfcn.h>
#include <jni.h>

#include <atomic>

#ifndef GAME_JAVA_JAR
#error "the build defines GAME_JAVA_JAR, the path of the jar built from java/"
#endif
#ifndef GAME_GSON_JAR
#error "the build defines GAME_GSON_JAR, the Gson jar that the stand-in plug-in uses"
#endif
#ifndef GAME_LIBJVM_PATH
#error "the build defines GAME_LIBJVM_PATH, the JDK's libjvm"
#endif

namespace engine {

namespace {

using CreateJavaVm = jint (*)(JavaVM**, void**, void*);

std::atomic<bool> vmStarted{false};

JavaException vmFailure(const std::string& detail) {
    return JavaException(JavaException::Kind::VmFailure, "java.lang.System", {}, detail);
}

}  // namespace

std::string builtJarPath() { return GAME_JAVA_JAR; }

std::string gsonJarPath() { return GAME_GSON_JAR; }

std::string defaultLibjvmPath() { return GAME_LIBJVM_PATH; }

std::shared_ptr<JniJavaBridge> startEmbeddedJvm(const JvmSettings& settings) {
    if (vmStarted.exchange(true)) throw vmFailure("a Java VM was already started in this process");

    // libjvm stays loaded for the life of the process, like the VM itself.
    void* library = dlopen(settings.libjvmPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        vmStarted = false;
        const char* reason = dlerror();
        throw vmFailure("cannot load " + settings.libjvmPath + (reason ? std::string(": ") + reason : std::string()));
    }
    const auto create = reinterpret_cast<CreateJavaVm>(dlsym(library, "JNI_CreateJavaVM"));
    if (create == nullptr) {
        vmStarted = false;
        throw vmFailure(settings.libjvmPath + " has no JNI_CreateJavaVM");
    }

    std::vector<std::string> texts;
    std::string classPath = "-Djava.class.path=";
    for (std::size_t i = 0; i < settings.classPath.size(); ++i) {
        if (i > 0) classPath += ':';
        classPath += settings.classPath[i];
    }
    texts.push_back(classPath);
    for (const auto& [name, value] : settings.properties) texts.push_back("-D" + name + "=" + value);
    texts.insert(texts.end(), settings.options.begin(), settings.options.end());

    std::vector<JavaVMOption> options;
    for (const std::string& text : texts) options.push_back({const_cast<char*>(text.c_str()), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint status = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (status != JNI_OK) throw vmFailure("the Java VM did not start (JNI error " + std::to_string(status) + ")");
    return std::make_shared<JniJavaBridge>(vm, settings.pluginClasses);
}

}  // namespace engine
