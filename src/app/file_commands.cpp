#include "app/file_commands.h"

#include <QCoreApplication>
#include <QStringList>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#include "app/connection_commands.h"
#include "app/dialogs.h"
#include "app/eeprom_text.h"
#include "app/file_error_text.h"
#include "app/panels/recorder_panel.h"
#include "recorder/recorder.h"
#include "serial/serial_link.h"
#include "storage/csv_file.h"
#include "storage/eeprom_image.h"
#include "storage/eeprom_transfer.h"
#include "storage/sequence_file.h"

namespace velmora {

namespace {

const QString kSuffix = QStringLiteral("vlm");
const QString kCsvSuffix = QStringLiteral("csv");

QString csvErrorText(const QString& path, const CsvParse& csv) {
    QString why;
    switch (csv.error) {
        case CsvError::None:
            break;
        case CsvError::FieldCount:
            why = QCoreApplication::translate(
                "FileCommands",
                "oczekiwano 9 wartości (8 kanałów i opóźnienia), z numerem rekordu na początku "
                "lub bez niego");
            break;
        case CsvError::NotANumber:
            why = QCoreApplication::translate("FileCommands",
                                              "jedna z wartości nie jest liczbą całkowitą");
            break;
        case CsvError::ValueOutOfRange:
            why = QCoreApplication::translate("FileCommands",
                                              "wartość kanału jest spoza zakresu 0-255");
            break;
        case CsvError::DelayOutOfRange:
            why = QCoreApplication::translate("FileCommands",
                                              "opóźnienie jest spoza zakresu 0-65535");
            break;
        case CsvError::OpenQuote:
            why = QCoreApplication::translate("FileCommands",
                                              "cudzysłów nie jest zamknięty w tym wierszu");
            break;
    }
    return QCoreApplication::translate(
               "FileCommands",
               "Nie można zaimportować pliku %1:\nwiersz %2: %3.\nNic nie zostało zaimportowane.")
        .arg(path, QString::number(csv.line), why);
}

}  // namespace

FileCommands::FileCommands(QWidget& window, Recorder& recorder, SerialLink& link,
                           DialogService& dialogs, RecorderPanel& recorderPanel,
                           ConnectionCommands& connection, std::function<void()> showRecorderState)
    : window_(window),
      recorder_(recorder),
      link_(link),
      dialogs_(dialogs),
      recorderPanel_(recorderPanel),
      connection_(connection),
      showRecorderState_(std::move(showRecorderState)) {}

QString FileCommands::fileFilter() {
    return QCoreApplication::translate("FileCommands", "Pliki Velmora(*.vlm)");
}

void FileCommands::saveSequenceAs() {
    saveAs();
}

bool FileCommands::saveAs() {
    if (recorder_.recordCount() <= 0) {
        dialogs_.message(&window_, QCoreApplication::translate("FileCommands", "Lista jest pusta."),
                         QCoreApplication::translate("FileCommands", "Komunikat"),
                         DialogService::Icon::None, DialogService::Buttons::Ok);
        return false;
    }
    const auto path = dialogs_.saveFileName(&window_, fileFilter(), kSuffix);
    if (!path) return false;
    // The file is written whole or not at all: the old one stays until the
    // new one is safely on disk, or is put back (the box says when it could
    // not be).
    const SaveResult saved = saveSequenceFile(*path, recorder_.table());
    if (!saved.ok) {
        dialogs_.message(&window_, saveFailureText(*path, saved),
                         QCoreApplication::translate("FileCommands", "Błąd"),
                         DialogService::Icon::Error, DialogService::Buttons::Ok);
        return false;
    }
    recorder_.markSaved();
    return true;
}

void FileCommands::openSequence() {
    // The table is emptied only once a file has been chosen and read, so a
    // cancelled dialog, an unreadable file or one too big loses nothing.
    const auto path = dialogs_.openFileName(&window_, fileFilter(), kSuffix);
    if (!path) return;
    ReadResult read = readSequence(*path);
    if (read.tooLarge || (!read.ok && read.records.empty())) {
        if (!read.tooLarge) reportUnreadable(*path, read);
        return;
    }
    // Nothing is asked: undo brings the replaced table back.
    recorder_.replaceRecords(std::move(read.records), StepKind::Open);
    if (read.ok)
        recorder_.markSaved();
    else
        reportUnreadable(*path, read);
}

void FileCommands::addFromFile() {
    const auto path = dialogs_.openFileName(&window_, fileFilter(), kSuffix);
    if (!path) return;
    ReadResult read = readSequence(*path);
    appendRecords(std::move(read.records));
    if (!read.ok && !read.tooLarge) reportUnreadable(*path, read);
}

// A file too big for memory ends like a table that cannot grow.
ReadResult FileCommands::readSequence(const QString& path) {
    ReadResult read;
    try {
        read = readSequenceFile(path);
    } catch (const std::bad_alloc&) {
        read.tooLarge = true;
    } catch (const std::length_error&) {
        read.tooLarge = true;
    }
    if (read.tooLarge) fileError();
    return read;
}

void FileCommands::reportUnreadable(const QString& path, const ReadResult& read) {
    dialogs_.message(&window_, readFailureText(path, read),
                     QCoreApplication::translate("FileCommands", "Błąd"),
                     DialogService::Icon::Error, DialogService::Buttons::Ok);
}

// Records that arrive from a file or the board go behind the last one. They
// are handed over, not copied, so that an empty table can take a big file's
// records as they are.
void FileCommands::appendRecords(std::vector<RecordCells> records) {
    try {
        recorder_.appendRecords(std::move(records));
        return;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    fileError();
    showRecorderState_();
}

// Deliberate: in English, caption and all, and with OK and Cancel that both
// only close it, as the earlier versions showed it.
void FileCommands::fileError() {
    dialogs_.message(&window_,
                     QStringLiteral("Can't perform one of the following file operations: Open, "
                                    "Seek, Read, Close."),
                     QStringLiteral("File Error"), DialogService::Icon::Error,
                     DialogService::Buttons::OkCancel);
}

void FileCommands::uploadToBoard() {
    if (!link_.connected()) return;
    const bool loop = recorderPanel_.loopTicked();
    // The image holds 1638 records and 15-bit delays; say so before anything
    // is written rather than let a cut-down sequence pass for the whole one.
    if (const UploadProblem problem = findUploadProblem(recorder_.table(), loop)) {
        const auto answer =
            dialogs_.message(&window_,
                             uploadProblemText(problem) + QStringLiteral("\n\n") +
                                 QCoreApplication::translate("FileCommands", "Zapisać mimo to?"),
                             QCoreApplication::translate("FileCommands", "Ładuj"),
                             DialogService::Icon::Information, DialogService::Buttons::OkCancel);
        if (answer != DialogService::Answer::Ok) return;
    }
    UploadResult result;
    {
        const auto box = dialogs_.progress(
            &window_, QCoreApplication::translate("FileCommands", "Zapis do pamięci sterownika"));
        result = uploadTable(link_, recorder_.table(), loop, recorder_.channelSettings(),
                             [&box](int done, int total) { box->setProgress(done, total); });
    }
    const QString portLost = connection_.closeGonePort();
    if (result.result == UploadOutcome::WriteFailed) {
        transferFailed(QCoreApplication::translate("FileCommands", "Błąd zapisu danych do EEPROM"),
                       portLost);
        return;
    }
    reportClamped(result.clamped);
    connection_.notifyPortLost(portLost);
}

void FileCommands::reportClamped(const ClampCounts& clamped) {
    QStringList channels;
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (const int count = clamped[std::size_t(ch)])
            channels << QStringLiteral("%1: %2").arg(
                recorder_.channelSettings()[std::size_t(ch)].name, QString::number(count));
    if (channels.isEmpty()) return;
    dialogs_.message(
        &window_,
        QCoreApplication::translate(
            "FileCommands", "Do sterownika zapisano wartości przycięte do granic kanałów: %1.")
            .arg(channels.join(QStringLiteral(", "))),
        QCoreApplication::translate("FileCommands", "Ładuj"), DialogService::Icon::Information,
        DialogService::Buttons::Ok);
}

void FileCommands::transferFailed(const QString& message, const QString& portLost) {
    // Two boxes would open at the same place, one hiding the other.
    dialogs_.message(&window_,
                     portLost.isEmpty() ? message : message + QStringLiteral("\n\n") + portLost,
                     QCoreApplication::translate("FileCommands", "Błąd"),
                     DialogService::Icon::Error, DialogService::Buttons::Ok);
}

void FileCommands::downloadFromBoard() {
    // The download replaces the table, which a running loop walks.
    if (recorder_.editingLocked() || !link_.connected()) return;
    DownloadResult result;
    {
        const auto box = dialogs_.progress(
            &window_, QCoreApplication::translate("FileCommands", "Odczyt pamięci sterownika"));
        // How many pages the image has is known only at its end.
        result = downloadImage(link_, [&box](int done, int) { box->setProgress(done, 0); });
    }
    const QString portLost = connection_.closeGonePort();
    if (!result.ok) {
        // Nothing usable came in: the user's table, possibly unsaved, stays
        // as it was, and so do the loop box and the buttons.
        transferFailed(QCoreApplication::translate("FileCommands", "Błąd odczytu danych z EEPROM"),
                       portLost);
        return;
    }
    connection_.notifyPortLost(portLost);
    recorder_.replaceRecords(std::move(result.records), StepKind::Download, result.loopFlag);
}

QString FileCommands::csvFilter() {
    return QCoreApplication::translate("FileCommands", "Pliki CSV (*.csv);;Wszystkie pliki (*)");
}

void FileCommands::exportCsv() {
    if (recorder_.recordCount() <= 0) {
        dialogs_.message(&window_, QCoreApplication::translate("FileCommands", "Lista jest pusta."),
                         QCoreApplication::translate("FileCommands", "Komunikat"),
                         DialogService::Icon::None, DialogService::Buttons::Ok);
        return;
    }
    const auto path = dialogs_.saveFileName(&window_, csvFilter(), kCsvSuffix);
    if (!path) return;
    // The text is built whole before the file is touched, and written as a
    // .vlm is: the old file stays until the new one is on disk.
    SaveResult saved;
    try {
        saved = saveCsvFile(*path, recorder_.channelSettings(), recorder_.table());
    } catch (const std::bad_alloc&) {
        saved.error = ENOMEM;
    } catch (const std::length_error&) {
        saved.error = ENOMEM;
    }
    if (!saved.ok)
        dialogs_.message(&window_, saveFailureText(*path, saved),
                         QCoreApplication::translate("FileCommands", "Błąd"),
                         DialogService::Icon::Error, DialogService::Buttons::Ok);
}

void FileCommands::importCsv() {
    const auto path = dialogs_.openFileName(&window_, csvFilter(), kCsvSuffix);
    if (!path) return;
    CsvReadResult read;
    try {
        read = readCsvFile(*path);
    } catch (const std::bad_alloc&) {
        read = {};
        read.tooLarge = true;
    } catch (const std::length_error&) {
        read = {};
        read.tooLarge = true;
    }
    if (!read.ok) {
        ReadResult why;
        why.notAPlainFile = read.notAPlainFile;
        why.error = read.tooLarge ? ENOMEM : read.error;
        reportUnreadable(*path, why);
        return;
    }
    if (read.csv.error != CsvError::None) {
        // One bad line and nothing comes in: a table cut short at that line
        // would pass for the whole one.
        dialogs_.message(&window_, csvErrorText(*path, read.csv),
                         QCoreApplication::translate("FileCommands", "Błąd"),
                         DialogService::Icon::Error, DialogService::Buttons::Ok);
        return;
    }
    // Like Open: nothing is asked, undo brings the replaced table back.
    recorder_.replaceRecords(std::move(read.csv.records), StepKind::ImportCsv);
}

}  // namespace velmora
