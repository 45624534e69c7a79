/*
 * Builds the window's custom Qt controls: a vertical slider that reports the end of a drag or key
 * press as one more change, a read-only spin box that steps by one, a radio button whose tool tip
 * text is fetched when it is about to show, painted recorder button icons, and a table view over
 * the record grid. The table view passes left presses, releases and key moves to the RecordGrid it
 * was given, each through the optional runGuarded wrapper, while shift-clicks and drags change
 * only the selection between anchor_ and the row under the mouse. Rows exchanged with the grid are
 * 1-based and model rows are 0-based, so each crossing adds or subtracts one.
 */
#include "app/controls.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include "recorder/record_grid.h"

namespace velmora {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    // The thumb starts at 160 inside the 90 to 220 range, and a page step moves it by 2.
    setRange(90, 220);
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::NoTicks);
    // Top is the smallest position; Up moves the thumb up.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setValue(160);
    // Every real move reaches `changed` once through valueChanged; the release handlers below add
    // the one extra notification.
    connect(this, &QSlider::valueChanged, this, &TrackBar::changed);
}

// Only a left press that starts on this slider arms the extra notification, so a release without
// such a press emits nothing.
void TrackBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftPressed_ = true;
    QSlider::mousePressEvent(event);
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
    // The base class runs first, so the position is final by the time `changed` fires.
    QSlider::mouseReleaseEvent(event);
    // The end of a drag or of a click on the track is one more notification,
    // even where the position stayed.
    if (event->button() == Qt::LeftButton && leftPressed_) {
        leftPressed_ = false;
        emit changed();
    }
}

namespace {
// The keys QSlider moves by; only these arm keyPressed_.
bool isSliderKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}
}  // namespace

void TrackBar::keyPressEvent(QKeyEvent* event) {
    // Only the latest slider key is remembered: pressing Down while Up is held means that letting
    // go of Up gives no extra notification.
    if (isSliderKey(event->key())) keyPressed_ = event->key();
    QSlider::keyPressEvent(event);
}

void TrackBar::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // Letting go of a slider key is one more notification, as at a drag's end.
    if (!event->isAutoRepeat() && event->key() == keyPressed_) {
        keyPressed_ = 0;
        emit changed();
    }
}

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(1, 65000);
    setValue(1);
    // With the text read-only, the value changes only by stepping.
    lineEdit()->setReadOnly(true);
    setKeyboardTracking(false);
}

// The value steps by one, with the arrows and the Up and Down keys only.
void SpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        // Ignored, so the key goes up to the parent widget instead of moving the value.
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void SpinEdit::wheelEvent(QWheelEvent* event) {
    // Ignored, so the wheel never changes the value and goes on to the parent.
    event->ignore();
}

bool PortRadio::event(QEvent* event) {
    // The text is asked for at each tool tip event; with no callback set, the base class shows the
    // button's static tool tip, if any.
    if (event->type() == QEvent::ToolTip && toolTipText) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipText(), this);
        return true;
    }
    return QRadioButton::event(event);
}

namespace {

// When grey is set, all three colours become the same grey, which serves as the disabled look.
QPixmap drawPicture(Picture picture, bool grey) {
    QPixmap pixmap(15, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue = grey ? QColor(128, 128, 128) : QColor(0, 0, 160);
    const QColor green = grey ? QColor(128, 128, 128) : QColor(0, 150, 0);
    const QColor red = grey ? QColor(128, 128, 128) : QColor(210, 0, 0);
    p.setPen(Qt::NoPen);
    // Each triangle is 5 px wide, from y 3 to 12 with its tip at 7.5; `right` points it rightwards
    // from x to x + 5. In Begin, for example, the bar covers x 2..4 and the triangles span 4..9
    // and 9..14.
    auto triangle = [&](double x, bool right, const QColor& c) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 3);
            path.lineTo(x + 5, 7.5);
            path.lineTo(x, 12);
        } else {
            path.moveTo(x + 5, 3);
            path.lineTo(x, 7.5);
            path.lineTo(x + 5, 12);
        }
        path.closeSubpath();
        p.fillPath(path, c);
    };
    switch (picture) {
        case Picture::Play: {
            QPainterPath path;
            path.moveTo(3, 1);
            path.lineTo(13, 7.5);
            path.lineTo(3, 14);
            path.closeSubpath();
            p.fillPath(path, green);
            break;
        }
        case Picture::Stop:
            p.fillRect(QRectF(3, 3, 9, 9), blue);
            break;
        case Picture::Begin:
            p.fillRect(QRectF(2, 3, 2, 9), blue);
            triangle(4, false, blue);
            triangle(9, false, blue);
            break;
        case Picture::End:
            triangle(1, true, blue);
            triangle(6, true, blue);
            p.fillRect(QRectF(11, 3, 2, 9), blue);
            break;
        case Picture::Record:
            p.setBrush(red);
            p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
            break;
    }
    return pixmap;
}

}  // namespace

