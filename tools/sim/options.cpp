/*
 * Parses the command line into SimOptions and holds the --help text. parseOptions() returns 0 to
 * run, 1 after printing help, and 2 with a message on standard error for an unknown option, a
 * missing value or a refused number; main turns 1 into exit status 0. Arguments are taken left to
 * right, so a repeated option keeps its last value, and a check that ties two options together
 * runs only after the loop, so they may come in either order.
 */
#include "sim/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace velmora::sim {

// Printed with fputs, so a percent sign in it would not be taken as a format.
const char kUsage[] =
    "Usage: velmora-sim [options]\n"
    "\n"
    "A virtual Velmora servo controller on a pseudo-terminal. Prints the device\n"
    "path (e.g. /dev/pts/3) as the first line of standard output, then serves the\n"
    "host until SIGTERM or SIGINT.\n"
    "\n"
    "Line protocol (bytes only; a pty has no DTR line):\n"
    "  position frame  9 bytes, byte 0 the only one with bit 7 clear, byte 8 the\n"
    "                  XOR of bytes 0..7; channel value = (byte & 0x7F) * 2\n"
    "  \"ER\" hi lo x     read page (0..511): reply 'E' 'R' (0x45 0x52), the 32\n"
    "                  page bytes, and a check byte making the XOR of all 35 zero\n"
    "  \"EW\" hi lo d[32] x  write page: stored and saved, reply 4F 4B 04 (\"OK\")\n"
    "  A command with a wrong XOR or a page of 512 or more gets no reply. A\n"
    "  partial message that stalls for more than 300 ms is dropped.\n"
    "\n"
    "Options:\n"
    "  --link PATH      also make PATH a symlink to the device (replaced if it\n"
    "                   exists, removed at exit)\n"
    "  --eeprom FILE    keep the 16384-byte EEPROM in FILE; a missing or empty\n"
    "                   file is a blank chip (all 0xFF). Saved after each page\n"
    "                   write via a temporary file and rename. Default: memory.\n"
    "  --log FILE       one line per event: '<monotonic seconds> <event> ...',\n"
    "                   events start, frame, read, write, reply, reject, discard,\n"
    "                   noise, fault, error, stop (and view, with --view)\n"
    "  --baud RATE      carry the bytes both ways at the pace of a RATE bit/s line\n"
    "                   of the controller's framing, 11 bits a byte (8N2): 4800\n"
    "                   takes 2.29 ms a byte, as the real board's line does.\n"
    "                   Default: as fast as the pty carries them\n"
    "  --view           also show the board in a window (needs a display): the\n"
    "                   servos, the counts, the EEPROM and the faults, which can\n"
    "                   be switched there while it runs; closing it stops the board\n"
    "Faults:\n"
    "  --no-reply       never answer (page writes are still stored)\n"
    "  --bad-check      every reply carries a wrong check byte\n"
    "  --drop-reads N   leave the first N page reads unanswered\n"
    "  --stray N        send N stray bytes (0xA5) before each reply\n"
    "  --trailing N     send N extra bytes (0x5A) after each reply, read or write\n"
    "  --late-reply MS  start the reply to a page read MS milliseconds late; write\n"
    "                   replies still go out at once, so an upload goes through.\n"
    "                   The board keeps serving the line meanwhile, and replies\n"
    "                   leave in the order of their requests\n"
    "  --late-replies N with --late-reply: only the first N page-read replies are\n"
    "                   late, so a host that asks again gets a timely reply\n"
    "                   (default: every one is late)\n"
    "  --short-reply    cut each reply short by its last byte\n"
    "  --help           this text\n";

namespace {

// Accepts only a whole decimal of 0 or more: "12" gives 12, while "", "12x", "-1" and a number out
// of long's range give false and leave `out` as it was.
bool parseCount(const char* text, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < 0) return false;
    out = v;
    return true;
}

}  // namespace

int parseOptions(int argc, char** argv, SimOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the value and steps i past it; false when the option is the
        // last argument.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        // Help ends parsing at once, so arguments after it are never checked.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 1;
        } else if (a == "--view") {
            o.view = true;
        } else if (a == "--no-reply") {
            o.faults.noReply = true;
        } else if (a == "--bad-check") {
            o.faults.badCheck = true;
        } else if (a == "--short-reply") {
            o.faults.shortReply = true;
        } else if (a == "--link" && value(v)) {
            o.link = v;
        } else if (a == "--eeprom" && value(v)) {
            o.eeprom = v;
        } else if (a == "--log" && value(v)) {
            o.log = v;
        } else if (a == "--baud" && value(v) && parseCount(v, o.baud)) {
        } else if (a == "--drop-reads" && value(v) && parseCount(v, o.faults.dropReads)) {
        } else if (a == "--stray" && value(v) && parseCount(v, o.faults.stray)) {
        } else if (a == "--trailing" && value(v) && parseCount(v, o.faults.trailing)) {
        } else if (a == "--late-reply" && value(v) && parseCount(v, o.faults.lateReplyMs)) {
        } else if (a == "--late-replies" && value(v) && parseCount(v, o.faults.lateReplies)) {
        } else {
            // Reached by an unknown option, a value-taking option given last, or a number
            // parseCount refuses; in that last case the value has already been consumed, and the
            // message names the option, as in "--baud abc".
            std::fprintf(stderr, "velmora-sim: bad option '%s' (see --help)\n", a.c_str());
            return 2;
        }
    }
    // Every stored --late-replies value passes the first test, as parseCount stores only values of
    // 0 or more; a --late-reply of 0 counts as absent here, so pairing it with --late-replies is
    // refused too.
    if (o.faults.lateReplies >= 0 && o.faults.lateReplyMs == 0) {
        std::fprintf(stderr, "velmora-sim: --late-replies needs --late-reply (see --help)\n");
        return 2;
    }
    return 0;
}

}  // namespace velmora::sim
