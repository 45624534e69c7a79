/*
 * Checks how a record table becomes the controller's EEPROM image and how that image comes back
 * through the download decoder. Each record encodes to ten bytes, and record 1's delay also
 * carries the loop flag. The records are packed into pages, followed by a zero terminator, and the
 * page plan is compared with an image built separately here. The local decode helper drives
 * ImageDecoder's step, addPage and takeRecord calls the way a download does, so round trips,
 * upload warnings, per-channel clamping and the smooth-motion step choice are all judged by what
 * the decoder gives back.
 */
#include <QtTest>

#include <optional>
#include <vector>

#include "image_records.h"
#include "recorder/record_table.h"
#include "storage/eeprom_image.h"
#include "support/playback_reference.h"

using namespace velmora;
using velmora::test::rec;
using velmora::test::Records;
using velmora::test::sequence;
using velmora::test::tableOf;

Q_DECLARE_METATYPE(velmora::RecordCells)
Q_DECLARE_METATYPE(velmora::UploadProblem::Kind)
Q_DECLARE_METATYPE(velmora::ChannelSettings)
Q_DECLARE_METATYPE(velmora::ClampCounts)

namespace {

// Copies n raw bytes into a QByteArray so QCOMPARE can print both sides on a mismatch; it does not
// check that n fits the buffer.
QByteArray bytesOf(const std::uint8_t* p, std::size_t n) {
    return QByteArray(reinterpret_cast<const char*>(p), qsizetype(n));
}

// The image as one run of bytes, built independently of the page packing:
// the records, the terminator, then zeros up to whole pages.
QByteArray expectedImage(const Records& records, bool loop, int pages) {
    QByteArray image;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const EepromRecord r = encodeEepromRecord(records[i], loop && i == 0);
        image += bytesOf(r.data(), r.size());
    }
    // The terminator is ten zero bytes, one record's width.
    image += QByteArray(10, '\0');
    // The resize both pads and truncates. With 1638 records the records and terminator take 16390
    // bytes, but 512 pages hold 16384, so only the first four terminator bytes stay.
    image.resize(qsizetype(pages) * kPageSize, '\0');
    return image;
}

// loop is whatever loopFlag() reports at End; the examples expect it empty when no record was
// decoded.
struct Decoded {
    Records records;
    std::optional<bool> loop;
    int pagesRead = 0;
};

// Runs the decoder over `pages`; pages it asks for beyond them read as 0xFF,
// as unwritten EEPROM would.
Decoded decode(const std::vector<EepromPage>& pages) {
    ImageDecoder d;
    Decoded out;
    EepromPage blank;
    blank.fill(0xFF);
    // Bounds the loop, so a decoder that never reaches End stops the run with qFatal instead of
    // hanging. A full image needs only 512 page steps and 1638 record steps.
    for (int guard = 0; guard < 100000; ++guard) {
        switch (d.step()) {
            case ImageDecoder::Step::End:
                out.loop = d.loopFlag();
                // nextPage() at End is taken as the number of pages the download read.
                out.pagesRead = d.nextPage();
                return out;
            case ImageDecoder::Step::Record:
                out.records.push_back(d.takeRecord());
                break;
            case ImageDecoder::Step::NeedPage: {
                const auto i = std::size_t(d.nextPage());
                // Pages beyond those the plan wrote read as 0xFF, like a chip that was never
                // written.
                d.addPage(i < pages.size() ? pages[i] : blank);
                break;
            }
        }
    }
    qFatal("decoder never ended");
}

// Rounds up for positive operands, e.g. ceilDiv(40, 32) = (40 + 31) / 32 = 2.
int ceilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// An empty lowest or highest leaves that side of the channel unlimited.
struct Limit {
    int channel;  // 1..8
    std::optional<int> lowest, highest;
};

// Channels are numbered from 1 here and shifted to the 0-based settings index; channels not listed
// keep the defaults.
ChannelSettings limitedTo(std::initializer_list<Limit> limits) {
    ChannelSettings channels = defaultChannelSettings();
    for (const Limit& l : limits) {
        channels[std::size_t(l.channel - 1)].lowest = l.lowest;
        channels[std::size_t(l.channel - 1)].highest = l.highest;
    }
    return channels;
}

}  // namespace

