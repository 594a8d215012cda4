/*
 * Carries calls from C++ into a running Java VM and messages from Java back into a C++ queue. A
 * call first gets the thread's JNI environment, then finds the class and the method id in their
 * caches or looks them up, turns the arguments into JNI values, calls, and converts a pending Java
 * exception into a JavaException. The other way, a registered native method turns three Java
 * strings into a message and posts it to the queue of the bridge made last. Objects and classes
 * handed out hold global references and share ownership of the VM wrapper, so they can outlive the
 * bridge. Local references are deleted by hand, because a native thread may never return to Java
 * to have them freed.
 */
#include "platform/java/JniJavaBridge.h"
#include "platform/text/Ascii.h"

#include <jni.h>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

using JavaChars = std::vector<jchar>;

// ---- text between UTF-8 and Java's UTF-16 --------------------------------------------------
// JNI's own "UTF" functions use a modified UTF-8 that differs for U+0000 and for characters
// outside the basic plane, so texts cross as UTF-16. Malformed input becomes U+FFFD.

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point per turn: the lead byte gives the length and the top bits, and each
// following byte adds six more. F0 9F 98 80 gives 0x1F600, which leaves as the pair D83D DE00.
JavaChars toUtf16(std::string_view text) {
    JavaChars out;
    // Enough for any input: sequences of one to three bytes give one unit, four bytes give two,
    // and a rejected byte gives one.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Stays 0 for a byte that cannot start a character (0x80 to 0xC1, 0xF5 and above), which
        // makes the sequence invalid below.
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            code = lead & 0x07u;
        }
        // The length is tested before the loop reads ahead, so a sequence cut off at the end of
        // the text is rejected without reading past it.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
                !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
        if (!valid) {
            out.push_back(static_cast<jchar>(kReplacement));
            // Skips one byte, not the whole expected length, so that a good character after a
            // broken one survives. E2 82 41 gives U+FFFD for E2, U+FFFD for the stray 82, and then
            // "A".
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // A code point beyond the basic plane leaves 20 bits after this subtraction: the upper
            // ten go into the high surrogate, the lower ten into the low one. 0x1F600 becomes
            // 0xF600, so 0x3D and 0x200.
            code -= 0x10000;
            out.push_back(static_cast<jchar>(0xD800 + (code >> 10)));
            out.push_back(static_cast<jchar>(0xDC00 + (code & 0x3FFu)));
        } else {
            out.push_back(static_cast<jchar>(code));
        }
        i += length;
    }
    return out;
}


// The reverse of toUtf16 for well-formed text. Java strings may hold unpaired surrogates, which
// UTF-8 cannot express, so those are replaced.
std::string toUtf8(const JavaChars& text) {
    std::string out;
    // Only a starting size: a unit outside ASCII needs two or three bytes, and the string then
    // grows.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // The bounds test comes before the reads of the next unit, so a high surrogate at the very
        // end falls through to the lone surrogate case.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            text::appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low half was used up with the high one; without this step it would be seen again
            // as a lone surrogate.
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            text::appendUtf8(out, kReplacement);  // a lone surrogate
        } else {
            text::appendUtf8(out, unit);
        }
    }
    return out;
}

// A Java string as UTF-8; null as empty.
std::string toUtf8(JNIEnv* env, jstring text) {
    if (text == nullptr) return {};
    // The length counts UTF-16 units, not characters, which is also the unit that GetStringRegion
    // copies in.
    JavaChars chars(static_cast<std::size_t>(env->GetStringLength(text)));
    env->GetStringRegion(text, 0, static_cast<jsize>(chars.size()), chars.data());
    return toUtf8(chars);
}

std::string internalName(std::string_view className) {
    std::string name(className);
    for (char& c : name) {
        if (c == '.') c = '/';
    }
    return name;
}

// Gives for example "setInterstitialListener(Ljava/lang/String;)Z". This is the key of the method
// cache as well as the name in exceptions, and methodId() cuts the signature off again by the
// length of the name, so nothing may be put between the two.
std::string memberText(std::string_view name, const std::string& signature) {
    return std::string(name) + signature;
}

// Detaches threads that this bridge attached when they end.
struct ThreadAttachment {
    // Set by Vm::env() after it has attached the thread. It stays null on threads that the VM
    // already knew, such as Java's own, and those must not be detached here.
    JavaVM* vm = nullptr;
    ThreadAttachment() = default;
    ThreadAttachment(const ThreadAttachment&) = delete;
    ThreadAttachment& operator=(const ThreadAttachment&) = delete;
    ~ThreadAttachment() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};
