/*
 * Draws the record table along time. It shows a ruler; one lane per channel, where each keyframe's
 * value is held, ramped or eased over its record's delay toward the next; an optional sound
 * waveform lane; a voice preview; the current record's band; and, while playing, a playhead.
 * index_ (record start ticks) and envelope_ (value ranges by block) follow the model through
 * followRows, followData and followReset. Each of these ends in afterChange, which refits or
 * clamps scale_ and resyncs the scroll bar. The view only reads the table: drags emit signals
 * carrying the wanted values. Current-row changes reach the screen through a single-shot timer, at
 * most once a refresh.
 */
#include "app/widgets/timeline_view.h"

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "recorder/transitions.h"

namespace velmora {

namespace {

constexpr int kLabelWidth = 52;
constexpr int kRulerHeight = 16;
constexpr int kLaneHeight = 20;
// With a sound the lanes narrow and its lane takes what they give up, so
// that the view, and the window, keep their height.
constexpr int kNarrowLaneHeight = 15;
// Each lane gives up 5 pixels to the sound lane, so N lanes of 15 plus a sound lane of 5N fill the
// same height as N lanes of 20.
constexpr int kSoundLaneHeight = kChannelCount * (kLaneHeight - kNarrowLaneHeight);
constexpr int kSoundMargin = 2;  // between the sound lane's edge and full scale
// The largest 16-bit signed sample value: a sample at it reaches the sound lane's margin.
constexpr double kFullScale = 32767.0;
constexpr int kLaneMargin = 2;  // between a lane's edge and its highest or lowest value
constexpr int kBarHeight = 16;
constexpr int kGrab = 4;  // pixels around a keyframe or an edge that take the mouse
// Each wheel notch scales the view by this factor.
constexpr double kZoomStep = 1.25;
// Records narrower than this are drawn as their columns' extremes: their
// keyframes would merge anyway.
constexpr double kMinRecordPixels = 3.0;
// An eased segment is drawn as straight pieces about this wide, within bounds.
constexpr double kCurvePiecePixels = 3.0;
constexpr int kMaxCurvePieces = 32;
// Ruler labels at least this far apart.
constexpr int kLabelSpacing = 56;
// Changed records up to this many are followed one by one; more, afresh.
constexpr int kMaxChangedOneByOne = 4096;

// Without limits a lane spans the sliders' range, 0.90 to 2.20 ms.
constexpr int kDefaultLowest = valueOfPosition(kSliderMaxPosition);
constexpr int kDefaultHighest = valueOfPosition(kSliderMinPosition);

const QColor kLaneColor(30, 90, 170);
const QColor kOutsideColor(215, 0, 0);
const QColor kBandColor(255, 214, 90, 110);
const QColor kPlayheadColor(0, 140, 60);
const QColor kRulerColor(90, 90, 90);
const QColor kWaveColor(120, 60, 170);
const QColor kPreviewColor(255, 130, 0);

// A blank or negative delay counts as zero ticks, so such a record takes no width on the timeline.
std::int64_t delayOf(std::int32_t cell) {
    return cell == kBlankCell || cell < 0 ? 0 : cell;
}

struct LaneRange {
    int lowest;
    int highest;
};

LaneRange laneRange(const ChannelSetting& setting) {
    const int lowest = setting.lowest.value_or(kDefaultLowest);
    // The highest value is kept at least one above the lowest so the lane's scale never divides by
    // zero: limits of 150 and 120 give a lane of 150 to 151.
    const int highest = std::max(setting.highest.value_or(kDefaultHighest), lowest + 1);
    return {lowest, highest};
}

// 1, 5, 10 ... ticks: the first step at least kLabelSpacing pixels wide.
std::int64_t rulerStep(double ticksPerPixel) {
    static constexpr std::int64_t kSteps[] = {1,     5,     10,     25,     50,     100,
                                              250,   500,   1500,   3000,   6000,   15000,
                                              30000, 90000, 180000, 540000, 1080000};
    // Picks the first step at least 56 pixels wide. At 0.5 ticks a pixel, 25 ticks are only 50
    // pixels, so 50 ticks (100 pixels) is chosen.
    for (std::int64_t step : kSteps)
        if (double(step) / ticksPerPixel >= kLabelSpacing) return step;
    // Past the table, the step is a multiple of the largest one: at 30000 ticks a pixel, 1680000
    // ticks are wanted, rounded up to 2160000.
    const double wanted = kLabelSpacing * ticksPerPixel;
    return std::int64_t(std::ceil(wanted / 1080000.0)) * 1080000;
}

// Seconds, m:ss past a minute; hundredths where the step needs them.
QString timeText(std::int64_t tick, std::int64_t step) {
    const std::int64_t centis = tick * 2;  // a tick is 20 ms
    // Steps in whole seconds (multiples of 50 ticks) need no decimals, tenths (multiples of 5)
    // need one, and all others two. For example, step 25 at tick 75 gives 150 hundredths, shown as
    // "1.5 s".
    const int decimals = step % 50 == 0 ? 0 : step % 5 == 0 ? 1 : 2;
    const std::int64_t seconds = centis / 100;
    QString fraction;
    if (decimals > 0) {
        // Hundredths are zero-padded to two digits, then cut, not rounded, to the wanted count.
        const QString hundredths = QStringLiteral("%1").arg(centis % 100, 2, 10, QLatin1Char('0'));
        fraction = QLatin1Char('.') + hundredths.left(decimals);
    }
    if (seconds < 60) return QString::number(seconds) + fraction + QStringLiteral(" s");
    // From a minute on, the unit is dropped: tick 3750 is 75 seconds, shown as "1:15".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')) +
           fraction;
}

}  // namespace

TimelineView::TimelineView(QWidget* parent, RecordGrid& grid, QAbstractItemModel& model)
    : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("timelineView"));
    // paintEvent fills every pixel of its area, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("timelineTitle"));
    title_->setGeometry(2, 0, kLabelWidth - 2, kRulerHeight);
    fitButton_ = new QToolButton(this);
    fitButton_->setObjectName(QStringLiteral("timelineFitButton"));
    // The keyboard's way through the window stays as it was.
    fitButton_->setFocusPolicy(Qt::NoFocus);
    scrollBar_ = new QScrollBar(Qt::Horizontal, this);
    scrollBar_->setObjectName(QStringLiteral("timelineScrollBar"));
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kHeight);

    // The playhead and the band follow the current record at most once a
    // refresh of the screen, however fast playback runs through records.
    const QScreen* screen = parent ? parent->screen() : nullptr;
    // Without a screen, or with a refresh rate of 1 Hz or less, 60 Hz is assumed. At 60 Hz the
    // interval is 16 ms, and it never drops below 1 ms.
    const double hertz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    refresh_.setSingleShot(true);
    refresh_.setInterval(std::max(1, int(1000.0 / hertz)));
    connect(&refresh_, &QTimer::timeout, this, &TimelineView::catchUp);
    // Each current-row change only starts the timer; catchUp then reads the row once.
    connect(&grid_, &RecordGrid::currentRowChanged, this, &TimelineView::scheduleRefresh);

    // The model reports 0-based rows; adding one turns the first into a 1-based record.
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) { followRows(first + 1); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int) { followRows(first + 1); });
    connect(&model, &QAbstractItemModel::dataChanged, this, &TimelineView::followData);
    connect(&model, &QAbstractItemModel::modelReset, this, &TimelineView::followReset);
    connect(fitButton_, &QToolButton::clicked, this, &TimelineView::fitAll);
    connect(scrollBar_, &QScrollBar::valueChanged, this, &TimelineView::scrollBarMoved);

    // retranslate runs first so the title and button have their texts. followReset then builds the
    // index and the envelope from the table as it stands.
    retranslate();
    followReset();
}

