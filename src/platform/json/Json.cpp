/*
 * Holds JSON as a tree of Value variants and converts it from and to text with nlohmann's library.
 * For reading, parse() lets the library send events to TreeBuilder, which grows the tree in place;
 * a failure becomes a ParseError with line and column. For writing, the tree is copied into the
 * library's ordered type and dumped. The typed accessors throw std::logic_error on the wrong kind,
 * whereas find() and size() answer nullptr and 0.
 */
#include "platform/json/Json.h"

#include <nlohmann/json.hpp>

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

// Relies on the variant's alternatives standing in the same order as the enumerators of Kind;
// reorder one and the other must follow.
Kind Value::kind() const { return static_cast<Kind>(data_.index()); }

bool Value::isInteger() const {
    const auto* n = std::get_if<Number>(&data_);
    return n && n->exact;
}

namespace {
// Being noreturn, it lets the accessors end with this call and no return statement.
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
// A number not held as an exact integer is cut toward zero (-2.7 gives -2). NaN and infinities
// give 0, and values from 9.2e18 up or -9.2e18 down give the limits, because converting a double
// outside the 64-bit range is undefined. The bound lies just below 2^63, about 9.223e18.
std::int64_t Value::asInteger() const {
    if (auto* n = std::get_if<Number>(&data_)) {
        if (n->exact) return n->integer;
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

// Searches the members in order, so the cost grows with their number. A value that is not an
// object simply has no such key.
const Value* Value::find(std::string_view key) const {
    auto* o = std::get_if<Object>(&data_);
    if (!o) return nullptr;
    for (const auto& [k, v] : *o)
        if (k == key) return &v;
    return nullptr;
}
Value* Value::find(std::string_view key) {
    return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

// A null value becomes an object first; other kinds throw in members(). An existing key keeps its
// place and gets the new value, so parsing {"a":1,"b":2,"a":3} yields a=3, then b=2.
Value& Value::set(std::string key, Value value) {
    if (isNull()) data_ = Object{};
    auto& o = members();
    for (auto& [k, v] : o)
        if (k == key) return v = std::move(value);
    o.emplace_back(std::move(key), std::move(value));
    return o.back().second;
}

// Like set(), turns null into an empty container first; anything else but an array throws in
// items().
Value& Value::push(Value value) {
    if (isNull()) data_ = Array{};
    auto& a = items();
    a.push_back(std::move(value));
    return a.back();
}

std::size_t Value::size() const {
    if (auto* a = std::get_if<Array>(&data_)) return a->size();
    if (auto* o = std::get_if<Object>(&data_)) return o->size();
    return 0;
}

// Values of different kinds are never equal, as the variants must hold the same alternative.
bool Value::operator==(const Value& other) const { return data_ == other.data_; }

namespace {

// The reader's own words for a fault of the underlying library: its tag and its position go, since
// the line and column travel in ParseError.
//   "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..." -> "syntax error ..."
//   "[json.exception.out_of_range.406] number overflow parsing '1e400'" -> "number overflow parsing '1e400'"
std::string reason(std::string_view what) {
    // Messages without the library's tag, such as those of other exceptions, pass through
    // unchanged.
    if (what.starts_with("[json.exception.")) {
        if (const auto close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
        if (what.starts_with("parse error")) {
            if (const auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
        }
    }
    return std::string(what);
}

// Builds a Value tree from nlohmann's event parser without recursion, bounding the depth.
class TreeBuilder {
public:
    using json_t = nlohmann::json;
    using number_integer_t = json_t::number_integer_t;
    using number_unsigned_t = json_t::number_unsigned_t;
    using number_float_t = json_t::number_float_t;
    using string_t = json_t::string_t;
    using binary_t = json_t::binary_t;

    // While parsing, stack_ points into this tree, so the builder must not be copied or moved
    // until the parse ends.
    Value root;
    std::string error;
    std::size_t errorPosition = 0;
    bool tooDeep = false;  // the error is the depth bound, whose place the parser does not give

    // The handlers return true to go on and false to stop; the pointer from put() is never null
    // and so counts as true.
    bool null() { return put(Value()); }
    bool boolean(bool b) { return put(Value(b)); }
    bool number_integer(number_integer_t i) { return put(Value(static_cast<std::int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) {
        // Larger values do not fit the signed integer and are kept as a double, which may round:
        // 9223372036854775807 stays exact, 9223372036854775808 does not count as an integer.
        if (u <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return put(Value(static_cast<std::int64_t>(u)));
        return put(Value(static_cast<double>(u)));
    }
    bool number_float(number_float_t f, const string_t&) { return put(Value(f)); }
    bool string(string_t& s) { return put(Value(std::move(s))); }
    // JSON text has no binary values; the library's interface merely demands the handler.
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Value::object()); }
    bool key(string_t& k) {
        // One pending key is enough at any depth: in {"a":{"b":1}} the inner object is stored
        // under "a" before "b" arrives.
        pendingKey_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        error = reason(ex.what());
        errorPosition = position;
        return false;
    }

private:
    // Attaches a value to the innermost open container, or makes it the root, and returns its
    // address in the tree. Only the container on top of the stack grows, so the addresses of the
    // open containers below and of the top itself stay valid.
    Value* put(Value v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        Value& top = *stack_.back();
        if (top.isArray()) return &top.push(std::move(v));
        return &top.set(std::move(pendingKey_), std::move(v));
    }
    bool open(Value v) {
        // Checked before adding, so exactly kMaxDepth open containers are allowed and the next
        // bracket stops the parse.
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
            tooDeep = true;
            return false;
        }
        stack_.push_back(put(std::move(v)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    std::vector<Value*> stack_;
    std::string pendingKey_;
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
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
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

// Calls itself once per level of nesting. The ordered type keeps the members in the order of the
// Value, where the library's default type would sort them by key.
nlohmann::ordered_json toNlohmann(const Value& v) {
    switch (v.kind()) {
        case Kind::Null: return nullptr;
        case Kind::Bool: return v.asBool();
        case Kind::Number:
            // Integers bypass the double, which would turn 9007199254740993 into 9007199254740992.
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

}  // namespace

Value parse(std::string_view text) {
    std::string_view body = text;
    // Skips a UTF-8 byte order mark. The positions are resolved against the same shortened text,
    // so the mark takes up no column.
    if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    TreeBuilder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(body.begin(), body.end(), &builder);
    } catch (const std::exception& ex) {
        builder.error = reason(ex.what());
    }
    if (!ok) {
        std::size_t line = 0, column = 0;
        if (builder.tooDeep) builder.errorPosition = tooDeepPosition(body);
        lineAndColumn(body, builder.errorPosition, line, column);
        std::string message = builder.error.empty() ? "invalid JSON" : builder.error;
        throw ParseError(message, line, column);
    }
    // The root is a member, not a local variable, so without the move the whole tree would be
    // copied.
    return std::move(builder.root);
}

std::string write(const Value& value, int indent) {
    // Invalid UTF-8 in a string is written as the replacement character instead of throwing, and
    // other non-ASCII text is not escaped. A negative indent gives a single compact line.
    return toNlohmann(value).dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine::json
