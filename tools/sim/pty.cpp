/*
 * Creates a pseudo-terminal pair. It opens and unlocks the master, opens the slave by its name,
 * puts both ends in raw mode and makes the master non-blocking. On each failure the master is
 * closed again and `why` gets the reason, so a failed open leaves isOpen() false. The destructor
 * closes the slave before the master.
 */
#include "sim/pty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velmora::sim {

namespace {
// If the current settings cannot be read, the terminal is left as it is.
void makeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}
}  // namespace

PseudoTerminal::~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    closeMaster();
}

bool PseudoTerminal::open(std::string& why) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The checks stop at the first failing call, so errno is still that call's.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        why = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        closeMaster();
        return false;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        why = "ptsname failed";
        closeMaster();
        return false;
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        why = "cannot open " + slavePath_ + ": " + std::strerror(errno);
        closeMaster();
        return false;
    }
    // The host puts its own settings on top; the pty keeps them between its opens.
    makeRaw(slave_);
    makeRaw(master_);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void PseudoTerminal::closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

}  // namespace velmora::sim
