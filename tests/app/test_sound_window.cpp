// The show's sound in the window: attaching and removing it, files that are
// not sound, the sound in a show file and a sound file gone missing, a .vlm
// that cannot keep it, and a channel generated from it.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/voice_channel_dialog.h"
#include "app/widgets/timeline_view.h"
#include "app_fixture.h"
#include "audio/pcm_wav.h"
#include "support/file_bytes.h"
#include "support/sound_server.h"
#include "support/wav_file.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// A second of 8 kHz mono with a tone from 400 to 600 ms, as `name` in `dir`.
QString voiceIn(const QString& dir, const QString& name = QStringLiteral("głos.wav")) {
    const QString path = QDir(dir).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writePcmWav(path, 8000, 1, toneBursts(1000, {{400, 600}}));
    return path;
}

void attach(WindowFixture& f, const QString& path) {
    f.dialogs.fileNames.push_back(path);
    f.window->menus().attachSoundAction->trigger();
}

}  // namespace

class SoundWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // No sound server at all: the window's player finds no device, as on a
    // machine without sound.
    void initTestCase() { SoundServer::pointNowhere(); }

    // The show plays silent; that is said once, without a box that waits,
    // however often it plays.
    void withoutADeviceTheShowPlaysSilent() {
        QTemporaryDir dir;
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3, 2);
        attach(f, voiceIn(dir.path()));
        for (int run = 0; run < 2; ++run) {
            f.pacer.at(f.pacer.tickCount() + 300, [&w] { w.stop(); });
            w.play();
        }
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie znaleziono urządzenia dźwiękowego: pokaz gra bez dźwięku."));
        QVERIFY(!f.dialogs.messages[0].waited);
    }

    // The waveform dragged on the timeline moves the sound: one step.
    void draggingTheWaveformIsOneStep() {
        QTemporaryDir dir;
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 4, 25);
        const QString voice = voiceIn(dir.path());
        attach(f, voice);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TimelineView& view = w.recorderPanel().timeline();
        QCOMPARE(view.sound(), w.sounds().summary().get());
        const QRect lane = view.soundLaneRect();
        QVERIFY(!lane.isEmpty());
        const QPoint from = lane.center();
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseMove(&view, from + QPoint(30, 0));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(30, 0));
        const std::int64_t moved = w.recorder().soundtrack()->offsetMs;
        QCOMPARE(moved, std::int64_t(std::lround(30 * view.scale().ticksPerPixel() * kTickMs)));
        QCOMPARE(view.soundOffsetMs(), moved);
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Przesunięcie dźwięku"));
        w.undo();
        QCOMPARE(w.recorder().soundtrack(), std::optional(Soundtrack{voice, 0}));
        QCOMPARE(view.soundOffsetMs(), 0);
    }

    void recordingAlongFollowsItsItem() {
        WindowFixture f;
        MainWindow& w = *f.window;
        QVERIFY(!w.recorder().recordAlong());
        w.menus().recordAlongAction->trigger();
        QVERIFY(w.recorder().recordAlong());
        w.menus().recordAlongAction->trigger();
        QVERIFY(!w.recorder().recordAlong());
    }

    // Each is one step; undo and redo bring the sound back without reading
    // its file again.
    void attachAndRemoveAreUndoSteps() {
        QTemporaryDir dir;
        const QString voice = voiceIn(dir.path());
        WindowFixture f;
        MainWindow& w = *f.window;
        attach(f, voice);
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(w.recorder().soundtrack(), std::optional(Soundtrack{voice, 0}));
        QVERIFY(w.sounds().summary());
        QCOMPARE(w.sounds().summary()->durationMs(), 1000);
        QVERIFY(w.menus().removeSoundAction->isEnabled());
        QVERIFY(w.menus().voiceChannelAction->isEnabled());
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Dźwięk"));
        QVERIFY(w.recorder().modified());

        const int boxes = f.dialogs.progressBoxes;
        w.menus().removeSoundAction->trigger();
        QVERIFY(!w.recorder().soundtrack());
        QVERIFY(!w.sounds().summary());
        QVERIFY(!w.menus().removeSoundAction->isEnabled());
        QVERIFY(!w.menus().voiceChannelAction->isEnabled());
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Usuń dźwięk"));
        w.undo();
        QCOMPARE(w.recorder().soundtrack(), std::optional(Soundtrack{voice, 0}));
        QVERIFY(w.sounds().summary());
        w.undo();
        QVERIFY(!w.recorder().soundtrack());
        QVERIFY(!w.recorder().modified());
        w.redo();
        QCOMPARE(w.recorder().soundtrack(), std::optional(Soundtrack{voice, 0}));
        QCOMPARE(f.dialogs.progressBoxes, boxes);
        QVERIFY(f.dialogs.messages.empty());
    }

    // One message naming the file; the show stays as it was.
    void filesThatAreNotSoundChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::newRow("no such file") << QByteArray() << QStringLiteral("Nie można odczytać");
        QTest::newRow("text named .wav")
            << QByteArray("to nie jest dźwięk\n") << QStringLiteral("nie jest plikiem dźwiękowym");
    }
    void filesThatAreNotSoundChangeNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zły.wav"));
        if (!bytes.isEmpty()) writeFile(path, bytes);
        WindowFixture f;
        MainWindow& w = *f.window;
        const QString voice = voiceIn(dir.path());
        attach(f, voice);
        attach(f, path);
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QVERIFY2(f.dialogs.messages[0].text.contains(says), qPrintable(f.dialogs.messages[0].text));
        QVERIFY(f.dialogs.messages[0].text.contains(QDir::toNativeSeparators(path)));
        QCOMPARE(w.recorder().soundtrack(), std::optional(Soundtrack{voice, 0}));
        QCOMPARE(w.recorder().history().size(), 1u);
    }

    // The show names its sound from its own folder: the two move together.
    void aShowKeepsItsSoundBesideIt() {
        QTemporaryDir dir;
        const QString voice = voiceIn(dir.path(), QStringLiteral("dźwięki/głos.wav"));
        const QString show = dir.filePath(QStringLiteral("pokaz.vshow"));
        {
            WindowFixture f;
            MainWindow& w = *f.window;
            fillRecords(w, 2);
            attach(f, voice);
            w.recorder().setSoundOffset(-120);
            f.dialogs.fileNames.push_back(show);
            w.saveSequenceAs();
            QCOMPARE(f.dialogs.saveOffers.at(0).selected, 1);  // the show first
            QVERIFY(f.dialogs.messages.empty());
        }
        QVERIFY2(fileContents(show).contains(
                     "  \"audio\": {\"file\": \"dźwięki/głos.wav\", \"offsetMs\": -120},\n"),
                 fileContents(show).constData());
        QTemporaryDir elsewhere;
        const QString moved = elsewhere.filePath(QStringLiteral("przeniesiony"));
        QVERIFY(QDir().rename(dir.path(), moved));
        WindowFixture f;
        MainWindow& w = *f.window;
        f.dialogs.fileNames.push_back(QDir(moved).filePath(QStringLiteral("pokaz.vshow")));
        w.openSequence();
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(w.recorder().soundtrack(),
                 std::optional(
                     Soundtrack{QDir(moved).filePath(QStringLiteral("dźwięki/głos.wav")), -120}));
        QVERIFY(w.sounds().summary());
        QVERIFY(!w.recorder().modified());
        // Undo takes the sound back with the rest of the show.
        w.undo();
        QVERIFY(!w.recorder().soundtrack());
    }

    void aMissingSoundIsSaidOnceOnOpen() {
        QTemporaryDir dir;
        const QString show = dir.filePath(QStringLiteral("pokaz.vshow"));
        writeFile(show, R"({"format": "velmora-show", "version": 1,
            "audio": {"file": "brak.wav", "offsetMs": 40},
            "records": [[150, 150, 150, 150, 150, 150, 150, 150, 25]]})");
        WindowFixture f;
        MainWindow& w = *f.window;
        f.dialogs.fileNames.push_back(show);
        w.openSequence();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QVERIFY(f.dialogs.messages[0].text.contains(
            QDir::toNativeSeparators(dir.filePath(QStringLiteral("brak.wav")))));
        QVERIFY(f.dialogs.messages[0].text.contains(QStringLiteral("bez dźwięku")));
        QCOMPARE(w.recorder().recordCount(), 1);
        QVERIFY(!w.recorder().soundtrack());
        QCOMPARE(w.files().currentFile(), show);
    }

    // A .vlm cannot keep the sound: saving one says so and asks.
    void aSequenceFileSaysTheSoundIsLost() {
        QTemporaryDir dir;
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2);
        attach(f, voiceIn(dir.path()));
        f.dialogs.fileNames.push_back(dir.filePath(QStringLiteral("a.vlm")));
        f.dialogs.answers.push_back(DialogService::Answer::No);
        w.saveSequenceAs();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QVERIFY(f.dialogs.messages[0].text.contains(QStringLiteral("- dźwięku")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.vlm"))));
    }

    // On an empty table the channel is written into records of the step,
    // the others at home; the timeline had a preview, which goes with the
    // dialog; the whole is one step.
    void aChannelFromTheSound() {
        QTemporaryDir dir;
        WindowFixture f;
        MainWindow& w = *f.window;
        attach(f, voiceIn(dir.path()));
        QSignalSpy previews(&w.sounds(), &SoundCommands::voicePreview);
        f.dialogs.onExec = [](QDialog& dialog) {
            dialog.findChild<QComboBox*>(QStringLiteral("voiceChannel"))->setCurrentIndex(1);
            dialog.accept();
        };
        w.menus().voiceChannelAction->trigger();
        QVERIFY(previews.size() >= 2);
        QCOMPARE(previews.first().at(0).toInt(), 1);  // the first channel offered first
        QCOMPARE(previews.last().at(0).toInt(), 0);   // cleared
        // 1000 ms in steps of 40 ms.
        QCOMPARE(w.recorder().recordCount(), 25);
        const RecordTable& table = w.recorder().table();
        // Shut before the tone, open through it, closing after it as the
        // release lets it.
        for (int row = 1; row <= 25; ++row) {
            QCOMPARE(table.cell(row, kDelayColumn), 2);
            QCOMPARE(table.cell(row, 1), 150);
            const int startMs = (row - 1) * 40;
            if (startMs < 400) QCOMPARE(table.cell(row, 2), 150);
            if (startMs >= 440 && startMs < 600)
                QVERIFY2(table.cell(row, 2) >= 175, qPrintable(QString::number(row)));
            if (startMs >= 640) QVERIFY(table.cell(row, 2) <= table.cell(row - 1, 2));
        }
        QVERIFY(table.cell(18, 2) < table.cell(15, 2));
        QVERIFY(table.cell(25, 2) < 160);
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Kanał z dźwięku"));
        w.undo();
        QCOMPARE(w.recorder().recordCount(), 0);
        QVERIFY(w.recorder().soundtrack());
    }

    void aCancelledDialogWritesNothing() {
        QTemporaryDir dir;
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        attach(f, voiceIn(dir.path()));
        const std::size_t steps = w.recorder().history().size();
        f.dialogs.onExec = [](QDialog& dialog) { dialog.reject(); };
        w.menus().voiceChannelAction->trigger();
        QCOMPARE(w.recorder().history().size(), steps);
        QCOMPARE(w.recorder().recordCount(), 3);
    }
};

QTEST_MAIN(SoundWindowTest)
#include "test_sound_window.moc"
