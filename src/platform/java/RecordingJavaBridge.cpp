/*
 * Stands in for Java in tests: lookups and calls are logged, and answers come from tables the test
 * fills. The bridge and the class handles it gives out share one State, so a setting made after a
 * lookup still takes effect and a handle keeps the State alive without the bridge. A member call
 * first goes through State::record(), which logs it and may throw; only then is its answer looked
 * up. One mutex guards the log and the tables.
 */
#include "platform/java/RecordingJavaBridge.h"

#include <mutex>

namespace engine {

namespace {

// One armed exception. Without a signature it matches every overload of its member; with one, only
// a call whose derived signature is the same string.
struct Failure {
    std::optional<std::string> signature;
    std::string javaExceptionClass;
    std::string message;
};

class NamedObject : public JavaObject::Handle {
public:
    explicit NamedObject(std::string name) : name_(std::move(name)) {}
    std::string describe() const override { return name_; }

private:
    std::string name_;
};

}  // namespace

// A field read ends after the member name; a method gets parentheses even without arguments, so
// the two stay distinct in expected texts.
std::string JavaCall::text() const {
    std::string out = className + "." + member;
    if (kind == Kind::StaticField) return out;
    out += "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        out += args[i].describe();
    }
    return out + ")";
}

struct RecordingJavaBridge::State {
    mutable std::mutex mutex;
    std::vector<JavaCall> calls;
    std::vector<std::string> lookups;
    std::map<std::pair<std::string, std::string>, bool> boolResults;
    std::set<std::string> missingClasses;
    std::multimap<std::pair<std::string, std::string>, Failure> failures;
    std::map<std::pair<std::string, std::string>, JavaObject> staticObjects;

    // Records the call and throws when the test asked for it; the lock must not be held.
    void record(JavaCall call) {
        // Copied out of the table, so that it can still be thrown after the lock is released.
        std::optional<Failure> failure;
        {
            const std::lock_guard lock(mutex);
            // A missing class takes precedence over armed failures: they are not even searched,
            // and the caller sees ClassNotFound rather than Thrown.
            if (missingClasses.count(call.className) == 0) {
                // Entries with equal keys keep their insertion order, so the first match armed
                // wins: a failure for all overloads hides one armed later for a single signature.
                const auto [first, last] = failures.equal_range({call.className, call.member});
                for (auto it = first; it != last && !failure; ++it) {
                    if (!it->second.signature || *it->second.signature == call.signature) failure = it->second;
                }
            }
            // Set before the call is stored, because the log keeps a copy. Both kinds of failure
            // count, and storing comes before either throw, so failed calls appear in the log too.
            call.threw = failure.has_value() || missingClasses.count(call.className) > 0;
            calls.push_back(call);
            if (missingClasses.count(call.className) > 0) {
                throw JavaException(JavaException::Kind::ClassNotFound, call.className,
                                    call.member + call.signature, "Java class not found",
                                    "java.lang.NoClassDefFoundError");
            }
        }
        if (failure) {
            throw JavaException(JavaException::Kind::Thrown, call.className, call.member + call.signature,
                                "Java exception", failure->javaExceptionClass, failure->message);
        }
    }
};

// Holds no answers of its own; it adds its class name to each call and reads the shared State, so
// several handles for one class behave alike.
class RecordingJavaBridge::RecordedClass : public JavaClass::Impl {
public:
    RecordedClass(std::shared_ptr<State> state, std::string name) : state_(std::move(state)), name_(std::move(name)) {}

    const std::string& name() const override { return name_; }

    void callStatic(std::string_view method, const JavaArgs& args) const override {
        state_->record({JavaCall::Kind::Void, name_, std::string(method), args,
                        javaMethodSignature(args, JavaResult::Void)});
    }

