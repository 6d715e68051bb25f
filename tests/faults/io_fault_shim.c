// A small LD_PRELOAD library that makes the device's storage fail the way a full or read-only disk
// does, for the fault suite (the tests run as root, so file modes alone cannot refuse anything).
//
//   IO_FAULT_PATH   only files whose path holds this text are touched (for example "memo2.sqlite")
//   IO_FAULT_OPEN   EACCES or EROFS: opening such a file to write (or to create it), making a
//                   temporary file, a folder, a rename or an unlink there fail
//   IO_FAULT_WRITE  ENOSPC or EIO: write, pwrite, writev and fsync on such a file fail
//   IO_FAULT_ARM    when set, faults start only once a file whose path holds this text has been
//                   opened (a script arms them with `shot ARM.png` at the step it wants)
//
// Each fault is written once to stderr as "io-fault: ..." so a test can tell that it happened.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static int armed = -1;  // -1 not yet decided
static int said_open, said_write;

static int is_armed(void) {
    if (armed < 0) armed = getenv("IO_FAULT_ARM") == NULL;
    return armed;
}

static int matches(const char* path) {
    const char* want = getenv("IO_FAULT_PATH");
    return want && *want && path && strstr(path, want);
}

static int fd_matches(int fd) {
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = 0;
    return matches(target);
}

static int error_named(const char* var) {
    const char* v = getenv(var);
    if (!v) return 0;
    if (!strcmp(v, "EACCES")) return EACCES;
    if (!strcmp(v, "EROFS")) return EROFS;
    if (!strcmp(v, "ENOSPC")) return ENOSPC;
    if (!strcmp(v, "EIO")) return EIO;
    return 0;
}

static void say(int* said, const char* what, const char* path) {
    if (*said) return;
    *said = 1;
    static const char head[] = "io-fault: ";
    (void)!write(2, head, sizeof head - 1);
    (void)!write(2, what, strlen(what));
    (void)!write(2, " ", 1);
    (void)!write(2, path, strlen(path));
    (void)!write(2, "\n", 1);
}

// Whether opening `path` with `flags` must fail, after noting an arming file.
static int refuse_open(const char* path, int flags) {
    const char* arm = getenv("IO_FAULT_ARM");
    if (arm && *arm && path && strstr(path, arm)) armed = 1;
    int err = error_named("IO_FAULT_OPEN");
    if (!err || !is_armed() || !matches(path)) return 0;
    if ((flags & O_ACCMODE) == O_RDONLY && !(flags & O_CREAT)) return 0;
    say(&said_open, "open refused", path);
    return err;
}

static int write_fault(int fd) {
    int err = error_named("IO_FAULT_WRITE");
    if (!err || !is_armed() || !fd_matches(fd)) return 0;
    say(&said_write, "write refused", "");
    return err;
}

#define REAL(name, type)     \
    static type real_##name; \
    if (!real_##name) real_##name = (type)dlsym(RTLD_NEXT, #name)

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);

#define OPEN_WRAPPER(name)                       \
    int name(const char* path, int flags, ...) { \
        mode_t mode = 0;                         \
        if (flags & (O_CREAT | O_TMPFILE)) {     \
            va_list ap;                          \
            va_start(ap, flags);                 \
            mode = (mode_t)va_arg(ap, int);      \
            va_end(ap);                          \
        }                                        \
        int err = refuse_open(path, flags);      \
        if (err) {                               \
            errno = err;                         \
            return -1;                           \
        }                                        \
        REAL(name, open_fn);                     \
        return real_##name(path, flags, mode);   \
    }

#define OPENAT_WRAPPER(name)                              \
    int name(int dir, const char* path, int flags, ...) { \
        mode_t mode = 0;                                  \
        if (flags & (O_CREAT | O_TMPFILE)) {              \
            va_list ap;                                   \
            va_start(ap, flags);                          \
            mode = (mode_t)va_arg(ap, int);               \
            va_end(ap);                                   \
        }                                                 \
        int err = refuse_open(path, flags);               \
        if (err) {                                        \
            errno = err;                                  \
            return -1;                                    \
        }                                                 \
        REAL(name, openat_fn);                            \
        return real_##name(dir, path, flags, mode);       \
    }

OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

