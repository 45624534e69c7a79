// A record table of any cells saved over a file and read back.
//
// A table with a blank cell must throw its CommandError before the file is
// touched; any other table must be saved as the low bytes of its channels and
// the low word of its delays, and read back as just that. Either way the file
// keeps its permission bits, a symbolic link stays a link, a second hard link
// sees the new content, and no temporary file stays behind.
//
// Input: flags (bit 0 the save goes through a symbolic link, bit 1 the file
// has a second name, bit 2 there is no file yet, bit 3 the file is readable by
// others; bits 4..7 times 7 the length of the old content), then the records
// in fuzz_input.h's 11-byte form.

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "fuzz_input.h"
#include "scratch_dir.h"
#include "storage/sequence_file.h"

using namespace velmora;
using fuzz::expect;

namespace {

fuzz::Bytes plainEncoding(const std::vector<RecordCells>& records) {
    fuzz::Bytes out;
    for (const auto& cells : records) {
        for (std::size_t ch = 0; ch < 8; ++ch) out.push_back(std::uint8_t(cells[ch]));
        out.push_back(std::uint8_t(cells[kDelayCell]));
        out.push_back(std::uint8_t(cells[kDelayCell] >> 8));
    }
    return out;
}

std::vector<RecordCells> asSaved(std::vector<RecordCells> records) {
    for (auto& cells : records) {
        for (std::size_t ch = 0; ch < 8; ++ch) cells[ch] &= 0xFF;
        cells[kDelayCell] &= 0xFFFF;
    }
    return records;
}

mode_t permissionsOf(const QString& path) {
    struct stat st {};
    expect(::stat(QFile::encodeName(path).constData(), &st) == 0, "the saved file is gone");
    return st.st_mode & 07777;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in({data, size});
    const std::uint8_t flags = in.byte();
    const bool viaLink = flags & 1;
    const bool twinned = flags & 2;
    const bool existing = !(flags & 4);
    const mode_t mode = flags & 8 ? 0644 : 0600;
    const fuzz::Bytes old(std::size_t(flags >> 4) * 7, 0xA5);
    std::vector<RecordCells> records;
    while (in.left() > 0) records.push_back(fuzz::readRecord(in));

    for (const QString& name : fuzz::scratchFiles()) QFile::remove(fuzz::scratchPath(name));
    const QString file = fuzz::scratchPath(QStringLiteral("sequence.vlm"));
    const QString link = fuzz::scratchPath(QStringLiteral("link.vlm"));
    const QString twin = fuzz::scratchPath(QStringLiteral("twin.vlm"));
    if (existing) {
        fuzz::writeWhole(file, old);
        expect(::chmod(QFile::encodeName(file).constData(), mode) == 0, "chmod failed");
        if (twinned)
            expect(::link(QFile::encodeName(file).constData(),
                          QFile::encodeName(twin).constData()) == 0,
                   "no second name");
    }
    if (viaLink) expect(QFile::link(QStringLiteral("sequence.vlm"), link), "no symbolic link");
    const QStringList namesBefore = fuzz::scratchFiles();

    RecordTable table;
    table.appendRecords(records);
    const bool blank = std::any_of(records.begin(), records.end(), [](const RecordCells& c) {
        return std::find(c.begin(), c.begin() + kDelayCell + 1, kBlankCell) !=
               c.begin() + kDelayCell + 1;
    });
    bool threw = false;
    SaveResult saved;
    try {
        saved = saveSequenceFile(viaLink ? link : file, table);
    } catch (const CommandError&) {
        threw = true;
    }

    expect(threw == blank, blank ? "a blank cell was saved" : "a table without blanks threw");
    expect(threw || saved.ok, "saving to a scratch file failed");
    QStringList namesAfter = namesBefore;
    if (!existing && !threw) namesAfter << QStringLiteral("sequence.vlm");
    namesAfter.sort();
    expect(fuzz::scratchFiles() == namesAfter, "a save left a file behind or took one away");
    if (viaLink) expect(QFileInfo(link).isSymLink(), "the symbolic link was replaced");
    if (threw) {
        expect(existing ? fuzz::readWhole(file) == old : !QFile::exists(file),
               "a save that threw touched the file");
        return 0;
    }
    const fuzz::Bytes expected = plainEncoding(records);
    expect(encodeSequence(table) == expected, "encodeSequence differs from the plain encoding");
    expect(fuzz::readWhole(file) == expected, "the file holds other bytes than the table");
    if (existing && twinned)
        expect(fuzz::readWhole(twin) == expected, "the second name was split off");
    if (existing) expect(permissionsOf(file) == mode, "the file lost its permission bits");
    const ReadResult back = readSequenceFile(viaLink ? link : file);
    expect(back.ok && back.records == asSaved(records), "the table reads back differently");
    return 0;
}
