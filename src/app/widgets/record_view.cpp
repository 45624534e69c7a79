/*
 * A table view whose own mouse and key handling never moves the current index. Presses, releases
 * and key moves become signals carrying 1-based rows, and a row becomes current only through
 * showCurrentRow. Shift presses and drags select a row range starting from anchor_, which
 * showCurrentRow sets. Key moves start from grid_.row(), not from the view's own index. An event
 * filter paints the corner button with cornerText.
 */
#include "app/widgets/record_view.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "recorder/record_grid.h"

namespace velmora {

RecordView::RecordView(QWidget* parent, RecordGrid& grid) : QTableView(parent), grid_(grid) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    auto* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are a fixed 16 pixels, the height keyPressEvent divides by to size a page.
    rows->setDefaultSectionSize(16);
    rows->setMinimumSectionSize(16);
    rows->setFixedWidth(40);
    rows->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows->setSectionsClickable(false);
    rows->setHighlightSections(false);
    auto* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setDefaultSectionSize(40);
    columns->setMinimumSectionSize(40);
    columns->setFixedHeight(16);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignCenter);
    // The corner shows the number column's header text.
    setCornerButtonEnabled(false);
    // The first QAbstractButton child is taken as the corner; if none is found, the corner keeps
    // its own painting.
    corner_ = findChild<QAbstractButton*>();
    if (corner_) corner_->installEventFilter(this);
}

bool RecordView::eventFilter(QObject* watched, QEvent* event) {
    // Takes over the corner's painting entirely; returning true keeps the button from painting
    // over it.
    if (watched == corner_ && event->type() == QEvent::Paint) {
        QWidget* corner = corner_;
        QPainter p(corner);
        p.fillRect(corner->rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawRect(corner->rect().adjusted(0, 0, -1, -1));
        p.setPen(palette().buttonText().color());
        p.setFont(font());
        p.drawText(corner->rect(), Qt::AlignCenter, cornerText);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void RecordView::showCurrentRow(int row) {
    if (!model()) return;
    // Rows here are 1-based and model rows 0-based; the current column is kept, or column 0 when
    // there is none.
    const QModelIndex index =
        model()->index(row - 1, currentIndex().isValid() ? currentIndex().column() : 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    anchor_ = row;
    scrollTo(index);
}

int RecordView::gridRowAt(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.row() + 1 : 0;
}

void RecordView::selectRange(int from, int to) {
    // Either order works: selectRange(7, 3) selects model rows 2 to 6 across all columns.
    if (from > to) std::swap(from, to);
    const QItemSelection range(model()->index(from - 1, 0),
                               model()->index(to - 1, model()->columnCount() - 1));
    selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

void RecordView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;  // a right press keeps the row
    setFocus(Qt::MouseFocusReason);
    const int row = gridRowAt(event->position().toPoint());
    // A press outside the rows leaves pressed_ unset, so the drag and release that follow do
    // nothing.
    if (row == 0) return;
    pressed_ = true;
    // A shift press selects without emitting rowPressed, but pressed_ is set, so its release still
    // emits rowReleased.
    if (event->modifiers() & Qt::ShiftModifier) {
        selectRange(anchor_, row);
        return;
    }
    emit rowPressed(row);
}

void RecordView::mouseMoveEvent(QMouseEvent* event) {
    // Dragging only stretches the range selection; the current row stays.
    if (!pressed_) return;
    const int row = gridRowAt(event->position().toPoint());
    if (row != 0) selectRange(anchor_, row);
}

void RecordView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    emit rowReleased();
}

void RecordView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click counts as a second press, so its release emits rowReleased again.
    mousePressEvent(event);
}

void RecordView::keyPressEvent(QKeyEvent* event) {
    const int rows = model() ? model()->rowCount() : 1;
    // A page is one row less than the rows that fit: a 330-pixel viewport gives 20 - 1 = 19.
    const int page = std::max(1, viewport()->height() / 16 - 1);
    int target = grid_.row();
    switch (event->key()) {
        case Qt::Key_Up:
            target -= 1;
            break;
        case Qt::Key_Down:
            target += 1;
            break;
        case Qt::Key_PageUp:
            target -= page;
            break;
        case Qt::Key_PageDown:
            target += page;
            break;
        case Qt::Key_Home:
            // Home and End without Control do nothing and are not passed to the table's own
            // navigation.
            if (!(event->modifiers() & Qt::ControlModifier)) return;
            target = 1;
            break;
        case Qt::Key_End:
            if (!(event->modifiers() & Qt::ControlModifier)) return;
            target = rows;
            break;
        default:
            // Other keys go to QWidget's handler rather than QTableView's, so the table's own key
            // navigation never runs.
            QWidget::keyPressEvent(event);
            return;
    }
    // With 100 rows, PageDown by 19 from row 95 lands on 100. A key that leaves the row unchanged,
    // such as Up on row 1, emits nothing.
    target = std::clamp(target, 1, rows);
    if (target != grid_.row()) emit rowKeyMoved(target);
}

void RecordView::contextMenuEvent(QContextMenuEvent* event) {
    emit popupRequested(event->globalPos());
}

}  // namespace velmora
