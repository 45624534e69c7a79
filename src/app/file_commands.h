#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "storage/eeprom_image.h"
#include "storage/sequence_file.h"

class QWidget;

namespace velmora {

class ConnectionCommands;
class DialogService;
class Recorder;
class RecorderPanel;
class SerialLink;

// The window's sequence files and the board's memory: save, open and add
// from a file, export and import spreadsheet text, upload the table to the
// board and download it back. The window owns it and routes to it.
class FileCommands {
  public:
    FileCommands(QWidget& window, Recorder& recorder, SerialLink& link, DialogService& dialogs,
                 RecorderPanel& recorderPanel, ConnectionCommands& connection,
                 std::function<void()> showRecorderState);
    FileCommands(const FileCommands&) = delete;
    FileCommands& operator=(const FileCommands&) = delete;

    void saveSequenceAs();
    void openSequence();
    void addFromFile();
    void uploadToBoard();
    void downloadFromBoard();
    // The records as a spreadsheet's text, and a spreadsheet's records in
    // place of the table's.
    void exportCsv();
    void importCsv();
    // The same as saveSequenceAs(), for closing: true once the file is written.
    bool saveAs();

  private:
    ReadResult readSequence(const QString& path);
    void reportUnreadable(const QString& path, const ReadResult& read);
    void appendRecords(std::vector<RecordCells> records);
    void fileError();
    // A transfer failed: its message, with why when the port went away
    // meanwhile (`portLost`), in one box.
    void transferFailed(const QString& message, const QString& portLost);
    static QString fileFilter();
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
    std::function<void()> showRecorderState_;
};

}  // namespace velmora
