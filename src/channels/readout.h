#pragma once

#include <QChar>
#include <QString>

namespace velmora {

// The pulse width in milliseconds as the read-out shows it, before "ms":
// value * 0.01 with up to 15 significant digits and the given separator.
QString readoutNumber(int value, QChar decimalPoint);
// Red at 1.5 ms, at 1 ms or less and at 2 ms or more, decided on the text
// as the read-out shows it.
bool readoutIsRed(const QString& number, QChar decimalPoint);

}  // namespace velmora
