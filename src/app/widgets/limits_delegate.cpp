#include "app/widgets/limits_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLocale>
#include <QToolTip>

#include "recorder/record_table_model.h"

namespace velmora {

namespace {

QString milliseconds(int pulse) {
    return QLocale().toString(pulse / 100.0, 'f', 2);
}

}  // namespace

LimitsDelegate::LimitsDelegate(const RecordTableModel& records, QObject* parent)
    : QStyledItemDelegate(parent), records_(records) {}

void LimitsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!records_.outOfLimits(index)) return;
    option->palette.setColor(QPalette::Text, red_);
    option->palette.setColor(QPalette::HighlightedText, lightRed_);
}

bool LimitsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        const QString text = limitsText(index);
        if (!text.isEmpty()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QString LimitsDelegate::limitsText(const QModelIndex& index) const {
    if (!records_.outOfLimits(index)) return {};
    const ChannelSetting& channel = records_.channelSettings()[std::size_t(index.column())];
    if (channel.lowest && channel.highest)
        return tr("Poza granicami kanału: %1–%2 ms")
            .arg(milliseconds(*channel.lowest), milliseconds(*channel.highest));
    if (channel.lowest)
        return tr("Poza granicami kanału: od %1 ms").arg(milliseconds(*channel.lowest));
    return tr("Poza granicami kanału: do %1 ms").arg(milliseconds(*channel.highest));
}

}  // namespace velmora
