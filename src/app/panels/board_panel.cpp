#include "app/panels/board_panel.h"

#include <QPushButton>

#include "app/widgets/placement.h"

namespace velmora {

namespace {
const QString kHideRecorder = QStringLiteral("Ukryj rejestrator");
const QString kShowRecorder = QStringLiteral("Pokaż rejestrator");
}  // namespace

BoardPanel::BoardPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("boardPanel"));
    recorderToggleButton =
        placeButton(this, QStringLiteral("recorderToggleButton"), kHideRecorder, 10, 12, 113, 29);
    downloadButton = placeButton(this, QStringLiteral("downloadButton"), QStringLiteral("Wczytaj"),
                                 8, 48, 57, 25);
    uploadButton =
        placeButton(this, QStringLiteral("uploadButton"), QStringLiteral("Ładuj"), 72, 48, 51, 23);
    showConnected(false);
}

void BoardPanel::showConnected(bool connected) {
    uploadButton->setEnabled(connected);
    downloadButton->setEnabled(connected);
}

bool BoardPanel::recorderShown() const {
    // Deliberate: the caption is the only record of whether the recorder
    // panel is shown.
    return recorderToggleButton->text() == kHideRecorder;
}

void BoardPanel::showRecorderShown(bool shown) {
    recorderToggleButton->setText(shown ? kHideRecorder : kShowRecorder);
}

}  // namespace velmora
