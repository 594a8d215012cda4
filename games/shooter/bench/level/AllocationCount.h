#pragma once
// Counts every allocation the process makes through operator new, so that a benchmark can report
// how many a frame makes. Include it in exactly one source file of a benchmark executable: it
// replaces the global operator new and delete for that executable. malloc calls made directly
// (SQLite, the C libraries) are not counted.
//
// To find where a frame allocates: run the benchmark with BENCH_TRACE_ALLOCATIONS=N in the
// environment; the first N allocations made while bench_alloc::Traced is alive (the timed
// frames) print their call stack to standard error. Frames inside the executable show as
// "level_bench(+0x1234)"; addr2line names them (linking with -rdynamic would name them in place,
// but makes every stack trace the engine takes for an exception far slower):
//
//   BENCH_TRACE_ALLOCATIONS=20 build/release/games/shooter/bench/level/level_bench --benchmark_filter=LevelFrame/level1
//   addr2line -f -C -e build/release/games/shooter/bench/level/level_bench 0x1234

// GCC warns that free() releases what the replaced operator new returned: it is malloc here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace bench_alloc {
inline std::atomic<long long> count{0};
inline long long allocations() { return count.load(std::memory_order_relaxed); }

// How many more allocations to print a stack for (from BENCH_TRACE_ALLOCATIONS), and whether the
// timed frames are running. Only the main thread traces.
inline long traceBudget = [] {
    const char* v = std::getenv("BENCH_TRACE_ALLOCATIONS");
    return v ? std::atol(v) : 0L;
}();
inline thread_local bool tracing = false;
inline thread_local bool inTrace = false;

// Prints the stacks of allocations made while it lives, as BENCH_TRACE_ALLOCATIONS asks.
class Traced {
public:
    Traced() { tracing = true; }
    ~Traced() { tracing = false; }
    Traced(const Traced&) = delete;
    Traced& operator=(const Traced&) = delete;
};

inline void noteAllocation(std::size_t size) {
    count.fetch_add(1, std::memory_order_relaxed);
    if (!tracing || inTrace || traceBudget <= 0) return;
    inTrace = true;  // backtrace() may allocate on its first call
    --traceBudget;
    void* frames[48];
    const int n = backtrace(frames, 48);
    char line[64];
    const int len = std::snprintf(line, sizeof line, "--- allocation of %zu bytes in a timed frame:\n", size);
    if (len > 0) (void)!write(2, line, static_cast<std::size_t>(len));
    backtrace_symbols_fd(frames, n, 2);
    inTrace = false;
}
}  // namespace bench_alloc

void* operator new(std::size_t size) {
    bench_alloc::noteAllocation(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    bench_alloc::noteAllocation(size);
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    bench_alloc::noteAllocation(size);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return ::operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
