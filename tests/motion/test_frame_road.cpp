#include <QtTest>

#include "motion_fixture.h"

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(velmora::ChannelValues)

namespace {
const ChannelValues kMixed{90, 100, 110, 121, 150, 180, 200, 220};
}  // namespace

class TestFrameRoad : public QObject {
    Q_OBJECT

  private slots:
    // Live and paced frames carry the same bytes as the line's own senders;
    // only the paced one keeps its tick.
    void sendsAsTheLine_data() {
        QTest::addColumn<bool>("paced");
        QTest::newRow("live") << false;
        QTest::newRow("paced") << true;
    }
    void sendsAsTheLine() {
        QFETCH(bool, paced);
        MotionFixture f;
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        paced ? f.road.sendPacedUntil(kMixed, f.pacer.tickCount() + kTickMs)
              : f.road.sendLive(kMixed);
        PositionFrame expected{};
        buildPositionFrame(expected, kMixed);
        QCOMPARE(f.port().written(), std::vector<std::uint8_t>(expected.begin(), expected.end()));
        if (paced)
            QVERIFY(f.pacer.tickCount() - start >= std::uint32_t(kTickMs));
        else
            QCOMPARE(f.pacer.tickCount(), start);
        QCOMPARE(f.road.lastSent(), std::optional<ChannelValues>(kMixed));
    }

    // Without a port nothing goes out and nothing is remembered, but playback
    // keeps its pace.
    void withoutAPort() {
        MotionFixture f;
        QVERIFY(!f.road.portOpen());
        const std::uint32_t start = f.pacer.tickCount();
        f.road.sendLive(kMixed);
        QCOMPARE(f.pacer.tickCount(), start);
        f.road.sendPacedUntil(kMixed, f.pacer.tickCount() + kTickMs);
        QCOMPARE(f.pacer.tickCount(), start + kTickMs);
        QVERIFY(!f.road.lastSent());
    }

    // Whatever sends it, a frame keeps every channel within its limits; the
    // values asked for are not changed.
    void framesKeepTheLimits_data() {
        QTest::addColumn<bool>("paced");
        QTest::newRow("live") << false;
        QTest::newRow("paced") << true;
    }
    void framesKeepTheLimits() {
        QFETCH(bool, paced);
        MotionFixture f;
        f.connect();
        ChannelSettings settings = defaultChannelSettings();
        settings[0].lowest = 95;   // 90 below it
        settings[1].highest = 99;  // 100 above it
        settings[5].lowest = 100;  // 180 inside
        settings[5].highest = 200;
        settings[7].lowest = 230;  // a limit wider than the slider's range
        f.road.setChannelSettings(settings);
        const ChannelValues asked = kMixed;
        paced ? f.road.sendPacedUntil(asked, f.pacer.tickCount() + kTickMs)
              : f.road.sendLive(asked);
        const ChannelValues sent{95, 99, 110, 121, 150, 180, 200, 230};
        PositionFrame expected{};
        buildPositionFrame(expected, sent);
        QCOMPARE(f.port().written(), std::vector<std::uint8_t>(expected.begin(), expected.end()));
        QCOMPARE(f.road.lastSent(), std::optional<ChannelValues>(sent));
        QCOMPARE(asked, kMixed);
    }

    // The last frame is the newest of either kind, and it goes with its port.
    void lastFrameForgottenOnClose() {
        MotionFixture f;
        bool closed = false;
        f.connect().onDestroyed = [&] { closed = true; };
        QVERIFY(!f.road.lastSent());
        ChannelValues second = kMixed;
        second[7] = 96;
        f.road.sendLive(kMixed);
        f.road.sendPacedUntil(second, f.pacer.tickCount() + kTickMs);
        QCOMPARE(f.road.lastSent(), std::optional<ChannelValues>(second));
        f.road.closePort();
        QVERIFY(closed);
        QVERIFY(!f.road.portOpen());
        QVERIFY(!f.road.lastSent());
        f.connect();
        QVERIFY(!f.road.lastSent());  // a new port has been sent nothing
        f.road.sendLive(kMixed);
        QCOMPARE(f.road.lastSent(), std::optional<ChannelValues>(kMixed));
    }
};

QTEST_GUILESS_MAIN(TestFrameRoad)
#include "test_frame_road.moc"
