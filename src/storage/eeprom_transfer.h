#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "recorder/record_table.h"
#include "serial/serial_link.h"
#include "storage/eeprom_image.h"

namespace velmora {

// Told after every page that went through. For a download the total is the
// most that may be read (512); the image usually ends sooner.
using TransferProgress = std::function<void(int pagesDone, int pagesTotal)>;

// Attempts per page read before the download gives up.
inline constexpr int kPageReadAttempts = 4;

enum class UploadOutcome {
    Ok,
    WriteFailed,  // a page write was not confirmed; the upload stopped there
    OutOfPages,   // the image needed page 512: pages 0..511 were written
};

struct UploadResult {
    UploadOutcome result = UploadOutcome::Ok;
    int pagesWritten = 0;
    ClampCounts clamped{};  // as the image was planned (UploadPlan::clamped)
};

// Writes the table's image page by page from page 0, one exchange per page
// and no retries, each value within its channel's limits. The table is not
// changed. Needs a connected link.
UploadResult uploadTable(SerialLink& link, const RecordTable& table, bool loop,
                         const ChannelSettings& channels, const TransferProgress& progress = {});
// The same for channels without limits.
UploadResult uploadTable(SerialLink& link, const RecordTable& table, bool loop,
                         const TransferProgress& progress = {});

struct DownloadResult {
    bool ok = false;                   // false: a page read failed 4 times
    std::vector<RecordCells> records;  // also on failure: those read before it
    std::optional<bool> loopFlag;      // set once a first record was read
    int pagesRead = 0;
};

// Reads the controller's image until its terminator or page 511. Needs a
// connected link.
DownloadResult downloadImage(SerialLink& link, const TransferProgress& progress = {});

}  // namespace velmora