class TestEepromImage : public QObject {
    Q_OBJECT

  private slots:
    void recordBytes_data() {
        QTest::addColumn<RecordCells>("cells");
        QTest::addColumn<bool>("loopBit");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("delay 1000 with loop")
            << rec(1000) << true << QByteArray::fromHex("83E89696969696969696");
        QTest::newRow("delay 1000 without loop")
            << rec(1000) << false << QByteArray::fromHex("03E89696969696969696");
        QTest::newRow("delay 40000")
            << rec(40000) << false << QByteArray::fromHex("9C409696969696969696");
        // Values outside a byte are not refused: 256 and -1 go as their low bytes, in channel
        // order after the two delay bytes.
        QTest::newRow("channels in order, low bytes")
            << RecordCells{90, 100, 110, 120, 256, -1, 200, 220, 1} << false
            << QByteArray::fromHex("00015A646E7800FFC8DC");
        // With the loop bit set, record 1's first byte is not zero, so a delay of 0 still encodes
        // as a record.
        QTest::newRow("delay 0 with loop is no terminator")
            << rec(0) << true << QByteArray::fromHex("80009696969696969696");
    }
    void recordBytes() {
        QFETCH(RecordCells, cells);
        QFETCH(bool, loopBit);
        QFETCH(QByteArray, bytes);
        const EepromRecord r = encodeEepromRecord(cells, loopBit);
        QCOMPARE(bytesOf(r.data(), r.size()), bytes);
    }

    void tableRecordReadsLeniently() {
        RecordTable t = tableOf({rec(500), rec(600)});
        // Blank cells do not stop encoding: record 1's blank channel 3 goes as 0, like the blank
        // delay in record 2.
        t.write(1, 3, kBlankCell);
        t.write(2, 9, kBlankCell);
        const EepromRecord first = encodeTableRecord(t, 1, true);
        QCOMPARE(bytesOf(first.data(), first.size()), QByteArray::fromHex("81F49696009696969696"));
        // Only record 1 carries the loop flag; a blank delay becomes 0.
        const EepromRecord second = encodeTableRecord(t, 2, true);
        QCOMPARE(bytesOf(second.data(), second.size()),
                 QByteArray::fromHex("00009696969696969696"));
    }

