#include "sequence_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace velmora {

namespace {
constexpr int kChannelCount = 8;
constexpr int kDelayIndex = 8;  // index of column 9 in RecordCells

// Large reads keep a 10 MB file to a handful of system calls; a multiple of
// the record size so most blocks split evenly.
constexpr qint64 kReadBlock = 100'000 * qint64(kFileRecordSize);
}  // namespace

FileRecord EncodeFileRecord(const RecordCells& values) {
    FileRecord out{};
    for (int ch = 0; ch < kChannelCount; ++ch) out[ch] = std::uint8_t(values[ch] & 0xFF);
    const auto delay = std::uint32_t(values[kDelayIndex]);
    out[8] = std::uint8_t(delay & 0xFF);
    out[9] = std::uint8_t((delay >> 8) & 0xFF);
    return out;
}

RecordCells DecodeFileRecord(const std::uint8_t* bytes) {
    RecordCells cells{};
    for (int ch = 0; ch < kChannelCount; ++ch) cells[ch] = bytes[ch];
    cells[kDelayIndex] = std::int32_t(bytes[8]) | (std::int32_t(bytes[9]) << 8);
    return cells;
}

std::vector<std::uint8_t> EncodeSequence(const RecordTable& table) {
    const int n = table.RecordCount();
    std::vector<std::uint8_t> out(std::size_t(n > 0 ? n : 0) * kFileRecordSize);
    std::uint8_t* dst = out.data();
    RecordCells values{};
    for (int row = 1; row <= n; ++row) {
        for (int col = 1; col <= kDelayColumn; ++col) values[col - 1] = table.strictRead(row, col);
        const FileRecord rec = EncodeFileRecord(values);
        std::memcpy(dst, rec.data(), rec.size());
        dst += kFileRecordSize;
    }
    return out;
}

std::vector<RecordCells> DecodeSequence(const std::uint8_t* bytes, std::size_t size) {
    std::vector<RecordCells> records;
    const std::size_t whole = size / kFileRecordSize;
    records.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i)
        records.push_back(DecodeFileRecord(bytes + i * kFileRecordSize));
    return records;
}

SaveResult SaveSequenceFile(const QString& path, const RecordTable& table) {
    // Encode first: a cell that does not convert must leave the old file alone.
    const std::vector<std::uint8_t> bytes = EncodeSequence(table);

    // QSaveFile writes a temporary file in the target's directory, syncs it
    // and renames it over the target on commit; without a commit the
    // temporary goes away and the old file stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {false, file.errorString()};
    const auto size = qint64(bytes.size());
    if (size > 0 && file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        const QString why = file.errorString();
        file.cancelWriting();
        return {false, why};
    }
    if (!file.commit()) return {false, file.errorString()};
    return {true, {}};
}

ReadResult ReadSequenceFile(const QString& path) {
    ReadResult result;
    // A pipe would block the open and a device never ends: only plain files.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        result.errorText =
            info.isDir() ? qt_error_string(EISDIR) : QStringLiteral("not a regular file");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errorText = file.errorString();
        return result;
    }
    const qint64 size = file.size();
    if (size > 0) result.records.reserve(std::size_t(size) / kFileRecordSize);

    // Block plus room for the partial record carried over from the last one.
    std::vector<std::uint8_t> buffer(std::size_t(kReadBlock) + kFileRecordSize);
    std::size_t carry = 0;
    for (;;) {
        const qint64 got = file.read(reinterpret_cast<char*>(buffer.data() + carry), kReadBlock);
        if (got < 0) {
            result.errorText = file.errorString();
            return result;
        }
        if (got == 0) break;
        const std::size_t avail = carry + std::size_t(got);
        const std::size_t whole = avail / kFileRecordSize;
        for (std::size_t i = 0; i < whole; ++i)
            result.records.push_back(DecodeFileRecord(buffer.data() + i * kFileRecordSize));
        carry = avail - whole * kFileRecordSize;
        if (carry > 0) std::memmove(buffer.data(), buffer.data() + whole * kFileRecordSize, carry);
    }
    result.ok = true;
    return result;
}

}  // namespace velmora
