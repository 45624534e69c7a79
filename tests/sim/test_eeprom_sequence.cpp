// The sequence the view lists from the board's EEPROM, decoded as a download
// would bring it back, for the images that the image tests upload.

#include <QTest>
#include <algorithm>
#include <optional>
#include <vector>

#include "sim_view/eeprom_sequence.h"
#include "storage/eeprom_image.h"
#include "storage/image_records.h"

using namespace velmora;
using velmora::sim::decodeEepromSequence;
using velmora::sim::EepromImage;
using velmora::sim::EepromSequence;
using velmora::test::Records;
using velmora::test::sequence;
using velmora::test::tableOf;

Q_DECLARE_METATYPE(Records)

namespace {

RecordCells rec(std::int32_t delay, std::int32_t c1 = 150, std::int32_t rest = 150) {
    return {c1, rest, rest, rest, rest, rest, rest, rest, delay};
}

// The chip after an upload of `records` onto a blank one.
EepromImage uploaded(const Records& records, bool loop) {
    EepromImage image;
    image.fill(0xFF);
    const UploadPlan plan = planUpload(tableOf(records), loop);
    for (std::size_t page = 0; page < plan.pages.size(); ++page)
        std::copy(plan.pages[page].begin(), plan.pages[page].end(),
                  image.begin() + std::ptrdiff_t(page * kPageSize));
    return image;
}

Records firstOf(const Records& records, int n) {
    return Records(records.begin(), records.begin() + std::min<std::ptrdiff_t>(n, records.size()));
}

}  // namespace

class EepromSequenceTest : public QObject {
    Q_OBJECT

  private slots:
    void listsWhatADownloadWouldBring_data() {
        QTest::addColumn<Records>("table");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<Records>("back");
        QTest::addColumn<std::optional<bool>>("loopBack");
        const std::optional<bool> none;
        QTest::newRow("empty table") << Records{} << true << Records{} << none;
        QTest::newRow("first delay 1000, loop ticked")
            << Records{rec(1000)} << true << Records{rec(1000)} << std::optional(true);
        QTest::newRow("first delay 1000, loop unticked")
            << Records{rec(1000)} << false << Records{rec(1000)} << std::optional(false);
        QTest::newRow("second delay 40000 comes back 7232")
            << Records{rec(1000), rec(40000)} << false << Records{rec(1000), rec(7232)}
            << std::optional(false);
        QTest::newRow("first delay 40000 unticked comes back looped")
            << Records{rec(40000)} << false << Records{rec(7232)} << std::optional(true);
        QTest::newRow("later delay 0 ends the image")
            << Records{rec(5), rec(6), rec(0), rec(7)} << true << Records{rec(5), rec(6)}
            << std::optional(true);
        QTest::newRow("first delay 0 with loop is a record")
            << Records{rec(0), rec(6)} << true << Records{rec(0), rec(6)} << std::optional(true);
        QTest::newRow("first delay 0 without loop ends at once")
            << Records{rec(0), rec(6)} << false << Records{} << none;
        QTest::newRow("channels cut to 8 bits") << Records{rec(9, 300, -2)} << false
                                                << Records{rec(9, 44, 254)} << std::optional(false);
        QTest::newRow("16 records") << sequence(16) << true << sequence(16) << std::optional(true);
        const Records all1700 = sequence(1700);
        QTest::newRow("1700 records give back 1638")
            << all1700 << false << firstOf(all1700, 1638) << std::optional(false);
    }
    void listsWhatADownloadWouldBring() {
        QFETCH(Records, table);
        QFETCH(bool, loop);
        QFETCH(Records, back);
        QFETCH(std::optional<bool>, loopBack);
        const EepromImage image = uploaded(table, loop);
        // Every record, then only the first few: the count stays the whole image's.
        for (const int keep : {2000, 3}) {
            const EepromSequence s = decodeEepromSequence(image, keep);
            QCOMPARE(s.loop, loopBack);
            QCOMPARE(s.recordCount, int(back.size()));
            QCOMPARE(s.firstRecords, firstOf(back, keep));
            QVERIFY(!s.blank);
        }
    }

    // A chip nobody wrote reads as 1638 records of 255 with the loop flag:
    // what a download would bring, and said to be blank.
    void blankChip() {
        EepromImage image;
        image.fill(0xFF);
        const EepromSequence s = decodeEepromSequence(image, 100);
        QVERIFY(s.blank);
        QCOMPARE(s.loop, std::optional(true));
        QCOMPARE(s.recordCount, 1638);
        QCOMPARE(s.firstRecords.size(), std::size_t(100));
        QCOMPARE(s.firstRecords.front(),
                 (RecordCells{255, 255, 255, 255, 255, 255, 255, 255, 32767}));
        // One byte written is no longer a blank chip.
        image[5000] = 0;
        QVERIFY(!decodeEepromSequence(image, 100).blank);
    }

    // What lies behind the terminator is not part of the sequence, whatever
    // an earlier, longer upload left there.
    void olderUploadBehindTheTerminator() {
        EepromImage image = uploaded(sequence(40), true);
        const EepromImage shorter = uploaded(sequence(3), false);
        std::copy(shorter.begin(), shorter.begin() + 32, image.begin());
        const EepromSequence s = decodeEepromSequence(image, 100);
        QCOMPARE(s.firstRecords, sequence(3));
        QCOMPARE(s.recordCount, 3);
        QCOMPARE(s.loop, std::optional(false));
    }
};

QTEST_GUILESS_MAIN(EepromSequenceTest)
#include "test_eeprom_sequence.moc"
