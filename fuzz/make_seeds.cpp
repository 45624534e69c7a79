// Writes the seed corpora in fuzz/corpus/<target>/ from the cases the unit
// tests use, in the shapes fuzz_input.h and each target's header describe:
//   build-fuzz/fuzz/fuzz_make_seeds fuzz/corpus
// Run it again when a target's input shape changes.

#include <QDir>
#include <QFile>
#include <cstdio>

#include "fuzz_input.h"
#include "storage/eeprom_image.h"
#include "storage/sequence_file.h"
#include "storage/show_file.h"

using namespace velmora;
using fuzz::Bytes;
using fuzz::putWord;

namespace {

QString corpusRoot;

// Creates the target's folder on demand and truncates any earlier seed of the same name, so a
// rerun replaces the corpus. If the open or a short write fails, the program exits with status 1
// rather than carry on with a missing seed.
void seed(const char* target, const char* name, const Bytes& bytes) {
    const QString dir = corpusRoot + '/' + target;
    QDir().mkpath(dir);
    QFile file(dir + '/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Takes the first part by value and appends the second to that copy, so calls nest freely, as in
// cat({0}, cat(x, y)).
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Cell 8 is the delay; channels 1..7 all get `rest`. rec(100, 10) gives {100, 150, 150, 150, 150,
// 150, 150, 150, 10}.
RecordCells rec(std::int32_t c1, std::int32_t delay, std::int32_t rest = 150) {
    return {c1, rest, rest, rest, rest, rest, rest, rest, delay};
}

// The .vlm tests' pattern: every field differs from its neighbours.
RecordCells filePattern(int i) {
    RecordCells c{};
    // Each channel is masked to 0..255. For i = 1 the channels start 7, 38, 69, so no two
    // neighbouring cells are equal.
    for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = (i * 7 + ch * 31) & 0xFF;
    // The product wraps in 32-bit unsigned arithmetic before the mask keeps its low 16 bits, so
    // the delays spread over the whole word range 0..65535.
    c[8] = int((i * 2654435761u) & 0xFFFF);
    return c;
}

// Joins the encoded records in order with nothing between them, which is the body the decoder
// targets expect.
Bytes fileBytes(const std::vector<RecordCells>& records) {
    Bytes out;
    for (const auto& r : records) {
        const FileRecord f = encodeFileRecord(r);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

std::vector<RecordCells> sequence(int n) {
    std::vector<RecordCells> out;
    for (int i = 0; i < n; ++i) out.push_back(fuzz::sequenceRecord(i));
    return out;
}

// Records with at most one edge cell each: {record, edge cell or -1}.
Bytes recordInput(const std::vector<std::pair<RecordCells, int>>& records) {
    Bytes out;
    for (const auto& [cells, edge] : records) fuzz::writeRecord(out, cells, edge);
    return out;
}

Bytes plainRecords(const std::vector<RecordCells>& records) {
    std::vector<std::pair<RecordCells, int>> marked;
    for (const auto& r : records) marked.emplace_back(r, -1);
    return recordInput(marked);
}

void vlmSeeds() {
    const Bytes three = fileBytes({rec(100, 10), rec(120, 20), rec(130, 30)});
    // In vlm_decoder the first byte is the shape: 0 feeds the file in one piece and any other
    // value cuts it. Here the file is empty, so zero records and nothing pending are expected.
    seed("vlm_decoder", "empty", {0});
    // Nine bytes are one short of a whole record, so this seed decodes to no records and leaves 9
    // bytes pending.
    seed("vlm_decoder", "nine-bytes", cat({0}, Bytes(9, 0x5A)));
    seed("vlm_decoder", "three-records", cat({0}, three));
    seed("vlm_decoder", "two-records-and-5",
         cat({0}, cat(fileBytes({filePattern(0), filePattern(1)}), Bytes(5, 0x5A))));
    seed("vlm_decoder", "edges",
         cat({0}, fileBytes({rec(200, 65000),
                             {90, 100, 110, 120, 150, 180, 200, 220, 1},
                             {0, 255, 0, 255, 0, 255, 0, 255, 0}})));
    std::vector<RecordCells> pattern;
    for (int i = 0; i < 7; ++i) pattern.push_back(filePattern(i));
    // Shape 15 gives pieces of 1 + (15 × i) % 23 bytes, that is 16, 8, 23, 15 for i = 1..4. The 77
    // bytes end on a 7-byte partial record.
    seed("vlm_decoder", "pieces-odd-tail", cat({0x0F}, cat(fileBytes(pattern), Bytes(7, 0x5A))));
    // With shape 23, (23 × i) % 23 is always 0, so every piece is a single byte.
    seed("vlm_decoder", "one-byte-pieces", cat({23}, fileBytes(pattern)));

    const Bytes threeInput = plainRecords({rec(100, 10), rec(120, 20), rec(130, 30)});
    // In vlm_round_trip, 0x38 means bit 3 is set (a 0644 file) and the old content is 3 × 7 = 21
    // bytes, saved directly over an existing file.
    seed("vlm_round_trip", "three-over-old", cat({0x38}, threeInput));
    // Flag 0x04 means no file exists yet, so the save must create sequence.vlm.
    seed("vlm_round_trip", "new-file", cat({0x04}, threeInput));
    // Flag 0x19 saves through the symbolic link over 7 bytes of old content, with bit 3 set for
    // 0644.
    seed("vlm_round_trip", "through-a-link", cat({0x19}, threeInput));
    // Flag 0x2A gives the file a second hard name, sets bit 3 for 0644 and leaves 14 bytes of old
    // content.
    seed("vlm_round_trip", "second-name", cat({0x2A}, threeInput));
    seed("vlm_round_trip", "blank-cell",
         cat({0x10}, recordInput({{rec(90, 1), -1}, {rec(kBlankCell, 5), 0}})));
    seed("vlm_round_trip", "excess-bits-cut",
         cat({0x00}, recordInput({{rec(256, 10), 0}, {rec(150, 65536), 8}, {rec(150, -1), 8}})));
}

// vlm_save_faults' header: flags, error, call, N, old length.
Bytes saveFaultHeader(std::uint8_t flags, std::uint8_t error, std::uint8_t call, std::uint16_t n,
                      std::uint16_t oldLength) {
    // Three single bytes come first; putWord then appends N and the old length as words.
    Bytes out{flags, error, call};
    putWord(out, n);
    putWord(out, oldLength);
    return out;
}

void saveFaultSeeds() {
    // Flags: 1 the file exists, 2 a second name, 4 through a link, 8 an
    // attribute; the disk in bits 4..5. Errors as the target's kErrors
    // (0 ENOSPC, 2 EIO, 5 EXDEV, 6 EOPNOTSUPP, 9 a hollow reservation);
    // calls as FaultyFileCalls::Call, plus one.
    constexpr std::uint8_t kOpen = 1, kAllocate = 4, kSync = 6, kRename = 11;
    const Bytes ten = plainRecords(sequence(10));
    const Bytes thirty = plainRecords(sequence(30));
    // Per the flag list above, 0x23 means the file exists, has a second name, and has disk 2.
    // Error index 0 is ENOSPC.
    seed("vlm_save_faults", "in-place-disk-fills",
         cat(saveFaultHeader(0x23, 0, 0, 16, 50), thirty));
    seed("vlm_save_faults", "in-place-disk-gives-up",
         cat(saveFaultHeader(0x13, 2, 0, 30, 50), ten));
    seed("vlm_save_faults", "size-limit-through-a-link",
         cat(saveFaultHeader(0x35, 0, 0, 60, 50), ten));
    // Flag 0x09 means an existing file with an attribute. Error 5 (EXDEV) is injected at the
    // rename call.
    seed("vlm_save_faults", "rename-refused", cat(saveFaultHeader(0x09, 5, kRename, 0, 70), ten));
    seed("vlm_save_faults", "no-unnamed-files", cat(saveFaultHeader(0x01, 6, kOpen, 0, 70), ten));
    // With flag 0 there is no file and the old length is 0. EIO (error index 2) is injected at the
    // sync call.
    seed("vlm_save_faults", "sync-fails-new-file", cat(saveFaultHeader(0x00, 2, kSync, 0, 0), ten));
    seed("vlm_save_faults", "hollow-reservation",
         cat(saveFaultHeader(0x23, 9, kAllocate, 100, 50), thirty));
}

// eeprom_store_load: the length as a word, then the pattern.
Bytes storeFile(std::uint16_t length, const Bytes& pattern) {
    Bytes out;
    putWord(out, length);
    return cat(out, pattern);
}

void storeSeeds() {
    // After the word comes nothing at all, so the pattern is empty.
    seed("eeprom_store_load", "no-file", storeFile(0xFFFF, {}));
    seed("eeprom_store_load", "empty-file", storeFile(0, {}));
    // The lengths 16383 and 16385 in the next two seeds sit one byte on each side of this 16384.
    seed("eeprom_store_load", "whole-image", storeFile(16384, {0x81, 0x2C, 150, 90, 220}));
    seed("eeprom_store_load", "one-byte-short", storeFile(16383, {0xFF}));
    seed("eeprom_store_load", "one-byte-over", storeFile(16385, {0x00, 0x01}));
    seed("eeprom_store_load", "a-page", storeFile(32, {0x12, 0x34}));
}

Bytes imageHeader(bool loop, std::uint8_t fill, std::uint8_t outOfTurn, int count) {
    // The loop flag is stored as a single 0 or 1 byte. The count is truncated to a 16-bit word.
    Bytes out{std::uint8_t(loop ? 1 : 0), fill, outOfTurn};
    putWord(out, std::uint16_t(count));
    return out;
}

void imageSeeds() {
    seed("eeprom_image", "empty-table", imageHeader(true, 0xFF, 0, 0));
    seed("eeprom_image", "three-records",
         cat(imageHeader(true, 0xFF, 3, 3), plainRecords(sequence(3))));
    seed("eeprom_image", "four-records",
         cat(imageHeader(false, 0x00, 0, 4), plainRecords(sequence(4))));
    seed("eeprom_image", "sixteen-records-loop", imageHeader(true, 0xFF, 7, 16));
    // These two counts differ by one, so each side of any limit between them gets a seed.
    seed("eeprom_image", "1638-records", imageHeader(false, 0xFF, 0, 1638));
    seed("eeprom_image", "1639-records", imageHeader(false, 0xFF, 0, 1639));
    seed(
        "eeprom_image", "delay-32768",
        cat(imageHeader(false, 0xFF, 0, 2), recordInput({{rec(1, 1000), -1}, {rec(1, 32768), 8}})));
    seed(
        "eeprom_image", "delay-65536-looks-like-0",
        cat(imageHeader(false, 0xFF, 0, 2), recordInput({{rec(1, 1000), -1}, {rec(1, 65536), 8}})));
    seed("eeprom_image", "first-delay-0-loop",
         cat(imageHeader(true, 0xFF, 0, 2), recordInput({{rec(1, 0), 8}, {rec(2, 7), -1}})));
    seed("eeprom_image", "channel-256",
         cat(imageHeader(false, 0xFF, 0, 1), recordInput({{rec(256, 100), 0}})));
    seed("eeprom_image", "channel-minus-1",
         cat(imageHeader(false, 0xFF, 0, 1), recordInput({{rec(1, 150, -1), 1}})));
    // A chip that holds a real image: the reading side gets something to read.
    const RecordTable table = [] {
        RecordTable t;
        t.appendRecords(sequence(16));
        return t;
    }();
    Bytes image;
    // The planned pages are concatenated in order with no separators. The header's count of 0 adds
    // no records on top.
    for (const auto& page : planUpload(table, true).pages)
        image.insert(image.end(), page.begin(), page.end());
    seed("eeprom_image", "image-of-sixteen", cat(imageHeader(true, 0xFF, 0, 0), image));
}

// flags: bit 0 loop, bit 1 skip the upload, bit 2 start near the wrap.
Bytes transferHeader(std::uint8_t flags, std::uint16_t beforeWrap, std::uint8_t fill,
                     const std::vector<RecordCells>& given, int more) {
    Bytes out{flags};
    // Bit 2 writes only the beforeWrap word. Otherwise two words are written: the tick 1000 and
    // then 0.
    if (flags & 4) {
        putWord(out, beforeWrap);
    } else {
        putWord(out, 1000);  // the unit tests' clock starts at tick 1000
        putWord(out, 0);
    }
    out.push_back(fill);
    // The number of given records is stored in a single byte before those records.
    out.push_back(std::uint8_t(given.size()));
    out = cat(out, plainRecords(given));
    putWord(out, std::uint16_t(more));
    return out;
}

// Board answers, as board_line.h lists them.
constexpr std::uint8_t kOnTime = 0, kSilent = 2, kBadCheck = 3 + 9 * 5, kGone = 8;
Bytes onTime(int n) {
    Bytes out;
    for (int i = 0; i < n; ++i) out = cat(out, {kOnTime, 0});
    return out;
}

void transferSeeds() {
    seed("eeprom_transfer", "empty-table-loop", transferHeader(1, 0, 0xFF, {}, 0));
    seed("eeprom_transfer", "three-records-loop", transferHeader(1, 0, 0xFF, sequence(3), 0));
    seed("eeprom_transfer", "sixteen-records", transferHeader(0, 0, 0xFF, {}, 16));
    // Flags 5 combine loop with a start near the wrap, at 3000, and ask for 40 more records.
    seed("eeprom_transfer", "forty-records-across-the-wrap", transferHeader(5, 3000, 0xFF, {}, 40));
    seed("eeprom_transfer", "oversized-upload", transferHeader(0, 0, 0xFF, {}, 1700));
    seed("eeprom_transfer", "write-fails-on-page-2",
         cat(transferHeader(1, 0, 0xFF, {}, 16), cat(onTime(2), {kSilent})));
    seed("eeprom_transfer", "page-1-read-fails-three-times",
         cat(transferHeader(1, 0, 0xFF, {}, 16), cat(onTime(7), {kSilent, kBadCheck, 1, kSilent})));
    seed("eeprom_transfer", "first-page-unreadable",
         cat(transferHeader(2, 0, 0xFF, {}, 0), {kSilent, kSilent, kSilent, kSilent}));
    seed("eeprom_transfer", "blank-chip-download", transferHeader(2, 0, 0xFF, {}, 0));
    // Flags 6 skip the upload and start near the wrap, at 20000.
    seed("eeprom_transfer", "blank-chip-across-the-wrap", transferHeader(6, 20000, 0xFF, {}, 0));
    seed("eeprom_transfer", "device-gone-mid-upload",
         cat(transferHeader(0, 0, 0xFF, {}, 16), cat(onTime(3), {kGone})));
    // A reply 200 ms late whose leftover bytes the retry must not take in.
    seed("eeprom_transfer", "late-reply", cat(transferHeader(2, 0, 0x00, {}, 0), {5, 99, 0}));
}

// The closing message: a page read of page 0.
const Bytes kCloseWithRead{1, 0, 0};

// A chunk of up to 63 bytes at `when` (0 now, 1 a millisecond later, 2 after
// `gapTens` times 10 ms).
Bytes chunk(const Bytes& bytes, int when = 0, std::uint8_t gapTens = 0) {
    // The size is shifted left by two and `when` fills the low two bits. A 5-byte request sent a
    // millisecond later gets (5 << 2) | 1 = 21. At 63 bytes the value is 252, which still fits in
    // the byte.
    Bytes out{std::uint8_t((bytes.size() << 2) | std::size_t(when))};
    // Only the delayed form carries the extra gap byte; a gap of 50 means 500 ms.
    if (when == 2) out.push_back(gapTens);
    return cat(out, bytes);
}

Bytes withCheck(Bytes b) {
    std::uint8_t x = 0;
    // The check byte is the XOR of all the bytes before it, so the XOR of the whole result is 0.
    // For readRequest(300), 0x45 ^ 0x52 ^ 0x01 ^ 0x2C gives 0x3A.
    for (auto v : b) x ^= v;
    b.push_back(x);
    return b;
}

Bytes frameFor(const std::vector<int>& values) {
    Bytes b;
    for (std::size_t i = 0; i < values.size(); ++i)
        b.push_back(std::uint8_t(((values[i] / 2) & 0x7F) | (i ? 0x80 : 0)));
    return withCheck(b);
}

Bytes readRequest(int page) {
    // The page goes high byte first, so page 300 becomes 0x01, 0x2C.
    return withCheck({'E', 'R', std::uint8_t(page >> 8), std::uint8_t(page & 0xFF)});
}

Bytes writeRequest(int page, std::uint8_t seedByte) {
    Bytes b{'E', 'W', std::uint8_t(page >> 8), std::uint8_t(page & 0xFF)};
    // The 32 data bytes follow from the seed byte, which keeps different writes apart.
    for (int i = 0; i < 32; ++i) b.push_back(std::uint8_t(seedByte * 37 + i * 11));
    return withCheck(b);
}

void lineSeeds() {
    const Bytes start = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
    seed("line_decoder", "start-frame", cat(kCloseWithRead, chunk(start)));
    seed("line_decoder", "frames",
         cat({0, 45, 50, 55, 60, 75, 90, 100, 110},
             cat(chunk(frameFor({90, 100, 110, 120, 150, 180, 200, 220})),
                 chunk(frameFor({138, 150, 150, 150, 150, 150, 150, 150})))));
    seed("line_decoder", "reads",
         cat({2, 0x2C, 0x01}, cat(chunk(readRequest(300)), chunk(readRequest(511), 1))));
    seed("line_decoder", "write-page-7", cat(kCloseWithRead, chunk(writeRequest(7, 7))));
    Bytes badFrame = start;
    // Flipping one bit of a channel byte leaves the old check byte wrong for the frame.
    badFrame[3] ^= 0x01;
    seed("line_decoder", "rejects",
         cat({1, 0x00, 0x02},
             cat(chunk(badFrame), cat(chunk({0x10, 0x90, 0x10}), chunk(readRequest(512))))));
    seed("line_decoder", "noise-then-frame",
         cat(kCloseWithRead, chunk(cat({0xFF, 0x80, 0xCB}, start))));
    seed("line_decoder", "stall-mid-command",
         cat(kCloseWithRead, cat(chunk({'E', 'R', 0x00}), chunk(readRequest(4), 2, 50))));
    seed("line_decoder", "quiet-line-expires",
         cat(kCloseWithRead, cat(chunk({0x4B, 0xCB, 0xCB}), Bytes{3, 50})));
}

}  // namespace

Bytes textBytes(std::uint8_t piece, const QByteArray& text) {
    // The piece byte goes first: 0 hands the text over whole, and any other value is the piece
    // size for the streamed parse.
    Bytes out{piece};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

void showSeeds() {
    ShowSettings settings;
    settings.loop = true;
    // The non-ASCII name makes the encoded text carry multi-byte UTF-8.
    settings.channels[0] = {QStringLiteral("Szczęka"), 100, 200, 150, true, 4};
    settings.keptMembers = {{"audio", R"({"file": "a.wav", "offsetMs": 0})"}};
    RecordTable table;
    table.appendRecords(sequence(3));
    const QByteArray show = encodeShow(settings, table);
    seed("show_decoder", "show", textBytes(0, show));
    seed("show_decoder", "show-in-pieces", textBytes(7, show));
    seed("show_decoder", "minimal", textBytes(0, R"({"format":"velmora-show","version":1})"));
    seed("show_decoder", "escapes",
         textBytes(
             3,
             R"({"format":"velmora-show","version":1,"x":["\u017c\ud83d\ude00\n",-1.5e3,null]})"));
    seed("show_decoder", "value-out-of-range",
         textBytes(0,
                   R"({"format":"velmora-show","version":1,"records":[[1,2,3,4,5,6,7,8,70000]]})"));
    seed("show_decoder", "later-version", textBytes(0, R"({"format":"velmora-show","version":2})"));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    // corpusRoot must be set before any seed call, because seed builds every path from it.
    corpusRoot = QString::fromLocal8Bit(argv[1]);
    vlmSeeds();
    showSeeds();
    saveFaultSeeds();
    storeSeeds();
    imageSeeds();
    transferSeeds();
    lineSeeds();
    return 0;
}
