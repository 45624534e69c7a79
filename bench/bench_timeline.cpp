// The timeline on a million records: a whole repaint at "fit all" and at
// the closest zoom, an edit of one record reaching the timeline, the memory
// the timeline keeps beside the table, and what the playhead costs while
// playback runs through the records; and a ten-minute sound fitted whole,
// alone and under a channel's preview of it. Run by hand; prints times in ms.
//
// Headline figures: the repaints at most 10 ms (fit all) and 5 ms (closest),
// an edit at most 5 ms, at most 16 bytes a record, and the playhead at most
// 2 % of one core at the playback rate of the shortest delay (a record every
// 20 ms); the sound's repaints at most 10 ms. Timed again and again, a figure is the mean of the
// runs.
#include <time.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "app/widgets/timeline_view.h"
#include "bench_util.h"
#include "recorder/record_grid.h"
#include "recorder/record_table_model.h"

using namespace velmora;
using velmora::bench::figure;
using velmora::bench::timeMs;

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kRepaints = 30;
constexpr int kEdits = 2000;
constexpr int kWidth = 607;                    // as in the window
constexpr int kPlaybackRate = 1000 / kTickMs;  // records a second at the shortest delay
constexpr int kSoundMs = 10 * 60 * 1000;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Values that wander over the whole range, a few beyond it, delays 1..5.
std::vector<RecordCells> sequence(int count) {
    std::mt19937 random(7);
    std::vector<RecordCells> records(static_cast<std::size_t>(count));
    std::array<int, kChannelCount> value{};
    value.fill(150);
    for (RecordCells& cells : records) {
        for (std::size_t ch = 0; ch < std::size_t(kChannelCount); ++ch) {
            value[ch] = std::clamp(value[ch] + int(random() % 11) - 5, 80, 230);
            cells[ch] = value[ch];
        }
        cells[kDelayCell] = int(random() % 5) + 1;
    }
    return records;
}

double meanRepaintMs(TimelineView& view, QImage& image) {
    view.render(&image);  // the first one polishes the widget
    double total = 0;
    for (int i = 0; i < kRepaints; ++i) total += timeMs([&] { view.render(&image); });
    return total / kRepaints;
}

// CPU time of one simulated second of playback, as a share of one core:
// the grid moves on a record every 20 ms, the playhead follows at its
// refresh, and Qt repaints what changed into the offscreen window.
double playheadShare(RecordGrid& grid, TimelineView& view, int fromRecord) {
    grid.setRow(fromRecord);
    view.catchUp();
    QCoreApplication::processEvents();
    const double start = cpuSeconds();
    for (int i = 1; i <= kPlaybackRate; ++i) {
        grid.setRow(fromRecord + i);
        view.catchUp();
        QCoreApplication::processEvents();
    }
    return (cpuSeconds() - start) * 100.0;
}

// A loud and soft stereo sound, as a decoded file's summary.
std::shared_ptr<const SoundSummary> tenMinutes() {
    auto sound = std::make_shared<SoundSummary>();
    sound->sampleRate = 44100;
    sound->channels = 2;
    sound->frames = std::int64_t(kSoundMs) * 44100 / 1000;
    std::mt19937 random(11);
    const std::size_t buckets = std::size_t(kSoundMs / SoundSummary::kBucketMs);
    for (std::size_t i = 0; i < buckets; ++i) {
        const int peak = int(random() % 32767);
        sound->minima.push_back(std::int16_t(-peak));
        sound->maxima.push_back(std::int16_t(peak - int(random() % (peak + 1)) / 2));
    }
    return sound;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecordGrid grid;
    RecordTableModel model(grid.table());
    grid.table().appendRecords(sequence(kRecords));
    TimelineView view(nullptr, grid, model);
    view.resize(kWidth, TimelineView::kHeight);
    view.show();
    QCoreApplication::processEvents();
    std::printf("records %d, sequence %lld ticks\n", kRecords,
                static_cast<long long>(view.timeIndex().totalTicks()));

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.fitAll();
    const double fitAll = meanRepaintMs(view, image);
    std::printf("%-44s %10.3f ms\n", "repaint, fit all", fitAll);
    figure("timeline 1M: repaint at fit all", fitAll, "ms", 10);

    // 40 pixels a tick, in the middle of the sequence.
    view.zoomAround(kWidth / 2.0, 1e9);
    view.scrollTo(double(view.timeIndex().totalTicks()) / 2);
    const double closest = meanRepaintMs(view, image);
    std::printf("%-44s %10.3f ms (%.4f ticks a pixel)\n", "repaint, closest zoom", closest,
                view.scale().ticksPerPixel());
    figure("timeline 1M: repaint at closest zoom", closest, "ms", 5);

    // One cell written, as the grid, a slider or a drag writes it: the
    // model tells the view, which updates its index and envelope.
    std::mt19937 random(3);
    double total = 0, slowest = 0;
    for (int i = 0; i < kEdits; ++i) {
        const int record = int(random() % kRecords) + 1;
        const int column = i % 2 == 0 ? int(random() % kChannelCount) + 1 : kDelayColumn;
        const int value =
            column == kDelayColumn ? int(random() % 65000) + 1 : int(random() % 131) + 90;
        const double ms = timeMs([&] { grid.table().write(record, column, value); });
        total += ms;
        slowest = std::max(slowest, ms);
    }
    std::printf("%-44s %10.4f ms (slowest %.3f ms)\n", "edit of one record", total / kEdits,
                slowest);
    figure("timeline 1M: edit of one record", total / kEdits, "ms", 5);

    const double bytesPerRecord = double(view.storedBytes()) / kRecords;
    std::printf("%-44s %10.2f bytes a record (%zu bytes)\n", "the timeline's own memory",
                bytesPerRecord, view.storedBytes());
    figure("timeline 1M: memory per record", bytesPerRecord, "bytes", 16);

    // The sound on an empty table, as when a show starts from its music.
    {
        RecordGrid soundGrid;
        RecordTableModel soundModel(soundGrid.table());
        TimelineView soundView(nullptr, soundGrid, soundModel);
        soundView.resize(kWidth, TimelineView::kHeight);
        soundView.show();
        soundView.setSound(tenMinutes(), 0);
        const double sound = meanRepaintMs(soundView, image);
        std::printf("%-44s %10.3f ms\n", "repaint, a 10-minute sound, fit all", sound);
        figure("timeline: repaint of a 10-minute sound", sound, "ms", 10);
        const int ticks = kSoundMs / kTickMs;
        std::vector<int> preview(static_cast<std::size_t>(ticks));
        for (int i = 0; i < ticks; ++i) preview[std::size_t(i)] = 90 + (i * 7) % 131;
        soundView.setVoicePreview(1, std::move(preview), 1);
        const double withPreview = meanRepaintMs(soundView, image);
        std::printf("%-44s %10.3f ms\n", "repaint, the sound and a preview a tick", withPreview);
        figure("timeline: repaint of a 10-minute sound and a preview", withPreview, "ms", 10);
    }

    view.setPlaying(true);
    view.fitAll();
    QCoreApplication::processEvents();
    const double atFitAll = playheadShare(grid, view, kRecords / 2);
    std::printf("%-44s %10.3f %% of a core\n", "playhead, fit all", atFitAll);
    view.zoomAround(kWidth / 2.0, 1e9);
    QCoreApplication::processEvents();
    const double atClosest = playheadShare(grid, view, kRecords / 3);
    std::printf("%-44s %10.3f %% of a core\n", "playhead, closest zoom", atClosest);
    figure("timeline 1M: playhead during playback", std::max(atFitAll, atClosest), "% core", 2);
    return 0;
}
