#include <QSignalSpy>
#include <QtTest>

#include "motion_fixture.h"

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(velmora::ChannelValues)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
ChannelValues all(int v) {
    return {v, v, v, v, v, v, v, v};
}
}  // namespace

class TestLiveSliders : public QObject {
    Q_OBJECT

  private slots:
    // A move writes the current record only with its REC box ticked, sends
    // one frame of all eight values, and while a loop holds the table does
    // neither.
    void move_data() {
        QTest::addColumn<bool>("rec");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("duringPlayback");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("sent");
        QTest::newRow("REC off") << false << 3 << false << false << true;
        QTest::newRow("REC on") << true << 3 << false << true << true;
        QTest::newRow("REC on, no records") << true << 0 << false << false << true;
        QTest::newRow("REC on, playback runs") << true << 3 << true << false << false;
        QTest::newRow("REC off, playback runs") << false << 3 << true << false << false;
    }
    void move() {
        QFETCH(bool, rec);
        QFETCH(int, records);
        QFETCH(bool, duringPlayback);
        QFETCH(bool, written);
        QFETCH(bool, sent);
        MotionFixture f;
        f.recorder.appendRecords(numberedRecords(records, 1));
        f.recorder.grid().placeRow(std::max(1, std::min(2, records)));  // nothing loaded
        f.connect();
        f.sliders.setRecTicked(3, rec);
        const int row = f.recorder.grid().row();
        const int before = records > 0 ? f.recorder.table().strictRead(row, 3) : 0;
        ChannelValues expected = all(150);
        expected[2] = 201;
        std::size_t framesBefore = 0;
        if (duringPlayback) {
            // The move comes inside a pump of the running playback.
            bool moved = false;
            f.pacer.onPump = [&] {
                if (moved) return;
                moved = true;
                framesBefore = f.frames().size();
                f.sliders.move(3, 201);
                QCOMPARE(f.frames().size(), framesBefore);
                QCOMPARE(f.recorder.table().strictRead(row, 3), before);
                f.recorder.stop();
            };
            f.recorder.play();
            QVERIFY(moved);
            QCOMPARE(f.sliders.sliderValues(), expected);  // the slider itself moved
            return;
        }
        f.sliders.move(3, 201);
        QCOMPARE(f.sliders.sliderValues(), expected);
        if (records > 0) QCOMPARE(f.recorder.table().strictRead(row, 3), written ? 201 : before);
        const std::vector<ChannelValues> frames = f.frames();
        QCOMPARE(frames.size(), std::size_t(sent ? 1 : 0));
        if (sent) QCOMPARE(frames.front(), onTheLine(expected));
    }

    // A move to where the slider stands (the end of a drag) still sends.
    void moveInPlaceSends() {
        MotionFixture f;
        f.connect();
        f.sliders.move(1, 150);
        f.sliders.move(1, 150);
        QCOMPARE(f.frames().size(), std::size_t(2));
    }

    // Loading a record moves the sliders one by one: each one that changes
    // sends a frame of the sliders as they stand then, and is shown once;
    // one that stays sends nothing.
    void loadingARecord_data() {
        QTest::addColumn<ChannelValues>("start");
        QTest::addColumn<ChannelValues>("record");
        QTest::addColumn<std::vector<int>>("changed");
        QTest::newRow("all change")
            << all(150) << ChannelValues{111, 112, 113, 114, 115, 116, 117, 118}
            << std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("some stay")
            << ChannelValues{111, 150, 113, 150, 150, 150, 150, 118}
            << ChannelValues{111, 112, 113, 114, 150, 150, 150, 118} << std::vector<int>{2, 4};
        QTest::newRow("none change") << all(150) << all(150) << std::vector<int>{};
        // Values past a slider's ends stand at its end.
        QTest::newRow("limited") << all(150) << ChannelValues{500, -3, 150, 150, 150, 150, 150, 150}
                                 << std::vector<int>{1, 2};
    }
    void loadingARecord() {
        QFETCH(ChannelValues, start);
        QFETCH(ChannelValues, record);
        QFETCH(std::vector<int>, changed);
        MotionFixture f;
        RecordCells cells{};
        for (int c = 0; c < kChannelCount; ++c) cells[std::size_t(c)] = record[std::size_t(c)];
        cells[kDelayCell] = 1;
        f.recorder.appendRecords({cells});
        for (int c = 1; c <= kChannelCount; ++c) f.sliders.move(c, start[std::size_t(c - 1)]);
        f.connect();
        QSignalSpy shown(&f.sliders, &LiveSliders::valueLoaded);

        f.recorder.loadCurrentRecord();

        ChannelValues now = start;
        std::vector<ChannelValues> expected;
        for (int c : changed) {
            const int v = valueOfPosition(limitedPositionOf(record[std::size_t(c - 1)]));
            now[std::size_t(c - 1)] = v;
            expected.push_back(onTheLine(now));
            QCOMPARE(shown.at(int(expected.size()) - 1).at(0).toInt(), c);
            QCOMPARE(shown.at(int(expected.size()) - 1).at(1).toInt(), v);
        }
        QCOMPARE(shown.size(), qsizetype(changed.size()));
        QCOMPARE(f.frames(), expected);
        QCOMPARE(f.sliders.sliderValues(), now);
    }

