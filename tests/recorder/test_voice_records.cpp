// Records cut into steps, and a channel written over them from a voice: the
// show must play the same frames as before (but for that channel) and the
// channel the right value at every step.
#include <QtTest>
#include <numeric>

#include "recorder/transitions.h"
#include "recorder/voice_records.h"

using namespace velmora;

using Records = std::vector<RecordCells>;
// Registers the vector of records with Qt's meta-type system so that it can be a column of test
// data, passed through QTest::addColumn and read back with QFETCH.
Q_DECLARE_METATYPE(Records)

namespace {

// The transitions as plain int32 values, so that they can be stored in a record's transition cell
// and compared with what is read back from one.
constexpr auto kJump = std::int32_t(Transition::Jump);
constexpr auto kLinear = std::int32_t(Transition::Linear);
constexpr auto kEase = std::int32_t(Transition::Ease);

// Channel c of the record is value + 7c (c from 0), so that every channel
// moves a different way.
RecordCells record(int value, int delay, std::int32_t transition = kJump) {
    // The braces zero every cell, so cells that no line below sets start at 0.
    RecordCells cells{};
    // For example, record(100, …) gives channel 1 the value 100, channel 2 the value 107 and
    // channel 8 the value 149.
    for (int ch = 0; ch < kChannelCount; ++ch) cells[std::size_t(ch)] = value + 7 * ch;
    cells[kDelayCell] = delay;
    cells[kTransitionCell] = transition;
    return cells;
}

RecordCells blankRecord(int delay) {
    RecordCells cells = record(0, delay);
    // Puts kBlankCell in the fourth cell (channel 4). The data row built from this record expects
    // the linear record before it to hold its value and the blank record itself to stay as it was.
    cells[3] = kBlankCell;
    return cells;
}

// What playback sends, tick by tick, for one pass; a record it cannot play
// sends nothing.
std::vector<ChannelValues> playedFrames(const Records& records, bool loop) {
    // One ChannelValues is pushed per tick of each playable record's delay, so a delay of zero or
    // less adds no frames.
    std::vector<ChannelValues> frames;
    const int count = int(records.size());
    for (int i = 0; i < count; ++i) {
        const RecordCells& cells = records[std::size_t(i)];
        if (!playable(cells)) continue;
        // With `loop` set, the next index may wrap back to the first record. A negative result
        // means there is no next record.
        const int next = nextRecordIndex(i, count, loop);
        // A record blends toward the next one only when its transition is not Jump and that next
        // record exists and is playable. Otherwise transitionFrame gets nullptr and the record
        // holds its own values.
        const RecordCells* to = next >= 0 && transitionOf(cells) != Transition::Jump &&
                                        playable(records[std::size_t(next)])
                                    ? &records[std::size_t(next)]
                                    : nullptr;
        for (int tick = 0; tick < cells[kDelayCell]; ++tick)
            frames.push_back(transitionFrame(cells, to, tick));
    }
    return frames;
}

// Sums the delays in 64 bits, counting a negative delay as zero, the same way playedFrames spends
// no ticks on it.
std::int64_t totalTicks(const Records& records) {
    return std::accumulate(records.begin(), records.end(), std::int64_t(0),
                           [](std::int64_t sum, const RecordCells& cells) {
                               return sum + std::max(0, cells[kDelayCell]);
                           });
}

// Whether every record starting within `values` holds the value of its step
// on `channel`.
void checkVoice(const Records& records, int channel, const std::vector<int>& values, int step) {
    // The tick at which record i begins. n is the voice step that tick falls in. With step 2 and
    // delays 3 and 2, the records start at ticks 0 and 3, which fall in steps 0 and 1.
    std::int64_t start = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::int64_t n = start / step;
        // Records starting after the last value are left unchecked.
        if (n < std::int64_t(values.size()))
            QVERIFY2(records[i][std::size_t(channel - 1)] == values[std::size_t(n)],
                     qPrintable(QStringLiteral("record %1 at tick %2").arg(i).arg(start)));
        start += std::max(0, records[i][kDelayCell]);
    }
}

