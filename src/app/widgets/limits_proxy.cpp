/*
 * Passes the record table model through unchanged except in three cases. A cell the table reports
 * as out of limits gets a red foreground and a tool tip giving its channel's limits. A column
 * header's tool tip gets the channel's name when that name differs from the default. The model is
 * held by reference and set as the source in the constructor, so it must outlive the proxy.
 */
#include "app/widgets/limits_proxy.h"

#include <QLocale>

#include "recorder/record_table_model.h"

namespace velmora {

namespace {

// A value of 150 gives 1.50, always with two decimals and the default locale's decimal sign.
QString milliseconds(int pulse) {
    return QLocale().toString(pulse / 100.0, 'f', 2);
}

}  // namespace

LimitsProxy::LimitsProxy(RecordTableModel& records, QObject* parent)
    : QIdentityProxyModel(parent), records_(records) {
    setSourceModel(&records_);
}

QVariant LimitsProxy::data(const QModelIndex& index, int role) const {
    // Only the roles the red cells answer ask the table for the limits;
    // a million rows are painted only as far as they are seen.
    switch (role) {
        case Qt::ForegroundRole:
            if (records_.outOfLimits(mapToSource(index))) return red_;
            break;
        case Qt::ToolTipRole:
            // The proxy column serves as the channel index because the identity mapping keeps
            // columns equal.
            if (records_.outOfLimits(mapToSource(index))) return limitsText(index.column());
            break;
        default:
            break;
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant LimitsProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section >= 0 &&
        section < kChannelCount) {
        const QString& name = records_.channelSettings()[std::size_t(section)].name;
        if (name != defaultChannelSettings()[std::size_t(section)].name) return name;
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QString LimitsProxy::limitsText(int column) const {
    const ChannelSetting& channel = records_.channelSettings()[std::size_t(column)];
    if (channel.lowest && channel.highest)
        return tr("Poza granicami kanału: %1–%2 ms")
            .arg(milliseconds(*channel.lowest), milliseconds(*channel.highest));
    if (channel.lowest)
        return tr("Poza granicami kanału: od %1 ms").arg(milliseconds(*channel.lowest));
    if (channel.highest)
        return tr("Poza granicami kanału: do %1 ms").arg(milliseconds(*channel.highest));
    return {};
}

}  // namespace velmora
