#pragma once

#include <QGroupBox>
#include <functional>
#include <memory>

#include "core/channel_settings.h"
#include "recorder/loop_state.h"
#include "recorder/record_grid.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class DelayField;
class RecordTableModel;
class RecordView;
class TimelineView;

// "Rejestrator ruchów": the record table, the editing buttons, the five
// transport buttons, the delay field, the loop box and the record count.
// The panel keeps the table's highlight on the grid's current row.
class RecorderPanel : public QGroupBox {
    Q_OBJECT
  public:
    // The panel's buttons, by what they run.
    enum class Button { New, Delete, Copy, Paste, Cut, Play, Stop, Begin, End, Record };

    RecorderPanel(QWidget* parent, RecordGrid& grid);
    ~RecorderPanel() override;

    // "Oś czasu", under the table: shown, the panel is this much taller.
    TimelineView& timeline() const { return *timeline_; }
    void setTimelineShown(bool shown);
    bool timelineShown() const;
    static int timelineHeight();

    // Runs `command` whenever `button` is clicked.
    void onClicked(Button button, std::function<void()> command);

    // The delay field, in 20 ms ticks; set, it limits the value to 1..65000
    // and, when the value changes, emits delayChanged() before returning.
    int delayTicks() const;
    void setDelayTicks(int ticks);
    bool loopTicked() const;
    void setLoopTicked(bool ticked);

    // Where the keyboard enters and leaves the panel along the tab order.
    QWidget* firstInTabOrder() const;
    QWidget* lastInTabOrder() const;
    bool tableHasFocus() const;
    // Where the pop-up menu opens over the table, given a point of its rows.
    QPoint tablePointOnScreen(const QPoint& inRows) const;

    // The transport buttons as the loops and the table allow, the count,
    // and Paste as the loop state and the clipboard allow.
    void showState(const ControlStates& controls, int recordCount);
    // The channels' names over the table's columns, and their limits in
    // its cells.
    void showChannelSettings(const ChannelSettings& settings);

  signals:
    void delayChanged(int ticks);
    // A press or hold of the delay field's arrows (key or mouse) ended.
    void delayReleased();
    // The user's side of the table, for the grid (rows 1-based): a left
    // press on a record, its release, a keyboard move.
    void rowPressed(int row);
    void rowReleased();
    void rowKeyMoved(int row);
    // A right click on the table, at this point of the screen.
    void popupRequested(const QPoint& globalPos);
    // The timeline's drags: a keyframe to a value, a record's right edge to
    // a delay, and the drag's end. (Its presses are rowPressed and
    // rowReleased, as on the table.)
    void valueDragged(int record, int channel, int value);
    void delayDragged(int record, int ticks);
    void dragEnded();
    // A right click on a record of the timeline, for its transition's menu.
    void transitionMenuRequested(int record, const QPoint& globalPos);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();

    QPushButton* button(Button which) const;

    RecordGrid& grid_;
    std::unique_ptr<RecordTableModel> model_;
    RecordView* recordView_ = nullptr;
    TimelineView* timeline_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* pasteButton_ = nullptr;
    QPushButton* cutButton_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* beginButton_ = nullptr;
    QPushButton* endButton_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    DelayField* delayField_ = nullptr;
    QLineEdit* recordCountField_ = nullptr;
    QCheckBox* loopBox_ = nullptr;
    QLabel* delayLabel_ = nullptr;
    QLabel* recordCountLabel_ = nullptr;
};

}  // namespace velmora
