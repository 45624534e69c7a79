/*
 * Implements the program's main window. It builds every control in code at fixed design pixel
 * positions: eight channel columns (slider, REC box, millisecond readout), the port radios with
 * the connect button, the recorder group with the record grid and its buttons, and the menus. Each
 * handler of a button, menu item, slider, spin box or timer runs through guarded, which shows any
 * std::exception in an error box. Ctrl and Alt keys are sent by an application-wide event filter
 * to the pop-up or main shortcut table rather than left to Qt. Playback and recording are loops
 * that run inside their click handler, pumping events through the pacer, until LoopActive is
 * cleared.
 */
#include "app/form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "app/about_box.h"
#include "app/application_setup.h"
#include "app/controls.h"
#include "serial/open_failure.h"
#include "channels/readout.h"
#include "recorder/record_table_model.h"

namespace velmora {

namespace {

// Keeps the view's highlight on the grid's current row.
class GridFollower final : public RecordGrid::Listener {
  public:
    explicit GridFollower(StringGrid* view) : view_(view) {}
    // Called by the grid each time its current row changes. The view keeps no current row of its
    // own; it only redraws its highlight on the row the grid reports.
    void currentRowChanged(int row) override { view_->showCurrentRow(row); }

  private:
    // Borrowed pointer: the view is a child widget of the window, and the follower is owned by the
    // window, so both live exactly as long as the window.
    StringGrid* view_;
};

// Title bar, menu bar and border of the window as designed: the recorder
// toggle's outer heights 426 and 292 are measured with it.
constexpr int kDesignClientHeight = 380;
// The design's outer height. The difference 426 - 380 = 46 is the frame height that outerHeight
// and setOuterHeight add and subtract.
constexpr int kDesignOuterHeight = 426;
// With the recorder hidden the client area is 292 - 46 = 246 pixels. That cuts off GroupBox2,
// which starts at y 248.
constexpr int kHiddenOuterHeight = 292;

// These captions double as state. Button1Click and ButtonRegClick decide what to do by comparing
// the button's current text with them, so editing a caption here changes both the text shown and
// the test.
const QString kConnect = QStringLiteral("Połącz");
const QString kDisconnect = QStringLiteral("Rozłącz");
const QString kHideRecorder = QStringLiteral("Ukryj rejestrator");
const QString kShowRecorder = QStringLiteral("Pokaż rejestrator");

// Sets the geometry and returns the same pointer with its own type, so a widget can be created and
// positioned in one expression.
template <class W>
W* place(W* widget, int x, int y, int w, int h) {
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Labels grow to their text, as the designer's auto-sized labels did.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* l = place(new QLabel(text, parent), x, y, w, h);
    // The width only grows, never shrinks. A label given 30 pixels whose text needs 40 gets 40.
    // The height stays as given.
    l->resize(std::max(w, l->sizeHint().width()), h);
    return l;
}

QPushButton* button(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
    auto* b = place(new QPushButton(caption, parent), x, y, w, h);
    // Not auto-default, so a button never becomes the default button just because it has focus.
    b->setAutoDefault(false);
    return b;
}

QPushButton* pictureButton(QWidget* parent, Picture picture, const QString& hint, int x, int y,
                           int w, int h) {
    auto* b = button(parent, QString(), x, y, w, h);
    b->setIcon(pictureIcon(picture));
    b->setIconSize(QSize(15, 15));
    b->setToolTip(hint);
    return b;
}

// The enabled flag of the control itself, as the handlers test it: hiding
// the recorder panel disables its children in effect, but not their flags.
bool ownEnabled(const QWidget* w) {
    // Example: with GroupBox2 disabled by hiding the recorder, a Stop button whose own flag is set
    // still counts as enabled here.
    return w->isEnabledTo(w->parentWidget());
}

}  // namespace

// The hour is padded with a space, minutes and seconds with a zero. For example, (9, 5, 3) gives "
// 9:05:03" and (14, 30, 0) gives "14:30:00".
QString clockText(int hour, int minute, int second) {
    QString text;
    if (hour < 10) text += QLatin1Char(' ');
    text += QString::number(hour) + QLatin1Char(':');
    if (minute < 10) text += QLatin1Char('0');
    text += QString::number(minute) + QLatin1Char(':');
    if (second < 10) text += QLatin1Char('0');
    text += QString::number(second);
    return text;
}

// pacer_ and dialogs_ are references to objects reached through the services just stored. The
// handlers use them for the window's whole lifetime.
TForm1::TForm1(FormServices services)
    : services_(std::move(services)), pacer_(*services_.pacer), dialogs_(*services_.dialogs) {
    setWindowTitle(QStringLiteral("Program obsługi Velmora"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The main window sets the look of every window of the program.
    ApplyApplicationLook();

    // The model has to exist before buildControls, which gives it to the grid view.
    model_ = std::make_unique<RecordTableModel>(grid.table());
    buildControls();
    buildMenus();
    connectHandlers();
    // The width is fixed at 624. The height is the 380-pixel client plus whatever height the menu
    // bar asks for.
    setFixedSize(624, kDesignClientHeight + menuBar()->sizeHint().height());
    move(154, 109);

    FormCreate();
    AboutBox = new TAboutBox(this);
    AboutBox->hide();
    // The filter goes on qApp rather than on a single widget, so every key press for any widget of
    // this window passes through eventFilter first.
    qApp->installEventFilter(this);
}

TForm1::~TForm1() {
    // The filter is removed before the link is closed, so the application stops sending events to
    // this window while it is being torn down.
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TForm1::buildControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(624, kDesignClientHeight);
    setCentralWidget(client);

    Bevel10 = place(new QFrame(client), 490, 5, 133, 36);
    Bevel10->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Zegar = place(new QLabel(QStringLiteral("Zegar"), client), 506, 8, 101, 25);
    Zegar->setAlignment(Qt::AlignCenter);
    {
        QFont f = Zegar->font();
        f.setPixelSize(23);
        f.setBold(true);
        Zegar->setFont(f);
        QPalette p = Zegar->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 128));
        Zegar->setPalette(p);
    }

    Suwaki = place(new QGroupBox(QStringLiteral("Suwaki"), client), 0, 0, 487, 247);
    // X position of each "CHn" label. The columns are 60 pixels apart, but these label positions
    // are tuned by hand rather than computed from that step.
    static constexpr int kLabelX[8] = {24, 84, 142, 202, 262, 322, 382, 442};
    QWidget* previousSlider = nullptr;
    for (int i = 0; i < 8; ++i) {
        // Each channel column sits 60 pixels to the right of the one before it. For example,
        // channel 3 (i = 2) has its frame at x 126 and its slider at x 144.
        const int dx = 60 * i;
        auto* frame = place(new QFrame(Suwaki), 6 + dx, 16, 55, 225);
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        label(Suwaki, QStringLiteral("CH%1").arg(i + 1), kLabelX[i], 24, 30, 13);
        auto* slider = place(new TrackBar(Suwaki), 24 + dx, 40, 19, 152);
        auto* rec = place(new QCheckBox(QStringLiteral("REC"), Suwaki), 13 + dx, 196, 40, 17);
        rec->setFocusPolicy(Qt::NoFocus);
        rec->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
        auto* readout = place(new QLineEdit(Suwaki), 10 + dx, 214, 47, 21);
        readout->setReadOnly(true);
        readout->setFocusPolicy(Qt::NoFocus);
        QFont bold = readout->font();
        bold.setBold(true);
        readout->setFont(bold);
        // Index i holds channel i + 1. The handlers take a channel number n and index with n - 1.
        ChannelSliders[i] = slider;
        ChannelRecBoxes[i] = rec;
        CzasK[i] = readout;
        // The sliders are chained in channel order. The last one is linked to COM1 further down.
        if (previousSlider) setTabOrder(previousSlider, slider);
        previousSlider = slider;
    }

    GroupBox1 =
        place(new QGroupBox(QStringLiteral("Ustawienia komunikacji"), client), 490, 42, 133, 127);
    Label1 = label(GroupBox1, QStringLiteral("Port komunikacyjny"), 20, 20, 92, 13);
    static constexpr QPoint kComAt[4] = {{16, 40}, {72, 40}, {16, 64}, {72, 64}};
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("COM%1").arg(i + 1);
        auto* radio = place(new PortRadio(name, GroupBox1), kComAt[i].x(), kComAt[i].y(), 57, 17);
        // The tooltip is built each time it is shown. The COM name is resolved to its device at
        // that moment. The last open error is added only when this radio names the port that was
        // last tried.
        radio->toolTipText = [this, name] {
            const std::string device = services_.portNames.resolve(name.toStdString());
            QString tip = device.empty()
                              ? QStringLiteral("%1: brak portu szeregowego").arg(name)
                              : QStringLiteral("%1: %2").arg(name, QString::fromStdString(device));
            if (!lastOpenError_.isEmpty() && link.portName == name.toStdString())
                tip += QLatin1Char('\n') + lastOpenError_;
            return tip;
        };
        COM[i] = radio;
    }
    // COM1 starts checked, matching the port name FormCreate puts into the link.
    COM[0]->setChecked(true);
    Button1 = button(GroupBox1, kConnect, 10, 88, 113, 29);

