/*
 * Builds the board window from a servo panel, a status line, an EEPROM box with a page map and a
 * sequence table, a fault panel and a device line, all fed from one BoardViewModel that the window
 * owns. showSnapshot parks each snapshot in pending_, and tick applies it, updating only the parts
 * whose Changes flags are set and ticking on while horns move. refreshStatus rewrites the status
 * line and arms a single-shot timer for the model's next status change. Fault edits travel the
 * other way as a numbered signal, and that number decides when the board's faults may overwrite
 * the panel.
 */
#include "sim_view/sim_view_window.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <cmath>

#include "sim_view/fault_panel.h"
#include "sim_view/page_map.h"
#include "sim_view/servo_panel.h"

namespace velmora::sim {

namespace {

constexpr int kRowHeight = 16;
constexpr int kChannelColumnWidth = 34;
constexpr int kVisibleRecords = 7;
constexpr int kSpacing = 4;

// The words shown for the loop flag in the sequence label.
QString yesNo(bool b) {
    return b ? QStringLiteral("tak") : QStringLiteral("nie");
}

QLabel* makeLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QTableWidget* makeSequenceTable(QWidget* parent) {
    // Columns: the record number, one column per channel, then the delay.
    auto* table = new QTableWidget(0, BoardViewModel::kChannels + 2, parent);
    table->setObjectName(QStringLiteral("sequenceTable"));
    QStringList headers{QStringLiteral("Nr")};
    for (int ch = 1; ch <= BoardViewModel::kChannels; ++ch)
        headers << QStringLiteral("CH%1").arg(ch);
    headers << QStringLiteral("Opóźnienie");
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->horizontalHeader()->setMinimumSectionSize(kChannelColumnWidth);
    table->horizontalHeader()->setDefaultSectionSize(kChannelColumnWidth);
    // The delay column takes whatever width the channel columns leave.
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setMinimumWidth(kChannelColumnWidth * (BoardViewModel::kChannels + 1) + 90);
    // Room for a few records; the rest is one scroll away.
    table->setFixedHeight(kVisibleRecords * kRowHeight + 22);
    return table;
}

}  // namespace

SimViewWindow::SimViewWindow(const QString& device, const QString& eepromFile,
                             const BoardFaults& faults, Clock clock, QWidget* parent)
    : QWidget(parent), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("simViewWindow"));
    setWindowTitle(QStringLiteral("Velmora — wirtualny sterownik"));

    auto* servoBox = new QGroupBox(QStringLiteral("Serwa"), this);
    // The panel keeps a reference to model_, which as a member is built before this body runs, and
    // holds its own copy of the clock.
    servoPanel_ = new ServoPanel(model_, clock_, servoBox);
    auto* servoLayout = new QVBoxLayout(servoBox);
    servoLayout->setContentsMargins(2, 2, 2, 2);
    servoLayout->addWidget(servoPanel_);

    statusLabel_ = makeLabel(QStringLiteral("statusLabel"), this);
    statusLabel_->setFrameShape(QFrame::Panel);
    statusLabel_->setFrameShadow(QFrame::Sunken);

    auto* eepromBox = new QGroupBox(QStringLiteral("Pamięć EEPROM"), this);
    pageMap_ = new PageMap(eepromBox);
    pageLabel_ = makeLabel(QStringLiteral("pageLabel"), eepromBox);
    sequenceLabel_ = makeLabel(QStringLiteral("sequenceLabel"), eepromBox);
    sequenceTable_ = makeSequenceTable(eepromBox);
    auto* eepromLayout = new QVBoxLayout(eepromBox);
    eepromLayout->setContentsMargins(6, 6, 6, 6);
    eepromLayout->setSpacing(kSpacing);
    eepromLayout->addWidget(pageMap_, 0, Qt::AlignLeft);
    eepromLayout->addWidget(pageLabel_);
    eepromLayout->addWidget(sequenceLabel_);
    eepromLayout->addWidget(sequenceTable_, 1);

    faultPanel_ = new FaultPanel(this);
    faultPanel_->showFaults(faults);
    connect(faultPanel_, &FaultPanel::faultsEdited, this,
            [this](const BoardFaults& edited) { emit faultsEdited(edited, ++faultsEdits_); });

    auto* deviceLabel = makeLabel(QStringLiteral("deviceLabel"), this);
    deviceLabel->setText(
        QStringLiteral("Urządzenie: %1 · EEPROM: %2")
            .arg(device, eepromFile.isEmpty() ? QStringLiteral("tylko w pamięci") : eepromFile));
    deviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(kSpacing);
    lower->addWidget(eepromBox, 1);
    lower->addWidget(faultPanel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    layout->setSpacing(kSpacing);
    layout->addWidget(servoBox);
    layout->addWidget(statusLabel_);
    layout->addLayout(lower);
    layout->addWidget(deviceLabel);

    tickTimer_.setInterval(kTickMs);
    tickTimer_.setTimerType(Qt::PreciseTimer);
    connect(&tickTimer_, &QTimer::timeout, this, &SimViewWindow::tick);
    statusTimer_.setSingleShot(true);
    statusTimer_.setTimerType(Qt::PreciseTimer);
    connect(&statusTimer_, &QTimer::timeout, this, &SimViewWindow::refreshStatus);

    pageLabel_->setText(QStringLiteral("Zapisane od startu: 0 z 512 stron"));
    sequenceLabel_->setText(QStringLiteral("Sekwencja: jeszcze nie odczytana"));
    // Sets the first status text and, if the model names a next change, arms statusTimer_.
    refreshStatus();
}

