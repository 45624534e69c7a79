#pragma once

#include <QGroupBox>

#include "sim/board.h"

class QCheckBox;
class QSpinBox;

namespace velmora::sim {

// The faults of the command line as switches that take effect while the
// board runs. A fault with a number has it beside its box: the count of
// page reads still to drop, of stray or trailing bytes, the lateness in ms.
class FaultPanel : public QGroupBox {
    Q_OBJECT

  public:
    explicit FaultPanel(QWidget* parent = nullptr);

    // Shows the board's faults without announcing them as an edit; a count
    // the board spent shows what is left of it.
    void showFaults(const BoardFaults& faults);
    BoardFaults faults() const;

  signals:
    void faultsEdited(const velmora::sim::BoardFaults& faults);

  private:
    struct Switch {
        QCheckBox* box = nullptr;
        QSpinBox* number = nullptr;
    };
    Switch addSwitch(const QString& text, const QString& option, const QString& name,
                     int minimum = 0, int maximum = 0, const QString& suffix = {});
    void announce();
    void enableNumbers();

    Switch noReply_, badCheck_, shortReply_, dropReads_, stray_, trailing_, lateReply_,
        lateReplies_;
};

}  // namespace velmora::sim
