#include "app/file_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/connection_commands.h"
#include "app/dialogs.h"
#include "app/eeprom_text.h"
#include "app/file_error_text.h"
#include "app/panels/recorder_panel.h"
#include "app/show_error_text.h"
#include "recorder/recorder.h"
#include "recorder/transitions.h"
#include "serial/serial_link.h"
#include "storage/csv_file.h"
#include "storage/eeprom_image.h"
#include "storage/eeprom_transfer.h"
#include "storage/sequence_file.h"

namespace velmora {

namespace {

const QString kSuffix = QStringLiteral("vlm");
const QString kShowSuffix = QStringLiteral("vshow");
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
                           ConnectionCommands& connection,
                           std::function<bool(const QString&)> soundUsable,
                           std::function<void()> showRecorderState, SettingsOpener openSettings,
                           std::function<void()> documentChanged)
    : window_(window),
      recorder_(recorder),
      link_(link),
      dialogs_(dialogs),
      recorderPanel_(recorderPanel),
      connection_(connection),
      soundUsable_(std::move(soundUsable)),
      showRecorderState_(std::move(showRecorderState)),
      documentChanged_(std::move(documentChanged)),
      recent_(std::move(openSettings)) {}

QString FileCommands::fileFilter() {
    return QCoreApplication::translate("FileCommands", "Pliki Velmora(*.vlm)");
}

QString FileCommands::showFilter() {
    return QCoreApplication::translate("FileCommands", "Pokazy Velmora (*.vshow)");
}

QString FileCommands::openFilter() {
    return QCoreApplication::translate("FileCommands", "Pliki i pokazy Velmora (*.vlm *.vshow)") +
           QStringLiteral(";;") + fileFilter() + QStringLiteral(";;") + showFilter();
}

// Anything not named a show is read as a sequence, as every file was before
// shows existed.
FileCommands::FileType FileCommands::typeOf(const QString& path) {
    return QFileInfo(path).suffix().compare(kShowSuffix, Qt::CaseInsensitive) == 0
               ? FileType::Show
               : FileType::Sequence;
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
    // A .vlm stays the first choice while it keeps everything, so that a
    // user who never sets a channel up saves as before.
    const QStringList lost = lostInSequence();
    const std::vector<DialogService::FileType> types{{fileFilter(), kSuffix},
                                                     {showFilter(), kShowSuffix}};
    const auto choice = dialogs_.saveFileChoice(&window_, types, lost.isEmpty() ? 0 : 1);
    if (!choice) return false;
    // A name that says its type wins over the filter left chosen.
    const QString suffix = QFileInfo(choice->path).suffix();
    FileType type = choice->type == 1 ? FileType::Show : FileType::Sequence;
    if (suffix.compare(kShowSuffix, Qt::CaseInsensitive) == 0) type = FileType::Show;
    if (suffix.compare(kSuffix, Qt::CaseInsensitive) == 0) type = FileType::Sequence;
    if (type == FileType::Sequence && !lost.isEmpty()) {
        const QString text = QCoreApplication::translate(
                                 "FileCommands", "Plik .vlm zachowa tylko rekordy. Nie zachowa:") +
                             QStringLiteral("\n- ") + lost.join(QStringLiteral("\n- ")) +
                             QStringLiteral("\n\n") +
                             QCoreApplication::translate("FileCommands", "Zapisać mimo to?");
        if (dialogs_.message(&window_, text,
                             QCoreApplication::translate("FileCommands", "Zapisz Jako"),
                             DialogService::Icon::Information,
                             DialogService::Buttons::YesNo) != DialogService::Answer::Yes)
            return false;
    }
    return saveFile(choice->path, type);
}

QStringList FileCommands::lostInSequence() const {
    const ChannelSettings& now = recorder_.channelSettings();
    const ChannelSettings defaults = defaultChannelSettings();
    auto any = [&](auto differs) {
        for (std::size_t ch = 0; ch < now.size(); ++ch)
            if (differs(now[ch], defaults[ch])) return true;
        return false;
    };
    QStringList lost;
    if (any([](const ChannelSetting& a, const ChannelSetting& b) { return a.name != b.name; }))
        lost << QCoreApplication::translate("FileCommands", "nazw kanałów");
    if (any([](const ChannelSetting& a, const ChannelSetting& b) {
            return a.lowest != b.lowest || a.highest != b.highest;
        }))
        lost << QCoreApplication::translate("FileCommands", "granic impulsów");
    if (any([](const ChannelSetting& a, const ChannelSetting& b) { return a.home != b.home; }))
        lost << QCoreApplication::translate("FileCommands", "pozycji spoczynkowych");
    if (any([](const ChannelSetting& a, const ChannelSetting& b) {
            return a.reversed != b.reversed;
        }))
        lost << QCoreApplication::translate("FileCommands", "odwróconych kierunków");
    if (any([](const ChannelSetting& a, const ChannelSetting& b) {
            return a.maxStep != b.maxStep;
        }))
        lost << QCoreApplication::translate("FileCommands", "największych zmian na ramkę");
    const RecordTable& table = recorder_.table();
    for (int row = 1; row <= table.recordCount(); ++row)
        if (table.transition(row) != Transition::Jump) {
            lost << QCoreApplication::translate("FileCommands", "przejść między rekordami");
            break;
        }
    if (recorder_.soundtrack()) lost << QCoreApplication::translate("FileCommands", "dźwięku");
    bool kept = !keptMembers_.empty() || !keptAudioMembers_.empty();
    for (const KeptMembers& members : keptChannelMembers_) kept = kept || !members.empty();
    if (kept)
        lost << QCoreApplication::translate(
            "FileCommands", "danych pokazu zapisanych przez nowszą wersję programu");
    return lost;
}

bool FileCommands::saveFile(const QString& path, FileType type) {
    // The file is written whole or not at all: the old one stays until the
    // new one is safely on disk, or is put back (the box says when it could
    // not be).
    SaveResult saved;
    if (type == FileType::Show) {
        ShowSettings settings;
        settings.loop = recorderPanel_.loopTicked();
        settings.channels = recorder_.channelSettings();
        settings.keptMembers = keptMembers_;
        settings.keptChannelMembers = keptChannelMembers_;
        // The sound file is named from the show's folder, so that the two
        // can move together.
        if (const std::optional<Soundtrack>& sound = recorder_.soundtrack())
            settings.audio =
                ShowAudio{QDir(QFileInfo(path).absolutePath()).relativeFilePath(sound->path),
                          sound->offsetMs, keptAudioMembers_};
        saved = saveShowFile(path, settings, recorder_.table());
    } else {
        saved = saveSequenceFile(path, recorder_.table());
    }
    if (!saved.ok) {
        dialogs_.message(&window_, saveFailureText(path, saved),
                         QCoreApplication::translate("FileCommands", "Błąd"),
                         DialogService::Icon::Error, DialogService::Buttons::Ok);
        return false;
    }
    recorder_.markSaved();
    fileUsed(path);
    return true;
}

void FileCommands::fileUsed(const QString& path) {
    currentFile_ = QFileInfo(path).absoluteFilePath();
    recent_.add(path);
    documentChanged_();
}

void FileCommands::fileMissing(const QString& path) {
    if (QFileInfo::exists(path)) return;
    recent_.remove(path);
    documentChanged_();
}

void FileCommands::openSequence() {
    // The table is emptied only once a file has been chosen and read, so a
    // cancelled dialog, an unreadable file or one too big loses nothing.
    const auto path = dialogs_.openFileName(&window_, openFilter(), kSuffix);
    if (!path) return;
    openFile(*path);
}

bool FileCommands::openFile(const QString& path) {
    return typeOf(path) == FileType::Show ? openShowFile(path) : openSequenceFile(path);
}

bool FileCommands::openSequenceFile(const QString& path) {
    ReadResult read = readSequence(path);
    if (read.tooLarge || (!read.ok && read.records.empty())) {
        if (!read.tooLarge) {
            reportUnreadable(path, read);
            fileMissing(path);
        }
        return false;
    }
    // Nothing is asked: undo brings the replaced table back. The channels'
    // settings stay: they belong to the servos, which a .vlm does not name.
    recorder_.replaceRecords(std::move(read.records), StepKind::Open);
    keptMembers_.clear();
    for (KeptMembers& members : keptChannelMembers_) members.clear();
    if (read.ok) recorder_.markSaved();
    fileUsed(path);
    if (!read.ok) reportUnreadable(path, read);
    return true;
}

bool FileCommands::openShowFile(const QString& path) {
    std::optional<ShowParse> show = readShow(path);
    if (!show) return false;
    // A sound file that is not there, or cannot be read, is said once; the
    // show opens without it.
    std::optional<Soundtrack> sound;
    keptAudioMembers_.clear();
    if (const std::optional<ShowAudio>& audio = show->settings.audio) {
        const QString soundPath =
            QFileInfo(QDir(QFileInfo(path).absolutePath()), audio->file).absoluteFilePath();
        if (!QFileInfo::exists(soundPath)) {
            dialogs_.message(
                &window_,
                QCoreApplication::translate("FileCommands",
                                            "Nie znaleziono pliku dźwiękowego pokazu:\n%1\n\nPokaz "
                                            "otwarto bez dźwięku.")
                    .arg(QDir::toNativeSeparators(soundPath)),
                QCoreApplication::translate("FileCommands", "Komunikat"),
                DialogService::Icon::Information, DialogService::Buttons::Ok);
        } else if (soundUsable_(soundPath)) {
            sound = Soundtrack{soundPath, audio->offsetMs};
            keptAudioMembers_ = audio->keptMembers;
        }
    }
    // Records, loop, settings and sound as one step, which undo takes back
    // whole.
    recorder_.replaceRecords(std::move(show->records), StepKind::Open, show->settings.loop,
                             show->settings.channels, sound);
    keptMembers_ = std::move(show->settings.keptMembers);
    keptChannelMembers_ = std::move(show->settings.keptChannelMembers);
    recorder_.markSaved();
    fileUsed(path);
    return true;
}

std::optional<ShowParse> FileCommands::readShow(const QString& path) {
    ShowReadResult read;
    try {
        read = readShowFile(path);
    } catch (const std::bad_alloc&) {
        read.tooLarge = true;
    } catch (const std::length_error&) {
        read.tooLarge = true;
    }
    if (read.tooLarge) {
        fileError();
        return std::nullopt;
    }
    if (!read.ok) {
        ReadResult failed;
        failed.notAPlainFile = read.notAPlainFile;
        failed.error = read.error;
        reportUnreadable(path, failed);
        fileMissing(path);
        return std::nullopt;
    }
    if (read.show.error != ShowError::None) {
        dialogs_.message(&window_, showErrorText(path, read.show),
                         QCoreApplication::translate("FileCommands", "Błąd"),
                         DialogService::Icon::Error, DialogService::Buttons::Ok);
        return std::nullopt;
    }
    return std::move(read.show);
}

void FileCommands::addFromFile() {
    const auto path = dialogs_.openFileName(&window_, openFilter(), kSuffix);
    if (!path) return;
    // Of a show only its records come: the table keeps its channels' settings
    // and loop.
    if (typeOf(*path) == FileType::Show) {
        if (std::optional<ShowParse> show = readShow(*path))
            appendRecords(std::move(show->records));
        return;
    }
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
    const ChannelSettings& channels = recorder_.channelSettings();
    // The board plays its records one after another, each held for its
    // delay: the motion in between goes only as records of its own, which
    // the user may rather not spend the memory on.
    const RecordTable& table = recorder_.table();
    // A copy: the questions below wait in event loops of their own.
    const std::vector<RecordCells> records(table.records().begin(), table.records().end());
    std::optional<RecordTable> smooth;
    int stepTicks = 1;
    if (hasSmoothMotion(records, channels)) {
        const auto answer = dialogs_.message(
            &window_,
            QCoreApplication::translate("FileCommands",
                                        "Zapisać płynne przejścia do sterownika jako rekordy "
                                        "pośrednie? (%1 z %2 rekordów)")
                .arg(inBetweenRecordCount(records, loop, channels))
                .arg(kImageRecordCapacity),
            QCoreApplication::translate("FileCommands", "Ładuj"), DialogService::Icon::Information,
            DialogService::Buttons::YesNoCancel);
        if (answer != DialogService::Answer::Yes && answer != DialogService::Answer::No) return;
        if (answer == DialogService::Answer::Yes) {
            SmoothUpload upload = smoothUploadRecords(records, loop, channels);
            // Nothing fits only when the records themselves do not: the
            // upload goes on as the records are, which says so below.
            if (upload.stepTicks > 0) {
                smooth.emplace();
                smooth->appendRecords(std::move(upload.records));
                stepTicks = upload.stepTicks;
            }
        }
    }
    const RecordTable& written = smooth ? *smooth : table;
    // The image holds 1638 records and 15-bit delays; say so before anything
    // is written rather than let a cut-down sequence pass for the whole one.
    if (const UploadProblem problem = findUploadProblem(written, loop)) {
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
        result = uploadTable(link_, written, loop, channels,
                             [&box](int done, int total) { box->setProgress(done, total); });
    }
    const QString portLost = connection_.closeGonePort();
    if (result.result == UploadOutcome::WriteFailed) {
        transferFailed(QCoreApplication::translate("FileCommands", "Błąd zapisu danych do EEPROM"),
                       portLost);
        return;
    }
    // The in-between records are already within the limits; what the user
    // learns is which of the table's own values the board got as a limit.
    // The table fits whenever its in-between records do, so all of it counts.
    reportClamped(smooth ? planUpload(table, loop, channels).clamped : result.clamped);
    if (stepTicks > 1)
        dialogs_.message(
            &window_,
            QCoreApplication::translate("FileCommands",
                                        "Przejścia zapisano co %1 ms (%2 × 20 ms), bo co 20 ms "
                                        "nie zmieściłyby się w pamięci sterownika.")
                .arg(stepTicks * 20)
                .arg(stepTicks),
            QCoreApplication::translate("FileCommands", "Ładuj"), DialogService::Icon::Information,
            DialogService::Buttons::Ok);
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
