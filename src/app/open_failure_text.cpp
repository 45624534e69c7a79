/*
 * Turns a failed port open into one line for the port's tool tip. A fixed, translatable sentence
 * is chosen by the failure's kind, with the device put in front. Only for Other does it fall back
 * to the system's own text, or to a generic sentence when there is none.
 */
#include "app/open_failure_text.h"

#include <QCoreApplication>

namespace velmora {

QString openFailureText(const OpenFailure& failure, const QString& device) {
    switch (failure.kind) {
        case OpenFailureKind::NoPort:
            return QCoreApplication::translate("OpenFailure",
                                               "%1: żaden port szeregowy nie odpowiada tej nazwie")
                .arg(device);
        case OpenFailureKind::NoPermission:
            return QCoreApplication::translate(
                       "OpenFailure",
                       "%1: brak uprawnień do portu; użytkownik musi należeć do grupy „dialout”")
                .arg(device);
        case OpenFailureKind::InUse:
            return QCoreApplication::translate("OpenFailure",
                                               "%1: port jest używany przez inny program")
                .arg(device);
        case OpenFailureKind::NoDevice:
            return QCoreApplication::translate("OpenFailure", "%1: nie ma takiego urządzenia")
                .arg(device);
        case OpenFailureKind::Other:
            break;
    }
    // Only Other reaches here. With no system text the generic sentence is used, so device "COM3"
    // gives "COM3: nie można otworzyć portu".
    if (failure.systemText.empty())
        return QCoreApplication::translate("OpenFailure", "%1: nie można otworzyć portu")
            .arg(device);
    // The system's words do not go through translate, so they show exactly as the system gave
    // them.
    return QStringLiteral("%1: %2").arg(device, QString::fromStdString(failure.systemText));
}

}  // namespace velmora
