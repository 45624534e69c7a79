#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "audio/sound_summary.h"
#include "audio/voice_channel.h"
#include "core/channel_settings.h"

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace velmora {

// "Generuj kanał z dźwięku": which channel follows the soundtrack's
// loudness, the pulses at silence and at full loudness (milliseconds, two
// decimals), the noise gate, attack and release, and the step in ticks.
// Every change says what the channel would become, for the timeline to
// preview before OK.
class VoiceChannelDialog : public QDialog {
    Q_OBJECT
  public:
    // `channel` is offered first (1..8).
    VoiceChannelDialog(const ChannelSettings& channels, int channel,
                       std::shared_ptr<const SoundSummary> sound, std::int64_t offsetMs,
                       QWidget* parent);

    int channel() const;
    VoiceChannelSettings settings() const;
    // The channel's values, one per step, for the settings shown.
    std::vector<int> values() const;
    // Says what the channel would become for the settings shown, as every
    // change does.
    void previewNow();

  signals:
    void previewChanged(int channel, const std::vector<int>& values, int stepTicks);

  private:
    void changed();

    ChannelSettings channels_;
    std::shared_ptr<const SoundSummary> sound_;
    std::int64_t offsetMs_;
    QComboBox* channel_ = nullptr;
    QDoubleSpinBox* silence_ = nullptr;
    QDoubleSpinBox* full_ = nullptr;
    QDoubleSpinBox* gate_ = nullptr;
    QSpinBox* attack_ = nullptr;
    QSpinBox* release_ = nullptr;
    QSpinBox* step_ = nullptr;
};

}  // namespace velmora
