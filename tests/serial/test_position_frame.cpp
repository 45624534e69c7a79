/*
 * Checks that channel values become the expected nine-byte position frame and that a whole frame
 * XORs to zero. It also checks how long SerialLink's sends hold the caller, using a virtual clock
 * and a scripted port. With a port, sendPositions returns once the frame has left or once
 * writeBoundMs has run out. sendRecordFrame always takes 20 ms, with the frame going out during
 * that pause rather than after it. Without a port, neither call touches the frame buffer.
 */
#include <QtTest>

#include <memory>

#include "serial/serial_link.h"
#include "support/fake_port.h"
#include "support/virtual_pacer.h"

using namespace velmora;
using velmora::test::FakePort;
using velmora::test::VirtualPacer;

// Needed so that ChannelValues can be used as a QTest data column in buildsFrame_data.
Q_DECLARE_METATYPE(velmora::ChannelValues)

namespace {

// Bytes are compared as QByteArray so that QCOMPARE can print both sides when they differ.
QByteArray bytesOf(const std::uint8_t* p, std::size_t n) {
    return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
}

QByteArray bytesOf(const std::vector<std::uint8_t>& v) {
    return bytesOf(v.data(), v.size());
}

// Fills all eight channels with the same value.
ChannelValues all(int v) {
    return {v, v, v, v, v, v, v, v};
}

// A link with a scripted port already in place.
struct Rig {
    // Declared before link, so it already exists when link is built with a reference to it.
    VirtualPacer pacer;
    SerialLink link{pacer};
    FakePort* port = nullptr;

    Rig() {
        auto p = std::make_unique<FakePort>(pacer);
        // The raw pointer is kept before the port is moved into the link, which then owns it; it
        // stays valid for as long as the Rig lives.
        port = p.get();
        link.attach(std::move(p));
    }
};

}  // namespace

class TestPositionFrame : public QObject {
    Q_OBJECT

  private slots:
    void buildsFrame_data() {
        QTest::addColumn<ChannelValues>("values");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("start positions") << all(150) << QByteArray::fromHex("4BCBCBCBCBCBCBCB80");
        QTest::newRow("all 90") << all(90) << QByteArray::fromHex("2DADADADADADADAD80");
        QTest::newRow("all 220") << all(220) << QByteArray::fromHex("6EEEEEEEEEEEEEEE80");
        QTest::newRow("mixed") << ChannelValues{90, 100, 110, 120, 150, 180, 200, 220}
                               << QByteArray::fromHex("2DB2B7BCCBDAE4EE8F");
        QTest::newRow("all 0") << all(0) << QByteArray::fromHex("008080808080808080");
        QTest::newRow("all 255") << all(255) << QByteArray::fromHex("7FFFFFFFFFFFFFFF80");
        // This row and "start positions" expect the same frame, so 151 is encoded exactly as 150.
        QTest::newRow("odd 151 drops its unit")
            << ChannelValues{151, 150, 150, 150, 150, 150, 150, 151}
            << QByteArray::fromHex("4BCBCBCBCBCBCBCB80");
        QTest::newRow("one channel differs")
            << ChannelValues{150, 150, 150, 200, 150, 150, 150, 150}
            << QByteArray::fromHex("4BCBCBE4CBCBCBCBAF");
    }
    void buildsFrame() {
        QFETCH(ChannelValues, values);
        QFETCH(QByteArray, frame);
        PositionFrame built;
        // The 0x55 filler means a row passes only if the builder writes every one of the nine
        // bytes.
        built.fill(0x55);
        buildPositionFrame(built, values);
        QCOMPARE(bytesOf(built.data(), built.size()), frame);
    }

