#pragma once
// Counts heap allocations made through operator new, for benchmarks that report
// allocations per frame. Include it in exactly one file of a benchmark program:
// it replaces the global allocation functions. Bullet's and the C libraries' own
// malloc calls are not seen.
//
// To find where a counted allocation comes from, set RLBENCH_ALLOC_TRACE=N: the first
// N counted allocations each print their call stack to stderr (raw addresses with the
// module's symbol; `addr2line -f -C -e BINARY` names the lines of a build with -g).
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace rlbench {
inline std::atomic<long> g_allocs{0};
inline std::atomic<bool> g_counting{true};  ///< counting can be paused around set-up work
inline long allocations() { return g_allocs.load(std::memory_order_relaxed); }

inline void traceOne(long n) {
    static const long limit = [] {
        const char* v = std::getenv("RLBENCH_ALLOC_TRACE");
        return v ? std::atol(v) : 0L;
    }();
    if (n > limit) return;
    thread_local bool inside = false;  // backtrace() may allocate on its first call
    if (inside) return;
    inside = true;
    void* frames[32];
    const int depth = backtrace(frames, 32);
    char head[64];
    const int len = std::snprintf(head, sizeof head, "counted allocation %ld:\n", n);
    if (len > 0) (void)!write(2, head, std::size_t(len));
    backtrace_symbols_fd(frames, depth, 2);  // writes straight to the fd, no heap
    inside = false;
}

inline void countOne() {
    if (g_counting.load(std::memory_order_relaxed)) traceOne(g_allocs.fetch_add(1, std::memory_order_relaxed) + 1);
}
}  // namespace rlbench

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    rlbench::countOne();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    rlbench::countOne();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) {
    rlbench::countOne();
    const std::size_t al = std::size_t(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