    GroupBox2 =
        place(new QGroupBox(QStringLiteral("Rejestrator ruchów"), client), 0, 248, 623, 131);
    Label10 = label(GroupBox2, QStringLiteral("x20ms"), 580, 30, 30, 13);
    Label11 = label(GroupBox2, QStringLiteral("Opóźnienie"), 450, 28, 53, 13);
    Label12 = label(GroupBox2, QStringLiteral("Recordy"), 514, 56, 40, 13);
    Lista = place(new StringGrid(GroupBox2, grid), 8, 16, 430, 105);
    Lista->setModel(model_.get());
    gridFollower_ = std::make_unique<GridFollower>(Lista);
    // From this point on, every row change made by the grid moves the view's highlight through
    // GridFollower.
    grid.setListener(gridFollower_.get());
    Lista->showCurrentRow(grid.row());
    // Qt moves or drops the highlight when rows come and go; the current row
    // is the grid's, so put the highlight back on it.
    auto rehighlight = [this] { Lista->showCurrentRow(grid.row()); };
    connect(model_.get(), &QAbstractItemModel::rowsInserted, this, rehighlight);
    connect(model_.get(), &QAbstractItemModel::rowsRemoved, this, rehighlight);
    connect(model_.get(), &QAbstractItemModel::modelReset, this, rehighlight);
    // Lets the view run its own handlers through guarded, so their exceptions reach the same error
    // box.
    Lista->runGuarded = [this](const std::function<void()>& f) { guarded(f); };
    NewEl = button(GroupBox2, QStringLiteral("Nowy"), 444, 74, 41, 21);
    NewEl->setToolTip(QStringLiteral("Ctrl+N"));
    DeleteEl = button(GroupBox2, QStringLiteral("Kasuj"), 444, 100, 41, 21);
    DeleteEl->setToolTip(QStringLiteral("Ctrl+D"));
    CopyEl = button(GroupBox2, QStringLiteral("Kopiuj"), 488, 74, 41, 21);
    CopyEl->setToolTip(QStringLiteral("Ctrl+C"));
    PasteEl = button(GroupBox2, QStringLiteral("Wklej"), 576, 74, 41, 21);
    PasteEl->setToolTip(QStringLiteral("Ctrl+V"));
    // Paste stays off until CopyElClick has filled the record clipboard. Paste1 in the menu
    // follows the same rule.
    PasteEl->setEnabled(false);
    CutEl = button(GroupBox2, QStringLiteral("Wytnij"), 532, 74, 41, 21);
    CutEl->setToolTip(QStringLiteral("Ctrl+T"));
    BitBtn1 = pictureButton(GroupBox2, Picture::Play, QStringLiteral("Play"), 572, 100, 19, 21);
    BitBtn2 = pictureButton(GroupBox2, Picture::Stop, QStringLiteral("Stop"), 546, 100, 21, 21);
    BitBtn3 = pictureButton(GroupBox2, Picture::Begin, QStringLiteral("Begin"), 494, 100, 21, 21);
    BitBtn4 = pictureButton(GroupBox2, Picture::Record, QStringLiteral("Record"), 596, 100, 21, 21);
    BitBtn5 = pictureButton(GroupBox2, Picture::End, QStringLiteral("End"), 520, 100, 21, 21);
    // Play, Stop, Begin and End start disabled because the table starts with no records. Record
    // stays enabled.
    for (auto* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn5}) b->setEnabled(false);
    DELAY = place(new SpinEdit(GroupBox2), 508, 24, 67, 22);
    Ed = place(new QLineEdit(QStringLiteral("0"), GroupBox2), 558, 52, 57, 21);
    Ed->setReadOnly(true);
    // Ed only shows the record count, kept up to date by showRecordCount. It is read-only and
    // disabled, so the user cannot edit it.
    Ed->setEnabled(false);
    PlayLoop = place(new QCheckBox(QStringLiteral("Pętla"), GroupBox2), 444, 56, 53, 13);
    QWidget* recorderOrder[] = {Lista,   NewEl,   DeleteEl, CopyEl,  PasteEl, CutEl, BitBtn1,
                                BitBtn2, BitBtn3, BitBtn4,  BitBtn5, DELAY,   Ed,    PlayLoop};
    for (std::size_t i = 1; i < std::size(recorderOrder); ++i)
        setTabOrder(recorderOrder[i - 1], recorderOrder[i]);

    GroupBox3 = place(new QGroupBox(client), 490, 168, 133, 79);
    ButtonReg = button(GroupBox3, kHideRecorder, 10, 12, 113, 29);
    Wczytaj = button(GroupBox3, QStringLiteral("Wczytaj"), 8, 48, 57, 25);
    Wczytaj->setEnabled(false);
    Laduj = button(GroupBox3, QStringLiteral("Ładuj"), 72, 48, 51, 23);
    Laduj->setEnabled(false);

    // The full tab cycle is: sliders, COM1 to COM4, Connect, the recorder controls in
    // recorderOrder, then the hide button, Wczytaj and Laduj.
    setTabOrder(previousSlider, COM[0]);
    QWidget* order[] = {COM[0], COM[1], COM[2], COM[3], Button1, Lista};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    setTabOrder(PlayLoop, ButtonReg);
    setTabOrder(ButtonReg, Wczytaj);
    setTabOrder(Wczytaj, Laduj);

    Timer1 = new QTimer(this);
    // The clock refreshes every 50 ms, so a change of second shows within that time. The timer
    // runs for the whole life of the window.
    Timer1->setInterval(50);
    Timer1->start();
}

