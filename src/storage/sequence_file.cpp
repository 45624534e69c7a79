#include "storage/sequence_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "storage/file_descriptor.h"
#include "storage/plain_file.h"

namespace velmora {

namespace {

// Big enough that a large file takes few system calls, small beside any table
// it fills; whole records, so blocks split evenly.
constexpr std::size_t kReadBlock = 25'000 * kFileRecordSize;

}  // namespace

FileRecord encodeFileRecord(const RecordCells& values) {
    FileRecord out{};
    for (int ch = 0; ch < kChannelCount; ++ch) out[ch] = std::uint8_t(values[ch] & 0xFF);
    const auto delay = std::uint32_t(values[kDelayCell]);
    out[8] = std::uint8_t(delay & 0xFF);
    out[9] = std::uint8_t((delay >> 8) & 0xFF);
    return out;
}

RecordCells decodeFileRecord(std::span<const std::uint8_t, kFileRecordSize> bytes) {
    RecordCells cells{};
    for (int ch = 0; ch < kChannelCount; ++ch) cells[ch] = bytes[ch];
    cells[kDelayCell] = std::int32_t(bytes[8]) | (std::int32_t(bytes[9]) << 8);
    return cells;
}

std::vector<std::uint8_t> encodeSequence(const RecordTable& table) {
    const int n = table.recordCount();
    std::vector<std::uint8_t> out(std::size_t(n > 0 ? n : 0) * kFileRecordSize);
    std::uint8_t* dst = out.data();
    RecordCells values{};
    for (int row = 1; row <= n; ++row) {
        for (int col = 1; col <= kDelayColumn; ++col) values[col - 1] = table.strictRead(row, col);
        const FileRecord rec = encodeFileRecord(values);
        std::memcpy(dst, rec.data(), rec.size());
        dst += kFileRecordSize;
    }
    return out;
}

void SequenceDecoder::feed(std::span<const std::uint8_t> bytes) {
    if (pendingSize_ > 0) {
        const std::size_t take = std::min(kFileRecordSize - pendingSize_, bytes.size());
        std::memcpy(pending_.data() + pendingSize_, bytes.data(), take);
        pendingSize_ += take;
        bytes = bytes.subspan(take);
        if (pendingSize_ < kFileRecordSize) return;
        records_.push_back(decodeFileRecord(pending_));
        pendingSize_ = 0;
    }
    const std::size_t whole = bytes.size() / kFileRecordSize;
    for (std::size_t i = 0; i < whole; ++i)
        records_.push_back(
            decodeFileRecord(bytes.subspan(i * kFileRecordSize).first<kFileRecordSize>()));
    pendingSize_ = bytes.size() - whole * kFileRecordSize;
    std::memcpy(pending_.data(), bytes.data() + whole * kFileRecordSize, pendingSize_);
}

std::vector<RecordCells> decodeSequence(std::span<const std::uint8_t> bytes) {
    std::vector<RecordCells> records;
    records.reserve(bytes.size() / kFileRecordSize);
    SequenceDecoder(records).feed(bytes);
    return records;
}

SaveResult saveSequenceFile(const QString& path, const RecordTable& table, FileCalls& calls) {
    // Encode first: a cell that does not convert must leave the old file
    // alone, and so the write needs no table while the file is open.
    const std::vector<std::uint8_t> bytes = encodeSequence(table);
    return replaceFileContent(path, bytes, calls);
}

ReadResult readSequenceFile(const QString& path) {
    return readPlainFile<ReadResult>(path, [](ReadResult& result, int fd, std::uint64_t size) {
        // Ask before taking: a table bigger than the memory left would bring
        // the system's out-of-memory killer, not an error that can be shown.
        const auto records = size / kFileRecordSize;
        if (records > availableMemory() / sizeof(RecordCells)) {
            result.tooLarge = true;
            return;
        }
        // Exactly the records the file holds now, decoded straight into place.
        result.records.reserve(std::size_t(records));

        // A small file gets a buffer of its own size.
        const auto block =
            std::size_t(std::clamp<std::uint64_t>(size, kFileRecordSize, kReadBlock));
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(block);
        SequenceDecoder decoder(result.records);
        for (;;) {
            const ssize_t got = ::read(fd, buffer.get(), block);
            if (got < 0) {
                if (errno == EINTR) continue;
                result.error = errno;
                return;
            }
            if (got == 0) break;
            decoder.feed({buffer.get(), std::size_t(got)});
        }
        result.ok = true;
    });
}

std::uint64_t availableMemory() {
    // The kernel's own estimate counts the caches it can drop.
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "re")) {
        char line[128];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        std::fclose(meminfo);
        if (found) return std::uint64_t(kb) * 1024;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

}  // namespace velmora