// One value per channel. These are the values a voice record takes on channels that no record of
// the show supplies, as on an empty table.
const ChannelValues kHome{11, 12, 13, 14, 15, 16, 17, 18};

}  // namespace

class TestVoiceRecords : public QObject {
    Q_OBJECT

  private slots:
    void splitPiecesPlayTheSameFrames_data() {
        QTest::addColumn<Records>("records");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("loop");
        // How far a split frame may lie from the original's, in units.
        QTest::addColumn<int>("bound");

        QTest::newRow("jumps, step 2")
            << Records{record(100, 5), record(200, 1), record(150, 4), record(90, 2)} << 2 << false
            << 0;
        QTest::newRow("jumps, step 3, looping")
            << Records{record(100, 7), record(200, 3)} << 3 << true << 0;
        QTest::newRow("linear on whole values, step 2")
            << Records{record(100, 6, kLinear), record(160, 4, kLinear), record(120, 3)} << 2
            << false << 0;
        // 111 is 11 above 100, which a split at ticks 3 and 6 of 7 cannot hit in whole units.
        // Rounding may then move a frame by one.
        QTest::newRow("linear off whole values, step 3")
            << Records{record(100, 7, kLinear), record(111, 4, kLinear), record(90, 2)} << 3
            << false << 1;
        QTest::newRow("linear, looping back to the first")
            << Records{record(100, 4), record(160, 6, kLinear)} << 2 << true << 0;
        QTest::newRow("linear as the last, not looping: it holds")
            << Records{record(100, 4), record(180, 6, kLinear)} << 4 << false << 0;
        // 0.75 × 100 × (2 / 10)² + 1 for rounding.
        QTest::newRow("ease, step 2")
            << Records{record(100, 10, kEase), record(200, 5)} << 2 << false << 4;
        QTest::newRow("ease, step 1: every frame its own")
            << Records{record(100, 10, kEase), record(220, 5, kEase), record(90, 3)} << 1 << false
            << 0;
        QTest::newRow("linear before a blank record holds, the blank stays")
            << Records{record(100, 5, kLinear), blankRecord(3), record(130, 4)} << 2 << false << 0;
        QTest::newRow("a record of no time stays")
            << Records{record(100, 4, kLinear), record(150, 0, kLinear), record(200, 5)} << 2
            << false << 0;
        // Kept whole, an ease keeps its S.
        QTest::newRow("a step longer than every record")
            << Records{record(100, 4, kEase), record(150, 3, kLinear), record(200, 5)} << 8 << false
            << 0;
    }

    void splitPiecesPlayTheSameFrames() {
        QFETCH(Records, records);
        QFETCH(int, step);
        QFETCH(bool, loop);
        QFETCH(int, bound);
        // The pieces are checked against the original records in four ways: the same total time,
        // the expected count, each piece at most one step long, and the same frames.
        const Records split = splitRecords(records, step, loop);

        QCOMPARE(totalTicks(split), totalTicks(records));
        // A playable record with a delay of at least 1 becomes ceil(delay / step) pieces. For
        // example, delay 7 at step 3 gives (7 + 2) / 3 = 3 pieces. Any other record counts as one
        // piece.
        std::size_t pieces = 0;
        for (const RecordCells& cells : records)
            pieces += playable(cells) && cells[kDelayCell] >= 1
                          ? std::size_t((cells[kDelayCell] + step - 1) / step)
                          : 1;
        QCOMPARE(split.size(), pieces);
        for (const RecordCells& piece : split)
            if (playable(piece) && piece[kDelayCell] >= 1) QVERIFY(piece[kDelayCell] <= step);
        // What cannot be split is there as it was.
        for (const RecordCells& cells : records)
            if (!playable(cells) || cells[kDelayCell] <= step)
                QVERIFY(std::find(split.begin(), split.end(), cells) != split.end());

        // The comparison uses the same loop setting on both sides, so a wrap from the last record
        // back to the first is judged alike.
        const std::vector<ChannelValues> before = playedFrames(records, loop);
        const std::vector<ChannelValues> after = playedFrames(split, loop);
        QCOMPARE(after.size(), before.size());
        for (std::size_t t = 0; t < before.size(); ++t)
            for (std::size_t ch = 0; ch < std::size_t(kChannelCount); ++ch)
                QVERIFY2(std::abs(after[t][ch] - before[t][ch]) <= bound,
                         qPrintable(QStringLiteral("tick %1 channel %2: %3 against %4")
                                        .arg(t)
                                        .arg(ch + 1)
                                        .arg(after[t][ch])
                                        .arg(before[t][ch])));
    }

