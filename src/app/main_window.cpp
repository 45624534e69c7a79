#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "app/about_box.h"
#include "app/application_setup.h"
#include "app/language.h"
#include "app/panels/board_panel.h"
#include "app/panels/clock_panel.h"
#include "app/panels/connection_panel.h"
#include "app/panels/recorder_panel.h"
#include "app/panels/slider_panel.h"
#include "app/shortcut_router.h"
#include "app/step_names.h"
#include "app/widgets/channel_slider.h"
#include "app/widgets/delay_field.h"
#include "app/widgets/placement.h"
#include "app/widgets/port_button.h"
#include "app/widgets/record_view.h"
#include "serial/open_failure.h"

namespace velmora {

namespace {

// The window was laid out for a client area of 624 x 380 under a title bar,
// menu bar and border of 46 pixels: the recorder toggle's outer heights 426
// and 292 are measured with them.
constexpr int kClientWidth = 624;
constexpr int kDesignClientHeight = 380;
constexpr int kDesignOuterHeight = 426;
constexpr int kHiddenOuterHeight = 292;

}  // namespace

MainWindow::MainWindow(WindowServices services)
    : services_(std::move(services)),
      pacer_(*services_.pacer),
      dialogs_(*services_.dialogs),
      recorder_(pacer_, *this) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The main window sets the look of every window of the program.
    applyApplicationLook();

    buildPanels();
    shortcutRouter_ =
        new ShortcutRouter(this, [this] { return recorderPanel_->recordView->hasFocus(); });
    menus_ = buildMenus(*menuBar(), *this, menuTable(), *shortcutRouter_);
    buildLanguageMenu();
    wireControls();
    // The window is as big as its menu bar and client area, whose height the
    // recorder toggle sets. The bar's height is the layout's to follow: read
    // here, before the window is shown, the bar has not its font yet.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    move(154, 109);

    aboutBox_ = new AboutBox(this);
    aboutBox_->hide();
    showRecorderState();
}

MainWindow::~MainWindow() {
    // The panels show the recorder's table: they go before it does.
    delete takeCentralWidget();
    closeLink(link_);
}

void MainWindow::buildPanels() {
    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kDesignClientHeight);
    setCentralWidget(client);
    clockPanel_ = place(new ClockPanel(client), 490, 5, 133, 36);
    sliderPanel_ = place(new SliderPanel(client), 0, 0, 487, 247);
    connectionPanel_ = place(new ConnectionPanel(client), 490, 42, 133, 127);
    connectionPanel_->setToolTipSource([this](const QString& name) { return portToolTip(name); });
    recorderPanel_ = place(new RecorderPanel(client, recorder_.grid()), 0, 248, 623, 131);
    boardPanel_ = place(new BoardPanel(client), 490, 168, 133, 79);

    const auto& ports = connectionPanel_->portButtons;
    setTabOrder(sliderPanel_->sliders.back(), ports[0]);
    QWidget* order[] = {ports[0],
                        ports[1],
                        ports[2],
                        ports[3],
                        connectionPanel_->connectButton,
                        recorderPanel_->recordView};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    setTabOrder(recorderPanel_->loopBox, boardPanel_->recorderToggleButton);
    setTabOrder(boardPanel_->recorderToggleButton, boardPanel_->downloadButton);
    setTabOrder(boardPanel_->downloadButton, boardPanel_->uploadButton);
}

std::function<void()> MainWindow::command(void (MainWindow::*method)()) {
    return [this, method] { runGuarded([this, method] { (this->*method)(); }); };
}

