/*
 * Draws the record table's cells, marking a value outside its channel's limits and a record's
 * non-jump transition. `initStyleOption` turns an out-of-limits cell's text red. `paint` draws a
 * jump cell the standard way; for a linear or eased delay cell it draws the background, then the
 * text shifted left of a small curve, then the curve. `helpEvent` shows the limits tip first and
 * falls back to the transition tip.
 */
#include "app/widgets/limits_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "recorder/record_table_model.h"

namespace velmora {

namespace {

// Pulses are hundredths of a millisecond, shown with two decimals in the locale's format: 150
// gives "1,50" under a Polish locale.
QString milliseconds(int pulse) {
    return QLocale().toString(pulse / 100.0, 'f', 2);
}

// The mark's size, and the room the text leaves it.
constexpr int kMarkWidth = 8;
constexpr int kMarkHeight = 7;
// Two pixels more than the mark, so the text never runs into it.
constexpr int kMarkRoom = kMarkWidth + 2;
// The timeline's lanes' colour, so that the mark reads as the same curve.
const QColor kMarkColor(30, 90, 170);

}  // namespace

LimitsDelegate::LimitsDelegate(const RecordTableModel& records, QObject* parent)
    : QStyledItemDelegate(parent), records_(records) {}

void LimitsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only cells the model reports out of limits change colour; the rest keep the default palette.
    if (!records_.outOfLimits(index)) return;
    option->palette.setColor(QPalette::Text, red_);
    option->palette.setColor(QPalette::HighlightedText, lightRed_);
}

Transition LimitsDelegate::shownTransition(const QModelIndex& index) {
    // Only the delay column, index kDelayColumn - 1, carries a mark. A role value other than
    // Linear or Ease is treated as a jump, which has no mark.
    if (!index.isValid() || index.column() != kDelayColumn - 1) return Transition::Jump;
    const int transition = index.data(RecordTableModel::kTransitionRole).toInt();
    return transition == int(Transition::Linear) || transition == int(Transition::Ease)
               ? Transition(transition)
               : Transition::Jump;
}

QString LimitsDelegate::transitionText(const QModelIndex& index) const {
    switch (shownTransition(index)) {
        case Transition::Linear:
            return tr("Przejście: Liniowo");
        case Transition::Ease:
            return tr("Przejście: Łagodnie");
        case Transition::Jump:
            break;
    }
    return {};
}

// Example: a cell whose right edge is 99 and centre y is 20 gives x = 99 - 8 - 1 = 90 and y = 20 -
// 3 = 17, an 8×7 box with one pixel left at the edge.
QRect LimitsDelegate::markRect(const QRect& cell) {
    return QRect(cell.right() - kMarkWidth - 1, cell.center().y() - kMarkHeight / 2, kMarkWidth,
                 kMarkHeight);
}

void LimitsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const Transition transition = shownTransition(index);
    if (transition == Transition::Jump) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell(option);
    // Applies the red palette of `initStyleOption` to the copy that the text and mark use.
    initStyleOption(&cell, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The whole cell's background, then the text beside the mark: moved
    // left, never shortened.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    QStyleOptionViewItem text(cell);
    text.rect.setRight(cell.rect.right() - kMarkRoom);
    text.textElideMode = Qt::ElideNone;
    style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);

    const QRectF mark = markRect(option.rect);
    QPainterPath path(mark.bottomLeft());
    if (transition == Transition::Linear) {
        path.lineTo(mark.topRight());
    } else {
        // The smoothstep's S: flat at both ends.
        const double middleX = mark.center().x();
        // Both control points sit on the middle x, one at the bottom and one at the top, so the
        // curve leaves and arrives level.
        path.cubicTo(QPointF(middleX, mark.bottom()), QPointF(middleX, mark.top()),
                     mark.topRight());
    }
    const bool selected = cell.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // On a selected row the mark takes the highlighted-text colour, so it stays visible against
    // the highlight.
    painter->setPen(
        QPen(selected ? cell.palette.color(QPalette::HighlightedText) : kMarkColor, 1.2));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

bool LimitsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        QString text = limitsText(index);
        // A cell both out of limits and with a transition shows only the limits tip.
        if (text.isEmpty()) text = transitionText(index);
        if (!text.isEmpty()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
    }
    // Cells with no tip, and events other than tool tips, get the default handling.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QString LimitsDelegate::limitsText(const QModelIndex& index) const {
    if (!records_.outOfLimits(index)) return {};
    const ChannelSetting& channel = records_.channelSettings()[std::size_t(index.column())];
    // With both ends set the tip gives a range; otherwise it names the single end that is set.
    if (channel.lowest && channel.highest)
        return tr("Poza granicami kanału: %1–%2 ms")
            .arg(milliseconds(*channel.lowest), milliseconds(*channel.highest));
    if (channel.lowest)
        return tr("Poza granicami kanału: od %1 ms").arg(milliseconds(*channel.lowest));
    // Reached when no lower limit is set, so the upper limit is the one given.
    return tr("Poza granicami kanału: do %1 ms").arg(milliseconds(*channel.highest));
}

}  // namespace velmora
