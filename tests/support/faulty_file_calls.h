// A file system that fails where a test or a fuzz target says, through the
// save's seam (storage/file_calls.h): one call of a kind failing once, a disk
// that gives up at byte N, a disk with N bytes free, a file size limit. The
// calls that pass go to the real system. Header only and without Qt, so that
// the fuzz targets take it too.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "storage/file_calls.h"

namespace velmora::test {

class FaultyFileCalls : public FileCalls {
  public:
    enum class Call {
        Open,
        Read,
        Write,  // pwrite and write
        Allocate,
        Truncate,
        Sync,
        Chown,
        Chmod,
        SetAttribute,
        LinkUnnamed,
        Rename,
    };
    static constexpr int kCallKinds = 11;

    // The `nth` call of kind `call` (0 the first) fails with `error`, once.
    // An error of 0 makes a reservation (Allocate) claim success with nothing
    // reserved, as on a copy-on-write file system.
    void failCall(Call call, int nth, int error) { singles_.push_back({call, nth, error}); }

    // Once `byte` bytes have been written, every later write fails with
    // `error`, as a disk that gave up would fail (EIO); the write that
    // crosses the mark is cut short there.
    void failWritesFrom(std::uint64_t byte, int error) {
        writesFailFrom_ = byte;
        writeError_ = error;
    }

    // `bytes` free on the disk: a write or a reservation that would take a
    // file past the room it holds and the free bytes fails with ENOSPC (a
    // write is cut short at the edge); a truncation gives room back. Room
    // a file holds counts from its length when it was opened.
    void setFreeSpace(std::uint64_t bytes) { free_ = bytes; }

    // As RLIMIT_FSIZE: no write, reservation or growing truncation may reach
    // past `bytes` (EFBIG); the write that crosses it is cut short there.
    void setFileSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }

    // How many calls failed by the test's will, and how many of a kind were
    // made.
    int faults() const { return faults_; }
    int count(Call call) const { return counts_[std::size_t(call)]; }

    int open(const char* path, int flags, mode_t mode) override {
        if (fault(Call::Open)) return -1;
        const int fd = FileCalls::open(path, flags, mode);
        if (fd >= 0) {
            struct stat st {};
            held_[fd] = ::fstat(fd, &st) == 0 ? std::uint64_t(st.st_size) : 0;
        }
        return fd;
    }

