#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "recorder/record_table.h"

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

// The reason of a failed file operation as the user reads it: Polish for the
// common ones, the system's own text for the rest.
QString fileErrorText(int errorNumber);

struct SaveResult {
    bool ok = false;
    QString errorText;  // the system's reason when !ok
};

// Replaces the content of `path` with the table's records. A symbolic link
// is followed and stays a link; an existing file keeps its permission bits.
// The data normally go to a temporary file beside the target that is synced
// and renamed over it, so a failure leaves the old file whole. The file is
// rewritten in place instead, with the whole content encoded beforehand, when
// it has other hard links (they keep sharing it), when no temporary name fits
// beside it, when its folder takes no new file, or when it is no plain file (a
// device). A conversion error in the table throws before anything is
// written.
SaveResult saveSequenceFile(const QString& path, const RecordTable& table);

struct ReadResult {
    std::vector<RecordCells> records;  // also those read before a read error
    bool ok = false;
    // The file's records would not fit in the memory the system has left:
    // nothing was read.
    bool tooLarge = false;
    QString errorText;  // the reason when !ok and !tooLarge
};

// Reads every whole record of `path`, a plain file; a last partial record is
// dropped. The records are built in place, for a table to take over without
// a copy (RecordTable::appendRecords).
ReadResult readSequenceFile(const QString& path);

// Memory the system can still hand out without swapping, in bytes.
std::uint64_t availableMemory();

}  // namespace velmora
