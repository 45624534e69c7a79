#pragma once

#include <QColor>
#include <QIdentityProxyModel>

namespace velmora {

class RecordTableModel;

// The record table as the grid shows it: a cell outside its channel's limits
// in red, with a tool tip that gives the limits, and a name the user gave a
// channel whole in its header's tool tip. Everything else is the record
// table model's own.
class LimitsProxy : public QIdentityProxyModel {
    Q_OBJECT
  public:
    LimitsProxy(RecordTableModel& records, QObject* parent);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A channel's own name in its column's tool tip, where the narrow
    // column may cut it.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "Poza granicami kanału: 1,00–2,00 ms", or only the end that is set.
    QString limitsText(int column) const;

  private:
    RecordTableModel& records_;
    QColor red_{Qt::red};
};

}  // namespace velmora
