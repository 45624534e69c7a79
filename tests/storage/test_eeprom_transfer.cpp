/*
 * Tests uploading a record table to a scripted controller's EEPROM through a SerialLink and
 * downloading it back. Each test builds a Board, whose FakeBoard holds the EEPROM bytes and logs
 * every page index the link asks to read or write. The silentReads and silentWrites maps make a
 * chosen page stay silent a given number of times. The checks cover the upload outcome, pages
 * written, progress reports and per-channel clamping, and on download how far it reads, how often
 * it retries a page and what it still reports after a failure.
 */
#include <QtTest>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "image_records.h"
#include "recorder/record_table.h"
#include "storage/eeprom_transfer.h"
#include "support/fake_board.h"
#include "support/fake_port.h"
#include "support/virtual_pacer.h"

using namespace velmora;
using velmora::test::FakeBoard;
using velmora::test::FakePort;
using velmora::test::Records;
using velmora::test::sequence;
using velmora::test::tableOf;
using velmora::test::VirtualPacer;

namespace {

// A controller on a scripted port.
struct Board {
    VirtualPacer pacer;
    SerialLink link{pacer};
    // Members are built in declaration order, so attach() runs only after pacer and link exist,
    // and chip below gets a port that is already attached; reordering these fields would call into
    // an unbuilt link.
    FakePort* port = attach();
    FakeBoard chip{*port};
    // These references alias the FakeBoard's state, so tests can preset the EEPROM and inspect the
    // request logs without going through chip.
    std::array<std::uint8_t, kPageSize* kPageCount>& eeprom = chip.eeprom;
    std::vector<int>& readRequests = chip.readRequests;
    std::vector<int>& writeRequests = chip.writeRequests;
    std::map<int, int>& silentReads = chip.silentReads;
    std::map<int, int>& silentWrites = chip.silentWrites;

    // Ownership of the new FakePort moves into the link; only a non-owning pointer is kept for
    // FakeBoard to script.
    FakePort* attach() {
        auto p = std::make_unique<FakePort>(pacer);
        FakePort* raw = p.get();
        link.attach(std::move(p));
        return raw;
    }

