#include "app/window_settings.h"

#include <QSettings>

namespace velmora {

namespace {

const QString kTimelineKey = QStringLiteral("timelineShown");

}  // namespace

std::optional<bool> rememberedTimelineShown() {
    const QVariant value = QSettings().value(kTimelineKey);
    if (!value.isValid()) return std::nullopt;
    return value.toBool();
}

void rememberTimelineShown(bool shown) {
    QSettings().setValue(kTimelineKey, shown);
}

}  // namespace velmora
