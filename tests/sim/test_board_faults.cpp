// Every fault the virtual board can make, byte for byte on a clock the test
// sets: switched on at start or while it runs, and the late replies' order.

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board_test_support.h"
#include "line_bytes.h"
#include "sim/board.h"

using namespace velmora::test;
using velmora::sim::Board;
using velmora::sim::BoardCounters;
using velmora::sim::BoardFaults;
using velmora::sim::BoardOutput;
using velmora::sim::EepromStore;
using velmora::sim::FrameValues;

Q_DECLARE_METATYPE(BoardFaults)

class BoardFaultsTest : public QObject {
    Q_OBJECT

  private slots:
    void injectsFaults_data() {
        QTest::addColumn<BoardFaults>("faults");
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("reply");
        QTest::addColumn<QStringList>("faultEvents");

        const Bytes good = readReply(kBlankPage);
        Bytes badRead = good;
        badRead.back() ^= 0xFF;
        const Bytes shortRead(good.begin(), good.end() - 1);
        const Bytes write = writeRequest(1, pattern(1));

        QTest::newRow("no reply, read") << BoardFaults{.noReply = true} << readRequest(1) << Bytes{}
                                        << QStringList{"fault no-reply"};
        QTest::newRow("no reply, write")
            << BoardFaults{.noReply = true} << write << Bytes{} << QStringList{"fault no-reply"};
        QTest::newRow("bad check, read") << BoardFaults{.badCheck = true} << readRequest(1)
                                         << badRead << QStringList{"fault bad-check"};
        QTest::newRow("bad check, write")
            << BoardFaults{.badCheck = true} << write << Bytes{0x4F, 0x4B, 0xFB}
            << QStringList{"fault bad-check"};
        QTest::newRow("short, read") << BoardFaults{.shortReply = true} << readRequest(1)
                                     << shortRead << QStringList{"fault short-reply"};
        QTest::newRow("short, write") << BoardFaults{.shortReply = true} << write
                                      << Bytes{0x4F, 0x4B} << QStringList{"fault short-reply"};
        QTest::newRow("stray, read")
            << BoardFaults{.stray = 2} << readRequest(1) << joined({0xA5, 0xA5}, good)
            << QStringList{"fault stray n=2"};
        QTest::newRow("stray, write")
            << BoardFaults{.stray = 1} << write << Bytes{0xA5, 0x4F, 0x4B, 0x04}
            << QStringList{"fault stray n=1"};
        QTest::newRow("trailing, read")
            << BoardFaults{.trailing = 2} << readRequest(1) << joined(good, {0x5A, 0x5A})
            << QStringList{"fault trailing n=2"};
        QTest::newRow("trailing, write")
            << BoardFaults{.trailing = 1} << write << Bytes{0x4F, 0x4B, 0x04, 0x5A}
            << QStringList{"fault trailing n=1"};
        // The check is spoilt before the reply is cut, and the extra bytes
        // go around what is left.
        QTest::newRow("all of them, write")
            << BoardFaults{.badCheck = true, .shortReply = true, .stray = 1, .trailing = 2} << write
            << Bytes{0xA5, 0x4F, 0x4B, 0x5A, 0x5A}
            << QStringList{"fault bad-check", "fault short-reply", "fault stray n=1",
                           "fault trailing n=2"};
        QTest::newRow("late reads spare writes")
            << BoardFaults{.lateReplyMs = 5000} << write << kWriteReply << QStringList{};
        QTest::newRow("dropped reads spare writes")
            << BoardFaults{.dropReads = 5} << write << kWriteReply << QStringList{};
        QTest::newRow("no fault") << BoardFaults{} << readRequest(1) << good << QStringList{};
    }

    void injectsFaults() {
        QFETCH(BoardFaults, faults);
        QFETCH(Bytes, request);
        QFETCH(Bytes, reply);
        QFETCH(QStringList, faultEvents);
        BoardRig rig(faults);
        rig.send(request);
        QCOMPARE(rig.out.takeLine(), reply);
        QCOMPARE(rig.out.events.filter("fault"), faultEvents);
        QCOMPARE(rig.board.repliesWaiting(), 0u);
        // A fault spoils the reply, never the memory.
        if (request[1] == 'W') QCOMPARE(bytesOf(rig.board.eeprom().page(1)), pattern(1));
    }