// One per thread, so its destructor runs on the very thread that has to be detached;
// DetachCurrentThread works on the calling thread alone.
thread_local ThreadAttachment threadAttachment;

// Where the native method of the player class posts. Never destroyed, since Java threads may
// post while the process exits.
struct MessageTarget {
    // Guards the pointer below, which bridges set and clear while Java threads read it.
    std::mutex mutex;
    // Weak, so that this process-wide object does not keep the queue of a destroyed bridge alive.
    std::weak_ptr<JavaMessageQueue> queue;
};

MessageTarget& messageTarget() {
    static MessageTarget* const target = new MessageTarget;
    return *target;
}

// Runs on whichever Java thread called sendMessage. Failures go back as Java exceptions, which
// ThrowNew leaves pending until this function returns. A null text is accepted and arrives as an
// empty one, unlike a null object or method name.
void JNICALL nativeSendMessage(JNIEnv* env, jclass, jstring objectName, jstring methodName, jstring text) {
    try {
        if (objectName == nullptr || methodName == nullptr) {
            // When FindClass itself fails, it leaves its own exception pending, so Java sees a
            // failure either way.
            if (jclass npe = env->FindClass("java/lang/NullPointerException")) {
                env->ThrowNew(npe, "sendMessage needs an object name and a method name");
            }
            return;
        }
        // The strings are converted before the lock is taken, so the mutex is held just for
        // copying a pointer.
        JavaMessage message{toUtf8(env, objectName), toUtf8(env, methodName), toUtf8(env, text)};
        std::shared_ptr<JavaMessageQueue> queue;
        {
            MessageTarget& target = messageTarget();
            const std::lock_guard lock(target.mutex);
            // The strong pointer keeps the queue alive through post() even if the bridge is
            // destroyed meanwhile, and posting happens after the mutex is released.
            queue = target.queue.lock();
        }
        if (queue) {
            queue->post(std::move(message));
        } else {
            log::warning("Java message " + message.objectName + "." + message.methodName +
                         " dropped: no Java bridge is listening");
        }
    } catch (const std::exception& e) {
        // Nothing may unwind into the Java VM.
        if (jclass error = env->FindClass("java/lang/RuntimeException")) env->ThrowNew(error, e.what());
    } catch (...) {
        if (jclass error = env->FindClass("java/lang/RuntimeException")) env->ThrowNew(error, "native failure");
    }
}

}  // namespace

// ---- the VM -------------------------------------------------------------------------------------

