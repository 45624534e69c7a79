/*
 * Carries out the sound commands against the Recorder: choosing and decoding a file, attaching or
 * removing it, and writing a voice channel through VoiceChannelDialog. Decoding runs on a worker
 * thread while a progress box is fed. Decoded summaries are cached by path in kept_, most recently
 * used first, up to kKeptSounds. The Recorder's soundtrackChanged drives followSoundtrack, which
 * points the player and the recorder's sound clock at whatever sound is current, or at none.
 */
#include "app/sound_commands.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <atomic>

#include "app/dialogs.h"
#include "app/voice_channel_dialog.h"
#include "recorder/recorder.h"

namespace velmora {

namespace {

// Sounds kept read beside the current one, for undo and redo.
constexpr std::size_t kKeptSounds = 3;

}  // namespace

SoundCommands::SoundCommands(QWidget& window, Recorder& recorder, DialogService& dialogs)
    : window_(window), recorder_(recorder), dialogs_(dialogs) {
    connect(&recorder_, &Recorder::soundtrackChanged, this, &SoundCommands::followSoundtrack);
    // Said once: a show that plays silent every time needs no more telling,
    // and no box may stop a playback that has begun.
    connect(&player_, &SoundPlayer::noDevice, this, [this] {
        // The flag lives as long as this object, so the notice shows at most once however many
        // playbacks find no device.
        if (noDeviceSaid_) return;
        noDeviceSaid_ = true;
        dialogs_.notify(&window_,
                        tr("Nie znaleziono urządzenia dźwiękowego: pokaz gra bez dźwięku."),
                        tr("Komunikat"), DialogService::Icon::Information);
    });
}

void SoundCommands::attachSound() {
    // While editing is locked the command does nothing, not even the file dialog.
    if (recorder_.editingLocked()) return;
    const auto path = dialogs_.openFileName(
        &window_, tr("Pliki dźwiękowe (*.wav *.flac *.ogg *.oga *.mp3)"), QStringLiteral("wav"));
    if (!path) return;
    // Made absolute so that the cache key and the path stored in the show agree.
    const QString absolute = QFileInfo(*path).absoluteFilePath();
    // Decoded before attaching: a failure reports and leaves the show unchanged, and a later
    // loadSound of this path, such as followSoundtrack's, is found in kept_.
    if (!loadSound(absolute)) return;
    recorder_.attachSound({absolute, 0});
}

void SoundCommands::removeSound() {
    recorder_.removeSound();
}

void SoundCommands::setRecordAlong(bool on) {
    recorder_.setRecordAlong(on);
}

std::shared_ptr<const SoundSummary> SoundCommands::loadSound(const QString& path) {
    // A linear search by exact path. A hit is spliced to the front without copying, so the list
    // stays ordered by last use.
    for (auto kept = kept_.begin(); kept != kept_.end(); ++kept)
        if (kept->first == path) {
            kept_.splice(kept_.begin(), kept_, kept);
            return kept_.front().second;
        }
    SoundDecode decoded = decodeWithProgress(path);
    if (decoded.error != SoundError::None) {
        reportUnreadable(path, decoded.error);
        // Null after the error box; callers test the result as a bool.
        return nullptr;
    }
    auto summary = std::make_shared<const SoundSummary>(std::move(decoded.summary));
    kept_.emplace_front(path, summary);
    // A fourth distinct sound pushes out the least recently used one.
    if (kept_.size() > kKeptSounds) kept_.pop_back();
    return summary;
}

SoundDecode SoundCommands::decodeWithProgress(const QString& path) {
    SoundDecode result;
    // Progress in thousandths. It is atomic because the worker writes it and this thread reads it.
    std::atomic<int> permille{0};
    QThread* worker = QThread::create(
        [&] { result = decodeSound(path, [&](double done) { permille = int(done * 1000); }); });
    worker->start();
    // The window keeps drawing meanwhile, but takes no input: no command may
    // start inside the reading. The box shows itself past a second.
    const std::unique_ptr<ProgressBox> box =
        dialogs_.progress(&window_, tr("Odczyt pliku dźwiękowego..."));
    // Each 20 ms timeout updates the box and handles pending non-input events, keeping the window
    // drawn until the worker ends.
    while (!worker->wait(QDeadlineTimer(20))) {
        box->setProgress(permille, 1000);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The thread has finished by now, so deleting it here is in order.
    delete worker;
    return result;
}

void SoundCommands::reportUnreadable(const QString& path, SoundError error) {
    const QString name = QDir::toNativeSeparators(path);
    QString text;
    switch (error) {
        case SoundError::NotSound:
            text = tr("Plik %1 nie jest plikiem dźwiękowym, który program potrafi odczytać "
                      "(WAV, FLAC, OGG/Vorbis, MP3).")
                       .arg(name);
            break;
        case SoundError::Damaged:
            text = tr("Plik dźwiękowy %1 jest uszkodzony lub niepełny.").arg(name);
            break;
        case SoundError::NoAudio:
            text = tr("Plik dźwiękowy %1 nie zawiera dźwięku.").arg(name);
            break;
        case SoundError::NotFound:
        // These share the general text: a missing file, a cancelled read and no error at all.
        case SoundError::Cancelled:
        case SoundError::None:
            text = tr("Nie można odczytać pliku dźwiękowego %1.").arg(name);
            break;
    }
    dialogs_.message(&window_, text, tr("Błąd"), DialogService::Icon::Error,
                     DialogService::Buttons::Ok);
}

void SoundCommands::followSoundtrack() {
    const std::optional<Soundtrack>& sound = recorder_.soundtrack();
    if (!sound) {
        // With no soundtrack everything is cleared and listeners get a null summary at offset 0.
        shown_.reset();
        player_.setSound({}, 0);
        recorder_.setSoundClock(nullptr);
        emit soundShown(nullptr, 0);
        return;
    }
    // Undo of a removal, redo of an attach: read before, kept.
    shown_ = loadSound(sound->path);
    player_.setSound(sound->path, sound->offsetMs);
    recorder_.setSoundClock(&player_);
    emit soundShown(shown_, sound->offsetMs);
}

void SoundCommands::generateVoiceChannel() {
    const std::optional<Soundtrack> sound = recorder_.soundtrack();
    // The soundtrack is copied, not referenced, and a decoded summary is needed for the dialog.
    if (recorder_.editingLocked() || !sound || !shown_) return;
    // voiceChannel_ is the last channel accepted, offered again as the starting choice.
    VoiceChannelDialog dialog(recorder_.channelSettings(), voiceChannel_, shown_, sound->offsetMs,
                              &window_);
    connect(&dialog, &VoiceChannelDialog::previewChanged, this, &SoundCommands::voicePreview);
    dialog.previewNow();
    dialogs_.exec(dialog);
    // The preview is cleared once the dialog closes, accepted or not.
    emit voicePreview(0, {}, 1);
    if (dialog.result() != QDialog::Accepted) return;
    voiceChannel_ = dialog.channel();
    // Written only after the dialog was accepted, with the dialog's channel, values and step
    // ticks.
    recorder_.writeVoiceChannel(dialog.channel(), dialog.values(), dialog.settings().stepTicks);
}

}  // namespace velmora