void TimelineView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void TimelineView::retranslate() {
    title_->setText(tr("Oś czasu"));
    fitButton_->setText(tr("Całość"));
    fitButton_->setToolTip(tr("Cała sekwencja w oknie"));
}

void TimelineView::setChannelSettings(const ChannelSettings& settings) {
    channels_ = settings;
    update();
}

void TimelineView::setPlaying(bool playing) {
    // An unchanged state does nothing. Otherwise catchUp brings the shown record up to date at
    // once rather than waiting for the timer.
    if (playing == playing_) return;
    playing_ = playing;
    // The sound holds still while playback runs: a drag of it ends unmoved.
    if (playing_ && drag_.drag == Drag::Sound) {
        drag_ = {};
        shownOffsetMs_ = soundOffsetMs_;
        update(soundLaneRect());
    }
    catchUp();
    // The band's rectangle also covers the playhead, which is drawn only while playing, so this
    // repaint makes it appear or vanish.
    update(bandRect(shownRecord_));
}

void TimelineView::setSound(std::shared_ptr<const SoundSummary> sound, std::int64_t offsetMs) {
    // A drag of the sound ends with the sound it moved.
    if (drag_.drag == Drag::Sound) drag_ = {};
    sound_ = std::move(sound);
    soundOffsetMs_ = offsetMs;
    // soundOffsetMs_ is where the sound is, and shownOffsetMs_ is where it is drawn; they differ
    // only while it is being dragged.
    shownOffsetMs_ = offsetMs;
    // Only for the sound lane's cursor: without a sound the mouse goes on
    // reaching the view only while a button is down.
    setMouseTracking(bool(sound_));
    if (!sound_) unsetCursor();
    // The sound's length and offset can move the extent, and the lanes narrow or widen, so the
    // scale is redone.
    afterChange();
}

void TimelineView::setVoicePreview(int channel, std::vector<int> values, int stepTicks) {
    // A channel out of range, no values, or a step below one tick each clear the preview.
    if (channel < 1 || channel > kChannelCount || values.empty() || stepTicks < 1)
        preview_ = {};
    else
        preview_ = {channel, std::move(values), stepTicks};
    update();
}

void TimelineView::setLooping(bool looping) {
    if (looping == looping_) return;
    looping_ = looping;
    // Only the last record's segment changes.
    update();
}

// ---- following the table ----

void TimelineView::followRows(int record) {
    const RecordTable& table = grid_.table();
    // Appends and the last records going touch the end alone; anything
    // else moves the records behind it, which the table paid for already.
    if (record > std::min(index_.recordCount(), table.recordCount()))
        index_.endChanged(table);
    else
        index_.rebuild(table);
    // With 10 records indexed, appending two reports record 11, which is beyond both counts, so
    // only the end is redone. An insert at record 3 rebuilds the whole index. The envelope is
    // redone from the first touched record on.
    envelope_.rebuildFrom(table, record);
    afterChange();
}

