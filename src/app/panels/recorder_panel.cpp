/*
 * Builds the recorder box around a table model it owns over the grid's table. A record view and an
 * initially hidden timeline both use that model, alongside edit and transport buttons, a delay
 * field, a loop box and a read-only count. Presses, drags and menu requests from the view and the
 * timeline leave as the panel's own signals. Button clicks run commands given through onClicked,
 * and showState decides which transport buttons work. The grid owns the current row; the panel
 * only mirrors it into the view's highlight.
 */
#include "app/panels/recorder_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iterator>
#include <utility>

#include "app/widgets/delay_field.h"
#include "app/widgets/limits_delegate.h"
#include "app/widgets/pictures.h"
#include "app/widgets/placement.h"
#include "app/widgets/record_view.h"
#include "app/widgets/timeline_view.h"
#include "recorder/record_table_model.h"

namespace velmora {

namespace {

// The panel as it always was, the timeline hidden; shown, it goes below.
constexpr int kPanelWidth = 623;
constexpr int kPanelHeight = 131;
constexpr int kTimelineTop = 126;
// How much taller the panel grows for the timeline: its top, plus its height, plus a 5 px margin,
// less the panel's height. With the timeline at 126 in a 131-high panel, 126 + h + 5 − 131 = h, so
// the gap equals TimelineView::kHeight.
constexpr int kTimelineGap = kTimelineTop + TimelineView::kHeight + 5 - kPanelHeight;

// A captionless button with a 15x15 picture and its hint as the tool tip, used for the transport
// buttons.
QPushButton* pictureButton(QWidget* parent, const QString& objectName, Picture picture,
                           const QString& hint, int x, int y, int width, int height) {
    auto* button = placeButton(parent, objectName, QString(), x, y, width, height);
    button->setIcon(pictureIcon(picture));
    button->setIconSize(QSize(15, 15));
    button->setToolTip(hint);
    return button;
}

// A 41x21 button whose hint becomes its tool tip. Its caption is passed empty here and set by
// retranslate.
QPushButton* editButton(QWidget* parent, const QString& objectName, const QString& caption,
                        const QString& hint, int x, int y) {
    auto* button = placeButton(parent, objectName, caption, x, y, 41, 21);
    button->setToolTip(hint);
    return button;
}

}  // namespace

RecorderPanel::RecorderPanel(QWidget* parent, RecordGrid& grid)
    : QGroupBox(parent), grid_(grid), model_(std::make_unique<RecordTableModel>(grid.table())) {
    setObjectName(QStringLiteral("recorderPanel"));
    placeLabel(this, QStringLiteral("delayUnitLabel"), QStringLiteral("x20ms"), 580, 30, 30, 13);
    delayLabel_ = placeLabel(this, QStringLiteral("delayLabel"), QString(), 450, 28, 53, 13);
    recordCountLabel_ =
        placeLabel(this, QStringLiteral("recordCountLabel"), QString(), 514, 56, 40, 13);

    recordView_ = place(new RecordView(this, grid_), 8, 16, 430, 105);
    recordView_->setObjectName(QStringLiteral("recordView"));
    recordView_->setModel(model_.get());
    // The delegate reads the cell limits from the model, so later showChannelSettings calls reach
    // it without a new delegate.
    recordView_->setItemDelegate(new LimitsDelegate(*model_, recordView_));
    // The corner text is taken from the model once, when the panel is built.
    recordView_->cornerText = model_->headerCornerText();
    connect(&grid_, &RecordGrid::currentRowChanged, recordView_, &RecordView::showCurrentRow);
    // Shows the grid's row at once, since currentRowChanged only reports later changes.
    recordView_->showCurrentRow(grid_.row());
    // Qt moves or drops the highlight when rows come and go; the current row
    // is the grid's, so put the highlight back on it.
    auto rehighlight = [this] { recordView_->showCurrentRow(grid_.row()); };
    connect(model_.get(), &QAbstractItemModel::rowsInserted, this, rehighlight);
    connect(model_.get(), &QAbstractItemModel::rowsRemoved, this, rehighlight);
    connect(model_.get(), &QAbstractItemModel::modelReset, this, rehighlight);

    timeline_ =
        place(new TimelineView(this, grid_, *model_), 8, kTimelineTop, 607, TimelineView::kHeight);
    // setTimelineShown shows the timeline and grows the panel by kTimelineGap.
    timeline_->hide();

    newButton_ =
        editButton(this, QStringLiteral("newButton"), QString(), QStringLiteral("Ctrl+N"), 444, 74);
    deleteButton_ = editButton(this, QStringLiteral("deleteButton"), QString(),
                               QStringLiteral("Ctrl+D"), 444, 100);
    copyButton_ = editButton(this, QStringLiteral("copyButton"), QString(),
                             QStringLiteral("Ctrl+C"), 488, 74);
    pasteButton_ = editButton(this, QStringLiteral("pasteButton"), QString(),
                              QStringLiteral("Ctrl+V"), 576, 74);
    // Deliberate: the hint says Ctrl+T while both menus put Cut on Ctrl+X.
    cutButton_ =
        editButton(this, QStringLiteral("cutButton"), QString(), QStringLiteral("Ctrl+T"), 532, 74);
    playButton_ = pictureButton(this, QStringLiteral("playButton"), Picture::Play,
                                QStringLiteral("Play"), 572, 100, 19, 21);
    stopButton_ = pictureButton(this, QStringLiteral("stopButton"), Picture::Stop,
                                QStringLiteral("Stop"), 546, 100, 21, 21);
    beginButton_ = pictureButton(this, QStringLiteral("beginButton"), Picture::Begin,
                                 QStringLiteral("Begin"), 494, 100, 21, 21);
    recordButton_ = pictureButton(this, QStringLiteral("recordButton"), Picture::Record,
                                  QStringLiteral("Record"), 596, 100, 21, 21);
    endButton_ = pictureButton(this, QStringLiteral("endButton"), Picture::End,
                               QStringLiteral("End"), 520, 100, 21, 21);
    delayField_ = place(new DelayField(this), 508, 24, 67, 22);
    delayField_->setObjectName(QStringLiteral("delayField"));
    recordCountField_ = place(new QLineEdit(QStringLiteral("0"), this), 558, 52, 57, 21);
    recordCountField_->setObjectName(QStringLiteral("recordCountField"));
    // The count is display only: it is read-only and disabled, and showState writes it.
    recordCountField_->setReadOnly(true);
    recordCountField_->setEnabled(false);
    loopBox_ = place(new QCheckBox(this), 444, 56, 53, 13);
    loopBox_->setObjectName(QStringLiteral("loopBox"));

    QWidget* tabOrder[] = {recordView_, newButton_,  deleteButton_,     copyButton_,  pasteButton_,
                           cutButton_,  playButton_, stopButton_,       beginButton_, recordButton_,
                           endButton_,  delayField_, recordCountField_, loopBox_};
    // Links each widget to the next, so Tab runs: table, edit buttons, transport buttons, delay
    // field, count, loop box. firstInTabOrder and lastInTabOrder name this array's ends and must
    // change with it.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
    retranslate();
    // The captions are set first. Then the transport buttons and Paste take a default-constructed
    // ControlStates, and the count reads 0.
    showState(ControlStates{}, 0);

    // Every change of the spin box's value goes out as delayChanged, including the changes made by
    // setDelayTicks.
    connect(delayField_, &QSpinBox::valueChanged, this, &RecorderPanel::delayChanged);
    connect(delayField_, &DelayField::released, this, &RecorderPanel::delayReleased);
    connect(recordView_, &RecordView::rowPressed, this, &RecorderPanel::rowPressed);
    connect(recordView_, &RecordView::rowReleased, this, &RecorderPanel::rowReleased);
    connect(recordView_, &RecordView::rowKeyMoved, this, &RecorderPanel::rowKeyMoved);
    connect(recordView_, &RecordView::popupRequested, this, &RecorderPanel::popupRequested);
    // A press on the timeline is a press on its record's row.
    connect(timeline_, &TimelineView::recordPressed, this, &RecorderPanel::rowPressed);
    connect(timeline_, &TimelineView::recordReleased, this, &RecorderPanel::rowReleased);
    connect(timeline_, &TimelineView::valueDragged, this, &RecorderPanel::valueDragged);
    connect(timeline_, &TimelineView::delayDragged, this, &RecorderPanel::delayDragged);
    connect(timeline_, &TimelineView::dragEnded, this, &RecorderPanel::dragEnded);
    connect(timeline_, &TimelineView::transitionMenuRequested, this,
            &RecorderPanel::transitionMenuRequested);
    // The last record's transition goes on to the first only in a loop.
    connect(loopBox_, &QCheckBox::toggled, timeline_, &TimelineView::setLooping);
}

int RecorderPanel::timelineHeight() {
    return kTimelineGap;
}

void RecorderPanel::setTimelineShown(bool shown) {
    timeline_->setVisible(shown);
    // The width stays 623. The height is 131 without the timeline, or 131 plus kTimelineGap with
    // it.
    resize(kPanelWidth, kPanelHeight + (shown ? kTimelineGap : 0));
}

bool RecorderPanel::timelineShown() const {
    // isHidden, not isVisible, so the answer holds even while the panel or its window is not on
    // screen.
    return !timeline_->isHidden();
}

void RecorderPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QGroupBox::changeEvent(event);
}

