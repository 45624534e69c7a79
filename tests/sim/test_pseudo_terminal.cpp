// The pseudo-terminal that stands in for the serial line, on a real pty:
// every byte value crosses it unchanged both ways, the board's end never
// blocks, and the host may come and go while the board stays.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QTest>
#include <string>

#include "board_test_support.h"
#include "line_bytes.h"
#include "sim/pty.h"

using velmora::sim::PseudoTerminal;
using velmora::test::Bytes;
using velmora::test::readUpTo;

namespace {

bool writeAll(int fd, const Bytes& b) {
    return ::write(fd, b.data(), b.size()) == ssize_t(b.size());
}

Bytes everyByteValue() {
    Bytes b(256);
    for (int i = 0; i < 256; ++i) b[std::size_t(i)] = std::uint8_t(i);
    return b;
}

// The host's end, opened as a program would open a serial device, with
// nothing set on it: whatever it does comes from the pty's own settings.
class HostEnd {
  public:
    explicit HostEnd(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~HostEnd() { close(); }
    int fd() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

}  // namespace

class PseudoTerminalTest : public QObject {
    Q_OBJECT

  private slots:
    void opensRawAndNonBlocking() {
        PseudoTerminal pty;
        std::string why;
        QVERIFY2(pty.open(why), why.c_str());
        QVERIFY(pty.isOpen());
        QVERIFY(QString::fromStdString(pty.slavePath()).startsWith("/dev/pts/"));
        QVERIFY(::fcntl(pty.master(), F_GETFL) & O_NONBLOCK);
        std::uint8_t b;
        QCOMPARE(::read(pty.master(), &b, 1), ssize_t(-1));  // nothing there: no wait
        QCOMPARE(errno, EAGAIN);

        HostEnd host(pty.slavePath());
        QVERIFY(host.fd() >= 0);
        for (const int fd : {pty.master(), host.fd()}) {
            termios t{};
            QCOMPARE(::tcgetattr(fd, &t), 0);
            QVERIFY(!(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)));
            QVERIFY(!(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP)));
            QVERIFY(!(t.c_oflag & OPOST));
            QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        }
    }

    // CR, LF, ^C, ^S, DEL and the bytes with bit 7 set all arrive as sent,
    // and nothing comes back as an echo.
    void bytesCrossUnchanged() {
        PseudoTerminal pty;
        std::string why;
        QVERIFY2(pty.open(why), why.c_str());
        HostEnd host(pty.slavePath());
        const Bytes all = everyByteValue();

        QVERIFY(writeAll(host.fd(), all));
        QCOMPARE(readUpTo(pty.master(), all.size()), all);
        QCOMPARE(readUpTo(host.fd(), 1, 100), Bytes{});

        QVERIFY(writeAll(pty.master(), all));
        QCOMPARE(readUpTo(host.fd(), all.size()), all);
        QCOMPARE(readUpTo(pty.master(), 1, 100), Bytes{});
    }

    // The board outlives its host: a host that closes the device hangs
    // nothing up, and the next one to open it finds the line working.
    void hostMayComeAndGo() {
        PseudoTerminal pty;
        std::string why;
        QVERIFY2(pty.open(why), why.c_str());
        for (int round = 0; round < 2; ++round) {
            HostEnd host(pty.slavePath());
            QVERIFY(host.fd() >= 0);
            QVERIFY(writeAll(host.fd(), {0x45, 0x52}));
            QCOMPARE(readUpTo(pty.master(), 2), (Bytes{0x45, 0x52}));
            QVERIFY(writeAll(pty.master(), {0x4F, 0x4B, 0x04}));
            QCOMPARE(readUpTo(host.fd(), 3), (Bytes{0x4F, 0x4B, 0x04}));
            host.close();
            pollfd p{pty.master(), POLLIN, 0};
            QCOMPARE(::poll(&p, 1, 0), 0);  // no hang-up, no stray input
        }
    }

    // A board that goes away hangs the host's end up, as a pulled adapter.
    void closingTheBoardsEndHangsUpTheHost() {
        PseudoTerminal pty;
        std::string why;
        QVERIFY2(pty.open(why), why.c_str());
        HostEnd host(pty.slavePath());
        pty.closeMaster();
        QVERIFY(!pty.isOpen());
        pollfd p{host.fd(), POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 2000), 1);
        QVERIFY(p.revents & POLLHUP);
    }
};

QTEST_GUILESS_MAIN(PseudoTerminalTest)
#include "test_pseudo_terminal.moc"
