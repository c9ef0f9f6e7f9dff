/* A preload library that makes one chosen file operation fail, for tests of how the
 * programs and libraries handle I/O errors.
 *
 *   LD_PRELOAD=/path/libsealvane_faultinject.so SEALVANE_FAULT=write:3:ENOSPC program ...
 *
 * SEALVANE_FAULT is "<operation>:<n>:<error>": the n-th call (counted from 1) of that kind
 * fails with that error; "<n>+" makes every call from the n-th on fail. Operations:
 *   read   read, pread, fread
 *   write  write, pwrite, fwrite, copy_file_range
 *   flush  fflush
 *   fsync  fsync, fdatasync
 *   close  close, fclose (the descriptor is closed all the same, as the system does)
 * Errors: EIO, ENOSPC, EDQUOT, EFBIG, EROFS or a number. Only calls on regular files are
 * counted; SEALVANE_FAULT_PATH=<text> narrows that to files whose path holds the text.
 * SEALVANE_FAULT_LOG=<file> appends one line per injected failure.
 * A test linked into the same process may call sealvane_fault_arm(fault, pathText) to
 * re-arm (counters reset) and sealvane_fault_hits() to learn how many calls failed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { OP_NONE = -1, OP_READ, OP_WRITE, OP_FLUSH, OP_FSYNC, OP_CLOSE };

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int armedOp = OP_NONE;
static long armedAt = 0;
static int sticky = 0;
static int armedErrno = EIO;
static char pathText[PATH_MAX];
static long seen = 0;
static long hits = 0;

static int OperationNamed(const char* name, size_t length) {
    static const char* names[] = {"read", "write", "flush", "fsync", "close"};
    for (int i = 0; i < 5; ++i)
        if (strlen(names[i]) == length && strncmp(names[i], name, length) == 0) return i;
    return OP_NONE;
}

static int ErrorNamed(const char* name) {
    if (strcmp(name, "EIO") == 0) return EIO;
    if (strcmp(name, "ENOSPC") == 0) return ENOSPC;
    if (strcmp(name, "EDQUOT") == 0) return EDQUOT;
    if (strcmp(name, "EFBIG") == 0) return EFBIG;
    if (strcmp(name, "EROFS") == 0) return EROFS;
    const int number = atoi(name);
    return number > 0 ? number : EIO;
}

/* Parses "<op>:<n>[+]:<error>"; anything malformed disarms. */
int sealvane_fault_arm(const char* fault, const char* onlyPathsWith) {
    pthread_mutex_lock(&lock);
    armedOp = OP_NONE;
    seen = 0;
    hits = 0;
    pathText[0] = '\0';
    if (onlyPathsWith) snprintf(pathText, sizeof pathText, "%s", onlyPathsWith);
    const char* first = fault ? strchr(fault, ':') : NULL;
    const char* second = first ? strchr(first + 1, ':') : NULL;
    if (first && second) {
        char* end = NULL;
        const long at = strtol(first + 1, &end, 10);
        const int op = OperationNamed(fault, (size_t)(first - fault));
        if (op != OP_NONE && at > 0 && end && (end == second || (*end == '+' && end + 1 == second))) {
            armedOp = op;
            armedAt = at;
            sticky = *end == '+';
            armedErrno = ErrorNamed(second + 1);
        }
    }
    const int armed = armedOp != OP_NONE;
    pthread_mutex_unlock(&lock);
    return armed;
}

long sealvane_fault_hits(void) {
    pthread_mutex_lock(&lock);
    const long count = hits;
    pthread_mutex_unlock(&lock);
    return count;
}

__attribute__((constructor)) static void ArmFromEnvironment(void) {
    const char* fault = getenv("SEALVANE_FAULT");
    if (fault && *fault) sealvane_fault_arm(fault, getenv("SEALVANE_FAULT_PATH"));
}

static void Log(int op, int fd) {
    const char* logPath = getenv("SEALVANE_FAULT_LOG");
    if (!logPath || !*logPath) return;
    static int (*realOpen)(const char*, int, ...) = NULL;
    if (!realOpen) realOpen = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    static ssize_t (*realWrite)(int, const void*, size_t) = NULL;
    if (!realWrite) realWrite = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    static int (*realClose)(int) = NULL;
    if (!realClose) realClose = (int (*)(int))dlsym(RTLD_NEXT, "close");
    const int log = realOpen(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) return;
    char line[64];
    const int n = snprintf(line, sizeof line, "op %d fd %d\n", op, fd);
    if (n > 0) realWrite(log, line, (size_t)n);
    realClose(log);
}

