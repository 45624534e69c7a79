/*
 * Lays out a grid with one header row and then one row per channel, and keeps each row's widgets
 * in rows_ so that settings() can read them back. Pulses are shown in milliseconds but kept in
 * units of 10 µs: a stored 150 shows as 1.50 and reads back as 150. Unset limits are shown as
 * 0.00, which displays the "unset" text, and read back as no value. Changes to a lowest, highest
 * or home box rerun showProblem. It rebuilds the settings through settings(), checks them with
 * problem(), shows the first problem found and enables OK only when there is none.
 */
#include "app/channel_settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace velmora {

namespace {

// The pulse boxes top out at 2.55 ms, which is 255 units, because a pulse must fit in a frame's
// single byte.
constexpr int kHighestPulse = 255;  // a frame's byte

// A pulse in milliseconds with two decimals, kept in units of 10 us. A box
// that may be left unset shows `unset` at its lowest value, 0.00.
QDoubleSpinBox* pulseBox(QWidget* parent, const QString& objectName, const QString& unset) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(objectName);
    box->setDecimals(2);
    box->setRange(0.0, kHighestPulse / 100.0);
    box->setSingleStep(0.01);
    // The special text replaces 0.00 only. For the home box it is empty, so there 0.00 shows as a
    // plain number and means a real home of 0.
    box->setSpecialValueText(unset);
    box->setAlignment(Qt::AlignRight);
    return box;
}

int unitsOf(const QDoubleSpinBox* box) {
    // Rounding rather than truncating matters because the double can land just below the true
    // value: 1.47 times 100 can come out as 146.99…, which truncation would turn into 146.
    return int(std::lround(box->value() * 100));
}

std::optional<int> optionalUnitsOf(const QDoubleSpinBox* box) {
    const int units = unitsOf(box);
    // A limit of 0 cannot be told apart from no limit: both are read back as unset.
    return units == 0 ? std::nullopt : std::optional<int>(units);
}

}  // namespace