void TimelineView::followData(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    const RecordTable& table = grid_.table();
    // Converts model rows to 1-based records, clamped to the table.
    const int first = std::max(topLeft.row() + 1, 1);
    const int last = std::min(bottomRight.row() + 1, table.recordCount());
    // A count that differs from the index's means rows came or went unseen, and 4096 or more
    // changed records are cheaper to redo whole. Either way, everything is rebuilt.
    if (table.recordCount() != index_.recordCount() || last - first >= kMaxChangedOneByOne) {
        followReset();
        return;
    }
    int lastBlock = -1;
    for (int record = first; record <= last; ++record) {
        index_.setDelay(record, delayOf(table.cell(record, kDelayColumn)));
        const int block = (record - 1) / ValueEnvelope::kBlockRecords;
        // The envelope is told once per block of kBlockRecords records, through the first changed
        // record in that block, since consecutive records share blocks.
        if (block != lastBlock) envelope_.recordChanged(table, record);
        lastBlock = block;
    }
    afterChange();
}

void TimelineView::followReset() {
    index_.rebuild(grid_.table());
    envelope_.rebuild(grid_.table());
    afterChange();
}

void TimelineView::afterChange() {
    const std::int64_t total = extentTicks();
    // When fitted, the whole extent stays in view through any change. Otherwise the same origin is
    // applied again to the new extent and width.
    if (fitted_)
        scale_.fitAll(total, plotWidth());
    else
        scale_.scrollTo(scale_.originTick(), total, plotWidth());
    // The shown record is set directly here, without waiting for the timer.
    shownRecord_ = grid_.row();
    syncScrollBar();
    update();
}

// ---- the current record ----

void TimelineView::scheduleRefresh() {
    // A running timer is not restarted. During playback the repaint therefore comes once an
    // interval instead of being pushed back by every row change.
    if (!refresh_.isActive()) refresh_.start();
}

void TimelineView::catchUp() {
    // Stopped in case catchUp was called directly, so a pending timeout does not run it again.
    refresh_.stop();
    const int row = grid_.row();
    if (row == shownRecord_) return;
    // The old band is repainted away before the new record is taken.
    update(bandRect(shownRecord_));
    shownRecord_ = row;
    // Playback runs off the view: the next stretch comes into sight.
    if (playing_ && row <= index_.recordCount()) {
        const double x = recordX(index_.startTick(row)) - kLabelWidth;
        if (x < 0 || x >= plotWidth()) {
            scrollTo(double(index_.startTick(row)));
            return;
        }
    }
    update(bandRect(row));
}

QRect TimelineView::bandRect(int record) const {
    // Outside the records the rectangle is empty, which update ignores.
    if (record < 1 || record > index_.recordCount()) return {};
    const double x0 = recordX(index_.startTick(record));
    const double x1 = recordX(index_.startTick(record + 1));
    const QRect plot = plotRect();
    // The playhead's two pixels and a band at least three wide, with a pixel
    // either side for rounding.
    const int left = std::clamp(int(std::floor(x0)) - 2, plot.left(), plot.right() + 1);
    const int right =
        std::clamp(int(std::ceil(std::max(x1, x0 + 3))) + 2, plot.left(), plot.right() + 1);
    return QRect(left, plot.top(), right - left, plot.height());
}

// ---- the scale ----

void TimelineView::fitAll() {
    // Setting fitted_ makes later changes refit in afterChange.
    fitted_ = true;
    scale_.fitAll(extentTicks(), plotWidth());
    syncScrollBar();
    update();
}

void TimelineView::zoomAround(double x, double factor) {
    scale_.zoomAround(x, factor, extentTicks(), plotWidth());
    TimeScale widest;
    widest.fitAll(extentTicks(), plotWidth());
    // Zooming out to or past the whole-extent scale counts as fitted, so later changes refit just
    // as after fitAll.
    fitted_ = scale_.ticksPerPixel() >= widest.ticksPerPixel();
    syncScrollBar();
    update();
}

void TimelineView::scrollTo(double tick) {
    const double before = scale_.originTick();
    scale_.scrollTo(tick, extentTicks(), plotWidth());
    // A scroll that could not move (the whole sequence in view) keeps it so.
    if (scale_.originTick() != before) fitted_ = false;
    syncScrollBar();
    update();
}

void TimelineView::syncScrollBar() {
    const double total = double(extentTicks());
    const double page = plotWidth() * scale_.ticksPerPixel();
    // In pixels while they fit the bar's int, in coarser steps beyond.
    scrollUnit_ = std::max(scale_.ticksPerPixel(), total / 1e9);
    // syncing_ stops the valueChanged signals these setters raise from coming back through
    // scrollBarMoved as a scroll.
    syncing_ = true;
    scrollBar_->setRange(0, int(std::max(0.0, std::ceil((total - page) / scrollUnit_))));
    scrollBar_->setPageStep(std::max(1, int(page / scrollUnit_)));
    // Arrow steps are a tenth of a page, and at least one unit.
    scrollBar_->setSingleStep(std::max(1, int(page / scrollUnit_ / 10)));
    scrollBar_->setValue(int(std::lround(scale_.originTick() / scrollUnit_)));
    syncing_ = false;
}

void TimelineView::scrollBarMoved(int value) {
    if (syncing_) return;
    scrollTo(value * scrollUnit_);
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    // Placed below the ruler and the full-height lanes, with a 2-pixel gap. The height is the same
    // with a sound, since the sound lane takes what the lanes give up.
    const int barY = kRulerHeight + kChannelCount * kLaneHeight + 2;
    fitButton_->setGeometry(0, barY, kLabelWidth - 2, kBarHeight);
    scrollBar_->setGeometry(kLabelWidth, barY, width() - kLabelWidth, kBarHeight);
    // A new width refits a fitted view, or otherwise keeps the origin within the extent.
    afterChange();
    QWidget::resizeEvent(event);
}

// ---- geometry ----

