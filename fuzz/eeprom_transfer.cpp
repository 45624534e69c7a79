// A whole upload and download over a line on which the fuzzer plays the board.
//
// The board keeps a chip and stores every well-formed page write; how it
// answers each request, if at all, is the input's to say (see board_line.h).
// The clock is virtual and starts wherever the input says, so a transfer can
// run across the tick counter's wrap.
//
// Whatever the board does: the host's requests are well-formed, in order and
// retried only as promised, a transfer ends within a bounded time, and nothing
// is sent after the device went away. While every answer was one whose effect
// is certain (on time, silent, cut short, wrongly checked, gone), the results
// must be exactly the ones those answers call for, and a table that
// findUploadProblem passes must come back from the board as it was.
//
// Input: flags (bit 0 the loop box, bit 1 skip the upload, bit 2 start the
// clock at most a word's worth of milliseconds before the wrap, else at the
// dword that follows), the chip's fill byte, a count and that many records in
// fuzz_input.h's 11-byte form, a word of more records from the unit tests'
// sequence (at most 1700 in all), then the board's answers.

#include "storage/eeprom_transfer.h"
#include "board_line.h"
#include "fuzz_input.h"

using namespace velmora;
using fuzz::BoardLine;
using fuzz::Exchange;
using fuzz::expect;