class JniJavaBridge::Vm {
public:
    // Collects what later calls need, once. The order matters: env() needs only vm_, the method
    // ids need their classes, and the loader needs getClassLoader. A missing basic piece throws.
    explicit Vm(JavaVM* vm) : vm_(vm) {
        JNIEnv* e = env();
        classClass_ = globalClass(e, "java/lang/Class");
        throwableClass_ = globalClass(e, "java/lang/Throwable");
        objectClass_ = globalClass(e, "java/lang/Object");
        classGetName_ = e->GetMethodID(classClass_, "getName", "()Ljava/lang/String;");
        throwableGetMessage_ = e->GetMethodID(throwableClass_, "getMessage", "()Ljava/lang/String;");
        throwableGetCause_ = e->GetMethodID(throwableClass_, "getCause", "()Ljava/lang/Throwable;");
        objectToString_ = e->GetMethodID(objectClass_, "toString", "()Ljava/lang/String;");
        if (!classGetName_ || !throwableGetMessage_ || !throwableGetCause_ || !objectToString_) {
            e->ExceptionClear();
            throw JavaException(JavaException::Kind::VmFailure, "java.lang.Throwable", {}, "Java VM unusable");
        }
        // The loader of the player class, taken on the thread that makes the bridge (on Android the
        // app's main thread, whose loader sees the app's classes); every later lookup, on any
        // thread, goes through it. A thread that the VM attached itself would find only system
        // classes with FindClass.
        classNotFound_ = globalClass(e, "java/lang/ClassNotFoundException");
        noClassDefFound_ = globalClass(e, "java/lang/NoClassDefFoundError");
        classForName_ = e->GetStaticMethodID(classClass_, "forName", "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
        const jmethodID getClassLoader = e->GetMethodID(classClass_, "getClassLoader", "()Ljava/lang/ClassLoader;");
        if (!classForName_ || !getClassLoader) {
            e->ExceptionClear();
            throw JavaException(JavaException::Kind::VmFailure, "java.lang.Class", {}, "Java VM unusable");
        }
        // A missing player class is tolerated here and leaves loader_ null, so lookUp() falls back
        // to FindClass.
        if (const jclass player = e->FindClass(internalName(javaPlayer::kClassName).c_str())) {
            if (const jobject loader = e->CallObjectMethod(player, getClassLoader)) {
                loader_ = e->NewGlobalRef(loader);
                e->DeleteLocalRef(loader);
            }
            e->DeleteLocalRef(player);
        }
        e->ExceptionClear();  // without the player class the bridge fails later, naming it
    }

    // A local reference to the class (initialised), or nullptr with the Java exception pending.
    jclass lookUp(JNIEnv* e, const std::string& className) const {
        // The two paths name the class differently: FindClass takes slashes, Class.forName below
        // takes dots.
        if (!loader_) return e->FindClass(internalName(className).c_str());
        const jstring name = e->NewStringUTF(className.c_str());
        if (name == nullptr) return nullptr;
        // JNI_TRUE makes forName run the class's static initialiser, so an exception from that
        // initialiser surfaces at the lookup and not at the first call.
        const auto cls = static_cast<jclass>(e->CallStaticObjectMethod(classClass_, classForName_, name, JNI_TRUE, loader_));
        e->DeleteLocalRef(name);
        // A class that is not there fails as FindClass fails: NoClassDefFoundError, internal name.
        if (const jthrowable thrown = e->ExceptionOccurred()) {
            if (e->IsInstanceOf(thrown, classNotFound_)) {
                e->ExceptionClear();
                e->ThrowNew(noClassDefFound_, internalName(className).c_str());
            }
            e->DeleteLocalRef(thrown);
        }
        return cls;
    }

    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    // The calling thread's JNI environment; attaches the thread when the VM does not know it.
    JNIEnv* env() const {
        JNIEnv* e = nullptr;
        const jint status = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
        if (status == JNI_OK) return e;
        if (status == JNI_EDETACHED) {
            JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("engine native thread"), nullptr};
            // Attached as a daemon, so that the VM does not wait for this thread when it shuts
            // down.
            if (vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&e), &args) == JNI_OK) {
                // Hands the later detach to the thread's ThreadAttachment; a thread that ends
                // while still attached breaks the rules of JNI.
                threadAttachment.vm = vm_;
                return e;
            }
        }
        throw JavaException(JavaException::Kind::VmFailure, "java.lang.Thread", {},
                            "cannot reach the Java VM from this thread");
    }

    // Throws the pending Java exception, if any, as a JavaException; the VM is left clear.
    void throwIfPending(JNIEnv* e, JavaException::Kind kind, const std::string& className,
                        const std::string& member, const char* detail) const {
        // Cheap when nothing is pending, so callers run it directly after a JNI call that may
        // fail, before they use its result.
        if (!e->ExceptionCheck()) return;
        const jthrowable thrown = e->ExceptionOccurred();
        // Must come before describeThrowable(), which calls Java methods; JNI does not allow that
        // while an exception is pending. The local reference keeps the throwable usable after the
        // clearing.
        e->ExceptionClear();
        auto [type, message] = describeThrowable(e, thrown);
        e->DeleteLocalRef(thrown);
        throw JavaException(kind, className, member, detail, std::move(type), std::move(message));
    }

    // Object.toString() of an object, or a plain description when that fails.
    std::string describeObject(JNIEnv* e, jobject object) const {
        const auto text = static_cast<jstring>(e->CallObjectMethod(object, objectToString_));
        // An exception from toString() is dropped here, since leaving it pending would upset the
        // next JNI call on this thread.
        if (e->ExceptionCheck()) {
            e->ExceptionClear();
            return "Java object";
        }
        std::string out = toUtf8(e, text);
        e->DeleteLocalRef(text);
        return out;
    }

    JavaVM* raw() const { return vm_; }

