// A .vlm file of any content, decoded from memory as readSequenceFile decodes
// the blocks it reads.
//
// Every whole record must come back as the plain reading of its 10 bytes says
// (channels 0..255, the delay an unsigned word), a last partial record is
// dropped, however the bytes are cut into pieces, and the records must
// encode back to the same bytes.
//
// Input: a shape byte, then the file (at most kMaxFile bytes are taken). A
// shape of 0 hands the decoder the file in one piece; any other cuts it into
// pieces of 1 to 23 bytes, their sizes stepping by the shape, so that
// records split across pieces at every place.

#include <algorithm>

#include "fuzz_input.h"
#include "storage/sequence_file.h"

using namespace velmora;
using fuzz::expect;

namespace {

// More than any piece pattern needs to repeat; the time of a run stays small.
constexpr std::size_t kMaxFile = 64 * 1024;

RecordCells plainRecord(const std::uint8_t* r) {
    RecordCells cells{};
    for (std::size_t ch = 0; ch < 8; ++ch) cells[ch] = r[ch];
    cells[kDelayCell] = r[8] + 256 * r[9];
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in({data, size});
    const std::uint8_t shape = in.byte();
    const auto file = in.bytes(kMaxFile);

    std::vector<RecordCells> records;
    SequenceDecoder decoder(records);
    if (shape == 0) {
        decoder.feed(file);
    } else {
        std::size_t at = 0;
        for (std::size_t i = 1; at < file.size(); ++i) {
            const std::size_t piece = std::min(1 + (shape * i) % 23, file.size() - at);
            decoder.feed(file.subspan(at, piece));
            at += piece;
        }
    }

    const std::size_t count = file.size() / kFileRecordSize;
    expect(records.size() == count, "not every whole record was decoded");
    expect(decoder.pending() == file.size() % kFileRecordSize,
           "the partial record at the end is not held back");
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* bytes = file.data() + i * kFileRecordSize;
        expect(records[i] == plainRecord(bytes), "a record reads other than its bytes");
    }
    expect(decodeSequence(file) == records, "the file in one piece decodes differently");

    const fuzz::Bytes whole(file.begin(), file.begin() + std::ptrdiff_t(count * kFileRecordSize));
    RecordTable table;
    table.appendRecords(records);
    expect(encodeSequence(table) == whole,
           "the table encodes to other bytes than it was decoded from");
    return 0;
}
