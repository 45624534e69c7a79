/*
 * Checks timedRead and timedWrite against a FakePort on a VirtualPacer clock. init and cleanup
 * give each test function a fresh pacer and port. A silent read lasts 100 ms plus 15 ms per byte
 * asked, polling every 5 ms, and stops early once all bytes have arrived or the device is gone. A
 * write sleeps one millisecond per byte, minus the time the port took to accept the bytes, then
 * waits for the port to finish, within writeBoundMs. The tests also show that the deadline
 * survives a wrap of the tick counter.
 */
#include <QtTest>

#include <algorithm>
#include <numeric>

#include "serial/serial_link.h"
#include "support/fake_port.h"
#include "support/virtual_pacer.h"

using namespace velmora;
using velmora::test::FakePort;
using velmora::test::VirtualPacer;

class TestTimedIo : public QObject {
    Q_OBJECT

    VirtualPacer* pacer = nullptr;
    // Created from the pacer, so cleanup deletes it before the pacer.
    FakePort* port = nullptr;

  private slots:
    void init() {
        pacer = new VirtualPacer;
        port = new FakePort(*pacer);
    }
    void cleanup() {
        delete port;
        delete pacer;
    }

    void silentLineWaitsForTheDeadline_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("waited");
        QTest::newRow("1 byte") << 1 << 115;
        QTest::newRow("2 bytes") << 2 << 130;
        QTest::newRow("3 bytes") << 3 << 145;
        // Worked example: 100 + 15 × 32 = 580 ms.
        QTest::newRow("32 bytes") << 32 << 580;
    }
    void silentLineWaitsForTheDeadline() {
        QFETCH(int, n);
        QFETCH(int, waited);
        std::uint8_t buf[32] = {};
        const auto t0 = pacer->tickCount();
        QCOMPARE(timedRead(*port, *pacer, buf, std::size_t(n)), std::size_t(0));
        QCOMPARE(int(pacer->tickCount() - t0), waited);
        // Polls every 5 ms, reading before each pause.
        QVERIFY(std::all_of(pacer->sleeps.begin(), pacer->sleeps.end(),
                            [](std::uint32_t ms) { return ms == 5; }));
        // There is one read before each 5 ms pause: for one byte, 115 / 5 = 23 reads.
        QCOMPARE(port->reads, waited / 5);
    }

    void partialInputEndsAtTheDeadline() {
        std::uint8_t buf[8] = {};
        const auto t0 = pacer->tickCount();
        port->feed({0x11, 0x22}, t0);
        port->feed({0x33}, t0 + 40);
        QCOMPARE(timedRead(*port, *pacer, buf, 5), std::size_t(3));
        // Five bytes asked gives a deadline of 100 + 75 = 175 ms; the three bytes that did come
        // are returned only then.
        QCOMPARE(pacer->tickCount() - t0, 175u);
        QCOMPARE(buf[0], 0x11);
        QCOMPARE(buf[1], 0x22);
        QCOMPARE(buf[2], 0x33);
        QCOMPARE(buf[3], 0);
    }

    void completeInputReturnsAtOnce() {
        std::uint8_t buf[3] = {};
        const auto t0 = pacer->tickCount();
        port->feed({1}, t0);
        port->feed({2}, t0 + 20);
        port->feed({3}, t0 + 60);
        port->feed({4}, t0 + 60);
        QCOMPARE(timedRead(*port, *pacer, buf, 3), std::size_t(3));
        // The read returns at 60 ms, when the third byte arrives, without waiting for the
        // deadline.
        QCOMPARE(pacer->tickCount() - t0, 60u);
        QCOMPARE(buf[2], 3);
        QCOMPARE(port->unread(), std::size_t(1));  // never reads beyond n
    }

    void lateInputIsNotWaitedFor() {
        std::uint8_t b = 0;
        const auto t0 = pacer->tickCount();
        // The deadline for one byte is 115 ms, and a byte due exactly then counts as late.
        port->feed({0x42}, t0 + 115);  // exactly at the deadline
        QCOMPARE(timedRead(*port, *pacer, &b, 1), std::size_t(0));
        QCOMPARE(port->unread(), std::size_t(1));
    }

    void firstReadHappensEvenWithNoTimeLeft() {
        // Input already waiting is collected without a single pause.
        std::uint8_t b = 0;
        port->feed({0x42});
        QCOMPARE(timedRead(*port, *pacer, &b, 1), std::size_t(1));
        QCOMPARE(b, 0x42);
        QVERIFY(pacer->sleeps.empty());
    }

    void vanishedDeviceIsNotWaitedFor() {
        // An adapter pulled out: nothing will come, so nothing is waited for,
        // neither by a read nor by a whole page exchange.
        std::array<std::uint8_t, kPageSize> buf{};
        const auto t0 = pacer->tickCount();
        port->unplug();
        QCOMPARE(timedRead(*port, *pacer, buf.data(), buf.size()), std::size_t(0));
        // The clock has not moved, so there was no pause at all.
        QCOMPARE(pacer->tickCount(), t0);

        SerialLink link(*pacer);
        auto owned = std::make_unique<FakePort>(*pacer);
        owned->unplug();
        link.attach(std::move(owned));
        QCOMPARE(link.readPage(buf, 3), PageResult::Failed);
        QCOMPARE(link.writePage(buf, 3), PageResult::Failed);
        // Both page calls together stay within one write bound for 37 bytes.
        QVERIFY(pacer->tickCount() - t0 <= writeBoundMs(37));
    }

    void deadlineSurvivesTickWrap() {
        std::uint8_t b = 0;
        pacer->advance(0xFFFFFFFFu - pacer->tickCount() - 50);  // 50 ms before the wrap
        QCOMPARE(timedRead(*port, *pacer, &b, 1), std::size_t(0));
        // 23 pauses of 5 ms make the usual 115 ms, even though the deadline lies past the wrap.
        QCOMPARE(pacer->sleeps.size(), std::size_t(23));
    }

    void writeLastsAMillisecondPerByte_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("handOverMs");  // time the port takes to accept the bytes
        QTest::addColumn<int>("slept");
        QTest::newRow("4 bytes, instant port") << 4 << 0 << 4;
        QTest::newRow("32 bytes, instant port") << 32 << 0 << 32;
        QTest::newRow("1 byte") << 1 << 0 << 1;
        // 32 − 12 = 20 ms are slept; in the next row 4 − 9 is below zero, so the write doesn't
        // sleep.
        QTest::newRow("slow hand-over counts") << 32 << 12 << 20;
        QTest::newRow("slower than n") << 4 << 9 << 0;
    }
    void writeLastsAMillisecondPerByte() {
        QFETCH(int, n);
        QFETCH(int, handOverMs);
        QFETCH(int, slept);
        // Each hand-over moves the clock forward, to model a port that is slow to accept the
        // bytes.
        port->onWrite = [&](const std::vector<std::uint8_t>&) { pacer->advance(handOverMs); };
        std::vector<std::uint8_t> bytes(std::size_t(n), 0xA5);
        const auto t0 = pacer->tickCount();
        timedWrite(*port, *pacer, bytes.data(), bytes.size());
        QCOMPARE(port->written(), bytes);
        QCOMPARE(int(pacer->tickCount() - t0), std::max(n, handOverMs));
        const int sleptTotal = std::accumulate(pacer->sleeps.begin(), pacer->sleeps.end(), 0);
        QCOMPARE(sleptTotal, slept);
    }

    void writeWaitsUntilTheBytesAreOut() {
        port->msPerByte = 3;
        std::uint8_t bytes[5] = {};
        const auto t0 = pacer->tickCount();
        timedWrite(*port, *pacer, bytes, 5);
        // Three milliseconds per byte × 5 bytes = 15 ms, which is longer than the 5 ms pacing, so
        // the wait for the port decides.
        QCOMPARE(pacer->tickCount() - t0, 15u);
        QCOMPARE(port->events[0].time, t0);  // handed over before the pause
    }

    void stuckWriteIsBounded() {
        port->stuck = true;
        std::uint8_t bytes[4] = {};
        const auto t0 = pacer->tickCount();
        timedWrite(*port, *pacer, bytes, 4);
        // The four 1 ms pauses plus the full bound for four bytes.
        QCOMPARE(pacer->tickCount() - t0, 4u + writeBoundMs(4));
    }
};

QTEST_GUILESS_MAIN(TestTimedIo)
#include "test_timed_io.moc"