private:
    // A local reference is valid on one thread and until its native frame ends. These classes are
    // used from every thread, so they are held by global references, which also keep the method
    // ids taken from them valid.
    static jclass globalClass(JNIEnv* e, const char* name) {
        const jclass local = e->FindClass(name);
        if (local == nullptr) {
            e->ExceptionClear();
            throw JavaException(JavaException::Kind::VmFailure, name, {}, "Java VM unusable");
        }
        const auto global = static_cast<jclass>(e->NewGlobalRef(local));
        e->DeleteLocalRef(local);
        return global;
    }

    // Class name and message of a throwable; a missing message falls back to its cause.
    std::pair<std::string, std::string> describeThrowable(JNIEnv* e, jthrowable thrown) const {
        std::string type = className(e, thrown);
        std::string message = throwableMessage(e, thrown);
        if (message.empty()) {
            // Wrappers such as ExceptionInInitializerError carry no message of their own, so the
            // useful text sits in the cause. One level is followed: a cause java.io.IOException
            // with "no file" gives "caused by java.io.IOException: no file".
            const auto cause = static_cast<jthrowable>(e->CallObjectMethod(thrown, throwableGetCause_));
            if (e->ExceptionCheck()) {
                e->ExceptionClear();
            } else if (cause != nullptr) {
                message = "caused by " + className(e, cause);
                if (std::string causeMessage = throwableMessage(e, cause); !causeMessage.empty()) {
                    message += ": " + causeMessage;
                }
                e->DeleteLocalRef(cause);
            }
        }
        return {std::move(type), std::move(message)};
    }

    // The dotted name from Class.getName(). The fallback suits throwables, the only objects passed
    // in, and clearing the second exception keeps the report about the first.
    std::string className(JNIEnv* e, jobject object) const {
        const jclass cls = e->GetObjectClass(object);
        const auto name = static_cast<jstring>(e->CallObjectMethod(cls, classGetName_));
        e->DeleteLocalRef(cls);
        if (e->ExceptionCheck()) {
            e->ExceptionClear();
            return "java.lang.Throwable";
        }
        std::string out = toUtf8(e, name);
        e->DeleteLocalRef(name);
        return out;
    }

    // A null message and a getMessage() that throws both come back empty, which sends
    // describeThrowable() on to the cause.
    std::string throwableMessage(JNIEnv* e, jthrowable thrown) const {
        const auto message = static_cast<jstring>(e->CallObjectMethod(thrown, throwableGetMessage_));
        if (e->ExceptionCheck()) {
            e->ExceptionClear();
            return {};
        }
        std::string out = toUtf8(e, message);
        if (message != nullptr) e->DeleteLocalRef(message);
        return out;
    }

    // This and the fields below are set in the constructor and only read afterwards, so threads
    // share them without a lock.
    JavaVM* vm_;
    jclass classClass_ = nullptr;
    jclass throwableClass_ = nullptr;
    jclass objectClass_ = nullptr;
    jmethodID classGetName_ = nullptr;
    jmethodID throwableGetMessage_ = nullptr;
    jmethodID throwableGetCause_ = nullptr;
    jmethodID objectToString_ = nullptr;
    jmethodID classForName_ = nullptr;
    jclass classNotFound_ = nullptr;
    jclass noClassDefFound_ = nullptr;
    jobject loader_ = nullptr;  // global; null when the player class was not found
};

namespace {

using Vm = JniJavaBridge::Vm;

// A global reference to a Java object, released when the last JavaObject copy goes.
class JniObject : public JavaObject::Handle {
public:
    // Takes over a global reference: the caller must not delete it, and a local one would be
    // wrong, as the destructor uses DeleteGlobalRef.
    JniObject(std::shared_ptr<const Vm> vm, jobject object) : vm_(std::move(vm)), object_(object) {}
    JniObject(const JniObject&) = delete;
    JniObject& operator=(const JniObject&) = delete;
    ~JniObject() override {
        try {
            // The last copy may go on any thread, even one the VM has not seen, so the environment
            // is fetched here and the thread possibly attached. env() can throw, and an exception
            // must not leave a destructor.
            vm_->env()->DeleteGlobalRef(object_);
        } catch (const JavaException&) {
            // The thread cannot reach the VM; the reference stays until the VM goes.
        }
    }

