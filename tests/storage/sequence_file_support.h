// Files for the sequence file tests: records and their bytes, raw reads and
// writes, and the conditions a save must survive (permissions that apply to
// root too, a file size limit).
#pragma once

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>

#include "recorder/record_table.h"
#include "storage/sequence_file.h"
#include "support/file_bytes.h"

namespace velmora::test {

inline RecordCells rec(std::int32_t c1, std::int32_t delay, std::int32_t rest = 150) {
    return {c1, rest, rest, rest, rest, rest, rest, rest, delay};
}

inline QByteArray bytesOf(const FileRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(r.data()), qsizetype(r.size()));
}

inline void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

inline QByteArray readRaw(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
    return f.readAll();
}

// Record i of a test pattern where every field differs from its neighbours.
inline RecordCells pattern(int i) {
    RecordCells c{};
    for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = (i * 7 + ch * 31) & 0xFF;
    c[8] = (i * 2654435761u) & 0xFFFF;
    return c;
}

inline QByteArray patternBytes(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) out += bytesOf(encodeFileRecord(pattern(i)));
    return out;
}

inline RecordTable threeRecords() {
    RecordTable table;
    table.appendRecords({rec(100, 10), rec(120, 20), rec(130, 30)});
    return table;
}

inline QByteArray threeRecordBytes() {
    return bytesOf(encodeFileRecord(rec(100, 10))) + bytesOf(encodeFileRecord(rec(120, 20))) +
           bytesOf(encodeFileRecord(rec(130, 30)));
}

inline bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

inline bool hardLink(const QString& existing, const QString& name) {
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) ==
           0;
}

// Every name in a folder, hidden ones too: a save leaves no file behind.
inline QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Why a save failed, for a test's message.
inline QByteArray why(const SaveResult& saved) {
    return qt_error_string(saved.error).toUtf8() +
           (saved.oldContentLost ? " (old content lost)" : "");
}

inline struct stat statusOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) st.st_ino = 0;
    return st;
}

// Makes permission bits count for this process while it lives, also when the
// tests run as root: the file-system user becomes nobody, which takes the
// power to override them away.
class PermissionsApply {
  public:
    PermissionsApply() {
        if (::geteuid() != 0) return;
        ::setfsuid(kNobody);
        switched_ = ::setfsuid(kNobody) == int(kNobody);
    }
    ~PermissionsApply() {
        if (switched_) ::setfsuid(0);
    }
    bool active() const { return ::geteuid() != 0 || switched_; }

  private:
    static constexpr uid_t kNobody = 65534;
    bool switched_ = false;
};

}  // namespace velmora::test
