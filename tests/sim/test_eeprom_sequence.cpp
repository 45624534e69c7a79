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
using velmora::test::firstOf;
using velmora::test::rec;
using velmora::test::Records;
using velmora::test::sequence;
using velmora::test::tableOf;

namespace {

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

}  // namespace

class EepromSequenceTest : public QObject {
    Q_OBJECT

  private slots:
    void listsWhatADownloadWouldBring_data() { test::addImageExampleRows(); }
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
