#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "record_table.h"

namespace velmora {

// One record on disk: channels 1..8 as their low bytes, then the delay as a
// little-endian 16-bit number. No header, no count, no checksum.
inline constexpr std::size_t kFileRecordSize = 10;
using FileRecord = std::array<std::uint8_t, kFileRecordSize>;

// `values` as numbers (channels 1..8, then the delay); the excess bits are cut.
FileRecord EncodeFileRecord(const RecordCells& values);
// Channels come back as 0..255 and the delay as 0..65535.
RecordCells DecodeFileRecord(const std::uint8_t* bytes);

// The file image of records 1..N. Every cell is read strictly, columns 1..9
// record by record, so the first cell that does not convert throws its
// VelmoraError.
std::vector<std::uint8_t> EncodeSequence(const RecordTable& table);
// Whole records only: a partial tail of 1..9 bytes is ignored.
std::vector<RecordCells> DecodeSequence(const std::uint8_t* bytes, std::size_t size);

struct SaveResult {
    bool ok = false;
    QString errorText;  // the system's reason when !ok
};

// Replaces `path` with the table's records, or leaves whatever was there
// untouched: the data go to a temporary file beside it that is synced and then
// renamed over it. A conversion error in the table throws before anything is
// written.
SaveResult SaveSequenceFile(const QString& path, const RecordTable& table);

struct ReadResult {
    std::vector<RecordCells> records;  // also those read before a read error
    bool ok = false;
    QString errorText;  // the system's reason when !ok
};

// Reads every whole record of `path`. Meant for RecordTable::appendRecords.
ReadResult ReadSequenceFile(const QString& path);

}  // namespace velmora
