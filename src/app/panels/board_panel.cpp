#include "app/panels/board_panel.h"

#include <QEvent>
#include <QPushButton>

#include "app/widgets/placement.h"

namespace velmora {

BoardPanel::BoardPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("boardPanel"));
    recorderToggleButton =
        placeButton(this, QStringLiteral("recorderToggleButton"), QString(), 10, 12, 113, 29);
    downloadButton = placeButton(this, QStringLiteral("downloadButton"), QString(), 8, 48, 57, 25);
    uploadButton = placeButton(this, QStringLiteral("uploadButton"), QString(), 72, 48, 51, 23);
    retranslate();
    showConnected(false);
}

void BoardPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QGroupBox::changeEvent(event);
}

void BoardPanel::retranslate() {
    const bool shown = hideCaption_.isEmpty() || recorderShown();
    hideCaption_ = tr("Ukryj rejestrator");
    showCaption_ = tr("Pokaż rejestrator");
    showRecorderShown(shown);
    downloadButton->setText(tr("Wczytaj"));
    uploadButton->setText(tr("Ładuj"));
}

void BoardPanel::showConnected(bool connected) {
    uploadButton->setEnabled(connected);
    downloadButton->setEnabled(connected);
}

bool BoardPanel::recorderShown() const {
    // Deliberate: the caption is the only record of whether the recorder
    // panel is shown.
    return recorderToggleButton->text() == hideCaption_;
}

void BoardPanel::showRecorderShown(bool shown) {
    recorderToggleButton->setText(shown ? hideCaption_ : showCaption_);
}

}  // namespace velmora
