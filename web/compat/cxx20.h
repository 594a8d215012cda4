// The parts of C++20's library that emscripten 3.1.6's libc++ lacks and the game uses, for the
// browser build (put before every file with -include): std::atomic<std::shared_ptr<T>>, and
// std::to_chars for float and double (the shortest text that reads back as the same value).
#pragma once
#ifdef __cplusplus
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
}  // namespace browser_compat

inline to_chars_result to_chars(char* first, char* last, float value) { return browser_compat::shortest(first, last, value, 9); }
inline to_chars_result to_chars(char* first, char* last, double value) { return browser_compat::shortest(first, last, value, 17); }

}  // namespace std
#endif
