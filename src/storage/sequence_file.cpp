#include "storage/sequence_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace velmora {

namespace {

// Big enough that a large file takes few system calls, small beside any table
// it fills; whole records, so blocks split evenly.
constexpr std::size_t kReadBlock = 25'000 * kFileRecordSize;

// Symbolic links followed before giving up, as the system does.
constexpr int kMaxLinkHops = 40;

const QString kNotAPlainFile = QStringLiteral("To nie jest zwykły plik");

// Closes on every way out; close() reports what the system said.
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

// 0, or the errno of the write that failed.
int writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += put;
        size -= std::size_t(put);
    }
    return 0;
}

int clearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
    return 0;
}

SaveResult failed(int errorNumber) {
    return {false, fileErrorText(errorNumber)};
}

// The file a save really writes: links are followed to their end, also to a
// target that does not exist yet, so the link itself stays a link.
bool resolveLinks(const QString& path, QByteArray& target) {
    QFileInfo info(path);
    info.setCaching(false);
    for (int hops = 0; info.isSymLink(); ++hops) {
        if (hops == kMaxLinkHops) return false;
        info.setFile(info.symLinkTarget());
    }
    target = QFile::encodeName(info.filePath());
    return true;
}

// Truncates and rewrites the file itself: its inode, links and owner stay.
// The old content is gone once the truncation is done.
SaveResult saveInPlace(const QByteArray& target, bool existed,
                       const std::vector<std::uint8_t>& bytes) {
    // Without blocking: a FIFO with no reader would hold the window for ever.
    FileDescriptor file(
        ::open(target.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (file.get() < 0) return failed(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return failed(errno);
    if (const int err = clearNonBlocking(file.get())) return failed(err);
    const bool plain = S_ISREG(st.st_mode);
    // The same mode as a replaced file would get: the permission bits, not
    // set-user-ID and the like.
    if (plain && (st.st_mode & 07000) != 0) (void)::fchmod(file.get(), st.st_mode & 0777);
    int err = plain && ::ftruncate(file.get(), 0) != 0 ? errno : 0;
    if (!err) err = writeAll(file.get(), bytes.data(), bytes.size());
    // Devices and pipes have nothing to sync.
    if (!err && plain && ::fsync(file.get()) != 0) err = errno;
    const int closeErr = file.close();
    if (!err) err = closeErr;
    // A file this save made itself does not stay behind half written.
    if (err && !existed) ::unlink(target.constData());
    return err ? failed(err) : SaveResult{true, {}};
}

// Writes a temporary file beside `target`, syncs it and renames it over the
// target. `existing` is the target's status, or null for a new file. Empty
// when no temporary file can be made there.
std::optional<SaveResult> replaceByRename(const QByteArray& target, const struct stat* existing,
                                          const std::vector<std::uint8_t>& bytes) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray temporary;
    int fd = -1;
    // Until the permissions are copied, nobody else may read the new file; a
    // new target gets the usual mode for new files.
    const mode_t mode = existing ? 0600 : 0666;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + '.';
        for (int i = 0; i < 6; ++i)
            temporary += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int err = errno;
        // A name too long for the suffix, or a folder whose files may be
        // written but that takes no new one.
        if (err == ENAMETOOLONG || err == EACCES || err == EPERM) return std::nullopt;
        return failed(err);
    }
    FileDescriptor file(fd);
    // Some file systems have no permission bits; the save goes on without.
    if (existing) (void)::fchmod(fd, existing->st_mode & 0777);
    int err = writeAll(fd, bytes.data(), bytes.size());
    if (!err && ::fsync(fd) != 0) err = errno;
    const int closeErr = file.close();
    if (!err) err = closeErr;
    if (!err && ::rename(temporary.constData(), target.constData()) != 0) err = errno;
    if (err) {
        ::unlink(temporary.constData());
        return failed(err);
    }
    return SaveResult{true, {}};
}

}  // namespace

QString fileErrorText(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
            return QStringLiteral("Brak miejsca na urządzeniu");
        case EACCES:
        case EPERM:
            return QStringLiteral("Odmowa dostępu");
        case ENOENT:
            return QStringLiteral("Nie ma takiego pliku ani folderu");
        case EROFS:
            return QStringLiteral("System plików tylko do odczytu");
        default:
            return qt_error_string(errorNumber);
    }
}

FileRecord encodeFileRecord(const RecordCells& values) {
    FileRecord out{};
    for (int ch = 0; ch < kChannelCount; ++ch) out[ch] = std::uint8_t(values[ch] & 0xFF);
    const auto delay = std::uint32_t(values[kDelayCell]);
    out[8] = std::uint8_t(delay & 0xFF);
    out[9] = std::uint8_t((delay >> 8) & 0xFF);
    return out;
}

