// Time, pixels and records: the moment under a pixel, the pixel of a
// moment, and the record there, at zooms from the closest to the whole of a
// long sequence; zooming keeps the moment under the mouse.
#include <QtTest>

#include <cmath>

#include "timeline/time_index.h"
#include "timeline/time_scale.h"
#include "timeline_tables.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Records of delays 65000, 0, 1, 25, 65000: the longest, one that passes at
// once, the shortest.
RecordTable longAndShort() {
    RecordTable table;
    table.appendRecords(std::vector<RecordCells>{{150, 150, 150, 150, 150, 150, 150, 150, 65000},
                                                 {100, 150, 150, 150, 150, 150, 150, 150, 0},
                                                 {110, 150, 150, 150, 150, 150, 150, 150, 1},
                                                 {120, 150, 150, 150, 150, 150, 150, 150, 25},
                                                 {130, 150, 150, 150, 150, 150, 150, 150, 65000}});
    return table;
}
constexpr std::int64_t kTotal = 65000 + 0 + 1 + 25 + 65000;
constexpr int kWidth = 800;

}  // namespace

class TestTimeScale : public QObject {
    Q_OBJECT

  private slots:
    // Zoomed in `steps` times by 2 around the middle, scrolled to `scroll`
    // (unless negative), then a click at `x`.
    void pixelToRecord_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("scroll");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("record");
        // Fit all: 162.53 ticks a pixel; record 1 ends at x 399.92, the short
        // ones end within the next pixel.
        QTest::newRow("fit all, record 1") << 0 << -1.0 << 399.0 << 1;
        QTest::newRow("fit all, record 4 in the column where 1 ends") << 0 << -1.0 << 400.0 << 4;
        QTest::newRow("fit all, record 5") << 0 << -1.0 << 401.0 << 5;
        QTest::newRow("fit all, the last pixel") << 0 << -1.0 << 799.0 << 5;
        // The closest zoom, 40 pixels a tick, from tick 64990: record 1
        // ends at x 400, record 3 takes the next 40 pixels, then record 4.
        QTest::newRow("closest, record 1's last tick") << 16 << 64990.0 << 399.0 << 1;
        QTest::newRow("closest, record 3") << 16 << 64990.0 << 401.0 << 3;
        QTest::newRow("closest, record 3's last pixel") << 16 << 64990.0 << 439.0 << 3;
        QTest::newRow("closest, record 4") << 16 << 64990.0 << 441.0 << 4;
        QTest::newRow("closest, the last pixel") << 16 << 64990.0 << 799.0 << 4;
        QTest::newRow("closest, scrolled past the end") << 16 << 1e9 << 799.0 << 5;
    }
    void pixelToRecord() {
        QFETCH(int, steps);
        QFETCH(double, scroll);
        QFETCH(double, x);
        QFETCH(int, record);
        const RecordTable table = longAndShort();
        TimeIndex index;
        index.rebuild(table);
        QCOMPARE(index.totalTicks(), kTotal);
        TimeScale scale;
        scale.fitAll(kTotal, kWidth);
        for (int i = 0; i < steps; ++i) scale.zoomAround(kWidth / 2.0, 2.0, kTotal, kWidth);
        if (scroll >= 0) scale.scrollTo(scroll, kTotal, kWidth);
        const double tick = scale.tickAt(x);
        QVERIFY(std::abs(scale.xAt(tick) - x) < 1e-6);
        QCOMPARE(index.recordAt(std::int64_t(std::floor(tick))), record);
    }

    // The moment under the mouse stays there, within the zoom's bounds; the
    // view stays inside the sequence.
    void zoomKeepsTheMomentUnderTheMouse_data() {
        QTest::addColumn<double>("mouse");
        QTest::addColumn<double>("factor");
        QTest::newRow("in at the middle") << 400.0 << 4.0;
        QTest::newRow("in at the left edge") << 0.0 << 4.0;
        QTest::newRow("in at the right edge") << 799.0 << 4.0;
        QTest::newRow("in and out again") << 250.0 << 0.5;
    }
    void zoomKeepsTheMomentUnderTheMouse() {
        QFETCH(double, mouse);
        QFETCH(double, factor);
        TimeScale scale;
        scale.fitAll(kTotal, kWidth);
        scale.zoomAround(400.0, 64.0, kTotal, kWidth);  // somewhere in the middle
        const double before = scale.tickAt(mouse);
        const double ticksPerPixel = scale.ticksPerPixel();
        scale.zoomAround(mouse, factor, kTotal, kWidth);
        QVERIFY(std::abs(scale.ticksPerPixel() - ticksPerPixel / factor) < 1e-9);
        QVERIFY(std::abs(scale.tickAt(mouse) - before) < 1e-6);
        QVERIFY(scale.originTick() >= 0.0);
        QVERIFY(scale.tickAt(kWidth) <= double(kTotal) + 1e-6);
    }

    // Neither past the closest zoom nor past the whole sequence, and never
    // scrolled beyond either end.
    void bounds() {
        TimeScale scale;
        scale.fitAll(kTotal, kWidth);
        const double widest = scale.ticksPerPixel();
        scale.zoomAround(100.0, 0.25, kTotal, kWidth);
        QCOMPARE(scale.ticksPerPixel(), widest);
        QCOMPARE(scale.originTick(), 0.0);
        for (int i = 0; i < 40; ++i) scale.zoomAround(799.0, 2.0, kTotal, kWidth);
        QCOMPARE(scale.ticksPerPixel(), 1.0 / TimeScale::kMaxPixelsPerTick);
        scale.scrollTo(1e12, kTotal, kWidth);
        QCOMPARE(scale.tickAt(kWidth), double(kTotal));
        scale.scrollTo(-50.0, kTotal, kWidth);
        QCOMPARE(scale.originTick(), 0.0);
        // A sequence shorter than the closest zoom's width fills the width.
        scale.fitAll(3, kWidth);
        scale.zoomAround(10.0, 2.0, 3, kWidth);
        QCOMPARE(scale.ticksPerPixel(), 3.0 / kWidth);
        scale.fitAll(0, kWidth);  // no records: no division by nothing
        QVERIFY(std::isfinite(scale.xAt(0.0)));
    }
};

QTEST_GUILESS_MAIN(TestTimeScale)
#include "test_time_scale.moc"
