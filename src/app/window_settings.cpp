/*
 * Reads and writes, under one settings key, whether the timeline shows.
 */
#include "app/window_settings.h"

#include <QSettings>

namespace velmora {

namespace {

const QString kTimelineKey = QStringLiteral("timelineShown");

}  // namespace

std::optional<bool> rememberedTimelineShown(const QSettings& settings) {
    const QVariant value = settings.value(kTimelineKey);
    // A key never written yields no value rather than false.
    if (!value.isValid()) return std::nullopt;
    return value.toBool();
}

void rememberTimelineShown(QSettings& settings, bool shown) {
    settings.setValue(kTimelineKey, shown);
}

}  // namespace velmora
