#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include "recorder/record_table.h"

namespace velmora {

class RecordTableModel;

// Draws the record table's cells: one outside its channel's limits in red
// (a light red on the highlighted row), with a tool tip that gives the
// limits; and a record's transition, when it is not a jump, as a small mark
// at the right edge of its delay cell, with a tool tip that names it. A
// delegate rather than a model in between, so that a change of a million
// rows costs the view no more than it did.
class LimitsDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    LimitsDelegate(const RecordTableModel& records, QObject* parent);

    // What a cell's tool tip says: "Poza granicami kanału: 1,00–2,00 ms",
    // or only the end that is set; nothing within the limits.
    QString limitsText(const QModelIndex& index) const;
    // The transition a cell shows a mark for: its record's in the delay
    // cell, a jump (no mark) in any other.
    static Transition shownTransition(const QModelIndex& index);
    // What the delay cell's tool tip says of it: "Przejście: Liniowo", or
    // nothing for a jump.
    QString transitionText(const QModelIndex& index) const;
    // Where the mark goes in a cell's rectangle.
    static QRect markRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Public for tests: the cell's look as it is drawn.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  protected:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  private:
    const RecordTableModel& records_;
    QColor red_{Qt::red};
    QColor lightRed_{255, 176, 176};
};

}  // namespace velmora
