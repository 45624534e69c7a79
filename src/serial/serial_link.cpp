#include "serial/serial_link.h"

#include <algorithm>

#include "serial/open_failure.h"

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

void setDtr(SerialLink& link, bool on) {
    link.lineSettings.dtr = on;
    link.port->applyLineState(link.lineSettings);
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

// Every page exchange that reached the line ends here, so that the next one
// knows whether a late reply may still come.
PageResult finish(SerialLink& link, PageResult result) {
    setDtr(link, false);
    link.replyMayBeLate = result != PageResult::Ok;
    return result;
}

void writeFrame(SerialLink& link, Pacer* pacer) {
    BytePort& port = *link.port;
    port.startWrite(link.frameBuffer.data(), link.frameBuffer.size());
    if (pacer) pacer->sleep(kFramePaceMs);
    port.waitWritten(writeBoundMs(link.frameBuffer.size()));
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

void sendPositions(SerialLink& link, const ChannelValues& values) {
    if (!link.port) return;
    buildPositionFrame(link.frameBuffer, values);
    writeFrame(link, nullptr);
}

void sendRecordFrame(SerialLink& link, Pacer& pacer, const ChannelValues& values) {
    if (!link.port) {
        // Playback keeps its time base even when the port went away meanwhile.
        pacer.sleep(kFramePaceMs);
        return;
    }
    buildPositionFrame(link.frameBuffer, values);
    writeFrame(link, &pacer);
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

PageResult readPage(SerialLink& link, Pacer& pacer, std::span<std::uint8_t, kPageSize> buffer,
                    int page) {
    if (page < 0 || page >= kPageCount) return PageResult::OutOfRange;
    BytePort& port = *link.port;
    setDtr(link, true);
    // A retried read matters most here: the bytes of an earlier reply of the
    // same page XOR to 0 however they are split, so its leftover tail ahead of
    // the new reply would pass the check with every byte of the page shifted.
    // After an exchange that went through, only stray bytes can be about, and
    // they come back to back: a few byte times of silence see them off. After
    // a failure the rest of its reply may come late, or in pieces from an
    // adapter that hands bytes on in bursts, so the silence must last as long
    // as a read would wait for it.
    if (!emptyInput(port, pacer, link.replyMayBeLate ? kLateReplySilenceMs : kQuietLineMs))
        return finish(link, PageResult::Failed);

    buffer[0] = 'E';
    buffer[1] = 'R';
    buffer[2] = static_cast<std::uint8_t>(page >> 8);
    buffer[3] = static_cast<std::uint8_t>(page & 0xFF);
    buffer[4] = xorSum(buffer.data(), 4);
    timedWrite(port, pacer, buffer.data(), 5);

    // All three reads run even after a short one: the controller may just be
    // late, and only the whole reply decides.
    const std::size_t lead = timedRead(port, pacer, buffer.data(), 2);
    std::uint8_t check = xorSum(buffer.data(), lead);
    const std::size_t data = timedRead(port, pacer, buffer.data(), kPageSize);
    check ^= xorSum(buffer.data(), data);
    std::uint8_t last = 0;
    const std::size_t tail = timedRead(port, pacer, &last, 1);
    check ^= xorSum(&last, tail);

    const bool complete = lead == 2 && data == kPageSize && tail == 1;
    return finish(link, complete && check == 0 ? PageResult::Ok : PageResult::Failed);
}

PageResult writePage(SerialLink& link, Pacer& pacer, std::span<const std::uint8_t, kPageSize> data,
                     int page) {
    if (page < 0 || page >= kPageCount) return PageResult::OutOfRange;
    BytePort& port = *link.port;
    setDtr(link, true);
    // The page write waits out the long silence before every request, as it
    // always has: a board may count on that pause before it takes a page.
    if (!emptyInput(port, pacer, kLateReplySilenceMs)) return finish(link, PageResult::Failed);
    pacer.sleep(kPauseBeforeWriteMs);

    const std::uint8_t head[4] = {'E', 'W', static_cast<std::uint8_t>(page >> 8),
                                  static_cast<std::uint8_t>(page & 0xFF)};
    const std::uint8_t check[1] = {
        static_cast<std::uint8_t>(xorSum(head, 4) ^ xorSum(data.data(), kPageSize))};
    timedWrite(port, pacer, head, 4);
    timedWrite(port, pacer, data.data(), kPageSize);
    timedWrite(port, pacer, check, 1);

    std::uint8_t reply[3] = {};
    const std::size_t got = timedRead(port, pacer, reply, 3);
    const bool ok = got == 3 && reply[0] == 'O' && reply[1] == 'K' && xorSum(reply, 3) == 0;
    return finish(link, ok ? PageResult::Ok : PageResult::Failed);
}

bool openLink(SerialLink& link, const PortOpener& open, const std::string& device,
              std::string& why) {
    // The ports are opened exclusively: a second open of the same device would
    // fail while the first is still held.
    link.port.reset();
    link.replyMayBeLate = false;
    link.port = open(device, why);
    if (!link.port) {
        if (why.empty()) why = openFailureText(OpenFailureKind::Other, device, {});
        return false;
    }
    BytePort& port = *link.port;

    LineState state = port.lineState();
    state.baudRate = 4800;
    state.dataBits = QSerialPort::Data8;
    state.parity = QSerialPort::NoParity;
    state.stopBits = QSerialPort::TwoStop;
    state.dtr = false;
    state.rts = true;
    link.lineSettings = state;
    port.applyLineState(link.lineSettings);

    // Drop what the controller said before we were listening; the next frame
    // overwrites the buffer anyway.
    port.read(link.frameBuffer.data(), kConnectDrainBytes);
    return true;
}

void closeLink(SerialLink& link) {
    link.port.reset();
}

}  // namespace velmora
