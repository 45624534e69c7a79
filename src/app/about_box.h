#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

// The About box: title, version and the maker's contact lines.
class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent);

    QPushButton* Button1;
    QPlainTextEdit* Memo1;
    QLabel* Image1;
};

// The program's own icon, 32 x 32.
QPixmap programIcon();

}  // namespace velmora
