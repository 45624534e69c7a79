#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace velmora {

class RecordTableModel;

// Draws the record table's cells: one outside its channel's limits in red
// (a light red on the highlighted row), with a tool tip that gives the
// limits. A delegate rather than a model in between, so that a change of a
// million rows costs the view no more than it did.
class LimitsDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    LimitsDelegate(const RecordTableModel& records, QObject* parent);

    // What a cell's tool tip says: "Poza granicami kanału: 1,00–2,00 ms",
    // or only the end that is set; nothing within the limits.
    QString limitsText(const QModelIndex& index) const;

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
