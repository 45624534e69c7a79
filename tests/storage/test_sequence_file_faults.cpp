// Saves that fail part-way, through the save's seam: a disk that fills, a
// file size limit, a write or sync that fails once, a disk that gives up.
// Afterwards the file holds exactly its old bytes or exactly the new ones,
// or the result says plainly that the old ones could not be put back.
#include <QtTest>

#include <QTemporaryDir>
#include <cerrno>

#include "sequence_file_support.h"
#include "support/faulty_file_calls.h"

using namespace velmora;
using namespace velmora::test;
using Call = FaultyFileCalls::Call;

namespace {

RecordTable patternTable(int count) {
    RecordTable table;
    std::vector<RecordCells> records;
    for (int i = 0; i < count; ++i) records.push_back(pattern(i + 1000));
    table.appendRecords(records);
    return table;
}

QByteArray patternTableBytes(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) out += bytesOf(encodeFileRecord(pattern(i + 1000)));
    return out;
}

// A file with a second name, so that every save rewrites it in place.
struct TwinnedFile {
    QTemporaryDir dir;
    QString path = dir.filePath("seq.vlm");
    QString twin = dir.filePath("twin.vlm");
    QByteArray old;

    explicit TwinnedFile(int records) : old(patternBytes(records)) {
        writeRaw(path, old);
        hardLink(path, twin);
    }
    bool stillOneFile() const {
        return statusOf(path).st_ino == statusOf(twin).st_ino && statusOf(path).st_nlink == 2;
    }
};

}  // namespace

class TestSequenceFileFaults : public QObject {
    Q_OBJECT

  private slots:
    // In place, the room is reserved and the old bytes kept before the first
    // of them changes; whatever fails after that, they are put back with
    // their length.
    void inPlaceFailureRestoresTheOldFile_data() {
        QTest::addColumn<int>("oldRecords");
        QTest::addColumn<int>("newRecords");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("error");
        // disk filling part-way: 4096 bytes free, 10,000 wanted
        QTest::newRow("disk fills part-way") << 5 << 1000 << "free 4096" << ENOSPC;
        QTest::newRow("disk fills part-way, no reservation on request")
            << 5 << 1000 << "free 4096, no allocate" << ENOSPC;
        QTest::newRow("file size limit part-way") << 5 << 1000 << "limit 4096" << EFBIG;
        QTest::newRow("file size limit, no reservation on request")
            << 5 << 1000 << "limit 4096, no allocate" << EFBIG;
        QTest::newRow("first write fails") << 500 << 1000 << "write 0" << EIO;
        // A copy-on-write file system's reservation promises nothing.
        QTest::newRow("disk fills part-way through the write")
            << 500 << 1000 << "free 2000, hollow allocate" << ENOSPC;
        QTest::newRow("the write fails after zeros took the room")
            << 500 << 1000 << "no allocate, write 1" << EIO;
        QTest::newRow("sync fails, longer file") << 500 << 1000 << "sync 0" << EIO;
        // Nothing of the old content was written over: a sync that fails
        // afterwards loses none of it.
        QTest::newRow("reservation refused, then the sync fails")
            << 5 << 1000 << "limit 0, sync 0" << EFBIG;
        QTest::newRow("reservation refused over an empty file, then the sync fails")
            << 0 << 1000 << "limit 0, sync 0" << EFBIG;
        // Nor does the length need putting back: a cut that would fail
        // cannot harm it.
        QTest::newRow("reservation refused, then a truncation fails")
            << 5 << 1000 << "free 10, truncate 0" << ENOSPC;
        QTest::newRow("sync fails, shorter file") << 1000 << 3 << "sync 0" << EIO;
        QTest::newRow("the cut to the new length fails") << 1000 << 3 << "truncate 0" << EIO;
        QTest::newRow("reading the old bytes fails") << 1000 << 3 << "read 0" << EIO;
        QTest::newRow("the file cannot be opened") << 1000 << 3 << "open 0" << EMFILE;
    }
    void inPlaceFailureRestoresTheOldFile() {
        QFETCH(int, oldRecords);
        QFETCH(int, newRecords);
        QFETCH(QString, fault);
        QFETCH(int, error);
        TwinnedFile file(oldRecords);
        FaultyFileCalls calls;
        for (const QString& part : fault.split(QStringLiteral(", "))) {
            const QStringList words = part.split(' ');
            const int n = words.value(1).toInt();
            if (words[0] == "free") calls.setFreeSpace(std::uint64_t(n));
            if (words[0] == "limit") calls.setFileSizeLimit(std::uint64_t(n));
            if (words[0] == "no") calls.failCall(Call::Allocate, 0, EOPNOTSUPP);
            if (words[0] == "hollow") calls.failCall(Call::Allocate, 0, 0);
            if (words[0] == "write") calls.failCall(Call::Write, n, EIO);
            if (words[0] == "sync") calls.failCall(Call::Sync, n, EIO);
            if (words[0] == "truncate") calls.failCall(Call::Truncate, n, EIO);
            if (words[0] == "read") calls.failCall(Call::Read, n, EIO);
            if (words[0] == "open") calls.failCall(Call::Open, n, EMFILE);
        }

        const SaveResult saved = saveSequenceFile(file.path, patternTable(newRecords), calls);
        QVERIFY(!saved.ok);
        QCOMPARE(saved.error, error);
        QVERIFY(!saved.oldContentLost);
        QCOMPARE(readRaw(file.path), file.old);
        QVERIFY(file.stillOneFile());
        QCOMPARE(namesIn(file.dir.path()), (QStringList{"seq.vlm", "twin.vlm"}));
    }

