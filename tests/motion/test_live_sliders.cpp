#include <QSignalSpy>
#include <QtTest>

#include "motion_fixture.h"

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(velmora::ChannelValues)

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
