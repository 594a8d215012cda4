/*
 * Holds the JSON value tree's access rules, its two readers and its writer. parse() strips a byte
 * order mark and tries FastReader; if that refuses, libraryParse() runs nlohmann's event parser
 * over the same text, with TreeBuilder collecting the tree or the error. A change to how one
 * reader treats numbers, lines, duplicate keys or depth has to be made in the other too, or the
 * result would depend on which one took the text. Writing copies the tree into an ordered nlohmann
 * value and dumps that.
 */
#include "platform/json/Json.h"

#include "platform/text/Ascii.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace engine::json {

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return "bool";
        case Kind::Number: return "number";
        case Kind::String: return "string";
        case Kind::Array: return "array";
        case Kind::Object: return "object";
    }
    return "?";
}

// The variant's index is the kind, so the alternatives of data_ and the enumerators of Kind must
// stay in the same order.
Kind Value::kind() const { return static_cast<Kind>(data_.index()); }

bool Value::isInteger() const {
    const auto* n = std::get_if<Number>(&data_);
    return n && n->exact;
}

namespace {
// Shared end of the checked accessors. Being noreturn, it lets them finish without a return
// statement.
[[noreturn]] void wrongKind(Kind want, Kind have) {
    throw std::logic_error(std::string("JSON value is ") + kindName(have) + ", not " + kindName(want));
}
}  // namespace

