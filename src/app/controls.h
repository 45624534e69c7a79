#pragma once

#include <QIcon>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <functional>

namespace velmora {

class RecordGrid;

// A vertical slider whose position grows downwards. `changed` fires on every
// position notification the user causes, also one that repeats an unchanged
// position at the end of a drag or key press, and on a program change only
// when the position really changes.
class TrackBar : public QSlider {
    Q_OBJECT
  public:
    explicit TrackBar(QWidget* parent);
    int Position() const { return value(); }
    // Limits to the range first; no notification when nothing changes.
    void setPosition(int position) { setValue(position); }

  signals:
    void changed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    bool leftPressed_ = false;
    int keyPressed_ = 0;  // the slider key being held, or 0
};

// The DELAY field: its text cannot be typed, the value steps with the arrows
// and the Up and Down keys.
class SpinEdit : public QSpinBox {
    Q_OBJECT
  public:
    explicit SpinEdit(QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// A radio button whose tool tip is asked for when it is about to show.
class PortRadio : public QRadioButton {
    Q_OBJECT
  public:
    using QRadioButton::QRadioButton;
    std::function<QString()> toolTipText;

  protected:
    bool event(QEvent* event) override;
};

// The 15 x 15 pictures of the recorder buttons, coloured and grey.
enum class Picture { Play, Stop, Begin, End, Record };
QIcon pictureIcon(Picture picture);

// The record grid: a fixed header row and number column, whole-row
// highlight, range selection, no typing. It reports the user's presses,
// releases and keyboard moves to the RecordGrid, which owns the current row.
class StringGrid : public QTableView {
    Q_OBJECT
  public:
    StringGrid(QWidget* parent, RecordGrid& grid);
    // Shows `row` (1-based) as current and scrolls it into view.
    void showCurrentRow(int row);
    std::function<void(const QPoint& globalPos)> onContextMenu;
    // Runs what a user action sets off, so that an error ends only that action.
    std::function<void(const std::function<void()>&)> runGuarded;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void run(const std::function<void()>& action);
    int gridRowAt(const QPoint& pos) const;  // 1-based, 0 when none
    void selectRange(int from, int to);

    RecordGrid& grid_;
    QWidget* corner_ = nullptr;
    bool pressed_ = false;
    int anchor_ = 1;
};

}  // namespace velmora
