#pragma once

#include <QMainWindow>
#include <QTime>
#include <array>
#include <functional>
#include <memory>

#include "serial/byte_port.h"
#include "app/dialogs.h"
#include "core/pacer.h"
#include "serial/port_names.h"
#include "recorder/record_grid.h"
#include "storage/sequence_file.h"
#include "serial/serial_link.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace velmora {

class PortRadio;
class RecordTableModel;
class SpinEdit;
class StringGrid;
class TAboutBox;
class TrackBar;

// What the window needs from the outside world; tests pass fakes.
struct FormServices {
    Pacer* pacer = nullptr;
    DialogService* dialogs = nullptr;
    PortOpener openPort;
    PortNames portNames;
    std::function<QTime()> timeOfDay = [] { return QTime::currentTime(); };
};

// The main window. Every operation of the program is one of its handlers.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(FormServices services);
    ~TForm1() override;

    // Handlers, named after their control and event.
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void ExitClick();
    void SuwakChange(int n);  // Suwak1Change .. Suwak8Change
    void Button1Click();
    void Timer1Timer();
    void ButtonRegClick();
    void About1Click();
    void ListaClick();
    void NewElClick();
    void DeleteElClick();
    void CopyElClick();
    void CutElClick();
    void PasteElClick();
    void DeleteAll1Click();
    void DELAYChange();
    void BitBtn3Click();  // Begin
    void BitBtn5Click();  // End
    void BitBtn4Click();  // Record
    void BitBtn2Click();  // Stop
    void BitBtn1Click();  // Play
    void OpenClick();
    void SaveAsClick();
    void InsertffClick();
    void WczytajClick();
    void LadujClick();

    void RecordTimerTimer();
    void PlayTimerTimer();
    void SendSliderPositions();

    // Runs a handler: an error that escapes it ends it and shows the error box.
    void guarded(const std::function<void()>& handler);
    void ShowErrorBox(const QString& message);
    // Routes a key to the pop-up menu (grid focused) or the main menu; true
    // when an item ran.
    bool routeShortcut(const QKeySequence& key);

    // Program-wide state.
    SerialLink link;
    RecordGrid grid;
    bool LoopActive = false;
    bool StartPending = false;
    int StepIndex = 0;
    std::array<int, 9> RecordClipboard{};
    bool ClipboardFilled = false;

    // Controls.
    QFrame* Bevel10;
    QLabel* Zegar;
    QGroupBox* Suwaki;
    std::array<TrackBar*, 8> ChannelSliders{};
    std::array<QCheckBox*, 8> ChannelRecBoxes{};
    std::array<QLineEdit*, 8> CzasK{};
    QGroupBox* GroupBox1;
    QLabel* Label1;
    std::array<PortRadio*, 4> COM{};
    QPushButton* Button1;
    QGroupBox* GroupBox2;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    StringGrid* Lista;
    QPushButton* NewEl;
    QPushButton* DeleteEl;
    QPushButton* CopyEl;
    QPushButton* PasteEl;
    QPushButton* CutEl;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    SpinEdit* DELAY;
    QLineEdit* Ed;
    QCheckBox* PlayLoop;
    QGroupBox* GroupBox3;
    QPushButton* ButtonReg;
    QPushButton* Wczytaj;
    QPushButton* Laduj;
    QTimer* Timer1;

    // Menus.
    QMenu* File1;
    QAction* Open;
    QAction* SaveAs;
    QAction* Exit;
    QMenu* Edit1;
    QAction* NewPart1;
    QAction* Cut1;
    QAction* Copu1;
    QAction* Paste1;
    QAction* Delete1;
    QAction* DeleteAll1;
    QAction* Insertff;
    QMenu* Help1;
    QAction* About1;
    QMenu* PopupMenu1;
    QAction* Copy1;
    QAction* Paste2;
    QAction* Delete2;
    QAction* Paste3;
    QAction* Delete3;
    QAction* Deletaall1;
    QAction* Addfromfile1;

    TAboutBox* AboutBox = nullptr;

    // The window's outer height as the recorder toggle sets it.
    int outerHeight() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Shortcut {
        QKeySequence key;
        QAction* action;
        QMenu* menu;  // the menu it sits under, or null
    };

    void buildControls();
    void buildMenus();
    void connectHandlers();
    void setOuterHeight(int height);
    void showConnection(bool connected);
    // The open port's device went away: close it and say so, once.
    void portGone();
    QAction* addItem(QMenu* menu, const QString& caption, const QString& shortcut,
                     void (TForm1::*handler)(), std::vector<Shortcut>& table);
    bool StopEnabled() const;
    void showRecordCount();
    void setRecorderButtons(bool enabled);  // Play, Begin, End
    void loadRecordIntoControls();
    ChannelValues sliderValues() const;
    RecFlags recFlags() const;
    void endPlayback();
    void appendRecords(std::vector<RecordCells> records);
    void reportUnreadable(const QString& path, const QString& why);
    ReadResult readSequence(const QString& path);
    void fileError();
    void showEmptyTable();

    FormServices services_;
    Pacer& pacer_;
    DialogService& dialogs_;
    std::unique_ptr<RecordTableModel> model_;
    std::unique_ptr<RecordGrid::Listener> gridFollower_;
    std::vector<Shortcut> mainShortcuts_;
    std::vector<Shortcut> popupShortcuts_;
    QString lastOpenError_;
    QString connectedDevice_;
    bool destroyed_ = false;
};

QString clockText(int hour, int minute, int second);

}  // namespace velmora
