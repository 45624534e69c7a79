#include "serial/serial_link.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr std::uint32_t kFramePaceMs = 20;
constexpr std::uint32_t kReadMsPerByte = 15;
constexpr std::uint32_t kReadSlackMs = 100;
constexpr std::uint32_t kReadPollMs = 5;
constexpr std::uint32_t kPauseBeforeWriteMs = 10;
// A byte takes 11 bit times on the line (8N2), 2.3 ms at 4800 bit/s: a line
// that has been quiet for four of them has nothing more in flight.
constexpr std::uint32_t kQuietLineMs = 10;
// How long the line must stay silent before the reply of a failed exchange,
// late or cut short, counts as gone: as long as a one-byte read waits for it.
constexpr std::uint32_t kLateReplySilenceMs = kReadMsPerByte + kReadSlackMs;
// A controller talks in short bursts; input that keeps coming for a whole second
// is line noise or a babbling device, and waiting longer would only freeze the window.
constexpr std::uint32_t kDrainGiveUpMs = 1000;
constexpr std::size_t kConnectDrainBytes = 5;
constexpr std::size_t kDrainChunk = 64;

// Tick counts wrap after 49 days; compare them by their difference.
bool before(std::uint32_t tick, std::uint32_t deadline) {
    return static_cast<std::int32_t>(tick - deadline) < 0;
}

// Whatever is waiting in the input before a request would be taken for the
// head of its reply: a stray byte, or the rest of a reply that came too late
// for the exchange before. The emptying reads until the line has been silent
// for `silenceMs`; a line that never falls silent (noise, a device that
// streams) would keep us here for ever, so after a second of unbroken input it
// gives up and returns false, and the exchange fails. False as well once the
// device has gone: nothing will ever answer.
bool emptyInput(BytePort& port, Pacer& pacer, std::uint32_t silenceMs) {
    const std::uint32_t start = pacer.tickCount();
    std::uint32_t lastInput = start;
    std::uint8_t stale[kDrainChunk];
    for (;;) {
        if (port.read(stale, sizeof stale) > 0) {
            lastInput = pacer.tickCount();
            if (lastInput - start > kDrainGiveUpMs) return false;
            continue;
        }
        if (port.deviceGone()) return false;
        const std::uint32_t quiet = pacer.tickCount() - lastInput;
        if (quiet >= silenceMs) return true;
        pacer.sleep(std::min(kReadPollMs, silenceMs - quiet));
    }
}

}  // namespace

std::uint32_t writeBoundMs(std::size_t bytes) {
    return static_cast<std::uint32_t>(250 + 10 * bytes);
}

std::uint8_t xorSum(const std::uint8_t* bytes, std::size_t n) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum ^= bytes[i];
    return sum;
}

void buildPositionFrame(PositionFrame& frame, const ChannelValues& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Deliberate: the odd unit is dropped; 150 and 151 send the same byte.
        auto byte = static_cast<std::uint8_t>((values[i] / 2) & 0x7F);
        // Bit 7 clear marks the first byte of a frame.
        if (i > 0) byte |= 0x80;
        frame[i] = byte;
    }
    frame[8] = xorSum(frame.data(), 8);
}

std::size_t timedRead(BytePort& port, Pacer& pacer, std::uint8_t* buffer, std::size_t n) {
    const std::uint32_t deadline =
        pacer.tickCount() + kReadMsPerByte * static_cast<std::uint32_t>(n) + kReadSlackMs;
    std::size_t got = 0;
    do {
        const std::size_t came = port.read(buffer + got, n - got);
        if (came > 0)
            got += came;
        else if (port.deviceGone())
            break;  // nothing more will ever come: no use waiting out the deadline
        else
            pacer.sleep(kReadPollMs);
    } while (got < n && before(pacer.tickCount(), deadline));
    return got;
}

void timedWrite(BytePort& port, Pacer& pacer, const std::uint8_t* bytes, std::size_t n) {
    const std::uint32_t start = pacer.tickCount();
    port.startWrite(bytes, n);
    // The controller needs at least a millisecond per byte, even from a port
    // that takes the bytes faster than the line can carry them.
    const std::uint32_t passed = pacer.tickCount() - start;
    if (passed < n) pacer.sleep(static_cast<std::uint32_t>(n) - passed);
    port.waitWritten(writeBoundMs(n));
}

SerialLink::SerialLink(Pacer& pacer) : pacer_(pacer) {}

SerialLink::~SerialLink() {
    close();
}

void SerialLink::setDtr(bool on) {
    lineSettings_.dtr = on;
    port_->applyLineState(lineSettings_);
}

void SerialLink::writeFrame(bool paced) {
    port_->startWrite(frameBuffer_.data(), frameBuffer_.size());
    if (paced) pacer_.sleep(kFramePaceMs);
    port_->waitWritten(writeBoundMs(frameBuffer_.size()));
}

void SerialLink::sendFrameUntil(const ChannelValues& values, std::uint32_t until) {
    if (!port_) {
        pacer_.sleepUntil(until);
        return;
    }
    buildPositionFrame(frameBuffer_, values);
    // The frame goes out while the pacer waits, as a paced frame's does.
    port_->startWrite(frameBuffer_.data(), frameBuffer_.size());
    pacer_.sleepUntil(until);
    port_->waitWritten(writeBoundMs(frameBuffer_.size()));
}