QRect TimelineView::plotRect() const {
    // When a sound is present, its lane lies inside this rectangle.
    return QRect(kLabelWidth, 0, plotWidth(), kRulerHeight + kChannelCount * kLaneHeight);
}

int TimelineView::plotWidth() const {
    // At least one pixel, so the scale and per-record width arithmetic never work with zero.
    return std::max(width() - kLabelWidth, 1);
}

int TimelineView::laneHeight() const {
    return sound_ ? kNarrowLaneHeight : kLaneHeight;
}

QRect TimelineView::soundLaneRect() const {
    if (!sound_) return {};
    return QRect(kLabelWidth, kRulerHeight + kChannelCount * kNarrowLaneHeight, plotWidth(),
                 kSoundLaneHeight);
}

std::int64_t TimelineView::extentTicks() const {
    const std::int64_t total = index_.totalTicks();
    if (!sound_) return total;
    // The extent reaches the sound's end when that is later, rounded up to whole ticks. With 20 ms
    // ticks, an end at 1001 ms gives 51 ticks; a sound ending before zero adds nothing.
    const std::int64_t endMs = soundOffsetMs_ + sound_->durationMs();
    return std::max(total, endMs > 0 ? (endMs + kTickMs - 1) / kTickMs : 0);
}

double TimelineView::recordX(std::int64_t tick) const {
    return kLabelWidth + scale_.xAt(double(tick));
}

bool TimelineView::recordsApart() const {
    // Counts the records from the first one still running at the left edge to the one at the right
    // edge. 150 records in 600 pixels are 4 pixels each, enough to draw one by one; 300 give 2
    // pixels each and are drawn as columns. A first record of 0 means there are no records.
    const int first = index_.firstNotEndedBy(std::int64_t(std::floor(scale_.tickAt(0))));
    const int last = index_.recordAt(std::int64_t(std::ceil(scale_.tickAt(plotWidth()))));
    return first > 0 && double(plotWidth()) / double(last - first + 1) >= kMinRecordPixels;
}

double TimelineView::valueY(int channel, int value) const {
    const LaneRange range = laneRange(channels_[std::size_t(channel - 1)]);
    const double top = kRulerHeight + (channel - 1) * laneHeight() + kLaneMargin;
    const double bottom = top + laneHeight() - 2 * kLaneMargin;
    // Values are clamped into the lane's range, so out-of-limits values sit on its edge, and
    // larger values are drawn higher. In a 20-pixel lane, channel 1 spans 18 to 34, and a value of
    // 150 in a range of 100 to 200 lands at 26.
    const double within = std::clamp(value, range.lowest, range.highest);
    return bottom - (within - range.lowest) * (bottom - top) / (range.highest - range.lowest);
}

int TimelineView::valueAt(int channel, double y) const {
    const LaneRange range = laneRange(channels_[std::size_t(channel - 1)]);
    const double top = kRulerHeight + (channel - 1) * laneHeight() + kLaneMargin;
    const double bottom = top + laneHeight() - 2 * kLaneMargin;
    // The inverse of valueY but without clamping, so a drag beyond the lane's edge yields values
    // outside its range.
    return range.lowest +
           int(std::lround((bottom - y) * (range.highest - range.lowest) / (bottom - top)));
}

QPoint TimelineView::keyframePoint(int record, int channel) const {
    const std::int32_t value = grid_.table().cell(record, channel);
    // A blank cell is placed at the default lowest value.
    return QPointF(recordX(index_.startTick(record)),
                   valueY(channel, value == kBlankCell ? kDefaultLowest : value))
        .toPoint();
}

int TimelineView::recordEndX(int record) const {
    return int(std::lround(recordX(index_.startTick(record + 1))));
}

// ---- the mouse ----

