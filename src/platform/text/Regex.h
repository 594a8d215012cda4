#pragma once
// Regular expressions over UTF-8 text, with Perl syntax (PCRE2): look-ahead and look-behind,
// possessive repeats, and Unicode classes: \w, \d and \s match letters, digits and spaces of any
// script, not only ASCII.
//
//   const engine::text::Regex key(R"((?<=\[)[\w\s]*+(?=\]))");
//   for (const engine::text::Match& m : key.findAll(label)) use(m.text(label));
//
// Offsets and lengths are in bytes of the UTF-8 subject. A subject that is not valid UTF-8 is
// searched anyway: a match never includes an invalid sequence.
//
// A pattern that does not compile throws RegexError naming the pattern, the reason and the
// offset. A search that exceeds the match limit (a pattern that backtracks too much on that
// subject) throws RegexError too; the limit is PCRE2's default unless Options set another.
//
// A compiled Regex is immutable: any thread may search with it at the same time.

#include "platform/log/Log.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

class RegexError : public Exception {
public:
    using Exception::Exception;
};

// Where a match, or one of its capture groups, lies in the subject.
struct Span {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t end() const { return offset + length; }
    std::string_view text(std::string_view subject) const { return subject.substr(offset, length); }
    bool operator==(const Span&) const = default;
};

struct Match : Span {
    // Capture groups 1..n; a group that took no part in the match is none.
    std::vector<std::optional<Span>> groups;
};

class Regex {
public:
    struct Options {
        bool caseless = false;
        // Largest number of internal match steps one search may take; 0 keeps PCRE2's default.
        std::uint32_t matchLimit = 0;
    };

    explicit Regex(std::string_view pattern);
    Regex(std::string_view pattern, Options options);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

    const std::string& pattern() const;

    // The first match that starts at or after byte `start` (look-behind may see text before it),
    // or none.
    std::optional<Match> search(std::string_view subject, std::size_t start = 0) const;
    // Every match from left to right, without overlaps. After an empty match the next one may
    // not be empty at the same place, as in Perl.
    std::vector<Match> findAll(std::string_view subject) const;
    // Whether the pattern matches somewhere in the subject.
    bool contains(std::string_view subject) const { return search(subject).has_value(); }

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace engine::text
