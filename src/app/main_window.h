#pragma once

#include <QMainWindow>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

#include "app/connection_commands.h"
#include "app/dialogs.h"
#include "app/file_commands.h"
#include "app/language.h"
#include "app/menus.h"
#include "app/recent_files.h"
#include "app/sound_commands.h"
#include "core/pacer.h"
#include "motion/frame_road.h"
#include "motion/live_sliders.h"
#include "recorder/recorder.h"
#include "serial/byte_port.h"
#include "serial/port_names.h"
#include "serial/serial_link.h"

namespace velmora {

class AboutBox;
class BoardPanel;
class ClockPanel;
class ConnectionPanel;
class RecorderPanel;
class ShortcutRouter;
class SliderPanel;

// What the window needs from the outside world; tests pass fakes.
struct WindowServices {
    Pacer* pacer = nullptr;
    DialogService* dialogs = nullptr;
    PortOpener openPort;
    PortNames portNames;
    std::function<QTime()> timeOfDay = [] { return QTime::currentTime(); };
    // The settings kept between runs (the recent files, whether the
    // timeline shows); tests give a file of their own.
    SettingsOpener settings = [] { return std::make_unique<QSettings>(); };
};

// The main window: it builds the panels and the menus, wires every control
// to its command from one place, and owns the services, the serial link, the
// frame road, the sliders' state and the recorder. The commands are its
// public methods; each one ends at the first error it meets, which the error
// box then shows.
class MainWindow : public QMainWindow, private RecorderHost {
    Q_OBJECT
  public:
    explicit MainWindow(WindowServices services);

    // The parts, for the program's tests and tools.
    Recorder& recorder() { return recorder_; }
    const Recorder& recorder() const { return recorder_; }
    SerialLink& link() { return link_; }
    const SerialLink& link() const { return link_; }
    FrameRoad& frameRoad() { return road_; }
    LiveSliders& liveSliders() { return sliders_; }
    SliderPanel& sliderPanel() const { return *sliderPanel_; }
    ConnectionPanel& connectionPanel() const { return *connectionPanel_; }
    RecorderPanel& recorderPanel() const { return *recorderPanel_; }
    ClockPanel& clockPanel() const { return *clockPanel_; }
    BoardPanel& boardPanel() const { return *boardPanel_; }
    const MainMenus& menus() const { return menus_; }
    ShortcutRouter& shortcutRouter() const { return *shortcutRouter_; }
    AboutBox& aboutBox() const { return *aboutBox_; }

    // The window's outer height as the recorder toggle sets it.
    int outerHeight() const;

    // Connection and clock.
    void toggleConnection() { connection_->toggleConnection(); }
    void updateClock();

    // The recorder's commands.
    void newRecord() { recorder_.newRecord(); }
    void deleteRecord() { recorder_.deleteRecord(); }
    void copyRecord() { recorder_.copyRecord(); }
    void cutRecord() { recorder_.cutRecord(); }
    void pasteRecord() { recorder_.pasteRecord(); }
    void deleteAllRecords() { recorder_.deleteAllRecords(); }
    void goToFirstRecord() { recorder_.goToFirstRecord(); }
    void goToLastRecord() { recorder_.goToLastRecord(); }
    void loadCurrentRecord() { recorder_.loadCurrentRecord(); }
    void writeDelayBack(int ticks) { recorder_.writeDelayBack(ticks); }
    void undo() { recorder_.undo(); }
    void redo() { recorder_.redo(); }
    void play() { recorder_.play(); }
    void stop() { recorder_.stop(); }
    void record() { recorder_.record(); }

    // Sequence files and the board's memory.
    void saveSequenceAs() { files_->saveSequenceAs(); }
    void openSequence() { files_->openSequence(); }
    // A file named outside the open dialog (the command line, the recent
    // files), opened as "Otwórz" opens the one chosen.
    void openFile(const QString& path) {
        runGuarded([this, path] { files_->openFile(path); });
    }
    const FileCommands& files() const { return *files_; }
    void addFromFile() { files_->addFromFile(); }
    void uploadToBoard() { files_->uploadToBoard(); }
    void downloadFromBoard() { files_->downloadFromBoard(); }
    void importCsv() { files_->importCsv(); }
    void exportCsv() { files_->exportCsv(); }

    // The channels: their settings in a dialog, and every slider home.
    void editChannelSettings();
    void goHome() { sliders_.goHome(); }