RecordCells decodeFileRecord(std::span<const std::uint8_t, kFileRecordSize> bytes) {
    RecordCells cells{};
    for (int ch = 0; ch < kChannelCount; ++ch) cells[ch] = bytes[ch];
    cells[kDelayCell] = std::int32_t(bytes[8]) | (std::int32_t(bytes[9]) << 8);
    return cells;
}

std::vector<std::uint8_t> encodeSequence(const RecordTable& table) {
    const int n = table.recordCount();
    std::vector<std::uint8_t> out(std::size_t(n > 0 ? n : 0) * kFileRecordSize);
    std::uint8_t* dst = out.data();
    RecordCells values{};
    for (int row = 1; row <= n; ++row) {
        for (int col = 1; col <= kDelayColumn; ++col) values[col - 1] = table.strictRead(row, col);
        const FileRecord rec = encodeFileRecord(values);
        std::memcpy(dst, rec.data(), rec.size());
        dst += kFileRecordSize;
    }
    return out;
}

SaveResult saveSequenceFile(const QString& path, const RecordTable& table) {
    // Encode first: a cell that does not convert must leave the old file
    // alone, and so the in-place write needs no table while the file is
    // open.
    const std::vector<std::uint8_t> bytes = encodeSequence(table);

    QByteArray target;
    if (!resolveLinks(path, target)) return failed(ELOOP);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT) return failed(errno);
    // A rename would split the file from its other names, or put a plain
    // file in place of a device.
    if (exists && (st.st_nlink > 1 || !S_ISREG(st.st_mode)))
        return saveInPlace(target, true, bytes);
    // A file that may not be written is not replaced either.
    if (exists && ::access(target.constData(), W_OK) != 0) return failed(errno);
    if (auto replaced = replaceByRename(target, exists ? &st : nullptr, bytes)) return *replaced;
    return saveInPlace(target, exists, bytes);
}

ReadResult readSequenceFile(const QString& path) {
    ReadResult result;
    // Open first, without blocking (a FIFO with no writer would block the
    // open), then judge what was opened: a check of the path before the open
    // could be answered by a file that is swapped for a pipe right after.
    FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    int err = file.get() < 0 ? errno : 0;
    if (!err && ::fstat(file.get(), &st) != 0) err = errno;
    if (!err && S_ISREG(st.st_mode)) err = clearNonBlocking(file.get());
    if (err) {
        result.errorText = fileErrorText(err);
        return result;
    }
    // A device never ends and a pipe may never speak.
    if (!S_ISREG(st.st_mode)) {
        result.errorText = kNotAPlainFile;
        return result;
    }
    // Ask before taking: a table bigger than the memory left would bring the
    // system's out-of-memory killer, not an error that can be shown.
    const auto records = std::uint64_t(st.st_size) / kFileRecordSize;
    if (records > availableMemory() / sizeof(RecordCells)) {
        result.tooLarge = true;
        return result;
    }
    // Exactly the records the file holds now, decoded straight into place.
    result.records.reserve(std::size_t(records));

    // One block plus the partial record carried over from the last one; a
    // small file gets a buffer of its own size.
    const auto block = std::size_t(
        std::clamp<std::uint64_t>(std::uint64_t(st.st_size), kFileRecordSize, kReadBlock));
    const std::size_t capacity = block + kFileRecordSize;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::size_t carry = 0;
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.get() + carry, capacity - carry);
        if (got < 0) {
            if (errno == EINTR) continue;
            result.errorText = fileErrorText(errno);
            return result;
        }
        if (got == 0) break;
        const std::size_t avail = carry + std::size_t(got);
        const std::size_t whole = avail / kFileRecordSize;
        for (std::size_t i = 0; i < whole; ++i)
            result.records.push_back(
                decodeFileRecord(std::span<const std::uint8_t, kFileRecordSize>(
                    buffer.get() + i * kFileRecordSize, kFileRecordSize)));
        carry = avail - whole * kFileRecordSize;
        if (carry > 0) std::memmove(buffer.get(), buffer.get() + whole * kFileRecordSize, carry);
    }
    result.ok = true;
    return result;
}

std::uint64_t availableMemory() {
    // The kernel's own estimate counts the caches it can drop.
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "re")) {
        char line[128];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        std::fclose(meminfo);
        if (found) return std::uint64_t(kb) * 1024;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

}  // namespace velmora
