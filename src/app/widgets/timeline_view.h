#pragma once

#include <QLineF>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/sound_summary.h"
#include "core/channel_settings.h"
#include "recorder/record_grid.h"
#include "timeline/time_index.h"
#include "timeline/time_scale.h"
#include "timeline/value_envelope.h"

class QAbstractItemModel;
class QLabel;
class QModelIndex;
class QScrollBar;
class QToolButton;

namespace velmora {

// "Oś czasu": the eight channels over time, one lane each, under the record
// table. It shows the table its item model passes on, following the model's
// signals, and the grid's current record as a band (with a playhead while
// playback runs). What the user does on it goes out as signals for the
// window to route: a press and a release as on the table's rows, the drags
// as values for the recorder to write, which refuses them while a loop holds
// the table.
class TimelineView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 194;

    TimelineView(QWidget* parent, RecordGrid& grid, QAbstractItemModel& model);

    // The lanes' names and scales.
    void setChannelSettings(const ChannelSettings& settings);
    // Playback runs: a playhead marks the record played, kept in sight.
    void setPlaying(bool playing);
    bool playing() const { return playing_; }
    // The loop box: the last record's transition goes on to the first.
    void setLooping(bool looping);
    bool looping() const { return looping_; }

    // The show's soundtrack (null: none), playing its millisecond t −
    // `offsetMs` at the show's millisecond t. With a sound its waveform
    // gets a lane under the channels', which make room for it in the same
    // height.
    void setSound(std::shared_ptr<const SoundSummary> sound, std::int64_t offsetMs);
    const SoundSummary* sound() const { return sound_.get(); }
    std::int64_t soundOffsetMs() const { return soundOffsetMs_; }
    // A channel's values as the sound would set them, shown over its lane
    // for the user to judge before writing them: value i from tick
    // i × `stepTicks` on. Channel 0 or no values: no preview.
    void setVoicePreview(int channel, std::vector<int> values, int stepTicks);
    int voicePreviewChannel() const { return preview_.channel; }

    // The whole sequence in the width; it stays so as the table grows,
    // until the user zooms or scrolls.
    void fitAll();
    // Zooms by `factor` (above 1: closer) around `x`, a column of the lanes.
    void zoomAround(double x, double factor);
    // Scrolls so that `tick` is at the lanes' left edge, within the sequence.
    void scrollTo(double tick);
    const TimeScale& scale() const { return scale_; }
    const TimeIndex& timeIndex() const { return index_; }
    const ValueEnvelope& envelope() const { return envelope_; }
    // What the view keeps beside the table, in bytes.
    std::size_t storedBytes() const { return index_.storedBytes() + envelope_.storedBytes(); }

    // The record the band and the playhead mark: the grid's current one, as
    // of the last refresh.
    int shownRecord() const { return shownRecord_; }
    // Shows now what the refresh timer would show at its next tick.
    void catchUp();

    // Where things are, in the view's coordinates: the lanes and the
    // ruler, a record's keyframe on a lane, a record's right edge.
    QRect plotRect() const;
    // The sound's lane, empty without a sound.
    QRect soundLaneRect() const;
    QPoint keyframePoint(int record, int channel) const;
    int recordEndX(int record) const;
    // The y of `value` on the lane of `channel`, the value at a y.
    double valueY(int channel, int value) const;
    int valueAt(int channel, double y) const;

  signals:
    // A left press on a moment of the sequence, and its release: as on the
    // record's row of the table (record 1-based).
    void recordPressed(int record);
    void recordReleased();
    // A keyframe dragged to `value`; the record's right edge dragged to
    // make its delay `ticks`. The drag's end closes its step of undo.
    void valueDragged(int record, int channel, int value);
    void delayDragged(int record, int ticks);
    void dragEnded();
    // A right click on a record (or the menu key: the current record), for
    // a menu of its transition at a point of the screen.
    void transitionMenuRequested(int record, const QPoint& globalPos);
    // The waveform dragged sideways and let go where the sound should now
    // start; the view goes on showing the offset it was given until it is
    // given the new one.
    void soundOffsetDragged(std::int64_t offsetMs);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    enum class Drag { None, Click, Value, Delay, Sound };
    struct Hit {
        Drag drag = Drag::None;
        int record = 0;
        int channel = 0;
    };

    void retranslate();
    // The table changed: from `record` on (an insert, a delete), or all of it.
    void followRows(int record);
    void followData(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void followReset();
    void afterChange();
    void scheduleRefresh();
    void syncScrollBar();
    void scrollBarMoved(int value);

    int plotWidth() const;
    int laneHeight() const;
    // The ticks the view spans: the sequence's, or the sound's if it ends later.
    std::int64_t extentTicks() const;
    double recordX(std::int64_t tick) const;  // view x of a tick
    // Whether records are drawn one by one or as their columns' extremes.
    bool recordsApart() const;
    Hit hitAt(const QPointF& point) const;
    QRect bandRect(int record) const;

    void paintRuler(class QPainter& painter, int fromX, int toX) const;
    void paintLanes(QPainter& painter, int fromX, int toX) const;
    void paintRecords(QPainter& painter, int fromX, int toX) const;
    void paintColumns(QPainter& painter, int fromX, int toX) const;
    void paintSound(QPainter& painter, int fromX, int toX) const;
    void paintVoicePreview(QPainter& painter, int fromX, int toX) const;

    RecordGrid& grid_;
    ChannelSettings channels_ = defaultChannelSettings();
    TimeIndex index_;
    ValueEnvelope envelope_;
    TimeScale scale_;
    bool fitted_ = true;
    bool playing_ = false;
    bool looping_ = false;
    int shownRecord_ = 1;
    QTimer refresh_;
    QLabel* title_ = nullptr;
    QToolButton* fitButton_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    double scrollUnit_ = 1.0;  // ticks per step of the scroll bar
    bool syncing_ = false;
    // What a paint draws, kept from one paint to the next so that their
    // room is not asked for again at every frame of playback.
    struct Shapes {
        std::vector<QLineF> lines, outside;
        std::vector<QRectF> points, outsidePoints;
        void clear() {
            lines.clear();
            outside.clear();
            points.clear();
            outsidePoints.clear();
        }
    };
    mutable Shapes shapes_;
    Hit drag_;
    std::int64_t dragStart_ = 0;
    std::shared_ptr<const SoundSummary> sound_;
    std::int64_t soundOffsetMs_ = 0;
    // Where the waveform is drawn: the sound's offset, or where a drag has it.
    std::int64_t shownOffsetMs_ = 0;
    double soundDragX_ = 0.0;
    struct VoicePreview {
        int channel = 0;
        std::vector<int> values;
        int stepTicks = 1;
    };
    VoicePreview preview_;
};

}  // namespace velmora
