#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/eeprom_store.h"
#include "sim/line_decoder.h"

namespace velmora::sim {

// What the board can be told to get wrong. Any of it may change while the
// board runs; the two counts go down as their faults are spent.
struct BoardFaults {
    bool noReply = false;     // never answer; page writes are still stored
    bool badCheck = false;    // every reply carries a wrong check byte
    bool shortReply = false;  // every reply is cut short by its last byte
    long dropReads = 0;       // page reads still to be left unanswered
    long stray = 0;           // stray bytes (0xA5) ahead of each reply
    long trailing = 0;        // extra bytes (0x5A) after each reply
    long lateReplyMs = 0;     // how late a page-read reply starts; 0: at once
    long lateReplies = -1;    // page-read replies still to be late; negative: every one

    bool operator==(const BoardFaults&) const = default;
};

// What the board has seen and done since it started.
struct BoardCounters {
    std::uint64_t framesReceived = 0;    // position frames that checked out
    std::uint64_t framesMalformed = 0;   // frames refused: wrong check, cut short or stalled
    std::uint64_t commandsRejected = 0;  // page commands refused: wrong check or page
    std::uint64_t pageReads = 0;         // page reads served, even those a fault left unanswered
    std::uint64_t pageWrites = 0;        // pages stored in the EEPROM
    std::uint64_t repliesSent = 0;       // replies that went out on the line whole

    bool operator==(const BoardCounters&) const = default;
};

// Where the board's output goes: it knows no line, file or clock of its own,
// so that a process on a pseudo-terminal, a test or a view can each drive it.
class BoardOutput {
  public:
    virtual ~BoardOutput() = default;
    // Puts a reply on the line to the host; returns how many of its bytes went.
    virtual std::size_t send(std::span<const std::uint8_t> bytes) = 0;
    // One event for the log ("read page=3"), which happened at `now`.
    virtual void log(double now, const std::string& event) = 0;
    // The board itself failed (not the host): worth telling whoever runs it.
    virtual void fail(const std::string& why) = 0;
};

// The board's side of the serial line: it decodes what the host sends, keeps
// the EEPROM, answers page reads and writes, and makes the faults it is told
// to. Time is whatever the caller says it is: every call that can act on the
// line takes `now`, in seconds on a monotonic clock. A reply held back for
// later goes out with the first idle() (or the next reply) at or after its
// due time, which secondsToNextReply() tells; a message that stalls is given
// up by idle() or by the next byte, whichever comes first.
class Board {
  public:
    Board(EepromStore& eeprom, BoardOutput& output, const BoardFaults& faults = {});
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Bytes from the host, all received at `now`.
    void receive(std::span<const std::uint8_t> bytes, double now);
    // The line was quiet until `now`: gives up a message that stalled and
    // sends the held-back replies that have fallen due.
    void idle(double now);
    // How long the line may be left alone before a held-back reply falls
    // due, at most `atMost`.
    double secondsToNextReply(double now, double atMost) const;
    std::size_t repliesWaiting() const { return outbox_.size(); }

    const BoardFaults& faults() const { return faults_; }
    // Takes effect from the next request on; replies already held back keep
    // their bytes and their due times.
    void setFaults(const BoardFaults& faults) { faults_ = faults; }

    BoardCounters counters() const;
    // The channels of the last position frame that checked out; none before the first.
    const std::optional<FrameValues>& lastFrame() const { return lastFrame_; }
    // The pages the host has written since the board started.
    const std::bitset<EepromStore::kPageCount>& pagesWritten() const { return pagesWritten_; }
    // The page of the last valid read or write request, whether or not a
    // fault kept its reply back; none before the first.
    std::optional<int> lastPage() const { return lastPage_; }
    const EepromStore& eeprom() const { return eeprom_; }

  private:
    using Bytes = std::vector<std::uint8_t>;
    struct Outgoing {
        double due;  // seconds, the same clock as `now`
        Bytes bytes;
    };

    void handle(const std::vector<LineEvent>& events, double now);
    void handle(const LineEvent& event, double now);
    void serveRead(int page, double now);
    void serveWrite(int page, const EepromStore::Page& data, double now);
    void reply(Bytes bytes, double delay, double now);
    void sendDue(double now);

    EepromStore& eeprom_;
    BoardOutput& output_;
    BoardFaults faults_;
    LineDecoder decoder_;
    std::deque<Outgoing> outbox_;
    std::optional<FrameValues> lastFrame_;
    std::optional<int> lastPage_;
    std::bitset<EepromStore::kPageCount> pagesWritten_;
    std::uint64_t pageReads_ = 0;
    std::uint64_t pageWrites_ = 0;
    std::uint64_t repliesSent_ = 0;
};

}  // namespace velmora::sim
