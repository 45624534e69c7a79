#include "storage/file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "storage/file_descriptor.h"

namespace velmora {

namespace {

// Symbolic links followed before giving up, as the system does.
constexpr int kMaxLinkHops = 40;

// Zeros written at a time where a file system reserves no room on request.
constexpr std::size_t kZeroBlock = 64 * 1024;

const SaveResult kSaved{true, 0, false};

SaveResult failed(int errorNumber, bool oldContentLost = false) {
    return {false, errorNumber, oldContentLost};
}

// 0, or the errno of the write that failed. `reached`, when given, grows to
// the end of every write tried, also of one that failed: all of that may have
// changed.
int writeAllAt(FileCalls& calls, int fd, const std::uint8_t* data, std::size_t size, off_t offset,
               off_t* reached = nullptr) {
    while (size > 0) {
        if (reached) *reached = std::max(*reached, offset + off_t(size));
        const ssize_t put = calls.pwrite(fd, data, size, offset);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing would be tried for ever.
        if (put == 0) return EIO;
        data += put;
        size -= std::size_t(put);
        offset += put;
    }
    return 0;
}

// The same for a device or a pipe, which has no offset.
int writeAll(FileCalls& calls, int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = calls.write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (put == 0) return EIO;
        data += put;
        size -= std::size_t(put);
    }
    return 0;
}

// Reads up to `size` bytes from the start; `size` becomes what was there.
int readAll(FileCalls& calls, int fd, std::uint8_t* data, off_t& size) {
    off_t got = 0;
    while (got < size) {
        const ssize_t r = calls.pread(fd, data + got, std::size_t(size - got), got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (r == 0) break;
        got += r;
    }
    size = got;
    return 0;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

// The file a save really writes, as the system finds it: the real path of the
// folder, then the link's text read against that folder, for as many links
// as there are. A link to a file that does not exist yet leads to that name,
// so that the save makes the target and the link stays a link. 0 or the
// errno.
int resolveTarget(const QByteArray& path, QByteArray& target) {
    QByteArray current = path;
    for (int hops = 0;; ++hops) {
        const qsizetype slash = current.lastIndexOf('/');
        const QByteArray name = current.mid(slash + 1);
        // A name that is a folder's: the open says what it is.
        if (name.isEmpty() || name == "." || name == "..") {
            target = current;
            return 0;
        }
        char* real = ::realpath(folderOf(current).constData(), nullptr);
        if (!real) return errno;
        QByteArray physical(real);
        std::free(real);
        if (!physical.endsWith('/')) physical += '/';
        physical += name;
        struct stat st {};
        if (::lstat(physical.constData(), &st) != 0) {
            if (errno != ENOENT) return errno;
            target = physical;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = physical;
            return 0;
        }
        if (hops == kMaxLinkHops) return ELOOP;
        // The size lstat gives is the length of the link's text, but a link
        // may change meanwhile: read until the text fits.
        QByteArray text(std::max<qsizetype>(qsizetype(st.st_size), 64) + 1, Qt::Uninitialized);
        for (;;) {
            const ssize_t n =
                ::readlink(physical.constData(), text.data(), std::size_t(text.size()));
            if (n < 0) return errno;
            if (n < text.size()) {
                text.truncate(n);
                break;
            }
            text.resize(text.size() * 2);
        }
        current = text.startsWith('/') ? text : folderOf(physical) + '/' + text;
    }
}

// Reserves the room the new content takes, before any byte of the old one
// changes: a full disk then fails here and not half-way through the
// rewrite. 0 or the errno.
int reserve(FileCalls& calls, int fd, off_t oldLength, off_t newLength) {
    if (newLength == 0) return 0;
    const int err = calls.allocate(fd, 0, newLength);
    if (err != EOPNOTSUPP && err != ENOSYS) return err;
    // A file system that reserves nothing on request: zeros past the old end
    // take the blocks instead.
    static const std::uint8_t kZeros[kZeroBlock] = {};
    for (off_t at = oldLength; at < newLength;) {
        const auto n = std::size_t(std::min<off_t>(newLength - at, off_t(kZeroBlock)));
        if (const int zeroErr = writeAllAt(calls, fd, kZeros, n, at)) return zeroErr;
        at += off_t(n);
    }
    return 0;
}

// Rewrites the plain file `fd` (opened for reading and writing, with the
// status `st`) with `bytes`, and on a failure puts its old content and length
// back.
SaveResult rewriteOpenFile(FileCalls& calls, int fd, const struct stat& st,
                           std::span<const std::uint8_t> bytes) {
    off_t oldLength = st.st_size;
    std::unique_ptr<std::uint8_t[]> old;
    try {
        old = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(oldLength));
    } catch (const std::bad_alloc&) {
        return failed(ENOMEM);
    }
    if (const int err = readAll(calls, fd, old.get(), oldLength)) return failed(err);

    const auto newLength = off_t(bytes.size());
    off_t changed = 0;  // the old bytes before this may have been overwritten
    bool cut = false;
    bool modeChanged = false;
    int err = reserve(calls, fd, oldLength, newLength);
    if (!err) err = writeAllAt(calls, fd, bytes.data(), bytes.size(), 0, &changed);
    if (!err && newLength < oldLength) {
        cut = true;
        if (calls.ftruncate(fd, newLength) != 0) err = errno;
    }
    // The same mode as a replaced file would get: the permission bits, not
    // set-user-ID and the like.
    if (!err && (st.st_mode & 07000) != 0) modeChanged = calls.fchmod(fd, st.st_mode & 0777) == 0;
    if (!err && calls.fsync(fd) != 0) err = errno;
    if (!err) return kSaved;

    const off_t restoreEnd = cut ? oldLength : std::min(changed, oldLength);
    // A refused reservation may have left the length as it was; a cut that
    // is not needed cannot then fail the putting back.
    struct stat now {};
    const bool lengthKept = ::fstat(fd, &now) == 0 && now.st_size == oldLength;
    bool restored = writeAllAt(calls, fd, old.get(), std::size_t(restoreEnd), 0) == 0 &&
                    (lengthKept || calls.ftruncate(fd, oldLength) == 0);
    if (modeChanged) (void)calls.fchmod(fd, st.st_mode & 07777);
    // Only old bytes that were written over need the disk's word that they
    // are back; a failure before the first of them (a refused reservation)
    // left them where they were.
    const bool synced = calls.fsync(fd) == 0;
    restored = restored && (synced || restoreEnd == 0);
    return failed(err, !restored);
}

// A device, a pipe or a socket: written as it is; there is nothing to put
// back.
SaveResult writeDevice(FileCalls& calls, const QByteArray& target,
                       std::span<const std::uint8_t> bytes) {
    // Without blocking: a FIFO with no reader would hold the window for ever.
    FileDescriptor file(calls.open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (file.get() < 0) return failed(errno);
    if (const int err = clearNonBlocking(file.get())) return failed(err);
    const int err = writeAll(calls, file.get(), bytes.data(), bytes.size());
    const int closeErr = file.close();
    if (err || closeErr) return failed(err ? err : closeErr);
    return kSaved;
}

// Rewrites the file itself: its inode, links, owner and attributes stay.
SaveResult rewriteInPlace(FileCalls& calls, const QByteArray& target,
                          std::span<const std::uint8_t> bytes) {
    // Without blocking, in case a FIFO took the file's place.
    constexpr int kFlags = O_RDWR | O_NONBLOCK | O_CLOEXEC;
    bool created = false;
    int fd = calls.open(target.constData(), kFlags, 0);
    if (fd < 0 && errno == ENOENT) {
        fd = calls.open(target.constData(), kFlags | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST) fd = calls.open(target.constData(), kFlags, 0);
    }
    if (fd < 0) return failed(errno);
    FileDescriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failed(errno);
    if (!S_ISREG(st.st_mode)) {
        file.close();
        return writeDevice(calls, target, bytes);
    }
    if (const int err = clearNonBlocking(fd)) return failed(err);
    SaveResult result = rewriteOpenFile(calls, fd, st, bytes);
    if (!result.ok && created) {
        // A file this save made itself does not stay behind; it held nothing.
        ::unlink(target.constData());
        result.oldContentLost = false;
    }
    // Synced already: what a close could still report is no lost write.
    return result;
}

// Gives the new file `fd` the old file's owner, group, permission bits and
// extended attributes (ACLs are some of them). False where that is not
// permitted: the save then keeps the old file and rewrites it in place.
bool takeIdentity(FileCalls& calls, int fd, const QByteArray& target, const struct stat& old) {
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) return false;
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        calls.fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // A file system that keeps no permission bits refuses them for the old
    // file as well: rewritten in place, it keeps what it has.
    if (calls.fchmod(fd, old.st_mode & 0777) != 0) return false;

    QByteArray names;
    for (int attempt = 0;; ++attempt) {
        const ssize_t size = ::llistxattr(target.constData(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP;  // a file system without them
        if (size == 0) return true;
        names.resize(size);
        const ssize_t got = ::llistxattr(target.constData(), names.data(), std::size_t(size));
        if (got >= 0) {
            names.truncate(got);
            break;
        }
        // The list grew meanwhile.
        if (errno != ERANGE || attempt == 3) return false;
    }
    QByteArray value;
    for (qsizetype at = 0; at < names.size();) {
        const char* name = names.constData() + at;
        at += qsizetype(std::strlen(name)) + 1;
        ssize_t size = ::lgetxattr(target.constData(), name, nullptr, 0);
        if (size < 0 && errno == ENODATA) continue;  // removed meanwhile
        if (size < 0) return false;
        value.resize(size);
        size = ::lgetxattr(target.constData(), name, value.data(), std::size_t(size));
        if (size < 0) return false;
        if (calls.fsetxattr(fd, name, value.constData(), std::size_t(size)) != 0) return false;
    }
    return true;
}

// `target` with a random suffix, for a new file beside it.
QByteArray temporaryName(const QByteArray& target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return name;
}

// Writes the whole content into the new file and syncs it: 0 or the errno.
int fill(FileCalls& calls, int fd, std::span<const std::uint8_t> bytes) {
    if (const int err = writeAllAt(calls, fd, bytes.data(), bytes.size(), 0)) return err;
    return calls.fsync(fd) != 0 ? errno : 0;
}

// The last step of a replacement: the synced and closed file `temporary`
// takes the target's name. Empty (and `temporary` gone) when the rename
// fails: a folder that forbids it (sticky, a bind mount) still lets the file
// be rewritten in place.
std::optional<SaveResult> renameOver(FileCalls& calls, const QByteArray& temporary,
                                     const QByteArray& target) {
    if (calls.rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return std::nullopt;
    }
    // The new name survives a power cut too. A folder that cannot be synced
    // (some file systems refuse) leaves nothing the user could act on.
    const QByteArray folder = folderOf(target);
    const int dir = calls.open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir >= 0) {
        FileDescriptor closing(dir);
        (void)calls.fsync(dir);
    }
    return kSaved;
}

// The unnamed way: the new content never has a name until it is whole, so a
// kill leaves nothing behind. Empty when the file system has no unnamed
// files or cannot name one; `inPlace` says the old file's identity cannot be
// carried over.
std::optional<SaveResult> replaceByUnnamedFile(FileCalls& calls, const QByteArray& target,
                                               const struct stat* existing, mode_t mode,
                                               std::span<const std::uint8_t> bytes, bool& inPlace) {
    FileDescriptor file(
        calls.open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.get() < 0) return std::nullopt;
    if (existing && !takeIdentity(calls, file.get(), target, *existing)) {
        inPlace = true;
        return std::nullopt;
    }
    if (const int err = fill(calls, file.get(), bytes)) return failed(err);
    QByteArray temporary;
    int linkErr = EEXIST;
    for (int attempt = 0; attempt < 100 && linkErr == EEXIST; ++attempt) {
        temporary = temporaryName(target);
        linkErr = calls.linkUnnamed(file.get(), temporary.constData()) == 0 ? 0 : errno;
    }
    // No /proc, or a file system that names no unnamed file: the named way.
    if (linkErr) {
        inPlace = linkErr == ENAMETOOLONG;
        return std::nullopt;
    }
    if (const int closeErr = file.close()) {
        ::unlink(temporary.constData());
        return failed(closeErr);
    }
    if (auto renamed = renameOver(calls, temporary, target)) return renamed;
    inPlace = true;
    return std::nullopt;
}

// Writes the new content beside `target`, gives it the old file's identity,
// syncs it and renames it over the target. `existing` is the target's status,
// or null for a new file. Empty when the file is to be rewritten in place.
std::optional<SaveResult> replaceByRename(FileCalls& calls, const QByteArray& target,
                                          const struct stat* existing,
                                          std::span<const std::uint8_t> bytes) {
    // Until the permissions are copied, nobody else may read the new file; a
    // new target gets the usual mode for new files.
    const mode_t mode = existing ? 0600 : 0666;
    bool inPlace = false;
    if (auto replaced = replaceByUnnamedFile(calls, target, existing, mode, bytes, inPlace))
        return replaced;
    if (inPlace) return std::nullopt;

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(target);
        fd = calls.open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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
    if (existing && !takeIdentity(calls, fd, target, *existing)) {
        ::unlink(temporary.constData());
        return std::nullopt;
    }
    int err = fill(calls, fd, bytes);
    const int closeErr = file.close();
    if (!err) err = closeErr;
    if (err) {
        ::unlink(temporary.constData());
        return failed(err);
    }
    return renameOver(calls, temporary, target);
}

}  // namespace

SaveResult replaceFileContent(const QString& path, std::span<const std::uint8_t> bytes,
                              FileCalls& calls) {
    QByteArray target;
    if (const int err = resolveTarget(QFile::encodeName(path), target)) return failed(err);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT) return failed(errno);
    // A plain file would take the place of a device.
    if (exists && !S_ISREG(st.st_mode)) return writeDevice(calls, target, bytes);
    // A rename would split the file from its other names.
    if (exists && st.st_nlink > 1) return rewriteInPlace(calls, target, bytes);
    // A file that may not be written is not replaced either.
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return failed(errno);
    if (auto replaced = replaceByRename(calls, target, exists ? &st : nullptr, bytes))
        return *replaced;
    return rewriteInPlace(calls, target, bytes);
}

}  // namespace velmora