FILE* fopen(const char* path, const char* how) {
    int flags = strchr(how, 'w') || strchr(how, 'a') || strchr(how, '+') ? O_WRONLY : O_RDONLY;
    int err = refuse_open(path, flags);
    if (err) {
        errno = err;
        return NULL;
    }
    typedef FILE* (*fopen_fn)(const char*, const char*);
    REAL(fopen, fopen_fn);
    return real_fopen(path, how);
}

FILE* fopen64(const char* path, const char* how) {
    int flags = strchr(how, 'w') || strchr(how, 'a') || strchr(how, '+') ? O_WRONLY : O_RDONLY;
    int err = refuse_open(path, flags);
    if (err) {
        errno = err;
        return NULL;
    }
    typedef FILE* (*fopen_fn)(const char*, const char*);
    REAL(fopen64, fopen_fn);
    return real_fopen64(path, how);
}

#define FAIL_IF_FAULT(fd)           \
    do {                            \
        int err_ = write_fault(fd); \
        if (err_) {                 \
            errno = err_;           \
            return -1;              \
        }                           \
    } while (0)

ssize_t write(int fd, const void* buf, size_t n) {
    typedef ssize_t (*fn)(int, const void*, size_t);
    REAL(write, fn);
    if (fd > 2) FAIL_IF_FAULT(fd);
    return real_write(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    typedef ssize_t (*fn)(int, const void*, size_t, off_t);
    REAL(pwrite, fn);
    FAIL_IF_FAULT(fd);
    return real_pwrite(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
    typedef ssize_t (*fn)(int, const void*, size_t, off64_t);
    REAL(pwrite64, fn);
    FAIL_IF_FAULT(fd);
    return real_pwrite64(fd, buf, n, at);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    typedef ssize_t (*fn)(int, const struct iovec*, int);
    REAL(writev, fn);
    if (fd > 2) FAIL_IF_FAULT(fd);
    return real_writev(fd, iov, count);
}

int fsync(int fd) {
    typedef int (*fn)(int);
    REAL(fsync, fn);
    FAIL_IF_FAULT(fd);
    return real_fsync(fd);
}

int fdatasync(int fd) {
    typedef int (*fn)(int);
    REAL(fdatasync, fn);
    FAIL_IF_FAULT(fd);
    return real_fdatasync(fd);
}

// A change of the folder itself (a new name, a removed one) under a path that matches.
static int refuse_change(const char* path) {
    int err = error_named("IO_FAULT_OPEN");
    if (!err || !is_armed() || !matches(path)) return 0;
    say(&said_open, "change refused", path);
    return err;
}

#define REFUSE_CHANGE(path)             \
    do {                                \
        int err_ = refuse_change(path); \
        if (err_) {                     \
            errno = err_;               \
            return -1;                  \
        }                               \
    } while (0)

int mkstemp(char* templ) {
    typedef int (*fn)(char*);
    REAL(mkstemp, fn);
    REFUSE_CHANGE(templ);
    return real_mkstemp(templ);
}

int mkostemp(char* templ, int flags) {
    typedef int (*fn)(char*, int);
    REAL(mkostemp, fn);
    REFUSE_CHANGE(templ);
    return real_mkostemp(templ, flags);
}

int mkstemp64(char* templ) {
    typedef int (*fn)(char*);
    REAL(mkstemp64, fn);
    REFUSE_CHANGE(templ);
    return real_mkstemp64(templ);
}

int rename(const char* from, const char* to) {
    typedef int (*fn)(const char*, const char*);
    REAL(rename, fn);
    REFUSE_CHANGE(from);
    REFUSE_CHANGE(to);
    return real_rename(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    typedef int (*fn)(int, const char*, int, const char*);
    REAL(renameat, fn);
    REFUSE_CHANGE(from);
    REFUSE_CHANGE(to);
    return real_renameat(from_dir, from, to_dir, to);
}

int unlink(const char* path) {
    typedef int (*fn)(const char*);
    REAL(unlink, fn);
    REFUSE_CHANGE(path);
    return real_unlink(path);
}

int mkdir(const char* path, mode_t mode) {
    typedef int (*fn)(const char*, mode_t);
    REAL(mkdir, fn);
    REFUSE_CHANGE(path);
    return real_mkdir(path, mode);
}
