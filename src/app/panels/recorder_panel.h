#pragma once

#include <QGroupBox>
#include <memory>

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

// "Rejestrator ruchów": the record table, the editing buttons, the five
// transport buttons, the delay field, the loop box and the record count.
// The panel keeps the table's highlight on the grid's current row.
class RecorderPanel : public QGroupBox {
    Q_OBJECT
  public:
    RecorderPanel(QWidget* parent, RecordGrid& grid);
    ~RecorderPanel() override;

    RecordView* recordView = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* pasteButton = nullptr;
    QPushButton* cutButton = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* beginButton = nullptr;
    QPushButton* endButton = nullptr;
    QPushButton* recordButton = nullptr;
    DelayField* delayField = nullptr;
    QLineEdit* recordCountField = nullptr;
    QCheckBox* loopBox = nullptr;

    // The transport buttons as the loops and the table allow, the count,
    // and Paste once something was copied.
    void showState(const ControlStates& controls, int recordCount, bool canPaste);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();

    class HighlightFollower;

    RecordGrid& grid_;
    std::unique_ptr<RecordTableModel> model_;
    std::unique_ptr<HighlightFollower> follower_;
    QLabel* delayLabel_ = nullptr;
    QLabel* recordCountLabel_ = nullptr;
};

}  // namespace velmora