std::vector<MenuItem> MainWindow::menuTable() {
    using M = MainMenus;
    using P = MenuPlace;
    // Deliberate: "Kasuj wszystkie" sits on Ctrl+A, and the pop-up menu's
    // captions are English ("Deleta All" included) in every language, as
    // are the hidden "Pomoc" menu's items.
    return {
        {P::File, &M::openAction, "openAction", tr("&Otwórz"), "Ctrl+O",
         command(&MainWindow::openSequence)},
        {P::File, &M::saveAsAction, "saveAsAction", tr("Zapisz &Jako..."), "Ctrl+S",
         command(&MainWindow::saveSequenceAs)},
        {P::File, nullptr, {}, "-", {}, {}},
        {P::File, &M::exitAction, "exitAction", tr("Koniec"), "Alt+X",
         command(&MainWindow::exitProgram)},
        {P::Edit, &M::undoAction, "undoAction", tr("Cofnij"), "Ctrl+Z", command(&MainWindow::undo),
         false},
        {P::Edit, &M::redoAction, "redoAction", tr("Ponów"), "Ctrl+Y; Ctrl+Shift+Z",
         command(&MainWindow::redo), false},
        {P::Edit, nullptr, {}, "-", {}, {}},
        {P::Edit, &M::newAction, "newAction", tr("&Nowy rekord"), "Ctrl+N",
         command(&MainWindow::newRecord)},
        {P::Edit, &M::cutAction, "cutAction", tr("Wytnij"), "Ctrl+X",
         command(&MainWindow::cutRecord)},
        {P::Edit, &M::copyAction, "copyAction", tr("Kopiuj"), "Ctrl+C",
         command(&MainWindow::copyRecord)},
        {P::Edit, &M::pasteAction, "pasteAction", tr("Wk&lej"), "Ctrl+V",
         command(&MainWindow::pasteRecord), false},
        {P::Edit, &M::deleteAction, "deleteAction", tr("Kasuj"), "Ctrl+D",
         command(&MainWindow::deleteRecord)},
        {P::Edit, &M::deleteAllAction, "deleteAllAction", tr("Kasuj wszystkie"), "Ctrl+A",
         command(&MainWindow::deleteAllRecords)},
        {P::Edit, &M::addFromFileAction, "addFromFileAction", tr("Dodaj z pliku"), "Ctrl+F",
         command(&MainWindow::addFromFile)},
        {P::Help, nullptr, "softwareAction", "Software", {}, {}},
        {P::Help, nullptr, "hardwareAction", "Hardw&are", {}, {}},
        {P::Help, nullptr, {}, "-", {}, {}},
        {P::Bar,
         &M::aboutAction,
         "aboutAction",
         tr("O programie..."),
         {},
         command(&MainWindow::showAbout)},
        {P::Popup, &M::popupUndoAction, "popupUndoAction", "Undo", "Ctrl+Z",
         command(&MainWindow::undo), false},
        {P::Popup, &M::popupRedoAction, "popupRedoAction", "Redo", "Ctrl+Y; Ctrl+Shift+Z",
         command(&MainWindow::redo), false},
        {P::Popup, nullptr, {}, "-", {}, {}},
        {P::Popup, &M::popupNewAction, "popupNewAction", "New part", "Ctrl+N",
         command(&MainWindow::newRecord)},
        {P::Popup, &M::popupCutAction, "popupCutAction", "Cut", "Ctrl+X",
         command(&MainWindow::cutRecord)},
        {P::Popup, &M::popupCopyAction, "popupCopyAction", "Copy", "Ctrl+C",
         command(&MainWindow::copyRecord)},
        {P::Popup, &M::popupPasteAction, "popupPasteAction", "Paste", "Ctrl+V",
         command(&MainWindow::pasteRecord)},
        {P::Popup, &M::popupDeleteAction, "popupDeleteAction", "Delete", "Ctrl+D",
         command(&MainWindow::deleteRecord)},
        {P::Popup, &M::popupDeleteAllAction, "popupDeleteAllAction", "Deleta All", "Ctrl+A",
         command(&MainWindow::deleteAllRecords)},
        {P::Popup, &M::popupAddFromFileAction, "popupAddFromFileAction", "Add from file", "Ctrl+F",
         command(&MainWindow::addFromFile)},
    };
}

void MainWindow::buildLanguageMenu() {
    // Named in both languages, so that it is found in either; the languages
    // go by their own names.
    menus_.languageMenu = new QMenu(QStringLiteral("Język / Language"), menus_.fileMenu);
    menus_.languageMenu->setObjectName(QStringLiteral("languageMenu"));
    menus_.languageMenu->menuAction()->setObjectName(QStringLiteral("languageMenuTitle"));
    auto* group = new QActionGroup(menus_.languageMenu);
    auto add = [&](QAction* MainMenus::*kept, const char* objectName, const QString& caption,
                   Language language) {
        QAction* action = menus_.languageMenu->addAction(caption);
        action->setObjectName(QLatin1String(objectName));
        action->setCheckable(true);
        action->setChecked(programLanguage() == language);
        action->setActionGroup(group);
        connect(action, &QAction::triggered, this, [this, language] { switchLanguage(language); });
        menus_.*kept = action;
    };
    add(&MainMenus::polishAction, "polishAction", QStringLiteral("Polski"), Language::Polish);
    add(&MainMenus::englishAction, "englishAction", QStringLiteral("English"), Language::English);
    // Above "Koniec", apart from the file commands.
    QAction* beforeExit = menus_.fileMenu->insertSeparator(menus_.exitAction);
    menus_.fileMenu->insertMenu(beforeExit, menus_.languageMenu);
}

