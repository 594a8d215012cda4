/*
 * Turns static Java calls into JSON requests to the page's script object and its text answers back
 * into results or JavaExceptions. makeWebPluginBridge configures the plug-in first and then builds
 * the bridge, whose findClass hands out classes that send their own requests. Each request goes
 * through ask(), and checked() then splits success from failure. Messages travel the other way
 * through fps_plugin_send_message, which reaches the bridge's queue by a weak pointer shared in
 * this file.
 */
#include "platform/java/WebPluginBridge.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <cstdlib>
#include <cstdio>
#include <string>

namespace engine {

namespace {

// The queue of the bridge built last, held weakly so that this static does not keep it alive.
// Being a function-local static, it is built on first use, whatever the order of static
// initialisation elsewhere.
std::weak_ptr<JavaMessageQueue>& messageTarget() {
    static std::weak_ptr<JavaMessageQueue> target;
    return target;
}

// Quotes text as a JSON string. Bytes from 0x80 up pass through unchanged, so UTF-8 stays intact.
std::string jsonText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be
                // negative, count as less than 0x20 and be escaped as a control character.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// One object the plug-in handed out (a static field's value), known to it by number.
class PluginObject : public JavaObject::Handle {
public:
    PluginObject(int id, std::string description) : id_(id), description_(std::move(description)) {}
    int id() const { return id_; }
    std::string describe() const override { return description_; }

private:
    int id_;
    std::string description_;
};

// The plug-in's answer to one request, a line of text: "ok", "ok:true", "ok:false",
// "object:<id>:<description>", "noclass", "nomember", "thrown:<class>\n<message>", "noplugin".
std::string ask(const std::string& request) {
    // Runs on the main thread and blocks until the script is done, so the request's c_str()
    // outlives its use. The script catches its own exceptions and returns them as "thrown:" text.
    // The answer comes back as an address in the module's heap, passed as an int.
    char* answer = reinterpret_cast<char*>(MAIN_THREAD_EM_ASM_INT({
        var text;
        try {
            text = (typeof fpsPlugin === 'undefined') ? 'noplugin' : fpsPlugin.request(UTF8ToString($0));
        } catch (e) {
            text = 'thrown:' + (e && e.javaClass ? e.javaClass : 'java.lang.RuntimeException') + '\n' + String(e && e.message !== undefined ? e.message : e);
        }
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    }, request.c_str()));
    std::string text(answer);
    // The script allocated the answer with _malloc, and ownership passes to this side, so it is
    // freed here once copied.
    std::free(answer);
    return text;
}

std::string argumentsJson(const JavaArgs& args, const std::string& className, std::string_view member) {
    std::string out = "[";
    for (const JavaArg& arg : args) {
        // Only the opening bracket is there before the first argument, so a longer text means a
        // comma is due.
        if (out.size() > 1) out += ",";
        out += "{\"type\":" + jsonText(arg.javaType()) + ",";
        switch (arg.kind()) {
            case JavaArg::Kind::Text:
                out += "\"value\":" + (arg.textValue() ? jsonText(*arg.textValue()) : std::string("null"));
                break;
            case JavaArg::Kind::Int: out += "\"value\":" + std::to_string(arg.intValue()); break;
            case JavaArg::Kind::Bool: out += std::string("\"value\":") + (arg.boolValue() ? "true" : "false"); break;
            case JavaArg::Kind::Object: {
                const JavaObject& object = arg.objectValue();
                if (object.isNull()) {
                    out += "\"object\":null";
                    break;
                }
                // Only a PluginObject carries a number the plug-in knows. Any other handle throws
                // here, while the request is still being built, so nothing has been sent yet.
                const auto* own = dynamic_cast<const PluginObject*>(object.handle());
                if (!own)
                    throw JavaException(JavaException::Kind::BadArgument, className, std::string(member),
                                        "the object " + object.describe() + " is not the plug-in's");
                out += "\"object\":" + std::to_string(own->id());
                break;
            }
        }
        out += "}";
    }
    return out + "]";
}

// Throws the failure an answer names; returns the rest of a successful one ("", "true", ...).
std::string checked(const std::string& answer, const std::string& className, const std::string& member) {
    if (answer == "ok") return {};
    // "ok:true" gives "true". An object answer loses its prefix the same way: "object:7:banner"
    // gives "7:banner", which getStaticObject splits further.
    if (answer.rfind("ok:", 0) == 0) return answer.substr(3);
    if (answer.rfind("object:", 0) == 0) return answer.substr(7);
    if (answer == "noplugin")
        throw JavaException(JavaException::Kind::NoEnvironment, className, member, "the page has no plug-in (fpsPlugin)");
    if (answer == "noclass") throw JavaException(JavaException::Kind::ClassNotFound, className, member, "Java class not found");
    if (answer == "nomember")
        throw JavaException(JavaException::Kind::MemberNotFound, className, member, "Java static member not found");
    if (answer.rfind("thrown:", 0) == 0) {
        // The class ends at the first newline and the message is all that follows, further
        // newlines included. In "thrown:A.B\nno ad" the newline is at 10, so the type is the 3
        // characters from 7, "A.B", and the message is "no ad".
        const std::size_t line = answer.find('\n');
        const std::string type = answer.substr(7, line == std::string::npos ? std::string::npos : line - 7);
        const std::string message = line == std::string::npos ? std::string() : answer.substr(line + 1);
        throw JavaException(JavaException::Kind::Thrown, className, member, "Java exception", type, message);
    }
    throw JavaException(JavaException::Kind::VmFailure, className, member, "unexpected answer from the plug-in: " + answer);
}

// Holds just the class name and sends it with every request, so it needs no link to the bridge
// that made it.
class PluginClass : public JavaClass::Impl {
public:
    explicit PluginClass(std::string name) : name_(std::move(name)) {}
    const std::string& name() const override { return name_; }

