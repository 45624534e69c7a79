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

// The reason in Polish, as the port's tool tip shows it after a failed
// connect: the device (or the port's name for NoPort), then what happened.
// The system's text is used only where there is no better one.
std::string openFailureText(OpenFailureKind kind, const std::string& device,
                            const std::string& systemText);

}  // namespace velmora