bool Value::asBool() const {
    if (auto* b = std::get_if<bool>(&data_)) return *b;
    wrongKind(Kind::Bool, kind());
}
double Value::asNumber() const {
    if (auto* n = std::get_if<Number>(&data_)) return n->real;
    wrongKind(Kind::Number, kind());
}
// Gives a number as an integer even if it was stored as a real: 2.9 becomes 2 and -2.9 becomes -2.
// Use isInteger() first where the difference matters.
std::int64_t Value::asInteger() const {
    if (auto* n = std::get_if<Number>(&data_)) {
        if (n->exact) return n->integer;
        // Converting a double that does not fit the integer type is undefined behaviour, so
        // infinities and NaN give 0 and large values are clamped before the cast: 1e19 gives the
        // largest int64.
        if (!std::isfinite(n->real)) return 0;
        if (n->real >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
        if (n->real <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(n->real);
    }
    wrongKind(Kind::Number, kind());
}
const std::string& Value::asString() const {
    if (auto* s = std::get_if<std::string>(&data_)) return *s;
    wrongKind(Kind::String, kind());
}
const Value::Array& Value::items() const {
    if (auto* a = std::get_if<Array>(&data_)) return *a;
    wrongKind(Kind::Array, kind());
}
Value::Array& Value::items() {
    if (auto* a = std::get_if<Array>(&data_)) return *a;
    wrongKind(Kind::Array, kind());
}
const Value::Object& Value::members() const {
    if (auto* o = std::get_if<Object>(&data_)) return *o;
    wrongKind(Kind::Object, kind());
}
Value::Object& Value::members() {
    if (auto* o = std::get_if<Object>(&data_)) return *o;
    wrongKind(Kind::Object, kind());
}

// Searches the members one after another. A missing key and a value that is not an object both
// give nullptr, so lookups need no kind check first.
const Value* Value::find(std::string_view key) const {
    auto* o = std::get_if<Object>(&data_);
    if (!o) return nullptr;
    for (const auto& [k, v] : *o)
        if (k == key) return &v;
    return nullptr;
}
Value* Value::find(std::string_view key) {
    // Casting the const away is sound because this overload is called on a non-const object.
    return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

// A null value turns into an object here; any other kind throws from members(). A repeated key
// replaces the value but keeps its first place: a=1, b=2, a=3 leaves a=3 before b=2. Both readers
// rely on this for duplicate keys.
Value& Value::set(std::string key, Value value) {
    if (isNull()) data_ = Object{};
    auto& o = members();
    for (auto& [k, v] : o)
        if (k == key) return v = std::move(value);
    o.emplace_back(std::move(key), std::move(value));
    return o.back().second;
}

// As with set(), null turns into an empty array first, and another kind throws from items().
Value& Value::push(Value value) {
    if (isNull()) data_ = Array{};
    auto& a = items();
    a.push_back(std::move(value));
    return a.back();
}

// Counts items or members. Every other kind gives 0, strings included.
std::size_t Value::size() const {
    if (auto* a = std::get_if<Array>(&data_)) return a->size();
    if (auto* o = std::get_if<Object>(&data_)) return o->size();
    return 0;
}

bool Value::operator==(const Value& other) const { return data_ == other.data_; }

namespace {

// The reader's own words for a fault of the underlying library: its tag and its position go, since
// the line and column travel in ParseError.
//   "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..." -> "syntax error ..."
//   "[json.exception.out_of_range.406] number overflow parsing '1e400'" -> "number overflow parsing '1e400'"
std::string reason(std::string_view what) {
    // Text without the library's tag, such as the message of another exception, comes back
    // unchanged.
    if (what.starts_with("[json.exception.")) {
        if (const auto close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
        if (what.starts_with("parse error")) {
            if (const auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
        }
    }
    return std::string(what);
}

// Where the parser is in the text: the iterator it reads through counts the lines it has passed.
struct Cursor {
    std::size_t line = 1;
    char last = 0;  // the character read last
};

// Iterators are copied as they are handed into the parser, but all copies point at one Cursor, so
// TreeBuilder sees how far the parser has read. The Cursor must outlive them.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, Cursor* cursor) : at_(at), cursor_(cursor) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        // Recorded before the step, so `last` is the character just consumed. After a newline
        // `line` already names the next line, which numberLine() has to undo.
        cursor_->last = *at_;
        if (*at_ == '\n') ++cursor_->line;
        ++at_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& o) const { return at_ == o.at_; }
    bool operator!=(const CountingIterator& o) const { return at_ != o.at_; }

private:
    const char* at_;
    Cursor* cursor_;
};

// Builds a Value tree from nlohmann's event parser without recursion, bounding the depth.
class TreeBuilder {
public:
    using json_t = nlohmann::json;
    using number_integer_t = json_t::number_integer_t;
    using number_unsigned_t = json_t::number_unsigned_t;
    using number_float_t = json_t::number_float_t;
    using string_t = json_t::string_t;
    using binary_t = json_t::binary_t;

    explicit TreeBuilder(const Cursor& cursor) : cursor_(cursor) {}

    Value root;
    std::string error;
    std::size_t errorPosition = 0;
    bool tooDeep = false;  // the error is the depth bound, whose place the parser does not give

    // The handlers return whether the parser should go on. put() returns a pointer that is not
    // null, which converts to true.
    bool null() { return put(Value()); }
    bool boolean(bool b) { return put(Value(b)); }
    bool number_integer(number_integer_t i) { return put(Value(static_cast<std::int64_t>(i)), numberLine()); }
    bool number_unsigned(number_unsigned_t u) {
        // Integers above the int64 range are kept as reals: 9223372036854775807 stays exact,
        // 9223372036854775808 becomes a double. FastReader::number draws the same line.
        if (u <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return put(Value(static_cast<std::int64_t>(u)), numberLine());
        return put(Value(static_cast<double>(u)), numberLine());
    }
    bool number_float(number_float_t f, const string_t&) { return put(Value(f), numberLine()); }
    bool string(string_t& s) { return put(Value(std::move(s))); }
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Value::object()); }
    bool key(string_t& k) {
        // Kept until the value arrives. One slot is enough even for nested objects, because put()
        // uses up the key when the inner container opens, before any inner key is read.
        pendingKey_ = std::move(k);
        // A JSON string cannot hold a raw newline, so the line at its closing quote is also the
        // line it starts on.
        keyLine_ = cursor_.line;
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        error = reason(ex.what());
        // Returning false stops the parser; libraryParse() later turns this position into line and
        // column.
        errorPosition = position;
        return false;
    }

private:
    // The lexer reads one character past a number before it reports it.
    std::size_t numberLine() const { return cursor_.line - (cursor_.last == '\n' ? 1 : 0); }

    // Places a value as the root, the next array item or the member under the pending key, and
    // returns where it now lives. A line of 0 means the cursor's present line.
    Value* put(Value v, std::size_t line = 0) {
        v.setLine(line ? line : cursor_.line);
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        Value& top = *stack_.back();
        if (top.isArray()) return &top.push(std::move(v));
        // A member takes its key's line in place of its own value's, as in FastReader.
        v.setLine(keyLine_);
        return &top.set(std::move(pendingKey_), std::move(v));
    }
    bool open(Value v) {
        // Checked before the push, so kMaxDepth open containers are allowed and one more is
        // refused. The parser does not call parse_error after this, so the message set here stays.
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
            tooDeep = true;
            return false;
        }
        // The stack points into the tree itself. That holds because only the innermost container
        // grows; its parents gain nothing until it is closed.
        stack_.push_back(put(std::move(v)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    const Cursor& cursor_;
    std::vector<Value*> stack_;
    std::string pendingKey_;
    std::size_t keyLine_ = 0;
};

// `position` counts the characters read up to and including the offending one (one past the end
// of the text when the text ended too soon); line and column are those of that character.
void lineAndColumn(std::string_view text, std::size_t position, std::size_t& line, std::size_t& column) {
    line = 1;
    column = 1;
    for (std::size_t i = 0; i + 1 < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// The position (as parse_error counts it) of the bracket that opens one level more than kMaxDepth.
std::size_t tooDeepPosition(std::string_view text) {
    // A rough scan is enough: it runs after the parser has accepted everything up to that bracket,
    // so quotes and brackets are known to match so far.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that an escaped quote does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return i + 1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

// Recurses once per level. Parsed trees are bounded by kMaxDepth; a tree built with push() and
// set() is as deep as its caller made it.
nlohmann::ordered_json toNlohmann(const Value& v) {
    switch (v.kind()) {
        case Kind::Null: return nullptr;
        case Kind::Bool: return v.asBool();
        case Kind::Number:
            // Keeps integers and reals apart in the output: the integer 5 is written as 5, the
            // real as 5.0.
            if (v.isInteger()) return v.asInteger();
            return v.asNumber();
        case Kind::String: return v.asString();
        case Kind::Array: {
            auto a = nlohmann::ordered_json::array();
            for (const auto& item : v.items()) a.push_back(toNlohmann(item));
            return a;
        }
        case Kind::Object: {
            auto o = nlohmann::ordered_json::object();
            for (const auto& [k, item] : v.members()) o[k] = toNlohmann(item);
            return o;
        }
    }
    return nullptr;
}


// The reader parse() tries first: text that is JSON as the library reads it gives the same tree,
// lines included (a value's line is where it starts; an object member's, its key's), in about a
// third of the time. It refuses whatever it is not sure of (any fault, a number the library reads
// another way, nesting deeper than kMaxDepth), and parse() then hands the text to the library,
// which gives the tree or the error with its place.
class FastReader {
public:
    explicit FastReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool read(Value& root) {
        // On failure root may hold part of a tree, so the caller must discard it.
        if (!value(root, 0)) return false;
        skipSpace();
        // Anything left after the value, as in "1 2", is a refusal.
        return at_ == end_;
    }

private:
    void skipSpace() {
        while (at_ != end_) {
            const char c = *at_;
            if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else if (c == '\n') {
                // The one place where lines are counted. That suffices because string() refuses a
                // raw newline and no other token can contain one.
                ++line_;
                ++at_;
            } else {
                return;
            }
        }
    }

    // Reads one value of any kind. openContainers is the number of containers around it, which
    // also bounds the recursion.
    bool value(Value& out, int openContainers) {
        skipSpace();
        if (at_ == end_) return false;
        // Taken after the spaces and before the value, so it is the line the value starts on.
        const std::size_t line = line_;
        switch (*at_) {
            case '{': {
                // The same bound as in TreeBuilder::open. The refusal sends the text to the
                // library, which reports the error.
                if (openContainers >= kMaxDepth) return false;
                out = Value::object();
                // Set here because the container cases return directly and do not reach the
                // setLine() at the end.
                out.setLine(line);
                ++at_;
                skipSpace();
                if (at_ != end_ && *at_ == '}') {
                    ++at_;
                    return true;
                }
                for (;;) {
                    skipSpace();
                    // A quote is required after each comma too, so a trailing comma as in {"a":1,}
                    // is refused.
                    if (at_ == end_ || *at_ != '"') return false;
                    const std::size_t keyLine = line_;
                    std::string key;
                    if (!string(key)) return false;
                    skipSpace();
                    if (at_ == end_ || *at_ != ':') return false;
                    ++at_;
                    Value member;
                    if (!value(member, openContainers + 1)) return false;
                    member.setLine(keyLine);
                    out.set(std::move(key), std::move(member));
                    skipSpace();
                    if (at_ == end_) return false;
                    if (*at_ == '}') {
                        ++at_;
                        return true;
                    }
                    if (*at_ != ',') return false;
                    ++at_;
                }
            }
            case '[': {
                if (openContainers >= kMaxDepth) return false;
                out = Value::array();
                out.setLine(line);
                ++at_;
                skipSpace();
                if (at_ != end_ && *at_ == ']') {
                    ++at_;
                    return true;
                }
                for (;;) {
                    Value item;
                    // After a trailing comma, as in [1,], this meets the closing bracket, which
                    // starts no value, and fails.
                    if (!value(item, openContainers + 1)) return false;
                    out.push(std::move(item));
                    skipSpace();
                    if (at_ == end_) return false;
                    if (*at_ == ']') {
                        ++at_;
                        return true;
                    }
                    if (*at_ != ',') return false;
                    ++at_;
                }
            }
            case '"': {
                std::string text;
                if (!string(text)) return false;
                out = Value(std::move(text));
                break;
            }
            case 't':
                if (!literal("true")) return false;
                out = Value(true);
                break;
            case 'f':
                if (!literal("false")) return false;
                out = Value(false);
                break;
            case 'n':
                if (!literal("null")) return false;
                out = Value();
                break;
            default:
                if (!number(out)) return false;
        }
        out.setLine(line);
        return true;
    }

    bool literal(std::string_view word) {
        // What follows the word is not looked at: "truex" passes here, and the caller then refuses
        // at the x.
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Checks the JSON grammar by hand before converting, as from_chars accepts forms that JSON
    // forbids, such as "1." or "01".
    bool number(Value& out) {
        const char* start = at_;
        const char* p = at_;
        const bool negative = p != end_ && *p == '-';
        if (negative) ++p;
        if (p == end_ || !digit(*p)) return false;
        if (*p == '0') {
            // A leading zero stands alone. In "01" the number ends after the 0, and the caller
            // refuses at the 1.
            ++p;
        } else {
            while (p != end_ && digit(*p)) ++p;
        }
        // A fraction or an exponent makes a real, whatever its value: 1.0 and 1e2 are not
        // integers.
        bool integer = true;
        if (p != end_ && *p == '.') {
            integer = false;
            ++p;
            if (p == end_ || !digit(*p)) return false;
            while (p != end_ && digit(*p)) ++p;
        }
        if (p != end_ && (*p == 'e' || *p == 'E')) {
            integer = false;
            ++p;
            if (p != end_ && (*p == '+' || *p == '-')) ++p;
            if (p == end_ || !digit(*p)) return false;
            while (p != end_ && digit(*p)) ++p;
        }
        if (integer) {
            if (negative) {
                std::int64_t i = 0;
                const auto [stop, error] = std::from_chars(start, p, i);
                if (error != std::errc() || stop != p) return false;  // out of range: the library reads it as a real
                out = Value(i);
            } else {
                std::uint64_t u = 0;
                const auto [stop, error] = std::from_chars(start, p, u);
                if (error != std::errc() || stop != p) return false;
                if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    out = Value(static_cast<std::int64_t>(u));
                else
                    out = Value(static_cast<double>(u));
            }
        } else {
            double d = 0;
            const auto [stop, error] = std::from_chars(start, p, d);
            // A number like 1e400 has no finite double, so it is refused here and the library
            // gives the error.
            if (error != std::errc() || stop != p || !std::isfinite(d)) return false;
            out = Value(d);
        }
        // Moved only once the whole number is converted.
        at_ = p;
        return true;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool hex4(unsigned& out) {
        // Compares the remaining length first, so the loop cannot read past the end of the text.
        if (end_ - at_ < 4) return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hexValue(at_[k]);
            if (h < 0) return false;
            // Each digit shifts the earlier ones up by four bits: "00e9" goes 0, 0, 14, then 14 *
            // 16 + 9 = 233.
            out = out * 16 + static_cast<unsigned>(h);
        }
        at_ += 4;
        return true;
    }
    // One UTF-8 sequence as RFC 3629 has it (no overlong forms, no surrogates, nothing above
    // U+10FFFF), copied; false for anything else.
    bool utf8(std::string& out) {
        const auto byte = [&](std::ptrdiff_t k) { return static_cast<unsigned char>(at_[k]); };
        const unsigned char lead = byte(0);
        int more = 0;
        // Range allowed for the second byte. The lead bytes below narrow it: E0 and F0 raise the
        // lower end to shut out overlong forms, ED lowers the upper end to shut out surrogates,
        // and F4 lowers it to stop at U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The sequence needs more + 1 bytes. This must come before the checks below, which read
        // them: E2 82 AC has more = 2 and needs 3.
        if (end_ - at_ <= more) return false;
        if (byte(1) < low || byte(1) > high) return false;
        for (int k = 2; k <= more; ++k)
            if (byte(k) < 0x80 || byte(k) > 0xBF) return false;
        out.append(at_, static_cast<std::size_t>(more + 1));
        at_ += more + 1;
        return true;
    }

    // A string from its opening quote to past its closing one.
    bool string(std::string& out) {
        ++at_;
        for (;;) {
            // Plain ASCII is copied a run at a time; the loop stops at whatever needs a closer
            // look.
            const char* run = at_;
            while (at_ != end_) {
                const auto c = static_cast<unsigned char>(*at_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++at_;
            }
            out.append(run, static_cast<std::size_t>(at_ - run));
            if (at_ == end_) return false;
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!utf8(out)) return false;
                continue;
            }
            ++at_;  // a backslash
            if (at_ == end_) return false;
            const char e = *at_++;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned code = 0;
                    if (!hex4(code)) return false;
                    // The second half of a surrogate pair cannot come first.
                    if (code >= 0xDC00 && code <= 0xDFFF) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        unsigned second = 0;
                        if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
                        at_ += 2;
                        if (!hex4(second) || second < 0xDC00 || second > 0xDFFF) return false;
                        // Joins a surrogate pair, ten bits from each half: for D83D and DE00 it is
                        // 0x10000 + 0xF400 + 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (second - 0xDC00);
                    }
                    text::appendUtf8(out, code);
                    break;
                }
                default: return false;
            }
        }
    }

    const char* at_;
    const char* end_;
    std::size_t line_ = 1;
};

// Done before either reader starts, so the mark does not count in the columns of an error.
std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

Value libraryParse(std::string_view body) {
    Cursor cursor;
    TreeBuilder builder(cursor);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(CountingIterator(body.data(), &cursor),
                                       CountingIterator(body.data() + body.size(), &cursor), &builder);
    } catch (const std::exception& ex) {
        builder.error = reason(ex.what());
    }
    if (!ok) {
        std::size_t line = 0, column = 0;
        // The depth error comes without a position, so the text is scanned again to find the
        // bracket.
        if (builder.tooDeep) builder.errorPosition = tooDeepPosition(body);
        lineAndColumn(body, builder.errorPosition, line, column);
        std::string message = builder.error.empty() ? "invalid JSON" : builder.error;
        throw ParseError(message, line, column);
    }
    // The move is explicit because a member of a local object would otherwise be copied, the whole
    // tree with it.
    return std::move(builder.root);
}

}  // namespace

Value parse(std::string_view text) {
    const std::string_view body = withoutByteOrderMark(text);
    Value fast;
    // A refusal is not yet an error, since the library may still accept the text. Only
    // libraryParse() throws ParseError.
    if (FastReader(body).read(fast)) return fast;
    return libraryParse(body);
}

// Skips FastReader and so gives the result that reader has to match.
Value parseThroughLibrary(std::string_view text) { return libraryParse(withoutByteOrderMark(text)); }

std::string write(const Value& value, int indent) {
    // Text outside ASCII is written as it is, and bytes that are not valid UTF-8 become the
    // replacement character instead of making dump() throw. A negative indent puts everything on
    // one line.
    return toNlohmann(value).dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine::json
