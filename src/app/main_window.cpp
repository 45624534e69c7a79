#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "app/about_box.h"
#include "app/application_setup.h"
#include "app/channel_settings_dialog.h"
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
#include "app/widgets/timeline_view.h"
#include "app/window_settings.h"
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
      link_(pacer_),
      recorder_(pacer_, *this, sliders_) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The main window sets the look of every window of the program.
    applyApplicationLook();

    buildPanels();
    connection_ = std::make_unique<ConnectionCommands>(
        *this, link_, road_, services_, dialogs_, *connectionPanel_, *boardPanel_,
        [this](const std::function<void()>& command) { runGuarded(command); });
    sounds_ = std::make_unique<SoundCommands>(*this, recorder_, dialogs_);
    files_ = std::make_unique<FileCommands>(
        *this, recorder_, link_, dialogs_, *recorderPanel_, *connection_,
        [this](const QString& path) { return sounds_->loadSound(path) != nullptr; },
        [this] { showRecorderState(); }, services_.settings,
        [this] {
            showRecorderState();
            showRecentFiles();
        });
    shortcutRouter_ = new ShortcutRouter(this, [this] { return recorderPanel_->tableHasFocus(); });
    menus_ = buildMenus(*menuBar(), *this, menuTable(), *shortcutRouter_);
    buildLanguageMenu();
    buildRecentMenu();
    menus_.timelineAction->setCheckable(true);
    menus_.recordAlongAction->setCheckable(true);
    wireControls();
    // The window is as big as its menu bar and client area, whose height the
    // recorder toggle sets. The bar's height is the layout's to follow: read
    // here, before the window is shown, the bar has not its font yet.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    move(154, 109);
    // Shown unless the user hid it last time.
    setTimelineShown(rememberedTimelineShown(*services_.settings()).value_or(true));

    aboutBox_ = new AboutBox(this);
    aboutBox_->hide();
    showRecorderState();
}

void MainWindow::buildPanels() {
    client_ = std::make_unique<QWidget>(this);
    QWidget* client = client_.get();
    client->setFixedSize(kClientWidth, kDesignClientHeight);
    setCentralWidget(client);
    clockPanel_ = place(new ClockPanel(client), 490, 5, 133, 36);
    sliderPanel_ = place(new SliderPanel(client), 0, 0, 487, 247);
    connectionPanel_ = place(new ConnectionPanel(client), 490, 42, 133, 127);
    connectionPanel_->setToolTipSource([this](const QString& name) { return portToolTip(name); });
    recorderPanel_ = place(new RecorderPanel(client, recorder_.grid()), 0, 248, 623, 131);
    boardPanel_ = place(new BoardPanel(client), 490, 168, 133, 79);

    const auto ports = connectionPanel_->tabOrder();
    setTabOrder(sliderPanel_->lastSlider(), ports[0]);
    QWidget* order[] = {ports[0], ports[1], ports[2],
                        ports[3], ports[4], recorderPanel_->firstInTabOrder()};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    const auto board = boardPanel_->tabOrder();
    setTabOrder(recorderPanel_->lastInTabOrder(), board[0]);
    setTabOrder(board[0], board[1]);
    setTabOrder(board[1], board[2]);
}

std::function<void()> MainWindow::command(void (MainWindow::*method)()) {
    return [this, method] { runGuarded([this, method] { (this->*method)(); }); };
}