    void callStatic(std::string_view method, const JavaArgs& args) const override {
        // The answer's value is dropped, but a failure still throws from checked().
        call(method, args, JavaResult::Void);
    }

    bool callStaticBool(std::string_view method, const JavaArgs& args) const override {
        // Anything but "true" counts as false, a bare "ok" included.
        return call(method, args, JavaResult::Bool) == "true";
    }

    JavaObject getStaticObject(std::string_view field, std::string_view javaType) const override {
        // The field with its type descriptor, used to name the member in exceptions; the request
        // sends field and type separately.
        const std::string member = std::string(field) + ":" + javaTypeDescriptor(javaType);
        const std::string answer = checked(ask("{\"op\":\"field\",\"class\":" + jsonText(name_) + ",\"field\":" +
                                               jsonText(field) + ",\"type\":" + jsonText(javaType) + "}"),
                                           name_, member);
        if (answer == "null") return {};
        const std::size_t colon = answer.find(':');
        // For "7:banner" the id is 7 and the description "banner". Only the first colon splits, so
        // a description may hold colons itself.
        const int id = std::atoi(answer.substr(0, colon).c_str());
        const std::string description = colon == std::string::npos ? std::string() : answer.substr(colon + 1);
        return JavaObject(std::make_shared<PluginObject>(id, description), std::string(javaType));
    }

private:
    std::string call(std::string_view method, const JavaArgs& args, JavaResult result) const {
        // The signature is derived from the arguments and the wanted result, so an argument of
        // another type selects another overload.
        const std::string signature = javaMethodSignature(args, result);
        const std::string member = std::string(method) + signature;
        return checked(ask("{\"op\":\"call\",\"class\":" + jsonText(name_) + ",\"method\":" + jsonText(method) +
                           ",\"signature\":" + jsonText(signature) + ",\"args\":" + argumentsJson(args, name_, member) + "}"),
                       name_, member);
    }

    std::string name_;
};

class WebPluginBridge : public JavaBridge {
public:
    WebPluginBridge() { messageTarget() = messageQueue(); }

    JavaClass findClass(const std::string& className) override {
        // Asked for its failure alone: an unknown class throws here, at lookup, and not at the
        // first call on it.
        checked(ask("{\"op\":\"class\",\"class\":" + jsonText(className) + "}"), className, {});
        return JavaClass(std::make_shared<PluginClass>(className));
    }
};

}  // namespace

std::shared_ptr<JavaBridge> makeWebPluginBridge(const StandInPluginSettings& settings) {
    // Each outcome is a fixed word, which is why it goes into the JSON below without jsonText().
    const char* interstitial = settings.interstitial == StandInPluginSettings::Interstitial::Fails  ? "fails"
                               : settings.interstitial == StandInPluginSettings::Interstitial::Never ? "never"
                                                                                                     : "loads";
    const std::string configuration = "{\"op\":\"configure\",\"record\":" + std::string(settings.recordCalls ? "true" : "false") +
                                      ",\"interstitialDelay\":" + std::to_string(settings.interstitialDelaySeconds) +
                                      ",\"interstitial\":\"" + interstitial + "\",\"refuseListenerArgument\":" +
                                      (settings.refuseListenerArgument ? "true" : "false") + "}";
    // Must come before the bridge is made: if the page has no plug-in this throws, and
    // messageTarget() still points where it did.
    checked(ask(configuration), "fpsPlugin", "configure");
    return std::make_shared<WebPluginBridge>();
}

}  // namespace engine

// The plug-in's way back to the game (GamePlayer.sendMessage): queues the message for the main
// thread's next frame. Called by the page's script.
extern "C" EMSCRIPTEN_KEEPALIVE int fps_plugin_send_message(const char* objectName, const char* methodName, const char* text) {
    // Returns 1 when the message was queued and 0 when a name is null or the queue no longer
    // exists. A null text is queued as an empty one.
    if (!objectName || !methodName) return 0;
    const std::shared_ptr<engine::JavaMessageQueue> queue = engine::messageTarget().lock();
    if (!queue) return 0;
    queue->post({objectName, methodName, text ? text : ""});
    return 1;
}
