/*
 * Compiles a pattern once with PCRE2 and runs searches with it. The Regex constructor fills a
 * Compiled, which owns the code and an optional match context; search and findAll then bring a
 * match block of their own to each call, so searching writes nothing shared. Compiled::run turns
 * PCRE2's return code into true, false or a RegexError, and matchOf reads the offsets a successful
 * run left in the block, so it must follow one.
 */
#include "platform/text/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace engine::text {

namespace {

std::string errorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof(buffer));
    // A negative length means PCRE2 knows no text for this code or the text did not fit, so the
    // bare number is reported.
    if (length < 0) return "PCRE2 error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

struct MatchData {
    // Sized from the pattern, so the block has an offset pair for the whole match and one for each
    // capture group.
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {
        if (!data) throw RegexError("regular expression: out of memory");
    }
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

// Length in bytes of the UTF-8 character that starts at `offset` (1 for a stray byte).
std::size_t characterLength(std::string_view subject, std::size_t offset) {
    std::size_t length = 1;
    // Continuation bytes have 10 as their top two bits. For "é" (C3 A9) the loop counts A9 and
    // gives 2.
    while (offset + length < subject.size() &&
           (static_cast<unsigned char>(subject[offset + length]) & 0xC0) == 0x80 && length < 4)
        ++length;
    return length;
}

}  // namespace

struct Regex::Compiled {
    std::string pattern;
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;

    // Either pointer may still be null when the constructor throws partway; both PCRE2 functions
    // accept that.
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }

    // Runs one search; returns whether it matched and leaves the offsets in `md`.
    bool run(std::string_view subject, std::size_t start, std::uint32_t options, pcre2_match_data* md) const {
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, options,
                                   md, context);
        if (rc == PCRE2_ERROR_NOMATCH) return false;
        // An abandoned search throws instead of returning false, so callers cannot mistake it for
        // a subject without a match.
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
            rc == PCRE2_ERROR_JIT_STACKLIMIT)
            throw RegexError("regular expression \"" + pattern + "\": search gave up (" + errorText(rc) + ")");
        if (rc < 0) throw RegexError("regular expression \"" + pattern + "\": " + errorText(rc));
        return true;
    }

    Match matchOf(pcre2_match_data* md) const {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        const std::uint32_t pairs = pcre2_get_ovector_count(md);
        Match m;
        m.offset = ov[0];
        // With \K in a look-ahead the start can lie past the end; the length then becomes 0
        // instead of wrapping round.
        m.length = ov[1] >= ov[0] ? ov[1] - ov[0] : 0;
        for (std::uint32_t i = 1; i < pairs; ++i) {
            if (ov[2 * i] == PCRE2_UNSET) m.groups.emplace_back();
            else m.groups.push_back(Span{ov[2 * i], ov[2 * i + 1] - ov[2 * i]});
        }
        std::uint32_t groupCount = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groupCount);
        m.groups.resize(groupCount);
        return m;
    }
};

Regex::Regex(std::string_view pattern) : Regex(pattern, Options{}) {}

Regex::Regex(std::string_view pattern, Options options) : compiled_(std::make_unique<Compiled>()) {
    compiled_->pattern = std::string(pattern);
    std::uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (options.caseless) flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                    &errorOffset, nullptr);
    if (!compiled_->code)
        throw RegexError("regular expression \"" + compiled_->pattern + "\" does not compile at offset " +
                         std::to_string(errorOffset) + ": " + errorText(error));
    // Compiled to machine code where the platform allows; the interpreter serves otherwise.
    pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);
    if (options.matchLimit != 0) {
        compiled_->context = pcre2_match_context_create(nullptr);
        if (!compiled_->context) throw RegexError("regular expression: out of memory");
        pcre2_set_match_limit(compiled_->context, options.matchLimit);
    }
}

// Defaulted here because unique_ptr needs the complete Compiled to destroy it. A moved-from Regex
// holds no Compiled, so it may only be assigned to or destroyed.
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

const std::string& Regex::pattern() const { return compiled_->pattern; }

std::optional<Match> Regex::search(std::string_view subject, std::size_t start) const {
    // A start equal to the size is allowed, since an empty match such as that of "$" can lie
    // there.
    if (start > subject.size()) return std::nullopt;
    const MatchData md(compiled_->code);
    if (!compiled_->run(subject, start, 0, md.data)) return std::nullopt;
    return compiled_->matchOf(md.data);
}

std::vector<Match> Regex::findAll(std::string_view subject) const {
    std::vector<Match> matches;
    const MatchData md(compiled_->code);
    std::size_t start = 0;
    std::uint32_t options = 0;
    // For "a*" on "ba": an empty match at 0, then an anchored non-empty try at 0 that fails, so
    // start becomes 1; "a" matches at 1, and the empty match at 2 ends the loop.
    while (start <= subject.size()) {
        if (!compiled_->run(subject, start, options, md.data)) {
            if (options == 0) break;
            // No non-empty match where the empty one was: move on by one character.
            if (start >= subject.size()) break;
            // Stepping by whole characters keeps the next start from falling inside a UTF-8
            // sequence.
            start += characterLength(subject, start);
            options = 0;
            continue;
        }
        Match m = compiled_->matchOf(md.data);
        const std::size_t end = m.end();
        const bool empty = m.length == 0;
        matches.push_back(std::move(m));
        if (empty) {
            if (end >= subject.size()) break;
            options = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
        } else {
            options = 0;
        }
        start = end;
    }
    return matches;
}

}  // namespace engine::text
