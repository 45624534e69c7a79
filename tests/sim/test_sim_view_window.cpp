// The virtual board's window, offscreen, on a clock the test sets: it shows
// what the snapshots bring, redraws only while something moves, and its fault
// boxes reach the board and follow it.

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "board_test_support.h"
#include "line_bytes.h"
#include "sim/board.h"
#include "sim_view/board_snapshot.h"
#include "sim_view/fault_panel.h"
#include "sim_view/page_map.h"
#include "sim_view/servo_panel.h"
#include "sim_view/sim_view_window.h"
#include "storage/eeprom_image.h"
#include "storage/image_records.h"

using namespace velmora::test;
using velmora::sim::Board;
using velmora::sim::BoardFaults;
using velmora::sim::BoardSnapshot;
using velmora::sim::EepromStore;
using velmora::sim::FaultPanel;
using velmora::sim::PageMap;
using velmora::sim::SimViewWindow;
using velmora::sim::SnapshotTaker;

Q_DECLARE_METATYPE(BoardFaults)

namespace {

constexpr int kWaitMs = 2000;

// A board and its window, both on the test's clock.
struct Rig {
    explicit Rig(const BoardFaults& faults = {})
        : board(eeprom, out, faults), window("/dev/pts/9", "", faults, [this] { return now; }) {
        window.show();
    }
    // The board's state as of `at`, handed to the window; the clock goes there.
    void snapshot(double at) {
        now = at;
        window.showSnapshot(taker.take(board, at));
    }
    BoardSnapshot snapshotWithFaults(const BoardFaults& faults, std::uint64_t generation) {
        board.setFaults(faults);
        BoardSnapshot s = taker.take(board, now);
        s.faultsGeneration = generation;
        return s;
    }
    template <typename T>
    T* find(const char* name) {
        return window.findChild<T*>(name);
    }
    QString text(const char* label) { return find<QLabel>(label)->text(); }

    double now = 1;
    EepromStore eeprom{""};
    DiscardedOutput out;
    Board board;
    SnapshotTaker taker;
    SimViewWindow window;
};

Bytes frameOf(int first) {
    return frameFor({first, 150, 150, 150, 150, 150, 150, 150});
}

}  // namespace

class SimViewWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void titleAndDevice() {
        Rig rig;
        QCOMPARE(rig.window.windowTitle(), QString("Velmora — wirtualny sterownik"));
        QCOMPARE(rig.text("deviceLabel"),
                 QString("Urządzenie: /dev/pts/9 · EEPROM: tylko w pamięci"));
    }

    // The redraw timer runs while a horn moves and stops once all are still;
    // after a minute without frames no timer is left running at all.
    void redrawsOnlyWhileSomethingMoves() {
        Rig rig;
        QVERIFY(!rig.window.animating());
        QVERIFY(!rig.window.statusRefreshPending());
        rig.board.receive(frameOf(150), 1.0);
        rig.snapshot(1.0);
        QVERIFY(rig.window.animating());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window.animating(), kWaitMs);
        QVERIFY(rig.window.statusRefreshPending());  // the frame's age counts up

        // Held halfway through a move, the window redraws tick after tick.
        rig.board.receive(frameOf(250), 2.0);
        rig.snapshot(2.03);
        const auto before = rig.window.redraws();
        QTRY_VERIFY_WITH_TIMEOUT(rig.window.redraws() >= before + 3, kWaitMs);
        QVERIFY(rig.window.animating());
        // The move ends: one more redraw at the end angle, then quiet.
        rig.now = 2.1;
        const auto moving = rig.window.redraws();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window.animating(), kWaitMs);
        QVERIFY(rig.window.redraws() > moving);
        const auto settled = rig.window.redraws();
        QTest::qWait(3 * SimViewWindow::kTickMs);
        QCOMPARE(rig.window.redraws(), settled);

        // A page read long after the last frame: the status line shows it
        // and then has nothing left to count.
        rig.board.receive(readRequest(4), 80);
        rig.snapshot(80);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window.animating(), kWaitMs);
        QVERIFY(rig.text("statusLabel").contains("ostatnia ponad minutę temu"));
        QVERIFY(rig.text("statusLabel").contains("odczyty stron: 1"));
        QVERIFY(!rig.window.statusRefreshPending());
    }

    void showsTheEeprom() {
        Rig rig;
        const auto plan = velmora::planUpload(tableOf(sequence(5)), true);
        for (std::size_t page = 0; page < plan.pages.size(); ++page)
            rig.board.receive(
                writeRequest(int(page), Bytes(plan.pages[page].begin(), plan.pages[page].end())),
                1);
        rig.board.receive(readRequest(0), 1);
        rig.snapshot(1);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window.animating(), kWaitMs);

        QCOMPARE(rig.text("pageLabel"),
                 QString("Zapisane od startu: 2 z 512 stron · ostatnio wymieniana: 0"));
        QCOMPARE(rig.text("sequenceLabel"), QString("Pętla: tak · rekordów: 5"));
        auto* table = rig.find<QTableWidget>("sequenceTable");
        QCOMPARE(table->rowCount(), 5);
        for (int row = 0; row < 5; ++row) {
            const auto record = sequence(5)[std::size_t(row)];
            QCOMPARE(table->item(row, 0)->text(), QString::number(row + 1));
            for (int ch = 0; ch < 8; ++ch)
                QCOMPARE(table->item(row, ch + 1)->text(), QString::number(record[ch]));
            QCOMPARE(table->item(row, 9)->text(), QString("%1 × 20 ms").arg(record[8]));
        }

        // The page map puts page 33 in row 1, column 1, and nothing in the gaps.
        auto* map = rig.find<PageMap>("pageMap");
        QCOMPARE(map->pageAt(QPoint(2, 2)), std::optional(0));
        QCOMPARE(map->pageAt(QPoint(2 + 8 + 3, 2 + 8 + 3)), std::optional(33));
        QCOMPARE(map->pageAt(QPoint(2 + 31 * 8 + 6, 2 + 15 * 8 + 6)), std::optional(511));
        QVERIFY(!map->pageAt(QPoint(9, 2)));  // the line between pages 0 and 1
        QVERIFY(!map->pageAt(QPoint(2 + 32 * 8 + 1, 2)));
    }

    void blankChipIsSaidToBeBlank() {
        Rig rig;
        rig.snapshot(1);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window.animating(), kWaitMs);
        QCOMPARE(rig.text("sequenceLabel"),
                 QString("Pamięć czysta (same 0xFF): pobranie dałoby 1638 rekordów, pętla tak "
                         "(widać pierwsze 100)"));
        QCOMPARE(rig.find<QTableWidget>("sequenceTable")->rowCount(), 100);
    }

    // Every fault the command line can set shows in the boxes and reads back.
    void faultBoxesShowTheFaults_data() {
        QTest::addColumn<BoardFaults>("faults");
        QTest::newRow("none") << BoardFaults{};
        QTest::newRow("switches") << BoardFaults{
            .noReply = true, .badCheck = true, .shortReply = true};
        QTest::newRow("counts") << BoardFaults{.dropReads = 7, .stray = 2, .trailing = 3};
        QTest::newRow("every reply late") << BoardFaults{.lateReplyMs = 80};
        QTest::newRow("first two late") << BoardFaults{.lateReplyMs = 150, .lateReplies = 2};
        QTest::newRow("late replies spent") << BoardFaults{.lateReplyMs = 150, .lateReplies = 0};
    }
    void faultBoxesShowTheFaults() {
        QFETCH(BoardFaults, faults);
        Rig rig(faults);
        QVERIFY(rig.window.faultPanel().faults() == faults);
        QCOMPARE(rig.find<QCheckBox>("lateRepliesBox")->isEnabled(), faults.lateReplyMs > 0);
    }

    // A change in the boxes goes to the board with a new generation; the
    // board's faults come back into the boxes only once they include it.
    void faultBoxesReachTheBoardAndFollowIt() {
        Rig rig;
        QSignalSpy edits(&rig.window, &SimViewWindow::faultsEdited);
        rig.find<QCheckBox>("noReplyBox")->click();
        QCOMPARE(edits.size(), 1);
        QVERIFY(edits[0][0].value<BoardFaults>() == (BoardFaults{.noReply = true}));
        QCOMPARE(edits[0][1].value<std::uint64_t>(), 1u);

        rig.find<QSpinBox>("dropReadsNumber")->setValue(3);  // no fault while unticked
        QCOMPARE(edits.size(), 1);
        rig.find<QCheckBox>("dropReadsBox")->click();
        QCOMPARE(edits.size(), 2);
        const BoardFaults edited{.noReply = true, .dropReads = 3};
        QVERIFY(edits[1][0].value<BoardFaults>() == edited);
        QCOMPARE(edits[1][1].value<std::uint64_t>(), 2u);

        // The board still on the first change: the boxes keep the user's.
        rig.window.showSnapshot(rig.snapshotWithFaults({.noReply = true}, 1));
        QTest::qWait(3 * SimViewWindow::kTickMs);
        QVERIFY(rig.window.faultPanel().faults() == edited);
        // The board took it and has spent one read since.
        rig.window.showSnapshot(rig.snapshotWithFaults({.noReply = true, .dropReads = 2}, 2));
        QTRY_COMPARE_WITH_TIMEOUT(rig.find<QSpinBox>("dropReadsNumber")->value(), 2, kWaitMs);
        QVERIFY(rig.find<QCheckBox>("dropReadsBox")->isChecked());
        rig.window.showSnapshot(rig.snapshotWithFaults({.noReply = true}, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.find<QCheckBox>("dropReadsBox")->isChecked(), kWaitMs);
        QCOMPARE(edits.size(), 2);  // what the board did is no edit

        // "Only the first N" belongs to a late reply and means nothing without one.
        auto* late = rig.find<QCheckBox>("lateReplyBox");
        auto* firstOnly = rig.find<QCheckBox>("lateRepliesBox");
        QVERIFY(!firstOnly->isEnabled());
        late->click();
        QVERIFY(firstOnly->isEnabled());
        firstOnly->click();
        rig.find<QSpinBox>("lateRepliesNumber")->setValue(0);
        QCOMPARE(edits.last()[0].value<BoardFaults>().lateReplies, 0L);
        late->click();
        QVERIFY(!firstOnly->isEnabled());
        QCOMPARE(edits.last()[0].value<BoardFaults>().lateReplyMs, 0L);
        QCOMPARE(edits.last()[0].value<BoardFaults>().lateReplies, -1L);
    }
};

QTEST_MAIN(SimViewWindowTest)
#include "test_sim_view_window.moc"