    void xorOfBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("sum");
        QTest::newRow("ER") << QByteArray::fromHex("4552") << 0x17;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("one byte") << QByteArray::fromHex("A5") << 0xA5;
        QTest::newRow("pair cancels") << QByteArray::fromHex("3C3C") << 0;
        QTest::newRow("OK and check") << QByteArray::fromHex("4F4B04") << 0;
        // A whole built frame XORs to zero, so its last byte is the check over the first eight.
        QTest::newRow("whole frame") << QByteArray::fromHex("2DB2B7BCCBDAE4EE8F") << 0;
    }
    void xorOfBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, sum);
        QCOMPARE(int(xorSum(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            std::size_t(bytes.size()))),
                 sum);
    }

    void writeBoundOutlastsTheLine_data() {
        QTest::addColumn<int>("bytes");
        QTest::newRow("1") << 1;
        QTest::newRow("frame") << 9;
        QTest::newRow("page") << 32;
        QTest::newRow("page request") << 37;
    }
    void writeBoundOutlastsTheLine() {
        // 4800 bit/s with 11 bit times a byte, and room for a sluggish adapter.
        QFETCH(int, bytes);
        const double lineMs = bytes * 11 * 1000.0 / 4800;
        // Worked example for a 9-byte frame: 9 × 11 × 1000 / 4800 = 20.625 ms on the line, so the
        // bound must be at least 91.25 ms.
        QVERIFY(writeBoundMs(std::size_t(bytes)) >= 2 * lineMs + 50);
    }

    void withoutPortSendsNothingAndKeepsBuffer() {
        VirtualPacer pacer;
        SerialLink link(pacer);
        link.sendPositions(all(150));
        QVERIFY(!link.connected());
        // Without a port, the buffer stays default-constructed, so the frame is not even built.
        QCOMPARE(link.frameBuffer(), PositionFrame{});
    }

    void sendsOneFrameOfNineBytes() {
        Rig rig;
        rig.link.sendPositions({90, 100, 110, 120, 150, 180, 200, 220});
        QCOMPARE(rig.port->events.size(), std::size_t(1));
        QCOMPARE(bytesOf(rig.port->events[0].bytes), QByteArray::fromHex("2DB2B7BCCBDAE4EE8F"));
        QCOMPARE(bytesOf(rig.link.frameBuffer().data(), 9),
                 QByteArray::fromHex("2DB2B7BCCBDAE4EE8F"));
        // An instant fake port finishes the write at once, so the link never sleeps.
        QCOMPARE(rig.pacer.sleeps.size(), std::size_t(0));
    }

    void sendReturnsOnlyOnceTheFrameIsOut() {
        Rig rig;
        rig.port->msPerByte = 11 * 1000.0 / 4800;  // the real line
        const auto t0 = rig.pacer.tickCount();
        rig.link.sendPositions(all(150));
        // 9 × 11 × 1000 / 4800 = 20.625 ms, so the wait ends on the 21st tick.
        QCOMPARE(rig.pacer.tickCount() - t0, 21u);  // 20.6 ms on the wire
    }

    void stuckPortGivesUpAfterTheBound() {
        Rig rig;
        rig.port->stuck = true;
        const auto t0 = rig.pacer.tickCount();
        rig.link.sendPositions(all(150));
        // Exactly the bound, with no extra pacing on top of it.
        QCOMPARE(rig.pacer.tickCount() - t0, writeBoundMs(9));
        // The next frame goes out as usual.
        rig.link.sendPositions(all(90));
        // Eighteen bytes means both nine-byte frames were handed to the port; giving up on the
        // first did not block the second.
        QCOMPARE(rig.port->written().size(), std::size_t(18));
    }

    void pacedSendWritesFrameAndLastsTwentyMs() {
        Rig rig;
        const auto t0 = rig.pacer.tickCount();
        rig.link.sendRecordFrame(all(220));
        QCOMPARE(bytesOf(rig.port->written()), QByteArray::fromHex("6EEEEEEEEEEEEEEE80"));
        // The write starts at t0, before the 20 ms pause.
        QCOMPARE(rig.port->events[0].time, t0);
        QCOMPARE(rig.pacer.tickCount() - t0, 20u);
    }

    void pacedSendOverlapsTheWireTime() {
        // The frame goes out during the 20 ms sleep, not after it: a record
        // lasts about the frame's wire time, which is the playback time base.
        Rig rig;
        rig.port->msPerByte = 11 * 1000.0 / 4800;
        const auto t0 = rig.pacer.tickCount();
        rig.link.sendRecordFrame(all(150));
        // 21 and not 41: the 20.625 ms wire time runs inside the 20 ms pause, and only its overrun
        // adds a tick.
        QCOMPARE(rig.pacer.tickCount() - t0, 21u);
    }

    void pacedSendWithoutPortKeepsTime() {
        VirtualPacer pacer;
        SerialLink link(pacer);
        const auto t0 = pacer.tickCount();
        link.sendRecordFrame(all(150));
        // Without a port the 20 ms still pass, so record timing holds whether or not a port is
        // attached.
        QCOMPARE(pacer.tickCount() - t0, 20u);
        QCOMPARE(link.frameBuffer(), PositionFrame{});
    }

    void pacedSendOnStuckPortIsBounded() {
        Rig rig;
        rig.port->stuck = true;
        const auto t0 = rig.pacer.tickCount();
        rig.link.sendRecordFrame(all(150));
        // The fixed 20 ms pause plus the full write bound.
        QCOMPARE(rig.pacer.tickCount() - t0, 20u + writeBoundMs(9));
    }
};

QTEST_GUILESS_MAIN(TestPositionFrame)
#include "test_position_frame.moc"
