/*
 * Turns a record table into spreadsheet text and back: encodeCsv writes a header and one
 * comma-separated line per record, and saveCsvFile hands that text to replaceFileContent.
 * readCsvFile reads a whole file into memory and passes it to parseCsv. parseCsv settles the
 * separator once, from the first non-blank line, then splits every line with splitLine and checks
 * each field with wholeNumber, giving up all records at the first refused line.
 */
#include "storage/csv_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <charconv>
#include <optional>
#include <utility>

#include "storage/file_descriptor.h"
#include "storage/plain_file.h"
#include "storage/sequence_file.h"

namespace velmora {

namespace {

constexpr int kLargestValue = 255;
constexpr int kLargestDelay = 65535;
constexpr qsizetype kReadBlock = 1 << 20;

// A header field, quoted where a spreadsheet would read it otherwise.
void appendField(QByteArray& out, const QByteArray& text) {
    // Leading or trailing blanks also force quotes, so a reader that trims keeps them; a name a"b
    // goes out as "a""b".
    const bool quote = text.contains(',') || text.contains(';') || text.contains('\t') ||
                       text.contains('"') || text.contains('\n') || text.contains('\r') ||
                       text != text.trimmed();
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    out += QByteArray(text).replace("\"", "\"\"");
    out += '"';
}

// One line's fields, or false for a quoted field left open.
bool splitLine(QByteArrayView line, char separator, std::vector<QByteArray>& fields) {
    fields.clear();
    QByteArray field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A quote opens quoted mode anywhere in a field, not just at its start; inside it a
        // doubled quote is one literal quote and a single quote closes it, so x"a,b"y split on ','
        // is the one field xa,by.
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is pushed even when empty, so an empty line gives one field and a trailing
    // separator gives an extra empty one.
    fields.push_back(field);
    return !quoted;
}

std::optional<long long> wholeNumber(const QByteArray& field) {
    const QByteArray text = field.trimmed();
    long long value = 0;
    const char* end = text.constData() + text.size();
    const auto [stop, error] = std::from_chars(text.constData(), end, value);
    // from_chars accepts no leading '+' and stops at any other byte, so "+5", "5.0" and "5x" are
    // refused, as is a number too large for long long.
    if (text.isEmpty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The separator that cuts the first line into a record's fields: a tab,
// ";" or ","; a name in the header may hold the others.
char separatorOf(QByteArrayView firstLine) {
    std::vector<QByteArray> fields;
    // Tab is tried first, then ';', then ','; the first that yields kChannelCount + 1 or + 2
    // fields wins, so quoted names holding commas cannot mislead it. When none fits, ',' is used
    // and the field count check refuses the line.
    for (const char separator : {'\t', ';', ','}) {
        if (splitLine(firstLine, separator, fields) &&
            (fields.size() == kChannelCount + 1 || fields.size() == kChannelCount + 2))
            return separator;
    }
    return ',';
}

}  // namespace

QByteArray encodeCsv(const ChannelSettings& channels, const RecordTable& table) {
    QByteArray out = "Record";
    for (const ChannelSetting& channel : channels) {
        out += ',';
        appendField(out, channel.name.toUtf8());
    }
    out += ",Delay\n";
    const int n = table.recordCount();
    for (int row = 1; row <= n; ++row) {
        out += QByteArray::number(row);
        for (int col = 1; col <= kChannelCount; ++col) {
            out += ',';
            // Values are masked to 8 bits and the delay to 16, so a cell outside those ranges is
            // written wrapped: 256 as 0, -1 as 255.
            out += QByteArray::number(std::uint32_t(table.strictRead(row, col)) & 0xFF);
        }
        out += ',';
        out += QByteArray::number(std::uint32_t(table.strictRead(row, kDelayColumn)) & 0xFFFF);
        out += '\n';
    }
    return out;
}

SaveResult saveCsvFile(const QString& path, const ChannelSettings& channels,
                       const RecordTable& table, FileCalls& calls) {
    const QByteArray text = encodeCsv(channels, table);
    return replaceFileContent(
        path, {reinterpret_cast<const std::uint8_t*>(text.constData()), std::size_t(text.size())},
        calls);
}

CsvParse parseCsv(QByteArrayView text) {
    CsvParse out;
    // Clearing the records gathered so far means a refused text yields no records at all.
    auto refuse = [&out](CsvError error, int line) {
        out.records.clear();
        out.error = error;
        out.line = line;
        return out;
    };
    // A UTF-8 byte-order mark, as some spreadsheets write, is skipped.
    if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
    char separator = 0;
    bool firstLine = true;
    std::vector<QByteArray> fields;
    int lineNumber = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        // Blank lines are skipped below but still counted here, so the reported line matches the
        // file's own numbering.
        ++lineNumber;
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        // Chosen once, from the first non-blank line, and kept for the rest of the text.
        if (!separator) separator = separatorOf(line);
        if (!splitLine(line, separator, fields)) return refuse(CsvError::OpenQuote, lineNumber);
        const bool isFirst = std::exchange(firstLine, false);
        if (fields.size() != kChannelCount + 1 && fields.size() != kChannelCount + 2)
            return refuse(CsvError::FieldCount, lineNumber);
        // skip is 1 when the line starts with a record number; that number must be whole, but its
        // value is never compared with the row.
        const std::size_t skip = fields.size() - (kChannelCount + 1);  // the record number
        // The header: a first line whose first and last fields are titles. A
        // record with a slip of the finger in one cell is no header, and
        // says so.
        if (isFirst && !wholeNumber(fields.front()) && !wholeNumber(fields.back())) continue;
        if (skip == 1 && !wholeNumber(fields[0])) return refuse(CsvError::NotANumber, lineNumber);
        RecordCells cells{};
        for (std::size_t i = 0; i <= kChannelCount; ++i) {
            // i covers the channels and the delay at kDelayCell, each read after the skipped
            // record number.
            const std::optional<long long> value = wholeNumber(fields[skip + i]);
            if (!value) return refuse(CsvError::NotANumber, lineNumber);
            const bool delay = i == kDelayCell;
            // Channels must lie in 0..255 and the delay in 0..65535, the same ranges encodeCsv
            // masks to.
            if (*value < 0 || *value > (delay ? kLargestDelay : kLargestValue))
                return refuse(delay ? CsvError::DelayOutOfRange : CsvError::ValueOutOfRange,
                              lineNumber);
            cells[i] = std::int32_t(*value);
        }
        out.records.push_back(cells);
    }
    return out;
}

CsvReadResult readCsvFile(const QString& path) {
    return readPlainFile<CsvReadResult>(
        path, [](CsvReadResult& result, int fd, std::uint64_t size) {
            // The text and the records it makes, side by side for a moment.
            if (std::uint64_t(size) * 2 > availableMemory()) {
                result.tooLarge = true;
                return;
            }
            QByteArray text;
            // One block beyond the size leaves room for the final read that finds end of file, so
            // the text need not regrow for it.
            text.reserve(qsizetype(size) + kReadBlock);
            for (;;) {
                const qsizetype at = text.size();
                // Each pass grows the text by a block, reads into its end and shrinks it back to
                // what arrived, so nothing unread stays in the text; reading stops only at end of
                // file, so a file that grew since its size was taken is still read whole.
                text.resize(at + kReadBlock);
                const ssize_t got = ::read(fd, text.data() + at, std::size_t(kReadBlock));
                text.resize(at + (got > 0 ? qsizetype(got) : 0));
                if (got < 0) {
                    // An interrupted read is retried; any other error keeps its errno and leaves
                    // ok false.
                    if (errno == EINTR) continue;
                    result.error = errno;
                    return;
                }
                if (got == 0) break;
            }
            result.csv = parseCsv(text);
            result.ok = true;
        });
}

}  // namespace velmora