void MainWindow::switchLanguage(Language language) {
    rememberLanguage(language);
    if (language == programLanguage()) return;
    setProgramLanguage(language);
    // Qt posts the change to every window: have it now, not at the next
    // turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QMainWindow::changeEvent(event);
}

void MainWindow::retranslate() {
    if (!menus_.editMenu) return;  // still being built
    titleMenus(menus_);
    for (const MenuItem& item : menuTable())
        if (item.kept) (menus_.*item.kept)->setText(item.caption);
    menus_.polishAction->setChecked(programLanguage() == Language::Polish);
    menus_.englishAction->setChecked(programLanguage() == Language::English);
    // The title, and Undo and Redo with their steps' names.
    showRecorderState();
}

void MainWindow::wireControls() {
    auto onClick = [this](QPushButton* button, void (MainWindow::*method)()) {
        connect(button, &QPushButton::clicked, this, command(method));
    };
    onClick(connectionPanel_->connectButton, &MainWindow::toggleConnection);
    onClick(boardPanel_->recorderToggleButton, &MainWindow::toggleRecorderPanel);
    onClick(boardPanel_->downloadButton, &MainWindow::downloadFromBoard);
    onClick(boardPanel_->uploadButton, &MainWindow::uploadToBoard);
    RecorderPanel& panel = *recorderPanel_;
    onClick(panel.newButton, &MainWindow::newRecord);
    onClick(panel.deleteButton, &MainWindow::deleteRecord);
    onClick(panel.copyButton, &MainWindow::copyRecord);
    onClick(panel.cutButton, &MainWindow::cutRecord);
    onClick(panel.pasteButton, &MainWindow::pasteRecord);
    onClick(panel.playButton, &MainWindow::play);
    onClick(panel.stopButton, &MainWindow::stop);
    onClick(panel.beginButton, &MainWindow::goToFirstRecord);
    onClick(panel.recordButton, &MainWindow::record);
    onClick(panel.endButton, &MainWindow::goToLastRecord);
    connect(panel.delayField, &QSpinBox::valueChanged, this, command(&MainWindow::writeDelayBack));
    // A drag, or a press or hold of a key or an arrow, is one step of undo.
    auto endGesture = [this] { runGuarded([this] { recorder_.endGesture(); }); };
    connect(panel.delayField, &DelayField::released, this, endGesture);
    connect(sliderPanel_, &SliderPanel::sliderMoved, this,
            [this](int channel) { runGuarded([this, channel] { sliderMoved(channel); }); });
    connect(sliderPanel_, &SliderPanel::sliderReleased, this, endGesture);
    connect(clockPanel_->clockTimer, &QTimer::timeout, this, command(&MainWindow::updateClock));
    panel.recordView->runGuarded = [this](const std::function<void()>& f) { runGuarded(f); };
    panel.recordView->onContextMenu = [this](const QPoint& at) { menus_.popupMenu->exec(at); };
}

// ---- what the recorder sees ----

ChannelValues MainWindow::sliderValues() const {
    return sliderPanel_->values();
}

RecFlags MainWindow::recFlags() const {
    return sliderPanel_->recFlags();
}

int MainWindow::delayTicks() const {
    return recorderPanel_->delayField->value();
}

bool MainWindow::loopBoxTicked() const {
    return recorderPanel_->loopBox->isChecked();
}

void MainWindow::setLoopBoxTicked(bool ticked) {
    recorderPanel_->loopBox->setChecked(ticked);
}

void MainWindow::setDelayTicks(int ticks) {
    recorderPanel_->delayField->setValue(ticks);
}

void MainWindow::setSliderPosition(int channel, int position) {
    sliderPanel_->sliders[std::size_t(channel - 1)]->setPosition(position);
}

bool MainWindow::portOpen() const {
    return link_.connected();
}

void MainWindow::sendRecordFrame(const ChannelValues& values) {
    velmora::sendRecordFrame(link_, pacer_, values);
}

void MainWindow::sendSliderPositions() {
    sendPositions(link_, sliderPanel_->values());
}

