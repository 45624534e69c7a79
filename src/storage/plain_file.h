// Reading a file the user named, for every reader of the storage library.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QString>
#include <cstdint>

#include "storage/file_descriptor.h"

namespace velmora {

// Opens `path` to read and, when it is a plain file, hands `read` the result,
// the descriptor and the file's size. Opened first, without blocking (a FIFO
// with no writer would block the open), then judged: a check of the path
// before the open could be answered by a file swapped for a pipe right
// after. A device never ends and a pipe may never speak, so neither is read:
// `notAPlainFile` says so; a failure leaves its errno in `error`.
template <typename Result, typename Read>
Result readPlainFile(const QString& path, Read&& read) {
    Result result;
    FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (const int err = judgeOpenedFile(file.get(), st)) {
        result.error = err;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.notAPlainFile = true;
        return result;
    }
    read(result, file.get(), std::uint64_t(st.st_size));
    return result;
}

}  // namespace velmora
