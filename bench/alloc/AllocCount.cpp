// A preloaded shim that counts every heap allocation a process makes, on every thread: malloc,
// calloc, realloc and the aligned forms, which is also every operator new of the C++ library, of
// SQLite, Bullet, the decoders and whatever else the process loads. At exit it writes
// "allocations N" to the file named by ALLOC_COUNT_FILE (appending, so that a process that forks
// adds a line per process). The allocations a frame makes are the difference of two runs that
// differ only in their frame count, over the frames between them.
//
//   ALLOC_COUNT_FILE=counts.txt LD_PRELOAD=build/release/bench/alloc/liballoc_count.so \
//       build/release/src/app/game --headless --frames 600 ...
//
// The counting is one relaxed atomic increment; the memory comes from glibc's own allocator
// (its __libc_ entry points), so nothing else about the process changes.
//
// To find where the frames allocate: ALLOC_TRACE_FROM=N prints the call stack of every allocation
// after the first N (take N from a shorter run's count) to standard error; addr2line names the
// game's own frames (addr2line -f -C -e build/release/src/app/game 0x1234).

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

std::atomic<long long> allocations{0};
long long traceFrom = -1;  // set once, before main
thread_local bool tracing = false;

void trace() {
    if (tracing) return;  // backtrace() allocates on its first call
    tracing = true;
    void* frames[32];
    const int n = backtrace(frames, 32);
    static const char kHead[] = "--- allocation:\n";
    (void)!write(2, kHead, sizeof kHead - 1);
    backtrace_symbols_fd(frames, n, 2);
    tracing = false;
}

inline void count() {
    const long long n = allocations.fetch_add(1, std::memory_order_relaxed);
    if (traceFrom >= 0 && n >= traceFrom) trace();
}

struct TraceSetting {
    TraceSetting() {
        if (const char* from = std::getenv("ALLOC_TRACE_FROM")) traceFrom = std::atoll(from);
    }
} traceSetting;

bool powerOfTwo(std::size_t v) { return v != 0 && (v & (v - 1)) == 0; }

struct Report {
    ~Report() {
        const char* path = std::getenv("ALLOC_COUNT_FILE");
        if (!path || !*path) return;
        char line[64];
        const int len = std::snprintf(line, sizeof line, "allocations %lld\n", allocations.load());
        const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0) return;
        if (len > 0) (void)!write(fd, line, static_cast<std::size_t>(len));
        close(fd);
    }
} report;

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) noexcept {
    count();
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size) noexcept {
    if (size != 0) count();  // a realloc to nothing frees
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (!powerOfTwo(alignment) || alignment % sizeof(void*) != 0) return 22;  // EINVAL
    count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}

void* valloc(std::size_t size) noexcept {
    count();
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
    count();
    return __libc_pvalloc(size);
}

}  // extern "C"
