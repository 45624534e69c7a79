#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>

#include "recorder/record_table.h"
#include "storage/sequence_file.h"

using namespace velmora;

Q_DECLARE_METATYPE(velmora::RecordCells)

namespace {

RecordCells rec(std::int32_t c1, std::int32_t delay, std::int32_t rest = 150) {
    return {c1, rest, rest, rest, rest, rest, rest, rest, delay};
}

QByteArray bytesOf(const FileRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(r.data()), qsizetype(r.size()));
}

void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readRaw(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
    return f.readAll();
}

// Record i of a test pattern where every field differs from its neighbours.
RecordCells pattern(int i) {
    RecordCells c{};
    for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = (i * 7 + ch * 31) & 0xFF;
    c[8] = (i * 2654435761u) & 0xFFFF;
    return c;
}

QByteArray patternBytes(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) out += bytesOf(encodeFileRecord(pattern(i)));
    return out;
}

RecordTable threeRecords() {
    RecordTable table;
    table.appendRecords({rec(100, 10), rec(120, 20), rec(130, 30)});
    return table;
}

QByteArray threeRecordBytes() {
    return bytesOf(encodeFileRecord(rec(100, 10))) + bytesOf(encodeFileRecord(rec(120, 20))) +
           bytesOf(encodeFileRecord(rec(130, 30)));
}

bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool hardLink(const QString& existing, const QString& name) {
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) ==
           0;
}

struct stat statusOf(const QString& path) {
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

// Files of this process cannot grow past `bytes` while it lives: the write
// that would cross the limit fails with EFBIG, for root too.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace

class TestSequenceFile : public QObject {
    Q_OBJECT

  private slots:
    void recordBytes_data() {
        QTest::addColumn<RecordCells>("cells");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<RecordCells>("readBack");
        QTest::newRow("channel 200, delay 65000 stays unsigned")
            << rec(200, 65000) << QByteArray::fromHex("C896969696969696E8FD") << rec(200, 65000);
        QTest::newRow("slider range and delay 1")
            << RecordCells{90, 100, 110, 120, 150, 180, 200, 220, 1}
            << QByteArray::fromHex("5A646E7896B4C8DC0100")
            << RecordCells{90, 100, 110, 120, 150, 180, 200, 220, 1};
        QTest::newRow("0 and 255 pass, delay 0") << RecordCells{0, 255, 0, 255, 0, 255, 0, 255, 0}
                                                 << QByteArray::fromHex("00FF00FF00FF00FF0000")
                                                 << RecordCells{0, 255, 0, 255, 0, 255, 0, 255, 0};
        QTest::newRow("excess bits are cut")
            << RecordCells{300, -1, 256, 150, 150, 150, 150, 150, 70000}
            << QByteArray::fromHex("2CFF0096969696967011")
            << RecordCells{44, 255, 0, 150, 150, 150, 150, 150, 4464};
        QTest::newRow("negative delay")
            << rec(150, -2) << QByteArray::fromHex("9696969696969696FEFF") << rec(150, 65534);
    }
    void recordBytes() {
        QFETCH(RecordCells, cells);
        QFETCH(QByteArray, bytes);
        QFETCH(RecordCells, readBack);
        QCOMPARE(bytesOf(encodeFileRecord(cells)), bytes);
        const std::span<const std::uint8_t, kFileRecordSize> record(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()), kFileRecordSize);
        QCOMPARE(decodeFileRecord(record), readBack);
    }

    void saveThenRead() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("three.vlm");
        const std::vector<RecordCells> records{rec(90, 1), rec(200, 65000), rec(220, 500, 100)};
        RecordTable table;
        table.appendRecords(records);

        const SaveResult saved = saveSequenceFile(path, table);
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        const QByteArray raw = readRaw(path);
        QCOMPARE(raw.size(), 30);
        QCOMPARE(raw.left(10), bytesOf(encodeFileRecord(records[0])));
        QCOMPARE(raw.mid(20), bytesOf(encodeFileRecord(records[2])));

