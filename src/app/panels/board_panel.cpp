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
    recorderToggleButton_ =
        placeButton(this, QStringLiteral("recorderToggleButton"), kHideRecorder, 10, 12, 113, 29);
    downloadButton_ = placeButton(this, QStringLiteral("downloadButton"), QStringLiteral("Wczytaj"),
                                  8, 48, 57, 25);
    uploadButton_ =
        placeButton(this, QStringLiteral("uploadButton"), QStringLiteral("Ładuj"), 72, 48, 51, 23);
    showConnected(false);
    connect(recorderToggleButton_, &QPushButton::clicked, this, &BoardPanel::recorderToggleClicked);
    connect(downloadButton_, &QPushButton::clicked, this, &BoardPanel::downloadClicked);
    connect(uploadButton_, &QPushButton::clicked, this, &BoardPanel::uploadClicked);
}

std::array<QWidget*, 3> BoardPanel::tabOrder() const {
    return {recorderToggleButton_, downloadButton_, uploadButton_};
}

void BoardPanel::showConnected(bool connected) {
    uploadButton_->setEnabled(connected);
    downloadButton_->setEnabled(connected);
}

bool BoardPanel::recorderShown() const {
    // Deliberate: the caption is the only record of whether the recorder
    // panel is shown.
    return recorderToggleButton_->text() == kHideRecorder;
}

void BoardPanel::showRecorderShown(bool shown) {
    recorderToggleButton_->setText(shown ? kHideRecorder : kShowRecorder);
}

}  // namespace velmora