TimelineView::Hit TimelineView::hitAt(const QPointF& point) const {
    const RecordTable& table = grid_.table();
    const double x = point.x() - kLabelWidth;
    const std::int64_t tick = std::int64_t(std::floor(scale_.tickAt(x)));
    // When records are too dense, only a click on the record under the pointer is possible.
    Hit hit{Drag::Click, index_.recordAt(tick), 0};
    if (!recordsApart()) return hit;
    // Lanes are counted from the ruler's bottom; onLane rejects the ruler and anything below the
    // last lane.
    const int channel = int(point.y() - kRulerHeight) / laneHeight() + 1;
    const bool onLane = point.y() >= kRulerHeight && channel <= kChannelCount;
    // The candidates are the records within kGrab pixels of x on either side, capped at 33 so a
    // dense stretch stays cheap.
    const int from = index_.firstNotEndedBy(std::int64_t(std::floor(scale_.tickAt(x - kGrab))));
    const int to =
        std::min(index_.recordAt(std::int64_t(std::ceil(scale_.tickAt(x + kGrab)))), from + 32);
    double nearest = kGrab + 1;
    for (int record = from; record <= to; ++record) {
        const double startX = recordX(index_.startTick(record));
        if (!onLane || table.cell(record, channel) == kBlankCell) continue;
        const double dx = std::abs(startX - point.x());
        const double dy = std::abs(valueY(channel, table.cell(record, channel)) - point.y());
        // A keyframe is grabbed within 4 pixels across and 5 up or down. Blank cells are skipped,
        // and the smallest dx + dy wins.
        if (dx <= kGrab && dy <= kGrab + 1 && dx + dy < nearest) {
            nearest = dx + dy;
            hit = {Drag::Value, record, channel};
        }
    }
    // A keyframe takes precedence over a record's end edge.
    if (hit.drag == Drag::Value) return hit;
    for (int record = from; record <= to; ++record) {
        const double startX = recordX(index_.startTick(record));
        const double endX = recordX(index_.startTick(record + 1));
        // The end edge takes the mouse within 3 pixels, and only for records at least 8 pixels
        // wide, so it stays apart from their start keyframes. A record 6 pixels wide gives no
        // delay grab.
        if (std::abs(endX - point.x()) <= kGrab - 1 && endX - startX >= 2 * kGrab)
            return {Drag::Delay, record, 0};
    }
    return hit;
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The sound lane moves the sound and nothing else, even on an empty
    // table; it holds still while playback runs, as the table does.
    if (soundLaneRect().contains(event->position().toPoint())) {
        if (playing_) return;
        drag_ = {Drag::Sound, 0, 0};
        // The press position is kept, so the drag moves the sound by the mouse's travel from here.
        soundDragX_ = event->position().x();
        shownOffsetMs_ = soundOffsetMs_;
        return;
    }
    // An empty table, or a press in the label column or the scroll bar, starts no drag.
    if (index_.recordCount() == 0 || !plotRect().contains(event->position().toPoint())) return;
    drag_ = hitAt(event->position());
    // No record under the pointer means no drag.
    if (drag_.record == 0) {
        drag_ = {};
        return;
    }
    emit recordPressed(drag_.record);
    // A grab loads its record at once, as a click on its row would: the
    // sliders hold it while the drag moves one of its values.
    if (drag_.drag != Drag::Click) emit recordReleased();
    // The record's start tick, from which a delay drag measures the new delay.
    if (drag_.drag == Drag::Delay) dragStart_ = index_.startTick(drag_.record);
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    // Without a drag this runs only on hover, which mouse tracking allows only while there is a
    // sound.
    if (drag_.drag == Drag::None) {
        if (sound_ && !playing_ && soundLaneRect().contains(point.toPoint()))
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
    } else if (drag_.drag == Drag::Sound) {
        // Converts pixels to milliseconds. 10 pixels at 2 ticks a pixel with 20 ms ticks move the
        // sound 400 ms, counted from the offset at the press. The lane is redrawn only when the
        // offset changes.
        const double ms = (point.x() - soundDragX_) * scale_.ticksPerPixel() * kTickMs;
        const std::int64_t offset = soundOffsetMs_ + std::llround(ms);
        if (offset != shownOffsetMs_) {
            shownOffsetMs_ = offset;
            update(soundLaneRect());
        }
    } else if (drag_.drag == Drag::Value) {
        // Emitted on each move, repeated values included; the value is not limited to the lane's
        // range.
        emit valueDragged(drag_.record, drag_.channel, valueAt(drag_.channel, point.y()));
    } else if (drag_.drag == Drag::Delay) {
        // The delay is the ticks from the record's start to the mouse, rounded and clamped: a
        // start of 100 with the mouse at tick 112.6 gives 13.
        const double ticks = scale_.tickAt(point.x() - kLabelWidth) - double(dragStart_);
        const double kept =
            std::clamp(std::round(ticks), double(kMinDelayTicks), double(kMaxDelayTicks));
        emit delayDragged(drag_.record, int(kept));
    }
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_.drag == Drag::None) return;
    const Drag ended = drag_.drag;
    // The drag is cleared before any signal, so code reacting to it sees no drag under way.
    drag_ = {};
    if (ended == Drag::Sound) {
        const std::int64_t moved = shownOffsetMs_;
        // Drawn where the sound is until the window hands the moved one
        // back, which it does at once unless the move is refused.
        shownOffsetMs_ = soundOffsetMs_;
        update(soundLaneRect());
        if (moved != soundOffsetMs_) emit soundOffsetDragged(moved);
        return;
    }
    // A Value or Delay drag already emitted recordReleased at its press, so its end is reported as
    // dragEnded.
    if (ended == Drag::Click)
        emit recordReleased();
    else
        emit dragEnded();
}

void TimelineView::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // 120 units make a notch; vertical movement is used first, horizontal otherwise.
    const double steps = (angle.y() != 0 ? angle.y() : angle.x()) / 120.0;
    if (event->modifiers() & Qt::ControlModifier) {
        // Control zooms around the pointer's position within the plot.
        zoomAround(event->position().x() - kLabelWidth, std::pow(kZoomStep, steps));
    } else {
        // One notch scrolls an eighth of the plot's width; positive steps move the origin earlier.
        scrollTo(scale_.originTick() - steps * plotWidth() / 8.0 * scale_.ticksPerPixel());
    }
    // Accepted so the wheel does not reach the parent.
    event->accept();
}

void TimelineView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (index_.recordCount() == 0) return;
    // From the keyboard, the menu is for the shown record. From the mouse, it is for the record
    // under the pointer, and there is none in the sound lane or outside the plot.
    int record = shownRecord_;
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (!plotRect().contains(event->pos()) || soundLaneRect().contains(event->pos())) return;
        record = hitAt(event->pos()).record;
    }
    if (record >= 1 && record <= index_.recordCount())
        emit transitionMenuRequested(record, event->globalPos());
}

// ---- drawing ----

