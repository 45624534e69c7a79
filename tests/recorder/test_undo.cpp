// Undo and redo of every command that changes the record table, on the
// recorder without a window.
#include <malloc.h>

#include <QtTest>

#include "recorder/recorder_steps.h"
#include "recorder_fixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Everything undo and redo must bring back.
struct Snapshot {
    std::vector<RecordCells> records;
    int count = 0;
    int row = 0;
    bool play = false, begin = false, end = false;
    bool loopBox = false;
    ChannelSettings channels;
    std::optional<Soundtrack> sound;
    bool operator==(const Snapshot&) const = default;
};

// What the process has taken from the heap and not given back, in bytes.
std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

Snapshot snapshot(RecorderFixture& f) {
    Snapshot s;
    for (int r = 1; r < f.recorder.table().rowCount(); ++r)
        s.records.push_back(f.recorder.table().record(r));
    s.count = f.recorder.recordCount();
    s.row = f.recorder.grid().row();
    const ControlStates c = f.recorder.controls();
    s.play = c.play;
    s.begin = c.begin;
    s.end = c.end;
    s.loopBox = f.host.loopBox;
    s.channels = f.recorder.channelSettings();
    s.sound = f.recorder.soundtrack();
    return s;
}

ChannelSettings jawLimited() {
    ChannelSettings settings = defaultChannelSettings();
    settings[2].name = QStringLiteral("Szczęka");
    settings[2].lowest = 100;
    settings[2].highest = 200;
    settings[5].reversed = true;
    return settings;
}

std::vector<RecordCells> twoRecords() {
    return {RecordCells{200, 201, 202, 203, 204, 205, 206, 207, 3},
            RecordCells{90, 91, 92, 93, 94, 95, 96, 97, 4}};
}

struct Command {
    StepId expected;
    std::function<void(RecorderFixture&)> arrange;
    std::function<void(RecorderFixture&)> run;
};

