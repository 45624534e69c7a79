#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "recorder/record_table.h"
#include "storage/file_save.h"

namespace velmora {

// One record on disk: channels 1..8 as their low bytes, then the delay as a
// little-endian 16-bit number. No header, no count, no checksum.
inline constexpr std::size_t kFileRecordSize = 10;
using FileRecord = std::array<std::uint8_t, kFileRecordSize>;

// `values` as numbers (channels 1..8, then the delay); the excess bits are cut.
FileRecord encodeFileRecord(const RecordCells& values);
// Channels come back as 0..255 and the delay as 0..65535.
RecordCells decodeFileRecord(std::span<const std::uint8_t, kFileRecordSize> bytes);

// The file image of records 1..N. Every cell is read strictly, columns 1..9
// record by record, so the first cell that does not convert throws its
// CommandError.
std::vector<std::uint8_t> encodeSequence(const RecordTable& table);

// Decodes a .vlm byte stream handed over in pieces of any size: every whole
// record goes behind `records` as soon as its last byte comes; a partial one
// waits for the next piece.
class SequenceDecoder {
  public:
    explicit SequenceDecoder(std::vector<RecordCells>& records) : records_(records) {}
    void feed(std::span<const std::uint8_t> bytes);
    // Bytes of a record still incomplete: a file that ends here drops them.
    std::size_t pending() const { return pendingSize_; }

  private:
    std::vector<RecordCells>& records_;
    FileRecord pending_{};
    std::size_t pendingSize_ = 0;
};

// The records of a whole file image; a last partial record is dropped.
std::vector<RecordCells> decodeSequence(std::span<const std::uint8_t> bytes);

// Replaces the content of `path` with the table's records, never destroying
// the old file (replaceFileContent). A conversion error in the table throws
// before anything is written.
SaveResult saveSequenceFile(const QString& path, const RecordTable& table,
                            FileCalls& calls = systemFileCalls());

struct ReadResult {
    std::vector<RecordCells> records;  // also those read before a read error
    bool ok = false;
    // The file's records would not fit in the memory the system has left:
    // nothing was read.
    bool tooLarge = false;
    // A folder, device, pipe or socket: nothing was read.
    bool notAPlainFile = false;
    int error = 0;  // the errno when none of the above says why !ok
};

// Reads every whole record of `path`, a plain file; a last partial record is
// dropped. The records are built in place, for a table to take over without
// a copy (RecordTable::appendRecords).
ReadResult readSequenceFile(const QString& path);

// Memory the system can still hand out without swapping, in bytes.
std::uint64_t availableMemory();

}  // namespace velmora