void TimelineView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    // Because the widget is opaque, everything in the area is painted here, starting from the base
    // colour.
    painter.fillRect(area, palette().base());
    // The labels' column.
    painter.fillRect(QRect(0, 0, kLabelWidth, height()).intersected(area), palette().window());
    painter.setPen(palette().windowText().color());
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const QRect label(3, kRulerHeight + (channel - 1) * laneHeight(), kLabelWidth - 6,
                          laneHeight());
        if (!label.intersects(area)) continue;
        const QString& name = channels_[std::size_t(channel - 1)].name;
        // Names longer than the label column end in an ellipsis.
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, label.width()));
    }
    const QRect soundLane = soundLaneRect();
    if (!soundLane.isEmpty()) {
        const QRect label(3, soundLane.top(), kLabelWidth - 6, soundLane.height());
        if (label.intersects(area)) {
            const QString name = tr("Dźwięk");
            painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(name, Qt::ElideRight, label.width()));
        }
    }
    const QRect plot = plotRect();
    const int fromX = std::max(area.left(), plot.left());
    const int toX = std::min(area.right() + 1, plot.right() + 1);
    // An area lying only within the label column needs nothing more.
    if (fromX >= toX) return;
    // Clipped to the plot so shapes reaching past it stay out of the labels and the bar.
    painter.setClipRect(plot.intersected(area));
    // The order decides what lies on top: background and band, then data, preview, sound, ruler,
    // and finally the playhead.
    paintLanes(painter, fromX, toX);
    if (recordsApart())
        paintRecords(painter, fromX, toX);
    else
        paintColumns(painter, fromX, toX);
    paintVoicePreview(painter, fromX, toX);
    if (!soundLane.isEmpty()) paintSound(painter, fromX, toX);
    paintRuler(painter, fromX, toX);
    // The playhead is drawn only while playing, and only when the shown record exists.
    if (playing_ && shownRecord_ <= index_.recordCount()) {
        const double x = recordX(index_.startTick(shownRecord_));
        painter.setPen(QPen(kPlayheadColor, 2));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
}

void TimelineView::paintLanes(QPainter& painter, int fromX, int toX) const {
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        // Every second lane is shaded.
        if (channel % 2 == 0)
            painter.fillRect(QRect(fromX, kRulerHeight + (channel - 1) * laneHeight(), toX - fromX,
                                   laneHeight()),
                             palette().alternateBase());
    }
    painter.fillRect(QRect(fromX, 0, toX - fromX, kRulerHeight), palette().window());
    // The current record's band, under the lines.
    const QRect band = bandRect(shownRecord_);
    if (!band.isEmpty()) {
        const double x0 = recordX(index_.startTick(shownRecord_));
        // The band is at least 3 pixels wide, so a record with zero delay still shows one.
        const double x1 = std::max(recordX(index_.startTick(shownRecord_ + 1)), x0 + 3);
        painter.fillRect(QRectF(x0, band.top(), x1 - x0, band.height()), kBandColor);
    }
    // Past the sequence's end (or the sound's, if later) the lanes are grey.
    const double end = recordX(extentTicks());
    // The grey covers the full lane height of all channels, including the sound lane when present.
    if (end < toX)
        painter.fillRect(QRectF(std::max(end, double(fromX)), kRulerHeight,
                                toX - std::max(end, double(fromX)), kChannelCount * kLaneHeight),
                         palette().window());
}

void TimelineView::paintRuler(QPainter& painter, int fromX, int toX) const {
    const std::int64_t step = rulerStep(scale_.ticksPerPixel());
    // Labels reaching into the area from its left count too.
    const double firstTick = scale_.tickAt(fromX - kLabelWidth - kLabelSpacing);
    // The first tick is a multiple of the step at or before the area, and never below zero: step
    // 50 and tick 173.4 give 150.
    std::int64_t tick =
        std::max<std::int64_t>(0, std::int64_t(std::floor(firstTick / double(step))) * step);
    const std::int64_t lastTick = std::int64_t(std::ceil(scale_.tickAt(toX - kLabelWidth)));
    painter.setPen(kRulerColor);
    // A size smaller than the lanes' names; the program's font may be set in
    // pixels or in points.
    QFont font = painter.font();
    // A 12-pixel font becomes 11, never below 8; a 9-point font becomes 7.65 points.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(font.pixelSize() - 1, 8));
    else
        font.setPointSizeF(font.pointSizeF() * 0.85);
    painter.setFont(font);
    for (; tick <= lastTick; tick += step) {
        const double x = recordX(tick);
        // Draws a 3-pixel tick mark with its label to the right, within one label spacing.
        painter.drawLine(QPointF(x, kRulerHeight - 4), QPointF(x, kRulerHeight - 1));
        painter.drawText(QRectF(x + 2, 0, kLabelSpacing - 4, kRulerHeight - 2),
                         Qt::AlignLeft | Qt::AlignVCenter, timeText(tick, step));
    }
    painter.drawLine(QPointF(fromX, kRulerHeight - 0.5), QPointF(toX, kRulerHeight - 0.5));
}