ChannelSettingsDialog::ChannelSettingsDialog(const ChannelSettings& settings, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("channelSettingsDialog"));
    setWindowTitle(tr("Ustawienia kanałów"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const QString headers[] = {tr("Kanał"),
                               tr("Nazwa"),
                               tr("Najniższy [ms]"),
                               tr("Najwyższy [ms]"),
                               tr("Spoczynek [ms]"),
                               tr("Odwrócony"),
                               tr("Największa zmiana\nna 20 ms [ms]")};
    for (int column = 0; column < int(std::size(headers)); ++column) {
        auto* header = new QLabel(headers[column], this);
        header->setAlignment(Qt::AlignCenter);
        grid->addWidget(header, 0, column);
    }
    const QString unset = tr("brak");
    const ChannelSettings usual = defaultChannelSettings();
    for (int i = 0; i < kChannelCount; ++i) {
        const int channel = i + 1;
        const ChannelSetting& setting = settings[std::size_t(i)];
        // Row i of rows_ is channel i + 1 and sits in grid row i + 1, because grid row 0 holds the
        // headers.
        Row& row = rows_[std::size_t(i)];
        auto* number = new QLabel(QString::number(channel), this);
        number->setAlignment(Qt::AlignCenter);
        grid->addWidget(number, channel, 0);

        row.name = new QLineEdit(setting.name, this);
        row.name->setObjectName(QStringLiteral("channelName%1").arg(channel));
        row.name->setMaxLength(ChannelSetting::kNameMaxLength);
        // An empty name field shows the channel's default name as a grey hint, and an empty name
        // also falls back to that default in settings().
        row.name->setPlaceholderText(usual[std::size_t(i)].name);
        row.name->setMinimumWidth(row.name->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 12);
        grid->addWidget(row.name, channel, 1);

        row.lowest = pulseBox(this, QStringLiteral("channelLowest%1").arg(channel), unset);
        // An unset limit is put at 0, which is the box's lowest value and so shows the "brak"
        // text.
        row.lowest->setValue(setting.lowest.value_or(0) / 100.0);
        grid->addWidget(row.lowest, channel, 2);
        row.highest = pulseBox(this, QStringLiteral("channelHighest%1").arg(channel), unset);
        row.highest->setValue(setting.highest.value_or(0) / 100.0);
        grid->addWidget(row.highest, channel, 3);
        row.home = pulseBox(this, QStringLiteral("channelHome%1").arg(channel), QString());
        row.home->setValue(setting.home / 100.0);
        grid->addWidget(row.home, channel, 4);

        row.reversed = new QCheckBox(this);
        row.reversed->setObjectName(QStringLiteral("channelReversed%1").arg(channel));
        row.reversed->setChecked(setting.reversed);
        grid->addWidget(row.reversed, channel, 5, Qt::AlignCenter);

        row.maxStep = pulseBox(this, QStringLiteral("channelMaxStep%1").arg(channel), unset);
        row.maxStep->setValue(setting.maxStep / 100.0);
        grid->addWidget(row.maxStep, channel, 6);

        // Only these three boxes can make problem() fail, so the name, direction and step controls
        // are not watched.
        for (QDoubleSpinBox* box : {row.lowest, row.highest, row.home})
            connect(box, &QDoubleSpinBox::valueChanged, this, &ChannelSettingsDialog::showProblem);
    }

    problemLabel_ = new QLabel(this);
    problemLabel_->setObjectName(QStringLiteral("channelSettingsProblem"));
    QPalette red = problemLabel_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    problemLabel_->setPalette(red);
    // One text line of height is reserved even while the label is empty, so the layout does not
    // grow or shrink when a problem appears or clears.
    problemLabel_->setMinimumHeight(problemLabel_->fontMetrics().height());

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    okButton_->setObjectName(QStringLiteral("channelSettingsOk"));
    okButton_->setDefault(true);
    QPushButton* cancel = buttons->addButton(tr("Anuluj"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("channelSettingsCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(problemLabel_);
    layout->addWidget(buttons);
    // The dialog takes its size from the layout and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Running the check once here gives OK the right state for the settings passed in, before the
    // user changes anything.
    showProblem();
}

ChannelSettings ChannelSettingsDialog::settings() const {
    // Starting from the defaults is what gives a blank name field the channel's default name.
    ChannelSettings settings = defaultChannelSettings();
    for (int i = 0; i < kChannelCount; ++i) {
        const Row& row = rows_[std::size_t(i)];
        ChannelSetting& setting = settings[std::size_t(i)];
        // A name made only of spaces counts as empty. A name that is kept is stored as typed,
        // without trimming.
        if (!row.name->text().trimmed().isEmpty()) setting.name = row.name->text();
        setting.lowest = optionalUnitsOf(row.lowest);
        setting.highest = optionalUnitsOf(row.highest);
        setting.home = unitsOf(row.home);
        setting.reversed = row.reversed->isChecked();
        setting.maxStep = unitsOf(row.maxStep);
    }
    return settings;
}

QString ChannelSettingsDialog::problem() const {
    const ChannelSettings shown = settings();
    for (int i = 0; i < kChannelCount; ++i) {
        const ChannelSetting& setting = shown[std::size_t(i)];
        // The limits are compared only when both are set. Checks run from channel 1 upwards, and
        // the first failure is the one reported.
        if (setting.lowest && setting.highest && *setting.lowest > *setting.highest)
            return tr("Kanał %1: najniższy impuls jest większy niż najwyższy.").arg(i + 1);
        // The home value is checked by the setting's own withinLimits against the limits just read
        // from the same row.
        if (!setting.withinLimits(setting.home))
            return tr("Kanał %1: pozycja spoczynkowa leży poza granicami kanału.").arg(i + 1);
    }
    return {};
}

void ChannelSettingsDialog::showProblem() {
    const QString text = problem();
    problemLabel_->setText(text);
    // OK is enabled exactly when problem() returned an empty text.
    okButton_->setEnabled(text.isEmpty());
}

}  // namespace velmora
