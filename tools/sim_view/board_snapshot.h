#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>

#include "sim/board.h"
#include "sim/eeprom_store.h"

namespace velmora::sim {

using EepromImage = std::array<std::uint8_t, EepromStore::kSize>;

// What a view shows of the board, copied out of it on the board's own thread,
// so that the view never touches the board itself.
struct BoardSnapshot {
    double now = 0;  // when it was taken, on the board's clock
    BoardCounters counters;
    std::optional<FrameValues> lastFrame;
    double lastFrameAt = 0;  // when the last good frame came; 0 before the first
    std::bitset<EepromStore::kPageCount> pagesWritten;
    std::optional<int> lastPage;
    // Shared by every snapshot until the memory changes.
    std::shared_ptr<const EepromImage> eeprom;
    BoardFaults faults;
    // Which change of the faults from the view the board had taken.
    std::uint64_t faultsGeneration = 0;
};

// Takes snapshots of one board, pass by pass; it notes when a new frame came,
// which the board does not keep.
class SnapshotTaker {
  public:
    BoardSnapshot take(const Board& board, double now);

  private:
    std::shared_ptr<const EepromImage> eeprom_;
    std::uint64_t frames_ = 0;
    double lastFrameAt_ = 0;
};

}  // namespace velmora::sim
