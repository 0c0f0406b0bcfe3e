#pragma once
// Faults injected under the preference store through SQLite's own system-call
// table: a disk that is full, files that cannot be opened or read, and a process
// killed at the n-th write. Only the store's SQLite files are affected.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

namespace rltest::sqlitefaults {

struct Config {
    int writeErrno = 0;     // every write fails with this
    int openErrno = 0;      // opening any file fails with this
    int openRdwrErrno = 0;  // opening for writing fails with this (a read-only file)
    int readErrno = 0;      // every read fails with this
    long killAtWrite = 0;   // SIGKILL just before write number n (1-based) since arm()
    long writes = 0;        // writes seen since arm()
};
inline Config g;

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using ReadFn = ssize_t (*)(int, void*, size_t);
using OpenFn = int (*)(const char*, int, int);
struct Real {
    PwriteFn pwrite = nullptr, pwrite64 = nullptr;
    WriteFn write = nullptr;
    PreadFn pread = nullptr, pread64 = nullptr;
    ReadFn read = nullptr;
    OpenFn open = nullptr;
};
inline Real real;

inline bool beforeWrite() {
    ++g.writes;
    if (g.killAtWrite > 0 && g.writes >= g.killAtWrite) raise(SIGKILL);
    if (g.writeErrno) {
        errno = g.writeErrno;
        return false;
    }
    return true;
}
inline ssize_t fPwrite(int fd, const void* b, size_t n, off_t o) {
    return beforeWrite() ? real.pwrite(fd, b, n, o) : -1;
}
inline ssize_t fPwrite64(int fd, const void* b, size_t n, off_t o) {
    return beforeWrite() ? real.pwrite64(fd, b, n, o) : -1;
}
inline ssize_t fWrite(int fd, const void* b, size_t n) { return beforeWrite() ? real.write(fd, b, n) : -1; }
inline ssize_t fPread(int fd, void* b, size_t n, off_t o) {
    if (g.readErrno) return errno = g.readErrno, -1;
    return real.pread(fd, b, n, o);
}
inline ssize_t fPread64(int fd, void* b, size_t n, off_t o) {
    if (g.readErrno) return errno = g.readErrno, -1;
    return real.pread64(fd, b, n, o);
}
inline ssize_t fRead(int fd, void* b, size_t n) {
    if (g.readErrno) return errno = g.readErrno, -1;
    return real.read(fd, b, n);
}
inline int fOpen(const char* p, int f, int m) {
    if (g.openErrno) return errno = g.openErrno, -1;
    if (g.openRdwrErrno && (f & O_ACCMODE) != O_RDONLY) return errno = g.openRdwrErrno, -1;
    return real.open(p, f, m);
}

/// Routes the store's system calls through the faults above (idempotent).
inline void install() {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (real.open) return;
    auto get = [&](const char* name) { return vfs->xGetSystemCall(vfs, name); };
    auto set = [&](const char* name, auto fn) {
        if (get(name)) vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(fn));
    };
    real.pwrite = reinterpret_cast<PwriteFn>(get("pwrite"));
    real.pwrite64 = reinterpret_cast<PwriteFn>(get("pwrite64"));
    real.write = reinterpret_cast<WriteFn>(get("write"));
    real.pread = reinterpret_cast<PreadFn>(get("pread"));
    real.pread64 = reinterpret_cast<PreadFn>(get("pread64"));
    real.read = reinterpret_cast<ReadFn>(get("read"));
    real.open = reinterpret_cast<OpenFn>(get("open"));
    set("pwrite", fPwrite);
    set("pwrite64", fPwrite64);
    set("write", fWrite);
    set("pread", fPread);
    set("pread64", fPread64);
    set("read", fRead);
    set("open", fOpen);
}

/// Clears every fault and starts counting writes from zero.
inline void reset() {
    install();
    g = Config{};
}

}  // namespace rltest::sqlitefaults
