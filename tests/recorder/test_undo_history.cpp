// The history's bound: at most 100 steps and 64 MB held, the oldest going
// first but the newest staying; and what it remembers of the last save.
#include <QtTest>

#include "recorder/undo_history.h"

using namespace velmora;

namespace {

// A change that keeps `bytes` and counts how often it was taken back.
class KeptBytes final : public TableChange {
  public:
    explicit KeptBytes(std::size_t bytes) : bytes_(bytes) {}
    void undo(RecordTable&) override {}
    void redo(RecordTable&) override {}
    std::size_t storedBytes() const override { return bytes_; }

  private:
    std::size_t bytes_;
};

// A step told apart from the others by its `label` (as its row before).
UndoStep step(int label, std::size_t bytes = 36) {
    UndoStep s;
    s.rowBefore = label;
    s.changes.push_back(std::make_unique<KeptBytes>(bytes));
    return s;
}

constexpr std::size_t kMB = std::size_t(1) << 20;

}  // namespace

class TestUndoHistory : public QObject {
    Q_OBJECT

  private slots:
    void keepsTheNewestHundredSteps() {
        UndoHistory h;
        for (int i = 1; i <= 105; ++i) h.push(step(i));
        QCOMPARE(h.size(), UndoHistory::kMaxSteps);
        QCOMPARE(h.nextUndo().rowBefore, 105);
        int undone = 0;
        int oldest = 0;
        while (h.canUndo()) {
            oldest = h.nextUndo().rowBefore;
            h.undone();
            ++undone;
        }
        QCOMPARE(oldest, 6);  // 1..5 went first
        QCOMPARE(undone, 100);
    }

    void keepsAtMost64MegabytesOfRecords_data() {
        QTest::addColumn<QList<int>>("megabytes");  // the steps pushed, oldest first
        QTest::addColumn<int>("kept");              // how many of the newest stay
        QTest::newRow("all fit") << QList<int>{20, 20, 20} << 3;
        QTest::newRow("the oldest goes") << QList<int>{30, 30, 30} << 2;
        QTest::newRow("one big drops all before it") << QList<int>{10, 10, 60} << 1;
        // The last command can always be taken back.
        QTest::newRow("the newest stays, however big") << QList<int>{1, 65} << 1;
        QTest::newRow("a big one goes once it is not the newest") << QList<int>{65, 1} << 1;
        QTest::newRow("the only one") << QList<int>{200} << 1;
    }
    void keepsAtMost64MegabytesOfRecords() {
        QFETCH(QList<int>, megabytes);
        QFETCH(int, kept);
        UndoHistory h;
        for (int i = 0; i < megabytes.size(); ++i) h.push(step(i, std::size_t(megabytes[i]) * kMB));
        QCOMPARE(int(h.size()), kept);
        QVERIFY(h.size() == 1 || h.storedBytes() <= UndoHistory::kMaxStoredBytes);
        QCOMPARE(h.nextUndo().rowBefore, int(megabytes.size()) - 1);  // the newest
    }

    void theSavedStateCanDropOutOfReach() {
        UndoHistory h;
        h.push(step(1));
        h.markSaved();
        // The state after "a" stays reachable when "a" itself drops out.
        for (int i = 0; i < 100; ++i) h.push(step(2));
        QVERIFY(h.modified());
        while (h.canUndo()) h.undone();
        QVERIFY(!h.modified());
        // Now the saved state is the oldest one kept: one more step and the
        // way back to it is gone.
        for (int i = 0; i < 100; ++i) h.redone();
        h.push(step(3));
        QVERIFY(h.modified());
        while (h.canUndo()) h.undone();
        QVERIFY(h.modified());
    }
};

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "test_undo_history.moc"
