#pragma once

#include <string>

namespace velmora {

// Why a serial port did not open, as far as the user can do something about it.
enum class OpenFailureKind {
    NoPort,        // no device stands behind the port's name
    NoPermission,  // the device refuses this user
    InUse,         // another program holds the device
    NoDevice,      // the device named does not exist (any more)
    Other,         // anything else: only the system's own words tell
};

// A failed open as the window says it: the reason, and the system's own words
// for the case that has no better one (empty when the system said nothing).
struct OpenFailure {
    OpenFailureKind kind = OpenFailureKind::Other;
    std::string systemText;
};

}  // namespace velmora
