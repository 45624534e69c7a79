// The history's bound: at most 100 steps and 64 MB of kept records, the
// oldest going first; and what it remembers of the last save.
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

UndoStep step(const std::string& name, std::size_t bytes = 36) {
    UndoStep s;
    s.name = name;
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
        for (int i = 1; i <= 105; ++i) h.push(step(std::to_string(i)));
        QCOMPARE(h.size(), UndoHistory::kMaxSteps);
        QCOMPARE(h.nextUndo().name, std::string("105"));
        int undone = 0;
        std::string oldest;
        while (h.canUndo()) {
            oldest = h.nextUndo().name;
            h.undone();
            ++undone;
        }
        QCOMPARE(oldest, std::string("6"));  // 1..5 went first
        QCOMPARE(undone, 100);
    }

    void keepsAtMost64MegabytesOfRecords_data() {
        QTest::addColumn<QList<int>>("megabytes");  // the steps pushed, oldest first
        QTest::addColumn<int>("kept");              // how many of the newest stay
        QTest::newRow("all fit") << QList<int>{20, 20, 20} << 3;
        QTest::newRow("the oldest goes") << QList<int>{30, 30, 30} << 2;
        QTest::newRow("one big drops all before it") << QList<int>{10, 10, 60} << 1;
        QTest::newRow("too big to keep at all") << QList<int>{1, 65} << 0;
    }
    void keepsAtMost64MegabytesOfRecords() {
        QFETCH(QList<int>, megabytes);
        QFETCH(int, kept);
        UndoHistory h;
        for (int mb : megabytes) h.push(step(std::to_string(mb), std::size_t(mb) * kMB));
        QCOMPARE(int(h.size()), kept);
        QVERIFY(h.storedBytes() <= UndoHistory::kMaxStoredBytes);
    }

    void theSavedStateCanDropOutOfReach() {
        UndoHistory h;
        h.push(step("a"));
        h.markSaved();
        // The state after "a" stays reachable when "a" itself drops out.
        for (int i = 0; i < 100; ++i) h.push(step("b"));
        QVERIFY(h.modified());
        while (h.canUndo()) h.undone();
        QVERIFY(!h.modified());
        // Now the saved state is the oldest one kept: one more step and the
        // way back to it is gone.
        for (int i = 0; i < 100; ++i) h.redone();
        h.push(step("c"));
        QVERIFY(h.modified());
        while (h.canUndo()) h.undone();
        QVERIFY(h.modified());
    }
};

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "test_undo_history.moc"