    // The switches take effect from the next request, whatever came before.
    void faultsChangeWhileRunning() {
        BoardRig rig(BoardFaults{.noReply = true});
        rig.send(writeRequest(4, pattern(4)));
        QCOMPARE(rig.out.takeLine(), Bytes{});

        rig.board.setFaults({});
        rig.send(readRequest(4));
        QCOMPARE(rig.out.takeLine(), readReply(pattern(4)));  // stored all the same

        BoardFaults faults = rig.board.faults();
        faults.badCheck = true;
        rig.board.setFaults(faults);
        QCOMPARE(rig.board.faults(), faults);
        rig.send(readRequest(4));
        Bytes bad = readReply(pattern(4));
        bad.back() ^= 0xFF;
        QCOMPARE(rig.out.takeLine(), bad);

        faults.badCheck = false;
        faults.dropReads = 1;
        rig.board.setFaults(faults);
        rig.send(readRequest(4));
        QCOMPARE(rig.out.takeLine(), Bytes{});
        rig.send(readRequest(4));
        QCOMPARE(rig.out.takeLine(), readReply(pattern(4)));
    }

    void dropsOnlyTheFirstReads() {
        BoardRig rig(BoardFaults{.dropReads = 2});
        for (int i = 0; i < 2; ++i) {
            rig.send(readRequest(i));
            QCOMPARE(rig.out.takeLine(), Bytes{});
            QCOMPARE(rig.board.faults().dropReads, long(1 - i));  // the count left shows
        }
        for (int i = 0; i < 2; ++i) {
            rig.send(readRequest(i));
            QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));
        }
        QCOMPARE(rig.out.events.filter("fault"),
                 (QStringList{"fault drop-read page=0 left=1", "fault drop-read page=1 left=0"}));
    }

    // A late reply is held back while the board goes on serving the line: a
    // write that comes meanwhile is stored at once, but its "OK" waits behind
    // the read reply. Only the first N reads are late.
    void holdsBackLateReplies() {
        BoardRig rig(BoardFaults{.lateReplyMs = 500, .lateReplies = 1});
        const double t0 = 8;
        rig.send(readRequest(1), t0);
        rig.send(writeRequest(2, pattern(2)), t0 + 0.125);
        QVERIFY(rig.out.events.contains("write page=2 data=" + hexOf(pattern(2))));
        QCOMPARE(bytesOf(rig.board.eeprom().page(2)), pattern(2));
        QCOMPARE(rig.board.repliesWaiting(), 2u);

        rig.board.idle(t0 + 0.25);
        QCOMPARE(rig.out.takeLine(), Bytes{});  // the write came and went: still nothing
        QCOMPARE(rig.board.secondsToNextReply(t0 + 0.25, 1.0), 0.25);
        QCOMPARE(rig.board.secondsToNextReply(t0 + 0.25, 0.05), 0.05);
        rig.board.idle(t0 + 0.5);
        QCOMPARE(rig.out.takeLine(), joined(readReply(kBlankPage), kWriteReply));
        QCOMPARE(rig.board.repliesWaiting(), 0u);
        QCOMPARE(rig.out.times.back(), t0 + 0.5);  // logged when it left, not when it was made

        rig.send(readRequest(2), t0 + 0.625);
        QCOMPARE(rig.out.takeLine(), readReply(pattern(2)));
        QCOMPARE(rig.out.events.filter("fault"),
                 QStringList{"fault late-reply page=1 ms=500 left=0"});
        QCOMPARE(rig.board.faults().lateReplies, 0L);
    }

    // Every read late: each reply leaves at its own due time, in the order
    // of the requests, and not a moment before.
    void releasesLateRepliesInOrderAtTheirTime() {
        BoardRig rig(BoardFaults{.lateReplyMs = 250});
        rig.send(readRequest(1), 0);
        rig.send(readRequest(2), 0.125);
        QCOMPARE(rig.board.secondsToNextReply(0.125, 1.0), 0.125);
        rig.board.idle(std::nextafter(0.25, 0.0));
        QCOMPARE(rig.out.line, Bytes{});
        rig.board.idle(0.25);
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));
        QCOMPARE(rig.board.secondsToNextReply(0.25, 1.0), 0.125);
        rig.board.idle(std::nextafter(0.375, 0.0));
        QCOMPARE(rig.out.line, Bytes{});
        rig.board.idle(0.375);
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));
        QCOMPARE(rig.out.events.filter("fault"),
                 (QStringList{"fault late-reply page=1 ms=250", "fault late-reply page=2 ms=250"}));
        QCOMPARE(rig.board.secondsToNextReply(0.375, 0.05), 0.05);  // nothing waits
    }

    // A prompt reply queued behind a late one waits for it, as one serial
    // line could not carry them the other way round.
    void promptReplyWaitsBehindALateOne() {
        BoardRig rig(BoardFaults{.lateReplyMs = 500, .lateReplies = 1});
        rig.send(readRequest(1), 0);
        rig.send(readRequest(2), 0.25);  // not late itself
        rig.board.idle(0.375);
        QCOMPARE(rig.out.line, Bytes{});
        rig.board.idle(0.5);
        QCOMPARE(rig.out.takeLine(), joined(readReply(kBlankPage), readReply(kBlankPage)));
    }
};

QTEST_GUILESS_MAIN(BoardFaultsTest)
#include "test_board_faults.moc"