void TimelineView::paintRecords(QPainter& painter, int fromX, int toX) const {
    const RecordTable& table = grid_.table();
    // Starts one record before the first visible one, but not below record 1. This draws the join
    // into the first visible keyframe and the segment crossing the left edge.
    const int first = std::max(
        index_.firstNotEndedBy(std::int64_t(std::floor(scale_.tickAt(fromX - kLabelWidth - 1)))) -
            1,
        1);
    const int last = index_.recordAt(std::int64_t(std::ceil(scale_.tickAt(toX - kLabelWidth + 1))));
    // A 0 here means there is no record at that end, as with an empty table.
    if (first == 0 || last == 0) return;
    const int count = index_.recordCount();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Member buffers are reused from paint to paint and emptied first, so each paint need not
    // allocate anew.
    auto& [lines, outside, points, outsidePoints] = shapes_;
    shapes_.clear();
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const LaneRange range = laneRange(channels_[std::size_t(channel - 1)]);
        // The start tick is carried forward by summing delays instead of asking the index for each
        // record.
        std::int64_t start = index_.startTick(first);
        double previousY = -1;  // none: a blank cell, or the first record
        for (int record = first; record <= last; ++record) {
            const std::int32_t value = table.cell(record, channel);
            const std::int64_t end = start + delayOf(table.cell(record, kDelayColumn));
            const double x0 = recordX(start);
            const double x1 = recordX(end);
            start = end;
            if (value == kBlankCell) {
                // A blank cell breaks the line: the next keyframe gets no vertical join.
                previousY = -1;
                continue;
            }
            const double y = valueY(channel, value);
            // Values outside the channel's limits are drawn red and 2 pixels thick, while their
            // joins stay in the lane colour.
            const bool out = value < range.lowest || value > range.highest;
            if (previousY >= 0 && previousY != y) lines.emplace_back(x0, previousY, x0, y);
            auto& segment = out ? outside : lines;
            const Transition transition = table.transition(record);
            // Where the segment ends: the next record's value when the
            // record moves there, its own when it jumps or nothing follows.
            double endY = y;
            if (transition != Transition::Jump) {
                // nextRecordIndex works with 0-based indices, and looping_ decides the last
                // record's follower. A negative result means nothing follows, and the segment
                // stays flat.
                const int next = nextRecordIndex(record - 1, count, looping_) + 1;
                const std::int32_t nextValue = next > 0 ? table.cell(next, channel) : kBlankCell;
                if (nextValue != kBlankCell) endY = valueY(channel, nextValue);
            }
            // The segment is flat when the height stays the same or the record has no width. endY
            // is reset so the next join starts from this value.
            if (endY == y || x1 <= x0) {
                segment.emplace_back(x0, y, x1, y);
                endY = y;
            } else if (transition == Transition::Linear) {
                segment.emplace_back(x0, y, x1, endY);
            } else {
                // Uses about one piece every 3 pixels, from 2 to 32 pieces: 50 pixels give 16
                // pieces, and 200 give 32.
                const int pieces =
                    std::clamp(int((x1 - x0) / kCurvePiecePixels), 2, kMaxCurvePieces);
                QPointF from(x0, y);
                for (int piece = 1; piece <= pieces; ++piece) {
                    const double u = double(piece) / pieces;
                    // The smoothstep u²(3 − 2u) starts and ends level: u of 0.5 gives half the
                    // rise, and 0.25 about 16 percent.
                    const QPointF to(x0 + (x1 - x0) * u, y + (endY - y) * u * u * (3.0 - 2.0 * u));
                    segment.emplace_back(from, to);
                    from = to;
                }
            }
            (out ? outsidePoints : points).emplace_back(x0 - 2, y - 2, 4, 4);
            // Each keyframe gets a 4 by 4 square centred on it. The next join starts where this
            // segment ended, which is the next value for a moving transition.
            previousY = endY;
        }
    }
    // Lines are drawn first, then the keyframe squares over them.
    painter.setPen(QPen(kLaneColor, 1));
    painter.drawLines(lines.data(), int(lines.size()));
    painter.setPen(QPen(kOutsideColor, 2));
    painter.drawLines(outside.data(), int(outside.size()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLaneColor);
    painter.drawRects(points.data(), int(points.size()));
    painter.setBrush(kOutsideColor);
    painter.drawRects(outsidePoints.data(), int(outsidePoints.size()));
    painter.setBrush(Qt::NoBrush);
}

void TimelineView::paintColumns(QPainter& painter, int fromX, int toX) const {
    const RecordTable& table = grid_.table();
    if (index_.recordCount() == 0) return;
    const std::int64_t total = index_.totalTicks();
    auto& [lines, outside, points, outsidePoints] = shapes_;
    shapes_.clear();
    // Draws one vertical line per pixel column, spanning the lowest to highest value of the
    // records whose time falls in that column.
    for (int x = fromX; x < toX; ++x) {
        const double from = scale_.tickAt(x - kLabelWidth);
        // Columns past the sequence's end stay empty.
        if (from >= double(total)) break;
        const auto [first, last] = index_.recordsIn(from, scale_.tickAt(x + 1 - kLabelWidth));
        const double column = x + 0.5;
        const auto ranges = envelope_.ranges(table, first, last);
        for (int channel = 1; channel <= kChannelCount; ++channel) {
            const auto& found = ranges[std::size_t(channel - 1)];
            // A channel without a range in this column draws nothing.
            if (!found) continue;
            const LaneRange range = laneRange(channels_[std::size_t(channel - 1)]);
            const double top = valueY(channel, range.highest);
            const double bottom = valueY(channel, range.lowest);
            // The range is cut to the lane's limits, and any part beyond marks that lane edge with
            // a short red line. Found values of 80 to 150 within limits of 100 to 200 draw 100 to
            // 150 plus a red mark at the bottom.
            const int lowest = std::max(found->lowest, range.lowest);
            const int highest = std::min(found->highest, range.highest);
            // When all values lie beyond one limit, lowest ends up above highest and only the red
            // mark is drawn: found values of 210 to 230 mark the top alone. The half pixel each
            // way gives a single value a line one pixel long.
            if (lowest <= highest)
                lines.emplace_back(column, valueY(channel, highest) - 0.5, column,
                                   valueY(channel, lowest) + 0.5);
            if (found->highest > range.highest)
                outside.emplace_back(column, top - 1, column, top + 1);
            if (found->lowest < range.lowest)
                outside.emplace_back(column, bottom - 1, column, bottom + 1);
        }
    }
    painter.setPen(QPen(kLaneColor, 1));
    painter.drawLines(lines.data(), int(lines.size()));
    painter.setPen(QPen(kOutsideColor, 1));
    painter.drawLines(outside.data(), int(outside.size()));
}

