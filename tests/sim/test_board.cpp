// The virtual board's behaviour byte for byte, on a clock the test sets and
// with its replies and log caught in memory: what the serial tests rely on it
// to decode and answer, and what a view can read. Its faults: test_board_faults.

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

class BoardTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row pairs raw line bytes with the exact event lines the board logs for them, in order.
    void decodesLine_data() {
        QTest::addColumn<Bytes>("input");
        QTest::addColumn<QStringList>("expected");

        const QString v150 = "v=150,150,150,150,150,150,150,150";
        const Bytes start = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
        // 150 halves to 75, 0x4B; the seven later bytes carry bit 7 as 0xCB; 0x4B XORed with seven
        // 0xCB gives 0x80. This pins frameFor to the board's format before any row relies on it.
        QCOMPARE(start, Bytes({0x4B, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0x80}));

        QTest::newRow("start positions")
            << start << QStringList{"frame 4B CB CB CB CB CB CB CB 80 " + v150};
        QTest::newRow("mixed values")
            << frameFor({90, 100, 110, 120, 150, 180, 200, 220})
            << QStringList{"frame 2D B2 B7 BC CB DA E4 EE 8F v=90,100,110,120,150,180,200,220"};
        // 255 halves to 0x7F, sent as 0xFF from the second byte on, and decodes back as 254, so
        // odd values lose their low bit. The four 0xFF cancel in the check and three 0x80 leave
        // 0x80.
        QTest::newRow("extremes 0 and 255")
            << frameFor({0, 255, 0, 255, 0, 255, 0, 255})
            << QStringList{"frame 00 FF 80 FF 80 FF 80 FF 80 v=0,254,0,254,0,254,0,254"};
        // 138 halves to 0x45, the "E" that opens a command: the next byte has
        // bit 7 set, so it is still a frame.
        QTest::newRow("frame starting with E")
            << frameFor({138, 150, 150, 150, 150, 150, 150, 150})
            << QStringList{"frame 45 CB CB CB CB CB CB CB 8E v=138,150,150,150,150,150,150,150"};

        Bytes badXor = start;
        // Flipping the low bit of the check turns 0x80 into 0x81, so only the XOR test can fail.
        badXor[8] ^= 0x01;
        QTest::newRow("wrong check")
            << badXor << QStringList{"reject frame reason=xor count=1 bytes=4BCBCBCBCBCBCBCB81"};

        // The start frame's 0x4B lacks bit 7, so it begins a new frame and ends the three bytes
        // before it as short.
        QTest::newRow("resync after lost bytes")
            << joined({0x4B, 0xCB, 0xCB}, start)
            << QStringList{"reject frame reason=short count=1 bytes=4BCBCB",
                           "frame 4B CB CB CB CB CB CB CB 80 " + v150};

        // 0xFF and 0x80 both have bit 7 set but follow no frame start, so each is logged alone as
        // noise.
        QTest::newRow("noise before a frame")
            << joined({0xFF, 0x80}, start)
            << QStringList{"noise byte=FF", "noise byte=80",
                           "frame 4B CB CB CB CB CB CB CB 80 " + v150};

        // The count rises across reasons: the XOR reject is 1, the short 0x10 0x90 cut off by 0x4B
        // is 2.
        QTest::newRow("rejections are counted")
            << joined(joined(badXor, {0x10, 0x90}), start)
            << QStringList{"reject frame reason=xor count=1 bytes=4BCBCBCBCBCBCBCB81",
                           "reject frame reason=short count=2 bytes=1090",
                           "frame 4B CB CB CB CB CB CB CB 80 " + v150};

        Bytes badCommand = readRequest(3);
        // Byte 4 is the check, so the page bytes still decode and the event names page 3.
        badCommand[4] ^= 0x40;
        QTest::newRow("command with wrong check")
            << badCommand
            << QStringList{"reject command reason=xor page=3 count=1 bytes=" + hexOf(badCommand)};
        // 512 is one past the last page served, 511. Its check is 0x45 ^ 0x52 ^ 0x02 ^ 0x00 =
        // 0x15.
        QTest::newRow("read of page 512")
            << readRequest(512)
            << QStringList{"reject command reason=page page=512 count=1 bytes=4552020015"};
        QTest::newRow("write of page 600")
            << writeRequest(600, pattern(1))
            << QStringList{"reject command reason=page page=600 count=1 bytes=" +
                           hexOf(writeRequest(600, pattern(1)))};
        // Frame and command rejects keep separate counts: the command count restarts at 1 after a
        // frame reject and reaches 2 at page 513, check 0x14.
        QTest::newRow("commands rejected are counted apart from frames")
            << joined(joined(badXor, readRequest(512)), readRequest(513))
            << QStringList{"reject frame reason=xor count=1 bytes=4BCBCBCBCBCBCBCB81",
                           "reject command reason=page page=512 count=1 bytes=4552020015",
                           "reject command reason=page page=513 count=2 bytes=4552020114"};
    }

    // Exactly the listed events and no reply; then a read of page 0 as a
    // marker is answered as usual, so the board is still in step.
    void decodesLine() {
        // A bad or rejected input must leave nothing on the line. The read of page 0 afterwards
        // shows that the decoder is not left mid-message.
        QFETCH(Bytes, input);
        QFETCH(QStringList, expected);
        BoardRig rig;
        rig.send(input);
        QCOMPARE(rig.out.takeEvents(), expected);
        QCOMPARE(rig.out.takeLine(), Bytes{});
        rig.send(readRequest(0));
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));
        QCOMPARE(rig.out.takeEvents(),
                 (QStringList{"read page=0", replyEvent(readReply(kBlankPage))}));
    }

    void servesPages_data() {
        // Page 300 is 0x012C, so its high byte is nonzero and both address bytes are tested.
        QTest::addColumn<int>("page");
        QTest::newRow("first") << 0;
        QTest::newRow("high byte 1") << 300;
        QTest::newRow("last") << 511;
    }
    void servesPages() {
        QFETCH(int, page);
        BoardRig rig;
        rig.send(readRequest(page));
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));  // a new chip is blank
        rig.send(writeRequest(page, pattern(page)));
        QCOMPARE(rig.out.takeLine(), kWriteReply);
        rig.send(readRequest(page));
        QCOMPARE(rig.out.takeLine(), readReply(pattern(page)));
        // The page next to the written one must stay blank, so the 32 bytes went to one page only.
        const int neighbour = page > 0 ? page - 1 : page + 1;
        rig.send(readRequest(neighbour));
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));
        // The store itself must hold the bytes, not just the reply.
        QCOMPARE(bytesOf(rig.board.eeprom().page(std::size_t(page))), pattern(page));
    }

    void logsRequestsAndReplies() {
        BoardRig rig;
        // Each event takes the time passed to send, so the reply is stamped with its request's
        // time.
        rig.send(writeRequest(3, pattern(3)), 1.5);
        rig.send(readRequest(3), 2.5);
        QCOMPARE(rig.out.events, (QStringList{"write page=3 data=" + hexOf(pattern(3)), kReplyOk,
                                              "read page=3", replyEvent(readReply(pattern(3)))}));
        QCOMPARE(rig.out.times, (std::vector<double>{1.5, 1.5, 2.5, 2.5}));
        QCOMPARE(rig.out.line, joined(kWriteReply, readReply(pattern(3))));
    }

    // A request cut off by a pause is dropped; the next one is read afresh
    // instead of being swallowed into the stale one.
    void dropsStalledMessages() {
        BoardRig rig;
        rig.send({'E', 'R', 0x00}, 0);
        // A pause of 0.25 s is not yet a stall; by 0.5 s the three bytes are discarded.
        rig.board.idle(0.25);
        QCOMPARE(rig.out.events, QStringList{});
        rig.board.idle(0.5);
        QCOMPARE(rig.out.takeEvents(), QStringList{"discard command reason=stall bytes=455200"});
        // The next read is decoded from its own first byte.
        rig.send(readRequest(5), 0.625);
        QCOMPARE(rig.out.takeLine(), readReply(kBlankPage));
        QCOMPARE(rig.out.takeEvents().first(), QString("read page=5"));

        const Bytes start = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
        // The clock is checked when bytes arrive, so the 0.5 s gap before the second part ends the
        // first three bytes.
        rig.send(Bytes(start.begin(), start.begin() + 3), 1);
        rig.send(Bytes(start.begin() + 3, start.end()), 1.5);  // no look at the clock between
        const QStringList events = rig.out.takeEvents();
        QCOMPARE(events.first(), QString("discard frame reason=stall bytes=4BCBCB"));
        // The six bytes left, five 0xCB and the check 0x80, all have bit 7 set and no frame start,
        // so each is noise.
        QCOMPARE(events.filter("noise").size(), 6);
        QCOMPARE(events.filter("frame").size(), 1);  // the discard alone
        QVERIFY(!rig.board.lastFrame());
        // A stalled frame counts as malformed.
        QCOMPARE(rig.board.counters().framesMalformed, 1u);
    }

    void failedEepromWriteIsNotConfirmed() {
        QTemporaryDir dir;
        // The directory "gone" does not exist, so storing the written page fails.
        const std::string file = dir.filePath("gone/image.bin").toStdString();
        BoardRig rig({}, file);
        rig.send(writeRequest(6, pattern(6)), 3);
        // A write that was not stored gets no "OK".
        QCOMPARE(rig.out.takeLine(), Bytes{});
        QCOMPARE(rig.out.failures.size(), 1);
        QVERIFY2(rig.out.failures[0].contains("gone"), qPrintable(rig.out.failures[0]));
        QCOMPARE(rig.out.events.last(), "error eeprom " + rig.out.failures[0]);
        // Neither the counter nor the written-pages set records a failed write.
        QCOMPARE(rig.board.counters().pageWrites, 0u);
        QVERIFY(rig.board.pagesWritten().none());
    }

    void replyTheLineWouldNotTakeIsLogged() {
        BoardRig rig;
        // Only 10 of the 35 reply bytes (2 header, 32 data, 1 check) fit on the line.
        rig.out.lineRoom = 10;
        rig.send(readRequest(0));
        const Bytes reply = readReply(kBlankPage);
        QCOMPARE(rig.out.takeLine(), Bytes(reply.begin(), reply.begin() + 10));
        QCOMPARE(rig.out.events.last(), QString("error reply-lost sent=10"));
        rig.out.lineRoom = 100;
        rig.send(writeRequest(0, pattern(0)));
        QCOMPARE(rig.out.takeLine(), kWriteReply);
        // The cut read reply is not counted; only the write's "OK" is.
        QCOMPARE(rig.board.counters().repliesSent, 1u);
    }

    // What a live view of the board shows.
    void countsWhatItSeesAndDoes() {
        // The first read that arrives is dropped.
        BoardRig rig(BoardFaults{.dropReads = 1});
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
        // A dropped read still sets the last page.
        QCOMPARE(rig.board.lastPage(), std::optional(1));
        rig.send(readRequest(1), 0.06);
        // A refused page number leaves the last page at 1.
        rig.send(readRequest(600), 0.065);  // refused: no page it could have exchanged
        QCOMPARE(rig.board.lastPage(), std::optional(1));
        rig.send(writeRequest(5, pattern(5)), 0.07);
        rig.send(writeRequest(300, pattern(300)), 0.08);
        rig.send(writeRequest(5, pattern(6)), 0.09);
        rig.send({0x4B, 0xCB}, 0.1);
        // The idle call stalls the final two bytes into a third malformed frame, after the bad
        // check and the frame cut short at 0.02.
        rig.board.idle(1);  // stalls

        // Reads count the dropped one too. Writes count page 5 twice and page 300 once. The four
        // replies are one read and three writes.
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
        // Two writes to page 5 mark one page, so two are set.
        QCOMPARE(rig.board.pagesWritten().count(), std::size_t(2));
        QVERIFY(rig.board.pagesWritten().test(5));
        QVERIFY(rig.board.pagesWritten().test(300));
        QCOMPARE(rig.board.lastPage(), std::optional(5));
        // The later write to page 5 replaces the earlier one.
        QCOMPARE(bytesOf(rig.board.eeprom().page(5)), pattern(6));
        // Page 300 starts at byte 300 × 32 = 9600 of the flat image.
        QCOMPARE(rig.board.eeprom().bytes()[300 * 32], pattern(300)[0]);
    }
};

QTEST_GUILESS_MAIN(BoardTest)
#include "test_board.moc"
