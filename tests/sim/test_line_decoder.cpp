// How the virtual board splits the host's bytes into frames and page
// commands, on a clock the test sets: stalls are a matter of the times given.

#include <QTest>
#include <vector>

#include "line_bytes.h"
#include "sim/line_decoder.h"

using namespace velmora::test;
using velmora::sim::FrameValues;
using velmora::sim::LineDecoder;
using velmora::sim::LineEvent;

Q_DECLARE_METATYPE(FrameValues)

namespace {

using Events = std::vector<LineEvent>;

// Feeds every byte at time `now` and returns what they completed.
Events feed(LineDecoder& decoder, const Bytes& bytes, double now = 0) {
    Events out;
    for (auto b : bytes) decoder.feed(b, now, out);
    return out;
}

// The kinds of the events in order, as letters: F frame, R read, W write,
// X reject, D discard, N noise.
QString kindsOf(const Events& events) {
    QString s;
    for (const auto& e : events) s += "FRWXDN"[int(e.kind)];
    return s;
}

const Bytes kStart = frameFor({150, 150, 150, 150, 150, 150, 150, 150});

}  // namespace

class LineDecoderTest : public QObject {
    Q_OBJECT

  private slots:
    void decodesFrames_data() {
        QTest::addColumn<Bytes>("frame");
        QTest::addColumn<FrameValues>("values");
        QTest::newRow("start positions")
            << kStart << FrameValues{150, 150, 150, 150, 150, 150, 150, 150};
        QTest::newRow("mixed values") << frameFor({90, 100, 110, 120, 150, 180, 200, 220})
                                      << FrameValues{90, 100, 110, 120, 150, 180, 200, 220};
        // The line carries half the value, so an odd one arrives one less.
        QTest::newRow("odd values") << frameFor({151, 91, 221, 150, 150, 150, 150, 150})
                                    << FrameValues{150, 90, 220, 150, 150, 150, 150, 150};
        QTest::newRow("extremes") << frameFor({0, 255, 0, 255, 0, 255, 0, 255})
                                  << FrameValues{0, 254, 0, 254, 0, 254, 0, 254};
        // 138 halves to "E", which opens a command, but "R" and "W" never
        // follow it in a frame: the next byte has bit 7 set.
        QTest::newRow("first byte E") << frameFor({138, 150, 150, 150, 150, 150, 150, 150})
                                      << FrameValues{138, 150, 150, 150, 150, 150, 150, 150};
    }
    void decodesFrames() {
        QFETCH(Bytes, frame);
        QFETCH(FrameValues, values);
        LineDecoder decoder;
        const Events events = feed(decoder, frame);
        QCOMPARE(kindsOf(events), QString("F"));
        QCOMPARE(events[0].values, values);
        QCOMPARE(events[0].bytes, frame);
        QCOMPARE(decoder.framesAccepted(), 1u);
        QCOMPARE(decoder.pending(), 0u);
    }

    void decodesCommands_data() {
        QTest::addColumn<Bytes>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<Bytes>("data");
        QTest::newRow("read page 0")
            << readRequest(0) << int(LineEvent::ReadPage) << 0 << Bytes(32);
        QTest::newRow("read page 300, high byte 1")
            << readRequest(300) << int(LineEvent::ReadPage) << 300 << Bytes(32);
        QTest::newRow("read page 511")
            << readRequest(511) << int(LineEvent::ReadPage) << 511 << Bytes(32);
        QTest::newRow("write page 7")
            << writeRequest(7, pattern(7)) << int(LineEvent::WritePage) << 7 << pattern(7);
        // Inside a command every value is data: bytes that would start a
        // frame or another command must not cut it short.
        Bytes lookalike = joined(readRequest(1), kStart);
        lookalike.resize(32, 0x00);
        QTest::newRow("write of bytes that look like messages")
            << writeRequest(511, lookalike) << int(LineEvent::WritePage) << 511 << lookalike;
    }
    void decodesCommands() {
        QFETCH(Bytes, command);
        QFETCH(int, kind);
        QFETCH(int, page);
        QFETCH(Bytes, data);
        LineDecoder decoder;
        const Events events = feed(decoder, command);
        QCOMPARE(events.size(), 1u);
        QCOMPARE(int(events[0].kind), kind);
        QCOMPARE(events[0].page, page);
        QCOMPARE(Bytes(events[0].data.begin(), events[0].data.end()), data);
        QCOMPARE(events[0].bytes, command);
        QCOMPARE(decoder.commandsRejected(), 0u);
    }