// The transport buttons' hints ("Play", "Stop", ...) were always English and
// stay so.
void RecorderPanel::retranslate() {
    setTitle(tr("Rejestrator ruchów"));
    setLabelText(delayLabel_, tr("Opóźnienie"));
    setLabelText(recordCountLabel_, tr("Recordy"));
    newButton_->setText(tr("Nowy"));
    deleteButton_->setText(tr("Kasuj"));
    copyButton_->setText(tr("Kopiuj"));
    pasteButton_->setText(tr("Wklej"));
    cutButton_->setText(tr("Wytnij"));
    loopBox_->setText(tr("Pętla"));
}

RecorderPanel::~RecorderPanel() = default;

QPushButton* RecorderPanel::button(Button which) const {
    switch (which) {
        case Button::New:
            return newButton_;
        case Button::Delete:
            return deleteButton_;
        case Button::Copy:
            return copyButton_;
        case Button::Paste:
            return pasteButton_;
        case Button::Cut:
            return cutButton_;
        case Button::Play:
            return playButton_;
        case Button::Stop:
            return stopButton_;
        case Button::Begin:
            return beginButton_;
        case Button::End:
            return endButton_;
        case Button::Record:
            return recordButton_;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

void RecorderPanel::onClicked(Button which, std::function<void()> command) {
    // Each call adds one more connection, so two calls for one button run both commands. The panel
    // is the context, so the command stops with the panel.
    connect(button(which), &QPushButton::clicked, this, std::move(command));
}

int RecorderPanel::delayTicks() const {
    return delayField_->value();
}

void RecorderPanel::setDelayTicks(int ticks) {
    delayField_->setValue(ticks);
}

bool RecorderPanel::loopTicked() const {
    return loopBox_->isChecked();
}

void RecorderPanel::setLoopTicked(bool ticked) {
    loopBox_->setChecked(ticked);
}

QWidget* RecorderPanel::firstInTabOrder() const {
    return recordView_;
}

QWidget* RecorderPanel::lastInTabOrder() const {
    return loopBox_;
}

bool RecorderPanel::tableHasFocus() const {
    return recordView_->hasFocus();
}

QPoint RecorderPanel::tablePointOnScreen(const QPoint& inRows) const {
    // The point is taken in the viewport's coordinates, below the header, not in the view's frame.
    return recordView_->viewport()->mapToGlobal(inRows);
}

void RecorderPanel::showChannelSettings(const ChannelSettings& settings) {
    // Only the model stores the settings; the view's headers and the delegate read them from it.
    model_->setChannelSettings(settings);
}

void RecorderPanel::showState(const ControlStates& controls, int recordCount) {
    const std::pair<QPushButton*, bool> transport[] = {
        {playButton_, controls.play},     {stopButton_, controls.stop},
        {beginButton_, controls.begin},   {endButton_, controls.end},
        {recordButton_, controls.record},
    };
    // A focused button that is disabled hands the focus on along the tab
    // order to the next enabled control; past the transport buttons that is
    // the delay field, where a stray arrow key rewrites the record's delay.
    // So the buttons that come on do so first, and when Play or Record
    // starts a loop, the focus goes to Stop.
    QWidget* focused = window()->focusWidget();
    // Example: focus on Play, with Play going off and Stop coming on. This pass enables Stop, the
    // next moves the focus to Stop, and the last disables Play, so the focus never reaches the
    // delay field.
    for (const auto& [button, enabled] : transport)
        if (enabled) button->setEnabled(true);
    // If Stop is not enabled, the focus is left alone, and Qt moves it on when its button is
    // disabled.
    for (const auto& [button, enabled] : transport)
        if (button == focused && !enabled && controls.stop) stopButton_->setFocus();
    for (const auto& [button, enabled] : transport)
        if (!enabled) button->setEnabled(false);
    // Paste is set apart from the transport buttons and skips the focus step.
    pasteButton_->setEnabled(controls.paste);
    // The count is only displayed; it is not checked against the model's rows.
    recordCountField_->setText(QString::number(recordCount));
}

}  // namespace velmora
