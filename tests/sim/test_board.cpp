// The virtual board's behaviour byte for byte, on a clock the test sets and
// with its replies and log caught in memory: what the serial tests rely on it
// to decode and answer, every fault it can make, and what a view can read.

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

namespace {

// What the board put out: the bytes on the line, and its log.
class RecordedOutput : public BoardOutput {
  public:
    Bytes line;
    QStringList events;         // without their times
    std::vector<double> times;  // the time of each event
    QStringList failures;
    // How many more bytes the line takes before it stops taking any.
    std::size_t lineRoom = std::numeric_limits<std::size_t>::max();

    std::size_t send(std::span<const std::uint8_t> bytes) override {
        const std::size_t n = std::min(bytes.size(), lineRoom);
        line.insert(line.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        lineRoom -= n;
        return n;
    }
    void log(double now, const std::string& event) override {
        events << QString::fromStdString(event);
        times.push_back(now);
    }
    void fail(const std::string& why) override { failures << QString::fromStdString(why); }

    Bytes takeLine() { return std::exchange(line, {}); }
    QStringList takeEvents() {
        times.clear();
        return std::exchange(events, {});
    }
};

// A board with its EEPROM in memory, as the tests drive it.
struct Rig {
    explicit Rig(const BoardFaults& faults = {}, const std::string& eepromFile = {})
        : eeprom(eepromFile), board(eeprom, out, faults) {
        std::string why;
        eeprom.load(why);
    }
    void send(const Bytes& bytes, double now = 0) { board.receive(bytes, now); }

    EepromStore eeprom;
    RecordedOutput out;
    Board board;
};

Bytes bytesOf(const EepromStore::Page& p) {
    return Bytes(p.begin(), p.end());
}

const QString kReplyOk = "reply bytes=4F4B04";

QString replyEvent(const Bytes& bytes) {
    return "reply bytes=" + hexOf(bytes);
}

}  // namespace

class BoardTest : public QObject {
    Q_OBJECT

  private slots:
    void decodesLine_data() {
        QTest::addColumn<Bytes>("input");
        QTest::addColumn<QStringList>("expected");

        const QString v150 = "v=150,150,150,150,150,150,150,150";
        const Bytes start = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
        QCOMPARE(start, Bytes({0x4B, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0x80}));

        QTest::newRow("start positions")
            << start << QStringList{"frame 4B CB CB CB CB CB CB CB 80 " + v150};
        QTest::newRow("mixed values")
            << frameFor({90, 100, 110, 120, 150, 180, 200, 220})
            << QStringList{"frame 2D B2 B7 BC CB DA E4 EE 8F v=90,100,110,120,150,180,200,220"};
        QTest::newRow("extremes 0 and 255")
            << frameFor({0, 255, 0, 255, 0, 255, 0, 255})
            << QStringList{"frame 00 FF 80 FF 80 FF 80 FF 80 v=0,254,0,254,0,254,0,254"};
        // 138 halves to 0x45, the "E" that opens a command: the next byte has
        // bit 7 set, so it is still a frame.
        QTest::newRow("frame starting with E")
            << frameFor({138, 150, 150, 150, 150, 150, 150, 150})
            << QStringList{"frame 45 CB CB CB CB CB CB CB 8E v=138,150,150,150,150,150,150,150"};

        Bytes badXor = start;
        badXor[8] ^= 0x01;
        QTest::newRow("wrong check")
            << badXor << QStringList{"reject frame reason=xor count=1 bytes=4BCBCBCBCBCBCBCB81"};

        QTest::newRow("resync after lost bytes")
            << joined({0x4B, 0xCB, 0xCB}, start)
            << QStringList{"reject frame reason=short count=1 bytes=4BCBCB",
                           "frame 4B CB CB CB CB CB CB CB 80 " + v150};

        QTest::newRow("noise before a frame")
            << joined({0xFF, 0x80}, start)
            << QStringList{"noise byte=FF", "noise byte=80",
                           "frame 4B CB CB CB CB CB CB CB 80 " + v150};

        QTest::newRow("rejections are counted")
            << joined(joined(badXor, {0x10, 0x90}), start)
            << QStringList{"reject frame reason=xor count=1 bytes=4BCBCBCBCBCBCBCB81",
                           "reject frame reason=short count=2 bytes=1090",
                           "frame 4B CB CB CB CB CB CB CB 80 " + v150};

        Bytes badCommand = readRequest(3);
        badCommand[4] ^= 0x40;
        QTest::newRow("command with wrong check")
            << badCommand
            << QStringList{"reject command reason=xor page=3 count=1 bytes=" + hexOf(badCommand)};
        QTest::newRow("read of page 512")
            << readRequest(512)
            << QStringList{"reject command reason=page page=512 count=1 bytes=4552020015"};
        QTest::newRow("write of page 600")
            << writeRequest(600, pattern(1))
            << QStringList{"reject command reason=page page=600 count=1 bytes=" +
                           hexOf(writeRequest(600, pattern(1)))};
        QTest::newRow("commands rejected are counted apart from frames")
            << joined(joined(badXor, readRequest(512)), readRequest(513))
            << QStringList{"reject frame reason=xor count=1 bytes=4BCBCBCBCBCBCBCB81",
                           "reject command reason=page page=512 count=1 bytes=4552020015",
                           "reject command reason=page page=513 count=2 bytes=4552020114"};
    }

