#pragma once

#include <sys/types.h>

#include <cstddef>

namespace velmora {

// The system calls through which a save changes anything on disk, one
// virtual function each, so that a test or a fuzz target can make any of them
// fail (a disk that fills at byte N, a rename the folder refuses) and watch
// the old file survive. The program uses this class as it is: every function
// is the system call of its name, with its return value and errno. Calls that
// only look (stat, readlink, reading attributes) and close() go to the system
// directly.
class FileCalls {
  public:
    virtual ~FileCalls() = default;

    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t pread(int fd, void* data, std::size_t size, off_t offset);
    virtual ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset);
    // Devices and pipes, which have no offset.
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    // posix_fallocate: 0 or the error number, errno untouched.
    virtual int allocate(int fd, off_t offset, off_t length);
    virtual int ftruncate(int fd, off_t length);
    virtual int fsync(int fd);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fsetxattr(int fd, const char* name, const void* value, std::size_t size);
    // Gives the unnamed file `fd` (O_TMPFILE) the name `path`.
    virtual int linkUnnamed(int fd, const char* path);
    virtual int rename(const char* from, const char* to);
};

// The system itself.
FileCalls& systemFileCalls();

}  // namespace velmora