    std::string describe() const override { return vm_->describeObject(vm_->env(), object_); }
    jobject object() const { return object_; }
    // Used for identity: an object may be passed only to calls on the same Vm instance.
    const Vm* vm() const { return vm_.get(); }

private:
    // Shared, so that the destructor can still reach the VM when the object outlives the bridge.
    std::shared_ptr<const Vm> vm_;
    jobject object_;
};

// The JNI values of one call's arguments, holding the local references it made.
class CallArguments {
public:
    // Converts the arguments in order, so that values_ lines up with the signature derived from
    // the same list. JNI checks neither the count nor the types in a jvalue array.
    CallArguments(JNIEnv* env, const Vm& vm, const std::string& className, const std::string& member,
                  const JavaArgs& args)
        : env_(env), locals_(env) {
        values_.reserve(args.size());
        for (const JavaArg& arg : args) {
            jvalue value{};
            switch (arg.kind()) {
                case JavaArg::Kind::Text:
                    // An absent text becomes a Java null; an empty text is a different case and
                    // becomes a string object.
                    value.l = arg.textValue() ? newString(vm, className, member, *arg.textValue()) : nullptr;
                    break;
                case JavaArg::Kind::Int: value.i = arg.intValue(); break;
                case JavaArg::Kind::Bool: value.z = arg.boolValue() ? JNI_TRUE : JNI_FALSE; break;
                case JavaArg::Kind::Object: value.l = object(vm, className, member, arg); break;
            }
            values_.push_back(value);
        }
    }

    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;

    const jvalue* values() const { return values_.data(); }

private:
    jstring newString(const Vm& vm, const std::string& className, const std::string& member,
                      const std::string& text) {
        // NewString takes UTF-16 and an explicit length, so a U+0000 inside the text does not cut
        // it short.
        const JavaChars chars = toUtf16(text);
        const jstring string = env_->NewString(chars.data(), static_cast<jsize>(chars.size()));
        vm.throwIfPending(env_, JavaException::Kind::BadArgument, className, member, "cannot pass a text to Java");
        // Noted after the check, so that a failed creation adds nothing to the list.
        locals_.refs.push_back(string);
        return string;
    }

    // An object argument, checked against its declared type so that JNI never sees a mismatch.
    jobject object(const Vm& vm, const std::string& className, const std::string& member, const JavaArg& arg) {
        const JavaObject& value = arg.objectValue();
        // A Java null fits any reference type, so neither the origin nor the declared type is
        // checked.
        if (value.isNull()) return nullptr;
        const auto* handle = dynamic_cast<const JniObject*>(value.handle());
        // The cast refuses handles made by other kinds of bridge, and the address comparison
        // refuses references from another Vm, which would mean nothing here.
        if (handle == nullptr || handle->vm() != &vm) {
            throw JavaException(JavaException::Kind::BadArgument, className, member,
                                "object argument does not come from this Java VM");
        }
        // Found through the player class's loader like other classes, since the calling thread's
        // own loader may not see the application's types.
        const jclass declared = vm.lookUp(env_, arg.javaType());
        vm.throwIfPending(env_, JavaException::Kind::BadArgument, className, member,
                          ("unknown argument type " + arg.javaType()).c_str());
        if (declared == nullptr) {
            throw JavaException(JavaException::Kind::BadArgument, className, member,
                                "unknown argument type " + arg.javaType());
        }
        // An instance of a subclass or an implementor of the declared type passes too, as it would
        // in Java.
        const bool fits = env_->IsInstanceOf(handle->object(), declared) == JNI_TRUE;
        // Released before the result is judged, so that a refused argument does not leave the
        // reference behind.
        env_->DeleteLocalRef(declared);
        if (!fits) {
            throw JavaException(JavaException::Kind::BadArgument, className, member,
                                "object argument is not a " + arg.javaType());
        }
        // This is the global reference owned by the JavaObject. It is not added to locals_, and
        // the argument list has to stay alive until the call is over.
        return handle->object();
    }

    // The local references made so far, released also when a later argument is refused and the
    // constructor throws (the main thread never returns to Java, which would free them).
    struct LocalRefs {
        explicit LocalRefs(JNIEnv* e) : env(e) {}
        LocalRefs(const LocalRefs&) = delete;
        LocalRefs& operator=(const LocalRefs&) = delete;
        ~LocalRefs() {
            for (const jobject local : refs) env->DeleteLocalRef(local);
        }
        JNIEnv* env;
        std::vector<jobject> refs;
    };

    JNIEnv* env_;
    // A member of its own, not work for a destructor of CallArguments: when a constructor throws,
    // its finished members are destroyed but the destructor of the class itself does not run.
    LocalRefs locals_;
    std::vector<jvalue> values_;
};

}  // namespace

// ---- classes ------------------------------------------------------------------------------------