// Giving the Disabled mode its own pixmap makes a disabled button show the grey picture.
QIcon pictureIcon(Picture picture) {
    QIcon icon;
    icon.addPixmap(drawPicture(picture, false), QIcon::Normal);
    icon.addPixmap(drawPicture(picture, true), QIcon::Disabled);
    return icon;
}

StringGrid::StringGrid(QWidget* parent, RecordGrid& grid) : QTableView(parent), grid_(grid) {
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
    // 16 px rows; keyPressEvent assumes this same height when it works out a page.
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
    // A button child is looked up and taken as the corner; if none is found, the corner keeps its
    // default look.
    corner_ = findChild<QAbstractButton*>();
    if (corner_) corner_->installEventFilter(this);
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
    // Returning true after painting skips the button's own painting.
    if (watched == corner_ && event->type() == QEvent::Paint) {
        QWidget* corner = corner_;
        QPainter p(corner);
        p.fillRect(corner->rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawRect(corner->rect().adjusted(0, 0, -1, -1));
        p.setPen(palette().buttonText().color());
        p.setFont(font());
        p.drawText(corner->rect(), Qt::AlignCenter, QStringLiteral("Record"));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

// For example, row 5 selects model row 4 in the current column (or column 0), and anchor_ becomes
// 5, so a later shift-click extends from it.
void StringGrid::showCurrentRow(int row) {
    if (!model()) return;
    const QModelIndex index =
        model()->index(row - 1, currentIndex().isValid() ? currentIndex().column() : 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    anchor_ = row;
    scrollTo(index);
}

// Without runGuarded, the action runs directly and any exception goes on to the caller.
void StringGrid::run(const std::function<void()>& action) {
    if (runGuarded)
        runGuarded(action);
    else
        action();
}

int StringGrid::gridRowAt(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    // A point below the last row or outside the cells gives 0.
    return index.isValid() ? index.row() + 1 : 0;
}

// Whole rows from column 0 to the last column replace any earlier selection, and the current index
// is left alone. For example, anchor 7 and a shift-click on row 3 select model rows 2 to 6.
void StringGrid::selectRange(int from, int to) {
    if (from > to) std::swap(from, to);
    const QItemSelection range(model()->index(from - 1, 0),
                               model()->index(to - 1, model()->columnCount() - 1));
    selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    // Other buttons change nothing here; a right click reaches contextMenuEvent instead.
    if (event->button() != Qt::LeftButton) return;  // a right press keeps the row
    setFocus(Qt::MouseFocusReason);
    const int row = gridRowAt(event->position().toPoint());
    // A press outside the cells takes focus only; pressed_ stays false, so a drag and the release
    // that follow do nothing.
    if (row == 0) return;
    pressed_ = true;
    // A shift-click extends the selection from anchor_ without telling the grid, yet it still sets
    // pressed_, so its release reaches userRelease.
    if (event->modifiers() & Qt::ShiftModifier) {
        selectRange(anchor_, row);
        return;
    }
    run([this, row] { grid_.userPress(row); });
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    // Dragging only stretches the range selection; the current row stays.
    if (!pressed_) return;
    const int row = gridRowAt(event->position().toPoint());
    // Rows outside the cells are skipped, and the selection keeps its last extent.
    if (row != 0) selectRange(anchor_, row);
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    run([this] { grid_.userRelease(); });
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends press, release, double-click and release, so the grid sees two press and release
    // pairs.
    mousePressEvent(event);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // Without a model, rows is 1, so the clamp below gives row 1.
    const int rows = model() ? model()->rowCount() : 1;
    // One page is the number of visible 16 px rows less one, at least 1; for example, a 330 px
    // viewport gives 330/16 - 1 = 19.
    const int page = std::max(1, viewport()->height() / 16 - 1);
    // Moves start from the grid's current row, not the view's current index.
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
            // Plain Home and End do nothing; only Ctrl+Home and Ctrl+End jump to the first and
            // last rows.
            if (!(event->modifiers() & Qt::ControlModifier)) return;
            target = 1;
            break;
        case Qt::Key_End:
            if (!(event->modifiers() & Qt::ControlModifier)) return;
            target = rows;
            break;
        default:
            // Other keys go to QWidget, skipping QTableView's own key navigation.
            QWidget::keyPressEvent(event);
            return;
    }
    target = std::clamp(target, 1, rows);
    // The grid is called only when the clamped row differs, so Up on row 1 does nothing.
    if (target != grid_.row()) run([this, target] { grid_.userKeyMove(target); });
}

void StringGrid::contextMenuEvent(QContextMenuEvent* event) {
    // With no callback set, no menu is shown.
    if (onContextMenu) onContextMenu(event->globalPos());
}

}  // namespace velmora