/* True when this call is the one (or one of those) to fail. */
static int ShouldFail(int op, int fd) {
    if (fd < 0) return 0;
    pthread_mutex_lock(&lock);
    const int watching = armedOp == op;
    pthread_mutex_unlock(&lock);
    if (!watching) return 0;

    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    if (pathText[0]) {
        char link[64];
        char target[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, target, sizeof target - 1);
        if (n < 0) return 0;
        target[n] = '\0';
        if (!strstr(target, pathText)) return 0;
    }
    pthread_mutex_lock(&lock);
    const long number = ++seen;
    const int fail = armedOp == op && (number == armedAt || (sticky && number > armedAt));
    if (fail) ++hits;
    pthread_mutex_unlock(&lock);
    if (fail) Log(op, fd);
    return fail;
}

/* Resolved on first use; several threads may race to it, so the pointer is read and
   written atomically (each finds the same address). */
#define REAL(name) \
    static __typeof__(&name) real_##name##_slot = NULL; \
    __typeof__(&name) real_##name = __atomic_load_n(&real_##name##_slot, __ATOMIC_ACQUIRE); \
    if (!real_##name) { \
        real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name); \
        __atomic_store_n(&real_##name##_slot, real_##name, __ATOMIC_RELEASE); \
    }

/* glibc's FILE error flag, so that ferror() reports the injected failure. */
#define STREAM_ERROR_SEEN 0x0020
static void MarkStreamFailed(FILE* stream) { stream->_flags |= STREAM_ERROR_SEEN; }

ssize_t read(int fd, void* buffer, size_t count) {
    REAL(read);
    if (ShouldFail(OP_READ, fd)) { errno = armedErrno; return -1; }
    return real_read(fd, buffer, count);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    REAL(pread64);
    if (ShouldFail(OP_READ, fd)) { errno = armedErrno; return -1; }
    return real_pread64(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) { return pread64(fd, buffer, count, offset); }

size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
    REAL(fread);
    if (ShouldFail(OP_READ, fileno(stream))) {
        MarkStreamFailed(stream);
        errno = armedErrno;
        return 0;
    }
    return real_fread(buffer, size, count, stream);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    REAL(write);
    if (ShouldFail(OP_WRITE, fd)) { errno = armedErrno; return -1; }
    return real_write(fd, buffer, count);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    REAL(pwrite64);
    if (ShouldFail(OP_WRITE, fd)) { errno = armedErrno; return -1; }
    return real_pwrite64(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    return pwrite64(fd, buffer, count, offset);
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    REAL(fwrite);
    if (ShouldFail(OP_WRITE, fileno(stream))) {
        MarkStreamFailed(stream);
        errno = armedErrno;
        return 0;
    }
    return real_fwrite(buffer, size, count, stream);
}

ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t length,
                        unsigned int flags) {
    REAL(copy_file_range);
    if (ShouldFail(OP_WRITE, out)) { errno = armedErrno; return -1; }
    return real_copy_file_range(in, inOffset, out, outOffset, length, flags);
}

int fflush(FILE* stream) {
    REAL(fflush);
    if (ShouldFail(OP_FLUSH, fileno(stream))) {
        MarkStreamFailed(stream);
        errno = armedErrno;
        return EOF;
    }
    return real_fflush(stream);
}

int fsync(int fd) {
    REAL(fsync);
    if (ShouldFail(OP_FSYNC, fd)) { errno = armedErrno; return -1; }
    return real_fsync(fd);
}

int fdatasync(int fd) {
    REAL(fdatasync);
    if (ShouldFail(OP_FSYNC, fd)) { errno = armedErrno; return -1; }
    return real_fdatasync(fd);
}

int close(int fd) {
    REAL(close);
    const int fail = ShouldFail(OP_CLOSE, fd);
    const int result = real_close(fd);
    if (fail) { errno = armedErrno; return -1; }
    return result;
}

int fclose(FILE* stream) {
    REAL(fclose);
    const int fail = ShouldFail(OP_CLOSE, fileno(stream));
    const int result = real_fclose(stream);
    if (fail) { errno = armedErrno; return EOF; }
    return result;
}

/* The checked forms a fortified build calls instead. */
size_t __fread_chk(void* buffer, size_t bufferLength, size_t size, size_t count, FILE* stream) {
    (void)bufferLength;
    return fread(buffer, size, count, stream);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t bufferLength) {
    (void)bufferLength;
    return read(fd, buffer, count);
}