std::function<void()> MainWindow::command(void (MainWindow::*method)(Transition),
                                          Transition transition) {
    return [this, method, transition] {
        runGuarded([this, method, transition] { (this->*method)(transition); });
    };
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
        {P::File,
         &M::importCsvAction,
         "importCsvAction",
         tr("Importuj CSV..."),
         {},
         command(&MainWindow::importCsv)},
        {P::File,
         &M::exportCsvAction,
         "exportCsvAction",
         tr("Eksportuj CSV..."),
         {},
         command(&MainWindow::exportCsv)},
        {P::File, nullptr, {}, "-", {}, {}},
        {P::File, &M::timelineAction, "timelineAction", tr("Oś czasu"), "Ctrl+Shift+T",
         command(&MainWindow::toggleTimeline)},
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
        {P::Channels,
         &M::channelSettingsAction,
         "channelSettingsAction",
         tr("Ustawienia kanałów..."),
         {},
         command(&MainWindow::editChannelSettings)},
        {P::Channels,
         &M::homeAction,
         "homeAction",
         tr("Pozycja spoczynkowa"),
         {},
         command(&MainWindow::goHome)},
        {P::RecordTransition,
         &M::recordJumpAction,
         "recordJumpAction",
         tr("Skok"),
         {},
         command(&MainWindow::setCurrentTransition, Transition::Jump)},
        {P::RecordTransition,
         &M::recordLinearAction,
         "recordLinearAction",
         tr("Liniowo"),
         {},
         command(&MainWindow::setCurrentTransition, Transition::Linear)},
        {P::RecordTransition,
         &M::recordEaseAction,
         "recordEaseAction",
         tr("Łagodnie"),
         {},
         command(&MainWindow::setCurrentTransition, Transition::Ease)},
        {P::AllTransitions,
         &M::allJumpAction,
         "allJumpAction",
         tr("Skok"),
         {},
         command(&MainWindow::setAllTransitions, Transition::Jump)},
        {P::AllTransitions,
         &M::allLinearAction,
         "allLinearAction",
         tr("Liniowo"),
         {},
         command(&MainWindow::setAllTransitions, Transition::Linear)},
        {P::AllTransitions,
         &M::allEaseAction,
         "allEaseAction",
         tr("Łagodnie"),
         {},
         command(&MainWindow::setAllTransitions, Transition::Ease)},
        {P::Motion, nullptr, {}, "-", {}, {}},
        {P::Motion,
         &M::bakeTransitionsAction,
         "bakeTransitionsAction",
         tr("Wypal przejścia"),
         {},
         command(&MainWindow::bakeTransitions)},
        {P::Sound,
         &M::attachSoundAction,
         "attachSoundAction",
         tr("Dźwięk..."),
         {},
         command(&MainWindow::attachSound)},
        {P::Sound,
         &M::removeSoundAction,
         "removeSoundAction",
         tr("Usuń dźwięk"),
         {},
         command(&MainWindow::removeSound),
         false},
        {P::Sound, nullptr, {}, "-", {}, {}},
        {P::Sound,
         &M::voiceChannelAction,
         "voiceChannelAction",
         tr("Generuj kanał z dźwięku..."),
         {},
         command(&MainWindow::generateVoiceChannel),
         false},
        {P::Sound, nullptr, {}, "-", {}, {}},
        {P::Sound,
         &M::recordAlongAction,
         "recordAlongAction",
         tr("Nagrywanie z podglądem"),
         {},
         command(&MainWindow::toggleRecordAlong)},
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
        {P::TimelinePopup,
         &M::timelineJumpAction,
         "timelineJumpAction",
         tr("Skok"),
         {},
         [this] {
             runGuarded([this] { recorder_.setTransition(timelineMenuRecord_, Transition::Jump); });
         }},
        {P::TimelinePopup,
         &M::timelineLinearAction,
         "timelineLinearAction",
         tr("Liniowo"),
         {},
         [this] {
             runGuarded(
                 [this] { recorder_.setTransition(timelineMenuRecord_, Transition::Linear); });
         }},
        {P::TimelinePopup,
         &M::timelineEaseAction,
         "timelineEaseAction",
         tr("Łagodnie"),
         {},
         [this] {
             runGuarded([this] { recorder_.setTransition(timelineMenuRecord_, Transition::Ease); });
         }},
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

void MainWindow::buildRecentMenu() {
    menus_.recentMenu = new QMenu(tr("Ostatnie pliki"), menus_.fileMenu);
    menus_.recentMenu->setObjectName(QStringLiteral("recentMenu"));
    menus_.recentMenu->menuAction()->setObjectName(QStringLiteral("recentMenuTitle"));
    // Beside "Otwórz", which it stands in for.
    menus_.fileMenu->insertMenu(menus_.saveAsAction, menus_.recentMenu);
    showRecentFiles();
}

void MainWindow::showRecentFiles() {
    if (!menus_.recentMenu) return;  // still being built
    menus_.recentMenu->clear();
    const QStringList& paths = files_->recentFiles().paths();
    for (int n = 0; n < paths.size(); ++n) {
        const QString path = paths[n];
        QString caption = path;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menus_.recentMenu->addAction(QStringLiteral("&%1 ").arg(n + 1) + caption);
        action->setObjectName(QStringLiteral("recentFileAction%1").arg(n + 1));
        // Run later: the item goes from the menu while it is being chosen.
        connect(action, &QAction::triggered, this,
                [this, path] { QTimer::singleShot(0, this, [this, path] { openFile(path); }); });
    }
    menus_.recentMenu->menuAction()->setEnabled(!paths.isEmpty());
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
    menus_.recentMenu->setTitle(tr("Ostatnie pliki"));
    menus_.polishAction->setChecked(programLanguage() == Language::Polish);
    menus_.englishAction->setChecked(programLanguage() == Language::English);
    // The title, and Undo and Redo with their steps' names.
    showRecorderState();
}

void MainWindow::wireControls() {
    connect(connectionPanel_, &ConnectionPanel::connectClicked, this,
            command(&MainWindow::toggleConnection));
    connect(boardPanel_, &BoardPanel::recorderToggleClicked, this,
            command(&MainWindow::toggleRecorderPanel));
    connect(boardPanel_, &BoardPanel::downloadClicked, this,
            command(&MainWindow::downloadFromBoard));
    connect(boardPanel_, &BoardPanel::uploadClicked, this, command(&MainWindow::uploadToBoard));
    using B = RecorderPanel::Button;
    RecorderPanel& panel = *recorderPanel_;
    panel.onClicked(B::New, command(&MainWindow::newRecord));
    panel.onClicked(B::Delete, command(&MainWindow::deleteRecord));
    panel.onClicked(B::Copy, command(&MainWindow::copyRecord));
    panel.onClicked(B::Cut, command(&MainWindow::cutRecord));
    panel.onClicked(B::Paste, command(&MainWindow::pasteRecord));
    panel.onClicked(B::Play, command(&MainWindow::play));
    panel.onClicked(B::Stop, command(&MainWindow::stop));
    panel.onClicked(B::Begin, command(&MainWindow::goToFirstRecord));
    panel.onClicked(B::Record, command(&MainWindow::record));
    panel.onClicked(B::End, command(&MainWindow::goToLastRecord));
    connect(&panel, &RecorderPanel::delayChanged, this,
            [this](int ticks) { runGuarded([this, ticks] { writeDelayBack(ticks); }); });
    // A drag, or a press or hold of a key or an arrow, is one step of undo.
    auto endGesture = [this] { runGuarded([this] { recorder_.endGesture(); }); };
    connect(&panel, &RecorderPanel::delayReleased, this, endGesture);
    // The user's side of the table goes to the grid, which may load a record.
    RecordGrid& grid = recorder_.grid();
    connect(&panel, &RecorderPanel::rowPressed, this,
            [this, &grid](int row) { runGuarded([&grid, row] { grid.userPress(row); }); });
    connect(&panel, &RecorderPanel::rowReleased, this,
            [this, &grid] { runGuarded([&grid] { grid.userRelease(); }); });
    connect(&panel, &RecorderPanel::rowKeyMoved, this,
            [this, &grid](int row) { runGuarded([&grid, row] { grid.userKeyMove(row); }); });
    connect(&panel, &RecorderPanel::popupRequested, this,
            [this](const QPoint& at) { menus_.popupMenu->exec(at); });
    connect(&panel, &RecorderPanel::transitionMenuRequested, this, &MainWindow::showTimelineMenu);
    // The ticks are looked at as a menu opens; the record's also as the
    // current row moves, for a menu that stays open.
    connect(menus_.recordTransitionMenu, &QMenu::aboutToShow, this,
            &MainWindow::tickRecordTransition);
    connect(&grid, &RecordGrid::currentRowChanged, this, &MainWindow::tickRecordTransition);
    connect(menus_.allTransitionsMenu, &QMenu::aboutToShow, this, &MainWindow::tickAllTransitions);
    // A slider's value goes to the sliders' state, which writes and sends
    // it; a value loaded from a record comes back only to be shown.
    connect(sliderPanel_, &SliderPanel::sliderMoved, this, [this](int channel, int value) {
        runGuarded([this, channel, value] { sliders_.move(channel, value); });
    });
    connect(sliderPanel_, &SliderPanel::recToggled, &sliders_, &LiveSliders::setRecTicked);
    connect(sliderPanel_, &SliderPanel::sliderReleased, this, endGesture);
    connect(&sliders_, &LiveSliders::valueLoaded, sliderPanel_, &SliderPanel::showValue);
    connect(clockPanel_, &ClockPanel::refreshDue, this, command(&MainWindow::updateClock));
    connect(&recorder_, &Recorder::stateChanged, this, &MainWindow::showRecorderState);
    connect(&recorder_, &Recorder::channelSettingsChanged, this, &MainWindow::showChannelSettings);
    recorderPanel_->timeline().setChannelSettings(recorder_.channelSettings());
    // The timeline's drags write into the record they hold; a drag is one
    // step of undo, as a slider's is.
    connect(&panel, &RecorderPanel::valueDragged, this, [this](int record, int channel, int value) {
        runGuarded([=, this] { recorder_.dragRecordValue(record, channel, value); });
    });
    connect(&panel, &RecorderPanel::delayDragged, this, [this](int record, int ticks) {
        runGuarded([=, this] { recorder_.dragRecordDelay(record, ticks); });
    });
    connect(&panel, &RecorderPanel::dragEnded, this, endGesture);
    // The sound's lane shows the soundtrack where it plays; a drag of its
    // waveform moves it as one step, and a channel generated from it is
    // previewed over its lane until the dialog closes.
    TimelineView& timeline = recorderPanel_->timeline();
    connect(sounds_.get(), &SoundCommands::soundShown, &timeline, &TimelineView::setSound);
    connect(sounds_.get(), &SoundCommands::voicePreview, &timeline,
            [&timeline](int channel, const std::vector<int>& values, int stepTicks) {
                timeline.setVoicePreview(channel, values, stepTicks);
            });
    connect(&timeline, &TimelineView::soundOffsetDragged, this, [this](std::int64_t offsetMs) {
        runGuarded([=, this] { recorder_.setSoundOffset(offsetMs); });
    });
}

// ---- what the recorder sees ----

int MainWindow::delayTicks() const {
    return recorderPanel_->delayTicks();
}

bool MainWindow::loopBoxTicked() const {
    return recorderPanel_->loopTicked();
}

void MainWindow::setLoopBoxTicked(bool ticked) {
    recorderPanel_->setLoopTicked(ticked);
}

void MainWindow::setDelayTicks(int ticks) {
    recorderPanel_->setDelayTicks(ticks);
}

void MainWindow::showRecorderState() {
    const ControlStates controls = recorder_.controls();
    recorderPanel_->showState(controls, recorder_.recordCount());
    recorderPanel_->timeline().setPlaying(recorder_.loopState().phase() == LoopPhase::Playing);
    // The window's caption names the file shown, and carries a leading "*"
    // while there is unsaved work.
    const QString program = tr("Program obsługi Velmora");
    const QString file = files_ ? QFileInfo(files_->currentFile()).fileName() : QString();
    setWindowTitle((recorder_.modified() ? QStringLiteral("*") : QString()) +
                   (file.isEmpty() ? program : file + QStringLiteral(" \u2014 ") + program));
    if (!menus_.editMenu) return;  // still being built
    menus_.pasteAction->setEnabled(controls.paste);
    for (QMenu* menu : {menus_.fileMenu, menus_.editMenu, menus_.channelsMenu, menus_.motionMenu,
                        menus_.soundMenu, menus_.helpMenu})
        menu->menuAction()->setEnabled(controls.menus);
    // The channels' commands hold back with the editing ones; the motion's
    // need records too.
    menus_.channelSettingsAction->setEnabled(!controls.editingLocked);
    menus_.homeAction->setEnabled(!controls.editingLocked);
    const bool transitions = !controls.editingLocked && recorder_.recordCount() > 0;
    for (QAction* action :
         {menus_.recordTransitionMenu->menuAction(), menus_.recordJumpAction,
          menus_.recordLinearAction, menus_.recordEaseAction,
          menus_.allTransitionsMenu->menuAction(), menus_.allJumpAction, menus_.allLinearAction,
          menus_.allEaseAction, menus_.bakeTransitionsAction, menus_.timelineJumpAction,
          menus_.timelineLinearAction, menus_.timelineEaseAction})
        action->setEnabled(transitions);
    // The sound's commands hold back with the editing ones; removing and
    // generating need a sound.
    const bool sound = recorder_.soundtrack().has_value();
    menus_.attachSoundAction->setEnabled(!controls.editingLocked);
    menus_.removeSoundAction->setEnabled(!controls.editingLocked && sound);
    menus_.voiceChannelAction->setEnabled(!controls.editingLocked && sound && sounds_ &&
                                          sounds_->summary());
    menus_.recordAlongAction->setEnabled(!controls.editingLocked);
    // An undo may have changed the current record's transition.
    tickRecordTransition();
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

void MainWindow::showChannelSettings() {
    const ChannelSettings& settings = recorder_.channelSettings();
    road_.setChannelSettings(settings);
    sliderPanel_->showChannelSettings(settings);
    // A slider keeps its value; where its new range cannot show the value
    // it stands at the end, and the next frame keeps the limit.
    const ChannelValues values = sliders_.sliderValues();
    for (int channel = 1; channel <= kChannelCount; ++channel)
        sliderPanel_->showValue(channel, values[std::size_t(channel - 1)]);
    recorderPanel_->showChannelSettings(settings);
    recorderPanel_->timeline().setChannelSettings(settings);
}

// ---- the commands the window keeps ----

namespace {

// Ticks the item of `transition` among the three, or none.
void tickTransition(QAction* jump, QAction* linear, QAction* ease,
                    std::optional<Transition> transition) {
    jump->setChecked(transition == Transition::Jump);
    linear->setChecked(transition == Transition::Linear);
    ease->setChecked(transition == Transition::Ease);
}

}  // namespace

void MainWindow::tickRecordTransition() {
    std::optional<Transition> shown;
    const int row = recorder_.grid().row();
    if (row >= 1 && row <= recorder_.recordCount()) shown = recorder_.table().transition(row);
    tickTransition(menus_.recordJumpAction, menus_.recordLinearAction, menus_.recordEaseAction,
                   shown);
}

void MainWindow::tickAllTransitions() {
    const RecordTable& table = recorder_.table();
    const int count = table.recordCount();
    std::optional<Transition> shared;
    if (count > 0) shared = table.transition(1);
    for (int r = 2; r <= count && shared; ++r)
        if (table.transition(r) != *shared) shared.reset();
    tickTransition(menus_.allJumpAction, menus_.allLinearAction, menus_.allEaseAction, shared);
}

void MainWindow::showTimelineMenu(int record, const QPoint& globalPos) {
    if (recorder_.editingLocked() || record < 1 || record > recorder_.recordCount()) return;
    timelineMenuRecord_ = record;
    tickTransition(menus_.timelineJumpAction, menus_.timelineLinearAction,
                   menus_.timelineEaseAction, recorder_.table().transition(record));
    // Not exec(): the choice comes back through the items' own handlers.
    menus_.timelineMenu->popup(globalPos);
}

void MainWindow::editChannelSettings() {
    if (recorder_.editingLocked()) return;
    ChannelSettingsDialog dialog(recorder_.channelSettings(), this);
    dialogs_.exec(dialog);
    if (dialog.result() == QDialog::Accepted) recorder_.changeChannelSettings(dialog.settings());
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
    setOuterHeight(show ? recorderOuterHeight() : kHiddenOuterHeight);
}

int MainWindow::recorderOuterHeight() const {
    return kDesignOuterHeight + (timelineShown_ ? RecorderPanel::timelineHeight() : 0);
}

void MainWindow::toggleRecordAlong() {
    sounds_->setRecordAlong(menus_.recordAlongAction->isChecked());
}

void MainWindow::toggleTimeline() {
    setTimelineShown(!timelineShown_);
    rememberTimelineShown(*services_.settings(), timelineShown_);
}

void MainWindow::setTimelineShown(bool shown) {
    if (shown == timelineShown_) return;
    timelineShown_ = shown;
    menus_.timelineAction->setChecked(shown);
    recorderPanel_->setTimelineShown(shown);
    // Hidden, the recorder takes the timeline with it.
    if (boardPanel_->recorderShown()) setOuterHeight(recorderOuterHeight());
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
               (answer == DialogService::Answer::Yes && files_->saveAs());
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
