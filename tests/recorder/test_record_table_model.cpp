/*
 * Tests the Qt item model that shows a RecordTable: nine columns of eight channels plus a delay,
 * numbered rows, and one blank row when the table has no records. Each test builds a table, wraps
 * it in the model, changes the table directly or through the recorder helpers, then checks what
 * the model reports. SignalLog and QAbstractItemModelTester watch the signals, so the tests fix
 * both the order of begin and end notifications against the row count and the exact dataChanged
 * ranges. Other tests cover header announcements, channel-settings limits, and destroying the
 * model before its table.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "record_patterns.h"
#include "recorder/record_grid.h"
#include "recorder/record_table_model.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Every model signal in order, with the model's row count when it came: a
// begin* must arrive while the model still shows the old rows.
struct SignalLog {
    explicit SignalLog(QAbstractItemModel& m) : model(m) {
        // Builds one slot per row signal, tagging the event with its label and the inclusive
        // first-last range, e.g. an insert at index 1 logs "aboutToInsert 1-1 @3" then "inserted
        // 1-1 @4".
        auto rows = [this](const char* what) {
            return [what, this](const QModelIndex&, int first, int last) {
                add(QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last));
            };
        };
        // The model is the context object, so every connection is dropped when the model is
        // destroyed.
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeInserted, &m, rows("aboutToInsert"));
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, &m, rows("inserted"));
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, &m, rows("aboutToRemove"));
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, &m, rows("removed"));
        QObject::connect(&m, &QAbstractItemModel::modelAboutToBeReset, &m,
                         [this] { add("aboutToReset"); });
        QObject::connect(&m, &QAbstractItemModel::modelReset, &m, [this] { add("reset"); });
        // Only the corner indexes are logged; the roles argument is ignored, so two changes over
        // the same range log identically.
        QObject::connect(&m, &QAbstractItemModel::dataChanged, &m,
                         [this](const QModelIndex& a, const QModelIndex& b) {
                             add(QStringLiteral("data %1,%2-%3,%4")
                                     .arg(a.row())
                                     .arg(a.column())
                                     .arg(b.row())
                                     .arg(b.column()));
                         });
    }
    void add(const QString& what) {
        // rowCount is read at emission time, which is what tells an about-to signal (old count)
        // from its completion (new count).
        events << QStringLiteral("%1 @%2").arg(what).arg(model.rowCount());
    }
    QAbstractItemModel& model;
    QStringList events;
};

// An empty table yields {""}, not an empty list, because the model's blank row has an empty label.
QStringList verticalHeader(const QAbstractItemModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.headerData(r, Qt::Vertical).toString();
    return out;
}

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies rows for the slot of
// the same name.
class TestRecordTableModel : public QObject {
    Q_OBJECT

  private slots:
    void showsHeadersAndCells() {
        RecordTable t;
        t.appendRecords(patterns(2));
        RecordTableModel m(t);

        QCOMPARE(m.headerCornerText(), QStringLiteral("Record"));
        // Eight channel columns, then the delay at index 8.
        QCOMPARE(m.columnCount(), 9);
        QStringList horizontal;
        for (int c = 0; c < m.columnCount(); ++c) {
            horizontal << m.headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(horizontal,
                 (QStringList{"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8", "DELAY"}));
        QCOMPARE(verticalHeader(m), (QStringList{"1", "2"}));
        QCOMPARE(m.data(m.index(1, 2)).toString(), QStringLiteral("203"));
        QCOMPARE(m.data(m.index(0, 8)).toString(), QStringLiteral("1"));
        const auto align = m.data(m.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>();
        QCOMPARE(align, Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));
    }

    void emptyTableShowsOneBlankRow() {
        RecordTable t;
        RecordTableModel m(t);
        // With no records the model still has one row, whose header and cells are all empty
        // strings.
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(verticalHeader(m), QStringList{""});
        for (int c = 0; c < m.columnCount(); ++c) {
            QCOMPARE(m.data(m.index(0, c)).toString(), QString());
        }
    }

    // Columns: records before the operation, the operation as "name arg", expected row count,
    // exact signal log, vertical header afterwards.
    void signalsFollowTheTable_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("numbers");
        // Row count stays 1: the blank row turns into record 1.
        QTest::newRow("new on empty")
            << 0 << "new 1" << 1 << QStringList{"data 0,0-0,8 @1", "data 0,0-0,8 @1"}
            << QStringList{"1"};
        // Inserting before record 2 of 3 brackets index 1 (count 3, then 4), then fills the new
        // row's nine cells.
        QTest::newRow("new at row 2 of 3")
            << 3 << "new 2" << 4
            << QStringList{"aboutToInsert 1-1 @3", "inserted 1-1 @4", "data 1,0-1,8 @4"}
            << QStringList{"1", "2", "3", "4"};
        QTest::newRow("paste after last")
            << 2 << "paste 2" << 3
            << QStringList{"aboutToInsert 2-2 @2", "inserted 2-2 @3", "data 2,0-2,8 @3"}
            << QStringList{"1", "2", "3"};
        // Removing a real record emits only the remove pair.
        QTest::newRow("delete row 1 of 3")
            << 3 << "delete 1" << 2 << QStringList{"aboutToRemove 0-0 @3", "removed 0-0 @2"}
            << QStringList{"1", "2"};
        // Deleting the last record keeps one row: it is blanked in place by a dataChanged over all
        // nine columns instead of removed.
        QTest::newRow("delete only record")
            << 1 << "delete 1" << 1 << QStringList{"data 0,0-0,8 @1"} << QStringList{""};
        QTest::newRow("clear") << 4 << "clear 0" << 1 << QStringList{"aboutToReset @4", "reset @1"}
                               << QStringList{""};
        // Loading into an empty table resets instead of inserting, because the blank row (count 1)
        // is replaced by three records.
        QTest::newRow("load into empty")
            << 0 << "load 3" << 3 << QStringList{"aboutToReset @1", "reset @3"}
            << QStringList{"1", "2", "3"};
        // Appending to a non-empty table inserts rows 2-3 with no dataChanged.
        QTest::newRow("add from file")
            << 2 << "load 2" << 4 << QStringList{"aboutToInsert 2-3 @2", "inserted 2-3 @4"}
            << QStringList{"1", "2", "3", "4"};
        // write takes a 1-based record number, so record 2 is model row 1; the whole row is
        // reported although one cell changed.
        QTest::newRow("write a cell")
            << 3 << "write 2" << 3 << QStringList{"data 1,0-1,8 @3"} << QStringList{"1", "2", "3"};
    }
    void signalsFollowTheTable() {
        QFETCH(int, n);
        QFETCH(QString, op);
        QFETCH(int, rows);
        QFETCH(QStringList, events);
        QFETCH(QStringList, numbers);
        RecordGrid g;
        g.table().appendRecords(patterns(n));
        RecordTableModel m(g.table());
        // The tester checks the model's consistency on each change and reports failures through
        // QtTest.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Attached after the records are loaded, so only the operation's signals are logged.
        SignalLog log(m);

        const QString name = op.section(' ', 0, 0);
        const int arg = op.section(' ', 1, 1).toInt();
        const ChannelValues sliders{1, 2, 3, 4, 5, 6, 7, 8};
        if (name == "new") insertNewRecord(g.table(), arg, sliders, RecFlags{}, 5);
        if (name == "paste") pasteRecordAfter(g.table(), arg, pattern(9));
        if (name == "delete") {
            // Delete acts on the grid's current row, so that row is selected first.
            g.setRow(arg);
            deleteCurrentRecord(g);
        }
        if (name == "clear") clearRecordTable(g);
        if (name == "load") {
            std::vector<RecordCells> more;
            for (int k = 0; k < arg; ++k) more.push_back(pattern(20 + k));
            g.table().appendRecords(more);
        }
        if (name == "write") g.table().write(arg, 4, 77);

        QCOMPARE(m.rowCount(), rows);
        QCOMPARE(log.events, events);
        QCOMPARE(verticalHeader(m), numbers);
    }

    void blankRowNumberChangeIsAnnounced() {
        RecordTable t;
        RecordTableModel m(t);
        QSignalSpy headers(&m, &QAbstractItemModel::headerDataChanged);
        // The first record turns the blank row into record 1: no rows are inserted, only the
        // vertical label changes, announced once.
        t.appendRecordRow();
        QCOMPARE(headers.count(), 1);
        QCOMPARE(headers.at(0).at(0).value<Qt::Orientation>(), Qt::Vertical);
        QCOMPARE(m.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        // Removing it blanks the label again with a second announcement.
        t.removeRecord(1);
        QCOMPARE(headers.count(), 2);
        QCOMPARE(m.headerData(0, Qt::Vertical).toString(), QString());
    }

    // The channels' settings name the columns and mark the cells outside
    // their limits; a change of them is announced for the header and for
    // every channel cell.
    void channelSettingsNameAndMarkTheCells() {
        RecordTable t;
        t.appendRecords({RecordCells{99, 100, 200, 201, 0, 255, 150, 150, 1},
                         RecordCells{150, 150, 150, 150, 150, 150, 150, 150, 999}});
        t.appendRecordRow();  // a blank record is within any limits
        RecordTableModel m(t);
        QAbstractItemModelTester tester(&m);
        QSignalSpy headers(&m, &QAbstractItemModel::headerDataChanged);
        QSignalSpy cells(&m, &QAbstractItemModel::dataChanged);
        ChannelSettings settings = defaultChannelSettings();
        for (int c : {0, 1, 2, 3}) {
            settings[std::size_t(c)].lowest = 100;
            settings[std::size_t(c)].highest = 200;
        }
        settings[4].lowest = 1;     // lowest only
        settings[5].highest = 254;  // highest only
        settings[2].name = QStringLiteral("Szczęka");
        settings[8 - 1].name = QStringLiteral("Ogon");

        m.setChannelSettings(settings);

        QCOMPARE(headers.count(), 1);
        QCOMPARE(headers.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
        // One dataChanged spans every row, blank row included, but only the channel columns, since
        // the delay has no limits.
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.at(0).at(0).toModelIndex(), m.index(0, 0));
        QCOMPARE(cells.at(0).at(1).toModelIndex(), m.index(2, kChannelCount - 1));
        QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Szczęka"));
        QCOMPARE(m.headerData(7, Qt::Horizontal).toString(), QStringLiteral("Ogon"));
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("CH1"));
        QCOMPARE(m.headerData(8, Qt::Horizontal).toString(), QStringLiteral("DELAY"));
        QCOMPARE(m.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Szczęka"));
        // Only a named channel gets a tooltip; unnamed ones keep their CHn label.
        QVERIFY(!m.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());  // as always
        auto outside = [&m](int row) {
            QList<bool> marks;
            for (int c = 0; c < m.columnCount(); ++c)
                marks << m.data(m.index(row, c), RecordTableModel::kOutOfLimitsRole).toBool();
            return marks;
        };
        // Limits are inclusive: 100 and 200 pass, 99 and 201 fail; 0 is under channel 5's lowest
        // of 1 and 255 over channel 6's highest of 254.
        QCOMPARE(outside(0),
                 (QList<bool>{true, false, false, true, true, true, false, false, false}));
        QCOMPARE(outside(1), QList<bool>(9, false));  // the delay 999 is no channel's
        QCOMPARE(outside(2), QList<bool>(9, false));

        m.setChannelSettings(settings);  // the same: nothing to show afresh
        QCOMPARE(headers.count(), 1);
        QCOMPARE(cells.count(), 1);
    }

    // The table outlives the model here, the reverse of the usual order.
    void modelLetsGoOfTheTable() {
        RecordTable t;
        { RecordTableModel m(t); }
        // No listener left behind: changes after the model is gone are safe.
        t.appendRecordRow();
        t.appendRecordRow();
        QCOMPARE(t.recordCount(), 2);
    }
};

// Runs the tests under a core application, so no display is needed.
QTEST_GUILESS_MAIN(TestRecordTableModel)
#include "test_record_table_model.moc"
