#pragma once
// A JSON document as a tree of values: null, bool, number, string, array, object.
//
// Objects keep their members in insertion order, so a tree written back out reads in the order it
// was built. Parse with json::parse (throws json::ParseError with line and column); write with
// json::write. A parsed value knows the line of the text it stands on (line()), so that a reader
// of a file can point at the value it refuses. The reader bounds nesting depth so that hostile input cannot exhaust the stack.
//
//   json::Value v = json::parse(R"({"a": [1, 2]})");
//   if (const json::Value* a = v.find("a"); a && a->isArray()) ...

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::json {

enum class Kind { Null, Bool, Number, String, Array, Object };

// The name of a kind as a person reads it in an error: "null", "bool", "number", ...
const char* kindName(Kind kind);

class Value {
public:
    using Array = std::vector<Value>;
    using Member = std::pair<std::string, Value>;
    using Object = std::vector<Member>;

    Value() = default;  // null
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(int i) : data_(Number{static_cast<double>(i), i, true}) {}
    Value(std::int64_t i) : data_(Number{static_cast<double>(i), i, true}) {}
    Value(double d) : data_(Number{d, 0, false}) {}
    Value(float f) : Value(static_cast<double>(f)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}

    static Value array() { Value v; v.data_ = Array{}; return v; }
    static Value object() { Value v; v.data_ = Object{}; return v; }

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }
    // A number written without fraction or exponent that fits in 64 bits.
    bool isInteger() const;

    // Accessors throw std::logic_error when the kind does not match.
    bool asBool() const;
    double asNumber() const;
    std::int64_t asInteger() const;  // integers exactly; other numbers truncated
    const std::string& asString() const;
    const Array& items() const;
    Array& items();
    const Object& members() const;
    Object& members();

    // Object member by key, or nullptr (also when this is not an object).
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Sets a member, replacing one with the same key in place; turns null into an object.
    Value& set(std::string key, Value value);
    // Appends to an array; turns null into an array.
    Value& push(Value value);
    // Number of items or members; 0 for scalars.
    std::size_t size() const;

    // The line (from 1) of the parsed text where this value stands: for an object member, the line
    // of its key. 0 for values made by code.
    std::size_t line() const { return line_; }
    void setLine(std::size_t line) { line_ = static_cast<std::uint32_t>(line); }

    // Compares contents; lines do not count.
    bool operator==(const Value& other) const;

private:
    struct Number {
        double real;
        std::int64_t integer;
        bool exact;
        bool operator==(const Number& o) const { return real == o.real; }
    };
    std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
    std::uint32_t line_ = 0;
};

struct ParseError : std::runtime_error {
    ParseError(const std::string& message, std::size_t atLine, std::size_t atColumn)
        : std::runtime_error(message), line(atLine), column(atColumn) {}
    std::size_t line;
    std::size_t column;
};

// Deepest nesting of arrays and objects that parse accepts.
inline constexpr int kMaxDepth = 512;

// Parses UTF-8 JSON text (a leading byte-order mark is skipped). Throws ParseError.
Value parse(std::string_view text);
// The same through the JSON library alone: parse() reads well-formed text with a faster reader of
// its own and hands the library what that one refuses (for the errors' words and places). Tests
// hold the two to the same trees.
Value parseThroughLibrary(std::string_view text);

// Writes compact JSON (indent < 0) or indented JSON. Non-ASCII text stays UTF-8.
std::string write(const Value& value, int indent = -1);

}  // namespace engine::json