std::map<QString, Command> commands() {
    auto none = [](RecorderFixture&) {};
    return {
        {"new",
         {{StepKind::NewRecord},
          [](RecorderFixture& f) { f.host.delay = 7; },
          [](RecorderFixture& f) { f.recorder.newRecord(); }}},
        {"cut", {{StepKind::Cut}, none, [](RecorderFixture& f) { f.recorder.cutRecord(); }}},
        {"paste",
         {{StepKind::Paste},
          [](RecorderFixture& f) {
              f.recorder.copyRecord();
              f.recorder.grid().setRow(3);
          },
          [](RecorderFixture& f) { f.recorder.pasteRecord(); }}},
        {"delete",
         {{StepKind::Delete}, none, [](RecorderFixture& f) { f.recorder.deleteRecord(); }}},
        {"delete the last record",
         {{StepKind::Delete},
          [](RecorderFixture& f) { f.recorder.grid().setRow(3); },
          [](RecorderFixture& f) { f.recorder.deleteRecord(); }}},
        {"delete all",
         {{StepKind::DeleteAll}, none, [](RecorderFixture& f) { f.recorder.deleteAllRecords(); }}},
        {"a slider's drag",
         {{StepKind::Slider, 3},
          [](RecorderFixture& f) { f.host.rec[2] = true; },
          [](RecorderFixture& f) {
              for (int value : {150, 160, 170, 200}) f.recorder.writeSliderValue(3, value);
              f.recorder.endGesture();
          }}},
        // An arrow of the delay field held down, or its key.
        {"the delay stepped and written back",
         {{StepKind::Delay},
          none,
          [](RecorderFixture& f) {
              for (int ticks : {9, 10, 11}) f.host.setDelayTicks(ticks);
              f.recorder.endGesture();
          }}},
        {"open",
         {{StepKind::Open},
          none,
          [](RecorderFixture& f) { f.recorder.replaceRecords(twoRecords(), StepKind::Open); }}},
        {"add from file",
         {{StepKind::AddFromFile},
          none,
          [](RecorderFixture& f) { f.recorder.appendRecords(twoRecords()); }}},
        {"download",
         {{StepKind::Download},
          none,
          [](RecorderFixture& f) {
              f.recorder.replaceRecords(twoRecords(), StepKind::Download, true);
          }}},
        {"channel settings",
         {{StepKind::ChannelSettings},
          none,
          [](RecorderFixture& f) { f.recorder.changeChannelSettings(jawLimited()); }}},
        {"a show opened",
         {{StepKind::Open},
          none,
          [](RecorderFixture& f) {
              f.recorder.replaceRecords(twoRecords(), StepKind::Open, true, jawLimited());
          }}},
        {"a show of no records opened in place of none",
         {{StepKind::Open},
          [](RecorderFixture& f) { f.recorder.deleteAllRecords(); },
          [](RecorderFixture& f) {
              f.recorder.replaceRecords({}, StepKind::Open, false, jawLimited());
          }}},
        {"a keyframe dragged on the timeline",
         {{StepKind::TimelineValue, 3},
          none,
          [](RecorderFixture& f) {
              for (int value : {100, 95, 120}) f.recorder.dragRecordValue(2, 3, value);
              f.recorder.endGesture();
          }}},
        {"a record's edge dragged on the timeline",
         {{StepKind::TimelineDelay},
          none,
          [](RecorderFixture& f) {
              for (int ticks : {9, 30, 12}) f.recorder.dragRecordDelay(2, ticks);
              f.recorder.endGesture();
          }}},
        {"a record's transition",
         {{StepKind::Transition},
          none,
          [](RecorderFixture& f) { f.recorder.setTransition(2, Transition::Ease); }}},
        {"every record's transition",
         {{StepKind::AllTransitions},
          [](RecorderFixture& f) { f.recorder.setTransition(3, Transition::Ease); },
          [](RecorderFixture& f) { f.recorder.setAllTransitions(Transition::Linear); }}},
        {"every record back to a jump",
         {{StepKind::AllTransitions},
          [](RecorderFixture& f) { f.recorder.setTransition(1, Transition::Linear); },
          [](RecorderFixture& f) { f.recorder.setAllTransitions(Transition::Jump); }}},
        // The table grows by the frames in between and loses its transitions.
        {"transitions baked",
         {{StepKind::BakeTransitions},
          [](RecorderFixture& f) {
              f.recorder.setTransition(1, Transition::Linear);
              f.recorder.setTransition(3, Transition::Ease);
              f.host.loopBox = true;
          },
          [](RecorderFixture& f) { f.recorder.bakeTransitions(); }}},
        {"a speed limit baked",
         {{StepKind::BakeTransitions},
          [](RecorderFixture& f) {
              ChannelSettings settings = defaultChannelSettings();
              settings[0].maxStep = 3;
              f.recorder.changeChannelSettings(settings);
          },
          [](RecorderFixture& f) { f.recorder.bakeTransitions(); }}},
        {"a sound attached",
         {{StepKind::AttachSound},
          none,
          [](RecorderFixture& f) {
              f.recorder.attachSound({QStringLiteral("/a/głos.wav"), 0});
          }}},
        {"a sound in place of another",
         {{StepKind::AttachSound},
          [](RecorderFixture& f) {
              f.recorder.attachSound({QStringLiteral("/a/b.wav"), 40});
          },
          [](RecorderFixture& f) {
              f.recorder.attachSound({QStringLiteral("/a/c.ogg"), 0});
          }}},
        {"the sound removed",
         {{StepKind::RemoveSound},
          [](RecorderFixture& f) {
              f.recorder.attachSound({QStringLiteral("/a/b.wav"), -60});
          },
          [](RecorderFixture& f) { f.recorder.removeSound(); }}},
        {"the sound moved in time",
         {{StepKind::SoundOffset},
          [](RecorderFixture& f) {
              f.recorder.attachSound({QStringLiteral("/a/b.wav"), 0});
          },
          [](RecorderFixture& f) { f.recorder.setSoundOffset(-1234); }}},
        // Records split and a channel written, in one.
        {"a channel from the sound",
         {{StepKind::VoiceChannel},
          [](RecorderFixture& f) {
              f.recorder.attachSound({QStringLiteral("/a/b.wav"), 0});
          },
          [](RecorderFixture& f) {
              f.recorder.writeVoiceChannel(2, {150, 170, 190, 160, 150, 150, 150, 150, 150}, 2);
          }}},
        {"a show opened with its sound",
         {{StepKind::Open},
          [](RecorderFixture& f) {
              f.recorder.attachSound({QStringLiteral("/a/b.wav"), 0});
          },
          [](RecorderFixture& f) {
              f.recorder.replaceRecords({{1, 2, 3, 4, 5, 6, 7, 8, 9}}, StepKind::Open, false,
                                        jawLimited(), Soundtrack{QStringLiteral("/s/c.flac"), 5});
          }}},
        {"a show opened without sound",
         {{StepKind::Open},
          [](RecorderFixture& f) {
              f.recorder.attachSound({QStringLiteral("/a/b.wav"), 0});
          },
          [](RecorderFixture& f) {
              f.recorder.replaceRecords({}, StepKind::Open, false, defaultChannelSettings(),
                                        std::optional<Soundtrack>{});
          }}},
        {"a recording run",
         {{StepKind::Recording},
          [](RecorderFixture& f) {
              f.host.rec[0] = true;
              f.host.sliders[0] = 99;
              f.host.delay = 2;
              // Overwrites records 2 and 3, appends two.
              f.pacer.at(f.pacer.tickCount() + 150, [&f] { f.recorder.stop(); });
          },
          [](RecorderFixture& f) { f.recorder.record(); }}},
    };
}

}  // namespace

