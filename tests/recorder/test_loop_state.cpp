// Every enabled state that follows the loops comes from the loop state, the
// record count, what undo and redo would find to take and whether a Copy
// filled the clipboard.
#include <QtTest>

#include "recorder/loop_state.h"

using namespace velmora;

// QTest columns and QFETCH only accept types Qt's metatype system knows, so both enums and structs
// used as columns below must be declared here.
Q_DECLARE_METATYPE(velmora::LoopState)
Q_DECLARE_METATYPE(velmora::LoopPhase)

namespace {

// Builds a LoopState field by field, so each data row below states depth, whether the loop runs,
// what it runs and the two held flags in one call; the transport stays held unless `released` is
// passed.
LoopState state(int depth, bool active, LoopState::Kind running, bool menusHeld,
                bool released = false) {
    LoopState s;
    s.depth = depth;
    s.loopActive = active;
    s.running = running;
    s.menusHeld = menusHeld;
    s.transportReleased = released;
    return s;
}

constexpr auto kPlayback = LoopState::Kind::Playback;
constexpr auto kRecording = LoopState::Kind::Recording;

}  // namespace

class TestLoopState : public QObject {
    Q_OBJECT

  private slots:
    // Each row pairs a loop state and a record count with the phase the state must report and the
    // ten flags that deriveControls must return for it.
    void controls_data() {
        QTest::addColumn<LoopState>("loop");
        QTest::addColumn<int>("records");
        QTest::addColumn<LoopPhase>("phase");
        // play, stop, begin, end, record, menus, editing locked, undo, redo,
        // paste (with a step to take each way and the clipboard filled)
        QTest::addColumn<QList<bool>>("expected");
        QTest::newRow("idle, empty")
            << LoopState{} << 0 << LoopPhase::Idle
            << QList<bool>{false, false, false, false, true, true, false, true, true, true};
        QTest::newRow("idle, records")
            << LoopState{} << 3 << LoopPhase::Idle
            << QList<bool>{true, false, true, true, true, true, false, true, true, true};
        QTest::newRow("playing") << state(1, true, kPlayback, true) << 3 << LoopPhase::Playing
                                 << QList<bool>{false, true, false, false, false,
                                                false, true, false, false, false};
        QTest::newRow("stopping after playback")
            << state(1, false, kPlayback, true) << 3 << LoopPhase::Stopping
            << QList<bool>{true, false, true, true, true, false, false, true, true, true};
        QTest::newRow("stopping after playback, emptied")
            << state(1, false, kPlayback, true) << 0 << LoopPhase::Stopping
            << QList<bool>{false, false, false, false, true, false, false, true, true, true};
        // The transport is not yet released, so play, begin and end stay off even with three
        // records; menus stay on because this state does not hold them.
        QTest::newRow("recording, before the first append")
            << state(1, true, kRecording, false) << 3 << LoopPhase::Recording
            << QList<bool>{false, true, false, false, false, true, true, false, false, false};
        // Once the transport is released, play, begin and end follow the record count while
        // recording goes on.
        QTest::newRow("recording, after an append")
            << state(1, true, kRecording, false, true) << 4 << LoopPhase::Recording
            << QList<bool>{true, true, true, true, false, true, true, false, false, false};
        // Release alone is not enough: with no records, play, begin and end are off again.
        QTest::newRow("recording, the table emptied by Open")
            << state(1, true, kRecording, false, true) << 0 << LoopPhase::Recording
            << QList<bool>{false, true, false, false, false, true, true, false, false, false};
        QTest::newRow("stopping after recording")
            << state(1, false, kRecording, false, true) << 4 << LoopPhase::Stopping
            << QList<bool>{true, false, true, true, true, true, false, true, true, true};
        // Depth 2 playback over a released recording gives the same flags as plain playback, so
        // the inner loop decides.
        QTest::newRow("playback nested in recording")
            << state(2, true, kPlayback, true, true) << 4 << LoopPhase::Playing
            << QList<bool>{false, true, false, false, false, false, true, false, false, false};
    }
    void controls() {
        QFETCH(LoopState, loop);
        QFETCH(int, records);
        QFETCH(LoopPhase, phase);
        QFETCH(QList<bool>, expected);
        QCOMPARE(loop.phase(), phase);
        // Undo and redo each have a step to take and the clipboard is filled, so the undo, redo
        // and paste flags depend only on the loop and the record count.
        const ControlStates c = deriveControls(loop, records, {true, true}, true);
        const QList<bool> got{c.play,  c.stop,          c.begin, c.end,  c.record,
                              c.menus, c.editingLocked, c.undo,  c.redo, c.paste};
        QCOMPARE(got, expected);
        // Nothing to take and nothing copied: nothing offered, loop or not.
        const ControlStates none = deriveControls(loop, records);
        QVERIFY(!none.undo && !none.redo && !none.paste);
    }
};

QTEST_GUILESS_MAIN(TestLoopState)
#include "test_loop_state.moc"
