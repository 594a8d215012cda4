#include "platform/java/JavaBridge.h"

#include <utility>

namespace engine {

namespace {

const std::string kStringType = "java.lang.String";
const std::string kIntType = "int";
const std::string kBoolType = "boolean";

// Joins the parts that are present, from what went wrong to what Java said, for example "Java
// exception: com.x.Y.run()V: java.lang.IllegalStateException: closed". A Java message without a
// Java class is left out.
std::string composeMessage(const std::string& className, const std::string& member, const std::string& detail,
                           const std::string& javaClass, const std::string& javaMessage) {
    std::string text = detail + ": " + className;
    if (!member.empty()) text += "." + member;
    if (!javaClass.empty()) {
        text += ": " + javaClass;
        if (!javaMessage.empty()) text += ": " + javaMessage;
    }
    return text;
}

// Escapes quotes and backslashes so that the end of the text stays clear in a record: a"b is shown
// as "a\"b". Other characters, line breaks included, pass unchanged.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Bytes from 0x80 up are accepted because they belong to non-ASCII UTF-8 characters, which Java
// names may contain; the characters they form are not checked.
bool isIdentifierPart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

// ---- JavaException ----------------------------------------------------------------------------

JavaException::JavaException(Kind kind, std::string className, std::string member, std::string detail,
                             std::string javaExceptionClass, std::string javaExceptionMessage)
    : Exception(composeMessage(className, member, detail, javaExceptionClass, javaExceptionMessage)),
      kind_(kind),
      className_(std::move(className)),
      member_(std::move(member)),
      detail_(std::move(detail)),
      javaExceptionClass_(std::move(javaExceptionClass)),
      javaExceptionMessage_(std::move(javaExceptionMessage)) {}

// Builds a new exception because the message text is composed in the constructor and has to
// include the new member.
JavaException JavaException::withMember(std::string member) const {
    return JavaException(kind_, className_, std::move(member), detail_, javaExceptionClass_, javaExceptionMessage_);
}

// ---- JavaObject -------------------------------------------------------------------------------

JavaObject::JavaObject(std::shared_ptr<const Handle> handle, std::string javaType)
    : handle_(std::move(handle)), javaType_(std::move(javaType)) {}

std::string JavaObject::describe() const { return handle_ ? handle_->describe() : "null"; }

// ---- JavaArg ----------------------------------------------------------------------------------

JavaArg JavaArg::text(std::optional<std::string> value) {
    JavaArg arg;
    arg.kind_ = Kind::Text;
    arg.text_ = std::move(value);
    return arg;
}

JavaArg JavaArg::text(const char* value) {
    // A null pointer must not reach std::string, so it becomes an empty optional. The kind stays
    // Text, so the signature is the same as for a real string.
    return value ? text(std::optional<std::string>(value)) : text(std::optional<std::string>());
}

JavaArg JavaArg::integer(std::int32_t value) {
    JavaArg arg;
    arg.kind_ = Kind::Int;
    arg.int_ = value;
    return arg;
}

JavaArg JavaArg::boolean(bool value) {
    JavaArg arg;
    arg.kind_ = Kind::Bool;
    arg.bool_ = value;
    return arg;
}

JavaArg JavaArg::object(JavaObject value, std::optional<std::string> javaType) {
    JavaArg arg;
    arg.kind_ = Kind::Object;
    // The type is read before value is moved from below. A given type replaces the object's own,
    // which matters when the Java method declares a supertype, since JNI matches signatures
    // exactly.
    arg.objectType_ = javaType ? std::move(*javaType) : value.javaType();
    javaTypeDescriptor(arg.objectType_);  // rejects a name that is not a class name
    arg.object_ = std::move(value);
    return arg;
}

const std::string& JavaArg::javaType() const {
    switch (kind_) {
        case Kind::Text: return kStringType;
        case Kind::Int: return kIntType;
        case Kind::Bool: return kBoolType;
        case Kind::Object: break;
    }
    return objectType_;
}

std::string JavaArg::descriptor() const {
    switch (kind_) {
        case Kind::Text: return "Ljava/lang/String;";
        case Kind::Int: return "I";
        case Kind::Bool: return "Z";
        case Kind::Object: break;
    }
    return javaTypeDescriptor(objectType_);
}

std::string JavaArg::describe() const {
    switch (kind_) {
        case Kind::Text: return text_ ? quoted(*text_) : "null";
        case Kind::Int: return std::to_string(int_);
        case Kind::Bool: return bool_ ? "true" : "false";
        case Kind::Object: break;
    }
    return object_.describe();
}

bool JavaArg::operator==(const JavaArg& other) const {
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::Text: return text_ == other.text_;
        case Kind::Int: return int_ == other.int_;
        case Kind::Bool: return bool_ == other.bool_;
        case Kind::Object: break;
    }
    // Objects are equal when they share one backend handle, not by Java's equals(). Copies of a
    // JavaObject match, and so do two nulls of the same declared type.
    return objectType_ == other.objectType_ && object_.handle() == other.object_.handle();
}

std::string javaTypeDescriptor(std::string_view javaType) {
    // A dotted class name: identifiers joined by single dots.
    bool valid = !javaType.empty() && javaType.front() != '.' && javaType.back() != '.';
    for (std::size_t i = 0; valid && i < javaType.size(); ++i) {
        const char c = javaType[i];
        // Reading i + 1 stays in range because a name ending in a dot was refused above. In "a..b"
        // the dot at index 1 sees another dot, so the name fails.
        valid = isIdentifierPart(c) || (c == '.' && javaType[i + 1] != '.');
    }
    if (!valid || javaType == kIntType || javaType == kBoolType) {
        throw JavaException(JavaException::Kind::BadArgument, std::string(javaType), {},
                            "not a Java class name");
    }
    std::string descriptor = "L";
    for (const char c : javaType) descriptor += c == '.' ? '/' : c;
    return descriptor + ";";
}

// Joins the descriptors in argument order with no separators: a text and a boolean for no result
// give (Ljava/lang/String;Z)V.
std::string javaMethodSignature(const JavaArgs& args, JavaResult result) {
    std::string signature = "(";
    for (const JavaArg& arg : args) signature += arg.descriptor();
    signature += result == JavaResult::Bool ? ")Z" : ")V";
    return signature;
}

// ---- JavaClass --------------------------------------------------------------------------------

JavaClass::JavaClass(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

void JavaClass::callStatic(std::string_view method, const JavaArgs& args) const { impl_->callStatic(method, args); }

bool JavaClass::callStaticBool(std::string_view method, const JavaArgs& args) const {
    return impl_->callStaticBool(method, args);
}

JavaObject JavaClass::getStaticObject(std::string_view field, std::string_view javaType) const {
    return impl_->getStaticObject(field, javaType);
}

// ---- JavaMessageQueue -------------------------------------------------------------------------

void JavaMessageQueue::post(JavaMessage message) {
    const std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
    pending_.store(true, std::memory_order_release);
}

std::vector<JavaMessage> JavaMessageQueue::take() {
    std::vector<JavaMessage> taken;  // nothing is allocated in the usual frame, when none came
    if (!pending_.load(std::memory_order_acquire)) return taken;  // nor a lock taken
    const std::lock_guard lock(mutex_);
    pending_.store(false, std::memory_order_relaxed);
    if (messages_.empty()) return taken;
    taken.assign(std::make_move_iterator(messages_.begin()), std::make_move_iterator(messages_.end()));
    messages_.clear();
    return taken;
}

// ---- JavaBridge -------------------------------------------------------------------------------

JavaBridge::JavaBridge() : messages_(std::make_shared<JavaMessageQueue>()) {}

JavaClass JavaBridge::findClassFor(const std::string& className, std::string_view member) {
    try {
        return findClass(className);
    } catch (const JavaException& e) {
        // A failure that already names a member is more exact than the one given here, so it
        // passes on unchanged.
        if (!e.member().empty()) throw;
        throw e.withMember(std::string(member));
    }
}

void JavaBridge::callStatic(const std::string& className, std::string_view method, const JavaArgs& args) {
    findClassFor(className, method).callStatic(method, args);
}

bool JavaBridge::callStaticBool(const std::string& className, std::string_view method, const JavaArgs& args) {
    return findClassFor(className, method).callStaticBool(method, args);
}

JavaObject JavaBridge::getStaticObject(const std::string& className, std::string_view field,
                                       std::string_view javaType) {
    return findClassFor(className, field).getStaticObject(field, javaType);
}

JavaClass NoJavaBridge::findClass(const std::string& className) {
    throw JavaException(JavaException::Kind::NoEnvironment, className, {}, "no Java environment");
}

// Keeps no copy, so a call made after the activity changed reads the new one.
JavaObject currentActivity(JavaBridge& bridge) {
    return bridge.getStaticObject(javaPlayer::kClassName, javaPlayer::kActivityField, javaPlayer::kActivityType);
}

// ---- locator ----------------------------------------------------------------------------------

namespace {

struct Locator {
    std::mutex mutex;
    std::shared_ptr<JavaBridge> bridge = std::make_shared<NoJavaBridge>();
};

Locator& locator() {
    static Locator* const instance = new Locator;  // outlives every static destructor
    return *instance;
}

}  // namespace

JavaBridge& java() {
    Locator& l = locator();
    // The lock covers reading the pointer, not using the bridge: the returned reference is good
    // while the bridge stays installed or has another owner.
    const std::lock_guard lock(l.mutex);
    return *l.bridge;
}

void setJava(std::shared_ptr<JavaBridge> bridge) {
    Locator& l = locator();
    const std::lock_guard lock(l.mutex);
    // The stored pointer must not be null, since java() dereferences it without a check.
    l.bridge = bridge ? std::move(bridge) : std::make_shared<NoJavaBridge>();
}

}  // namespace engine