    // Pieces of an S are straight: an S in each would wobble along the way.
    void anEaseBecomesStraightPiecesThroughItsFrames() {
        const Records records{record(100, 12, kEase), record(220, 4)};
        // The ease of 12 ticks at step 4 becomes three pieces, starting at ticks 0, 4 and 8. The
        // final record, 4 ticks long, is not longer than the step, so it stays whole, which makes
        // four records in all.
        const Records split = splitRecords(records, 4, false);
        QCOMPARE(split.size(), std::size_t(4));
        for (int k = 0; k < 3; ++k) {
            const RecordCells& piece = split[std::size_t(k)];
            QCOMPARE(piece[kTransitionCell], kLinear);
            // Each piece must start on the original ease's own frame at its start tick. std::equal
            // compares that frame with the piece's leading channel cells.
            const ChannelValues frame = transitionFrame(records[0], &records[1], 4 * k);
            QVERIFY(std::equal(frame.begin(), frame.end(), piece.begin()));
        }
        QCOMPARE(split[3], records[1]);
    }

    void onAnEmptyTableTheVoiceMovesAloneFromHome() {
        const std::vector<int> values{150, 170, 190, 160, 150};
        // With no records to write over, the voice gets one Jump record per value. Each record
        // lasts one step and takes kHome on every other channel.
        const Records made = withVoiceChannel({}, 3, values, 2, false, kHome);
        QCOMPARE(made.size(), values.size());
        for (std::size_t n = 0; n < made.size(); ++n) {
            RecordCells expected{};
            std::copy(kHome.begin(), kHome.end(), expected.begin());
            expected[2] = values[n];
            expected[kDelayCell] = 2;
            expected[kTransitionCell] = kJump;
            QCOMPARE(made[n], expected);
        }
    }

    void aShorterShowGetsRecordsForTheRestOfTheVoice_data() {
        QTest::addColumn<bool>("loop");
        QTest::newRow("not looping") << false;
        QTest::newRow("looping") << true;
    }

    // A show of 5 ticks against 6 steps of 2: its pieces start at ticks 0,
    // 2 and 4; the voice goes on from tick 5, first to the next step's start.
    void aShorterShowGetsRecordsForTheRestOfTheVoice() {
        QFETCH(bool, loop);
        const std::vector<int> values{101, 102, 103, 104, 105, 106};
        const Records records{record(100, 3, kLinear), record(130, 2)};
        const Records made = withVoiceChannel(records, 8, values, 2, loop, kHome);
        // Six steps of 2 make 12 ticks, longer than the show's 5.
        QCOMPARE(totalTicks(made), std::int64_t(12));
        checkVoice(made, 8, values, 2);
        // The 3-tick linear record splits into 2 + 1 and the 2-tick record stays whole, giving 3
        // pieces. Then one 1-tick record reaches tick 6, and three 2-tick records cover steps 3, 4
        // and 5.
        QCOMPARE(made.size(), std::size_t(3 + 1 + 3));
        const std::vector<int> appendedDelays{1, 2, 2, 2};
        for (std::size_t k = 0; k < appendedDelays.size(); ++k) {
            const RecordCells& appended = made[3 + k];
            QCOMPARE(appended[kDelayCell], appendedDelays[k]);
            QCOMPARE(appended[kTransitionCell], kJump);
            // Cells 0 to 6 are channels 1 to 7, which the added records copy from the show's last
            // record. Channel 8 carries the voice.
            for (std::size_t ch = 0; ch < 7; ++ch) QCOMPARE(appended[ch], records.back()[ch]);
        }
        // The show's own part, but for the voice, plays as before.
        const std::vector<ChannelValues> before = playedFrames(records, false);
        // Only the show's original length of frames is compared, and only channels 1 to 7. Channel
        // 8 is the one the voice overwrote.
        const std::vector<ChannelValues> after = playedFrames(made, false);
        for (std::size_t t = 0; t < before.size(); ++t)
            for (std::size_t ch = 0; ch < 7; ++ch) QCOMPARE(after[t][ch], before[t][ch]);
    }

