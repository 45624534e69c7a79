// The virtual board's EEPROM file, of any content and length, loaded by
// EepromStore::load.
//
// A missing or empty file is a blank chip (all 0xFF); a file of exactly 16384
// bytes is the chip as it holds it; any other length is refused with a reason
// and leaves the chip blank, never partly loaded.
//
// Input: the file's length as a word (0xFFFF: no file at all), then a pattern
// that is repeated to fill that length (zeros when there is none).

#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <string>

#include "fuzz_input.h"
#include "scratch_dir.h"
#include "sim/eeprom_store.h"

using namespace velmora;
using fuzz::expect;
using velmora::sim::EepromStore;

namespace {

constexpr std::uint16_t kNoFile = 0xFFFF;

bool blank(const EepromStore& store) {
    return std::all_of(store.bytes().begin(), store.bytes().end(),
                       [](std::uint8_t b) { return b == 0xFF; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in({data, size});
    const std::uint16_t length = in.word();
    const auto pattern = in.rest();
    fuzz::Bytes content(length == kNoFile ? 0 : length, 0);
    for (std::size_t i = 0; !pattern.empty() && i < content.size(); ++i)
        content[i] = pattern[i % pattern.size()];

    const QString path = fuzz::scratchPath(QStringLiteral("eeprom.bin"));
    QFile::remove(path);
    if (length != kNoFile) fuzz::writeWhole(path, content);

    EepromStore store(QFile::encodeName(path).toStdString());
    std::string why;
    const bool loaded = store.load(why);
    if (length == kNoFile || content.empty()) {
        expect(loaded && blank(store), "a missing or empty file is not a blank chip");
    } else if (content.size() == EepromStore::kSize) {
        expect(loaded, "a whole image was refused");
        expect(std::equal(content.begin(), content.end(), store.bytes().begin()),
               "the chip holds other bytes than the file");
        expect(
            store.page(EepromStore::kPageCount - 1)[EepromStore::kPageSize - 1] == content.back(),
            "the last page reads other than the file's end");
    } else {
        expect(!loaded, "an image of the wrong length was taken");
        expect(!why.empty(), "a refusal gave no reason");
        expect(blank(store), "a refused image left part of itself in the chip");
    }
    return 0;
}