QAction* TForm1::addItem(QMenu* menu, const QString& caption, const QString& shortcut,
                         void (TForm1::*handler)(), std::vector<Shortcut>& table) {
    auto* action = menu->addAction(caption);
    if (!shortcut.isEmpty()) {
        // Shown in the menu, but routed by routeShortcut: the same key sits
        // on the main menu and the pop-up menu, which Qt would call ambiguous.
        action->setShortcut(QKeySequence(shortcut));
        action->setShortcutContext(Qt::WidgetShortcut);
        // Each key is recorded together with its action and its menu, so routeShortcut can check
        // that both the item and its menu title are enabled before running it.
        table.push_back({QKeySequence(shortcut), action, menu});
    }
    // Each trigger, whether from a click or from routeShortcut, runs the handler under guarded.
    connect(action, &QAction::triggered, this,
            [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    return action;
}

void TForm1::buildMenus() {
    auto& m = mainShortcuts_;
    File1 = menuBar()->addMenu(QStringLiteral("Plik"));
    Open =
        addItem(File1, QStringLiteral("&Otwórz"), QStringLiteral("Ctrl+O"), &TForm1::OpenClick, m);
    SaveAs = addItem(File1, QStringLiteral("Zapisz &Jako..."), QStringLiteral("Ctrl+S"),
                     &TForm1::SaveAsClick, m);
    File1->addSeparator();
    Exit = addItem(File1, QStringLiteral("Koniec"), QStringLiteral("Alt+X"), &TForm1::ExitClick, m);

    Edit1 = menuBar()->addMenu(QStringLiteral("Edytuj"));
    NewPart1 = addItem(Edit1, QStringLiteral("&Nowy rekord"), QStringLiteral("Ctrl+N"),
                       &TForm1::NewElClick, m);
    Cut1 =
        addItem(Edit1, QStringLiteral("Wytnij"), QStringLiteral("Ctrl+X"), &TForm1::CutElClick, m);
    Copu1 =
        addItem(Edit1, QStringLiteral("Kopiuj"), QStringLiteral("Ctrl+C"), &TForm1::CopyElClick, m);
    Paste1 = addItem(Edit1, QStringLiteral("Wk&lej"), QStringLiteral("Ctrl+V"),
                     &TForm1::PasteElClick, m);
    // Disabled at start, like PasteEl. CopyElClick turns both on together.
    Paste1->setEnabled(false);
    Delete1 = addItem(Edit1, QStringLiteral("Kasuj"), QStringLiteral("Ctrl+D"),
                      &TForm1::DeleteElClick, m);
    // Ctrl+A here deletes every record. It is not select-all.
    DeleteAll1 = addItem(Edit1, QStringLiteral("Kasuj wszystkie"), QStringLiteral("Ctrl+A"),
                         &TForm1::DeleteAll1Click, m);
    Insertff = addItem(Edit1, QStringLiteral("Dodaj z pliku"), QStringLiteral("Ctrl+F"),
                       &TForm1::InsertffClick, m);

    // Kept for its place in the menu bar, but never shown.
    Help1 = menuBar()->addMenu(QStringLiteral("Pomoc"));
    Help1->addAction(QStringLiteral("Software"))->setEnabled(false);
    Help1->addAction(QStringLiteral("Hardw&are"))->setEnabled(false);
    Help1->addSeparator();
    Help1->menuAction()->setVisible(false);

    // About is a bare action on the menu bar with no key. It is in neither shortcut table, so
    // routeShortcut never runs it.
    About1 = menuBar()->addAction(QStringLiteral("O programie..."));
    connect(About1, &QAction::triggered, this, [this] { guarded([this] { About1Click(); }); });

    auto& p = popupShortcuts_;
    PopupMenu1 = new QMenu(this);
    // The pop-up repeats the Edit commands with the same keys but keeps its own table,
    // popupShortcuts_. This lets routeShortcut prefer it while the grid has focus.
    Copy1 = addItem(PopupMenu1, QStringLiteral("New part"), QStringLiteral("Ctrl+N"),
                    &TForm1::NewElClick, p);
    Paste2 = addItem(PopupMenu1, QStringLiteral("Cut"), QStringLiteral("Ctrl+X"),
                     &TForm1::CutElClick, p);
    Delete2 = addItem(PopupMenu1, QStringLiteral("Copy"), QStringLiteral("Ctrl+C"),
                      &TForm1::CopyElClick, p);
    Paste3 = addItem(PopupMenu1, QStringLiteral("Paste"), QStringLiteral("Ctrl+V"),
                     &TForm1::PasteElClick, p);
    Delete3 = addItem(PopupMenu1, QStringLiteral("Delete"), QStringLiteral("Ctrl+D"),
                      &TForm1::DeleteElClick, p);
    Deletaall1 = addItem(PopupMenu1, QStringLiteral("Deleta All"), QStringLiteral("Ctrl+A"),
                         &TForm1::DeleteAll1Click, p);
    Addfromfile1 = addItem(PopupMenu1, QStringLiteral("Add from file"), QStringLiteral("Ctrl+F"),
                           &TForm1::InsertffClick, p);
    // A right-click in the grid opens the pop-up at the given screen point. exec blocks until the
    // menu closes.
    Lista->onContextMenu = [this](const QPoint& at) { PopupMenu1->exec(at); };
}

void TForm1::connectHandlers() {
    auto on = [this](QPushButton* b, void (TForm1::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(Button1, &TForm1::Button1Click);
    on(ButtonReg, &TForm1::ButtonRegClick);
    on(NewEl, &TForm1::NewElClick);
    on(DeleteEl, &TForm1::DeleteElClick);
    on(CopyEl, &TForm1::CopyElClick);
    on(CutEl, &TForm1::CutElClick);
    on(PasteEl, &TForm1::PasteElClick);
    on(BitBtn1, &TForm1::BitBtn1Click);
    on(BitBtn2, &TForm1::BitBtn2Click);
    on(BitBtn3, &TForm1::BitBtn3Click);
    on(BitBtn4, &TForm1::BitBtn4Click);
    on(BitBtn5, &TForm1::BitBtn5Click);
    on(Wczytaj, &TForm1::WczytajClick);
    on(Laduj, &TForm1::LadujClick);
    // Slider i reports as channel i + 1, which matches SuwakChange's 1-based numbering.
    for (int i = 0; i < 8; ++i)
        connect(ChannelSliders[i], &TrackBar::changed, this,
                [this, i] { guarded([this, i] { SuwakChange(i + 1); }); });
    connect(DELAY, &QSpinBox::valueChanged, this, [this] { guarded([this] { DELAYChange(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    // Assigned directly, without the guarded wrapper used for the other handlers.
    grid.onClick = [this] { ListaClick(); };
}

// ---- start-up and shut-down ----

void TForm1::FormCreate() {
    // The header row is the model's; the tables of sliders and REC boxes
    // were filled as the controls were built.
    link.portName = "COM1";
    // No port is open at start. link.connected() stays false until Button1Click opens one.
    link.port.reset();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // FormClose clears LoopActive, so a playback or recording loop still running inside a handler
    // ends at its next check.
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    LoopActive = false;
}

void TForm1::FormDestroy() {
    // destroyed_ makes the shutdown run only once, even if FormDestroy is reached a second time.
    if (destroyed_) return;
    destroyed_ = true;
    closeLink(link);
}

void TForm1::ExitClick() {
    close();
}

// Only std::exception and its subclasses are caught. Anything else thrown passes through
// unchanged.
void TForm1::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
}

void TForm1::ShowErrorBox(const QString& message) {
    dialogs_.message(this, errorBoxText(message), QStringLiteral("Velmora"),
                     DialogService::Icon::Error, DialogService::Buttons::Ok);
}

bool TForm1::routeShortcut(const QKeySequence& key) {
    auto runs = [](const Shortcut& s) {
        // An item runs only when both its action and its menu's title are enabled. During playback
        // the File and Edit titles are off, so their keys do nothing.
        return s.action->isEnabled() && (!s.menu || s.menu->menuAction()->isEnabled());
    };
    auto tryTable = [&](const std::vector<Shortcut>& table) {
        for (const auto& s : table) {
            // The first entry with this key decides. If that entry is disabled, the result is
            // false and no later entry in the table is tried.
            if (s.key != key) continue;
            if (!runs(s)) return false;
            s.action->trigger();
            return true;
        }
        return false;
    };
    const bool gridFocused = Lista->hasFocus();
    // With the grid focused, a key that appears in the pop-up table is settled by that table
    // alone, even when its entry there is disabled. Keys the pop-up lacks, such as Ctrl+O, go on
    // to the main table.
    if (gridFocused) {
        for (const auto& s : popupShortcuts_)
            if (s.key == key) return tryTable(popupShortcuts_);
    }
    return tryTable(mainShortcuts_);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // While a menu is open the keys are its own; an open menu of the bar
    // passes the keys it does not know on to the bar, and from there they
    // would run a command behind the menu.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && !QApplication::activePopupWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl or Alt combinations are routed; plain keys reach the widgets as usual.
        // Returning true swallows the event, so Qt does not also act on it.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            if (routeShortcut(QKeySequence(key->keyCombination()))) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- clock, recorder toggle, About ----

void TForm1::Timer1Timer() {
    // The time comes from services_ rather than straight from the clock, so the caller controls
    // what the clock shows.
    const QTime now = services_.timeOfDay();
    Zegar->setText(clockText(now.hour(), now.minute(), now.second()));
}

int TForm1::outerHeight() const {
    // For example, a 246-pixel client area gives 426 - 380 + 246 = 292.
    return kDesignOuterHeight - kDesignClientHeight + centralWidget()->height();
}

void TForm1::setOuterHeight(int height) {
    // For example, a height of 292 gives a client area of 246. The window is then 246 plus the
    // menu bar's height.
    const int client = height - (kDesignOuterHeight - kDesignClientHeight);
    centralWidget()->setFixedHeight(client);
    setFixedHeight(client + menuBar()->sizeHint().height());
}

void TForm1::ButtonRegClick() {
    if (ButtonReg->text() == kHideRecorder) {
        ButtonReg->setText(kShowRecorder);
        // Disabling the group greys out its children in effect. ownEnabled still reads their own
        // flags, so StopEnabled and the other button tests are unaffected.
        GroupBox2->setEnabled(false);
        setOuterHeight(kHiddenOuterHeight);
    } else {
        ButtonReg->setText(kHideRecorder);
        GroupBox2->setEnabled(true);
        setOuterHeight(kDesignOuterHeight);
    }
}

void TForm1::About1Click() {
    dialogs_.exec(*AboutBox);
}

// ---- connection ----

// The connection as the user sees it: the button's caption, the port
// buttons, and the two transfer buttons.
void TForm1::showConnection(bool connected) {
    Button1->setText(connected ? kDisconnect : kConnect);
    for (auto* c : COM) c->setEnabled(!connected);
    Laduj->setEnabled(connected);
    Wczytaj->setEnabled(connected);
}

void TForm1::Button1Click() {
    // Pressing the button while connected, recognised by its caption, closes the link and restores
    // the port radios.
    if (Button1->text() == kDisconnect) {
        showConnection(false);
        closeLink(link);
        return;
    }
    // The connected look is shown before the open is attempted. Every failure path below turns it
    // back off.
    showConnection(true);
    // The first checked radio names the port. If none is checked, the previous link.portName is
    // kept.
    for (int i = 0; i < 4; ++i) {
        if (COM[i]->isChecked()) {
            link.portName = "COM" + std::to_string(i + 1);
            break;
        }
    }
    const std::string device = services_.portNames.resolve(link.portName);
    std::string why;
    bool opened = false;
    // When the name resolves to no device, the NoPort text is recorded and no open is attempted.
    if (device.empty())
        why = openFailureText(OpenFailureKind::NoPort, link.portName, {});
    else
        opened = openLink(link, services_.openPort, device, why);
    // The failure text is kept for the COM tooltips. A successful open clears it.
    lastOpenError_ = opened ? QString() : QString::fromStdString(why);
    if (opened) {
        connectedDevice_ = QString::fromStdString(device);
        // The port may find out inside a send or a page exchange; the window
        // closes it only once that has returned.
        link.port->setDeviceGoneHandler([this] {
            // QueuedConnection posts the call to the window's event loop, so portGone runs only
            // after the send or page exchange that noticed the loss has returned.
            QMetaObject::invokeMethod(
                this, [this] { guarded([this] { portGone(); }); }, Qt::QueuedConnection);
        });
    } else {
        dialogs_.message(this, QStringLiteral("Nie można otworzyć wybranego portu komunikacyjnego"),
                         QStringLiteral("Błąd portu szeregowego"), DialogService::Icon::None,
                         DialogService::Buttons::Ok);
        showConnection(false);
        // Dropping the port makes link.connected() false again, which playback relies on before it
        // sends.
        link.port.reset();
    }
}

void TForm1::portGone() {
    // A disconnect, or a new port, may have come first.
    if (!link.connected() || !link.port->deviceGone()) return;
    showConnection(false);
    closeLink(link);
    // Without waiting for an answer: a running playback keeps its pace.
    dialogs_.notify(this,
                    QStringLiteral("Urządzenie portu %1 (%2) zostało odłączone. Połączenie "
                                   "zostało zamknięte.")
                        .arg(QString::fromStdString(link.portName), connectedDevice_),
                    QStringLiteral("Błąd portu szeregowego"), DialogService::Icon::Error);
}

// ---- sliders ----

ChannelValues TForm1::sliderValues() const {
    ChannelValues values{};
    for (int i = 0; i < 8; ++i) values[i] = valueOfPosition(ChannelSliders[i]->Position());
    return values;
}

RecFlags TForm1::recFlags() const {
    RecFlags flags{};
    for (int i = 0; i < 8; ++i) flags[i] = ChannelRecBoxes[i]->isChecked();
    return flags;
}

void TForm1::SendSliderPositions() {
    sendPositions(link, sliderValues());
}

void TForm1::SuwakChange(int n) {
    const int v = valueOfPosition(ChannelSliders[n - 1]->Position());
    // The readout uses the first character of the locale's decimal separator, so its number reads
    // in the user's convention.
    const QChar point = QLocale().decimalPoint().at(0);
    const QString number = readoutNumber(v, point);
    QLineEdit* readout = CzasK[n - 1];
    QPalette pal = readout->palette();
    // The readout turns red when readoutIsRed accepts the number, and otherwise uses the window's
    // normal text colour.
    pal.setColor(QPalette::Text,
                 readoutIsRed(number, point) ? QColor(Qt::red) : palette().color(QPalette::Text));
    readout->setPalette(pal);
    readout->setText(number + QStringLiteral("ms"));
    // While Stop is enabled, meaning playback or recording is running, moving a slider only
    // updates its readout. Nothing is written to the table and nothing is sent.
    if (StopEnabled()) return;
    // The value goes into column n of the current row only when this channel's REC box is checked
    // and at least one record exists.
    if (ChannelRecBoxes[n - 1]->isChecked() && grid.recordCount() > 0)
        grid.table().write(grid.row(), n, v);
    // All eight positions are sent, not only the one that moved.
    SendSliderPositions();
}

// ---- record table and editing ----

bool TForm1::StopEnabled() const {
    return ownEnabled(BitBtn2);
}

void TForm1::showRecordCount() {
    Ed->setText(QString::number(grid.recordCount()));
}

void TForm1::setRecorderButtons(bool enabled) {
    BitBtn1->setEnabled(enabled);
    BitBtn3->setEnabled(enabled);
    BitBtn5->setEnabled(enabled);
}

void TForm1::ListaClick() {
    // Ignored during playback or recording, and when there is no record to show.
    if (StopEnabled() || grid.recordCount() == 0) return;
    loadRecordIntoControls();
}

void TForm1::loadRecordIntoControls() {
    RecordTable& table = grid.table();
    // Setting DELAY may emit valueChanged, which makes DELAYChange write the same value back into
    // this row.
    DELAY->setValue(table.strictRead(grid.row(), kDelayColumn));
    for (int n = 1; n <= 8; ++n) {
        const std::int64_t value = table.strictRead(grid.row(), n);
        // A slider's position is 310 minus the stored value, limited to the slider's range. For
        // example, a value of 150 gives position 160 when that lies within the range.
        ChannelSliders[n - 1]->setPosition(
            int(std::clamp<std::int64_t>(310 - value, kSliderMinPosition, kSliderMaxPosition)));
    }
}

void TForm1::DELAYChange() {
    // With no records there is no row to write to, so the change only stays in the spin box.
    if (grid.recordCount() == 0) return;
    grid.table().write(grid.row(), kDelayColumn, DELAY->value());
}

void TForm1::NewElClick() {
    if (StopEnabled()) return;
    // Inserts a record built from the current sliders, REC flags and delay, placed relative to the
    // current row.
    insertNewRecord(grid.table(), grid.row(), sliderValues(), recFlags(), DELAY->value());
    setRecorderButtons(true);
    showRecordCount();
}

void TForm1::DeleteElClick() {
    if (StopEnabled()) return;
    const int n = grid.recordCount();
    if (n == 0) return;
    deleteCurrentRecord(grid);
    // n == 1 means the table is now empty, so Play, Begin and End are switched off.
    if (n == 1) setRecorderButtons(false);
    showRecordCount();
}

void TForm1::CopyElClick() {
    if (grid.recordCount() == 0) return;
    // Columns 1 to 9 of the current row are copied into the clipboard in order.
    for (int c = 1; c <= 9; ++c) RecordClipboard[c - 1] = grid.table().strictRead(grid.row(), c);
    ClipboardFilled = true;
    PasteEl->setEnabled(true);
    Paste1->setEnabled(true);
}

void TForm1::CutElClick() {
    // The copy happens even during playback. The delete that follows refuses then, because
    // StopEnabled is true.
    CopyElClick();
    DeleteElClick();
}

void TForm1::PasteElClick() {
    if (StopEnabled() || !ClipboardFilled) return;
    RecordCells cells{};
    // The nine saved cells are copied into a RecordCells before pasting.
    std::copy(RecordClipboard.begin(), RecordClipboard.end(), cells.begin());
    pasteRecordAfter(grid.table(), grid.row(), cells);
    setRecorderButtons(true);
    showRecordCount();
}

void TForm1::DeleteAll1Click() {
    if (StopEnabled() || grid.recordCount() == 0) return;
    // Refused during playback, and when there are no records to delete.
    showEmptyTable();
}

// An empty table: Play, Begin and End off, one blank row, count 0.
void TForm1::showEmptyTable() {
    setRecorderButtons(false);
    clearRecordTable(grid);
    showRecordCount();
}

void TForm1::BitBtn3Click() {
    // Begin always moves to row 1.
    grid.setRow(1);
}

void TForm1::BitBtn5Click() {
    // End moves to the last record, and only when at least one exists.
    if (grid.recordCount() >= 1) grid.setRow(grid.recordCount());
}

// ---- playback and recording ----

void TForm1::BitBtn2Click() {
    // Play, Begin and End come back only when there are records. Clearing LoopActive makes the
    // running loop return at its next check.
    if (grid.recordCount() > 0) setRecorderButtons(true);
    BitBtn2->setEnabled(false);
    BitBtn4->setEnabled(true);
    LoopActive = false;
}

void TForm1::BitBtn1Click() {
    BitBtn1->setEnabled(false);
    BitBtn4->setEnabled(false);
    BitBtn2->setEnabled(true);
    BitBtn3->setEnabled(false);
    BitBtn5->setEnabled(false);
    // StartPending tells the loop to start a fresh run from row 1 on its first pass.
    StartPending = true;
    auto setMenus = [this](bool enabled) {
        for (QMenu* menu : {File1, Edit1, Help1}) menu->menuAction()->setEnabled(enabled);
    };
    // The menu titles stay off for as long as the loop runs inside this handler. Through
    // routeShortcut this also blocks their keys.
    setMenus(false);
    // On any exception the buttons and menus are restored first, then the exception is rethrown so
    // guarded can report it.
    try {
        PlayTimerTimer();
    } catch (...) {
        endPlayback();
        setMenus(true);
        throw;
    }
    setMenus(true);
}

// Where a loop cannot go on, it ends as a finished playback run does.
void TForm1::endPlayback() {
    LoopActive = false;
    BitBtn2->setEnabled(false);
    BitBtn4->setEnabled(true);
    setRecorderButtons(grid.recordCount() > 0);
}

// StepIndex counts the records already played in this run, and the record played next is row
// StepIndex + 1. Each pass picks one case: start a run, finish or restart at the end, or play the
// next record.
void TForm1::PlayTimerTimer() {
    LoopActive = true;
    for (;;) {
        bool startRun = false;
        bool play = true;
        if (StartPending) {
            StartPending = false;
            startRun = true;
        } else if (StepIndex == grid.recordCount()) {
            if (PlayLoop->isChecked()) {
                startRun = true;
            } else {
                LoopActive = false;
                BitBtn1->setEnabled(true);
                BitBtn2->setEnabled(false);
                BitBtn4->setEnabled(true);
                BitBtn3->setEnabled(true);
                BitBtn5->setEnabled(true);
                play = false;
            }
        } else if (StepIndex < grid.recordCount()) {
            // The step count picks the record; a click in the grid meanwhile
            // only moved the highlight, so it goes back to the record played.
            grid.setRow(StepIndex + 1);
        } else {
            // A StepIndex past the record count ends the loop the same way Stop would.
            endPlayback();
            return;
        }
        if (startRun) {
            StepIndex = 0;
            grid.setRow(1);
        }
        if (play) {
            const int r = StepIndex + 1;
            const RecordTable& table = grid.table();
            // With no port open, the 20 ms sleep stands in for the send, so the pace is the same
            // either way.
            if (link.connected()) {
                ChannelValues values{};
                for (int c = 1; c <= 8; ++c) values[c - 1] = table.strictRead(r, c);
                sendRecordFrame(link, pacer_, values);
            } else {
                pacer_.sleep(20);
            }
            // A delay below 1 from a file or the controller plays as 1.
            const int ticks = std::max(1, table.strictRead(r, kDelayColumn));
            // The send step already took 20 ms; pumping once more before the
            // wait keeps input from waiting 40 ms for the first pump of it.
            pacer_.pump();
            // For example, a delay of 3 takes the send's 20 ms plus two more sleeps of 20 ms, so
            // 60 ms per record.
            for (int i = 1; i < ticks; ++i) {
                pacer_.sleep(20);
                pacer_.pump();
            }
            ++StepIndex;
        }
        pacer_.pump();
        // LoopActive is cleared by Stop, by closing the window, or by a run that reached the end
        // with Loop unchecked.
        if (!LoopActive) return;
    }
}

void TForm1::BitBtn4Click() {
    BitBtn4->setEnabled(false);
    BitBtn1->setEnabled(false);
    BitBtn3->setEnabled(false);
    BitBtn5->setEnabled(false);
    BitBtn2->setEnabled(true);
    // The first pass writes into the current row rather than advancing past it.
    StartPending = true;
    try {
        RecordTimerTimer();
    } catch (...) {
        endPlayback();
        throw;
    }
}

// Each pass writes the sliders of the channels with REC checked, plus the delay, into the next
// row. At or past the last record it appends a full new record instead, then waits the delay while
// pumping events.
void TForm1::RecordTimerTimer() {
    LoopActive = true;
    do {
        RecordTable& table = grid.table();
        int row = grid.row();
        // A row before the last record is overwritten. Every pass except the first moves one row
        // down before writing.
        if (row < table.recordCount()) {
            if (StartPending) {
                StartPending = false;
            } else {
                grid.setRow(row + 1);
                row = grid.row();
            }
            for (int c = 1; c <= 8; ++c)
                if (ChannelRecBoxes[c - 1]->isChecked())
                    table.write(row, c, valueOfPosition(ChannelSliders[c - 1]->Position()));
            // The delay is written on every pass, whatever the REC boxes say.
            table.write(row, kDelayColumn, DELAY->value());
        } else {
            // For example, with 3 records and row 3 current, record 4 is appended and becomes
            // current. The sliders are sent as well.
            table.appendRecordRow();
            setRecorderButtons(true);
            fillAppendedRecord(table, sliderValues(), recFlags(), DELAY->value());
            grid.setRow(table.recordCount());
            showRecordCount();
            SendSliderPositions();
        }
        const int ticks = DELAY->value();
        // The wait is DELAY ticks of 20 ms each. Pumping before each sleep gives Stop or closing
        // the window a chance to clear LoopActive.
        for (int i = 0; i < ticks; ++i) {
            pacer_.pump();
            pacer_.sleep(20);
        }
    } while (LoopActive);
}

}  // namespace velmora
