/*
 * Builds the form for generating a channel from the soundtrack and turns its fields into
 * `VoiceChannelSettings` and the channel's values. Pulses are shown in milliseconds but kept in
 * hundredths of one, and `settings` converts them back with rounding. Choosing a channel first
 * resets both pulse boxes from that channel's home and upper limit, then every field change emits
 * `previewChanged`. Values come from `voiceChannelValues` on the stored sound and offset, and are
 * empty when there is no sound.
 */
#include "app/voice_channel_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The pulse boxes stop at 2.55 ms because a pulse has to fit in one byte.
constexpr int kHighestPulse = 255;  // a frame's byte
// Without limits a jaw opens from its home by half a millisecond.
constexpr int kDefaultOpening = 50;
// Stands in for a channel's upper limit when it has none: the pulse of the slider's smallest
// position, the one drawn at its top.
constexpr int kDefaultHighest = valueOfPosition(kSliderMinPosition);

// `units` are hundredths of a millisecond: 50 shows as 0.50 ms, and the range runs from 0.00 to
// 2.55 ms.
QDoubleSpinBox* pulseBox(QWidget* parent, const QString& objectName, int units) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(objectName);
    box->setDecimals(2);
    box->setRange(0.0, kHighestPulse / 100.0);
    box->setSingleStep(0.01);
    box->setSuffix(QStringLiteral(" ms"));
    box->setValue(units / 100.0);
    return box;
}

QSpinBox* wholeBox(QWidget* parent, const QString& objectName, int lowest, int highest, int value,
                   const QString& suffix) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(objectName);
    box->setRange(lowest, highest);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

}  // namespace

VoiceChannelDialog::VoiceChannelDialog(const ChannelSettings& channels, int channel,
                                       std::shared_ptr<const SoundSummary> sound,
                                       std::int64_t offsetMs, QWidget* parent)
    : QDialog(parent), channels_(channels), sound_(std::move(sound)), offsetMs_(offsetMs) {
    setObjectName(QStringLiteral("voiceChannelDialog"));
    setWindowTitle(tr("Generuj kanał z dźwięku"));
    auto* form = new QFormLayout;
    channel_ = new QComboBox(this);
    channel_->setObjectName(QStringLiteral("voiceChannel"));
    // Item index ch - 1 stands for channel ch, which `channel()` relies on. A channel whose name
    // is still its own label shows "CH3"; a renamed one shows "CH3 (name)".
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const QString& name = channels_[std::size_t(ch - 1)].name;
        const QString own = QStringLiteral("CH%1").arg(ch);
        channel_->addItem(name == own ? own : QStringLiteral("%1 (%2)").arg(own, name));
    }
    // An offered channel outside 1..8 is clamped, so 0 opens on CH1 and 9 on CH8.
    channel_->setCurrentIndex(std::clamp(channel, 1, kChannelCount) - 1);
    form->addRow(tr("Kanał"), channel_);

    const VoiceChannelSettings usual;
    // Both pulse boxes start at 0 only until `pulsesOfChannel` fills them from the chosen channel
    // below.
    silence_ = pulseBox(this, QStringLiteral("voiceSilence"), 0);
    full_ = pulseBox(this, QStringLiteral("voiceFull"), 0);
    form->addRow(tr("Impuls przy ciszy"), silence_);
    form->addRow(tr("Impuls przy pełnej głośności"), full_);
    gate_ = new QDoubleSpinBox(this);
    gate_->setObjectName(QStringLiteral("voiceGate"));
    gate_->setDecimals(0);
    gate_->setRange(-90, 0);
    gate_->setSuffix(QStringLiteral(" dB"));
    gate_->setValue(usual.gateDb);
    form->addRow(tr("Bramka szumów"), gate_);
    attack_ = wholeBox(this, QStringLiteral("voiceAttack"), 0, 2000, usual.attackMs,
                       QStringLiteral(" ms"));
    form->addRow(tr("Narastanie"), attack_);
    release_ = wholeBox(this, QStringLiteral("voiceRelease"), 0, 2000, usual.releaseMs,
                        QStringLiteral(" ms"));
    form->addRow(tr("Opadanie"), release_);
    // The step counts 20 ms ticks, from 1 to 50, which is 20 ms to 1 s.
    step_ = wholeBox(this, QStringLiteral("voiceStep"), 1, 50, usual.stepTicks,
                     QStringLiteral(" × 20 ms"));
    form->addRow(tr("Krok"), step_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The pulses follow the channel chosen: its home at silence, opening by
    // half a millisecond within its limits.
    auto pulsesOfChannel = [this] {
        const ChannelSetting& setting = channels_[std::size_t(channel_->currentIndex())];
        const int silence = setting.home;
        const int highest = setting.highest.value_or(kDefaultHighest);
        silence_->setValue(silence / 100.0);
        // Example: home 150 with highest 180 gives 1.50 ms at silence and min(200, 180) = 1.80 ms
        // at full loudness; with no highest, `kDefaultHighest` caps it.
        full_->setValue(std::min(silence + kDefaultOpening, highest) / 100.0);
    };
    // Runs before any `changed` connection exists, so building the dialog emits no preview;
    // `previewNow` gives the first one.
    pulsesOfChannel();
    // Connected before the `changed` hookup, so on a channel switch the pulses are reset first and
    // the last preview already uses them; the resets emit previews of their own as well.
    connect(channel_, &QComboBox::currentIndexChanged, this, pulsesOfChannel);
    connect(channel_, &QComboBox::currentIndexChanged, this, &VoiceChannelDialog::changed);
    for (QDoubleSpinBox* box : {silence_, full_, gate_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &VoiceChannelDialog::changed);
    for (QSpinBox* box : {attack_, release_, step_})
        connect(box, &QSpinBox::valueChanged, this, &VoiceChannelDialog::changed);
}

int VoiceChannelDialog::channel() const {
    return channel_->currentIndex() + 1;
}

VoiceChannelSettings VoiceChannelDialog::settings() const {
    VoiceChannelSettings settings;
    // Rounds instead of truncating: 0.29 * 100 is 28.999... in floating point and would otherwise
    // become 28.
    settings.silenceValue = int(std::lround(silence_->value() * 100));
    settings.fullValue = int(std::lround(full_->value() * 100));
    settings.gateDb = gate_->value();
    settings.attackMs = attack_->value();
    settings.releaseMs = release_->value();
    settings.stepTicks = step_->value();
    return settings;
}

std::vector<int> VoiceChannelDialog::values() const {
    // Without a sound there is nothing to follow, so the preview is an empty list.
    if (!sound_) return {};
    return voiceChannelValues(*sound_, offsetMs_, settings());
}

void VoiceChannelDialog::previewNow() {
    changed();
}

void VoiceChannelDialog::changed() {
    emit previewChanged(channel(), values(), step_->value());
}

}  // namespace velmora
