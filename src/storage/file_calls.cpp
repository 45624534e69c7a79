/*
 * Each FileCalls member passes its arguments straight to the system call of the same name and
 * returns that call's result unchanged, and systemFileCalls hands out one shared instance that
 * every caller uses.
 */
#include "storage/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

namespace velmora {

int FileCalls::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

ssize_t FileCalls::pread(int fd, void* data, std::size_t size, off_t offset) {
    return ::pread(fd, data, size, offset);
}

ssize_t FileCalls::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset);
}

ssize_t FileCalls::write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

int FileCalls::allocate(int fd, off_t offset, off_t length) {
    return ::posix_fallocate(fd, offset, length);
}

int FileCalls::ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

int FileCalls::fsync(int fd) {
    return ::fsync(fd);
}

int FileCalls::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}

int FileCalls::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

// Flags 0 lets fsetxattr create the attribute or replace an existing one, whichever applies.
int FileCalls::fsetxattr(int fd, const char* name, const void* value, std::size_t size) {
    return ::fsetxattr(fd, name, value, size, 0);
}

int FileCalls::linkUnnamed(int fd, const char* path) {
    // AT_EMPTY_PATH would need a capability; the descriptor's entry in /proc
    // needs none.
    char self[32];
    // Fourteen fixed characters plus at most eleven for an int fit the 32 bytes; fd 7 gives
    // "/proc/self/fd/7".
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // AT_SYMLINK_FOLLOW links the file that the /proc entry points at, not the entry itself.
    return ::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

int FileCalls::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

FileCalls& systemFileCalls() {
    // Built on the first call, once, even under concurrent first calls.
    static FileCalls calls;
    return calls;
}

}  // namespace velmora
