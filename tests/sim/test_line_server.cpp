// The line server on a real pseudo-terminal, run on a thread of its own as the
// view runs it: it answers the host, takes tasks from other threads between
// requests, sends a held-back reply at its time with nothing else on the
// line, and stops when told from elsewhere.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "board_test_support.h"
#include "line_bytes.h"
#include "sim/board.h"
#include "sim/eeprom_store.h"
#include "sim/line_server.h"
#include "sim/pty.h"

using namespace velmora::test;
using velmora::sim::Board;
using velmora::sim::BoardCounters;
using velmora::sim::BoardFaults;
using velmora::sim::BoardOutput;
using velmora::sim::EepromStore;
using velmora::sim::FrameValues;
using velmora::sim::LineServer;
using velmora::sim::PseudoTerminal;

namespace {

constexpr auto kBound = std::chrono::seconds(5);

class PtyOutput : public BoardOutput {
  public:
    explicit PtyOutput(int fd) : fd_(fd) {}
    std::size_t send(std::span<const std::uint8_t> bytes) override {
        const ssize_t w = ::write(fd_, bytes.data(), bytes.size());
        return w > 0 ? std::size_t(w) : 0;
    }
    void log(double, const std::string&) override {}
    void fail(const std::string&) override {}

  private:
    int fd_;
};

int openedMaster(PseudoTerminal& pty) {
    std::string why;
    if (!pty.open(why)) qFatal("%s", why.c_str());
    return pty.master();
}

// A board served on its own thread, and the host's end of its line.
class Rig {
  public:
    Rig() {
        std::string why;
        if (!server_.open(why)) qFatal("%s", why.c_str());
        host_ = ::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        server_.setObserver([this](const Board& board, double) {
            const std::lock_guard lock(mutex_);
            seen_ = board.counters();
            lastFrame_ = board.lastFrame();
        });
        finished_ = std::async(std::launch::async, [this] {
            serverThread_ = std::this_thread::get_id();
            server_.run(nullptr, nullptr);
        });
    }
    ~Rig() {
        server_.stop();
        finished_.wait();
        if (host_ >= 0) ::close(host_);
    }

    void send(const Bytes& bytes) {
        QCOMPARE(::write(host_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    Bytes receive(std::size_t n, int waitMs = 2000) { return readUpTo(host_, n, waitMs); }
    BoardCounters seen() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }
    std::optional<FrameValues> lastFrameSeen() {
        const std::lock_guard lock(mutex_);
        return lastFrame_;
    }
    // Runs on the server's thread; returns once it has run there.
    bool setFaults(const BoardFaults& faults) {
        auto done = std::make_shared<std::promise<std::thread::id>>();
        std::future<std::thread::id> ran = done->get_future();
        server_.post([faults, done](Board& board, double) {
            board.setFaults(faults);
            done->set_value(std::this_thread::get_id());
        });
        return ran.wait_for(kBound) == std::future_status::ready && ran.get() == serverThread_;
    }

    LineServer& server() { return server_; }
    std::future<void>& finished() { return finished_; }

  private:
    PseudoTerminal pty_;
    int master_ = openedMaster(pty_);
    EepromStore eeprom_{""};
    PtyOutput output_{master_};
    Board board_{eeprom_, output_};
    LineServer server_{master_, board_};
    int host_ = -1;
    std::mutex mutex_;
    BoardCounters seen_;
    std::optional<FrameValues> lastFrame_;
    std::thread::id serverThread_;
    std::future<void> finished_;
};

}  // namespace

class LineServerTest : public QObject {
    Q_OBJECT

  private slots:
    void servesTheHostAndReportsIt() {
        Rig rig;
        rig.send(joined(frameFor({90, 100, 110, 120, 150, 180, 200, 220}), readRequest(3)));
        QCOMPARE(rig.receive(35), readReply(kBlankPage));
        QTRY_COMPARE_WITH_TIMEOUT(rig.seen().pageReads, 1u, 5000);
        QCOMPARE(rig.seen().framesReceived, 1u);
        QCOMPARE(rig.lastFrameSeen(),
                 std::optional(FrameValues{90, 100, 110, 120, 150, 180, 200, 220}));
    }

    // Faults changed from another thread while the board runs take effect
    // from the next request on.
    void faultsChangeWhileItRuns() {
        Rig rig;
        QVERIFY(rig.setFaults({.noReply = true}));
        rig.send(readRequest(1));
        QTRY_COMPARE_WITH_TIMEOUT(rig.seen().pageReads, 1u, 5000);
        QCOMPARE(rig.receive(1, 0), Bytes{});  // a reply would have left with the request
        QVERIFY(rig.setFaults({}));
        rig.send(readRequest(1));
        QCOMPARE(rig.receive(35), readReply(kBlankPage));
    }

    // Nothing on the line wakes the server for a late reply: it wakes itself.
    void lateReplyLeavesOnAQuietLine() {
        Rig rig;
        QVERIFY(rig.setFaults({.lateReplyMs = 150}));
        rig.send(readRequest(2));
        QCOMPARE(rig.receive(35, 3000), readReply(kBlankPage));
        QTRY_COMPARE_WITH_TIMEOUT(rig.seen().repliesSent, 1u, 5000);
    }

    void stopsWhenToldFromElsewhere() {
        Rig rig;
        rig.server().stop();
        QCOMPARE(rig.finished().wait_for(kBound), std::future_status::ready);
    }
};

QTEST_GUILESS_MAIN(LineServerTest)
#include "test_line_server.moc"
