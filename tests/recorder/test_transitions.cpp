// The motion between records: the values along a transition, where playback
// goes after a record, and the in-between records the board plays alone,
// checked against playback worked out the long way.
#include <QtTest>

#include <functional>
#include <map>
#include <numeric>

#include "recorder/transitions.h"
#include "support/playback_reference.h"

using namespace velmora;
using namespace velmora::test;

// Lets the test tables use Transition as a column type: QTest::addColumn<Transition> and
// QFETCH(Transition, ...) need it to be a known metatype.
Q_DECLARE_METATYPE(velmora::Transition)

namespace {

// A record holds its transition as a plain number in its transition cell, so the enum values are
// converted once here for the show builders.
constexpr auto kLinear = std::int32_t(Transition::Linear);
constexpr auto kEase = std::int32_t(Transition::Ease);

// Builds a record whose channels count up from `value`: record(100, 3) holds 100, 101, ... on the
// channels, a delay of 3 ticks, and transition 0 unless one is given; 0 is the value the tests use
// to clear a transition.
RecordCells record(int value, int delay, std::int32_t transition = 0) {
    RecordCells cells{};
    for (int ch = 0; ch < kChannelCount; ++ch) cells[std::size_t(ch)] = value + ch;
    cells[kDelayCell] = delay;
    cells[kTransitionCell] = transition;
    return cells;
}

// A show is its records plus per-channel settings; the builders below change only the few channels
// whose limits or speed they test.
struct Show {
    std::vector<RecordCells> records;
    ChannelSettings settings = defaultChannelSettings();
};

// Small shows that each bring out one thing the in-between records must get
// right.
std::map<QString, std::function<Show()>> shows() {
    // Each entry is a factory, so every call of shows() gives fresh, unchanged copies; the names
    // are both the data tags and the keys looked up in inBetweenRecordsAsPlaybackSendsThem.
    return {
        {"jumps only",
         [] {
             return Show{{record(100, 3), record(200, 2), record(150, 4)}};
         }},
        {"linear and ease, up and down",
         [] {
             return Show{{record(100, 5, kLinear), record(200, 7, kEase), record(90, 4, kLinear),
                          record(95, 3)}};
         }},
        {"a short record between long ones",
         [] {
             return Show{{record(90, 1, kLinear), record(220, 9, kEase), record(91, 2, kLinear)}};
         }},
        {"limits cut the way",
         [] {
             // Channel 0 is limited to 120..180, so the linear climb from 90 to 220 starts and
             // ends cut off; channel 3 runs from 93, 223 and 153 under a ceiling of 100.
             Show show{{record(90, 6, kLinear), record(220, 6, kEase), record(150, 2)}};
             show.settings[0].lowest = 120;
             show.settings[0].highest = 180;
             show.settings[3].highest = 100;
             return show;
         }},
        {"speed limits ramp the jumps",
         [] {
             // Channel 0 may move only 7 a tick, so the 130 from 90 to 220 needs 19 frames, more
             // than record 2's delay of 9; the ramp has to go on into the next records.
             Show show{
                 {record(90, 4), record(220, 9), record(100, 2), record(200, 1), record(90, 5)}};
             show.settings[0].maxStep = 7;
             show.settings[5].maxStep = 30;
             return show;
         }},
        {"speed limit behind a transition",
         [] {
             // Channel 2 starts at 92, below its lowest of 100, and moves at most 4 a tick behind
             // an eased and then a linear transition.
             Show show{{record(90, 6, kEase), record(220, 5, kLinear), record(180, 3)}};
             show.settings[2].maxStep = 4;
             show.settings[2].lowest = 100;
             return show;
         }},
        {"a blank cell and a delay of 0",
         [] {
             // Record 2 has a delay of 0 while still naming a linear transition, and cell 4 of
             // record 4 is blank; channel 1 is also speed-limited so that in-between records are
             // made.
             Show show{{record(100, 4, kLinear), record(200, 0, kLinear), record(120, 3, kEase),
                        record(150, 5, kLinear), record(160, 2)}};
             show.records[3][4] = kBlankCell;
             show.settings[1].maxStep = 9;
             return show;
         }},
        {"one record", [] { return Show{{record(130, 5, kEase)}}; }},
    };
}

// Sums the delay cells as 64-bit so long shows of large delays cannot overflow; used to check that
// splitting records neither gains nor loses time.
std::int64_t totalDelay(const std::vector<RecordCells>& records) {
    return std::accumulate(
        records.begin(), records.end(), std::int64_t(0),
        [](std::int64_t sum, const RecordCells& cells) { return sum + cells[kDelayCell]; });
}

}  // namespace

