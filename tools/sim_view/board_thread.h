#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sim/board.h"
#include "sim/board_host.h"
#include "sim/line_server.h"
#include "sim_view/board_snapshot.h"

namespace velmora::sim {

// Runs the board's line server on a thread of its own, so that however busy
// the window is, every reply leaves at its time. The window sees the board
// only through snapshots taken on that thread, and reaches it only by
// posting to the server.
class BoardThread : public QObject {
    Q_OBJECT

  public:
    BoardThread(LineServer& server, const StopSignals& stopSignals);
    ~BoardThread() override;

    // Starts serving; the first snapshot follows at once, with the EEPROM as
    // the board started with it.
    void start();
    // Ends serving and waits for the thread.
    void stop();

    // The latest snapshot; snapshotReady() tells when there is a new one.
    BoardSnapshot latest() const;

    // Hands the board new faults; snapshots carry `generation` from then on.
    void setFaults(const BoardFaults& faults, std::uint64_t generation);

  signals:
    // Queued, at most one waiting at a time however fast the board goes.
    void snapshotReady();
    // The server stopped by itself: a stop signal came.
    void stoppedBySignal();

  private:
    void observe(const Board& board, double now);
    void deliver();

    LineServer& server_;
    const StopSignals& stopSignals_;
    std::thread thread_;
    SnapshotTaker taker_;                  // the board's thread only
    std::uint64_t appliedGeneration_ = 0;  // the board's thread only
    mutable std::mutex latestMutex_;
    BoardSnapshot latest_;
    std::atomic<bool> deliveryWaiting_{false};
};

}  // namespace velmora::sim
