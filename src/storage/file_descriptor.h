// A descriptor that closes on every way out, for the files the storage
// library opens.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // 0, or the errno of a failed close (a network file system may report a
    // lost write only here).
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Files are opened without blocking (a FIFO with no partner would block the
// open), and blocking again once judged: 0 or the errno.
inline int clearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
    return 0;
}

// A file opened to read (`fd`, opened with O_NONBLOCK, or -1 with errno
// set): its status into `st`, and a plain file blocking again; 0 or the
// errno. What was opened is judged, not the path before the open: a file
// swapped for a pipe right after a check would otherwise pass it.
inline int judgeOpenedFile(int fd, struct stat& st) {
    if (fd < 0) return errno;
    if (::fstat(fd, &st) != 0) return errno;
    return S_ISREG(st.st_mode) ? clearNonBlocking(fd) : 0;
}

}  // namespace velmora
