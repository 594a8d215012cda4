// The parts of C++20's library that emscripten 3.1.6's libc++ lacks and the game uses, for the
// browser build (put before every file with -include): std::atomic<std::shared_ptr<T>>,
// std::to_chars for float and double (the shortest text that reads back as the same value) and
// std::from_chars for them (general format: what strtod reads, without leading space or '+').
#pragma once
#ifdef __cplusplus
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

namespace std {

template <class T>
struct atomic<shared_ptr<T>> {
    using value_type = shared_ptr<T>;

    atomic() noexcept = default;
    atomic(shared_ptr<T> value) noexcept : value_(std::move(value)) {}
    atomic(const atomic&) = delete;
    atomic& operator=(const atomic&) = delete;

    shared_ptr<T> load(memory_order order = memory_order_seq_cst) const noexcept { return atomic_load_explicit(&value_, order); }
    operator shared_ptr<T>() const noexcept { return load(); }
    void store(shared_ptr<T> value, memory_order order = memory_order_seq_cst) noexcept {
        atomic_store_explicit(&value_, std::move(value), order);
    }
    void operator=(shared_ptr<T> value) noexcept { store(std::move(value)); }
    shared_ptr<T> exchange(shared_ptr<T> value, memory_order order = memory_order_seq_cst) noexcept {
        return atomic_exchange_explicit(&value_, std::move(value), order);
    }
    bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order success, memory_order failure) noexcept {
        return atomic_compare_exchange_weak_explicit(&value_, &expected, std::move(desired), success, failure);
    }
    bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order success, memory_order failure) noexcept {
        return atomic_compare_exchange_strong_explicit(&value_, &expected, std::move(desired), success, failure);
    }
    bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order order = memory_order_seq_cst) noexcept {
        return compare_exchange_weak(expected, std::move(desired), order, order);
    }
    bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order order = memory_order_seq_cst) noexcept {
        return compare_exchange_strong(expected, std::move(desired), order, order);
    }
    bool is_lock_free() const noexcept { return false; }

private:
    shared_ptr<T> value_;
};

namespace browser_compat {
// The fewest significant digits (up to `most`) that read back as `value`.
template <class F>
to_chars_result shortest(char* first, char* last, F value, int most) {
    char text[64];
    int length = 0;
    for (int digits = 1; digits <= most; ++digits) {
        length = snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (static_cast<F>(strtod(text, nullptr)) == value) break;
    }
    if (length < 0 || length > last - first) return {last, errc::value_too_large};
    memcpy(first, text, static_cast<size_t>(length));
    return {first + length, errc()};
}

// from_chars for a floating type through the C library's `convert` (strtod, strtof).
template <class F>
from_chars_result parse(const char* first, const char* last, F& value, F (*convert)(const char*, char**)) {
    if (first == last || *first == '+' || isspace(static_cast<unsigned char>(*first))) return {first, errc::invalid_argument};
    string text(first, last);
    // from_chars reads no hexadecimal prefix: "0x10" is 0 followed by "x10", as strtod would not say.
    const size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        text.resize(digits + 1);
    char* end = nullptr;
    errno = 0;
    const F parsed = convert(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc()};
}
}  // namespace browser_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return browser_compat::parse<double>(first, last, value, &strtod);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return browser_compat::parse<float>(first, last, value, &strtof);
}

inline to_chars_result to_chars(char* first, char* last, float value) { return browser_compat::shortest(first, last, value, 9); }
inline to_chars_result to_chars(char* first, char* last, double value) { return browser_compat::shortest(first, last, value, 17); }

}  // namespace std
#endif
