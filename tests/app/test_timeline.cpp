// The timeline under the record table: shown at a first start and
// remembered, a click on it as a click on the record's row, its drags as one
// step of undo each and none while a loop runs, and its picture of the table
// after every kind of change; the show's sound in a lane of its own, moved
// by dragging it, and a channel's preview drawn from it.
#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "app/widgets/timeline_view.h"
#include "app/window_settings.h"
#include "app_fixture.h"

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(velmora::Transition)

namespace {

TimelineView& timeline(MainWindow& w) {
    return w.recorderPanel().timeline();
}

// Records 1..n with delays 1, 2, 3, ... so that each lasts a different time.
void fillGrowingDelays(MainWindow& w, int n) {
    std::vector<RecordCells> records = numberedRecords(n, 1);
    for (int k = 1; k <= n; ++k) records[std::size_t(k - 1)][kDelayCell] = k;
    w.recorder().appendRecords(std::move(records));
    w.recorder().markSaved();
}

// The middle of record `record` on the lane of `channel`, or on the ruler
// for channel 0.
QPoint middleOf(const TimelineView& view, int record, int channel) {
    const int x0 = view.keyframePoint(record, 1).x();
    const int x1 = view.recordEndX(record);
    const int y = channel == 0 ? 6 : view.plotRect().top() + 16 + (channel - 1) * 20 + 2;
    return QPoint((x0 + x1) / 2, y);
}

void drag(TimelineView& view, QPoint from, QPoint to) {
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, (from + to) / 2);
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
}

// The index and the envelope as a fresh build from the table makes them.
void compareWithFresh(MainWindow& w) {
    const RecordTable& table = w.recorder().table();
    const TimelineView& view = timeline(w);
    TimeIndex fresh;
    fresh.rebuild(table);
    QCOMPARE(view.timeIndex().recordCount(), table.recordCount());
    for (int k = 1; k <= table.recordCount() + 1; ++k)
        QCOMPARE(view.timeIndex().startTick(k), fresh.startTick(k));
    ValueEnvelope envelope;
    envelope.rebuild(table);
    for (int channel = 1; channel <= 8; ++channel)
        for (int first = 1; first <= table.recordCount(); first += 3)
            QCOMPARE(view.envelope().range(table, channel, first, table.recordCount()),
                     envelope.range(table, channel, first, table.recordCount()));
}

// A sound of `durationMs` at a whisper, loud over [loudFromMs, loudToMs).
std::shared_ptr<const SoundSummary> soundOf(int durationMs, int loudFromMs = 0, int loudToMs = 0) {
    auto sound = std::make_shared<SoundSummary>();
    sound->sampleRate = 8000;
    sound->channels = 1;
    sound->frames = std::int64_t(durationMs) * 8;
    const std::size_t buckets = std::size_t(durationMs / SoundSummary::kBucketMs);
    sound->minima.assign(buckets, -50);
    sound->maxima.assign(buckets, 50);
    for (int ms = loudFromMs; ms < loudToMs; ms += SoundSummary::kBucketMs) {
        sound->minima[std::size_t(ms / SoundSummary::kBucketMs)] = -30000;
        sound->maxima[std::size_t(ms / SoundSummary::kBucketMs)] = 30000;
    }
    return sound;
}

QImage picture(TimelineView& view) {
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    return image;
}

// The waveform's pixels in column `x` of the sound lane.
int wavePixels(const QImage& image, const TimelineView& view, int x) {
    const QRect lane = view.soundLaneRect();
    int count = 0;
    for (int y = lane.top(); y <= lane.bottom(); ++y) {
        const QRgb pixel = image.pixel(x, y);
        count += qRed(pixel) > 100 && qRed(pixel) < 140 && qGreen(pixel) < 90 && qBlue(pixel) > 150;
    }
    return count;
}

// The first column of the plot where the waveform shows, -1 for none.
int firstWaveColumn(const QImage& image, const TimelineView& view) {
    for (int x = view.plotRect().left(); x <= view.plotRect().right(); ++x)
        if (wavePixels(image, view, x) > 0) return x;
    return -1;
}

bool isPreviewColour(QRgb pixel) {
    return qRed(pixel) > 230 && qGreen(pixel) > 100 && qGreen(pixel) < 160 && qBlue(pixel) < 40;
}

// The middle of the sound lane at the plot's column `x`.
QPoint inSoundLane(const TimelineView& view, int x) {
    return QPoint(view.plotRect().left() + x, view.soundLaneRect().center().y());
}

// The mouse over `at` with no button down.
void hover(TimelineView& view, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
}

}  // namespace

class TimelineTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir settingsDir_;

  private slots:
    void initTestCase() {
        // The user's own settings are never read or written here.
        QVERIFY(settingsDir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
        QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    }

    // Shown at a first start, the window taller by it; the item hides it,
    // the window is then as it always was, and the choice is kept for the
    // next start. The recorder toggle takes the timeline with it.
    void shownAtFirstAndRemembered() {
        WindowFixture f;
        MainWindow& w = *f.window;
        const int tall = 426 + RecorderPanel::timelineHeight();
        QVERIFY(w.timelineShown());
        QVERIFY(w.menus().timelineAction->isCheckable());
        QVERIFY(w.menus().timelineAction->isChecked());
        QVERIFY(!timeline(w).isHidden());
        QCOMPARE(w.outerHeight(), tall);
        QCOMPARE(w.recorderPanel().height(), 131 + RecorderPanel::timelineHeight());
        QVERIFY(w.recorderPanel().geometry().bottom() < w.centralWidget()->height());
        w.toggleRecorderPanel();
        QCOMPARE(w.outerHeight(), 292);
        w.toggleRecorderPanel();
        QCOMPARE(w.outerHeight(), tall);

        w.menus().timelineAction->trigger();
        QVERIFY(timeline(w).isHidden());
        QCOMPARE(w.outerHeight(), 426);
        QCOMPARE(w.centralWidget()->size(), QSize(624, 380));
        QCOMPARE(w.recorderPanel().size(), QSize(623, 131));
        QCOMPARE(f.rememberedTimeline(), std::optional<bool>(false));
        // Hidden with the recorder, the item still hides and shows it.
        w.toggleRecorderPanel();
        w.menus().timelineAction->trigger();
        QCOMPARE(w.outerHeight(), 292);
        w.toggleRecorderPanel();
        QCOMPARE(w.outerHeight(), tall);

        WindowFixture hidden(false);
        QVERIFY(!hidden.window->timelineShown());
        QVERIFY(!hidden.window->menus().timelineAction->isChecked());
        QCOMPARE(hidden.window->outerHeight(), 426);
        hidden.window->menus().timelineAction->trigger();
        QCOMPARE(hidden.rememberedTimeline(), std::optional<bool>(true));
        QCOMPARE(hidden.window->outerHeight(), tall);
    }

    // The choice goes into the settings and comes back from them.
    void theSettingsKeepTheChoice() {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("velmora.ini")), QSettings::IniFormat);
        QCOMPARE(rememberedTimelineShown(settings), std::nullopt);
        rememberTimelineShown(settings, false);
        QCOMPARE(rememberedTimelineShown(settings), std::optional<bool>(false));
        rememberTimelineShown(settings, true);
        QCOMPARE(rememberedTimelineShown(settings), std::optional<bool>(true));
    }

    // A press and release on a lane or the ruler does what the same on the
    // record's row does: the record current, loaded into the sliders and
    // the delay field, its frame sent.
    void aClickIsAClickOnTheRow_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("channel");  // 0: the ruler
        QTest::newRow("ruler, record 3") << 3 << 0;
        QTest::newRow("lane 1, record 5") << 5 << 1;
        QTest::newRow("lane 8, the last record") << 6 << 8;
    }
    void aClickIsAClickOnTheRow() {
        QFETCH(int, record);
        QFETCH(int, channel);
        WindowFixture byRow;
        WindowFixture byTimeline;
        for (WindowFixture* f : {&byRow, &byTimeline}) {
            fillGrowingDelays(*f->window, 6);
            recBox(*f->window, 2)->setChecked(true);
            f->connect();
            f->takeWritten();
        }
        byRow.window->recorder().grid().userPress(record);
        byRow.window->recorder().grid().userRelease();
        TimelineView& view = timeline(*byTimeline.window);
        const QPoint at = middleOf(view, record, channel);
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        QCOMPARE(byTimeline.window->recorder().grid().row(), record);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);

        QCOMPARE(byTimeline.window->recorder().grid().row(), record);
        QCOMPARE(delayField(*byTimeline.window)->value(), record);
        QCOMPARE(byTimeline.window->liveSliders().sliderValues(),
                 byRow.window->liveSliders().sliderValues());
        const auto sent = byTimeline.takeWritten();
        QVERIFY(!sent.empty());
        QCOMPARE(sent, byRow.takeWritten());
        QCOMPARE(byTimeline.window->recorder().undoStep(), byRow.window->recorder().undoStep());
        view.catchUp();
        QCOMPARE(view.shownRecord(), record);
    }

    // A keyframe dragged: the channel of that record takes the value under
    // the mouse, kept within the channel's limits (or the sliders' range);
    // the slider and the servo follow at every move; the drag is one step.
    void aKeyframeDragIsOneStep_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("lanesUp");   // how far up to drag, in lanes' heights
        QTest::addColumn<int>("highest");   // the channel's upper limit, 0 for none
        QTest::addColumn<int>("expected");  // 0: the value under the mouse
        QTest::newRow("within the lane") << 3 << 0 << 0 << 0;
        QTest::newRow("far up: the sliders' top") << 2 << 3 << 0 << 220;
        QTest::newRow("far up: the upper limit") << 4 << 3 << 180 << 180;
        QTest::newRow("far down: the sliders' bottom") << 8 << -3 << 0 << 90;
    }
    void aKeyframeDragIsOneStep() {
        QFETCH(int, channel);
        QFETCH(int, lanesUp);
        QFETCH(int, highest);
        QFETCH(int, expected);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillGrowingDelays(w, 6);
        if (highest) {
            ChannelSettings settings = w.recorder().channelSettings();
            settings[std::size_t(channel - 1)].highest = highest;
            w.recorder().changeChannelSettings(settings);
        }
        recBox(w, channel)->setChecked(true);  // its write-back must not split the step
        f.connect();
        TimelineView& view = timeline(w);
        const int record = 4;
        const int before = w.recorder().table().cell(record, channel);
        const auto stepBefore = w.recorder().undoStep();
        const QPoint from = view.keyframePoint(record, channel);
        const QPoint to = lanesUp == 0 ? from + QPoint(1, 4) : from - QPoint(0, lanesUp * 20);
        if (expected == 0) expected = view.valueAt(channel, to.y());
        QVERIFY(expected != before);

        f.takeWritten();
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QCOMPARE(w.recorder().grid().row(), record);  // loaded at the press
        QTest::mouseMove(&view, to);
        QCOMPARE(w.recorder().table().cell(record, channel), expected);
        QCOMPARE(w.liveSliders().sliderValues()[std::size_t(channel - 1)], expected);
        QVERIFY(!f.takeWritten().empty());  // the servo follows while dragging
        QTest::mouseMove(&view, (from + to) / 2);
        QTest::mouseMove(&view, to);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
        QCOMPARE(w.recorder().table().cell(record, channel), expected);
        QCOMPARE(w.recorder().undoStep(),
                 std::optional<StepId>(StepId{StepKind::TimelineValue, channel}));

        w.undo();
        QCOMPARE(w.recorder().table().cell(record, channel), before);
        QCOMPARE(w.recorder().undoStep(), stepBefore);
        w.redo();
        QCOMPARE(w.recorder().table().cell(record, channel), expected);
    }

    // A record's right edge dragged: its delay in whole ticks, 1 to 65000,
    // the delay field following; one step.
    void anEdgeDragIsOneStep_data() {
        QTest::addColumn<double>("ticks");  // how far right the edge goes
        QTest::addColumn<int>("expected");  // the delay of record 3 (it was 3)
        QTest::newRow("longer by 2 ticks") << 2.0 << 5;
        QTest::newRow("shorter by 1 tick") << -1.0 << 2;
        QTest::newRow("not below 1 tick") << -10.0 << 1;
    }
    void anEdgeDragIsOneStep() {
        QFETCH(double, ticks);
        QFETCH(int, expected);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillGrowingDelays(w, 6);
        TimelineView& view = timeline(w);
        const auto stepBefore = w.recorder().undoStep();
        const QPoint from(view.recordEndX(3), 6);  // on the ruler: no keyframe there
        const int pixels = int(std::lround(ticks / view.scale().ticksPerPixel()));
        drag(view, from, from + QPoint(pixels, 0));
        QCOMPARE(w.recorder().table().cell(3, kDelayColumn), expected);
        QCOMPARE(delayField(w)->value(), expected);
        QCOMPARE(w.recorder().grid().row(), 3);
        QCOMPARE(view.timeIndex().startTick(4), 1 + 2 + expected);
        QCOMPARE(w.recorder().undoStep(), std::optional<StepId>(StepId{StepKind::TimelineDelay}));
        w.undo();
        QCOMPARE(w.recorder().table().cell(3, kDelayColumn), 3);
        QCOMPARE(w.recorder().undoStep(), stepBefore);
        // The longest delay the field takes is the longest a drag makes.
        w.recorder().dragRecordDelay(3, 70000);
        w.recorder().endGesture();
        QCOMPARE(w.recorder().table().cell(3, kDelayColumn), 65000);
    }

    // While a loop runs the table holds still: neither drag writes, no step
    // is made; the playhead follows the record played.
    void nothingChangesDuringALoop() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillGrowingDelays(w, 6);
        TimelineView& view = timeline(w);
        const std::vector<RecordCells> before = [&] {
            std::vector<RecordCells> all;
            for (int k = 1; k <= 6; ++k) all.push_back(w.recorder().table().record(k));
            return all;
        }();
        const auto stepBefore = w.recorder().undoStep();
        QVERIFY(!view.playing());
        duringPlayback(f, 4, [&] {
            QVERIFY(view.playing());
            view.catchUp();
            QCOMPARE(view.shownRecord(), 4);
            const QPoint key = view.keyframePoint(2, 5);
            drag(view, key, key - QPoint(0, 10));
            const QPoint edge(view.recordEndX(2), 6);
            drag(view, edge, edge + QPoint(30, 0));
            w.recorder().dragRecordValue(2, 5, 100);
            w.recorder().dragRecordDelay(2, 50);
        });
        QVERIFY(!view.playing());
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(w.recorder().table().record(k), before[std::size_t(k - 1)]);
        QCOMPARE(w.recorder().undoStep(), stepBefore);
    }

    // Every change of the table reaches the timeline: what it keeps is what
    // a fresh look at the table finds.
    void followsTheTable_data() {
        QTest::addColumn<QString>("change");
        for (const char* change :
             {"new", "delete first", "delete last", "paste", "delay field", "slider", "undo",
              "redo", "open", "delete all", "add from file", "recording"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void followsTheTable() {
        QFETCH(QString, change);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillGrowingDelays(w, 70);
        Recorder& r = w.recorder();
        r.grid().setRow(5);
        if (change == QLatin1String("new")) {
            delayField(w)->setValue(40);
            r.endGesture();
            w.newRecord();
        } else if (change == QLatin1String("delete first")) {
            r.grid().setRow(1);
            w.deleteRecord();
        } else if (change == QLatin1String("delete last")) {
            r.grid().setRow(70);
            w.deleteRecord();
        } else if (change == QLatin1String("paste")) {
            w.copyRecord();
            w.pasteRecord();
        } else if (change == QLatin1String("delay field")) {
            delayField(w)->setValue(900);
        } else if (change == QLatin1String("slider")) {
            recBox(w, 3)->setChecked(true);
            w.liveSliders().move(3, 95);
        } else if (change == QLatin1String("undo") || change == QLatin1String("redo")) {
            w.deleteRecord();
            r.grid().setRow(60);
            w.deleteRecord();
            w.undo();
            w.undo();
            if (change == QLatin1String("redo")) w.redo();
        } else if (change == QLatin1String("open")) {
            r.replaceRecords(numberedRecords(9, 7), StepKind::Open);
        } else if (change == QLatin1String("delete all")) {
            w.deleteAllRecords();
        } else if (change == QLatin1String("add from file")) {
            r.appendRecords(numberedRecords(130, 3));
        } else if (change == QLatin1String("recording")) {
            r.grid().setRow(70);
            f.pacer.at(f.pacer.tickCount() + 200, [&w] { w.stop(); });
            w.record();
            QVERIFY(r.recordCount() > 70);
        }
        compareWithFresh(w);
        QCOMPARE(timeline(w).scale().ticksPerPixel(),
                 std::max<double>(double(timeline(w).timeIndex().totalTicks()), 1.0) /
                     timeline(w).plotRect().width());
    }

    // Ctrl+wheel zooms around the mouse: the moment under it stays there;
    // the wheel scrolls. With the whole sequence in view the wheel cannot
    // scroll, and the view keeps fitting the sequence as it grows.
    void theWheelZoomsAndScrolls() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillGrowingDelays(w, 60);
        TimelineView& view = timeline(w);
        auto wheel = [&view](QPoint at, int angle, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &event);
        };
        const QPoint at(view.plotRect().left() + 300, 40);
        wheel(at, -120, Qt::NoModifier);
        w.recorder().appendRecords(numberedRecords(10, 100));
        QCOMPARE(view.scale().originTick(), 0.0);
        QCOMPARE(view.scale().ticksPerPixel(), (1830.0 + 1000.0) / view.plotRect().width());

        const double under = view.scale().tickAt(300);
        const double before = view.scale().ticksPerPixel();
        wheel(at, 240, Qt::ControlModifier);
        QCOMPARE(view.scale().ticksPerPixel(), before / (1.25 * 1.25));
        QCOMPARE(view.scale().tickAt(300), under);
        const double origin = view.scale().originTick();
        wheel(at, -120, Qt::NoModifier);
        QVERIFY(view.scale().originTick() > origin);
        // Zoomed in, the view no longer follows the table's growth.
        const double zoomed = view.scale().ticksPerPixel();
        w.recorder().appendRecords(numberedRecords(10, 100));
        QCOMPARE(view.scale().ticksPerPixel(), zoomed);
    }

    // A value beyond its lane's range shows red, on its own lane only:
    // record by record and, a million records fitted in, as its column's
    // extremes, where one record among thousands must not vanish.
    void aValueBeyondTheLimitsShowsRed_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("value");
        QTest::newRow("records apart, within") << 6 << 200;
        QTest::newRow("records apart, above") << 6 << 240;
        QTest::newRow("records apart, below") << 6 << 60;
        QTest::newRow("columns, within") << 200000 << 200;
        QTest::newRow("columns, above") << 200000 << 240;
    }
    void aValueBeyondTheLimitsShowsRed() {
        QFETCH(int, count);
        QFETCH(int, value);
        WindowFixture f;
        MainWindow& w = *f.window;
        std::vector<RecordCells> records = numberedRecords(std::min(count, 10), 1);
        records.resize(std::size_t(count), records.back());
        records[std::size_t(count / 2)][1] = value;  // channel 2
        w.recorder().appendRecords(std::move(records));
        TimelineView& view = timeline(w);
        QImage image(view.size(), QImage::Format_RGB32);
        view.render(&image);
        auto redRows = [&](int channel) {
            int red = 0;
            const int top = view.plotRect().top() + 16 + (channel - 1) * 20;
            for (int y = top; y < top + 20; ++y)
                for (int x = view.plotRect().left(); x <= view.plotRect().right(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    red += qRed(pixel) > 180 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
                }
            return red;
        };
        const bool beyond = value > 220 || value < 90;
        QCOMPARE(redRows(2) > 0, beyond);
        QCOMPARE(redRows(1), 0);
        QCOMPARE(redRows(3), 0);
    }

    // A record with a transition is drawn as its curve to the next record's
    // value at the next record's start: column by column the lane's line
    // sits at the curve's height, not at the step's nor at another curve's.
    // The last record goes on to the first only while the loop box is
    // ticked.
    void aTransitionIsDrawnAsItsCurve_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<Transition>("transition");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("to");  // the value the segment ends at
        // Channel 1 goes 100, 200, 150, in a lane of 100 to 200.
        QTest::newRow("jump holds") << 1 << Transition::Jump << false << 100;
        QTest::newRow("linear, up") << 1 << Transition::Linear << false << 200;
        QTest::newRow("ease, up") << 1 << Transition::Ease << false << 200;
        QTest::newRow("linear, down") << 2 << Transition::Linear << false << 150;
        QTest::newRow("ease, down") << 2 << Transition::Ease << false << 150;
        QTest::newRow("last holds") << 3 << Transition::Ease << false << 150;
        QTest::newRow("last, loop to the first") << 3 << Transition::Linear << true << 100;
        QTest::newRow("last, loop, jump") << 3 << Transition::Jump << true << 150;
    }
    void aTransitionIsDrawnAsItsCurve() {
        QFETCH(int, record);
        QFETCH(Transition, transition);
        QFETCH(bool, loop);
        QFETCH(int, to);
        WindowFixture f;
        MainWindow& w = *f.window;
        ChannelSettings settings = w.recorder().channelSettings();
        settings[0].lowest = 100;
        settings[0].highest = 200;
        w.recorder().changeChannelSettings(settings);
        std::vector<RecordCells> records = numberedRecords(3, 50);
        records[0][0] = 100;
        records[1][0] = 200;
        records[2][0] = 150;
        const int from = records[std::size_t(record - 1)][0];
        w.recorder().appendRecords(std::move(records));
        w.recorder().setTransition(record, transition);
        loopBox(w)->setChecked(loop);
        TimelineView& view = timeline(w);
        QCOMPARE(view.looping(), loop);

        QImage image(view.size(), QImage::Format_RGB32);
        view.render(&image);
        const int x0 = view.keyframePoint(record, 1).x();
        const int x1 = view.recordEndX(record);
        const int top = view.plotRect().top() + 16;
        double errors = 0;
        double worst = 0;
        int columns = 0;
        // Clear of the keyframes' squares at either end.
        for (int x = x0 + 4; x <= x1 - 4; ++x, ++columns) {
            double sum = 0;
            int lanePixels = 0;
            for (int y = top; y < top + 20; ++y) {
                const QRgb pixel = image.pixel(x, y);
                if (qBlue(pixel) > 140 && qRed(pixel) < 80) {
                    sum += y + 0.5;  // the pixel's middle
                    ++lanePixels;
                }
            }
            QVERIFY2(lanePixels > 0, qPrintable(QStringLiteral("no line at %1").arg(x)));
            const double u = double(x - x0) / (x1 - x0);
            const double shape = transition == Transition::Ease ? u * u * (3 - 2 * u) : u;
            const double expected =
                view.valueY(1, from) + (view.valueY(1, to) - view.valueY(1, from)) * shape;
            const double error = std::abs(sum / lanePixels - expected);
            errors += error;
            worst = std::max(worst, error);
        }
        QVERIFY(columns > 100);
        // A pixel's rounding, where a linear segment in place of an eased
        // one (or the other way round) is a pixel off on average.
        QVERIFY2(errors / columns < 0.6 && worst <= 1.5,
                 qPrintable(QStringLiteral("off by %1 on average, %2 at worst")
                                .arg(errors / columns)
                                .arg(worst)));
    }

    // A right click on a record asks for its transition's menu; the
    // window's menu ticks the record's and sets it as one step; nothing
    // opens while a loop holds the table.
    void aRightClickOpensTheTransitionMenu() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillGrowingDelays(w, 4);
        w.recorder().setTransition(3, Transition::Ease);
        w.recorder().grid().setRow(1);
        TimelineView& view = timeline(w);
        QSignalSpy asked(&view, &TimelineView::transitionMenuRequested);
        auto rightClick = [&](const QPoint& at) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
            QApplication::sendEvent(&view, &event);
        };
        QMenu* menu = w.menus().timelineMenu;
        rightClick(middleOf(view, 3, 4));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0][0].toInt(), 3);
        QCOMPARE(asked[0][1].toPoint(), view.mapToGlobal(middleOf(view, 3, 4)));
        QVERIFY(menu->isVisible());
        QVERIFY(w.menus().timelineEaseAction->isChecked());
        QVERIFY(!w.menus().timelineJumpAction->isChecked());
        QCOMPARE(w.recorder().grid().row(), 1);  // the row stays
        const std::size_t steps = w.recorder().history().size();
        w.menus().timelineLinearAction->trigger();
        menu->hide();
        QCOMPARE(w.recorder().table().transition(3), Transition::Linear);
        QCOMPARE(w.recorder().table().transition(2), Transition::Jump);
        QCOMPARE(w.recorder().history().size(), steps + 1);

        // On the ruler too; the menu key asks for the current record.
        rightClick(middleOf(view, 2, 0));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1][0].toInt(), 2);
        QVERIFY(w.menus().timelineJumpAction->isChecked());
        menu->hide();
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              view.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&view, &key);
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[2][0].toInt(), 1);
        menu->hide();
        // Off the lanes (the names' column) nothing opens.
        rightClick(QPoint(10, 40));
        QCOMPARE(asked.size(), 3);

        bool opened = true;
        duringPlayback(f, 2, [&] {
            rightClick(middleOf(view, 4, 1));
            opened = menu->isVisible();
        });
        QVERIFY(!opened);
        QCOMPARE(w.recorder().table().transition(4), Transition::Jump);
    }

    // Without a sound nothing moves; with one the lanes narrow to 15 px and
    // the sound's lane takes the room under them, above the scroll bar, the
    // view as tall as before; the lanes widen again when it goes.
    void aSoundTakesALaneUnderTheChannels() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillGrowingDelays(w, 6);
        TimelineView& view = timeline(w);
        const QRect plot = view.plotRect();
        QVERIFY(view.soundLaneRect().isEmpty());
        QCOMPARE(view.valueY(2, 220) - view.valueY(1, 220), 20.0);

        view.setSound(soundOf(4000), 0);
        QCOMPARE(view.height(), TimelineView::kHeight);
        QCOMPARE(view.plotRect(), plot);
        const QRect lane = view.soundLaneRect();
        QCOMPARE(lane, QRect(plot.left(), 16 + 8 * 15, plot.width(), 40));
        QVERIFY(lane.bottom() < TimelineView::kHeight - 16);  // the scroll bar's row
        QCOMPARE(view.valueY(2, 220) - view.valueY(1, 220), 15.0);
        QCOMPARE(view.valueY(1, 90) - view.valueY(1, 220), 11.0);
        QVERIFY(view.valueY(8, 90) < lane.top());
        // A keyframe on a narrow lane is still grabbed where it is drawn.
        const QPoint key = view.keyframePoint(4, 7);
        QSignalSpy values(&view, &TimelineView::valueDragged);
        drag(view, key, key - QPoint(0, 3));
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.last()[1].toInt(), 7);

        view.setSound(nullptr, 0);
        QVERIFY(view.soundLaneRect().isEmpty());
        QCOMPARE(view.valueY(2, 220) - view.valueY(1, 220), 20.0);
    }

    // Column by column the waveform is loud where the sound is, in show
    // time shifted by its offset, quiet elsewhere, and absent before the
    // sound starts and after it ends; the table, whatever its length, does
    // not move it.
    void theWaveformLiesWhereTheSoundPlays_data() {
        QTest::addColumn<int>("records");  // of 50 ticks each
        QTest::addColumn<int>("offsetMs");
        QTest::newRow("empty table, from the start") << 0 << 0;
        QTest::newRow("empty table, 3 s late") << 0 << 3000;
        QTest::newRow("started 2 s before the show") << 0 << -2000;
        QTest::newRow("a longer table, 1.5 s late") << 30 << 1500;
    }
    void theWaveformLiesWhereTheSoundPlays() {
        QFETCH(int, records);
        QFETCH(int, offsetMs);
        WindowFixture f;
        MainWindow& w = *f.window;
        if (records) w.recorder().appendRecords(numberedRecords(records, 50));
        TimelineView& view = timeline(w);
        const int durationMs = 10000;
        // And a click of one bucket, which a column many buckets wide must
        // not lose.
        auto sound = std::make_shared<SoundSummary>(*soundOf(durationMs, 4000, 6000));
        const int clickMs = 8005;
        sound->minima[clickMs / SoundSummary::kBucketMs] = -30000;
        sound->maxima[clickMs / SoundSummary::kBucketMs] = 30000;
        view.setSound(sound, offsetMs);
        QVERIFY(view.scale().ticksPerPixel() * 20 > 2 * SoundSummary::kBucketMs);
        const QImage image = picture(view);
        const int left = view.plotRect().left();
        // 0: nothing, 1: quiet, 2: loud.
        auto expected = [&](int x) {
            const double from = view.scale().tickAt(x - left) * 20 - offsetMs;
            const double to = view.scale().tickAt(x + 1 - left) * 20 - offsetMs;
            if (to <= 0 || from >= durationMs) return 0;
            return (from < 6000 && to > 4000) || (from < clickMs + 5 && to > clickMs) ? 2 : 1;
        };
        int seen[3] = {0, 0, 0};
        for (int x = left + 1; x < view.plotRect().right(); ++x) {
            const int kind = expected(x);
            if (expected(x - 1) != kind || expected(x + 1) != kind) continue;  // a border
            const int pixels = wavePixels(image, view, x);
            const int found = pixels == 0 ? 0 : pixels <= 3 ? 1 : pixels >= 30 ? 2 : -1;
            QVERIFY2(found == kind, qPrintable(QStringLiteral("column %1: %2 pixels, expected %3")
                                                   .arg(x)
                                                   .arg(pixels)
                                                   .arg(kind)));
            ++seen[kind];
        }
        QVERIFY(seen[1] > 0 && seen[2] > 0);
        const double clickX = left + (clickMs + 2 + offsetMs) / 20.0 / view.scale().ticksPerPixel();
        QVERIFY(wavePixels(image, view, int(clickX)) >= 30);
        QCOMPARE(seen[0] > 0, records > 0 || offsetMs > 0);
        // Nothing of the sound strays onto the channels' lanes.
        for (int x = left; x <= view.plotRect().right(); ++x)
            for (int y = 16; y < view.soundLaneRect().top(); ++y) {
                const QRgb pixel = image.pixel(x, y);
                QVERIFY(!(qRed(pixel) > 100 && qRed(pixel) < 140 && qGreen(pixel) < 90 &&
                          qBlue(pixel) > 150));
            }
    }

    // The view reaches as far as the sequence or the sound, whichever ends
    // later in show time: fitting it all, and scrolling to the end when
    // zoomed in.
    void theViewReachesTheSoundsEnd_data() {
        QTest::addColumn<int>("tableTicks");
        QTest::addColumn<int>("offsetMs");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<int>("extent");  // in ticks
        QTest::newRow("empty table") << 0 << 0 << 10000 << 500;
        QTest::newRow("empty table, late sound") << 0 << 2010 << 10000 << 601;
        QTest::newRow("sound past the table") << 300 << 1000 << 10000 << 550;
        QTest::newRow("table past the sound") << 900 << 1000 << 10000 << 900;
        QTest::newRow("sound over before the show") << 300 << -20000 << 10000 << 300;
    }
    void theViewReachesTheSoundsEnd() {
        QFETCH(int, tableTicks);
        QFETCH(int, offsetMs);
        QFETCH(int, durationMs);
        QFETCH(int, extent);
        WindowFixture f;
        MainWindow& w = *f.window;
        if (tableTicks) w.recorder().appendRecords(numberedRecords(tableTicks / 100, 100));
        TimelineView& view = timeline(w);
        view.setSound(soundOf(durationMs), offsetMs);
        const int width = view.plotRect().width();
        QCOMPARE(view.scale().ticksPerPixel(), double(extent) / width);
        view.zoomAround(0, 4.0);
        view.scrollTo(1e9);
        QCOMPARE(view.scale().originTick() + width * view.scale().ticksPerPixel(), double(extent));
        view.fitAll();
        QCOMPARE(view.scale().ticksPerPixel(), double(extent) / width);

        // Past the table's end and before the sound's the lanes are not grey.
        if (extent > tableTicks + 10) {
            const QImage image = picture(view);
            const int x = int(view.plotRect().left() +
                              (tableTicks + extent) / 2.0 / view.scale().ticksPerPixel());
            QCOMPARE(QColor(image.pixel(x, 16 + 7)), view.palette().base().color());
        }
        view.setSound(nullptr, 0);
        QCOMPARE(view.scale().ticksPerPixel(), std::max(double(tableTicks), 1.0) / width);
    }

    // The waveform dragged sideways: drawn where the mouse has it while the
    // drag lasts, told once at the release as the offset moved by the
    // mouse's pixels in milliseconds; nothing for a click, nothing for the
    // records under it, on an empty table as on a full one.
    void draggingTheWaveformMovesTheSound_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pixels");
        QTest::newRow("right") << 6 << 40;
        QTest::newRow("left") << 6 << -25;
        QTest::newRow("right, empty table") << 0 << 33;
        QTest::newRow("a click") << 6 << 0;
    }
    void draggingTheWaveformMovesTheSound() {
        QFETCH(int, records);
        QFETCH(int, pixels);
        WindowFixture f;
        MainWindow& w = *f.window;
        if (records) fillGrowingDelays(w, records);
        w.recorder().grid().setRow(1);
        TimelineView& view = timeline(w);
        const std::int64_t offset = 1230;
        const auto sound = soundOf(20000, 0, 20000);
        view.setSound(sound, offset);
        view.zoomAround(0, 1.7);  // a scale that does not come out even
        const double msPerPixel = view.scale().ticksPerPixel() * 20;
        const std::int64_t moved = offset + std::llround(pixels * msPerPixel);
        QSignalSpy dragged(&view, &TimelineView::soundOffsetDragged);
        QSignalSpy pressed(&view, &TimelineView::recordPressed);
        QSignalSpy values(&view, &TimelineView::valueDragged);
        QSignalSpy delays(&view, &TimelineView::delayDragged);
        QSignalSpy ended(&view, &TimelineView::dragEnded);
        const int before = firstWaveColumn(picture(view), view);
        QCOMPARE(before, int(std::floor(view.plotRect().left() + offset / msPerPixel)));

        const QPoint from = inSoundLane(view, 100);
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseMove(&view, from + QPoint(pixels / 2, 3));
        QTest::mouseMove(&view, from + QPoint(pixels, 0));
        QCOMPARE(dragged.size(), 0);
        const int during = firstWaveColumn(picture(view), view);
        QVERIFY2(std::abs(during - (view.plotRect().left() + moved / msPerPixel)) <= 1,
                 qPrintable(QStringLiteral("at %1").arg(during)));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(pixels, 0));

        QCOMPARE(dragged.size(), pixels == 0 ? 0 : 1);
        if (pixels != 0) QCOMPARE(dragged[0][0].value<std::int64_t>(), moved);
        QCOMPARE(pressed.size() + values.size() + delays.size() + ended.size(), 0);
        QCOMPARE(w.recorder().grid().row(), 1);
        // Until the new offset is handed back the sound stays where it was.
        QCOMPARE(view.soundOffsetMs(), offset);
        QCOMPARE(firstWaveColumn(picture(view), view), before);
        view.setSound(sound, moved);
        QCOMPARE(firstWaveColumn(picture(view), view), during);
    }

    // While playback runs the sound holds still, as the table does.
    void theSoundHoldsStillDuringPlayback() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillGrowingDelays(w, 6);
        TimelineView& view = timeline(w);
        view.setSound(soundOf(5000, 0, 5000), 500);
        QSignalSpy dragged(&view, &TimelineView::soundOffsetDragged);
        QSignalSpy pressed(&view, &TimelineView::recordPressed);
        hover(view, inSoundLane(view, 50));
        QCOMPARE(view.cursor().shape(), Qt::SizeHorCursor);
        duringPlayback(f, 3, [&] {
            hover(view, inSoundLane(view, 60));
            QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
            drag(view, inSoundLane(view, 100), inSoundLane(view, 160));
        });
        QCOMPARE(dragged.size(), 0);
        QCOMPARE(pressed.size(), 0);
        QCOMPARE(view.soundOffsetMs(), 500);
        drag(view, inSoundLane(view, 100), inSoundLane(view, 160));
        QCOMPARE(dragged.size(), 1);

        // A drag that playback overtakes ends where it began.
        const int before = firstWaveColumn(picture(view), view);
        QTest::mousePress(&view, Qt::LeftButton, {}, inSoundLane(view, 100));
        QTest::mouseMove(&view, inSoundLane(view, 130));
        QVERIFY(firstWaveColumn(picture(view), view) > before);
        view.setPlaying(true);
        QCOMPARE(firstWaveColumn(picture(view), view), before);
        view.setPlaying(false);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, inSoundLane(view, 130));
        QCOMPARE(dragged.size(), 1);
        hover(view, inSoundLane(view, 50));
        QCOMPARE(view.cursor().shape(), Qt::SizeHorCursor);
        hover(view, QPoint(view.plotRect().left() + 50, 30));
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    }

    // A channel's preview shows in its own colour on its lane only, as a
    // step line at each value's height from its tick on, or where a column
    // holds several values as their extremes; it ends where its values do,
    // and goes when cleared, with the lanes wide or narrow.
    void thePreviewShowsOnItsLane_data() {
        QTest::addColumn<bool>("withSound");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("step");  // ticks a value; the table lasts 4000
        QTest::newRow("lane 3") << false << 3 << 250;
        QTest::newRow("lane 6, beside a sound") << true << 6 << 250;
        QTest::newRow("a value a tick, several a column") << false << 2 << 1;
        QTest::newRow("a value a tick, beside a sound") << true << 8 << 1;
    }
    void thePreviewShowsOnItsLane() {
        QFETCH(bool, withSound);
        QFETCH(int, channel);
        QFETCH(int, step);
        WindowFixture f;
        MainWindow& w = *f.window;
        w.recorder().appendRecords(numberedRecords(40, 100));
        TimelineView& view = timeline(w);
        if (withSound) view.setSound(soundOf(8000), 0);
        // Half the table long, the values all over the lane's range.
        std::vector<int> values(std::size_t(2000 / step));
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = 90 + int(i * 37 % 131);
        const int end = int(values.size()) * step;
        view.setVoicePreview(channel, values, step);
        QCOMPARE(view.voicePreviewChannel(), channel);
        const QImage image = picture(view);
        const QRect plot = view.plotRect();
        const int lane = int(std::lround(view.valueY(channel, 220))) - 2;
        const int laneHeight = int(std::lround(view.valueY(2, 220) - view.valueY(1, 220)));
        const double perPixel = view.scale().ticksPerPixel();
        QCOMPARE(step < perPixel, step == 1);
        int checked = 0;
        for (int x = plot.left(); x <= plot.right(); ++x) {
            const double from = view.scale().tickAt(x - plot.left());
            const double to = view.scale().tickAt(x + 1 - plot.left());
            std::vector<int> rows;
            for (int y = plot.top(); y <= plot.bottom(); ++y)
                if (isPreviewColour(image.pixel(x, y))) rows.push_back(y);
            const QString where = QStringLiteral("column %1").arg(x);
            if (from > end + 1) {
                QVERIFY2(rows.empty(), qPrintable(where + QStringLiteral(": past the end")));
                continue;
            }
            const int first = int(std::floor(from / step));
            const int last = int(std::ceil(to / step)) - 1;
            // A step's edge, or the end, close by: either side may hold it.
            if (to > end - 1 ||
                (step > perPixel &&
                 (std::fmod(from, step) < 1 || std::fmod(to, step) > step - 1 || first != last)))
                continue;
            int lowest = 1000, highest = 0;
            for (int i = first; i <= last; ++i) {
                lowest = std::min(lowest, values[std::size_t(i)]);
                highest = std::max(highest, values[std::size_t(i)]);
            }
            QVERIFY2(!rows.empty(), qPrintable(where + QStringLiteral(": none")));
            for (int y : rows) {
                QVERIFY2(y >= lane && y < lane + laneHeight, qPrintable(where));
                QVERIFY2(y + 0.5 >= view.valueY(channel, highest) - 1.5 &&
                             y + 0.5 <= view.valueY(channel, lowest) + 1.5,
                         qPrintable(where));
            }
            QVERIFY2(rows.front() + 0.5 <= view.valueY(channel, highest) + 1.0 &&
                         rows.back() + 0.5 >= view.valueY(channel, lowest) - 1.0,
                     qPrintable(where + QStringLiteral(": %1 to %2 for %3 to %4")
                                            .arg(rows.front())
                                            .arg(rows.back())
                                            .arg(view.valueY(channel, highest))
                                            .arg(view.valueY(channel, lowest))));
            ++checked;
        }
        QVERIFY(checked > 100);

        view.setVoicePreview(0, {}, step);
        QCOMPARE(view.voicePreviewChannel(), 0);
        view.setVoicePreview(channel, values, step);
        view.setVoicePreview(channel, {}, step);
        QCOMPARE(view.voicePreviewChannel(), 0);
        const QImage cleared = picture(view);
        for (int x = plot.left(); x <= plot.right(); ++x)
            for (int y = plot.top(); y <= plot.bottom(); ++y)
                QVERIFY(!isPreviewColour(cleared.pixel(x, y)));
    }

    // The lanes carry the channels' names and follow their limits.
    void lanesFollowTheChannelSettings() {
        WindowFixture f;
        MainWindow& w = *f.window;
        TimelineView& view = timeline(w);
        const double top = view.valueY(1, 220);
        QCOMPARE(view.valueY(1, 90) - top, 16.0);
        ChannelSettings settings = w.recorder().channelSettings();
        settings[0].lowest = 120;
        settings[0].highest = 160;
        w.recorder().changeChannelSettings(settings);
        QCOMPARE(view.valueY(1, 160), top);
        QCOMPARE(view.valueY(1, 200), top);  // beyond a limit: at the edge
        QCOMPARE(view.valueY(1, 120), top + 16);
        w.undo();
        QCOMPARE(view.valueY(1, 160), top + 16.0 * 60 / 130);
    }
};

QTEST_MAIN(TimelineTest)
#include "test_timeline.moc"
