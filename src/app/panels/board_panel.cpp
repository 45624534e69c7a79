/*
 * Builds the box of three buttons and passes their clicks on as the panel's own signals. It keeps
 * the recorder toggle's caption in the current language. That caption is also the only record of
 * whether the recorder is shown, so retranslate must read the old state before it replaces the
 * captions.
 */
#include "app/panels/board_panel.h"

#include <QEvent>
#include <QPushButton>

#include "app/widgets/placement.h"

namespace velmora {

BoardPanel::BoardPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("boardPanel"));
    recorderToggleButton_ =
        placeButton(this, QStringLiteral("recorderToggleButton"), QString(), 10, 12, 113, 29);
    downloadButton_ = placeButton(this, QStringLiteral("downloadButton"), QString(), 8, 48, 57, 25);
    uploadButton_ = placeButton(this, QStringLiteral("uploadButton"), QString(), 72, 48, 51, 23);
    // On this first call hideCaption_ is still empty, so the toggle starts as "Ukryj rejestrator".
    // The transfer buttons then start disabled until a port opens.
    retranslate();
    showConnected(false);
    connect(recorderToggleButton_, &QPushButton::clicked, this, &BoardPanel::recorderToggleClicked);
    connect(downloadButton_, &QPushButton::clicked, this, &BoardPanel::downloadClicked);
    connect(uploadButton_, &QPushButton::clicked, this, &BoardPanel::uploadClicked);
}

std::array<QWidget*, 3> BoardPanel::tabOrder() const {
    return {recorderToggleButton_, downloadButton_, uploadButton_};
}

void BoardPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QGroupBox::changeEvent(event);
}

void BoardPanel::retranslate() {
    // Read before the captions change. An empty hideCaption_ marks the first call, which counts as
    // shown. Later, the old caption is matched against the old text, so a switch of language keeps
    // the state.
    const bool shown = hideCaption_.isEmpty() || recorderShown();
    hideCaption_ = tr("Ukryj rejestrator");
    showCaption_ = tr("Pokaż rejestrator");
    showRecorderShown(shown);
    downloadButton_->setText(tr("Wczytaj"));
    uploadButton_->setText(tr("Ładuj"));
}

void BoardPanel::showConnected(bool connected) {
    uploadButton_->setEnabled(connected);
    downloadButton_->setEnabled(connected);
}

bool BoardPanel::recorderShown() const {
    // Deliberate: the caption is the only record of whether the recorder
    // panel is shown.
    return recorderToggleButton_->text() == hideCaption_;
}

void BoardPanel::showRecorderShown(bool shown) {
    recorderToggleButton_->setText(shown ? hideCaption_ : showCaption_);
}

}  // namespace velmora