class JniJavaBridge::JniClass : public JavaClass::Impl {
public:
    // Takes over the global reference cls and releases it in the destructor.
    JniClass(std::shared_ptr<const Vm> vm, std::string name, jclass cls)
        : vm_(std::move(vm)), name_(std::move(name)), class_(cls) {}
    JniClass(const JniClass&) = delete;
    JniClass& operator=(const JniClass&) = delete;
    ~JniClass() override {
        try {
            vm_->env()->DeleteGlobalRef(class_);
        } catch (const JavaException&) {
            // The thread cannot reach the VM; the reference stays until the VM goes.
        }
    }

    const std::string& name() const override { return name_; }

    // The declared types of the arguments choose the overload, as the signature is built from
    // them. The method is looked up before the arguments are converted, so a missing method is
    // reported ahead of a bad argument.
    void callStatic(std::string_view method, const JavaArgs& args) const override {
        JNIEnv* env = vm_->env();
        const std::string member = memberText(method, javaMethodSignature(args, JavaResult::Void));
        const jmethodID id = methodId(env, method, member);
        const CallArguments values(env, *vm_, name_, member, args);
        env->CallStaticVoidMethodA(class_, id, values.values());
        vm_->throwIfPending(env, JavaException::Kind::Thrown, name_, member, "Java exception");
    }

    bool callStaticBool(std::string_view method, const JavaArgs& args) const override {
        JNIEnv* env = vm_->env();
        const std::string member = memberText(method, javaMethodSignature(args, JavaResult::Bool));
        const jmethodID id = methodId(env, method, member);
        const CallArguments values(env, *vm_, name_, member, args);
        const jboolean result = env->CallStaticBooleanMethodA(class_, id, values.values());
        // The result means nothing while an exception is pending, so it is read after this check.
        vm_->throwIfPending(env, JavaException::Kind::Thrown, name_, member, "Java exception");
        return result == JNI_TRUE;
    }

    JavaObject getStaticObject(std::string_view field, std::string_view javaType) const override {
        JNIEnv* env = vm_->env();
        const std::string descriptor = javaTypeDescriptor(javaType);
        // Used in exceptions only, for example "currentActivity:android.app.Activity"; the lookup
        // itself uses the descriptor.
        const std::string member = std::string(field) + ":" + std::string(javaType);
        // Field ids are not cached, unlike method ids, so each read looks the field up again.
        const jfieldID id = env->GetStaticFieldID(class_, std::string(field).c_str(), descriptor.c_str());
        vm_->throwIfPending(env, JavaException::Kind::MemberNotFound, name_, member, "Java static field not found");
        if (id == nullptr) {
            throw JavaException(JavaException::Kind::MemberNotFound, name_, member, "Java static field not found");
        }
        const jobject local = env->GetStaticObjectField(class_, id);
        vm_->throwIfPending(env, JavaException::Kind::Thrown, name_, member, "Java exception");
        // A field that holds null is a valid answer, not an error; the result keeps the declared
        // type.
        if (local == nullptr) return JavaObject(nullptr, std::string(javaType));
        // Lets the object leave this call and be used on other threads; JniObject then owns the
        // reference.
        const jobject global = env->NewGlobalRef(local);
        env->DeleteLocalRef(local);
        return JavaObject(std::make_shared<JniObject>(vm_, global), std::string(javaType));
    }

private:
    // Looks in the cache under the lock but asks the VM without it, as GetStaticMethodID may run
    // Java code that initialises the class. Two threads may therefore look up the same method;
    // both get the same id and the second emplace changes nothing. A failure is not stored, so the
    // next call tries again.
    jmethodID methodId(JNIEnv* env, std::string_view method, const std::string& member) const {
        {
            const std::lock_guard lock(mutex_);
            if (const auto it = methods_.find(member); it != methods_.end()) return it->second;
        }
        const std::string name(method);
        // With the name "show" and the member "show()V" this gives "()V".
        const std::string signature = member.substr(name.size());
        const jmethodID id = env->GetStaticMethodID(class_, name.c_str(), signature.c_str());
        vm_->throwIfPending(env, JavaException::Kind::MemberNotFound, name_, member, "Java static method not found");
        if (id == nullptr) {
            throw JavaException(JavaException::Kind::MemberNotFound, name_, member, "Java static method not found");
        }
        const std::lock_guard lock(mutex_);
        methods_.emplace(member, id);
        return id;
    }

