/*
 * Finds and edits values inside JSON text by scanning its characters, without building a tree. A
 * pointer is split into steps, a Scanner walks from one step to the next, and the value it stops
 * at becomes a span of byte offsets into the caller's text. setMember looks up the object first
 * and then the member, and changes a copy of the text at those offsets. Writing a value in the
 * readable style is separate and works from a Value tree.
 */
#include "platform/json/JsonText.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace engine::json {

namespace {

// A cursor over the text. It checks only what it passes over, so text after the value asked for is
// not looked at. It holds a view, so the characters must outlive it.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    [[noreturn]] void fail(const std::string& what) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw ParseError(what, line, column);
    }
    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
    }
    // Gives a zero character at the end of the text, which matches no bracket, quote or comma, so
    // callers can compare without checking bounds first.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void expect(char c) {
        skipSpace();
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++pos_;
    }
    // A string's decoded text (escapes of the keys that matter here: \" \\ \/ and the common ones).
    std::string string() {
        skipSpace();
        if (peek() != '"') fail("expected a string");
        ++pos_;
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            // The character after a backslash is taken together with it, so an escaped quote does
            // not end the string.
            if (c == '\\' && pos_ < text_.size()) {
                const char e = text_[pos_++];
                switch (e) {
                    case 'n': c = '\n'; break;
                    case 't': c = '\t'; break;
                    case 'r': c = '\r'; break;
                    case 'b': c = '\b'; break;
                    case 'f': c = '\f'; break;
                    case 'u': out += "\\u"; continue;  // kept as written: keys of scene files are plain
                    default: c = e;
                }
            }
            out += c;
        }
        if (pos_ >= text_.size()) fail("unterminated string");
        ++pos_;
        return out;
    }
    // Skips one value; returns its span.
    Span value() {
        skipSpace();
        const std::size_t begin = pos_;
        const char c = peek();
        if (c == '"') {
            string();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++pos_;
            skipSpace();
            if (peek() == close) {
                ++pos_;
            } else {
                for (;;) {
                    if (c == '{') {
                        string();
                        expect(':');
                    }
                    // Nested values are skipped by recursion, so a bracket or comma inside one is
                    // not taken for this container's own.
                    value();
                    skipSpace();
                    if (peek() == ',') {
                        ++pos_;
                        continue;
                    }
                    expect(close);
                    break;
                }
            }
        } else {
            // Numbers, true, false and null are not checked, only run over up to the next comma,
            // closing bracket or white space. In [12, 3] the first item's span is 1 to 3.
            while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' && text_[pos_] != ']' && text_[pos_] != ' ' &&
                   text_[pos_] != '\n' && text_[pos_] != '\r' && text_[pos_] != '\t')
                ++pos_;
            if (pos_ == begin) fail("expected a value");
        }
        return {begin, pos_};
    }
    // From the opening bracket of an object or array, to the start of the member or item asked for.
    bool enter(const std::string& step) {
        skipSpace();
        const char c = peek();
        if (c != '{' && c != '[') return false;
        const char close = c == '{' ? '}' : ']';
        ++pos_;
        skipSpace();
        if (peek() == close) return false;
        std::size_t index = 0;
        std::size_t wanted = 0;
        if (c == '[') {
            auto [p, ec] = std::from_chars(step.data(), step.data() + step.size(), wanted);
            // An array step must be a number to its last character; "2x" or an empty step leads
            // nowhere instead of raising an error.
            if (ec != std::errc() || p != step.data() + step.size()) return false;
        }
        for (;;) {
            if (c == '{') {
                const std::string key = string();
                expect(':');
                // Keys are compared after decoding, and the first match wins when a key occurs
                // twice. The position is left on the member's value, where the next enter() or
                // value() starts.
                if (key == step) {
                    skipSpace();
                    return true;
                }
            } else if (index == wanted) {
                skipSpace();
                return true;
            }
            value();
            ++index;
            skipSpace();
            // No comma means the last member or item has been passed, so an index beyond the end
            // of an array ends here too.
            if (peek() != ',') return false;
            ++pos_;
        }
    }
    std::size_t pos() const { return pos_; }
    void setPos(std::size_t p) { pos_ = p; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Splits a pointer into decoded steps: "/a/b~1c" gives "a" and "b/c", "/" gives one empty step,
// and an empty pointer gives none.
std::vector<std::string> steps(std::string_view pointer) {
    std::vector<std::string> out;
    if (pointer.empty()) return out;
    if (pointer.front() != '/') throw ParseError("a JSON pointer starts with '/'", 0, 0);
    std::string current;
    // Runs one past the last character so that the final step is stored as well.
    for (std::size_t i = 1; i <= pointer.size(); ++i) {
        if (i == pointer.size() || pointer[i] == '/') {
            out.push_back(current);
            current.clear();
        } else if (pointer[i] == '~' && i + 1 < pointer.size()) {
            // Each escape is decoded once, from left to right, so "~01" becomes "~1" and not "/".
            current += pointer[i + 1] == '1' ? '/' : '~';
            ++i;
        } else {
            current += pointer[i];
        }
    }
    return out;
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string number(const Value& v) {
    // Integers keep their exact 64-bit value here; through a float, 16777217 would come out as
    // 16777216.
    if (v.isInteger()) return std::to_string(v.asInteger());
    // Fields hold 32-bit floats: their shortest form reads back as the same float.
    const float f = static_cast<float>(v.asNumber());
    char buffer[32];
    if (std::isfinite(f)) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
        if (ec == std::errc()) return std::string(buffer, end);
    }
    return write(v);
}

}  // namespace