namespace {

// The longest a page exchange may take: a second of emptying the input (and
// the silence that ends it), the request, and the three reads of a reply.
constexpr std::uint64_t kExchangeBoundMs = 2500;

std::vector<Exchange> exchangesOf(const std::vector<Exchange>& all, Exchange::Kind kind) {
    std::vector<Exchange> out;
    for (const auto& e : all)
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Every exchange the host began ends within the bound, request or not.
void checkTime(const BoardLine& line, std::uint64_t sinceMs, int attemptsBefore) {
    const auto attempts = std::uint64_t(line.attempts() - attemptsBefore);
    expect(line.clock().elapsedMs() - sinceMs <= attempts * kExchangeBoundMs,
           "a transfer took longer than its exchanges may");
}

UploadResult upload(BoardLine& line, SerialLink& link, const RecordTable& table, bool loop) {
    const std::uint64_t start = line.clock().elapsedMs();
    const int attemptsBefore = line.attempts();
    const std::size_t before = line.exchanges().size();
    const UploadResult up = uploadTable(link, table, loop);
    const auto writes = std::vector<Exchange>(line.exchanges().begin() + std::ptrdiff_t(before),
                                              line.exchanges().end());
    const UploadPlan plan = planUpload(table, loop);

    expect(up.pagesWritten >= 0 && std::size_t(up.pagesWritten) <= plan.pages.size(),
           "more pages written than planned");
    expect(writes.size() <= plan.pages.size(), "the upload wrote more pages than planned");
    for (std::size_t i = 0; i < writes.size(); ++i) {
        expect(writes[i].kind == Exchange::Write && writes[i].page == int(i),
               "the upload's pages are not 0, 1, 2, ... once each");
        expect(line.chipPage(int(i)) == plan.pages[i], "the upload sent other bytes than planned");
    }
    const bool finished = std::size_t(up.pagesWritten) == plan.pages.size();
    expect(writes.size() >= std::size_t(up.pagesWritten) &&
               writes.size() <= std::size_t(up.pagesWritten) + (finished ? 0 : 1),
           "the upload asked more of the board than it counts");
    if (finished)
        expect(up.result == (plan.complete ? UploadOutcome::Ok : UploadOutcome::OutOfPages),
               "a whole upload reports the wrong outcome");
    else
        expect(up.result == UploadOutcome::WriteFailed, "a broken upload reports no failure");

    if (line.certain()) {
        // The first exchange known to fail stops the upload, and only it.
        std::size_t firstFailure = writes.size();
        for (std::size_t i = 0; i < writes.size() && firstFailure == writes.size(); ++i)
            if (!writes[i].ok) firstFailure = i;
        expect(std::size_t(up.pagesWritten) == firstFailure,
               "the upload's count differs from the board's answers");
        expect(finished || firstFailure + 1 == writes.size(),
               "the upload stopped without a failed exchange");
    }
    checkTime(line, start, attemptsBefore);
    return up;
}

DownloadResult download(BoardLine& line, SerialLink& link) {
    const std::uint64_t start = line.clock().elapsedMs();
    const int attemptsBefore = line.attempts();
    const std::size_t before = line.exchanges().size();
    const DownloadResult down = downloadImage(link);
    const auto reads =
        exchangesOf(std::vector<Exchange>(line.exchanges().begin() + std::ptrdiff_t(before),
                                          line.exchanges().end()),
                    Exchange::Read);

    // Pages in order from 0, each asked at most kPageReadAttempts times.
    int page = 0, asked = 0;
    for (const auto& e : reads) {
        if (e.page != page) {
            expect(e.page == page + 1, "the download skipped or went back a page");
            page = e.page;
            asked = 0;
        }
        expect(++asked <= kPageReadAttempts, "a page was asked too often");
    }
    expect(down.pagesRead >= 0 && down.pagesRead <= kPageCount,
           "more pages read than the chip has");
    expect(down.records.size() <= std::size_t(down.pagesRead) * kPageSize / kEepromRecordSize,
           "more records than the pages read can hold");
    for (const auto& r : down.records) {
        for (std::size_t ch = 0; ch < 8; ++ch)
            expect(r[ch] >= 0 && r[ch] <= 255, "a downloaded channel is out of range");
        expect(r[kDelayCell] >= 0 && r[kDelayCell] <= kImageMaxDelay,
               "a downloaded delay is out of range");
    }
    expect(down.loopFlag.has_value() == !down.records.empty(), "a loop flag without records");

    if (line.certain()) {
        // A page that came whole is not asked again, one that failed is,
        // up to its last attempt.
        int accepted = 0;
        int failuresInARow = 0;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            if (i > 0)
                expect(reads[i].page == reads[i - 1].page + (reads[i - 1].ok ? 1 : 0),
                       "the download's next request does not follow the board's answer");
            expect(failuresInARow < kPageReadAttempts, "a page was asked after its last attempt");
            failuresInARow = reads[i].ok ? 0 : failuresInARow + 1;
            if (reads[i].ok) ++accepted;
        }
        const auto chip = line.chip();
        const fuzz::PlainImage plain =
            fuzz::decodePlainImage(std::span(chip).first(std::size_t(accepted) * kPageSize));
        expect(down.pagesRead == accepted, "the download counts other pages than it got");
        expect(down.records == plain.records && down.loopFlag == plain.loopFlag,
               "the download's records differ from the board's chip");
        const bool whole = fuzz::decodePlainImage(chip).pagesNeeded == accepted;
        expect(down.ok == whole, "the download's outcome differs from the board's answers");
    }
    checkTime(line, start, attemptsBefore);
    return down;
}

std::vector<RecordCells> tableValues(const RecordTable& table) {
    std::vector<RecordCells> out;
    for (int row = 1; row <= table.recordCount(); ++row) {
        RecordCells cells{};
        for (int col = 1; col <= kDelayColumn; ++col) cells[col - 1] = table.lenientRead(row, col);
        out.push_back(cells);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in({data, size});
    const std::uint8_t flags = in.byte();
    const bool loop = flags & 1;
    const bool skipUpload = flags & 2;
    const std::uint32_t startTick = flags & 4 ? 0u - in.word() : in.dword();
    const std::uint8_t fill = in.byte();
    std::vector<RecordCells> records;
    for (int given = in.byte(); given > 0; --given) records.push_back(fuzz::readRecord(in));
    const int more = std::min<int>(in.word() % 1701, 1700 - int(records.size()));
    for (int i = 0; i < more; ++i) records.push_back(fuzz::sequenceRecord(i));
    RecordTable table;
    table.appendRecords(std::move(records));

    auto port = std::make_unique<BoardLine>(startTick, fill, in);
    BoardLine* line = port.get();
    SerialLink link(line->clock());
    link.attach(std::move(port));
    const bool roundTrip = !skipUpload && !findUploadProblem(table, loop);
    UploadResult up;
    if (!skipUpload) up = upload(*line, link, table, loop);
    const DownloadResult down = download(*line, link);
    expect(line->dtrLow(), "DTR stays raised after a transfer");
    // Only an input that never fell silent keeps a request from going out.
    if (line->certain())
        expect(line->attempts() == int(line->exchanges().size()),
               "an exchange failed before its request although the line was quiet");

    if (roundTrip && line->certain() && up.result == UploadOutcome::Ok && down.ok) {
        expect(down.records == tableValues(table), "the table came back from the board changed");
        expect(down.loopFlag == (table.recordCount() > 0 ? std::optional(loop) : std::nullopt),
               "the loop box came back from the board changed");
    }
    return 0;
}