std::uint64_t SimViewWindow::redraws() const {
    return servoPanel_->paints();
}

void SimViewWindow::showSnapshot(const BoardSnapshot& snapshot) {
    // Only the latest snapshot is kept: if two arrive within one tick, only the second is applied.
    pending_ = snapshot;
    if (!tickTimer_.isActive()) tickTimer_.start();
}

void SimViewWindow::tick() {
    const double now = clock_();
    // Seeded from the previous tick, so the tick that finds the horns just stopped still paints.
    bool redraw = servosMovedLastTick_;
    if (pending_) {
        const BoardViewModel::Changes changes = model_.apply(*pending_);
        // Cleared at once, so the same snapshot is never applied twice.
        pending_.reset();
        if (changes.pages) {
            pageMap_->setPages(model_.pagesWritten(), model_.lastPage());
            QString text = QStringLiteral("Zapisane od startu: %1 z 512 stron")
                               .arg(model_.pagesWritten().count());
            if (model_.lastPage())
                text += QStringLiteral(" · ostatnio wymieniana: %1").arg(*model_.lastPage());
            pageLabel_->setText(text);
        }
        if (changes.sequence) showSequence();
        // Until the board took the user's last change, its faults are older
        // than what the boxes show.
        if (changes.faults && model_.faultsGeneration() == faultsEdits_)
            faultPanel_->showFaults(model_.faults());
        if (changes.status) refreshStatus();
        redraw = redraw || changes.servos;
    }
    servosMovedLastTick_ = model_.servosMoving(now);
    // One more paint after the last move puts each horn at its end angle.
    if (redraw || servosMovedLastTick_) servoPanel_->update();
    // With nothing moving and nothing new, the timer stops, and the window stays idle until the
    // next showSnapshot starts it again.
    if (!servosMovedLastTick_ && !redraw) tickTimer_.stop();
}

void SimViewWindow::refreshStatus() {
    const double now = clock_();
    statusLabel_->setText(model_.statusText(now));
    if (const auto next = model_.nextStatusChange(now)) {
        // A millisecond late rather than early, so that the text has changed.
        statusTimer_.start(int(std::ceil((*next - now) * 1000)) + 1);
    } else {
        // With no change coming, the line stays as it is until a snapshot's status flag calls this
        // again.
        statusTimer_.stop();
    }
}

void SimViewWindow::showSequence() {
    const EepromSequence& s = model_.sequence();
    QString text;
    // Three cases: blank memory, a sequence with no loop flag (its memory opens with the end
    // marker), or a sequence that was read.
    if (s.blank)
        text = QStringLiteral("Pamięć czysta (same 0xFF): pobranie dałoby %1 rekordów, pętla %2")
                   .arg(s.recordCount)
                   .arg(yesNo(s.loop.value_or(false)));
    else if (!s.loop)
        text = QStringLiteral("Sekwencja pusta: pamięć zaczyna się od znacznika końca");
    else
        text = QStringLiteral("Pętla: %1 · rekordów: %2").arg(yesNo(*s.loop)).arg(s.recordCount);
    // Only firstRecords go into the table. When recordCount is larger, the label says how many
    // rows are shown.
    if (s.recordCount > int(s.firstRecords.size()))
        text += QStringLiteral(" (widać pierwsze %1)").arg(s.firstRecords.size());
    sequenceLabel_->setText(text);

    sequenceTable_->setRowCount(int(s.firstRecords.size()));
    for (int row = 0; row < int(s.firstRecords.size()); ++row) {
        const RecordCells& record = s.firstRecords[std::size_t(row)];
        auto cell = [&](int column, const QString& text) {
            // setItem gives the table ownership of each item and replaces any item already in that
            // cell.
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sequenceTable_->setItem(row, column, item);
        };
        cell(0, QString::number(row + 1));
        for (int ch = 0; ch < BoardViewModel::kChannels; ++ch)
            cell(ch + 1, QString::number(record[std::size_t(ch)]));
        cell(BoardViewModel::kChannels + 1,
             QStringLiteral("%1 × 20 ms").arg(record[std::size_t(kDelayCell)]));
    }
}

}  // namespace velmora::sim