    ssize_t pread(int fd, void* data, std::size_t size, off_t offset) override {
        if (fault(Call::Read)) return -1;
        return FileCalls::pread(fd, data, size, offset);
    }

    ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
        if (fault(Call::Write)) return -1;
        const std::optional<std::size_t> allowed = allowWrite(fd, size, std::uint64_t(offset));
        if (!allowed) return -1;
        const ssize_t put = FileCalls::pwrite(fd, data, *allowed, offset);
        if (put > 0) wrote(fd, std::uint64_t(offset) + std::uint64_t(put), std::size_t(put));
        return put;
    }

    ssize_t write(int fd, const void* data, std::size_t size) override {
        if (fault(Call::Write)) return -1;
        const std::optional<std::size_t> allowed = allowWrite(fd, size, std::nullopt);
        if (!allowed) return -1;
        const ssize_t put = FileCalls::write(fd, data, *allowed);
        if (put > 0) written_ += std::uint64_t(put);
        return put;
    }

    int allocate(int fd, off_t offset, off_t length) override {
        if (fault(Call::Allocate)) return errno;
        const auto end = std::uint64_t(offset) + std::uint64_t(length);
        if (sizeLimit_ && end > *sizeLimit_) return forced(EFBIG);
        const std::uint64_t growth = end > held(fd) ? end - held(fd) : 0;
        if (free_ && growth > *free_) return forced(ENOSPC);
        const int err = FileCalls::allocate(fd, offset, length);
        if (err == 0 && growth > 0) {
            if (free_) *free_ -= growth;
            held_[fd] = end;
        }
        return err;
    }

    int ftruncate(int fd, off_t length) override {
        if (fault(Call::Truncate)) return -1;
        const auto to = std::uint64_t(length);
        if (sizeLimit_ && to > *sizeLimit_ && to > sizeOf(fd)) return forcedErrno(EFBIG);
        const int r = FileCalls::ftruncate(fd, length);
        if (r == 0 && to < held(fd)) {
            if (free_) *free_ += held(fd) - to;
            held_[fd] = to;
        }
        return r;
    }

    int fsync(int fd) override { return fault(Call::Sync) ? -1 : FileCalls::fsync(fd); }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return fault(Call::Chown) ? -1 : FileCalls::fchown(fd, owner, group);
    }
    int fchmod(int fd, mode_t mode) override {
        return fault(Call::Chmod) ? -1 : FileCalls::fchmod(fd, mode);
    }
    int fsetxattr(int fd, const char* name, const void* value, std::size_t size) override {
        return fault(Call::SetAttribute) ? -1 : FileCalls::fsetxattr(fd, name, value, size);
    }
    int linkUnnamed(int fd, const char* path) override {
        return fault(Call::LinkUnnamed) ? -1 : FileCalls::linkUnnamed(fd, path);
    }
    int rename(const char* from, const char* to) override {
        return fault(Call::Rename) ? -1 : FileCalls::rename(from, to);
    }

  private:
    struct Single {
        Call call;
        int nth;
        int error;
    };

    // Counts the call and fails it (errno set) when it is the one chosen.
    bool fault(Call call) {
        const int n = counts_[std::size_t(call)]++;
        for (const Single& single : singles_)
            if (single.call == call && single.nth == n) return forcedErrno(single.error) < 0;
        return false;
    }
    int forced(int error) {
        ++faults_;
        errno = error;
        return error;
    }
    int forcedErrno(int error) {
        forced(error);
        return -1;
    }

    std::uint64_t held(int fd) const {
        const auto it = held_.find(fd);
        return it == held_.end() ? 0 : it->second;
    }
    static std::uint64_t sizeOf(int fd) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? std::uint64_t(st.st_size) : 0;
    }

    // How much of a write of `size` at `offset` (none for a device) goes
    // through, or empty with errno set.
    std::optional<std::size_t> allowWrite(int fd, std::size_t size,
                                          std::optional<std::uint64_t> offset) {
        std::uint64_t allowed = size;
        int error = 0;
        if (writesFailFrom_) {
            const std::uint64_t left =
                written_ < *writesFailFrom_ ? *writesFailFrom_ - written_ : 0;
            if (left < allowed) {
                allowed = left;
                error = writeError_;
            }
        }
        if (offset && sizeLimit_) {
            const std::uint64_t left = *offset < *sizeLimit_ ? *sizeLimit_ - *offset : 0;
            if (left < allowed) {
                allowed = left;
                error = EFBIG;
            }
        }
        if (offset && free_) {
            const std::uint64_t room = held(fd) + *free_;
            const std::uint64_t left = *offset < room ? room - *offset : 0;
            if (left < allowed) {
                allowed = left;
                error = ENOSPC;
            }
        }
        if (allowed == 0 && size > 0) {
            forced(error);
            return std::nullopt;
        }
        return std::size_t(allowed);
    }

    void wrote(int fd, std::uint64_t end, std::size_t size) {
        written_ += size;
        if (end > held(fd)) {
            if (free_) *free_ -= end - held(fd);
            held_[fd] = end;
        }
    }

    std::vector<Single> singles_;
    std::optional<std::uint64_t> writesFailFrom_;
    int writeError_ = EIO;
    std::optional<std::uint64_t> free_;
    std::optional<std::uint64_t> sizeLimit_;
    std::uint64_t written_ = 0;
    std::map<int, std::uint64_t> held_;  // the room each open file holds
    std::array<int, kCallKinds> counts_{};
    int faults_ = 0;
};

}  // namespace velmora::test