class TestUndo : public QObject {
    Q_OBJECT

  private slots:
    void undoAndRedoEachCommand_data() {
        QTest::addColumn<QString>("command");
        for (const auto& [name, command] : commands()) QTest::newRow(qPrintable(name)) << name;
    }
    void undoAndRedoEachCommand() {
        QFETCH(QString, command);
        const Command c = commands().at(command);
        RecorderFixture f;
        f.fill(3, 5);
        f.recorder.grid().setRow(2);
        c.arrange(f);
        const Snapshot before = snapshot(f);
        const std::size_t stepsBefore = f.recorder.history().size();
        c.run(f);
        const Snapshot after = snapshot(f);
        QVERIFY(after != before);
        QCOMPARE(f.recorder.history().size(), stepsBefore + 1);  // one step, whatever it took
        QCOMPARE(f.recorder.undoStep(), std::optional(c.expected));

        const std::size_t framesBefore = f.host.frames.size();
        const int sliderLoads = f.host.sliderPositionsSet;
        f.recorder.undo();
        QCOMPARE(snapshot(f), before);
        QCOMPARE(f.recorder.redoStep(), std::optional(c.expected));
        f.recorder.redo();
        QCOMPARE(snapshot(f), after);
        f.recorder.undo();
        QCOMPARE(snapshot(f), before);
        // Undo and redo send nothing and move no slider.
        QCOMPARE(f.host.frames.size(), framesBefore);
        QCOMPARE(f.host.sliderPositionsSet, sliderLoads);
    }

    // The same settings again are no step; undo and redo say the settings
    // changed, so that whoever shows or obeys them follows.
    void channelSettingsFollowUndo() {
        RecorderFixture f;
        QSignalSpy changed(&f.recorder, &Recorder::channelSettingsChanged);
        f.recorder.changeChannelSettings(defaultChannelSettings());
        QCOMPARE(f.recorder.history().size(), std::size_t(0));
        QVERIFY(!f.recorder.modified());
        f.recorder.changeChannelSettings(jawLimited());
        QVERIFY(f.recorder.modified());
        f.recorder.undo();
        QCOMPARE(f.recorder.channelSettings(), defaultChannelSettings());
        QVERIFY(!f.recorder.modified());
        f.recorder.redo();
        QCOMPARE(f.recorder.channelSettings(), jawLimited());
        QCOMPARE(changed.count(), 3);
    }

    // The soundtrack changes only by a command: the same one again, moving a
    // sound that is not there, or a command while a loop runs, is no step.
    void soundtrackStepsThatChangeNothing() {
        RecorderFixture f;
        QSignalSpy changed(&f.recorder, &Recorder::soundtrackChanged);
        f.recorder.setSoundOffset(100);
        f.recorder.removeSound();
        QCOMPARE(f.recorder.history().size(), std::size_t(0));
        const Soundtrack sound{QStringLiteral("/a/b.wav"), 0};
        f.recorder.attachSound(sound);
        f.recorder.attachSound(sound);
        f.recorder.setSoundOffset(0);
        QCOMPARE(f.recorder.history().size(), std::size_t(1));
        QCOMPARE(changed.count(), 1);
        // .vlm files keep no sound: opening one leaves it.
        f.recorder.replaceRecords({{1, 2, 3, 4, 5, 6, 7, 8, 9}}, StepKind::Open);
        QCOMPARE(f.recorder.soundtrack(), std::optional(sound));
        f.fill(2);
        f.pacer.at(f.pacer.tickCount() + 30, [&f] {
            f.recorder.removeSound();
            f.recorder.setSoundOffset(300);
            f.recorder.stop();
        });
        f.recorder.play();
        QCOMPARE(f.recorder.soundtrack(), std::optional(sound));
        QCOMPARE(changed.count(), 1);
    }

