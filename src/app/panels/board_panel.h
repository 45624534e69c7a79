#pragma once

#include <QGroupBox>

class QPushButton;

namespace velmora {

// The box under the connection settings: the button that hides and shows
// the recorder panel, and the two buttons that move a sequence between the
// table and the board's memory.
class BoardPanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit BoardPanel(QWidget* parent);

    QPushButton* recorderToggleButton = nullptr;  // "Ukryj rejestrator" / "Pokaż rejestrator"
    QPushButton* downloadButton = nullptr;        // "Wczytaj": board to table
    QPushButton* uploadButton = nullptr;          // "Ładuj": table to board

    // The transfers work only over an open port.
    void showConnected(bool connected);
    // The recorder panel is shown: the toggle offers to hide it.
    bool recorderShown() const;
    void showRecorderShown(bool shown);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // The captions in the language of the day; the toggle's caption is
    // matched against them, so they change with it.
    void retranslate();
    QString hideCaption_;
    QString showCaption_;
};

}  // namespace velmora
