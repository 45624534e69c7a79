// The EEPROM image both ways.
//
// Read: the input's bytes are a chip (the rest of its 16 KiB filled with one
// byte), and ImageDecoder, fed page by page and now and then called out of
// turn, must give what the plain decoder reads: the same records, loop flag
// and number of pages.
//
// Written: the same bytes are a record table and a loop box. Every record in
// front of the first problem findUploadProblem reports must come back from
// planUpload's pages as it is; with no problem the whole table must, however
// stale the pages behind the plan are.
//
// Input: flags (bit 0 the loop box), the fill byte, how often to call out of
// turn (0 never), the record count (a word, at most 1700), then the chip's
// bytes, which are also the records in fuzz_input.h's 11-byte form; a table
// longer than the records given repeats them.

#include <algorithm>
#include <array>
#include <stdexcept>

#include "fuzz_input.h"
#include "storage/eeprom_image.h"

using namespace velmora;
using fuzz::expect;

namespace {

constexpr std::size_t kChipSize = kPageSize * kPageCount;
using Chip = std::array<std::uint8_t, kChipSize>;

struct Decoded {
    std::vector<RecordCells> records;
    std::optional<bool> loopFlag;
    int pages = 0;
};

// A call out of turn must throw and leave the decoder as it was.
void callOutOfTurn(ImageDecoder& decoder, const EepromPage& page) {
    const auto step = decoder.step();
    const int next = decoder.nextPage();
    const auto loop = decoder.loopFlag();
    bool threw = false;
    try {
        if (step == ImageDecoder::Step::NeedPage)
            (void)decoder.takeRecord();
        else
            decoder.addPage(page);
    } catch (const std::logic_error&) {
        threw = true;
    }
    expect(threw, "a call out of turn was taken");
    expect(decoder.step() == step && decoder.nextPage() == next && decoder.loopFlag() == loop,
           "a call out of turn changed the decoder");
}

Decoded decodeWithImageDecoder(const Chip& chip, int outOfTurnEvery) {
    Decoded out;
    ImageDecoder decoder;
    int calls = 0;
    EepromPage page{};
    for (;;) {
        const auto step = decoder.step();
        if (step == ImageDecoder::Step::End) break;
        // Out of turn a page is the last one fed: any page would do.
        if (step == ImageDecoder::Step::NeedPage) {
            const int next = decoder.nextPage();
            expect(next >= 0 && next < kPageCount, "the decoder asks for a page past the chip");
            std::copy_n(chip.begin() + std::ptrdiff_t(next) * kPageSize, kPageSize, page.begin());
        }
        if (outOfTurnEvery > 0 && ++calls % outOfTurnEvery == 0) callOutOfTurn(decoder, page);
        if (step == ImageDecoder::Step::NeedPage) {
            decoder.addPage(page);
            out.pages = decoder.nextPage();
        } else {
            out.records.push_back(decoder.takeRecord());
        }
    }
    out.loopFlag = decoder.loopFlag();
    return out;
}

void checkReading(const Chip& chip, int outOfTurnEvery) {
    const fuzz::PlainImage plain = fuzz::decodePlainImage(chip);
    const Decoded decoded = decodeWithImageDecoder(chip, outOfTurnEvery);
    expect(decoded.records == plain.records, "ImageDecoder's records differ from the plain ones");
    expect(decoded.loopFlag == plain.loopFlag, "ImageDecoder's loop flag differs");
    expect(decoded.pages == plain.pagesNeeded, "ImageDecoder read another number of pages");
}

// What the image keeps of the table's record `row`.
RecordCells tableRecord(const RecordTable& table, int row) {
    RecordCells cells{};
    for (int col = 1; col <= kDelayColumn; ++col) cells[col - 1] = table.lenientRead(row, col);
    return cells;
}

void checkWriting(const RecordTable& table, bool loop, const Chip& stale) {
    const UploadPlan plan = planUpload(table, loop);
    const UploadProblem problem = findUploadProblem(table, loop);
    expect(plan.pages.size() <= std::size_t(kPageCount), "the plan has more than 512 pages");
    expect(plan.complete == (table.recordCount() <= kImageRecordCapacity),
           "the plan is cut although the table fits, or whole although it does not");

    // The plan's pages over a chip that held something else before.
    Chip chip = stale;
    for (std::size_t i = 0; i < plan.pages.size(); ++i)
        std::copy(plan.pages[i].begin(), plan.pages[i].end(),
                  chip.begin() + std::ptrdiff_t(i) * kPageSize);
    const Decoded back = decodeWithImageDecoder(chip, 0);

    const int n = table.recordCount();
    // Records in front of the first problem are safe; TooManyRecords names
    // the count, and the records up to the capacity are safe then.
    int safe = n;
    if (problem.kind == UploadProblem::Kind::TooManyRecords)
        safe = kImageRecordCapacity;
    else if (problem)
        safe = problem.record - 1;
    expect(safe >= 0 && safe <= n, "the problem names a record outside the table");
    expect(int(back.records.size()) >= safe, "a record in front of the first problem is lost");
    for (int row = 1; row <= safe; ++row)
        expect(back.records[std::size_t(row - 1)] == tableRecord(table, row),
               "a record in front of the first problem comes back changed");
    if (safe >= 1) expect(back.loopFlag == loop, "the loop box comes back changed");
    if (!problem) {
        expect(int(back.records.size()) == n, "a table without a problem comes back longer");
        expect(n > 0 || !back.loopFlag, "an empty table comes back with a loop flag");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in({data, size});
    const bool loop = (in.byte() & 1) != 0;
    const std::uint8_t fill = in.byte();
    const int outOfTurnEvery = in.byte();
    const int count = in.word() % 1701;
    const auto rest = in.rest();

    Chip chip;
    chip.fill(fill);
    std::copy_n(rest.begin(), std::min(rest.size(), kChipSize), chip.begin());
    checkReading(chip, outOfTurnEvery);

    std::vector<RecordCells> given;
    fuzz::ByteReader records(rest);
    while (records.left() >= fuzz::kRecordInputSize) given.push_back(fuzz::readRecord(records));
    std::vector<RecordCells> cells;
    for (int i = 0; i < count; ++i)
        cells.push_back(given.empty() ? fuzz::sequenceRecord(i)
                                      : given[std::size_t(i) % given.size()]);
    RecordTable table;
    table.appendRecords(std::move(cells));
    checkWriting(table, loop, chip);
    return 0;
}