    void stepsUndoInTurn() {
        RecorderFixture f;
        f.fill(3);
        const Snapshot loaded = snapshot(f);
        f.recorder.newRecord();
        const Snapshot withNew = snapshot(f);
        f.recorder.grid().setRow(4);
        f.recorder.deleteRecord();
        f.recorder.deleteAllRecords();
        QCOMPARE(f.recorder.undoStep(), std::optional(StepId{StepKind::DeleteAll}));
        f.recorder.undo();
        QCOMPARE(f.recorder.grid().row(), 3);  // where Delete all found it
        f.recorder.undo();
        QCOMPARE(snapshot(f).records, withNew.records);
        QCOMPARE(f.recorder.grid().row(), 4);  // where Delete found it
        f.recorder.undo();
        QCOMPARE(snapshot(f).records, loaded.records);
        QCOMPARE(f.recorder.grid().row(), 1);
        // A new step drops what could be redone.
        f.recorder.copyRecord();
        f.recorder.pasteRecord();
        QVERIFY(!f.recorder.canRedo());
        QCOMPARE(f.recorder.undoStep(), std::optional(StepId{StepKind::Paste}));
    }

    void modifiedFollowsTheSavedState() {
        RecorderFixture f;
        QVERIFY(!f.recorder.modified());
        f.recorder.newRecord();
        QVERIFY(f.recorder.modified());
        f.recorder.undo();
        QVERIFY(!f.recorder.modified());  // back where it started
        f.recorder.redo();
        f.recorder.markSaved();
        QVERIFY(!f.recorder.modified());
        f.recorder.newRecord();
        f.recorder.undo();
        QVERIFY(!f.recorder.modified());
        f.recorder.undo();
        QVERIFY(f.recorder.modified());  // behind the save
        f.recorder.newRecord();          // the saved state cannot come back
        QVERIFY(f.recorder.modified());
        while (f.recorder.canUndo()) f.recorder.undo();
        QVERIFY(f.recorder.modified());
    }

    void aDragIsOneStepAndShowsAtOnce() {
        RecorderFixture f;
        f.fill(2);
        f.recorder.markSaved();
        f.host.rec[0] = true;
        f.recorder.writeSliderValue(1, 120);
        QVERIFY(f.recorder.modified());  // before the drag ends
        QVERIFY(f.recorder.canUndo());
        f.recorder.writeSliderValue(1, 130);
        f.recorder.endGesture();
        f.recorder.writeSliderValue(1, 140);  // the next drag
        f.recorder.endGesture();
        f.recorder.undo();
        QCOMPARE(f.recorder.table().cell(1, 1), 130);
        f.recorder.undo();
        QCOMPARE(f.recorder.table().cell(1, 1), 111);
        QVERIFY(!f.recorder.modified());
    }

    void nothingWhileALoopRuns() {
        RecorderFixture f;
        f.fill(2, 3);
        f.recorder.newRecord();
        f.recorder.undo();  // something to redo as well as to undo
        f.recorder.newRecord();
        f.recorder.deleteRecord();
        f.recorder.undo();
        const auto start = f.pacer.tickCount();
        bool checked = false;
        f.pacer.at(start + 20, [&] {
            // Nothing to offer either, so the menus show them off.
            QVERIFY(!f.recorder.canUndo() && !f.recorder.canRedo());
            QVERIFY(!f.recorder.undoStep() && !f.recorder.redoStep());
            const Snapshot playing = snapshot(f);
            f.recorder.undo();
            f.recorder.redo();
            f.recorder.changeChannelSettings(jawLimited());
            f.recorder.dragRecordValue(1, 2, 95);
            f.recorder.dragRecordDelay(1, 40);
            f.recorder.endGesture();
            QCOMPARE(snapshot(f), playing);
            f.recorder.stop();
            checked = true;
        });
        f.recorder.play();
        QVERIFY(checked);
        QVERIFY(f.recorder.canUndo() && f.recorder.canRedo());
    }