    void rejects_data() {
        QTest::addColumn<Bytes>("input");
        QTest::addColumn<QString>("why");  // what was refused, and for what reason
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("framesRejected");
        QTest::addColumn<int>("commandsRejected");
        Bytes badFrame = kStart;
        badFrame[8] ^= 0x01;
        QTest::newRow("frame with wrong check") << badFrame << "frame xor" << -1 << 1 << 0;
        QTest::newRow("frame cut short by a new start")
            << Bytes{0x10, 0x90, 0x10} << "frame short" << -1 << 1 << 0;
        QTest::newRow("lone start byte") << Bytes{0x10, 0x20} << "frame short" << -1 << 1 << 0;
        Bytes badRead = readRequest(3);
        badRead[4] ^= 0x40;
        QTest::newRow("read with wrong check") << badRead << "command xor" << 3 << 0 << 1;
        Bytes badWrite = writeRequest(3, pattern(3));
        badWrite[20] ^= 0x01;
        QTest::newRow("write with wrong check") << badWrite << "command xor" << 3 << 0 << 1;
        QTest::newRow("read of page 512") << readRequest(512) << "command page" << 512 << 0 << 1;
        QTest::newRow("read of page 65535")
            << readRequest(65535) << "command page" << 65535 << 0 << 1;
        QTest::newRow("write of page 600")
            << writeRequest(600, pattern(1)) << "command page" << 600 << 0 << 1;
    }
    void rejects() {
        QFETCH(Bytes, input);
        QFETCH(QString, why);
        QFETCH(int, page);
        QFETCH(int, framesRejected);
        QFETCH(int, commandsRejected);
        LineDecoder decoder;
        const Events events = feed(decoder, input);
        QCOMPARE(kindsOf(events), QString("X"));
        QCOMPARE(QString::fromStdString(events[0].what + " " + events[0].reason), why);
        QCOMPARE(events[0].page, page);
        QCOMPARE(decoder.framesRejected(), std::uint64_t(framesRejected));
        QCOMPARE(decoder.commandsRejected(), std::uint64_t(commandsRejected));
        QCOMPARE(decoder.framesAccepted(), 0u);
        // Whatever went wrong, the next message is read as it should be.
        QCOMPARE(kindsOf(feed(decoder, joined(kStart, readRequest(2)))).right(2), QString("FR"));
    }

    void noiseOutsideMessages() {
        LineDecoder decoder;
        const Events events = feed(decoder, joined({0xFF, 0x80, 0xCB}, kStart));
        QCOMPARE(kindsOf(events), QString("NNNF"));
        QCOMPARE(events[1].bytes, Bytes{0x80});
        QCOMPARE(decoder.framesRejected(), 0u);
    }

    // Bytes lost on the line: the decoder must find its feet again at the
    // next start byte, and say what it had to give up.
    void resyncsAfterLostBytes_data() {
        QTest::addColumn<Bytes>("input");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<Bytes>("rejected");
        Bytes middleLost = kStart;
        middleLost.erase(middleLost.begin() + 4);
        QTest::newRow("byte lost inside a frame")
            << joined(middleLost, kStart) << "XF" << middleLost;
        QTest::newRow("frame's tail lost")
            << joined({0x4B, 0xCB, 0xCB}, kStart) << "XF" << Bytes{0x4B, 0xCB, 0xCB};
        // Without its start byte a frame is noise, byte by byte.
        QTest::newRow("frame's start lost")
            << joined(Bytes(kStart.begin() + 1, kStart.end()), kStart) << "NNNNNNNNF" << Bytes{};
        QTest::newRow("frame's check lost")
            << joined(Bytes(kStart.begin(), kStart.end() - 1), readRequest(4)) << "XR"
            << Bytes(kStart.begin(), kStart.end() - 1);
    }
    void resyncsAfterLostBytes() {
        QFETCH(Bytes, input);
        QFETCH(QString, kinds);
        QFETCH(Bytes, rejected);
        LineDecoder decoder;
        const Events events = feed(decoder, input);
        QCOMPARE(kindsOf(events), kinds);
        if (!rejected.empty()) {
            QCOMPARE(events[0].bytes, rejected);
            QCOMPARE(QString::fromStdString(events[0].reason), QString("short"));
        }
        QCOMPARE(events.back().bytes,
                 Bytes(input.end() - qsizetype(events.back().bytes.size()), input.end()));
    }