class TestTransitions : public QObject {
    Q_OBJECT

  private slots:
    // The expected ease values fit 3t²−2t³ of tick/ticks: at 1/4 that is 0.15625 of 100, 15.6,
    // shown as 16. Halves round towards the larger value both ways: 10 to 11 and 11 to 10 both
    // give 11 at 1/2, and 0 to 125 at 1/10 is 3.5, giving 4.
    void valuesAlongATransition_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<Transition>("transition");
        QTest::addColumn<int>("tick");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("expected");
        const auto L = Transition::Linear, E = Transition::Ease, J = Transition::Jump;
        QTest::newRow("linear, tick 0 is the record's own") << 100 << 200 << L << 0 << 4 << 100;
        QTest::newRow("linear, a quarter") << 100 << 200 << L << 1 << 4 << 125;
        QTest::newRow("linear, three quarters") << 100 << 200 << L << 3 << 4 << 175;
        QTest::newRow("linear down") << 200 << 100 << L << 1 << 4 << 175;
        QTest::newRow("linear, a third rounds down") << 90 << 100 << L << 1 << 3 << 93;
        QTest::newRow("linear, two thirds round up") << 90 << 100 << L << 2 << 3 << 97;
        QTest::newRow("linear, a half goes up") << 10 << 11 << L << 1 << 2 << 11;
        QTest::newRow("linear down, a half goes up") << 11 << 10 << L << 1 << 2 << 11;
        QTest::newRow("linear, a half over ten ticks") << 0 << 15 << L << 3 << 10 << 5;
        QTest::newRow("ease, tick 0") << 0 << 100 << E << 0 << 4 << 0;
        QTest::newRow("ease, slow at first") << 0 << 100 << E << 1 << 4 << 16;
        QTest::newRow("ease, the middle") << 0 << 100 << E << 2 << 4 << 50;
        QTest::newRow("ease, slow at the end") << 0 << 100 << E << 3 << 4 << 84;
        QTest::newRow("ease down") << 100 << 0 << E << 1 << 4 << 84;
        QTest::newRow("ease down, near the end") << 100 << 0 << E << 3 << 4 << 16;
        QTest::newRow("ease, an exact half at a tenth") << 0 << 125 << E << 1 << 10 << 4;
        QTest::newRow("jump holds") << 100 << 200 << J << 3 << 4 << 100;
        QTest::newRow("a delay of one tick holds") << 100 << 200 << L << 0 << 1 << 100;
    }
    void valuesAlongATransition() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(Transition, transition);
        QFETCH(int, tick);
        QFETCH(int, ticks);
        QFETCH(int, expected);
        // Tick 0 always gives `from`, so a one-tick record never leaves its own values.
        QCOMPARE(transitionValue(from, to, transition, tick, ticks), expected);
    }

    // Every value of short transitions between values a record can hold,
    // against exact fractions: a rounding that floating point gets wrong
    // shows here.
    void everyValueIsTheNearestUnit() {
        // Both ends of a channel's range, a few small values and values around the middle, so
        // every direction and size of step is covered.
        const int values[] = {0, 1, 2, 7, 90, 125, 150, 151, 220, 255};
        // 2 transitions, 40 lengths, 100 pairs of values and every tick of each length; the first
        // value that differs from referenceValue fails with the value transitionValue gave.
        for (const Transition transition : {Transition::Linear, Transition::Ease})
            for (int ticks = 1; ticks <= 40; ++ticks)
                for (const int from : values)
                    for (const int to : values)
                        for (int tick = 0; tick < ticks; ++tick)
                            if (transitionValue(from, to, transition, tick, ticks) !=
                                referenceValue(from, to, transition, tick, ticks))
                                QFAIL(qPrintable(
                                    QStringLiteral("%1 -> %2, tick %3 of %4, %5: %6")
                                        .arg(from)
                                        .arg(to)
                                        .arg(tick)
                                        .arg(ticks)
                                        .arg(int(transition))
                                        .arg(transitionValue(from, to, transition, tick, ticks))));
    }

    // -1 means no next record; with no records even a loop has nowhere to go, while a lone looping
    // record goes back to itself.
    void whereAfterARecord_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("next");
        QTest::newRow("the next") << 0 << 3 << false << 1;
        QTest::newRow("the next, looping") << 1 << 3 << true << 2;
        QTest::newRow("after the last: none") << 2 << 3 << false << -1;
        QTest::newRow("after the last, looping: the first") << 2 << 3 << true << 0;
        QTest::newRow("a lone record, looping: itself") << 0 << 1 << true << 0;
        QTest::newRow("a lone record") << 0 << 1 << false << -1;
        QTest::newRow("no records, looping") << 0 << 0 << true << -1;
    }
    void whereAfterARecord() {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(bool, loop);
        QFETCH(int, next);
        QCOMPARE(nextRecordIndex(index, count, loop), next);
    }

    // A frame moves along the record's own transition towards the next
    // record; with none to go to, the record holds.
    void framesOfARecord() {
        // Record `from` takes 4 ticks linearly from 100.. to 200..: tick 2 is half-way, 150 on
        // channel 0; with no next record, or as a jump, tick 3 still shows the record's own
        // values.
        const RecordCells from = record(100, 4, kLinear);
        const RecordCells to = record(200, 1);
        const ChannelValues start{100, 101, 102, 103, 104, 105, 106, 107};
        QCOMPARE(transitionFrame(from, &to, 0), start);
        QCOMPARE(transitionFrame(from, &to, 2),
                 (ChannelValues{150, 151, 152, 153, 154, 155, 156, 157}));
        QCOMPARE(transitionFrame(from, nullptr, 3), start);
        const RecordCells jump = record(100, 4);
        QCOMPARE(transitionFrame(jump, &to, 3), start);
    }

    // Only a transition on some record or a speed limit on some channel calls for in-between
    // frames; a speed limit counts even with no records at all.
    void smoothMotionIsWhatNeedsFrames() {
        std::vector<RecordCells> records{record(100, 3), record(120, 3)};
        ChannelSettings settings = defaultChannelSettings();
        settings[4].lowest = 110;  // a limit alone needs no frames in between
        QVERIFY(!hasSmoothMotion(records, settings));
        QVERIFY(!hasSmoothMotion({}, settings));
        records[1][kTransitionCell] = kEase;  // even on the last record, which may loop
        QVERIFY(hasSmoothMotion(records, settings));
        records[1][kTransitionCell] = 0;
        settings[7].maxStep = 1;
        QVERIFY(hasSmoothMotion(records, settings));
        QVERIFY(hasSmoothMotion({}, settings));
    }

    // 8 shows, played once and looping, with steps of 1 to 3 ticks: 48 rows, each named after its
    // show.
    void inBetweenRecordsAsPlaybackSendsThem_data() {
        QTest::addColumn<QString>("show");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("step");
        for (const auto& [name, make] : shows())
            for (const bool loop : {false, true})
                for (const int step : {1, 2, 3})
                    QTest::addRow("%s, %s, step %d", qPrintable(name), loop ? "looping" : "once",
                                  step)
                        << name << loop << step;
    }
    void inBetweenRecordsAsPlaybackSendsThem() {
        QFETCH(QString, show);
        QFETCH(bool, loop);
        QFETCH(int, step);
        // referencePlayback works the show out frame by frame and groups the frames by the record
        // they came from; inBetweenRecords must give the same records, all of them jumps, and
        // inBetweenRecordCount must agree with how many there are.
        const Show s = shows().at(show)();
        const auto groups = referencePlayback(s.records, loop, s.settings, step);
        const std::vector<RecordCells> made = inBetweenRecords(s.records, loop, s.settings, step);
        QCOMPARE(made, flattened(groups));
        QCOMPARE(inBetweenRecordCount(s.records, loop, s.settings, step), made.size());
        // Nothing is lost or added in time, and every record keeps a piece
        // of its own whose delays add up to its own.
        QCOMPARE(totalDelay(made), totalDelay(s.records));
        QCOMPARE(groups.size(), s.records.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            QVERIFY(!groups[i].empty());
            QCOMPARE(totalDelay(groups[i]), std::int64_t(s.records[i][kDelayCell]));
        }
        for (const RecordCells& piece : made) QCOMPARE(transitionOf(piece), Transition::Jump);
    }

    // Without transitions or speed limits the board gets the records
    // themselves, limits aside.
    void jumpsComeOutAsTheyAre() {
        // A delay of 65535 ticks is kept whole, whether looping or not and at either step.
        const std::vector<RecordCells> records{record(100, 3), record(200, 1), record(150, 65535)};
        for (const bool loop : {false, true})
            for (const int step : {1, 4})
                QCOMPARE(inBetweenRecords(records, loop, defaultChannelSettings(), step), records);
    }

    // A transition from the last record goes to the first only when the
    // sequence loops; otherwise the last record holds.
    void theLastRecordGoesOnOnlyWhenLooping() {
        // The last record moves linearly only when the show loops: its 2 ticks become 200 for one
        // tick and 150, half-way back to the first record's 100, for the next; played once, it
        // stays one record but as a plain jump.
        const std::vector<RecordCells> records{record(100, 2), record(200, 2, kLinear)};
        const auto once = inBetweenRecords(records, false, defaultChannelSettings());
        QCOMPARE(once.size(), std::size_t(2));
        QCOMPARE(once.back(), record(200, 2));
        const auto looping = inBetweenRecords(records, true, defaultChannelSettings());
        QCOMPARE(looping.size(), std::size_t(3));
        QCOMPARE(looping[1], record(200, 1));
        QCOMPARE(looping[2], record(150, 1));
    }

    // A slow channel that has not arrived where a jump goes keeps moving in
    // the next record from where it was one frame before, not from where it
    // stood still for the rest of the jump.
    void aSlowChannelMovesOneStepPerFrameAfterAHold() {
        // Channel 0 moves at most 10 a tick. Record 2 becomes 110 for one tick, then 120 for the
        // remaining 5 of its 6 ticks; record 3 begins at 130, one step on from 120.
        ChannelSettings settings = defaultChannelSettings();
        settings[0].maxStep = 10;
        std::vector<RecordCells> records{record(100, 1), record(120, 6), record(220, 3)};
        const auto made = inBetweenRecords(records, false, settings);
        // Record 2 arrives at 120 in two frames and holds; record 3 starts 10
        // further on.
        QCOMPARE(made.at(1)[0], 110);
        QCOMPARE(made.at(2)[0], 120);
        QCOMPARE(made.at(2)[kDelayCell], 5);
        QCOMPARE(made.at(3)[0], 130);
    }
};

// Runs the tests without a GUI application, as the other recorder tests do.
QTEST_GUILESS_MAIN(TestTransitions)
#include "test_transitions.moc"