    std::shared_ptr<const Vm> vm_;
    std::string name_;
    // A global reference owned by this object. It keeps the class loaded, and the cached method
    // ids are valid only as long as it is.
    jclass class_;
    // Mutable together with the map, because calls are const yet fill the cache.
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, jmethodID> methods_;
};

// ---- the bridge ---------------------------------------------------------------------------------

JniJavaBridge::JniJavaBridge(JavaVM* vm, const std::vector<std::string>& pluginClasses) : vm_(std::make_shared<const Vm>(vm)) {
    JNIEnv* env = vm_->env();
    const std::string player = internalName(javaPlayer::kClassName);
    const jclass playerClass = env->FindClass(player.c_str());
    vm_->throwIfPending(env, JavaException::Kind::ClassNotFound, javaPlayer::kClassName, {}, "Java class not found");
    // The JNI struct has non-const char pointers, hence the casts. The signature has to match
    // nativeSendMessage's three strings and void result, because the VM calls through an untyped
    // pointer.
    JNINativeMethod method{const_cast<char*>("sendMessage"),
                           const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&nativeSendMessage)};
    const jint registered = env->RegisterNatives(playerClass, &method, 1);
    env->DeleteLocalRef(playerClass);
    vm_->throwIfPending(env, JavaException::Kind::MemberNotFound, javaPlayer::kClassName, "sendMessage",
                        "cannot register the native method");
    // RegisterNatives can also report failure by its return value alone, so both the exception and
    // the code are checked.
    if (registered != JNI_OK) {
        throw JavaException(JavaException::Kind::MemberNotFound, javaPlayer::kClassName, "sendMessage",
                            "cannot register the native method");
    }
    {
        MessageTarget& target = messageTarget();
        const std::lock_guard lock(target.mutex);
        // Set after registration succeeded, so a constructor that fails earlier leaves the
        // previous target alone. It comes before the plug-in lookups, so a message sent from a
        // static initialiser already finds the queue. A second bridge takes over the messages from
        // the first.
        target.queue = messageQueue();
    }
    // Found here, on the thread that makes the bridge, and kept for calls from every thread.
    for (const std::string& name : pluginClasses) {
        try {
            // The result is dropped on purpose: findClass() has put the class into classes_, where
            // later calls find it.
            findClass(name);
        } catch (const JavaException& e) {
            // Kept as a report only. findClass() does not consult it, so a later request for this
            // class searches again.
            missingAtStart_.emplace(name, e.what());
        }
    }
}

// A copy taken under the lock, sorted by name as the map is. It also holds classes found after
// start-up.
std::vector<std::string> JniJavaBridge::classesFound() const {
    const std::lock_guard lock(classesMutex_);
    std::vector<std::string> names;
    for (const auto& [name, cls] : classes_) names.push_back(name);
    return names;
}

JniJavaBridge::~JniJavaBridge() {
    MessageTarget& target = messageTarget();
    const std::lock_guard lock(target.mutex);
    // Clears the target only if it is still this bridge's own queue. When bridge B was made after
    // A, destroying A must not cut off B's messages.
    if (target.queue.lock() == messageQueue()) target.queue.reset();
}

// Like methodId(), it holds the lock for the cache but not for the lookup, during which static
// initialisers may run. A class whose initialiser throws is reported as not found too, with the
// Java exception's type and message attached.
JavaClass JniJavaBridge::findClass(const std::string& className) {
    {
        const std::lock_guard lock(classesMutex_);
        if (const auto it = classes_.find(className); it != classes_.end()) return JavaClass(it->second);
    }
    if (className.empty()) {
        throw JavaException(JavaException::Kind::ClassNotFound, "(no name)", {}, "Java class not found");
    }
    JNIEnv* env = vm_->env();
    const jclass local = vm_->lookUp(env, className);
    vm_->throwIfPending(env, JavaException::Kind::ClassNotFound, className, {}, "Java class not found");
    if (local == nullptr) throw JavaException(JavaException::Kind::ClassNotFound, className, {}, "Java class not found");
    const auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    auto impl = std::make_shared<const JniClass>(vm_, className, global);
    const std::lock_guard lock(classesMutex_);
    // If another thread stored the class first, emplace keeps that entry, and the JniClass made
    // here goes away and releases its reference. Returning it->second gives all callers the same
    // object and so one method cache.
    const auto [it, inserted] = classes_.emplace(className, std::move(impl));
    return JavaClass(it->second);
}

}  // namespace engine