    // Exactly the listed events and no reply; then a read of page 0 as a
    // marker is answered as usual, so the board is still in step.
    void decodesLine() {
        QFETCH(Bytes, input);
        QFETCH(QStringList, expected);
        Rig rig;
        rig.send(input);
        QCOMPARE(rig.out.takeEvents(), expected);
        QCOMPARE(rig.out.takeLine(), Bytes{});
        rig.send(readRequest(0));
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));
        QCOMPARE(rig.out.takeEvents(),
                 (QStringList{"read page=0", replyEvent(readReply(kBlankPage))}));
    }

    void servesPages_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("first") << 0;
        QTest::newRow("high byte 1") << 300;
        QTest::newRow("last") << 511;
    }
    void servesPages() {
        QFETCH(int, page);
        Rig rig;
        rig.send(readRequest(page));
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));  // a new chip is blank
        rig.send(writeRequest(page, pattern(page)));
        QCOMPARE(rig.out.takeLine(), kWriteReply);
        rig.send(readRequest(page));
        QCOMPARE(rig.out.takeLine(), readReply(pattern(page)));
        const int neighbour = page > 0 ? page - 1 : page + 1;
        rig.send(readRequest(neighbour));
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));
        QCOMPARE(bytesOf(rig.board.eeprom().page(std::size_t(page))), pattern(page));
    }

    void logsRequestsAndReplies() {
        Rig rig;
        rig.send(writeRequest(3, pattern(3)), 1.5);
        rig.send(readRequest(3), 2.5);
        QCOMPARE(rig.out.events, (QStringList{"write page=3 data=" + hexOf(pattern(3)), kReplyOk,
                                              "read page=3", replyEvent(readReply(pattern(3)))}));
        QCOMPARE(rig.out.times, (std::vector<double>{1.5, 1.5, 2.5, 2.5}));
        QCOMPARE(rig.out.line, joined(kWriteReply, readReply(pattern(3))));
    }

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
        Rig rig(faults);
        rig.send(request);
        QCOMPARE(rig.out.takeLine(), reply);
        QCOMPARE(rig.out.events.filter("fault"), faultEvents);
        QCOMPARE(rig.board.repliesWaiting(), 0u);
        // A fault spoils the reply, never the memory.
        if (request[1] == 'W') QCOMPARE(bytesOf(rig.board.eeprom().page(1)), pattern(1));
    }

    // The switches take effect from the next request, whatever came before.
    void faultsChangeWhileRunning() {
        Rig rig(BoardFaults{.noReply = true});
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
        Rig rig(BoardFaults{.dropReads = 2});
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
        Rig rig(BoardFaults{.lateReplyMs = 500, .lateReplies = 1});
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
        Rig rig(BoardFaults{.lateReplyMs = 250});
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
        Rig rig(BoardFaults{.lateReplyMs = 500, .lateReplies = 1});
        rig.send(readRequest(1), 0);
        rig.send(readRequest(2), 0.25);  // not late itself
        rig.board.idle(0.375);
        QCOMPARE(rig.out.line, Bytes{});
        rig.board.idle(0.5);
        QCOMPARE(rig.out.takeLine(), joined(readReply(kBlankPage), readReply(kBlankPage)));
    }

    // A request cut off by a pause is dropped; the next one is read afresh
    // instead of being swallowed into the stale one.
    void dropsStalledMessages() {
        Rig rig;
        rig.send({'E', 'R', 0x00}, 0);
        rig.board.idle(0.25);
        QCOMPARE(rig.out.events, QStringList{});
        rig.board.idle(0.5);
        QCOMPARE(rig.out.takeEvents(), QStringList{"discard command reason=stall bytes=455200"});
        rig.send(readRequest(5), 0.625);
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));
        QCOMPARE(rig.out.takeEvents().first(), QString("read page=5"));

        const Bytes start = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
        rig.send(Bytes(start.begin(), start.begin() + 3), 1);
        rig.send(Bytes(start.begin() + 3, start.end()), 1.5);  // no look at the clock between
        const QStringList events = rig.out.takeEvents();
        QCOMPARE(events.first(), QString("discard frame reason=stall bytes=4BCBCB"));
        QCOMPARE(events.filter("noise").size(), 6);
        QCOMPARE(events.filter("frame").size(), 1);  // the discard alone
        QVERIFY(!rig.board.lastFrame());
        QCOMPARE(rig.board.counters().framesMalformed, 1u);
    }

    void failedEepromWriteIsNotConfirmed() {
        QTemporaryDir dir;
        const std::string file = dir.filePath("gone/image.bin").toStdString();
        Rig rig({}, file);
        rig.send(writeRequest(6, pattern(6)), 3);
        QCOMPARE(rig.out.takeLine(), Bytes{});
        QCOMPARE(rig.out.failures.size(), 1);
        QVERIFY2(rig.out.failures[0].contains("gone"), qPrintable(rig.out.failures[0]));
        QCOMPARE(rig.out.events.last(), "error eeprom " + rig.out.failures[0]);
        QCOMPARE(rig.board.counters().pageWrites, 0u);
        QVERIFY(rig.board.pagesWritten().none());
    }

    void replyTheLineWouldNotTakeIsLogged() {
        Rig rig;
        rig.out.lineRoom = 10;
        rig.send(readRequest(0));
        const Bytes reply = readReply(kBlankPage);
        QCOMPARE(rig.out.takeLine(), Bytes(reply.begin(), reply.begin() + 10));
        QCOMPARE(rig.out.events.last(), QString("error reply-lost sent=10"));
        rig.out.lineRoom = 100;
        rig.send(writeRequest(0, pattern(0)));
        QCOMPARE(rig.out.takeLine(), kWriteReply);
        QCOMPARE(rig.board.counters().repliesSent, 1u);
    }

    // What a live view of the board shows.
    void countsWhatItSeesAndDoes() {
        Rig rig(BoardFaults{.dropReads = 1});
        QCOMPARE(rig.board.counters(), BoardCounters{});
        QVERIFY(!rig.board.lastFrame());
        QVERIFY(!rig.board.lastPage());

        const Bytes first = frameFor({90, 100, 110, 120, 150, 180, 200, 220});
        Bytes badFrame = first;
        badFrame[8] ^= 0x01;
        const Bytes last = frameFor({138, 150, 150, 150, 150, 150, 150, 200});
        rig.send(first, 0);
        rig.send(badFrame, 0.01);
        rig.send({0x4B, 0xCB}, 0.02);  // cut short by the next frame
        rig.send(last, 0.03);
        rig.send(readRequest(512), 0.04);
        rig.send(readRequest(1), 0.05);  // dropped
        QCOMPARE(rig.board.lastPage(), std::optional(1));
        rig.send(readRequest(1), 0.06);
        rig.send(readRequest(600), 0.065);  // refused: no page it could have exchanged
        QCOMPARE(rig.board.lastPage(), std::optional(1));
        rig.send(writeRequest(5, pattern(5)), 0.07);
        rig.send(writeRequest(300, pattern(300)), 0.08);
        rig.send(writeRequest(5, pattern(6)), 0.09);
        rig.send({0x4B, 0xCB}, 0.1);
        rig.board.idle(1);  // stalls

        BoardCounters expected;
        expected.framesReceived = 2;
        expected.framesMalformed = 3;
        expected.commandsRejected = 2;
        expected.pageReads = 2;
        expected.pageWrites = 3;
        expected.repliesSent = 4;
        QCOMPARE(rig.board.counters(), expected);
        QVERIFY(rig.board.lastFrame());
        QCOMPARE(*rig.board.lastFrame(), (FrameValues{138, 150, 150, 150, 150, 150, 150, 200}));
        QCOMPARE(rig.board.pagesWritten().count(), std::size_t(2));
        QVERIFY(rig.board.pagesWritten().test(5));
        QVERIFY(rig.board.pagesWritten().test(300));
        QCOMPARE(rig.board.lastPage(), std::optional(5));
        QCOMPARE(bytesOf(rig.board.eeprom().page(5)), pattern(6));
        QCOMPARE(rig.board.eeprom().bytes()[300 * 32], pattern(300)[0]);
    }
};

QTEST_GUILESS_MAIN(BoardTest)
#include "test_board.moc"