    // "Ruch": how playback goes from the current record, or from every
    // record, to the next; and the frames in between made records.
    void setCurrentTransition(Transition transition) {
        recorder_.setTransition(recorder_.grid().row(), transition);
    }
    void setAllTransitions(Transition transition) { recorder_.setAllTransitions(transition); }
    void bakeTransitions() { recorder_.bakeTransitions(); }
    // The timeline's pop-up menu for `record`, opened at a point of the
    // screen without waiting for a choice; nothing while a loop holds the
    // table. Its items set that record's transition.
    void showTimelineMenu(int record, const QPoint& globalPos);
    int timelineMenuRecord() const { return timelineMenuRecord_; }

    // "Dźwięk": the show's sound, a channel from it, recording along.
    void attachSound() { sounds_->attachSound(); }
    void removeSound() { sounds_->removeSound(); }
    void generateVoiceChannel() { sounds_->generateVoiceChannel(); }
    void toggleRecordAlong();
    SoundCommands& sounds() const { return *sounds_; }

    // The window.
    void toggleRecorderPanel();
    // "Oś czasu" under the record table, or not; the window grows to hold
    // it, and the choice is remembered.
    void toggleTimeline();
    void setTimelineShown(bool shown);
    bool timelineShown() const { return timelineShown_; }
    void showAbout();
    void exitProgram();

    // Runs a command: an error that escapes it ends it and shows the error box.
    void runGuarded(const std::function<void()>& command);
    void showErrorBox(const QString& message);

    // The language chosen in "Plik": every text of the window changes at
    // once, and the choice is remembered for the next start.
    void switchLanguage(Language language);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // RecorderHost: the delay field and the loop box, as the recorder sees
    // them.
    int delayTicks() const override;
    bool loopBoxTicked() const override;
    void setLoopBoxTicked(bool ticked) override;
    void setDelayTicks(int ticks) override;

    // The recorder's state changed: the panel, the menus, the caption.
    void showRecorderState();
    // The channels' settings changed: the frames' limits, the sliders, the
    // grid.
    void showChannelSettings();

    void buildPanels();
    std::vector<MenuItem> menuTable();
    void buildLanguageMenu();
    void buildRecentMenu();
    // The recent files' items anew, most recent first.
    void showRecentFiles();
    // Every text of the window anew, in the language of the day.
    void retranslate();
    void wireControls();
    // Wraps a command for a signal: run guarded.
    std::function<void()> command(void (MainWindow::*method)());
    std::function<void()> command(void (MainWindow::*method)(Transition), Transition transition);
    // The transition menus' ticks: the current record's, the one every
    // record shares (none when they differ), the timeline menu's record's.
    void tickRecordTransition();
    void tickAllTransitions();

    // The connection's part the panels reach.
    QString portToolTip(const QString& portName) const {
        return connection_->portToolTip(portName);
    }
    void setOuterHeight(int height);
    // The outer height with the recorder shown, as the timeline leaves it.
    int recorderOuterHeight() const;

    // Closing: whether unsaved work may go, once the user was asked.
    bool unsavedWorkLetGo();

    WindowServices services_;
    Pacer& pacer_;
    DialogService& dialogs_;
    SerialLink link_;
    FrameRoad road_{link_};
    LiveSliders sliders_{road_, recorder_};  // only keeps the recorder, built next
    Recorder recorder_;
    // The panels show the recorder's table and follow its grid: declared
    // after the recorder, the window's client area goes before it does.
    std::unique_ptr<QWidget> client_;
    SliderPanel* sliderPanel_ = nullptr;
    ConnectionPanel* connectionPanel_ = nullptr;
    RecorderPanel* recorderPanel_ = nullptr;
    ClockPanel* clockPanel_ = nullptr;
    BoardPanel* boardPanel_ = nullptr;
    ShortcutRouter* shortcutRouter_ = nullptr;
    MainMenus menus_;
    AboutBox* aboutBox_ = nullptr;
    std::unique_ptr<ConnectionCommands> connection_;
    std::unique_ptr<SoundCommands> sounds_;
    std::unique_ptr<FileCommands> files_;  // reaches the connection's commands
    bool timelineShown_ = false;           // as the panels are built; the start shows it
    int timelineMenuRecord_ = 0;           // the record the timeline's pop-up menu sets
};

}  // namespace velmora
