#pragma once

#include <QString>

#include "serial/open_failure.h"

namespace velmora {

// The reason in Polish, as the port's tool tip shows it after a failed
// connect: the device (or the port's name for NoPort), then what happened.
// The system's words are used only where there is no better text.
QString openFailureText(const OpenFailure& failure, const QString& device);

}  // namespace velmora