    void whatARecordingRunChangedIsOneStep() {
        // The delay stepped during the run is part of it.
        RecorderFixture f;
        f.fill(2, 5);
        const Snapshot before = snapshot(f);
        const std::size_t steps = f.recorder.history().size();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 60, [&] { f.host.setDelayTicks(4); });
        f.pacer.at(start + 300, [&] { f.recorder.stop(); });
        f.recorder.record();
        QCOMPARE(f.recorder.history().size(), steps + 1);
        QVERIFY(f.recorder.recordCount() > 2);
        f.recorder.undo();
        QCOMPARE(snapshot(f), before);
    }

    // A recording run also ends when a playback started inside it runs out:
    // the run is one step from then on, what follows in the loop's last wait
    // is a step of its own, and a second run started there is one step too.
    void aRunEndedByItsPlaybackIsOneStep() {
        RecorderFixture f;
        f.fill(2);
        f.recorder.goToLastRecord();
        f.host.delay = 50;  // the recording loop waits a second a pass
        const Snapshot beforeRuns = snapshot(f);
        const std::size_t steps = f.recorder.history().size();
        bool checked = false;
        f.pacer.at(f.pacer.tickCount() + 100, [&] {
            QVERIFY(f.recorder.controls().play);  // the run has appended a record
            f.recorder.play();
            QCOMPARE(f.recorder.loopState().phase(), LoopPhase::Stopping);
            QCOMPARE(f.recorder.undoStep(), std::optional(StepId{StepKind::Recording}));
            const Snapshot afterFirstRun = snapshot(f);
            f.recorder.undo();
            QCOMPARE(snapshot(f).records, beforeRuns.records);
            f.recorder.redo();
            QCOMPARE(snapshot(f).records, afterFirstRun.records);
            f.pacer.at(f.pacer.tickCount() + 200, [&] { f.recorder.stop(); });
            f.recorder.record();
            checked = true;
        });
        f.recorder.record();
        QVERIFY(checked);
        QCOMPARE(f.recorder.history().size(), steps + 2);
        QCOMPARE(f.recorder.undoStep(), std::optional(StepId{StepKind::Recording}));
        // Later commands are steps of their own again.
        const Snapshot afterRuns = snapshot(f);
        f.recorder.newRecord();
        f.recorder.undo();
        QCOMPARE(snapshot(f).records, afterRuns.records);
        f.recorder.undo();
        f.recorder.undo();
        QCOMPARE(snapshot(f).records, beforeRuns.records);
    }

    // Save As or Open while a recording run goes on: the saved table is the
    // one the run leaves only if the run changes nothing after it.
    void savedWhileRecording_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<bool>("modifiedAtStop");
        QTest::addColumn<bool>("modifiedAfterUndo");
        QTest::addColumn<bool>("modifiedAfterRedo");
        // The run overwrites rows 1 and 2 at 0 and 40 ms and appends at 80 ms;
        // the save comes at 50 ms.
        QTest::newRow("saved, then the run stops") << false << 60 << false << true << false;
        QTest::newRow("saved, then the run appends") << false << 100 << true << true << true;
        QTest::newRow("opened, then the run goes on") << true << 100 << true << true << true;
    }
    void savedWhileRecording() {
        QFETCH(bool, open);
        QFETCH(int, stopAt);
        QFETCH(bool, modifiedAtStop);
        QFETCH(bool, modifiedAfterUndo);
        QFETCH(bool, modifiedAfterRedo);
        RecorderFixture f;
        f.fill(2);  // unsaved
        f.host.delay = 2;
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 50, [&] {
            if (open) f.recorder.replaceRecords(numberedRecords(3, 9), StepKind::Open);
            f.recorder.markSaved();
            QVERIFY(!f.recorder.modified());
        });
        f.pacer.at(start + std::uint32_t(stopAt), [&] { f.recorder.stop(); });
        f.recorder.record();
        QCOMPARE(f.recorder.modified(), modifiedAtStop);
        f.recorder.undo();
        QCOMPARE(f.recorder.modified(), modifiedAfterUndo);
        f.recorder.redo();
        QCOMPARE(f.recorder.modified(), modifiedAfterRedo);
    }

    // An empty file or board into an empty table changes nothing, unless the
    // loop box changes with it.
    void nothingInPlaceOfNothing() {
        RecorderFixture f;
        f.recorder.replaceRecords({}, StepKind::Open);
        f.recorder.replaceRecords({}, StepKind::Download, false);
        QCOMPARE(f.recorder.history().size(), std::size_t(0));
        QVERIFY(!f.recorder.modified());
        f.recorder.replaceRecords({}, StepKind::Download, true);
        QCOMPARE(f.recorder.undoStep(), std::optional(StepId{StepKind::Download}));
        f.recorder.undo();
        QVERIFY(!f.host.loopBox);
    }

    // What would change nothing is no step: a transition as it is, every
    // record already so, a bake of plain jumps.
    void transitionsThatChangeNothing() {
        RecorderFixture f;
        f.fill(3, 5);
        const std::size_t steps = f.recorder.history().size();
        f.recorder.setTransition(2, Transition::Jump);
        f.recorder.setAllTransitions(Transition::Jump);
        f.recorder.bakeTransitions();
        f.recorder.setTransition(4, Transition::Ease);  // no such record
        QCOMPARE(f.recorder.history().size(), steps);
        f.recorder.setAllTransitions(Transition::Ease);
        f.recorder.setAllTransitions(Transition::Ease);
        f.recorder.setTransition(1, Transition::Ease);
        QCOMPARE(f.recorder.history().size(), steps + 1);
    }

    // A table above the history's bound, replaced or emptied: the step that
    // keeps it is the newest, and stays.
    void aTableAboveTheBoundComesBack_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("open over it") << true;
        QTest::newRow("delete all") << false;
    }
    void aTableAboveTheBoundComesBack() {
        QFETCH(bool, open);
        constexpr int kRecords = int(UndoHistory::kMaxStoredBytes / sizeof(RecordCells)) + 1000;
        RecorderFixture f;
        f.fill(3);
        f.recorder.replaceRecords(numberedRecords(kRecords), StepKind::Open);
        f.recorder.markSaved();
        if (open)
            f.recorder.replaceRecords(numberedRecords(2), StepKind::Open);
        else
            f.recorder.deleteAllRecords();
        QVERIFY(f.recorder.history().storedBytes() > UndoHistory::kMaxStoredBytes);
        QVERIFY(f.recorder.canUndo());
        f.recorder.undo();
        QCOMPARE(f.recorder.recordCount(), kRecords);
        QCOMPARE(f.recorder.table().cell(kRecords, 1), 100 + 10 * kRecords + 1);
        QVERIFY(!f.recorder.modified());
    }

    // Records taken out by undo and put back by redo are held once, in the
    // table or in the step, and what is held is what the table and the
    // history count: the bound then counts memory, not records.
    void whatIsHeldIsCounted() {
        constexpr int kRecords = 100'000;
        constexpr std::size_t kSlack = 256 * 1024;  // the history's own small blocks
        RecorderFixture f;
        f.fill(1);
        const std::size_t before = heapInUse();
        auto counted = [&f] {
            return f.recorder.table().storedBytes() + f.recorder.history().storedBytes();
        };
        f.recorder.appendRecords(numberedRecords(kRecords));
        for (int i = 0; i < 3; ++i) {
            f.recorder.undo();
            QVERIFY(heapInUse() - before <= counted() + kSlack);
            f.recorder.redo();
            QVERIFY(heapInUse() - before <= counted() + kSlack);
        }
        QCOMPARE(f.recorder.recordCount(), kRecords + 1);
        QCOMPARE(f.recorder.history().storedBytes(), std::size_t(0));  // all of it in the table
        f.recorder.undo();
        QVERIFY(f.recorder.history().storedBytes() >= kRecords * sizeof(RecordCells));
        QVERIFY(f.recorder.table().storedBytes() < kRecords * sizeof(RecordCells));
    }
};

QTEST_GUILESS_MAIN(TestUndo)
#include "test_undo.moc"
