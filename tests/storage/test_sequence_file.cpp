#include <sys/stat.h>

#include <QtTest>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "record_table.h"
#include "sequence_file.h"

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
    for (int i = 0; i < count; ++i) out += bytesOf(EncodeFileRecord(pattern(i)));
    return out;
}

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
        QCOMPARE(bytesOf(EncodeFileRecord(cells)), bytes);
        QCOMPARE(DecodeFileRecord(reinterpret_cast<const std::uint8_t*>(bytes.constData())),
                 readBack);
    }

    void saveThenRead() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("three.vlm");
        const std::vector<RecordCells> records{rec(90, 1), rec(200, 65000), rec(220, 500, 100)};
        RecordTable table;
        table.appendRecords(records);

        const SaveResult saved = SaveSequenceFile(path, table);
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        const QByteArray raw = readRaw(path);
        QCOMPARE(raw.size(), 30);
        QCOMPARE(raw.left(10), bytesOf(EncodeFileRecord(records[0])));
        QCOMPARE(raw.mid(20), bytesOf(EncodeFileRecord(records[2])));

        const ReadResult read = ReadSequenceFile(path);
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

        const ReadResult read = ReadSequenceFile(path);
        QVERIFY(read.ok);
        QCOMPARE(int(read.records.size()), records);
        for (int i = 0; i < records; ++i) {
            if (read.records[std::size_t(i)] != pattern(i))
                QFAIL(qPrintable(QStringLiteral("record %1 differs").arg(i + 1)));
        }
    }

    void readFailureGivesReason_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "nope.vlm" << qt_error_string(ENOENT);
        QTest::newRow("missing directory") << "nodir/x.vlm" << qt_error_string(ENOENT);
        QTest::newRow("a directory") << "."
                                     << "directory";
    }
    void readFailureGivesReason() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const ReadResult read = ReadSequenceFile(dir.filePath(name));
        QVERIFY(!read.ok);
        QVERIFY(read.records.empty());
        QVERIFY2(read.errorText.contains(reason), qPrintable(read.errorText));
    }

    void pipeIsRefusedWithoutBlocking() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pipe.vlm");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const ReadResult read = ReadSequenceFile(path);  // no writer: an open would block
        QVERIFY(!read.ok);
        QCOMPARE(read.errorText, QStringLiteral("not a regular file"));
    }

    void saveReplacesWholeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.vlm");
        writeRaw(path, QByteArray(55, '\xAA'));
        RecordTable table;
        table.appendRecords({rec(100, 10), rec(120, 20)});

        const SaveResult saved = SaveSequenceFile(path, table);
        QVERIFY2(saved.ok, qPrintable(saved.errorText));
        QCOMPARE(readRaw(path),
                 bytesOf(EncodeFileRecord(rec(100, 10))) + bytesOf(EncodeFileRecord(rec(120, 20))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.vlm"});
    }

    // A save that fails for any reason leaves the old file exactly as it was
    // and no stray files beside it.
    void failedSaveKeepsOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("blank cell in the table") << "blank";
        QTest::newRow("file name too long for a temporary beside it") << "longname";
        QTest::newRow("directory not writable") << "readonly";
    }
    void failedSaveKeepsOldFile() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString name = how == "longname" ? QString(250, 'n') : QStringLiteral("seq.vlm");
        const QString path = dir.filePath(name);
        const QByteArray old = patternBytes(4);
        writeRaw(path, old);

        RecordTable table;
        table.appendRecords({rec(100, 10), rec(120, 20), rec(130, 30)});
        if (how == "blank") table.write(2, 5, kBlank);
        if (how == "readonly") {
            if (::geteuid() == 0) QSKIP("permissions do not stop root");
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        }

        if (how == "blank") {
            try {
                SaveSequenceFile(path, table);
                QFAIL("no conversion error");
            } catch (const VelmoraError& e) {
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("'' is not a valid integer value"));
            }
        } else {
            const SaveResult saved = SaveSequenceFile(path, table);
            QVERIFY(!saved.ok);
            QVERIFY(!saved.errorText.isEmpty());
        }
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readRaw(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }

    void saveIntoMissingDirectoryFails() {
        QTemporaryDir dir;
        RecordTable table;
        table.appendRecords({rec(100, 10)});
        const SaveResult saved = SaveSequenceFile(dir.filePath("gone/x.vlm"), table);
        QVERIFY(!saved.ok);
        QVERIFY2(!saved.errorText.isEmpty(), "no reason given");
    }
};

QTEST_GUILESS_MAIN(TestSequenceFile)
#include "test_sequence_file.moc"
