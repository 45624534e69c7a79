/*
 * Holds the EEPROM image in memory and, when a path is given, reads it from that file at load and
 * rewrites the whole file after each page write. load() resets the chip to 0xFF before it looks at
 * the file, so a missing or refused file leaves a blank chip rather than part of an image.
 * persist() writes the full image to a temporary file beside the target, renames it over the path,
 * and removes the temporary on any failure. Failures come back as false, with a message built from
 * errno in `why`.
 */
#include "sim/eeprom_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace velmora::sim {

namespace {

// Must run straight after the failing call, before anything else can change errno.
std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The directory part of a path, used only in an error message: "img" gives ".", "/img" gives "/",
// and "a/b/img" gives "a/b".
std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Loops because write() may take fewer bytes than asked; an interrupted write is retried, and any
// other error returns false with errno still set.
bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

EepromStore::EepromStore(std::string path) : path_(std::move(path)) {
    bytes_.fill(0xFF);
}

bool EepromStore::load(std::string& why) {
    // Reset first, so that a failed load does not keep the contents of an earlier one.
    bytes_.fill(0xFF);
    if (path_.empty()) return true;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        why = errnoText("cannot open " + path_);
        return false;
    }
    std::vector<std::uint8_t> content;
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t r = ::read(fd, chunk, sizeof chunk);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            why = errnoText("cannot read " + path_);
            ::close(fd);
            return false;
        }
        if (r == 0) break;
        content.insert(content.end(), chunk, chunk + r);
        // Stops once past kSize: one byte too many is enough to refuse the file, so the rest of a
        // large file is never read.
        if (content.size() > kSize) break;
    }
    ::close(fd);
    if (content.empty()) return true;
    if (content.size() != kSize) {
        why = path_ + " is not an EEPROM image of " + std::to_string(kSize) + " bytes";
        return false;
    }
    std::copy(content.begin(), content.end(), bytes_.begin());
    return true;
}

// No bounds check, so n must be below kPageCount; page 3, for example, is bytes 96 to 127.
EepromStore::Page EepromStore::page(std::size_t n) const {
    Page p;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(n * kPageSize), kPageSize, p.begin());
    return p;
}

// Memory changes before the file is written, so when persisting fails the file lags behind what
// page() returns.
bool EepromStore::writePage(std::size_t n, const Page& data, std::string& why) {
    std::copy(data.begin(), data.end(),
              bytes_.begin() + static_cast<std::ptrdiff_t>(n * kPageSize));
    return path_.empty() || persist(why);
}

bool EepromStore::persist(std::string& why) {
    // The temporary file sits beside the image so that rename() is atomic.
    const std::string dir = directoryOf(path_);
    // mkstemp replaces the trailing XXXXXX in place and needs a writable, terminated buffer, hence
    // the copy into a vector.
    std::string tmpl = path_ + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        why = errnoText("cannot create a temporary file in " + dir);
        return false;
    }
    // No fsync: the rename alone keeps a killed board's file whole, and a sync
    // before every reply could outlast the host's 145 ms wait on a slow disk.
    const bool ok = writeAll(fd, bytes_.data(), bytes_.size()) && ::fchmod(fd, 0644) == 0;
    // The message takes errno from whichever of write and fchmod failed, before close() can change
    // it.
    if (!ok) why = errnoText("cannot write " + std::string(name.data()));
    ::close(fd);
    // The image is replaced only when every byte and the mode were set; the rename swaps in the
    // new file in a single step.
    if (ok && ::rename(name.data(), path_.c_str()) == 0) return true;
    // A failed write keeps its own message, so only a failed rename reports the rename; either way
    // the temporary is then unlinked.
    if (ok) why = errnoText("cannot rename onto " + path_);
    ::unlink(name.data());
    return false;
}

}  // namespace velmora::sim
