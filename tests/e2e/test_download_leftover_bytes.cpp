// A download through a line that leaves bytes behind: a stray byte after an
// upload's "OK", or the rest of a reply that came too late for its attempt.
// The download asks for a page up to four times, and the bytes of an earlier
// reply of the same page pass the check however they are split, so each
// attempt must start from an empty input. First on the fake board, where the
// timing is exact, then against velmora-sim over a pseudo-terminal.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "../storage/image_records.h"
#include "core/pacer.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"
#include "storage/eeprom_transfer.h"
#include "support/fake_board.h"
#include "support/fake_port.h"
#include "support/sim_process.h"
#include "support/virtual_pacer.h"

using namespace velmora;
using velmora::test::FakeBoard;
using velmora::test::FakePort;
using velmora::test::Records;
using velmora::test::sequence;
using velmora::test::SimProcess;
using velmora::test::tableOf;
using velmora::test::VirtualPacer;

namespace {

std::vector<std::uint8_t> vec(const QByteArray& a) {
    return {a.begin(), a.end()};
}

// A controller on a scripted port, with the link connected to it.
struct FakeRig {
    VirtualPacer pacer;
    SerialLink link{pacer};
    FakePort* port = attach();
    FakeBoard board{*port};

    FakePort* attach() {
        auto p = std::make_unique<FakePort>(pacer);
        FakePort* raw = p.get();
        link.attach(std::move(p));
        return raw;
    }
};

int readsOf(const std::vector<int>& requests, int page) {
    return int(std::count(requests.begin(), requests.end(), page));
}

// What came back is the start of what went up: a download that failed keeps
// the records of the pages before the failure, but none may be garbled.
bool isPrefixOf(const Records& got, const Records& sent) {
    return got.size() <= sent.size() && std::equal(got.begin(), got.end(), sent.begin());
}

}  // namespace

class DownloadLeftoverBytesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    SystemPacer pacer_;

  private slots:
    // Sixteen records over six pages; the faults hit page 2, whose records
    // cross both of its edges, after two pages that read cleanly.
    void fakeBoard_data() {
        QTest::addColumn<QByteArray>("stale");      // in the input when the download starts
        QTest::addColumn<int>("lateReplies");       // page 2's first replies start 200 ms late
        QTest::addColumn<QByteArray>("afterOk");    // behind every "OK" of the upload
        QTest::addColumn<QByteArray>("afterRead");  // behind every read reply
        QTest::addColumn<int>("burst");             // read replies come in bursts of so many bytes
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("page2Reads");
        const QByteArray none;
        QTest::newRow("stale byte")
            << QByteArray::fromHex("77") << 0 << none << none << 0 << true << 1;
        QTest::newRow("page 2 late once") << none << 1 << none << none << 0 << true << 2;
        QTest::newRow("page 2 late three times") << none << 3 << none << none << 0 << true << 4;
        QTest::newRow("page 2 late every time") << none << 4 << none << none << 0 << false << 4;
        QTest::newRow("stray byte after every OK")
            << none << 0 << QByteArray::fromHex("A5") << none << 0 << true << 1;
        QTest::newRow("stray bytes after every reply")
            << none << 0 << QByteArray::fromHex("A5A5") << QByteArray::fromHex("A5A5") << 0 << true
            << 1;
        // The rest of a late reply comes after a pause longer than the few
        // byte times a read waits when the exchange before went through.
        QTest::newRow("page 2 late once, replies in bursts")
            << none << 1 << none << none << 11 << true << 2;
        QTest::newRow("replies in bursts") << none << 0 << none << none << 11 << true << 1;
    }
    void fakeBoard() {
        QFETCH(QByteArray, stale);
        QFETCH(int, lateReplies);
        QFETCH(QByteArray, afterOk);
        QFETCH(QByteArray, afterRead);
        QFETCH(int, burst);
        QFETCH(bool, ok);
        QFETCH(int, page2Reads);
        FakeRig rig;
        rig.board.readReplyBurst = std::size_t(burst);
        const Records recs = sequence(16);
        rig.board.afterWriteReply = vec(afterOk);
        QCOMPARE(uploadTable(rig.link, tableOf(recs), true).result, UploadOutcome::Ok);

        if (!stale.isEmpty()) rig.port->feed(vec(stale));
        rig.board.lateReads[2] = lateReplies;
        rig.board.afterReadReply = vec(afterRead);
        const DownloadResult down = downloadImage(rig.link);

        QCOMPARE(down.ok, ok);
        QVERIFY(isPrefixOf(down.records, recs));
        // Pages 0 and 1 hold six whole records; the seventh needs page 2.
        QCOMPARE(down.records.size(), ok ? recs.size() : std::size_t(6));
        QCOMPARE(down.loopFlag, std::optional(true));
        QCOMPARE(readsOf(rig.board.readRequests, 0), 1);
        QCOMPARE(readsOf(rig.board.readRequests, 2), page2Reads);
    }

    // The same through the real serial code and a real line. Six records
    // take two pages up and three down, which keeps each row short.
    void simBoard_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("page0Reads");
        QTest::newRow("1 trailing byte") << QStringList{"--trailing", "1"} << true << 1;
        QTest::newRow("3 trailing bytes") << QStringList{"--trailing", "3"} << true << 1;
        QTest::newRow("first read reply late")
            << QStringList{"--late-reply", "200", "--late-replies", "1"} << true << 2;
        QTest::newRow("every read reply late") << QStringList{"--late-reply", "200"} << false << 4;
        // At the real line's pace the stray bytes trickle in one by one,
        // 2.3 ms apart, behind the reply the host has just taken.
        QTest::newRow("3 trailing bytes at 4800 baud")
            << QStringList{"--trailing", "3", "--baud", "4800"} << true << 1;
        QTest::newRow("first read reply late at 4800 baud")
            << QStringList{"--late-reply", "200", "--late-replies", "1", "--baud", "4800"} << true
            << 2;
    }
    void simBoard() {
        QFETCH(QStringList, faults);
        QFETCH(bool, ok);
        QFETCH(int, page0Reads);
        const QString log = dir_.filePath(QString("%1.log").arg(QTest::currentDataTag()));
        SimProcess sim(faults + QStringList{"--log", log});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        SerialLink link(pacer_);
        OpenFailure why;
        QVERIFY2(link.open(openQtSerialPort, sim.device(), why), why.systemText.c_str());

        const Records recs = sequence(6);
        const UploadResult up = uploadTable(link, tableOf(recs), false);
        QCOMPARE(up.result, UploadOutcome::Ok);
        QCOMPARE(up.pagesWritten, 2);
        const DownloadResult down = downloadImage(link);
        link.close();

        QCOMPARE(down.ok, ok);
        QCOMPARE(down.records, ok ? recs : Records{});
        const QStringList events = SimProcess::logEvents(log);
        QCOMPARE(events.filter(QRegularExpression("^read page=0$")).size(), page0Reads);
        QCOMPARE(events.filter(QRegularExpression("^read page=[12]$")).size(), ok ? 2 : 0);
        QVERIFY(events.filter(QRegularExpression("^(reject|discard|noise)")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(DownloadLeftoverBytesTest)
#include "test_download_leftover_bytes.moc"
