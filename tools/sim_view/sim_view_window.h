#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "sim_view/board_snapshot.h"
#include "sim_view/board_view_model.h"

class QLabel;
class QTableWidget;

namespace velmora::sim {

class FaultPanel;
class PageMap;
class ServoPanel;

// The virtual board's window: the servos as the frames move them, what the
// board has counted, its EEPROM, and its faults as switches.
//
// Snapshots only mark the view as due; it is redrawn on a timer of at most
// 60 ticks a second, which runs only while a horn is still moving or a
// snapshot waits. The status line's age and rate change on a single-shot
// timer set for their next change, and stop a minute after the last frame:
// with no frame coming, the window costs no CPU.
class SimViewWindow : public QWidget {
    Q_OBJECT

  public:
    using Clock = std::function<double()>;
    static constexpr int kTickMs = 17;  // just under 60 a second

    // `clock`: seconds on the board's clock (a test sets its own).
    SimViewWindow(const QString& device, const QString& eepromFile, const BoardFaults& faults,
                  Clock clock, QWidget* parent = nullptr);

    // The board's latest state; shown at the next tick.
    void showSnapshot(const BoardSnapshot& snapshot);

    const BoardViewModel& model() const { return model_; }
    std::uint64_t redraws() const;
    bool animating() const { return tickTimer_.isActive(); }
    bool statusRefreshPending() const { return statusTimer_.isActive(); }
    ServoPanel& servoPanel() { return *servoPanel_; }
    FaultPanel& faultPanel() { return *faultPanel_; }

  signals:
    // The user changed the faults; `generation` counts the changes, so that
    // the board's snapshots can tell which of them they already show.
    void faultsEdited(const velmora::sim::BoardFaults& faults, std::uint64_t generation);

  private:
    void tick();
    void refreshStatus();
    void showSequence();

    Clock clock_;
    BoardViewModel model_;
    std::optional<BoardSnapshot> pending_;
    std::uint64_t faultsEdits_ = 0;
    bool servosMovedLastTick_ = false;
    QTimer tickTimer_;
    QTimer statusTimer_;
    ServoPanel* servoPanel_;
    QLabel* statusLabel_;
    PageMap* pageMap_;
    QLabel* pageLabel_;
    QLabel* sequenceLabel_;
    QTableWidget* sequenceTable_;
    FaultPanel* faultPanel_;
};

}  // namespace velmora::sim
