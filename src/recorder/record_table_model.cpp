/*
 * Adapts a RecordTable to Qt's item-model interface, shifting every grid row and column down by
 * one so the table's number column becomes the vertical header. The constructor makes the model
 * the table's listener and the destructor detaches it, so table edits arrive here as Qt's
 * begin/end pairs or as dataChanged signals. The model's own channel settings supply the column
 * names and decide which cells are out of limits.
 */
#include "recorder/record_table_model.h"

namespace velmora {

RecordTableModel::RecordTableModel(RecordTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    table_.setListener(this);
}

RecordTableModel::~RecordTableModel() {
    table_.setListener(nullptr);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    // The table's count includes the header row, so one is dropped: an empty table reports 2 grid
    // rows and shows one blank model row, while 5 records give 6 grid rows and 5 model rows.
    return parent.isValid() ? 0 : table_.rowCount() - 1;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    // Ten grid columns minus the number column leave nine model columns: the eight channels, then
    // the delay.
    return parent.isValid() ? 0 : kColumnCount - 1;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole: {
            const std::int32_t v = table_.cell(gridRow(index.row()), index.column() + 1);
            return v == kBlankCell ? QString() : QString::number(v);
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        case kOutOfLimitsRole:
            return outOfLimits(index);
        case kTransitionRole: {
            const int row = gridRow(index.row());
            // The row is checked against the record count first, so any row past the records
            // reports a jump without being read from the table.
            return int(row <= table_.recordCount() ? table_.transition(row) : Transition::Jump);
        }
        default:
            return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // A name of the user's, which the narrow column may cut, whole.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section >= 0 &&
        section < kChannelCount) {
        const QString& name = channels_[std::size_t(section)].name;
        // A name still equal to the default "CH<n>" gets no tool tip of its own: "CH1" in section
        // 0 falls through to the base class, while any other name is returned whole.
        if (name != QStringLiteral("CH%1").arg(section + 1)) return name;
    }
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (section >= 0 && section < kChannelCount) return channels_[std::size_t(section)].name;
        // Section 8 is the delay column, so it takes grid column 9's header text.
        return QString::fromStdString(RecordTable::headerText(section + 1));
    }
    // Column 0 holds the row's number, or blank for an empty table's row 1.
    const std::int32_t v = table_.cell(gridRow(section), 0);
    return v == kBlankCell ? QString() : QString::number(v);
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
    // Records change only through the table's operations, never by typing.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool RecordTableModel::outOfLimits(const QModelIndex& index) const {
    const int column = index.column();
    if (!index.isValid() || column >= kChannelCount) return false;
    const std::int32_t v = table_.cell(gridRow(index.row()), column + 1);
    return v != kBlankCell && !channels_[std::size_t(column)].withinLimits(v);
}

void RecordTableModel::setChannelSettings(const ChannelSettings& settings) {
    if (settings == channels_) return;
    channels_ = settings;
    emit headerDataChanged(Qt::Horizontal, 0, kChannelCount - 1);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kChannelCount - 1));
}

QString RecordTableModel::headerCornerText() const {
    return QString::fromStdString(RecordTable::headerText(0));
}

void RecordTableModel::aboutToInsertRows(int row, int count) {
    // Grid row p becomes model row p - 1: inserting one row at grid row 3 announces model rows 2
    // through 2.
    beginInsertRows(QModelIndex(), modelRow(row), modelRow(row) + count - 1);
}

void RecordTableModel::rowsInserted(int, int) {
    endInsertRows();
}

void RecordTableModel::aboutToRemoveRows(int row, int count) {
    beginRemoveRows(QModelIndex(), modelRow(row), modelRow(row) + count - 1);
}

void RecordTableModel::rowsRemoved(int, int) {
    endRemoveRows();
}

void RecordTableModel::cellsChanged(int firstRow, int lastRow) {
    const int first = modelRow(firstRow);
    const int last = modelRow(lastRow);
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    // Row 1's number comes and goes as the table turns empty or not; no
    // other row's number changes without a row moving.
    if (firstRow == 1) emit headerDataChanged(Qt::Vertical, 0, 0);
}

void RecordTableModel::aboutToReset() {
    // The table sends this before it swaps its rows out and sends reset() after the swap, so views
    // never read rows from a half-changed table.
    beginResetModel();
}

void RecordTableModel::reset() {
    endResetModel();
}

}  // namespace velmora
