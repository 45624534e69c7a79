// The main window's sequence files and the board's memory.
#include <QCheckBox>
#include <new>
#include <stdexcept>

#include "app/eeprom_text.h"
#include "app/file_error_text.h"
#include "app/main_window.h"
#include "app/panels/recorder_panel.h"
#include "storage/eeprom_image.h"
#include "storage/eeprom_transfer.h"
#include "storage/sequence_file.h"

namespace velmora {

namespace {
const QString kSuffix = QStringLiteral("vlm");
}  // namespace

QString MainWindow::fileFilter() {
    return tr("Pliki Velmora(*.vlm)");
}

void MainWindow::saveSequenceAs() {
    saveAs();
}

bool MainWindow::saveAs() {
    if (recorder_.recordCount() <= 0) {
        dialogs_.message(this, tr("Lista jest pusta."), tr("Komunikat"), DialogService::Icon::None,
                         DialogService::Buttons::Ok);
        return false;
    }
    const auto path = dialogs_.saveFileName(this, fileFilter(), kSuffix);
    if (!path) return false;
    // The file is written whole or not at all: the old one stays until the
    // new one is safely on disk, or is put back (the box says when it could
    // not be).
    const SaveResult saved = saveSequenceFile(*path, recorder_.table());
    if (!saved.ok) {
        dialogs_.message(this, saveFailureText(*path, saved), tr("Błąd"),
                         DialogService::Icon::Error, DialogService::Buttons::Ok);
        return false;
    }
    recorder_.markSaved();
    return true;
}

void MainWindow::openSequence() {
    // The table is emptied only once a file has been chosen and read, so a
    // cancelled dialog, an unreadable file or one too big loses nothing.
    const auto path = dialogs_.openFileName(this, fileFilter(), kSuffix);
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

void MainWindow::addFromFile() {
    const auto path = dialogs_.openFileName(this, fileFilter(), kSuffix);
    if (!path) return;
    ReadResult read = readSequence(*path);
    appendRecords(std::move(read.records));
    if (!read.ok && !read.tooLarge) reportUnreadable(*path, read);
}

// A file too big for memory ends like a table that cannot grow.
ReadResult MainWindow::readSequence(const QString& path) {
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

void MainWindow::reportUnreadable(const QString& path, const ReadResult& read) {
    dialogs_.message(this, readFailureText(path, read), tr("Błąd"), DialogService::Icon::Error,
                     DialogService::Buttons::Ok);
}

// Records that arrive from a file or the board go behind the last one. They
// are handed over, not copied, so that an empty table can take a big file's
// records as they are.
void MainWindow::appendRecords(std::vector<RecordCells> records) {
    try {
        recorder_.appendRecords(std::move(records));
        return;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    fileError();
    showRecorderState();
}

// Deliberate: in English, caption and all, and with OK and Cancel that both
// only close it, as the earlier versions showed it.
void MainWindow::fileError() {
    dialogs_.message(this,
                     QStringLiteral("Can't perform one of the following file operations: Open, "
                                    "Seek, Read, Close."),
                     QStringLiteral("File Error"), DialogService::Icon::Error,
                     DialogService::Buttons::OkCancel);
}

void MainWindow::uploadToBoard() {
    if (!link_.connected()) return;
    const bool loop = loopBoxTicked();
    // The image holds 1638 records and 15-bit delays; say so before anything
    // is written rather than let a cut-down sequence pass for the whole one.
    if (const UploadProblem problem = findUploadProblem(recorder_.table(), loop)) {
        const auto answer = dialogs_.message(
            this, uploadProblemText(problem) + QStringLiteral("\n\n") + tr("Zapisać mimo to?"),
            tr("Ładuj"), DialogService::Icon::Information, DialogService::Buttons::OkCancel);
        if (answer != DialogService::Answer::Ok) return;
    }
    UploadResult result;
    {
        const auto box = dialogs_.progress(this, tr("Zapis do pamięci sterownika"));
        result = uploadTable(link_, recorder_.table(), loop,
                             [&box](int done, int total) { box->setProgress(done, total); });
    }
    const QString portLost = closeGonePort();
    if (result.result == UploadOutcome::WriteFailed)
        transferFailed(tr("Błąd zapisu danych do EEPROM"), portLost);
    else
        notifyPortLost(portLost);
}

void MainWindow::transferFailed(const QString& message, const QString& portLost) {
    // Two boxes would open at the same place, one hiding the other.
    dialogs_.message(this,
                     portLost.isEmpty() ? message : message + QStringLiteral("\n\n") + portLost,
                     tr("Błąd"), DialogService::Icon::Error, DialogService::Buttons::Ok);
}

void MainWindow::downloadFromBoard() {
    // The download replaces the table, which a running loop walks.
    if (recorder_.editingLocked() || !link_.connected()) return;
    DownloadResult result;
    {
        const auto box = dialogs_.progress(this, tr("Odczyt pamięci sterownika"));
        // How many pages the image has is known only at its end.
        result = downloadImage(link_, [&box](int done, int) { box->setProgress(done, 0); });
    }
    const QString portLost = closeGonePort();
    if (!result.ok) {
        // Nothing usable came in: the user's table, possibly unsaved, stays
        // as it was, and so do the loop box and the buttons.
        transferFailed(tr("Błąd odczytu danych z EEPROM"), portLost);
        return;
    }
    notifyPortLost(portLost);
    recorder_.replaceRecords(std::move(result.records), StepKind::Download, result.loopFlag);
}

}  // namespace velmora