void SerialLink::sendPositions(const ChannelValues& values) {
    if (!port_) return;
    buildPositionFrame(frameBuffer_, values);
    writeFrame(false);
}

void SerialLink::sendRecordFrame(const ChannelValues& values) {
    if (!port_) {
        // Playback keeps its time base even when the port went away meanwhile.
        pacer_.sleep(kFramePaceMs);
        return;
    }
    buildPositionFrame(frameBuffer_, values);
    writeFrame(true);
}

PageResult SerialLink::beginExchange(Exchange exchange, int page, RequestHead& head) {
    if (page < 0 || page >= kPageCount) return PageResult::OutOfRange;
    setDtr(true);
    // A retried read matters most here: the bytes of an earlier reply of the
    // same page XOR to 0 however they are split, so its leftover tail ahead of
    // the new reply would pass the check with every byte of the page shifted.
    // After an exchange that went through, only stray bytes can be about, and
    // they come back to back: a few byte times of silence see them off. After
    // a failure the rest of its reply may come late, or in pieces from an
    // adapter that hands bytes on in bursts, so the silence must last as long
    // as a read would wait for it. The page write waits out the long silence
    // before every request, as it always has: a board may count on that pause
    // before it takes a page.
    const bool longSilence = exchange == Exchange::Write || replyMayBeLate_;
    if (!emptyInput(*port_, pacer_, longSilence ? kLateReplySilenceMs : kQuietLineMs))
        return finishExchange(PageResult::Failed);
    if (exchange == Exchange::Write) pacer_.sleep(kPauseBeforeWriteMs);

    head = {'E', static_cast<std::uint8_t>(exchange), static_cast<std::uint8_t>(page >> 8),
            static_cast<std::uint8_t>(page & 0xFF)};
    return PageResult::Ok;
}

PageResult SerialLink::finishExchange(PageResult result) {
    setDtr(false);
    replyMayBeLate_ = result != PageResult::Ok;
    return result;
}

PageResult SerialLink::readPage(std::span<std::uint8_t, kPageSize> buffer, int page) {
    RequestHead head;
    if (const PageResult begun = beginExchange(Exchange::Read, page, head); begun != PageResult::Ok)
        return begun;
    BytePort& port = *port_;
    std::copy(head.begin(), head.end(), buffer.begin());
    buffer[4] = xorSum(buffer.data(), 4);
    timedWrite(port, pacer_, buffer.data(), 5);

    // All three reads run even after a short one: the controller may just be
    // late, and only the whole reply decides.
    const std::size_t lead = timedRead(port, pacer_, buffer.data(), 2);
    std::uint8_t check = xorSum(buffer.data(), lead);
    const std::size_t data = timedRead(port, pacer_, buffer.data(), kPageSize);
    check ^= xorSum(buffer.data(), data);
    std::uint8_t last = 0;
    const std::size_t tail = timedRead(port, pacer_, &last, 1);
    check ^= xorSum(&last, tail);

    const bool complete = lead == 2 && data == kPageSize && tail == 1;
    return finishExchange(complete && check == 0 ? PageResult::Ok : PageResult::Failed);
}

PageResult SerialLink::writePage(std::span<const std::uint8_t, kPageSize> data, int page) {
    RequestHead head;
    if (const PageResult begun = beginExchange(Exchange::Write, page, head);
        begun != PageResult::Ok)
        return begun;
    BytePort& port = *port_;
    const std::uint8_t check[1] = {
        static_cast<std::uint8_t>(xorSum(head.data(), 4) ^ xorSum(data.data(), kPageSize))};
    timedWrite(port, pacer_, head.data(), 4);
    timedWrite(port, pacer_, data.data(), kPageSize);
    timedWrite(port, pacer_, check, 1);

    std::uint8_t reply[3] = {};
    const std::size_t got = timedRead(port, pacer_, reply, 3);
    const bool ok = got == 3 && reply[0] == 'O' && reply[1] == 'K' && xorSum(reply, 3) == 0;
    return finishExchange(ok ? PageResult::Ok : PageResult::Failed);
}

bool SerialLink::open(const PortOpener& open, const std::string& device, OpenFailure& why) {
    // The ports are opened exclusively: a second open of the same device would
    // fail while the first is still held.
    port_.reset();
    replyMayBeLate_ = false;
    why = {};
    port_ = open(device, why);
    if (!port_) return false;
    BytePort& port = *port_;

    LineState state = port.lineState();
    state.baudRate = 4800;
    state.dataBits = QSerialPort::Data8;
    state.parity = QSerialPort::NoParity;
    state.stopBits = QSerialPort::TwoStop;
    state.dtr = false;
    state.rts = true;
    lineSettings_ = state;
    port.applyLineState(lineSettings_);

    // Drop what the controller said before we were listening; the next frame
    // overwrites the buffer anyway.
    port.read(frameBuffer_.data(), kConnectDrainBytes);
    return true;
}

void SerialLink::attach(std::unique_ptr<BytePort> port) {
    port_ = std::move(port);
    replyMayBeLate_ = false;
}

void SerialLink::close() {
    port_.reset();
}

}  // namespace velmora