    bool callStaticBool(std::string_view method, const JavaArgs& args) const override {
        // record() takes the mutex itself and the mutex is not recursive, so the lock for the
        // table may only be taken after it returns. If it throws, no answer is looked up.
        state_->record({JavaCall::Kind::Bool, name_, std::string(method), args,
                        javaMethodSignature(args, JavaResult::Bool)});
        const std::lock_guard lock(state_->mutex);
        const auto it = state_->boolResults.find({name_, std::string(method)});
        return it != state_->boolResults.end() && it->second;
    }

    JavaObject getStaticObject(std::string_view field, std::string_view javaType) const override {
        state_->record({JavaCall::Kind::StaticField, name_, std::string(field), {}, javaTypeDescriptor(javaType)});
        const std::lock_guard lock(state_->mutex);
        const auto it = state_->staticObjects.find({name_, std::string(field)});
        if (it != state_->staticObjects.end()) return it->second;
        // Made anew on each read and not stored, so two reads give separate handles with the same
        // description. Only setStaticObject() makes reads share one object.
        return makeObject(name_ + "." + std::string(field), std::string(javaType));
    }

private:
    std::shared_ptr<State> state_;
    std::string name_;
};

RecordingJavaBridge::RecordingJavaBridge() : state_(std::make_shared<State>()) {}

JavaClass RecordingJavaBridge::findClass(const std::string& className) {
    const std::lock_guard lock(state_->mutex);
    // Logged before the check, so that a failed lookup shows up in classLookups() as well.
    state_->lookups.push_back(className);
    if (state_->missingClasses.count(className) > 0) {
        throw JavaException(JavaException::Kind::ClassNotFound, className, {}, "Java class not found",
                            "java.lang.NoClassDefFoundError");
    }
    // Nothing is cached: each lookup makes a new handle, and a class made missing later fails in
    // record() when the handle is used.
    return JavaClass(std::make_shared<RecordedClass>(state_, className));
}

void RecordingJavaBridge::setBoolResult(const std::string& className, const std::string& method, bool result) {
    const std::lock_guard lock(state_->mutex);
    state_->boolResults[{className, method}] = result;
}

void RecordingJavaBridge::setMissingClass(const std::string& className) {
    const std::lock_guard lock(state_->mutex);
    state_->missingClasses.insert(className);
}

void RecordingJavaBridge::throwOn(const std::string& className, const std::string& member,
                                  std::optional<std::string> signature, std::string javaExceptionClass,
                                  std::string message) {
    const std::lock_guard lock(state_->mutex);
    // Adds to the failures already armed for this member instead of replacing them, and an entry
    // is not used up when it throws.
    state_->failures.insert(
        {{className, member}, Failure{std::move(signature), std::move(javaExceptionClass), std::move(message)}});
}

void RecordingJavaBridge::setStaticObject(const std::string& className, const std::string& field, JavaObject value) {
    const std::lock_guard lock(state_->mutex);
    state_->staticObjects[{className, field}] = std::move(value);
}

JavaObject RecordingJavaBridge::makeObject(std::string name, std::string javaType) {
    return JavaObject(std::make_shared<NamedObject>(std::move(name)), std::move(javaType));
}

std::vector<JavaCall> RecordingJavaBridge::calls() const {
    const std::lock_guard lock(state_->mutex);
    return state_->calls;
}

std::vector<std::string> RecordingJavaBridge::callTexts() const {
    std::vector<std::string> texts;
    // calls() returns a copy taken under the lock, so the texts are built without holding it.
    for (const JavaCall& call : calls()) texts.push_back(call.text());
    return texts;
}

std::vector<std::string> RecordingJavaBridge::classLookups() const {
    const std::lock_guard lock(state_->mutex);
    return state_->lookups;
}

// Empties the log only. Boolean answers, missing classes, armed failures and static objects stay
// in force.
void RecordingJavaBridge::clearRecord() {
    const std::lock_guard lock(state_->mutex);
    state_->calls.clear();
    state_->lookups.clear();
}

}  // namespace engine