        const ReadResult read = readSequenceFile(path);
        QVERIFY(read.ok);
        QCOMPARE(read.records, records);
        // Nothing but the file itself is left in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"three.vlm"});
    }

    // Whole records only; the tail of 1..9 bytes is dropped. The large sizes
    // cross the block boundaries of the reader.
    void readsWholeRecords_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("tail");
        QTest::newRow("empty file") << 0 << 0;
        QTest::newRow("9 bytes") << 0 << 9;
        QTest::newRow("one record") << 1 << 0;
        QTest::newRow("25 bytes") << 2 << 5;
        QTest::newRow("three records") << 3 << 0;
        QTest::newRow("several blocks, odd tail") << 250'003 << 7;
    }
    void readsWholeRecords() {
        QFETCH(int, records);
        QFETCH(int, tail);
        QTemporaryDir dir;
        const QString path = dir.filePath("in.vlm");
        writeRaw(path, patternBytes(records) + QByteArray(tail, '\x5A'));

        const ReadResult read = readSequenceFile(path);
        QVERIFY(read.ok);
        QCOMPARE(int(read.records.size()), records);
        for (int i = 0; i < records; ++i) {
            if (read.records[std::size_t(i)] != pattern(i))
                QFAIL(qPrintable(QStringLiteral("record %1 differs").arg(i + 1)));
        }
    }

    void reasonOfEachError_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("no space") << ENOSPC << QStringLiteral("Brak miejsca na urządzeniu");
        QTest::newRow("permission denied") << EACCES << QStringLiteral("Odmowa dostępu");
        QTest::newRow("operation not permitted") << EPERM << QStringLiteral("Odmowa dostępu");
        QTest::newRow("no such file")
            << ENOENT << QStringLiteral("Nie ma takiego pliku ani folderu");
        QTest::newRow("read-only file system")
            << EROFS << QStringLiteral("System plików tylko do odczytu");
        QTest::newRow("others: the system's text") << EIO << qt_error_string(EIO);
        QTest::newRow("file too large") << EFBIG << qt_error_string(EFBIG);
    }
    void reasonOfEachError() {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(fileErrorText(error), text);
        QVERIFY(!text.isEmpty());
    }

    // What the reader is handed is judged on the opened descriptor, without
    // blocking and without reading from what is not a plain file.
    void readFailureGivesReason_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        const QString notAFile = QStringLiteral("To nie jest zwykły plik");
        QTest::newRow("missing file") << "missing"
                                      << "Nie ma takiego pliku ani folderu";
        QTest::newRow("missing directory") << "missing dir"
                                           << "Nie ma takiego pliku ani folderu";
        QTest::newRow("a directory") << "directory" << notAFile;
        QTest::newRow("a FIFO with no writer") << "fifo" << notAFile;
        QTest::newRow("a FIFO with a writer") << "fifo with writer" << notAFile;
        QTest::newRow("a device that never ends") << "device" << notAFile;
        QTest::newRow("no permission") << "unreadable"
                                       << "Odmowa dostępu";
    }
    void readFailureGivesReason() {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = dir.filePath("seq.vlm");
        int writer = -1;
        std::unique_ptr<PermissionsApply> permissions;
        if (what == "missing dir") path = dir.filePath("nodir/x.vlm");
        if (what == "directory") path = dir.path();
        if (what == "device") path = "/dev/zero";
        if (what.startsWith("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (what == "fifo with writer") {
            // Read-write, so the open does not wait for a reader.
            writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
            QVERIFY(writer >= 0);
            QCOMPARE(::write(writer, patternBytes(2).constData(), 20), ssize_t(20));
        }
        if (what == "unreadable") {
            writeRaw(path, patternBytes(2));
            QVERIFY(setMode(dir.path(), 0711));
            QVERIFY(setMode(path, 0200));
            permissions = std::make_unique<PermissionsApply>();
            if (!permissions->active()) QSKIP("cannot drop the power to override permissions");
        }

        const ReadResult read = readSequenceFile(path);
        permissions.reset();
        QVERIFY(!read.ok);
        QVERIFY(!read.tooLarge);
        QVERIFY(read.records.empty());
        QCOMPARE(read.errorText, reason);
        if (writer >= 0) {
            // Nothing was taken from the pipe.
            char back[32];
            QCOMPARE(::read(writer, back, sizeof back), ssize_t(20));
            ::close(writer);
        }
    }

    // Records that cannot fit in the memory left are refused before any of
    // them is read or allocated, instead of meeting the out-of-memory killer.
    void tooLargeForMemory_data() {
        QTest::addColumn<qint64>("size");
        const std::uint64_t fits = availableMemory() / sizeof(RecordCells);
        QTest::newRow("a little more than the memory left")
            << qint64((fits + fits / 50 + 1) * kFileRecordSize + 3);
        QTest::newRow("a terabyte") << (qint64(1) << 40);
    }
    void tooLargeForMemory() {
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.vlm");
        {
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY2(sparse.resize(size), qPrintable(sparse.errorString()));
        }
        const ReadResult read = readSequenceFile(path);
        QVERIFY(!read.ok);
        QVERIFY(read.tooLarge);
        QVERIFY(read.records.empty());
    }

    void saveReplacesWholeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.vlm");
        writeRaw(path, QByteArray(55, '\xAA'));
        RecordTable table;
        table.appendRecords({rec(100, 10), rec(120, 20)});

        const SaveResult saved = saveSequenceFile(path, table);
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(path),
                 bytesOf(encodeFileRecord(rec(100, 10))) + bytesOf(encodeFileRecord(rec(120, 20))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.vlm"});
    }

    // A save that fails on its usual, atomic way leaves the old file exactly
    // as it was and no stray files beside it.
    void failedSaveKeepsOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("blank cell in the table") << "blank"
                                                 << "";
        QTest::newRow("write fails part-way") << "file size limit" << qt_error_string(EFBIG);
    }
    void failedSaveKeepsOldFile() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        const QByteArray old = patternBytes(4);
        writeRaw(path, old);

        RecordTable table = threeRecords();
        if (how == "blank") {
            table.write(2, 5, kBlankCell);
            try {
                saveSequenceFile(path, table);
                QFAIL("no conversion error");
            } catch (const CommandError& e) {
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("'' is not a valid integer value"));
            }
        } else {
            SaveResult saved;
            {
                const FileSizeLimit limit(15);
                saved = saveSequenceFile(path, table);
            }
            QVERIFY(!saved.ok);
            QCOMPARE(saved.errorText, reason);
        }
        QCOMPARE(readRaw(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"seq.vlm"});
    }

    void saveIntoMissingDirectoryFails() {
        QTemporaryDir dir;
        const QString path = dir.filePath("gone/x.vlm");
        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY(!saved.ok);
        QCOMPARE(saved.errorText, QStringLiteral("Nie ma takiego pliku ani folderu"));
        QVERIFY(!QFile::exists(path));
    }

    // A file with other names stays one file: every name sees the new
    // records.
    void saveKeepsHardLinks() {
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        const QString other = dir.filePath("other name.vlm");
        writeRaw(path, patternBytes(5));
        QVERIFY(hardLink(path, other));
        const ino_t inode = statusOf(path).st_ino;

        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(readRaw(other), threeRecordBytes());
        QCOMPARE(statusOf(path).st_ino, inode);
        QCOMPARE(statusOf(other).st_nlink, nlink_t(2));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // Names of up to 255 bytes save, whether or not a temporary name still
    // fits beside them.
    void saveLongNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        const QString twoByteLetters = QString(127, QChar(0x00F3)) + 'x';  // 255 bytes
        for (bool exists : {true, false}) {
            const char* state = exists ? "over a file" : "new file";
            QTest::addRow("248 bytes, %s", state) << QString(248, 'n') << exists;
            QTest::addRow("249 bytes, %s", state) << QString(249, 'n') << exists;
            QTest::addRow("255 bytes, %s", state) << QString(255, 'n') << exists;
            QTest::addRow("255 bytes of two-byte letters, %s", state) << twoByteLetters << exists;
        }
    }
    void saveLongNames() {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (exists) writeRaw(path, patternBytes(7));

        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }

    // A folder that lets its files be written but takes no new one: an
    // existing file is rewritten in place; a new one cannot be made.
    void saveWhereTheFolderTakesNoNewFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        writeRaw(path, patternBytes(5));
        QVERIFY(setMode(path, 0666));
        const ino_t inode = statusOf(path).st_ino;
        QVERIFY(setMode(dir.path(), 0555));
        SaveResult saved, created;
        {
            const PermissionsApply permissions;
            if (!permissions.active()) QSKIP("cannot drop the power to override permissions");
            saved = saveSequenceFile(path, threeRecords());
            created = saveSequenceFile(dir.filePath("new.vlm"), threeRecords());
        }
        QVERIFY(setMode(dir.path(), 0700));
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(path), threeRecordBytes());
        QCOMPARE(statusOf(path).st_ino, inode);
        QVERIFY(!created.ok);
        QCOMPARE(created.errorText, QStringLiteral("Odmowa dostępu"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"seq.vlm"});
    }

    // Both ways of saving keep the file's permission bits, follow symbolic
    // links and leave them links; a new file gets the usual mode.
    void saveKeepsModeAndLinks_data() {
        QTest::addColumn<bool>("inPlace");  // the file has a second name
        QTest::addColumn<QString>("link");  // how the saved name reaches the file
        for (bool inPlace : {false, true}) {
            const char* way = inPlace ? "in place" : "atomic";
            QTest::addRow("%s, plain name", way) << inPlace << "";
            QTest::addRow("%s, symbolic link", way) << inPlace << "link";
            QTest::addRow("%s, relative link into a subfolder", way) << inPlace << "relative";
            QTest::addRow("%s, chain of links", way) << inPlace << "chain";
        }
        QTest::newRow("atomic, dangling link makes its target") << false << "dangling";
    }
    void saveKeepsModeAndLinks() {
        QFETCH(bool, inPlace);
        QFETCH(QString, link);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        const QString file = dir.filePath("sub/seq.vlm");
        const bool dangling = link == "dangling";
        if (!dangling) {
            writeRaw(file, patternBytes(5));
            QVERIFY(setMode(file, 04751));
        }
        if (inPlace) QVERIFY(hardLink(file, dir.filePath("second.vlm")));
        QString saveAs = file;
        if (link == "link" || dangling) {
            saveAs = dir.filePath("link.vlm");
            QVERIFY(QFile::link(file, saveAs));
        } else if (link == "relative" || link == "chain") {
            saveAs = dir.filePath("link.vlm");
            QCOMPARE(::symlink("sub/seq.vlm", QFile::encodeName(saveAs).constData()), 0);
            if (link == "chain") {
                const QString first = saveAs;
                saveAs = dir.filePath("chain.vlm");
                QCOMPARE(::symlink("link.vlm", QFile::encodeName(saveAs).constData()), 0);
                QVERIFY(statusOf(first).st_ino != 0);
            }
        }
        const mode_t mask = ::umask(022);
        const SaveResult saved = saveSequenceFile(saveAs, threeRecords());
        ::umask(mask);
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(file), threeRecordBytes());
        // The permission bits stay; set-user-ID and the like do not, as
        // before.
        QCOMPARE(statusOf(file).st_mode & 07777, mode_t(dangling ? 0644 : 0751));
        QVERIFY(S_ISREG(statusOf(file).st_mode));
        if (saveAs != file) QVERIFY(S_ISLNK(statusOf(saveAs).st_mode));
        if (inPlace) QCOMPARE(readRaw(dir.filePath("second.vlm")), threeRecordBytes());
    }

    // The write failing half-way through the in-place rewrite: the old
    // content is gone by then, but the failure and its reason are told and
    // the names stay one file.
    void inPlaceWriteFailureIsReported() {
        QTemporaryDir dir;
        const QString path = dir.filePath("seq.vlm");
        writeRaw(path, patternBytes(1));
        QVERIFY(hardLink(path, dir.filePath("second.vlm")));
        SaveResult saved;
        {
            const FileSizeLimit limit(15);
            saved = saveSequenceFile(path, threeRecords());
        }
        QVERIFY(!saved.ok);
        QCOMPARE(saved.errorText, qt_error_string(EFBIG));
        QCOMPARE(statusOf(dir.filePath("second.vlm")).st_ino, statusOf(path).st_ino);
    }

    // A full disk tells its reason, and a device is written, never replaced
    // by a plain file, also when reached through a link.
    void saveOntoAFullDevice_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the device") << false;
        QTest::newRow("a link to it") << true;
    }
    void saveOntoAFullDevice() {
        QFETCH(bool, throughLink);
        if (!S_ISCHR(statusOf("/dev/full").st_mode)) QSKIP("no /dev/full here");
        QTemporaryDir dir;
        QString path = "/dev/full";
        if (throughLink) {
            path = dir.filePath("full.vlm");
            QVERIFY(QFile::link("/dev/full", path));
        }
        const SaveResult saved = saveSequenceFile(path, threeRecords());
        QVERIFY(!saved.ok);
        QCOMPARE(saved.errorText, QStringLiteral("Brak miejsca na urządzeniu"));
        QVERIFY(S_ISCHR(statusOf("/dev/full").st_mode));
        if (throughLink) QVERIFY(S_ISLNK(statusOf(path).st_mode));
    }
};

QTEST_GUILESS_MAIN(TestSequenceFile)
#include "test_sequence_file.moc"
