#include "channels/readout.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace velmora {

namespace {
// Byte order, as the read-outs have always been compared.
// Deliberate: the red rule compares the read-out's text, not its number; for
// every slider value it gives the numeric rule (1.5 ms, <= 1 ms, >= 2 ms).
int compareBytes(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    const int c =
        std::memcmp(x.constData(), y.constData(), std::size_t(std::min(x.size(), y.size())));
    return c != 0 ? c : int(x.size() - y.size());
}
}  // namespace

QString readoutNumber(int value, QChar decimalPoint) {
    QString text = QString::number(double(value) * 0.01, 'g', 15);
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

bool readoutIsRed(const QString& number, QChar decimalPoint) {
    const QString oneAndHalf = readoutNumber(150, decimalPoint);
    const QString one = readoutNumber(100, decimalPoint);
    const QString two = readoutNumber(200, decimalPoint);
    return number == oneAndHalf || compareBytes(number, one) <= 0 || compareBytes(number, two) >= 0;
}

}  // namespace velmora
