/*
 * Copies the board's counters, last frame, page marks, EEPROM and faults into a snapshot. Across
 * calls it remembers when the received-frame count last changed, stamped with that call's `now`.
 * The EEPROM image is shared with the previous snapshot unless its bytes differ.
 */
#include "sim_view/board_snapshot.h"

#include <cstring>

namespace velmora::sim {

BoardSnapshot SnapshotTaker::take(const Board& board, double now) {
    BoardSnapshot s;
    s.now = now;
    s.counters = board.counters();
    if (s.counters.framesReceived != frames_) {
        frames_ = s.counters.framesReceived;
        lastFrameAt_ = now;
    }
    s.lastFrame = board.lastFrame();
    s.lastFrameAt = lastFrameAt_;
    s.pagesWritten = board.pagesWritten();
    s.lastPage = board.lastPage();
    // A compare costs less than a copy, and most passes bring frames only.
    const EepromImage& bytes = board.eeprom().bytes();
    if (!eeprom_ || std::memcmp(eeprom_->data(), bytes.data(), bytes.size()) != 0)
        eeprom_ = std::make_shared<const EepromImage>(bytes);
    s.eeprom = eeprom_;
    s.faults = board.faults();
    return s;
}

}  // namespace velmora::sim