void MainWindow::showRecorderState() {
    const ControlStates controls = recorder_.controls();
    recorderPanel_->showState(controls, recorder_.recordCount(), recorder_.clipboard().filled);
    // The window's caption carries a leading "*" while there is unsaved work.
    setWindowTitle((recorder_.modified() ? QStringLiteral("*") : QString()) +
                   tr("Program obsługi Velmora"));
    if (!menus_.editMenu) return;  // still being built
    menus_.pasteAction->setEnabled(recorder_.clipboard().filled);
    for (QMenu* menu : {menus_.fileMenu, menus_.editMenu, menus_.helpMenu})
        menu->menuAction()->setEnabled(controls.menus);
    // Undo and redo name the step they take, each menu in its own language;
    // like every item that follows the loops, they rest while one runs.
    const std::optional<StepId> undoStep = recorder_.undoStep();
    const std::optional<StepId> redoStep = recorder_.redoStep();
    auto show = [](QAction* action, const QString& caption, const std::optional<StepId>& step,
                   QString (*name)(const StepId&)) {
        action->setText(step ? caption + QStringLiteral(": ") + name(*step) : caption);
        action->setEnabled(step.has_value());
    };
    show(menus_.undoAction, tr("Cofnij"), undoStep, polishStepName);
    show(menus_.redoAction, tr("Ponów"), redoStep, polishStepName);
    show(menus_.popupUndoAction, QStringLiteral("Undo"), undoStep, englishStepName);
    show(menus_.popupRedoAction, QStringLiteral("Redo"), redoStep, englishStepName);
}

// ---- the commands the window keeps ----

void MainWindow::sliderMoved(int channel) {
    const int value = valueOfPosition(sliderPanel_->sliders[std::size_t(channel - 1)]->position());
    sliderPanel_->showReadout(channel, value);
    if (recorder_.editingLocked()) return;
    recorder_.writeSliderValue(channel, value);
    sendSliderPositions();
}

void MainWindow::writeDelayBack() {
    recorder_.writeDelayBack(recorderPanel_->delayField->value());
}

void MainWindow::updateClock() {
    clockPanel_->showTime(services_.timeOfDay());
}

int MainWindow::outerHeight() const {
    return kDesignOuterHeight - kDesignClientHeight + centralWidget()->height();
}

void MainWindow::setOuterHeight(int height) {
    centralWidget()->setFixedHeight(height - (kDesignOuterHeight - kDesignClientHeight));
    layout()->activate();  // now, not once the event loop comes round
}

void MainWindow::toggleRecorderPanel() {
    // Hidden, the panel is cut off the bottom of the window and out of reach
    // of mouse and keyboard; a running loop goes on.
    const bool show = !boardPanel_->recorderShown();
    boardPanel_->showRecorderShown(show);
    recorderPanel_->setEnabled(show);
    setOuterHeight(show ? kDesignOuterHeight : kHiddenOuterHeight);
}

void MainWindow::showAbout() {
    dialogs_.exec(*aboutBox_);
}

void MainWindow::exitProgram() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!unsavedWorkLetGo()) {
        event->ignore();
        return;
    }
    // A running loop returns at its next check; the program ends after it.
    recorder_.stopForClose();
    event->accept();
}

bool MainWindow::unsavedWorkLetGo() {
    // Unsaved records are not dropped without a word.
    if (!recorder_.modified()) return true;
    if (recorder_.recordCount() > 0) {
        const auto answer =
            dialogs_.message(this, tr("Zapisać zmiany w sekwencji?"), QStringLiteral("Velmora"),
                             DialogService::Icon::Information, DialogService::Buttons::YesNoCancel);
        return answer == DialogService::Answer::No ||
               (answer == DialogService::Answer::Yes && saveAs());
    }
    // An empty table has nothing a file could keep, but the records deleted
    // since the last save are still there for undo to bring back.
    if (!recorder_.history().canUndo()) return true;
    return dialogs_.message(this, tr("Zamknąć bez zapisywania? Usunięte rekordy przepadną."),
                            QStringLiteral("Velmora"), DialogService::Icon::Information,
                            DialogService::Buttons::YesNo) == DialogService::Answer::Yes;
}

void MainWindow::runGuarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        showErrorBox(QString::fromUtf8(error.what()));
    }
}

void MainWindow::showErrorBox(const QString& message) {
    dialogs_.message(this, errorBoxText(message), QStringLiteral("Velmora"),
                     DialogService::Icon::Error, DialogService::Buttons::Ok);
}

}  // namespace velmora
