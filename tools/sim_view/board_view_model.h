#pragma once

#include <QString>
#include <array>
#include <bitset>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "sim_view/board_snapshot.h"
#include "sim_view/eeprom_sequence.h"

namespace velmora::sim {

// What the view shows of the board, built from its snapshots; no widgets, so
// that it is tested on a clock the test sets. Times are seconds on the
// board's clock.
class BoardViewModel {
  public:
    // A real servo lags: each horn is eased towards its new angle over this.
    static constexpr double kEaseSeconds = 0.06;
    // After this long without a frame the status line stops counting.
    static constexpr double kAgeShownSeconds = 60;
    static constexpr int kRecordsKept = 100;
    static constexpr int kChannels = 8;

    // What a snapshot changed, so that the window redraws only that.
    struct Changes {
        bool servos = false;
        bool status = false;
        bool pages = false;
        bool sequence = false;
        bool faults = false;
    };

    Changes apply(const BoardSnapshot& snapshot);

    // The servos. A channel has no value before the first frame.
    std::optional<int> channelValue(int channel) const;
    double servoAngle(int channel, double now) const;
    bool servosMoving(double now) const;

    // The status line.
    const BoardCounters& counters() const { return counters_; }
    int framesInLastSecond(double now) const;
    std::optional<double> secondsSinceLastFrame(double now) const;
    QString statusText(double now) const;
    // When the status line's text changes next without a new snapshot (a
    // frame leaves the last second, the age passes a whole second); none
    // when it stays as it is until something happens.
    std::optional<double> nextStatusChange(double now) const;

    // The EEPROM.
    const std::bitset<EepromStore::kPageCount>& pagesWritten() const { return pagesWritten_; }
    std::optional<int> lastPage() const { return lastPage_; }
    const EepromSequence& sequence() const { return sequence_; }

    const BoardFaults& faults() const { return faults_; }
    std::uint64_t faultsGeneration() const { return faultsGeneration_; }

  private:
    struct Servo {
        double from = 90;
        double to = 90;
        double since = 0;  // when it set off from `from`
    };

    BoardCounters counters_;
    std::optional<FrameValues> frame_;
    std::array<Servo, kChannels> servos_{};
    std::optional<double> lastFrameAt_;
    // Frames counted per snapshot in the last second: (when, how many).
    std::deque<std::pair<double, std::uint64_t>> recentFrames_;
    std::bitset<EepromStore::kPageCount> pagesWritten_;
    std::optional<int> lastPage_;
    std::shared_ptr<const EepromImage> eeprom_;
    EepromSequence sequence_;
    BoardFaults faults_;
    std::uint64_t faultsGeneration_ = 0;
};

}  // namespace velmora::sim