    // Page i of the plan is copied to byte offset i * kPageSize, presetting the EEPROM directly,
    // so the write log stays empty for a download-only test.
    void store(const UploadPlan& plan) {
        for (std::size_t i = 0; i < plan.pages.size(); ++i)
            std::copy(plan.pages[i].begin(), plan.pages[i].end(),
                      eeprom.begin() + std::ptrdiff_t(i) * kPageSize);
    }
};

// Gives 0..n-1, the page order the link is expected to request; upTo(0) is empty.
std::vector<int> upTo(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

// Ceiling division for positive values, e.g. ceilDiv(170, 32) = (170 + 31) / 32 = 6.
int ceilDiv(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

class TestEepromTransfer : public QObject {
    Q_OBJECT

  private slots:
    void uploadThenDownload_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("loop");
        QTest::newRow("empty table") << 0 << true;
        QTest::newRow("3 records, loop") << 3 << true;
        QTest::newRow("16 records") << 16 << false;
        QTest::newRow("40 records, loop") << 40 << true;
    }
    void uploadThenDownload() {
        QFETCH(int, records);
        QFETCH(bool, loop);
        Board board;
        const Records recs = sequence(records);
        const RecordTable table = tableOf(recs);
        // For 16 records, 160 / 32 = 5, plus 1 gives 6 pages; for 3 records, 30 / 32 = 0, plus 1
        // gives 1; the empty table still takes one page.
        const int pages = 10 * records / 32 + 1;

        std::vector<std::pair<int, int>> progress;
        // The callback gets (done, total) once per written page, and the last report must be
        // (pages, pages).
        const UploadResult up = uploadTable(board.link, table, loop, [&](int done, int total) {
            progress.emplace_back(done, total);
        });
        QCOMPARE(up.result, UploadOutcome::Ok);
        QCOMPARE(up.pagesWritten, pages);
        QCOMPARE(board.writeRequests, upTo(pages));
        QCOMPARE(int(progress.size()), pages);
        QCOMPARE(progress.back(), std::make_pair(pages, pages));
        // Uploading leaves the table's record count unchanged.
        QCOMPARE(table.recordCount(), records);

        const DownloadResult down = downloadImage(board.link);
        QVERIFY(down.ok);
        QCOMPARE(down.records, recs);
        // An empty table downloads with no loop flag, whatever flag was uploaded.
        QCOMPARE(down.loopFlag, records > 0 ? std::optional(loop) : std::nullopt);
        // One read per page, and no further than the decoder needs.
        QCOMPARE(board.readRequests, upTo(ceilDiv(10 * (records + 1), 32)));
        // For 3 records the read count is ceilDiv(40, 32) = 2, although the upload wrote only 1
        // page.
        QCOMPARE(down.pagesRead, int(board.readRequests.size()));
    }

    // The board gets each value within its channel's limits; the table keeps
    // its own, and the result says how many of each channel were moved.
    void uploadWithinTheLimits() {
        Board board;
        ChannelSettings channels = defaultChannelSettings();
        // Indices are zero-based, so channels[4] is the "channel 5" of the comment below and
        // channels[7] is channel 8.
        channels[4].lowest = 120;
        channels[4].highest = 180;
        channels[7].highest = 40;
        Records recs = sequence(10);
        recs[2][4] = 100;
        recs[6][4] = 181;
        recs[7][4] = 180;
        const RecordTable table = tableOf(recs);
        int reports = 0;
        const UploadResult up =
            uploadTable(board.link, table, true, channels, [&](int, int) { ++reports; });
        QCOMPARE(up.result, UploadOutcome::Ok);
        // This overload also reports progress once per written page.
        QCOMPARE(reports, up.pagesWritten);
        Records sent = recs;
        for (RecordCells& r : sent)
            for (int ch = 0; ch < 8; ++ch)
                r[std::size_t(ch)] = channels[std::size_t(ch)].limited(r[std::size_t(ch)]);
        // The expected download is each cell passed through its channel's limited(), so the board
        // holds clamped values.
        QCOMPARE(downloadImage(board.link).records, sent);
        // Channel 5: 116 100 181 181 220 233 (180 is on its limit);
        // channel 8: 203 216 229 242 255 51 64.
        QCOMPARE(up.clamped, (ClampCounts{0, 0, 0, 0, 6, 0, 0, 7}));
        // The unclamped 100 is still in the table after the upload.
        QCOMPARE(table.record(3)[4], 100);
    }

    void oversizedUpload() {
        Board board;
        const Records recs = sequence(1700);
        // 1700 records are more than the EEPROM holds, so the upload stops with OutOfPages after
        // writing all 512 pages.
        const UploadResult up = uploadTable(board.link, tableOf(recs), false);
        QCOMPARE(up.result, UploadOutcome::OutOfPages);
        QCOMPARE(up.pagesWritten, 512);
        QCOMPARE(board.writeRequests, upTo(512));

        const DownloadResult down = downloadImage(board.link);
        QVERIFY(down.ok);
        // With the 10-byte records and 32-byte pages of the first test, 512 pages hold 16384
        // bytes, room for 1638 whole records.
        QCOMPARE(down.records, Records(recs.begin(), recs.begin() + 1638));
        QCOMPARE(down.pagesRead, 512);
    }

    void writeFailureStopsAtThatPage() {
        Board board;
        // Page 2 stays silent once; the write log shows the upload gives up at once, with no retry
        // of that page.
        board.silentWrites[2] = 1;
        const UploadResult up = uploadTable(board.link, tableOf(sequence(16)), true);
        QCOMPARE(up.result, UploadOutcome::WriteFailed);
        QCOMPARE(up.pagesWritten, 2);
        QCOMPARE(board.writeRequests, (std::vector<int>{0, 1, 2}));
        // Pages before the failure hold the new image, the rest their old bytes.
        const UploadPlan plan = planUpload(tableOf(sequence(16)), true);
        QVERIFY(std::equal(plan.pages[1].begin(), plan.pages[1].end(),
                           board.eeprom.begin() + kPageSize));
        // Bytes from page 2 on keep the 0xFF of a fresh FakeBoard.
        QVERIFY(std::all_of(board.eeprom.begin() + 2 * kPageSize, board.eeprom.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
    }

    // Page 1 of a 16-record image stays silent `failures` times.
    void readRetries_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("ok");
        QTest::newRow("one failure") << 1 << true;
        QTest::newRow("two failures") << 2 << true;
        QTest::newRow("three failures") << 3 << true;
        QTest::newRow("four failures") << 4 << false;
    }
    void readRetries() {
        QFETCH(int, failures);
        QFETCH(bool, ok);
        Board board;
        const Records recs = sequence(16);
        board.store(planUpload(tableOf(recs), true));
        board.silentReads[1] = failures;

        const DownloadResult down = downloadImage(board.link);
        QCOMPARE(down.ok, ok);
        const auto reads1 = std::count(board.readRequests.begin(), board.readRequests.end(), 1);
        // Each page is asked for at most four times: three failures still end in a good fourth
        // read, and four end the download.
        QCOMPARE(int(reads1), std::min(failures + 1, 4));
        // The loop flag comes through even when the download fails at page 1.
        QCOMPARE(down.loopFlag, std::optional(true));
        if (ok) {
            QCOMPARE(down.records, recs);
            QCOMPARE(board.readRequests.back(), 5);
        } else {
            // What page 0 held is still reported; nothing after page 1 was asked.
            QCOMPARE(down.records, Records(recs.begin(), recs.begin() + 3));
            QCOMPARE(board.readRequests.back(), 1);
        }
    }

    // Four silent attempts at page 0 leave nothing to decode, so no records and no loop flag are
    // reported.
    void firstPageUnreadable() {
        Board board;
        board.silentReads[0] = 4;
        const DownloadResult down = downloadImage(board.link);
        QVERIFY(!down.ok);
        QVERIFY(down.records.empty());
        QCOMPARE(down.loopFlag, std::nullopt);
        QCOMPARE(board.readRequests, (std::vector<int>{0, 0, 0, 0}));
    }

    void blankEepromDownload() {
        Board board;  // every byte 0xFF
        const DownloadResult down = downloadImage(board.link);
        QVERIFY(down.ok);
        // A blank EEPROM decodes as 1638 records whose channels are all 255, and the download
        // requests every one of the 512 pages.
        QCOMPARE(down.records.size(), std::size_t(1638));
        QCOMPARE(down.records[1637], (RecordCells{255, 255, 255, 255, 255, 255, 255, 255, 32767}));
        QCOMPARE(down.loopFlag, std::optional(true));
        QCOMPARE(board.readRequests, upTo(512));
    }

    void portGoneFailsTheTransfer() {
        VirtualPacer pacer;
        // No port is ever attached, so both directions must fail rather than hang or report
        // success.
        SerialLink link(pacer);  // no port: it went away
        const RecordTable table = tableOf(sequence(3));
        QVERIFY(uploadTable(link, table, false).result == UploadOutcome::WriteFailed);
        QVERIFY(!downloadImage(link).ok);
    }
};

// Generates main() without a GUI application; the .moc include below is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestEepromTransfer)
#include "test_eeprom_transfer.moc"
