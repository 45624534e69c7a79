#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "audio/sound_player.h"
#include "audio/sound_summary.h"

class QWidget;

namespace velmora {

class DialogService;
class Recorder;

// The show's sound: attaching and removing it, reading it (on a worker, with
// a progress box when that takes more than a second), a channel generated
// from it, recording along with it, and the player playback follows. The
// window owns it and routes to it.
class SoundCommands : public QObject {
    Q_OBJECT
  public:
    SoundCommands(QWidget& window, Recorder& recorder, DialogService& dialogs);
    SoundCommands(const SoundCommands&) = delete;
    SoundCommands& operator=(const SoundCommands&) = delete;

    // "Dźwięk...": a sound file chosen, read and made the show's soundtrack.
    void attachSound();
    // "Usuń dźwięk".
    void removeSound();
    // "Generuj kanał z dźwięku...": the dialog, its preview on the timeline,
    // and on OK the channel written.
    void generateVoiceChannel();
    // "Nagrywanie z podglądem".
    void setRecordAlong(bool on);

    // The summary of the sound file at `path`, read now or kept from before;
    // null, with the reason shown, when it cannot be read.
    std::shared_ptr<const SoundSummary> loadSound(const QString& path);
    // The current soundtrack's summary, or null.
    std::shared_ptr<const SoundSummary> summary() const { return shown_; }
    SoundPlayer& player() { return player_; }

  signals:
    // The soundtrack to draw (null: none) and where it sits in the show.
    void soundShown(std::shared_ptr<const SoundSummary> sound, std::int64_t offsetMs);
    // A channel generated from the sound, before OK (channel 0: none).
    void voicePreview(int channel, const std::vector<int>& values, int stepTicks);

  private:
    // The recorder's soundtrack changed (a command, undo, a show opened).
    void followSoundtrack();
    SoundDecode decodeWithProgress(const QString& path);
    void reportUnreadable(const QString& path, SoundError error);

    QWidget& window_;
    Recorder& recorder_;
    DialogService& dialogs_;
    SoundPlayer player_;
    // The sounds read last, newest first, so that undo and redo do not read
    // a file again.
    std::list<std::pair<QString, std::shared_ptr<const SoundSummary>>> kept_;
    std::shared_ptr<const SoundSummary> shown_;
    int voiceChannel_ = 1;  // the channel the dialog offers first
    bool noDeviceSaid_ = false;
};

}  // namespace velmora
