// Sequence files and the controller's memory.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <new>
#include <stdexcept>

#include "storage/eeprom_image.h"
#include "storage/eeprom_transfer.h"
#include "app/form1.h"
#include "storage/sequence_file.h"

namespace velmora {

namespace {
const QString kFilter = QStringLiteral("Pliki Velmora(*.vlm)");
const QString kSuffix = QStringLiteral("vlm");
}  // namespace

void TForm1::SaveAsClick() {
    if (grid.recordCount() <= 0) {
        dialogs_.message(this, QStringLiteral("Lista jest pusta."), QStringLiteral("Komunikat"),
                         DialogService::Icon::None, DialogService::Buttons::Ok);
        return;
    }
    const auto path = dialogs_.saveFileName(this, kFilter, kSuffix);
    if (!path) return;
    // The file is written whole or not at all: the old one stays until the
    // new one is safely on disk.
    const SaveResult saved = saveSequenceFile(*path, grid.table());
    if (!saved.ok)
        dialogs_.message(
            this, QStringLiteral("Nie można zapisać pliku %1:\n%2").arg(*path, saved.errorText),
            QStringLiteral("Błąd"), DialogService::Icon::Error, DialogService::Buttons::Ok);
}

void TForm1::OpenClick() {
    // The table is emptied only once a file has been chosen and read, so a
    // cancelled dialog, an unreadable file or one too big loses nothing.
    const auto path = dialogs_.openFileName(this, kFilter, kSuffix);
    if (!path) {
        showRecordCount();
        return;
    }
    ReadResult read = readSequence(*path);
    if (read.tooLarge || (!read.ok && read.records.empty())) {
        if (!read.tooLarge) reportUnreadable(*path, read.errorText);
        showRecordCount();
        return;
    }
    showEmptyTable();
    appendRecords(std::move(read.records));
    if (!read.ok) reportUnreadable(*path, read.errorText);
}

void TForm1::InsertffClick() {
    const auto path = dialogs_.openFileName(this, kFilter, kSuffix);
    if (!path) {
        showRecordCount();
        return;
    }
    ReadResult read = readSequence(*path);
    appendRecords(std::move(read.records));
    if (!read.ok && !read.tooLarge) reportUnreadable(*path, read.errorText);
}

// A file too big for memory ends like a table that cannot grow.
ReadResult TForm1::readSequence(const QString& path) {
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

void TForm1::reportUnreadable(const QString& path, const QString& why) {
    dialogs_.message(this, QStringLiteral("Nie można odczytać pliku %1:\n%2").arg(path, why),
                     QStringLiteral("Błąd"), DialogService::Icon::Error,
                     DialogService::Buttons::Ok);
}

// Records that arrive from a file or the controller go behind the last one.
// They are handed over, not copied, so that an empty table can take a big
// file's records as they are.
void TForm1::appendRecords(std::vector<RecordCells> records) {
    try {
        grid.table().appendRecords(std::move(records));
    } catch (const std::bad_alloc&) {
        fileError();
    } catch (const std::length_error&) {
        fileError();
    }
    // Playback keeps Play, Begin and End off until it ends (its "Plik" menu
    // is off just as long): records added meanwhile are played in this run.
    const bool playing = !File1->menuAction()->isEnabled();
    if (grid.recordCount() > 0 && !playing) setRecorderButtons(true);
    showRecordCount();
}

void TForm1::fileError() {
    dialogs_.message(this,
                     QStringLiteral("Can't perform one of the following file operations: Open, "
                                    "Seek, Read, Close."),
                     QStringLiteral("File Error"), DialogService::Icon::Error,
                     DialogService::Buttons::OkCancel);
}

void TForm1::LadujClick() {
    if (!link.connected()) return;
    const bool loop = PlayLoop->isChecked();
    // The image holds 1638 records and 15-bit delays; say so before anything
    // is written rather than let a cut-down sequence pass for the whole one.
    if (const UploadProblem problem = findUploadProblem(grid.table(), loop)) {
        const auto answer = dialogs_.message(
            this, problem.text + QStringLiteral("\n\nZapisać mimo to?"), QStringLiteral("Ładuj"),
            DialogService::Icon::Information, DialogService::Buttons::OkCancel);
        if (answer != DialogService::Answer::Ok) return;
    }
    UploadResult result;
    {
        const auto box = dialogs_.progress(this, QStringLiteral("Zapis do pamięci sterownika"));
        result = uploadTable(link, pacer_, grid.table(), loop,
                             [&box](int done, int total) { box->setProgress(done, total); });
    }
    portGone();  // if the device went away meanwhile, that is said first
    if (result.result == UploadOutcome::WriteFailed)
        dialogs_.message(this, QStringLiteral("Błąd zapisu danych do EEPROM"),
                         QStringLiteral("Błąd"), DialogService::Icon::Error,
                         DialogService::Buttons::Ok);
}

void TForm1::WczytajClick() {
    if (StopEnabled() || !link.connected()) return;
    DownloadResult result;
    {
        const auto box = dialogs_.progress(this, QStringLiteral("Odczyt pamięci sterownika"));
        // How many pages the image has is known only at its end.
        result = downloadImage(link, pacer_, [&box](int done, int) { box->setProgress(done, 0); });
    }
    portGone();
    if (!result.ok) {
        // Nothing usable came in: the user's table, possibly unsaved, stays
        // as it was, and so do the loop box and the buttons.
        dialogs_.message(this, QStringLiteral("Błąd odczytu danych z EEPROM"),
                         QStringLiteral("Błąd"), DialogService::Icon::Error,
                         DialogService::Buttons::Ok);
        return;
    }
    if (result.loopFlag) PlayLoop->setChecked(*result.loopFlag);
    showEmptyTable();
    appendRecords(std::move(result.records));
}

}  // namespace velmora