    // With REC ticked, a loaded value the slider cannot show goes back into
    // the record limited, as one step with the load.
    void loadWritesTheLimitedValueBack() {
        MotionFixture f;
        RecordCells cells{500, 150, 150, 150, 150, 150, 150, 150, 1};
        f.recorder.appendRecords({cells});
        f.recorder.markSaved();
        f.sliders.setRecTicked(1, true);
        f.recorder.loadCurrentRecord();
        QCOMPARE(f.recorder.table().strictRead(1, 1), 220);  // the top of the slider
        QVERIFY(f.recorder.modified());
        f.recorder.undo();
        QCOMPARE(f.recorder.table().strictRead(1, 1), 500);
    }

    // With a limit at an end of the slider, a loaded value stays as the
    // record has it: the record is not rewritten, and the frame keeps the
    // limit. At an end without a limit the value comes back limited to the
    // slider's usual end, as it always did.
    void loadWithLimits_data() {
        QTest::addColumn<std::optional<int>>("lowest");
        QTest::addColumn<std::optional<int>>("highest");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("slider");  // also what the record keeps, REC ticked
        QTest::addColumn<int>("sent");
        const std::optional<int> none;
        QTest::newRow("no limits, above") << none << none << 240 << 220 << 220;
        QTest::newRow("no limits, below") << none << none << 60 << 90 << 90;
        QTest::newRow("above the highest")
            << std::optional(100) << std::optional(200) << 240 << 240 << 200;
        QTest::newRow("below the lowest")
            << std::optional(100) << std::optional(200) << 95 << 95 << 100;
        QTest::newRow("wider limits, within")
            << std::optional(50) << std::optional(250) << 240 << 240 << 240;
        QTest::newRow("lowest only, above the usual end")
            << std::optional(100) << none << 240 << 220 << 220;
        QTest::newRow("lowest only, below it") << std::optional(100) << none << 80 << 80 << 100;
        QTest::newRow("highest only, below the usual end")
            << none << std::optional(200) << 60 << 90 << 90;
    }
    void loadWithLimits() {
        QFETCH(std::optional<int>, lowest);
        QFETCH(std::optional<int>, highest);
        QFETCH(int, value);
        QFETCH(int, slider);
        QFETCH(int, sent);
        MotionFixture f;
        ChannelSettings settings = defaultChannelSettings();
        settings[0].lowest = lowest;
        settings[0].highest = highest;
        settings[0].home = settings[0].limited(150);
        f.recorder.changeChannelSettings(settings);
        f.road.setChannelSettings(settings);  // as the window forwards them
        f.recorder.appendRecords({RecordCells{value, 150, 150, 150, 150, 150, 150, 150, 1}});
        f.recorder.markSaved();
        f.sliders.setRecTicked(1, true);
        f.connect();

        f.recorder.loadCurrentRecord();

        QCOMPARE(f.sliders.sliderValues()[0], slider);
        QCOMPARE(f.recorder.table().strictRead(1, 1), slider);
        QCOMPARE(f.recorder.modified(), slider != value);
        QCOMPARE(f.frames().size(), std::size_t(1));
        QCOMPARE(f.frames().back()[0], sent / 2 * 2);
    }

    // Home puts every slider at its channel's home pulse and sends them as
    // one frame, within the limits; no record is written, REC or not, and
    // while a loop holds the table nothing happens.
    void goHome() {
        MotionFixture f;
        ChannelSettings settings = defaultChannelSettings();
        settings[1].home = 120;
        settings[4].home = 200;
        settings[4].highest = 180;  // a home the dialog would refuse: the line keeps the limit
        f.recorder.changeChannelSettings(settings);
        f.road.setChannelSettings(settings);
        f.recorder.appendRecords(numberedRecords(2, 1));
        f.recorder.markSaved();
        for (int c = 1; c <= kChannelCount; ++c) {
            f.sliders.setRecTicked(c, true);
            f.sliders.move(c, 133);
        }
        f.recorder.markSaved();
        const RecordCells before = f.recorder.table().record(1);
        f.connect();
        QSignalSpy shown(&f.sliders, &LiveSliders::valueLoaded);

        f.sliders.goHome();

        const ChannelValues home{150, 120, 150, 150, 200, 150, 150, 150};
        QCOMPARE(f.sliders.sliderValues(), home);
        QCOMPARE(shown.size(), qsizetype(kChannelCount));
        QCOMPARE(shown.at(1).at(1).toInt(), 120);
        const ChannelValues sent{150, 120, 150, 150, 180, 150, 150, 150};
        QCOMPARE(f.frames(), std::vector<ChannelValues>{sent});
        QCOMPARE(f.recorder.table().record(1), before);
        QVERIFY(!f.recorder.modified());

        f.recorder.appendRecords(numberedRecords(1, 1));
        bool tried = false;
        f.pacer.onPump = [&] {
            if (tried) return;
            tried = true;
            f.sliders.move(2, 140);  // shown, not sent
            const std::size_t frames = f.frames().size();
            f.sliders.goHome();
            QCOMPARE(f.frames().size(), frames);
            QCOMPARE(f.sliders.sliderValues()[1], 140);
            f.recorder.stop();
        };
        f.recorder.play();
        QVERIFY(tried);
    }

    // The recorder reads the REC flags and values from here.
    void recordingReadsTheState() {
        MotionFixture f;
        f.sliders.setRecTicked(2, true);
        f.sliders.move(2, 133);
        RecFlags rec{};
        rec[1] = true;
        QCOMPARE(f.sliders.recFlags(), rec);
        f.recorder.newRecord();
        QCOMPARE(f.recorder.table().strictRead(1, 2), 133);
    }
};

QTEST_GUILESS_MAIN(TestLiveSliders)
#include "test_live_sliders.moc"
