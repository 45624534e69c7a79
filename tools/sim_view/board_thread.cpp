/*
 * Bridges the board's server thread and the Qt thread. The server's observer stores a snapshot
 * under a mutex and queues at most one deliver() to this object's thread, which emits
 * snapshotReady. Fault edits go the other way, as tasks posted to the server that run on the
 * board's thread and record their generation for later snapshots.
 */
#include "sim_view/board_thread.h"

#include <QMetaObject>

namespace velmora::sim {

BoardThread::BoardThread(LineServer& server, const StopSignals& stopSignals)
    : server_(server), stopSignals_(stopSignals) {
    server_.setObserver([this](const Board& board, double now) { observe(board, now); });
}

BoardThread::~BoardThread() {
    stop();
}

void BoardThread::start() {
    // A task that does nothing still makes the server report the board.
    server_.post([](Board&, double) {});
    thread_ = std::thread([this] {
        server_.run(stopSignals_.waitMask(), stopSignals_.requested());
        // Queued to this object's thread, since the thread body is not the Qt thread.
        if (*stopSignals_.requested())
            QMetaObject::invokeMethod(
                this, [this] { emit stoppedBySignal(); }, Qt::QueuedConnection);
    });
}

void BoardThread::stop() {
    // Returns at once when never started or already joined, so the destructor after an explicit
    // stop() does nothing.
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
}

BoardSnapshot BoardThread::latest() const {
    const std::lock_guard lock(latestMutex_);
    return latest_;
}

void BoardThread::setFaults(const BoardFaults& faults, std::uint64_t generation) {
    // faults and generation are captured by value, as the task runs later on the board's thread.
    server_.post([this, faults, generation](Board& board, double) {
        board.setFaults(faults);
        appliedGeneration_ = generation;
    });
}

void BoardThread::observe(const Board& board, double now) {
    BoardSnapshot snapshot = taker_.take(board, now);
    snapshot.faultsGeneration = appliedGeneration_;
    {
        const std::lock_guard lock(latestMutex_);
        latest_ = std::move(snapshot);
    }
    // exchange gives the earlier value, so only the store that turns it from false to true queues
    // deliver(). Later stores just replace latest_, which the receiver reads when it is delivered.
    if (!deliveryWaiting_.exchange(true))
        QMetaObject::invokeMethod(this, &BoardThread::deliver, Qt::QueuedConnection);
}

void BoardThread::deliver() {
    // Cleared first: a snapshot stored from here on is announced again.
    deliveryWaiting_ = false;
    emit snapshotReady();
}

}  // namespace velmora::sim
