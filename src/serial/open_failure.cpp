/*
 * Turns an open failure into the message the user sees, always prefixed by the device name. Each
 * known kind has its own fixed text.
 */
#include "serial/open_failure.h"

namespace velmora {

std::string openFailureText(OpenFailureKind kind, const std::string& device,
                            const std::string& systemText) {
    switch (kind) {
        case OpenFailureKind::NoPort:
            return device + ": żaden port szeregowy nie odpowiada tej nazwie";
        case OpenFailureKind::NoPermission:
            return device + ": brak uprawnień do portu; użytkownik musi należeć do grupy „dialout”";
        case OpenFailureKind::InUse:
            return device + ": port jest używany przez inny program";
        case OpenFailureKind::NoDevice:
            return device + ": nie ma takiego urządzenia";
        case OpenFailureKind::Other:
            break;
    }
    // Other falls through to here: the system's own words, or a general message when the system
    // said nothing.
    return systemText.empty() ? device + ": nie można otworzyć portu" : device + ": " + systemText;
}

}  // namespace velmora
