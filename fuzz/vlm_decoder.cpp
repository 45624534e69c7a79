// A .vlm file of any content, read by readSequenceFile.
//
// Every whole record must come back as the plain reading of its 10 bytes says
// (channels 0..255, the delay an unsigned word), a last partial record is
// dropped, and the records, saved again, must give the same bytes and read
// back the same.
//
// Input: a shape byte, then the file. A shape whose low four bits are all set
// repeats the file past the reader's first block (250 kB), so that it reads
// in more than one go; such a file is only read, not saved again, which
// would cost the fuzzer ten times the time and find nothing new.

#include <algorithm>

#include "fuzz_input.h"
#include "scratch_dir.h"
#include "storage/sequence_file.h"

using namespace velmora;
using fuzz::expect;

namespace {

constexpr std::size_t kTiledSize = 260'000;

RecordCells plainRecord(const std::uint8_t* r) {
    RecordCells cells{};
    for (std::size_t ch = 0; ch < 8; ++ch) cells[ch] = r[ch];
    cells[kDelayCell] = r[8] + 256 * r[9];
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in({data, size});
    const bool tiled = (in.byte() & 0x0F) == 0x0F;
    const auto content = in.rest();
    fuzz::Bytes file(content.begin(), content.end());
    while (tiled && !content.empty() && file.size() < kTiledSize)
        file.insert(file.end(), content.begin(), content.end());

    const QString path = fuzz::scratchPath(QStringLiteral("read.vlm"));
    fuzz::writeWhole(path, file);
    ReadResult read = readSequenceFile(path);
    expect(read.ok && !read.tooLarge && read.errorText.isEmpty(), "a plain file was not read");

    const std::size_t count = file.size() / kFileRecordSize;
    expect(read.records.size() == count, "not every whole record was read");
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* bytes = file.data() + i * kFileRecordSize;
        expect(read.records[i] == plainRecord(bytes), "a record reads other than its bytes");
        const FileRecord again = encodeFileRecord(read.records[i]);
        expect(std::equal(again.begin(), again.end(), bytes), "a record encodes to other bytes");
    }

    if (tiled) return 0;

    const fuzz::Bytes whole(file.begin(), file.begin() + std::ptrdiff_t(count * kFileRecordSize));
    RecordTable table;
    table.appendRecords(read.records);
    expect(encodeSequence(table) == whole,
           "the table encodes to other bytes than it was read from");
    const QString savedPath = fuzz::scratchPath(QStringLiteral("saved.vlm"));
    const SaveResult saved = saveSequenceFile(savedPath, table);
    expect(saved.ok, "saving to a scratch file failed");
    expect(fuzz::readWhole(savedPath) == whole, "the saved file differs from the one read");
    const ReadResult back = readSequenceFile(savedPath);
    expect(back.ok && back.records == read.records, "the saved file reads back differently");
    return 0;
}
