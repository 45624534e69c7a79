#pragma once

#include <QGroupBox>
#include <array>

class QPushButton;

namespace velmora {

// The box under the connection settings: the button that hides and shows
// the recorder panel, and the two buttons that move a sequence between the
// table and the board's memory.
class BoardPanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit BoardPanel(QWidget* parent);

    // The tab order through the panel.
    std::array<QWidget*, 3> tabOrder() const;

    // The transfers work only over an open port.
    void showConnected(bool connected);
    // The recorder panel is shown: the toggle offers to hide it.
    bool recorderShown() const;
    void showRecorderShown(bool shown);

  signals:
    void recorderToggleClicked();
    void downloadClicked();
    void uploadClicked();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // The captions in the language of the day; the toggle's caption is
    // matched against them, so they change with it.
    void retranslate();
    QPushButton* recorderToggleButton_ = nullptr;  // "Ukryj rejestrator" / "Pokaż rejestrator"
    QPushButton* downloadButton_ = nullptr;        // "Wczytaj": board to table
    QPushButton* uploadButton_ = nullptr;          // "Ładuj": table to board
    QString hideCaption_;
    QString showCaption_;
};

}  // namespace velmora
