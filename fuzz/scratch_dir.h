// A folder for the files the .vlm targets write, made in the system's
// temporary folder ($TMPDIR) once per run and removed at its end. Every save
// syncs its file, so scripts/fuzz.sh points $TMPDIR at memory (/dev/shm):
// on a disk the syncs would set the pace of the whole run.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "fuzz_input.h"

namespace velmora::fuzz {

inline const QTemporaryDir& scratchDir() {
    static const auto dir = [] {
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velmora-fuzz-XXXXXX");
        expect(made->isValid(), "no scratch folder");
        return made;
    }();
    return *dir;
}

inline QString scratchPath(const QString& name) {
    return scratchDir().filePath(name);
}

inline void writeWhole(const QString& path, std::span<const std::uint8_t> bytes) {
    QFile file(path);
    expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write a scratch file");
    expect(file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
               qint64(bytes.size()),
           "cannot write a scratch file");
}

inline Bytes readWhole(const QString& path) {
    QFile file(path);
    expect(file.open(QIODevice::ReadOnly), "cannot read a scratch file back");
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

// The names in the scratch folder: a save must leave no temporary file.
inline QStringList scratchFiles() {
    return QDir(scratchDir().path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
}

}  // namespace velmora::fuzz
