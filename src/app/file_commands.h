#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/recent_files.h"
#include "storage/eeprom_image.h"
#include "storage/sequence_file.h"
#include "storage/show_file.h"

class QWidget;

namespace velmora {

class ConnectionCommands;
class DialogService;
class Recorder;
class RecorderPanel;
class SerialLink;

// The window's files, sequences (.vlm) and shows (.vshow), and the board's
// memory: save, open and add from a file, export and import spreadsheet text,
// upload the table to the board and download it back. It knows the file the
// window shows and the files used last. The window owns it and routes to it.
class FileCommands {
  public:
    FileCommands(QWidget& window, Recorder& recorder, SerialLink& link, DialogService& dialogs,
                 RecorderPanel& recorderPanel, ConnectionCommands& connection,
                 std::function<bool(const QString&)> soundUsable,
                 std::function<void()> showRecorderState, SettingsOpener openSettings,
                 std::function<void()> documentChanged);
    FileCommands(const FileCommands&) = delete;
    FileCommands& operator=(const FileCommands&) = delete;

    void saveSequenceAs();
    void openSequence();
    // Opens `path` as "Otwórz" opens the file chosen: from the recent files
    // and the command line. False when nothing was loaded.
    bool openFile(const QString& path);
    void addFromFile();
    void uploadToBoard();
    void downloadFromBoard();
    // The records as a spreadsheet's text, and a spreadsheet's records in
    // place of the table's.
    void exportCsv();
    void importCsv();
    // The same as saveSequenceAs(), for closing: true once the file is written.
    bool saveAs();

    // The file last opened or saved as, or empty; its name goes to the
    // caption.
    const QString& currentFile() const { return currentFile_; }
    const RecentFiles& recentFiles() const { return recent_; }

  private:
    enum class FileType { Sequence, Show };
    static FileType typeOf(const QString& path);
    bool openSequenceFile(const QString& path);
    bool openShowFile(const QString& path);
    // A show read whole, or nothing with its message shown.
    std::optional<ShowParse> readShow(const QString& path);
    // What the show holds that a .vlm cannot keep, as a list for the user;
    // empty when a .vlm keeps it all.
    QStringList lostInSequence() const;
    bool saveFile(const QString& path, FileType type);
    void fileUsed(const QString& path);
    // An open of `path` found nothing there: it leaves the recent files.
    void fileMissing(const QString& path);
    ReadResult readSequence(const QString& path);
    void reportUnreadable(const QString& path, const ReadResult& read);
    void appendRecords(std::vector<RecordCells> records);
    void fileError();
    // A transfer failed: its message, with why when the port went away
    // meanwhile (`portLost`), in one box.
    void transferFailed(const QString& message, const QString& portLost);
    static QString fileFilter();
    static QString showFilter();
    static QString openFilter();
    static QString csvFilter();
    // After an upload that moved values to their channels' limits: which
    // channels, and how many values each.
    void reportClamped(const ClampCounts& clamped);

    QWidget& window_;
    Recorder& recorder_;
    SerialLink& link_;
    DialogService& dialogs_;
    RecorderPanel& recorderPanel_;
    ConnectionCommands& connection_;
    // Reads a show's sound file; false, with the reason shown, when it
    // cannot be used.
    std::function<bool(const QString&)> soundUsable_;
    std::function<void()> showRecorderState_;
    std::function<void()> documentChanged_;
    RecentFiles recent_;
    QString currentFile_;
    // The members of the show opened last that this version does not know,
    // written back when it is saved as a show again.
    KeptMembers keptMembers_;
    std::array<KeptMembers, kChannelCount> keptChannelMembers_;
    KeptMembers keptAudioMembers_;
};

}  // namespace velmora
