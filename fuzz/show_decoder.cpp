// A show file of any content, parsed from memory and from a source that
// hands it over in pieces, as readShowFile reads it.
//
// Both must give the same result: the same error at the same line and
// column, or the same settings and records. A refused text loads nothing and
// says where (line and column from 1). A show that was read writes a text
// that reads back to the same show, and that text writes again byte for
// byte.
//
// Input: a piece byte, then the text (at most kMaxText bytes). A piece byte
// of 0 hands the text over in one piece; any other in pieces of that many
// bytes.

#include <algorithm>
#include <cstring>

#include "fuzz_input.h"
#include "storage/show_file.h"

using namespace velmora;
using fuzz::expect;

namespace {

constexpr std::size_t kMaxText = 64 * 1024;

bool sameParse(const ShowParse& a, const ShowParse& b) {
    return a.error == b.error && a.at.line == b.at.line && a.at.column == b.at.column &&
           a.version == b.version && a.settings == b.settings && a.records == b.records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in({data, size});
    const std::uint8_t piece = in.byte();
    const auto bytes = in.bytes(kMaxText);
    const QByteArrayView text(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));

    const ShowParse whole = parseShow(text);
    if (piece != 0) {
        qsizetype at = 0;
        JsonStream stream([&](char* out, std::int64_t max) {
            const qsizetype n =
                std::min<qsizetype>({qsizetype(piece), qsizetype(max), text.size() - at});
            std::memcpy(out, text.data() + at, std::size_t(n));
            at += n;
            return std::int64_t(n);
        });
        expect(sameParse(parseShow(stream), whole), "a text read in pieces read differently");
    }

    if (whole.error != ShowError::None) {
        expect(whole.at.line >= 1 && whole.at.column >= 1, "an error without a place");
        expect(whole.records.empty() && whole.settings == ShowSettings{},
               "a refused text loaded something");
        return 0;
    }
    RecordTable table;
    table.appendRecords(whole.records);
    const QByteArray written = encodeShow(whole.settings, table);
    const ShowParse again = parseShow(written);
    expect(again.error == ShowError::None, "a show that was read wrote a text that is refused");
    expect(again.settings == whole.settings && again.records == whole.records,
           "a show that was read did not read back the same");
    RecordTable tableAgain;
    tableAgain.appendRecords(again.records);
    expect(encodeShow(again.settings, tableAgain) == written, "a second save wrote other bytes");
    return 0;
}