    // A disk that gives up for good also fails the putting back: the result
    // says so, and no save claims success.
    void restoreThatFailsIsReported() {
        TwinnedFile file(500);
        FaultyFileCalls calls;
        calls.failWritesFrom(4096, EIO);
        const SaveResult saved = saveSequenceFile(file.path, patternTable(1000), calls);
        QVERIFY(!saved.ok);
        QCOMPARE(saved.error, EIO);
        QVERIFY(saved.oldContentLost);
        QVERIFY(file.stillOneFile());
    }

    // Where the file system reserves nothing on request, zeros past the old
    // end take the room, and the save goes through.
    void inPlaceWithoutReservationOnRequest() {
        TwinnedFile file(5);
        FaultyFileCalls calls;
        calls.failCall(Call::Allocate, 0, EOPNOTSUPP);
        const SaveResult saved = saveSequenceFile(file.path, patternTable(8000), calls);
        QVERIFY2(saved.ok, why(saved));
        QCOMPARE(readRaw(file.twin), patternTableBytes(8000));
        QVERIFY(file.stillOneFile());
    }

    // Every call of a save failing in turn, once, with each error a disk
    // gives: in place (a second name) and by replacement, over a longer and a
    // shorter old file and to a new one. The file ends whole, old or new, and
    // no temporary file stays; a failed save of a new file leaves none.
    void everyCallFailingOnceLeavesOldOrNew_data() {
        QTest::addColumn<bool>("twinned");
        QTest::addColumn<int>("oldRecords");  // -1: no file yet
        QTest::addColumn<int>("error");
        for (int error : {ENOSPC, EFBIG, EIO}) {
            const char* name = error == ENOSPC ? "ENOSPC" : error == EFBIG ? "EFBIG" : "EIO";
            QTest::addRow("in place, growing, %s", name) << true << 3 << error;
            QTest::addRow("in place, shrinking, %s", name) << true << 40 << error;
            QTest::addRow("replacing, %s", name) << false << 40 << error;
            QTest::addRow("new file, %s", name) << false << -1 << error;
        }
    }
    void everyCallFailingOnceLeavesOldOrNew() {
        QFETCH(bool, twinned);
        QFETCH(int, oldRecords);
        QFETCH(int, error);
        const QByteArray fresh = patternTableBytes(20);
        // One save without faults counts the calls of each kind.
        FaultyFileCalls counting;
        {
            QTemporaryDir dir;
            const QString path = dir.filePath("seq.vlm");
            if (oldRecords >= 0) writeRaw(path, patternBytes(oldRecords));
            if (twinned) QVERIFY(hardLink(path, dir.filePath("twin.vlm")));
            QVERIFY(saveSequenceFile(path, patternTable(20), counting).ok);
        }
        int cases = 0;
        for (int kind = 0; kind < FaultyFileCalls::kCallKinds; ++kind) {
            for (int nth = 0; nth < counting.count(Call(kind)); ++nth, ++cases) {
                QTemporaryDir dir;
                const QString path = dir.filePath("seq.vlm");
                const QByteArray old = oldRecords >= 0 ? patternBytes(oldRecords) : QByteArray();
                if (oldRecords >= 0) writeRaw(path, old);
                if (twinned) QVERIFY(hardLink(path, dir.filePath("twin.vlm")));
                const QStringList before = namesIn(dir.path());
                FaultyFileCalls calls;
                calls.failCall(Call(kind), nth, error);
                const SaveResult saved = saveSequenceFile(path, patternTable(20), calls);

                const QByteArray where = QByteArray("call kind ") + QByteArray::number(kind) +
                                         ", number " + QByteArray::number(nth) + ": " + why(saved);
                QVERIFY2(!saved.oldContentLost, where);
                if (saved.ok) {
                    QVERIFY2(readRaw(path) == fresh, where);
                } else if (oldRecords >= 0) {
                    QVERIFY2(readRaw(path) == old, where);
                } else {
                    QVERIFY2(!QFile::exists(path), where);
                }
                QStringList after = before;
                if (oldRecords < 0 && saved.ok) after << "seq.vlm";
                QVERIFY2(namesIn(dir.path()) == after, where);
                if (twinned) {
                    QVERIFY2(readRaw(dir.filePath("twin.vlm")) == readRaw(path), where);
                }
            }
        }
        // Open, read, reserve, write and sync at the least.
        QVERIFY(cases >= 5);
    }
};

QTEST_GUILESS_MAIN(TestSequenceFileFaults)
#include "test_sequence_file_faults.moc"