    // Past the voice's last step, records keep what they had.
    void aLongerShowKeepsItsValuesAfterTheVoice() {
        const std::vector<int> values{201, 202, 203};
        const Records records{record(100, 5), record(140, 4, kLinear), record(120, 9)};
        // Three steps of 2 cover only ticks 0 to 5 of the show's 18.
        const Records made = withVoiceChannel(records, 1, values, 2, false, kHome);
        QCOMPARE(totalTicks(made), totalTicks(records));
        checkVoice(made, 1, values, 2);
        const Records split = splitRecords(records, 2, false);
        // The result is cut the same way splitRecords cuts at step 2, so made and split line up
        // record by record.
        QCOMPARE(made.size(), split.size());
        std::int64_t start = 0;
        for (std::size_t i = 0; i < made.size(); ++i) {
            // From tick 6 on the voice has ended, so whole records must match. Before that, only
            // channel 1 may differ.
            if (start >= 6) QCOMPARE(made[i], split[i]);
            for (std::size_t ch = 1; ch < std::size_t(kChannelCount); ++ch)
                QCOMPARE(made[i][ch], split[i][ch]);
            start += made[i][kDelayCell];
        }
    }

    // A record longer than a step is split, so that the voice can change
    // within it; one spanning steps unevenly takes the step of its start.
    void theVoiceChangesWithinALongRecord_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("channel");
        QTest::newRow("step 1, channel 1") << 1 << 1;
        QTest::newRow("step 2, channel 4") << 2 << 4;
        QTest::newRow("step 3, channel 8") << 3 << 8;
    }

    void theVoiceChangesWithinALongRecord() {
        QFETCH(int, step);
        QFETCH(int, channel);
        // 24 / step values, counting up from 160, so the voice spans the show's 1 + 17 + 6 = 24
        // ticks for each step size.
        std::vector<int> values(std::size_t(24 / step));
        std::iota(values.begin(), values.end(), 160);
        const Records records{record(100, 1), record(110, 17, kEase), record(120, 6)};
        const Records made = withVoiceChannel(records, channel, values, step, false, kHome);
        QCOMPARE(totalTicks(made), std::int64_t(24));
        checkVoice(made, channel, values, step);
        // Every step has its own record, so every value is heard.
        std::vector<int> heard;
        // Collects each record's value on the voice channel, to check that every value appears on
        // some record.
        for (const RecordCells& cells : made) heard.push_back(cells[std::size_t(channel - 1)]);
        for (int v : values) QVERIFY(std::find(heard.begin(), heard.end(), v) != heard.end());
    }

    void aChannelOutOfRangeChangesNothing() {
        const Records records{record(100, 5, kLinear), record(140, 4)};
        // Channels run from 1 to 8, so 0 and 9 both return the records exactly as they were, not
        // even split.
        QCOMPARE(withVoiceChannel(records, 0, {1, 2, 3}, 2, false, kHome), records);
        QCOMPARE(withVoiceChannel(records, 9, {1, 2, 3}, 2, false, kHome), records);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestVoiceRecords)
#include "test_voice_records.moc"
