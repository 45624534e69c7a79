// Sequence files: a record's bytes, decoding and reading whole records, the
// reasons a read fails, and a file too large for the memory there is.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>

#include "sequence_file_support.h"

using namespace velmora;
using namespace velmora::test;

// Needed so RecordCells can serve as a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(velmora::RecordCells)

class TestSequenceFile : public QObject {
    Q_OBJECT

  private slots:
    // A file record is 10 bytes: eight channel bytes, then the delay as two little-endian bytes,
    // so 65000 (0xFDE8) is stored as E8 FD.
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
        // Each cell keeps only its low bits: 300 - 256 = 44 (0x2C), -1 becomes FF, 256 becomes 00,
        // and 70000 - 65536 = 4464 (0x1170) is stored as 70 11.
        QTest::newRow("excess bits are cut")
            << RecordCells{300, -1, 256, 150, 150, 150, 150, 150, 70000}
            << QByteArray::fromHex("2CFF0096969696967011")
            << RecordCells{44, 255, 0, 150, 150, 150, 150, 150, 4464};
        // The delay is read back unsigned, so -2 stored as FE FF comes back as 65534.
        QTest::newRow("negative delay")
            << rec(150, -2) << QByteArray::fromHex("9696969696969696FEFF") << rec(150, 65534);
    }
    void recordBytes() {
        QFETCH(RecordCells, cells);
        QFETCH(QByteArray, bytes);
        QFETCH(RecordCells, readBack);
        QCOMPARE(bytesOf(encodeFileRecord(cells)), bytes);
        // Decoding works on the expected bytes, not on the encoder's output, so a wrong encoder
        // cannot hide a matching wrong decoder.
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
        QVERIFY2(saved.ok, why(saved));
        const QByteArray raw = readRaw(path);
        // Three records at 10 bytes each make 30 bytes, with no header; record 0 is bytes 0-9 and
        // record 2 is bytes 20-29.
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
        // 9 bytes are one short of a record, so the read succeeds with none.
        QTest::newRow("9 bytes") << 0 << 9;
        QTest::newRow("one record") << 1 << 0;
        // 25 bytes are two records and a 5-byte tail.
        QTest::newRow("25 bytes") << 2 << 5;
        QTest::newRow("three records") << 3 << 0;
        // 250,003 records make 2,500,030 bytes before the 7-byte tail.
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
            // A per-record check with QFAIL names the first differing record, 1-based, instead of
            // comparing a quarter-million-element vector at once.
            if (read.records[std::size_t(i)] != pattern(i))
                QFAIL(qPrintable(QStringLiteral("record %1 differs").arg(i + 1)));
        }
    }

    // The decoder owes nothing to how the bytes are cut: a record split
    // between pieces comes out whole once its last byte is in.
    void decodesPiecesOfAnySize_data() {
        QTest::addColumn<int>("piece");
        for (int piece : {1, 3, 9, 10, 11, 17, 73})
            QTest::addRow("%d bytes a piece", piece) << piece;
    }
    void decodesPiecesOfAnySize() {
        QFETCH(int, piece);
        // 70 bytes of seven records plus 3 tail bytes, which never complete an eighth record.
        const QByteArray file = patternBytes(7) + QByteArray(3, '\x5A');
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
        std::vector<RecordCells> records;
        SequenceDecoder decoder(records);
        for (qsizetype at = 0; at < file.size(); at += piece)
            decoder.feed({bytes + at, std::size_t(std::min<qsizetype>(piece, file.size() - at))});
        // The 3 tail bytes stay held in the decoder as pending, not dropped and not decoded.
        QCOMPARE(decoder.pending(), std::size_t(3));
        QCOMPARE(int(records.size()), 7);
        for (int i = 0; i < 7; ++i) QCOMPARE(records[std::size_t(i)], pattern(i));
        // The one-shot decodeSequence must agree with the piecewise feeding.
        QCOMPARE(decodeSequence({bytes, std::size_t(file.size())}), records);
    }

    // What the reader is handed is judged on the opened descriptor, without
    // blocking and without reading from what is not a plain file.
    void readFailureGivesReason_data() {
        QTest::addColumn<QString>("what");
        // The expected errno; 0 marks the cases where notAPlainFile must be set instead.
        QTest::addColumn<int>("error");  // 0: not a plain file
        QTest::newRow("missing file") << "missing" << ENOENT;
        QTest::newRow("missing directory") << "missing dir" << ENOENT;
        QTest::newRow("a file where a folder should be") << "file as dir" << ENOTDIR;
        QTest::newRow("a directory") << "directory" << 0;
        QTest::newRow("a FIFO with no writer") << "fifo" << 0;
        QTest::newRow("a FIFO with a writer") << "fifo with writer" << 0;
        QTest::newRow("a device that never ends") << "device" << 0;
        QTest::newRow("no permission") << "unreadable" << EACCES;
        QTest::newRow("a link to itself") << "loop" << ELOOP;
    }
    void readFailureGivesReason() {
        QFETCH(QString, what);
        QFETCH(int, error);
        QTemporaryDir dir;
        QString path = dir.filePath("seq.vlm");
        int writer = -1;
        std::unique_ptr<PermissionsApply> permissions;
        if (what == "missing dir") path = dir.filePath("nodir/x.vlm");
        if (what == "file as dir") {
            writeRaw(dir.filePath("plain"), patternBytes(1));
            path = dir.filePath("plain/x.vlm");
        }
        // The relative target names the link itself, so opening it fails with ELOOP.
        if (what == "loop") QCOMPARE(::symlink("seq.vlm", QFile::encodeName(path).constData()), 0);
        if (what == "directory") path = dir.path();
        // /dev/zero never reaches end of file, so the test would not end if the reader read it to
        // the end.
        if (what == "device") path = "/dev/zero";
        if (what.startsWith("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (what == "fifo with writer") {
            // Read-write, so the open does not wait for a reader.
            writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
            QVERIFY(writer >= 0);
            // Two records (20 bytes) wait in the pipe; they must still be there after the read
            // attempt.
            QCOMPARE(::write(writer, patternBytes(2).constData(), 20), ssize_t(20));
        }
        if (what == "unreadable") {
            writeRaw(path, patternBytes(2));
            // The directory stays searchable (0711), while the file is write-only for its owner
            // (0200), so opening it for reading gives EACCES.
            QVERIFY(setMode(dir.path(), 0711));
            QVERIFY(setMode(path, 0200));
            permissions = std::make_unique<PermissionsApply>();
            // Without dropping the power to override file modes, the open would succeed and the
            // expected EACCES could not occur.
            if (!permissions->active()) QSKIP("cannot drop the power to override permissions");
        }

        const ReadResult read = readSequenceFile(path);
        // The dropped permissions are restored as soon as the read returns, before any check can
        // fail.
        permissions.reset();
        QVERIFY(!read.ok);
        QVERIFY(!read.tooLarge);
        QVERIFY(read.records.empty());
        QCOMPARE(read.notAPlainFile, error == 0);
        QCOMPARE(read.error, error);
        if (writer >= 0) {
            // Nothing was taken from the pipe.
            char back[32];
            // Getting all 20 bytes back through the read-write descriptor shows the reader took
            // nothing from the pipe.
            QCOMPARE(::read(writer, back, sizeof back), ssize_t(20));
            ::close(writer);
        }
    }

    // Records that cannot fit in the memory left are refused before any of
    // them is read or allocated, instead of meeting the out-of-memory killer.
    void tooLargeForMemory_data() {
        QTest::addColumn<qint64>("size");
        // Counts the in-memory RecordCells that fit in the memory left, not the 10-byte file
        // records.
        const std::uint64_t fits = availableMemory() / sizeof(RecordCells);
        QTest::newRow("a little more than the memory left")
            << qint64((fits + fits / 50 + 1) * kFileRecordSize + 3);
        // 1 << 40 bytes, one terabyte.
        QTest::newRow("a terabyte") << (qint64(1) << 40);
    }
    void tooLargeForMemory() {
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.vlm");
        {
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // resize extends the file without writing its bytes, so on file systems with sparse
            // files even the terabyte takes little disk space.
            QVERIFY2(sparse.resize(size), qPrintable(sparse.errorString()));
        }
        const ReadResult read = readSequenceFile(path);
        QVERIFY(!read.ok);
        QVERIFY(read.tooLarge);
        // Refusal leaves records empty: nothing was read or allocated for them.
        QVERIFY(read.records.empty());
    }
};

QTEST_GUILESS_MAIN(TestSequenceFile)
#include "test_sequence_file.moc"