    // A message whose next byte is more than 300 ms late is given up, found
    // by the next byte or by a look at the clock while the line is quiet.
    void stalls_data() {
        QTest::addColumn<Bytes>("partial");
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("byExpire");
        QTest::addColumn<QString>("what");  // empty: not given up
        const Bytes command{'E', 'R', 0x00};
        const Bytes frame{0x4B, 0xCB, 0xCB};
        QTest::newRow("command, next byte") << command << 0.5 << false << "command";
        QTest::newRow("command, quiet line") << command << 0.5 << true << "command";
        QTest::newRow("frame, next byte") << frame << 0.5 << false << "frame";
        QTest::newRow("frame, quiet line") << frame << 0.5 << true << "frame";
        QTest::newRow("lone E") << Bytes{'E'} << 0.5 << true << "frame";
        QTest::newRow("300 ms is not yet a stall") << command << 0.3 << true << "";
        QTest::newRow("just over 300 ms") << command << 0.301 << true << "command";
    }
    void stalls() {
        QFETCH(Bytes, partial);
        QFETCH(double, gap);
        QFETCH(bool, byExpire);
        QFETCH(QString, what);
        const double t0 = 0;  // so that 300 ms later is exactly 0.3
        LineDecoder decoder;
        QVERIFY(feed(decoder, partial, t0).empty());
        Events events;
        if (byExpire)
            decoder.expire(t0 + gap, events);
        else
            events = feed(decoder, readRequest(5), t0 + gap);
        if (what.isEmpty()) {
            QVERIFY(events.empty());
            QCOMPARE(decoder.pending(), partial.size());
            return;
        }
        QCOMPARE(int(events[0].kind), int(LineEvent::Discard));
        QCOMPARE(QString::fromStdString(events[0].what), what);
        QCOMPARE(QString::fromStdString(events[0].reason), QString("stall"));
        QCOMPARE(events[0].bytes, partial);
        // A stalled frame counts as a bad one; a stalled command is not counted.
        QCOMPARE(decoder.framesRejected(), what == "frame" ? 1u : 0u);
        QCOMPARE(decoder.commandsRejected(), 0u);
        // The next request is read afresh rather than swallowed into the stale one.
        if (!byExpire) {
            QCOMPARE(kindsOf(events), QString("DR"));
            QCOMPARE(events[1].page, 5);
        }
        QCOMPARE(decoder.pending(), 0u);
    }

    // The stall is counted from the last byte, not from the message's first:
    // a message that trickles in is whole however long it takes in all.
    void slowMessageIsNotAStall() {
        LineDecoder decoder;
        const Bytes request = readRequest(9);
        Events events;
        for (std::size_t i = 0; i < request.size(); ++i)
            decoder.feed(request[i], 0.25 * double(i), events);
        QCOMPARE(kindsOf(events), QString("R"));
        QCOMPARE(events[0].page, 9);
    }

    void quietLineWithNothingPending() {
        LineDecoder decoder;
        Events events;
        decoder.expire(1e6, events);
        feed(decoder, kStart, 0);
        decoder.expire(1e6, events);
        QVERIFY(events.empty());
    }
};

QTEST_GUILESS_MAIN(LineDecoderTest)
#include "test_line_decoder.moc"
