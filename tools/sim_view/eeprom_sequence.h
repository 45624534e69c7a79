#pragma once

#include <optional>
#include <vector>

#include "recorder/record_table.h"
#include "sim_view/board_snapshot.h"

namespace velmora::sim {

// The sequence in the EEPROM as the program would download it.
struct EepromSequence {
    // Bit 7 of the first record; none when the image starts with its end.
    std::optional<bool> loop;
    std::vector<RecordCells> firstRecords;  // at most the number asked for
    int recordCount = 0;                    // every record a download would bring
    bool blank = false;                     // a chip nobody wrote: every byte 0xFF

    bool operator==(const EepromSequence&) const = default;
};

// Decodes with the program's own image decoder, page by page as a download
// reads them, and keeps the first `keep` records.
EepromSequence decodeEepromSequence(const EepromImage& image, int keep);

}  // namespace velmora::sim
