#pragma once

#include <QAbstractTableModel>

#include "core/channel_settings.h"
#include "recorder/record_table.h"

namespace velmora {

// Shows a RecordTable to a Qt item view: model row i is grid row i + 1 and
// model column j is grid column j + 1. The number column becomes the vertical
// header, so an empty table shows one blank row with a blank number. Every
// table change is passed on as the matching item-model signal, costing only
// the rows it touches.
//
// The channels' settings name the channel columns (a name of the user's
// whole in the column's tool tip too), and a channel's cell
// whose value lies outside the channel's limits says so through
// kOutOfLimitsRole (a bool); how that looks is the window's to say. Every
// cell of a record gives the record's transition through kTransitionRole
// (a Transition as an int; a jump for the blank row).
class RecordTableModel : public QAbstractTableModel, private RecordTable::Listener {
    Q_OBJECT

  public:
    static constexpr int kOutOfLimitsRole = Qt::UserRole + 1;
    static constexpr int kTransitionRole = Qt::UserRole + 2;

    // Becomes the table's listener for as long as the model lives.
    explicit RecordTableModel(RecordTable& table, QObject* parent = nullptr);
    ~RecordTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text over the number column.
    QString headerCornerText() const;

    // The channels' names and limits from now on: the header and every
    // cell are shown afresh.
    void setChannelSettings(const ChannelSettings& settings);
    const ChannelSettings& channelSettings() const { return channels_; }
    // A channel's cell (model index) holds a value outside its limits.
    bool outOfLimits(const QModelIndex& index) const;

    // Grid row <-> model row.
    static int modelRow(int gridRow) { return gridRow - 1; }
    static int gridRow(int modelRow) { return modelRow + 1; }

  private:
    void rowsInserted(int row, int count) override;
    void rowsRemoved(int row, int count) override;
    void cellsChanged(int firstRow, int lastRow) override;
    void reset() override;
    void aboutToInsertRows(int row, int count) override;
    void aboutToRemoveRows(int row, int count) override;
    void aboutToReset() override;

    RecordTable& table_;
    ChannelSettings channels_ = defaultChannelSettings();
};

}  // namespace velmora