    // Page counts and page content against the image as one run of bytes.
    void pagePlan_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("complete");
        // Even an empty table needs page 0 to hold the terminator.
        QTest::newRow("empty table") << 0 << 1 << true;
        QTest::newRow("3 records") << 3 << 1 << true;
        QTest::newRow("4 records: terminator crosses into page 1") << 4 << 2 << true;
        QTest::newRow("16 records fill 5 pages") << 16 << 6 << true;
        // 1638 records take 16380 bytes, which leaves four of the 16384 bytes for the terminator's
        // start; 1639 records would need 16390, so the plan is marked incomplete.
        QTest::newRow("1637 records") << 1637 << 512 << true;
        QTest::newRow("1638 records, terminator start in page 511") << 1638 << 512 << true;
        QTest::newRow("1639 records") << 1639 << 512 << false;
        QTest::newRow("1700 records") << 1700 << 512 << false;
    }
    void pagePlan() {
        QFETCH(int, records);
        QFETCH(int, pages);
        QFETCH(bool, complete);
        // Both loop settings are tried, because the flag changes record 1's bytes.
        for (bool loop : {false, true}) {
            const Records recs = sequence(records);
            const UploadPlan plan = planUpload(tableOf(recs), loop);
            QCOMPARE(int(plan.pages.size()), pages);
            QCOMPARE(plan.complete, complete);
            QByteArray got;
            for (const auto& p : plan.pages) got += bytesOf(p.data(), p.size());
            QCOMPARE(got, expectedImage(recs, loop, pages));
        }
    }

    void pageLayoutExamples() {
        const UploadPlan three = planUpload(tableOf(sequence(3)), false);
        QCOMPARE(three.pages.size(), std::size_t(1));
        // Three records fill bytes 0 to 29, so record 3 sits at offset 20 and the last two bytes
        // are the terminator's first zeros.
        const QByteArray page0 = bytesOf(three.pages[0].data(), kPageSize);
        QCOMPARE(page0.right(2), QByteArray(2, '\0'));
        QCOMPARE(page0.mid(20, 10), bytesOf(encodeEepromRecord(sequence(3)[2], false).data(), 10));

        // Sixteen records end exactly at the end of page 4, so page 5 holds nothing but terminator
        // zeros.
        const UploadPlan sixteen = planUpload(tableOf(sequence(16)), false);
        QCOMPARE(sixteen.pages.size(), std::size_t(6));
        QCOMPARE(bytesOf(sixteen.pages[4].data(), kPageSize).right(10),
                 bytesOf(encodeEepromRecord(sequence(16)[15], false).data(), 10));
        QCOMPARE(bytesOf(sixteen.pages[5].data(), kPageSize), QByteArray(kPageSize, '\0'));
    }

    // Table -> pages -> decoder, with the page reads the download makes.
    void roundTrip_data() { test::addImageExampleRows(); }
    void roundTrip() {
        QFETCH(Records, table);
        QFETCH(bool, loop);
        QFETCH(Records, back);
        QFETCH(std::optional<bool>, loopBack);
        const Decoded d = decode(planUpload(tableOf(table), loop).pages);
        QCOMPARE(d.records, back);
        QCOMPARE(d.loop, loopBack);
        const int n = int(back.size());
        // The download reads every page touched by the records it keeps plus the ten-byte
        // terminator. Two records back means 30 bytes and one page. 1638 back would need 16390
        // bytes, i.e. 513 pages, which is capped at 512.
        QCOMPARE(d.pagesRead, std::min(512, ceilDiv(10 * (n + 1), 32)));
    }

    void allOnesImage() {
        EepromPage ff;
        ff.fill(0xFF);
        // Unwritten memory never yields a zero first byte, so decoding runs to the end of the
        // chip. 0xFFFF with bit 15 taken as the loop flag leaves a delay of 32767, and 1638 whole
        // records fit, with the last four bytes unused.
        const Decoded d = decode(std::vector<EepromPage>(512, ff));
        QCOMPARE(d.records.size(), std::size_t(1638));
        QCOMPARE(d.records.front(), (RecordCells{255, 255, 255, 255, 255, 255, 255, 255, 32767}));
        QCOMPARE(d.records.back(), d.records.front());
        QCOMPARE(d.loop, std::optional(true));
        QCOMPARE(d.pagesRead, 512);
    }

    // The terminator is tested on byte 0 before bit 7 is cleared: a record of
    // 80 00 is no terminator even after the first.
    void terminatorTestedBeforeClearingBit7() {
        EepromPage p{};
        const std::uint8_t image[] = {0x00, 0x05, 1, 2, 3, 4, 5, 6, 7, 8,
                                      0x80, 0x00, 9, 9, 9, 9, 9, 9, 9, 9};
        // Record 1's first byte has bit 7 clear, so the loop comes back false. Record 2 starts
        // with 0x80, which is not zero, and decodes to delay 0 once bit 7 is cleared. The zeros at
        // byte 20 then end the image.
        std::copy(std::begin(image), std::end(image), p.begin());
        const Decoded d = decode({p});
        QCOMPARE(d.records, (Records{{1, 2, 3, 4, 5, 6, 7, 8, 5}, {9, 9, 9, 9, 9, 9, 9, 9, 0}}));
        QCOMPARE(d.loop, std::optional(false));
    }

    void uploadProblems_data() {
        using K = UploadProblem::Kind;
        QTest::addColumn<Records>("table");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<K>("kind");
        QTest::addColumn<int>("record");
        // record is 1-based and is 0 when the kind is None.
        QTest::newRow("plain table") << sequence(20) << true << K::None << 0;
        QTest::newRow("empty table") << Records{} << false << K::None << 0;
        QTest::newRow("1638 records fit") << sequence(1638) << false << K::None << 0;
        QTest::newRow("1639 records") << sequence(1639) << false << K::TooManyRecords << 1639;
        QTest::newRow("delay 32767 fits") << Records{rec(1), rec(32767)} << false << K::None << 0;
        // 32768 sets the delay's top bit, which the controller reads as the loop flag, so the
        // delay comes back changed.
        QTest::newRow("delay 32768")
            << Records{rec(1), rec(32768)} << false << K::DelayChanged << 2;
        QTest::newRow("first delay 65000") << Records{rec(65000)} << true << K::DelayChanged << 1;
        QTest::newRow("negative delay")
            << Records{rec(1), rec(2), rec(-5)} << false << K::DelayChanged << 3;
        QTest::newRow("later delay 0")
            << Records{rec(1), rec(2), rec(0)} << true << K::EarlyEnd << 3;
        // The low 16 bits of 65536 are all zero, so the record reads as a terminator: an early end
        // rather than a changed delay.
        QTest::newRow("delay 65536 looks like 0")
            << Records{rec(1), rec(65536)} << false << K::EarlyEnd << 2;
        // With the loop ticked, the loop bit keeps record 1's first byte non-zero.
        QTest::newRow("first delay 0, loop ticked")
            << Records{rec(0), rec(2)} << true << K::None << 0;
        QTest::newRow("first delay 0, loop unticked")
            << Records{rec(0), rec(2)} << false << K::EarlyEnd << 1;
        QTest::newRow("channel 256")
            << Records{rec(1), rec(2, 256)} << false << K::ChannelChanged << 2;
        QTest::newRow("channel -1") << Records{rec(1, 150, -1)} << false << K::ChannelChanged << 1;
        QTest::newRow("channels 0 and 255 fit") << Records{rec(1, 0, 255)} << false << K::None << 0;
        // Record 2's channel 999 is reported before record 3's delay 0, because records are
        // checked in order.
        QTest::newRow("first problem wins")
            << Records{rec(1), rec(2, 999), rec(0)} << false << K::ChannelChanged << 2;
    }
    void uploadProblems() {
        QFETCH(Records, table);
        QFETCH(bool, loop);
        QFETCH(UploadProblem::Kind, kind);
        QFETCH(int, record);
        const RecordTable t = tableOf(table);
        const UploadProblem p = findUploadProblem(t, loop);
        QCOMPARE(p.kind, kind);
        QCOMPARE(p.record, record);
        // No problem reported exactly when the controller gives the table back.
        const Decoded d = decode(planUpload(t, loop).pages);
        // The problem check and the decoder must agree: a report is made exactly when the table
        // does not come back unchanged.
        QCOMPARE(d.records == table, !p);
    }

    // What the warning needs besides the record: the value as the table
    // holds it, and as the controller gives it back.
    void uploadProblemValues_data() {
        QTest::addColumn<Records>("table");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("comesBackAs");
        QTest::addColumn<bool>("loopComesBackOn");
        QTest::newRow("delay 0") << Records{rec(1), rec(0)} << false << 0 << 0 << false;
        QTest::newRow("delay 65536") << Records{rec(1), rec(65536)} << false << 65536 << 0 << false;
        QTest::newRow("delay 40000")
            << Records{rec(1), rec(40000)} << false << 40000 << 7232 << false;
        // 40000 − 32768 = 7232, and the top bit turns the loop on. That counts as the loop coming
        // back on only when the box was unticked.
        QTest::newRow("first delay 40000, loop unticked")
            << Records{rec(40000)} << false << 40000 << 7232 << true;
        QTest::newRow("first delay 40000, loop ticked")
            << Records{rec(40000)} << true << 40000 << 7232 << false;
        // -5 as 16 bits is 65531; clearing bit 15 leaves 32763, and the top bit switches the loop
        // on.
        QTest::newRow("negative first delay") << Records{rec(-5)} << false << -5 << 32763 << true;
        // 300 & 0xFF = 44, and -1 goes as 255.
        QTest::newRow("channel 300") << Records{rec(1, 150, 300)} << false << 300 << 44 << false;
        QTest::newRow("channel -1") << Records{rec(1, -1)} << false << -1 << 255 << false;
    }
    void uploadProblemValues() {
        QFETCH(Records, table);
        QFETCH(bool, loop);
        QFETCH(int, value);
        QFETCH(int, comesBackAs);
        QFETCH(bool, loopComesBackOn);
        const UploadProblem p = findUploadProblem(tableOf(table), loop);
        QVERIFY(p);
        QCOMPARE(p.value, value);
        QCOMPARE(p.comesBackAs, comesBackAs);
        QCOMPARE(p.loopComesBackOn, loopComesBackOn);
    }

    // The image carries each value within its channel's limits, and counts,
    // channel by channel, the values it moved; a value on a limit stays.
    void clampsToTheChannelsLimits_data() {
        QTest::addColumn<Records>("table");
        QTest::addColumn<ChannelSettings>("channels");
        QTest::addColumn<Records>("sent");
        QTest::addColumn<ClampCounts>("clamped");
        const Records plain{{0, 255, 150, 1, 2, 3, 4, 5, 7}, {200, 17, 9, 9, 9, 9, 9, 9, 8}};
        // Default settings set no limits, so nothing moves and every count is zero.
        QTest::newRow("no limits: as it always was")
            << plain << defaultChannelSettings() << plain << ClampCounts{};
        // 100 and 200 sit on the limits and stay, so only 50 and 250 are counted: two for channel
        // 1.
        QTest::newRow("below, above and on the limits")
            << Records{rec(1, 50), rec(2, 250), rec(3, 100), rec(4, 200)}
            << limitedTo({{1, 100, 200}})
            << Records{rec(1, 100), rec(2, 200), rec(3, 100), rec(4, 200)}
            << ClampCounts{2, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("one limit of a channel, several channels")
            << Records{{10, 20, 30, 40, 50, 60, 70, 80, 5},
                       {250, 240, 230, 220, 210, 200, 190, 180, 6}}
            << limitedTo({{1, 50, 200}, {3, {}, 100}, {8, 100, {}}})
            << Records{{50, 20, 30, 40, 50, 60, 70, 100, 5},
                       {200, 240, 100, 220, 210, 200, 190, 180, 6}}
            << ClampCounts{2, 0, 1, 0, 0, 0, 0, 1};
        // Limits apply before the byte cut, so 300 goes as 200 and -5 as 10, not as their low
        // bytes.
        QTest::newRow("values beyond a byte come within the limits")
            << Records{{300, -5, 150, 150, 150, 150, 150, 150, 1}}
            << limitedTo({{1, 100, 200}, {2, 10, 240}})
            << Records{{200, 10, 150, 150, 150, 150, 150, 150, 1}}
            << ClampCounts{1, 1, 0, 0, 0, 0, 0, 0};
    }
    void clampsToTheChannelsLimits() {
        QFETCH(Records, table);
        QFETCH(ChannelSettings, channels);
        QFETCH(Records, sent);
        QFETCH(ClampCounts, clamped);
        const RecordTable t = tableOf(table);
        for (bool loop : {false, true}) {
            const UploadPlan plan = planUpload(t, loop, channels);
            QByteArray got;
            for (const auto& p : plan.pages) got += bytesOf(p.data(), p.size());
            // The image must equal one built from the clamped values, so clamping changes channel
            // values only, never the layout.
            QCOMPARE(got, expectedImage(sent, loop, int(plan.pages.size())));
            QCOMPARE(plan.clamped, clamped);
            // Encoding a single table record with the same settings must match the plan's first
            // record.
            const EepromRecord first = encodeTableRecord(t, 1, loop, channels);
            const EepromRecord expected = encodeEepromRecord(sent[0], loop);
            QCOMPARE(bytesOf(first.data(), first.size()),
                     bytesOf(expected.data(), expected.size()));
            // What goes within the limits comes back: nothing to warn of first.
            QVERIFY(!findUploadProblem(t, loop, channels));
            QCOMPARE(decode(plan.pages).records, sent);
        }
        QCOMPARE(t.record(1), table[0]);  // the table keeps its own values
    }

    // A blank cell goes as 0, so a lowest limit moves it too.
    void blankCellGoesAsTheLowestLimit() {
        RecordTable t = tableOf({rec(1)});
        t.write(1, 4, kBlankCell);
        const UploadPlan plan = planUpload(t, false, limitedTo({{4, 90, 210}}));
        // Channel 4's blank cell goes as 0, below the lowest limit of 90, so it goes as 90 and
        // counts once.
        QCOMPARE(decode(plan.pages).records, (Records{{150, 150, 150, 90, 150, 150, 150, 150, 1}}));
        QCOMPARE(plan.clamped, (ClampCounts{0, 0, 0, 1, 0, 0, 0, 0}));
    }

    // With more records than the memory holds, only what reaches it counts:
    // record 1639 brings its delay and channels 1 and 2 into page 511, and
    // nothing of the records encoded behind it goes.
    void countsOnlyWhatReachesTheMemory() {
        const Records low(1700, RecordCells{10, 10, 10, 10, 10, 10, 10, 10, 1});
        const UploadPlan plan =
            planUpload(tableOf(low), false, limitedTo({{2, 100, {}}, {3, 100, {}}}));
        QVERIFY(!plan.complete);
        // Record 1639 starts at byte 16380: its delay takes bytes 16380 and 16381, channel 1 byte
        // 16382, and channel 2 the last byte, 16383. So channel 3 counts only 1638.
        QCOMPARE(plan.clamped, (ClampCounts{0, 1639, 1638, 0, 0, 0, 0, 0}));
    }

    // The warning before the upload looks at the values as they go: a value
    // beyond a byte that a limit brings back needs none; with only the other
    // limit set, the low byte still goes.
    void problemsLookAtTheValuesSent() {
        const RecordTable t = tableOf({rec(1, 300)});
        // With highest 200, the value 300 goes as 200 and comes back as 200, so there is nothing
        // to warn of.
        QVERIFY(!findUploadProblem(t, false, limitedTo({{1, {}, 200}})));
        // With only a lowest limit, 300 stays above it and goes as its low byte, 44.
        const UploadProblem p = findUploadProblem(t, false, limitedTo({{1, 100, {}}}));
        QCOMPARE(p.kind, UploadProblem::Kind::ChannelChanged);
        QCOMPARE(p.value, 300);
        QCOMPARE(p.comesBackAs, 44);
    }

    // A call out of turn is refused in every build and leaves the decoder as
    // it was: decoding then goes on to the same records. Tried at every step
    // of a two-page image, and after all 512 pages were used.
    void decoderRefusesCallsOutOfTurn() {
        // Five looped records plus the terminator start make 51 bytes, i.e. two pages.
        const std::vector<EepromPage> twoPages = planUpload(tableOf(sequence(5)), true).pages;
        QCOMPARE(twoPages.size(), std::size_t(2));
        EepromPage ff;
        ff.fill(0xFF);
        const std::vector<EepromPage> allOnes(512, ff);
        // One image ends at a terminator and the other runs through all 512 pages, so misuse is
        // tried both before a normal End and at the end of memory.
        for (const auto* pages : {&twoPages, &allOnes}) {
            const Decoded clean = decode(*pages);
            // misuseAt moves through every step index. Once it passes the last step, no misuse
            // happens and the outer loop ends.
            for (int misuseAt = 0;; ++misuseAt) {
                ImageDecoder d;
                Decoded out;
                int steps = 0;
                bool misused = false;
                for (;;) {
                    const ImageDecoder::Step step = d.step();
                    if (steps++ == misuseAt) {
                        misused = true;
                        // Every call the current step does not allow must throw, in every build.
                        if (step != ImageDecoder::Step::NeedPage)
                            QVERIFY_THROWS_EXCEPTION(std::logic_error, d.addPage(ff));
                        if (step != ImageDecoder::Step::Record)
                            QVERIFY_THROWS_EXCEPTION(std::logic_error, d.takeRecord());
                        // Asking step() again must return the same step, which shows the refused
                        // call changed nothing.
                        QCOMPARE(d.step(), step);
                    }
                    if (step == ImageDecoder::Step::End) break;
                    if (step == ImageDecoder::Step::Record) {
                        out.records.push_back(d.takeRecord());
                    } else {
                        // Both images end within their own pages, so no blank page is needed here.
                        d.addPage((*pages)[std::size_t(d.nextPage())]);
                    }
                }
                QCOMPARE(out.records, clean.records);
                QCOMPARE(d.loopFlag(), clean.loop);
                QCOMPARE(d.nextPage(), clean.pagesRead);
                if (!misused) break;
            }
        }
    }

    void blankDelayEndsTheImage() {
        RecordTable t = tableOf({rec(1), rec(2), rec(3)});
        // Record 2's blank delay goes as 0. With the loop ticked only record 1 carries the loop
        // bit, so the image ends after record 1.
        t.write(2, 9, kBlankCell);
        QCOMPARE(findUploadProblem(t, true).kind, UploadProblem::Kind::EarlyEnd);
        QCOMPARE(decode(planUpload(t, true).pages).records, Records{rec(1)});
    }

    // Smooth motion goes to the board at the finest step whose records fit:
    // a linear and an eased record of 6 ticks and a jump of 3 make 13
    // records a tick apart, 7 two ticks apart, 5 three apart and 3 six
    // apart; looping, the jump goes linearly to record 1 and adds 2, 1, 0, 0.
    void smoothUploadTakesTheFinestStepThatFits_data() {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("step");
        QTest::newRow("all of it a tick apart") << 13 << false << 1;
        QTest::newRow("one short: two ticks") << 12 << false << 2;
        QTest::newRow("just two ticks") << 7 << false << 2;
        QTest::newRow("three ticks") << 6 << false << 3;
        // Steps of 4 and 5 give no fewer records than a step of 3. Capacity 4 is below 5 records,
        // so the step jumps to 6.
        QTest::newRow("steps of 4 and 5 no better than 3: 6") << 4 << false << 6;
        QTest::newRow("a record each") << 3 << false << 6;
        // Even one record per transition, 3 records, exceeds capacity 2, so the step is 0 and
        // nothing is produced.
        QTest::newRow("not even a record each") << 2 << false << 0;
        QTest::newRow("looping, a tick apart") << 15 << true << 1;
        QTest::newRow("looping, two ticks") << 14 << true << 2;
        // Looping adds 0 at three ticks, so 5 records fit exactly; at two ticks 7 + 1 = 8 exceed
        // 5.
        QTest::newRow("looping, three ticks") << 5 << true << 3;
    }
    void smoothUploadTakesTheFinestStepThatFits() {
        QFETCH(int, capacity);
        QFETCH(bool, loop);
        QFETCH(int, step);
        std::vector<RecordCells> records{rec(6, 90, 90), rec(6, 220, 220), rec(3, 150, 150)};
        records[0][kTransitionCell] = std::int32_t(Transition::Linear);
        records[1][kTransitionCell] = std::int32_t(Transition::Ease);
        if (loop) records[2][kTransitionCell] = std::int32_t(Transition::Linear);
        ChannelSettings channels = defaultChannelSettings();
        // A highest limit on channel 4 and a maxStep on channel 7 make the settings take part in
        // both the upload and the reference playback.
        channels[3].highest = 200;
        channels[6].maxStep = 40;
        const SmoothUpload upload =
            smoothUploadRecords(records, loop, channels, std::size_t(capacity));
        QCOMPARE(upload.stepTicks, step);
        if (step == 0) {
            QVERIFY(upload.records.empty());
            return;
        }
        QCOMPARE(upload.records,
                 test::flattened(test::referencePlayback(records, loop, channels, step)));
        QVERIFY(upload.records.size() <= std::size_t(capacity));
        // The chosen step must be the finest: one tick finer would no longer fit the capacity.
        if (step > 1)
            QVERIFY(
                test::flattened(test::referencePlayback(records, loop, channels, step - 1)).size() >
                std::size_t(capacity));
    }
};

QTEST_GUILESS_MAIN(TestEepromImage)
#include "test_eeprom_image.moc"