void TimelineView::paintSound(QPainter& painter, int fromX, int toX) const {
    const QRect lane = soundLaneRect();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette().mid().color());
    // A separator along the lane's top edge.
    painter.drawLine(QPointF(fromX, lane.top() + 0.5), QPointF(toX, lane.top() + 0.5));
    const std::int64_t buckets =
        std::int64_t(std::min(sound_->minima.size(), sound_->maxima.size()));
    if (buckets == 0) return;
    const double centre = lane.top() + lane.height() / 2.0;
    const double reach = lane.height() / 2.0 - kSoundMargin;
    // A column spans the sound's milliseconds [ms(x), ms(x + 1)); the
    // columns follow one another, so the buckets are walked once however
    // many the view holds.
    auto msAt = [this](int x) {
        // Gives the milliseconds into the sound at pixel x, negative before its start. It uses the
        // drawn offset, so a drag moves the wave.
        return scale_.tickAt(x - kLabelWidth) * kTickMs - double(shownOffsetMs_);
    };
    auto& lines = shapes_.lines;
    lines.clear();
    double from = msAt(fromX);
    for (int x = fromX; x < toX; ++x) {
        const double to = msAt(x + 1);
        // With 10 ms buckets, a column over 23 to 47 ms takes buckets 2 to 4, and one over 23 to
        // 27 ms takes only bucket 2.
        const double first = std::floor(from / SoundSummary::kBucketMs);
        // A column within one bucket shows that bucket.
        const double last = std::max(std::ceil(to / SoundSummary::kBucketMs) - 1, first);
        from = to;
        // Columns before the sound's start are skipped, and the walk stops past its last bucket.
        if (last < 0) continue;
        if (first >= double(buckets)) break;
        const std::int64_t begin = std::max<std::int64_t>(std::int64_t(first), 0);
        const std::int64_t end = std::min<std::int64_t>(std::int64_t(last), buckets - 1);
        int lowest = sound_->minima[std::size_t(begin)];
        int highest = sound_->maxima[std::size_t(begin)];
        for (std::int64_t bucket = begin + 1; bucket <= end; ++bucket) {
            lowest = std::min<int>(lowest, sound_->minima[std::size_t(bucket)]);
            highest = std::max<int>(highest, sound_->maxima[std::size_t(bucket)]);
        }
        const double column = x + 0.5;
        // Scaled so full scale reaches the margin, with positive samples upward. The half pixels
        // give a silent column a one-pixel line.
        lines.emplace_back(column, centre - highest / kFullScale * reach - 0.5, column,
                           centre - lowest / kFullScale * reach + 0.5);
    }
    painter.setPen(QPen(kWaveColor, 1));
    painter.drawLines(lines.data(), int(lines.size()));
}

void TimelineView::paintVoicePreview(QPainter& painter, int fromX, int toX) const {
    // A channel of 0 means there is no preview.
    if (preview_.channel == 0) return;
    const std::int64_t count = std::int64_t(preview_.values.size());
    const double step = preview_.stepTicks;
    // Value i covers ticks i·step to (i+1)·step. first and last are the visible values, kept
    // within the array.
    const std::int64_t first = std::max<std::int64_t>(
        std::int64_t(std::floor(scale_.tickAt(fromX - kLabelWidth) / step)), 0);
    const std::int64_t last = std::min<std::int64_t>(
        std::int64_t(std::floor(scale_.tickAt(toX - kLabelWidth) / step)), count - 1);
    if (first > last) return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    auto& lines = shapes_.lines;
    lines.clear();
    painter.setPen(QPen(kPreviewColor, 1));
    // Values shorter than a pixel are shown as each column's extremes.
    if (step < scale_.ticksPerPixel()) {
        // Several values a column: their extremes, each value read once.
        std::int64_t i = first;
        for (int x = fromX; x < toX && i <= last; ++x) {
            const double to = scale_.tickAt(x + 1 - kLabelWidth);
            int lowest = preview_.values[std::size_t(i)];
            int highest = lowest;
            // Every value starting before the column's right edge joins this column.
            while (i + 1 <= last && double(i + 1) * step < to) {
                ++i;
                lowest = std::min(lowest, preview_.values[std::size_t(i)]);
                highest = std::max(highest, preview_.values[std::size_t(i)]);
            }
            // A value ending exactly at the edge is done; one crossing the edge is also shown in
            // the next column.
            if (double(i + 1) * step <= to) ++i;
            const double column = x + 0.5;
            lines.emplace_back(column, valueY(preview_.channel, highest) - 0.5, column,
                               valueY(preview_.channel, lowest) + 0.5);
        }
        painter.drawLines(lines.data(), int(lines.size()));
        return;
    }
    // Wider values are drawn as held steps with vertical joins between them.
    double previousY = -1;
    for (std::int64_t i = first; i <= last; ++i) {
        const double x0 = recordX(i * preview_.stepTicks);
        const double x1 = recordX((i + 1) * preview_.stepTicks);
        const double y = valueY(preview_.channel, preview_.values[std::size_t(i)]);
        if (previousY >= 0 && previousY != y) lines.emplace_back(x0, previousY, x0, y);
        lines.emplace_back(x0, y, x1, y);
        previousY = y;
    }
    painter.drawLines(lines.data(), int(lines.size()));
}

}  // namespace velmora