// One scanner serves all steps: each enter() leaves it at the value the next one opens, so the
// text is read forward once. An empty pointer gives the top value without the white space around
// it.
std::optional<Span> findValue(std::string_view text, std::string_view pointer) {
    Scanner in(text);
    for (const std::string& step : steps(pointer))
        if (!in.enter(step)) return std::nullopt;
    return in.value();
}

std::string setMember(std::string_view text, std::string_view objectPointer, std::string_view key, std::string_view valueText) {
    const std::optional<Span> object = findValue(text, objectPointer);
    if (!object || text[object->begin] != '{')
        throw ParseError("no object at " + std::string(objectPointer.empty() ? "the top" : objectPointer), 0, 0);
    std::string ownPointer(objectPointer);
    ownPointer += "/";
    // The key becomes a pointer step, so its own '~' and '/' must be escaped, or steps() would
    // split "a/b" in two.
    for (char c : key) ownPointer += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    std::string out(text);
    if (const std::optional<Span> existing = findValue(text, ownPointer)) {
        out.replace(existing->begin, existing->end - existing->begin, valueText);
        return out;
    }
    // A new last member: after the last value, laid out as the members before it are.
    std::size_t close = object->end - 1;  // the '}'
    // Moves back over the white space before the brace, so that the new member follows the last
    // value directly and the closing brace keeps its own line.
    std::size_t last = close;
    while (last > object->begin + 1 && (text[last - 1] == ' ' || text[last - 1] == '\n' || text[last - 1] == '\r' || text[last - 1] == '\t'))
        --last;
    const bool empty = last == object->begin + 1;
    const std::string_view inside = text.substr(object->begin + 1, close - object->begin - 1);
    const bool oneALine = inside.find('\n') != std::string_view::npos;
    std::string separator = empty ? "" : ",";
    if (oneALine) {
        // The indentation of the member before (or of the object's line, one step more).
        std::size_t lineStart = text.rfind('\n', last ? last - 1 : 0);
        lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
        std::size_t indent = lineStart;
        while (indent < text.size() && (text[indent] == ' ' || text[indent] == '\t')) ++indent;
        std::string pad(text.substr(lineStart, indent - lineStart));
        if (empty) pad += "  ";
        separator += "\n" + pad;
    } else if (!empty) {
        separator += " ";
    }
    // When the last member is "a": 1 on a line indented by two spaces, the separator is a comma, a
    // line break and two spaces, so the new member lines up under "a". In {"a": 1} it is a comma
    // and a space, and in {} it is empty.
    out.insert(last, separator + quoted(key) + ": " + std::string(valueText));
    return out;
}

// Recursion carries the short number form into nested arrays and objects; strings, booleans and
// null get the general compact form.
std::string writeReadable(const Value& value) {
    switch (value.kind()) {
        case Kind::Number: return number(value);
        case Kind::Array: {
            std::string out = "[";
            for (std::size_t i = 0; i < value.items().size(); ++i) out += (i ? ", " : "") + writeReadable(value.items()[i]);
            return out + "]";
        }
        case Kind::Object: {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, v] : value.members()) {
                out += (first ? "" : ", ") + quoted(k) + ": " + writeReadable(v);
                first = false;
            }
            return out + "}";
        }
        default: return write(value);
    }
}

}  // namespace engine::json
