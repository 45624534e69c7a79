/*
 * Builds the fault switches as a grid of check boxes, some with a spin box beside them, and
 * converts them to a BoardFaults value and back. A user edit to a box, or to a number whose box is
 * ticked, emits faultsEdited with the whole set. showFaults writes the board's values in with
 * signals blocked, so nothing is sent back. The late-reply limit is enabled only while the
 * late-reply box is ticked.
 */
#include "sim_view/fault_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

namespace velmora::sim {

namespace {
// Far beyond any use, so that what the command line set shows as it is.
constexpr int kMostCount = 1'000'000;
constexpr int kMostLateMs = 600'000;
constexpr int kDefaultLateMs = 200;
}  // namespace

FaultPanel::FaultPanel(QWidget* parent) : QGroupBox(QStringLiteral("Usterki"), parent) {
    setObjectName(QStringLiteral("faultPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(2);
    // Each call takes the next grid row, so the switches appear in this order.
    noReply_ = addSwitch(QStringLiteral("Bez odpowiedzi"), QStringLiteral("--no-reply"),
                         QStringLiteral("noReply"));
    badCheck_ = addSwitch(QStringLiteral("Zła suma kontrolna"), QStringLiteral("--bad-check"),
                          QStringLiteral("badCheck"));
    shortReply_ = addSwitch(QStringLiteral("Odpowiedź bez ostatniego bajtu"),
                            QStringLiteral("--short-reply"), QStringLiteral("shortReply"));
    dropReads_ = addSwitch(QStringLiteral("Pomiń odczyty:"), QStringLiteral("--drop-reads N"),
                           QStringLiteral("dropReads"), 1, kMostCount);
    stray_ = addSwitch(QStringLiteral("Bajty przed odpowiedzią:"), QStringLiteral("--stray N"),
                       QStringLiteral("stray"), 1, kMostCount);
    trailing_ = addSwitch(QStringLiteral("Bajty po odpowiedzi:"), QStringLiteral("--trailing N"),
                          QStringLiteral("trailing"), 1, kMostCount);
    lateReply_ = addSwitch(QStringLiteral("Spóźniony odczyt:"), QStringLiteral("--late-reply MS"),
                           QStringLiteral("lateReply"), 1, kMostLateMs, QStringLiteral(" ms"));
    // Set after addSwitch, which starts every number at the larger of its minimum and 1.
    lateReply_.number->setValue(kDefaultLateMs);
    // Its minimum is 0, unlike the other counts, so a limit of zero late replies can be set.
    lateReplies_ = addSwitch(QStringLiteral("tylko pierwsze:"), QStringLiteral("--late-replies N"),
                             QStringLiteral("lateReplies"), 0, kMostCount);
    // Indented under the late-reply switch it limits.
    lateReplies_.box->setContentsMargins(16, 0, 0, 0);
    // The stretch goes on a row past the switches, which takes the spare height and keeps them at
    // the top.
    static_cast<QGridLayout*>(layout())->setRowStretch(layout()->count(), 1);
    // Disables the limit at start, as the late-reply box begins clear.
    enableNumbers();
}

FaultPanel::Switch FaultPanel::addSwitch(const QString& text, const QString& option,
                                         const QString& name, int minimum, int maximum,
                                         const QString& suffix) {
    auto* grid = static_cast<QGridLayout*>(layout());
    const int row = grid->rowCount();
    Switch s;
    s.box = new QCheckBox(text, this);
    s.box->setObjectName(name + QStringLiteral("Box"));
    s.box->setToolTip(option);
    grid->addWidget(s.box, row, 0);
    connect(s.box, &QCheckBox::toggled, this, &FaultPanel::announce);
    // The default maximum of 0 makes a plain switch; its number stays null, so no code may read
    // it.
    if (maximum > 0) {
        s.number = new QSpinBox(this);
        s.number->setObjectName(name + QStringLiteral("Number"));
        s.number->setRange(minimum, maximum);
        s.number->setValue(std::max(minimum, 1));
        s.number->setSuffix(suffix);
        s.number->setToolTip(option);
        grid->addWidget(s.number, row, 1);
        // A number change counts as an edit only while its box is ticked.
        connect(s.number, &QSpinBox::valueChanged, this, [this, box = s.box] {
            if (box->isChecked()) announce();
        });
    }
    return s;
}

BoardFaults FaultPanel::faults() const {
    // A clear box gives 0 whatever its number shows.
    auto count = [](const Switch& s) { return s.box->isChecked() ? long(s.number->value()) : 0L; };
    BoardFaults f;
    f.noReply = noReply_.box->isChecked();
    f.badCheck = badCheck_.box->isChecked();
    f.shortReply = shortReply_.box->isChecked();
    f.dropReads = count(dropReads_);
    f.stray = count(stray_);
    f.trailing = count(trailing_);
    f.lateReplyMs = count(lateReply_);
    // -1 when the limit box is clear or no lateness is set; otherwise the limit, which may be 0.
    f.lateReplies = f.lateReplyMs > 0 && lateReplies_.box->isChecked()
                        ? long(lateReplies_.number->value())
                        : -1;
    return f;
}

void FaultPanel::showFaults(const BoardFaults& f) {
    if (f == faults()) return;
    // Signals blocked: what the board did is no edit to hand back to it.
    auto show = [](const Switch& s, long n) {
        const QSignalBlocker boxBlocker(s.box);
        const QSignalBlocker numberBlocker(s.number);
        // Values above the spin box's maximum show as that maximum, e.g. a lateness of 700000 ms
        // shows 600000, and faults() then reads the clamped value back.
        s.box->setChecked(n > 0);
        // A spent count keeps its last number, ready to be ticked again.
        if (n > 0) s.number->setValue(int(std::min<long>(n, s.number->maximum())));
    };
    {
        const QSignalBlocker a(noReply_.box), b(badCheck_.box), c(shortReply_.box);
        noReply_.box->setChecked(f.noReply);
        badCheck_.box->setChecked(f.badCheck);
        shortReply_.box->setChecked(f.shortReply);
    }
    show(dropReads_, f.dropReads);
    show(stray_, f.stray);
    show(trailing_, f.trailing);
    show(lateReply_, f.lateReplyMs);
    {
        const QSignalBlocker boxBlocker(lateReplies_.box);
        const QSignalBlocker numberBlocker(lateReplies_.number);
        // A lateReplies of -1 clears the limit box; 0 and up tick it, with the number clamped as
        // above.
        lateReplies_.box->setChecked(f.lateReplies >= 0);
        if (f.lateReplies >= 0)
            lateReplies_.number->setValue(
                int(std::min<long>(f.lateReplies, lateReplies_.number->maximum())));
    }
    // Called here directly, since the blocked signals never reached announce().
    enableNumbers();
}

void FaultPanel::announce() {
    // Keeps the limit's enabled state in step with the late-reply box on every edit.
    enableNumbers();
    emit faultsEdited(faults());
}

void FaultPanel::enableNumbers() {
    lateReplies_.box->setEnabled(lateReply_.box->isChecked());
    lateReplies_.number->setEnabled(lateReply_.box->isChecked());
}

}  // namespace velmora::sim
