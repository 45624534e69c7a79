#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

// "O programie": the program's title, its version and the maker's contact
// lines. Created once with the main window, shown modally when asked.
class AboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit AboutBox(QWidget* parent);

    QPushButton* okButton = nullptr;
    QPlainTextEdit* aboutText = nullptr;
    QLabel* iconLabel = nullptr;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();
};

}  // namespace velmora
