// Servos against the show's sound: playback led by the sound player, the
// frames' arrival at velmora-sim against the sound as it passes a private
// PulseAudio server's null sink.
//
//   bench_sound_sync [--seconds S]     (S = 180)
//
// The show: 2 x S records of delay 25 (500 ms), every channel swinging
// between 100 and 200, so that each record's frame is an event the board
// logs with its time stamp (CLOCK_MONOTONIC). The sound: a 48 kHz WAV,
// silent but for a 2 ms click at every record's start (show time k x 500 ms).
//
// When a click passed the sink: parec records the null sink's monitor
// (--latency-msec=5) into a pipe that a thread of the benchmark reads,
// stamping every block with CLOCK_MONOTONIC as it arrives. The null sink
// renders on its own timer and its monitor gets each block as it renders, so
// block n ends at capture time t0 + samples/48000 and arrives at that time
// plus whatever delays delivery. The least delayed block tells t0: the
// smallest (arrival - samples up to its end / 48000) over the run, taken per
// 10 s window and fitted by a line, so that neither the capture's own latency
// nor a sink clock a little off the monotonic one ends up in the offsets.
// A click's time at the sink is then t0 + its first loud sample / 48000.
//
// Per event: offset = the frame's arrival at the board - its click's time
// at the sink (positive: servos late). Headline figures: the offset's p99 and
// largest size (targets 20 ms), its median, and the drift: the mean offset of
// the last 30 s less that of the first 30 s, and a fitted slope over the
// show's length (targets 20 ms).

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

#include "audio/sound_player.h"
#include "audio/wave_file.h"
#include "bench_sim_link.h"
#include "bench_util.h"
#include "core/pacer.h"
#include "motion/frame_road.h"
#include "motion/live_sliders.h"
#include "recorder/recorder.h"
#include "support/sound_server.h"

using namespace velmora;
using velmora::bench::figure;

namespace {

constexpr int kRate = 48000;
constexpr int kEventMs = 500;
constexpr int kClickSamples = kRate * 2 / 1000;
constexpr double kOffsetTargetMs = 20;
constexpr double kDriftTargetMs = 20;

double monotonicSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The virtual board shares the machine, and a frame it reads late is logged
// late: real-time scheduling (or a better nice value) keeps its time stamps
// those of the frames' arrival, as a real board's would be. The capture is
// raised alike, though its blocks' delays do not count (see above). Says
// what it got.
const char* raiseProcess(pid_t pid) {
    sched_param param{};
    param.sched_priority = 10;
    if (pid > 0 && ::sched_setscheduler(pid, SCHED_FIFO, &param) == 0) return "real-time";
    if (pid > 0 && ::setpriority(PRIO_PROCESS, id_t(pid), -10) == 0) return "nice -10";
    return "like any process (no right to raise it)";
}

class Host final : public RecorderHost {
  public:
    int delayTicks() const override { return 25; }
    bool loopBoxTicked() const override { return false; }
    void setLoopBoxTicked(bool) override {}
    void setDelayTicks(int) override {}
};

// The sliders and the recorder, each knowing the other, as in the window.
struct Rig {
    Rig(Pacer& pacer, RecorderHost& host, FrameRoad& road)
        : sliders(road, recorder), recorder(pacer, host, sliders) {}
    LiveSliders sliders;
    Recorder recorder;
};

// parec on the null sink's monitor, read by a thread that stamps each block.
class Capture {
  public:
    struct Block {
        double arrived;
        std::int64_t endSample;
    };

    bool start() {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            const QByteArray device =
                ("--device=" + test::SoundServer::monitorSource()).toLocal8Bit();
            ::execlp("parec", "parec", device.constData(), "--raw", "--format=s16le",
                     "--rate=48000", "--channels=1", "--latency-msec=5",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::printf("capture: %s\n", raiseProcess(pid_));
        fd_ = fds[0];
        reader_ = std::thread([this] { read(); });
        return true;
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    ~Capture() { stop(); }

    std::vector<std::int16_t> samples;
    std::vector<Block> blocks;

  private:
    void read() {
        std::vector<char> buffer(1 << 14);
        std::vector<char> pending;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            const double now = monotonicSeconds();
            if (n <= 0) return;
            pending.insert(pending.end(), buffer.begin(), buffer.begin() + n);
            const std::size_t whole = pending.size() / 2 * 2;
            const std::size_t first = samples.size();
            samples.resize(first + whole / 2);
            std::memcpy(samples.data() + first, pending.data(), whole);
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(whole));
            blocks.push_back({now, std::int64_t(samples.size())});
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
};

// A line y = a + b x by least squares.
std::pair<double, double> fitLine(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = double(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    if (n < 2 || d == 0) return {n > 0 ? sy / n : 0, 0};
    const double b = (n * sxy - sx * sy) / d;
    return {(sy - b * sx) / n, b};
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto i = std::size_t(std::ceil(p / 100.0 * double(values.size()))) - 1;
    return values[std::min(i, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 180;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atoi(argv[++i]);
    if (seconds < 5) seconds = 5;

    // Before Qt looks for a device.
    test::SoundServer server;
    if (!server.ok()) {
        std::fprintf(stderr, "sound server: %s\n", qPrintable(server.error()));
        return 1;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    const int events = seconds * 1000 / kEventMs;
    std::vector<std::int16_t> sound(std::size_t(kRate) * std::size_t(seconds + 2));
    for (int k = 0; k < events; ++k) {
        const std::size_t at = std::size_t(std::int64_t(k) * kEventMs * kRate / 1000);
        for (int i = 0; i < kClickSamples; ++i)
            sound[at + std::size_t(i)] = i % 8 < 4 ? 20000 : -20000;
    }
    const QString soundPath = dir.filePath(QStringLiteral("clicks.wav"));
    if (!test::writeWave(soundPath, kRate, 1, sound)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(soundPath));
        return 1;
    }

    std::vector<RecordCells> records;
    for (int k = 0; k < events; ++k) {
        RecordCells cells{};
        for (int c = 0; c < kChannelCount; ++c) cells[std::size_t(c)] = k % 2 ? 200 : 100;
        cells[kDelayCell] = kEventMs / kTickMs;
        cells[kTransitionCell] = std::int32_t(Transition::Jump);
        records.push_back(cells);
    }

    const QString log = dir.filePath(QStringLiteral("sim.log"));
    test::SimProcess sim;
    SystemPacer pacer;
    SerialLink link(pacer);
    if (!bench::connectToSim(sim, {QStringLiteral("--log"), log}, link)) return 1;
    std::printf("board: %s\n", raiseProcess(pid_t(sim.processId())));
    FrameRoad road(link);
    Host host;
    Rig rig(pacer, host, road);
    rig.recorder.appendRecords(std::move(records));
    SoundPlayer player;
    int noDevice = 0;
    QObject::connect(&player, &SoundPlayer::noDevice, [&] { ++noDevice; });
    player.setSound(soundPath, 0);
    rig.recorder.setSoundClock(&player);

    Capture capture;
    if (!capture.start()) {
        std::fprintf(stderr, "parec did not start\n");
        return 1;
    }
    // The player opened its stream with setSound(); by the time a user
    // presses Play it has long settled (a fresh stream runs dry at first).
    ::usleep(2'000'000);
    std::printf("show: %d s, %d events every %d ms\n", seconds, events, kEventMs);
    std::fflush(stdout);
    const double start = monotonicSeconds();
    rig.recorder.play();
    const double end = monotonicSeconds();
    ::usleep(500'000);
    capture.stop();
    link.close();
    sim.stop();
    if (noDevice > 0) {
        std::fprintf(stderr, "the player found no device\n");
        return 1;
    }

    // The capture's time line: t0 per 10 s window from its least delayed
    // block, fitted.
    std::vector<double> windowMid, windowT0;
    {
        const std::int64_t window = std::int64_t(kRate) * 10;
        std::vector<double> best;
        for (const auto& b : capture.blocks) {
            const std::size_t w = std::size_t(b.endSample / window);
            if (best.size() <= w) best.resize(w + 1, 1e300);
            best[w] = std::min(best[w], b.arrived - double(b.endSample) / kRate);
        }
        for (std::size_t w = 0; w < best.size(); ++w)
            if (best[w] < 1e299) {
                windowMid.push_back(double(w) * 10 + 5);
                windowT0.push_back(best[w]);
            }
    }
    if (windowT0.empty()) {
        std::fprintf(stderr, "nothing captured\n");
        return 1;
    }
    const auto [t0, t0Slope] = fitLine(windowMid, windowT0);
    auto sinkTime = [&, t0 = t0, t0Slope = t0Slope](std::int64_t sample) {
        const double s = double(sample) / kRate;
        return t0 + t0Slope * s + s;
    };

    // The clicks as they passed the sink.
    std::vector<double> clicks;
    {
        const auto& samples = capture.samples;
        std::int64_t quietSince = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (std::abs(int(samples[i])) > 8000) {
                if (std::int64_t(i) - quietSince > kRate / 10)
                    clicks.push_back(sinkTime(std::int64_t(i)));
                quietSince = std::int64_t(i);
            }
        }
    }
    // The frames as they reached the board: each a change of channel 1.
    std::vector<double> arrivals;
    {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            int last = -1;
            while (!file.atEnd()) {
                const QList<QByteArray> words = file.readLine().trimmed().split(' ');
                if (words.size() < 3 || words[1] != "frame" || !words.back().startsWith("v="))
                    continue;
                const double at = words[0].toDouble();
                if (at < start) continue;
                const int ch1 = words.back().mid(2).split(',').value(0).toInt();
                if (ch1 != last) arrivals.push_back(at);
                last = ch1;
            }
        }
    }
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_DETAIL")) {
        for (std::size_t i = 0; i < std::min<std::size_t>(4, clicks.size()); ++i)
            std::printf("click %zu at %.1f ms\n", i, (clicks[i] - start) * 1000);
        for (std::size_t i = 0; i < std::min<std::size_t>(4, arrivals.size()); ++i)
            std::printf("frame %zu at %.1f ms\n", i, (arrivals[i] - start) * 1000);
    }
    std::printf("played in %.3f s; %zu clicks at the sink, %zu frames at the board\n", end - start,
                clicks.size(), arrivals.size());
    // Each frame with the click nearest to it: a click lost in the capture
    // (or a frame lost on the line) leaves its partner out rather than
    // shifting every pair after it by an event.
    std::vector<double> offsets, sizes, showS;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const auto near = std::lower_bound(clicks.begin(), clicks.end(), arrivals[i]);
        double best = 1e300;
        if (near != clicks.end()) best = *near - arrivals[i];
        if (near != clicks.begin() && arrivals[i] - *(near - 1) < std::abs(best))
            best = *(near - 1) - arrivals[i];
        if (std::abs(best) * 1000 >= kEventMs / 2.0) {
            std::printf("event %zu (show time %d ms): no click near its frame\n", i,
                        int(i) * kEventMs);
            continue;
        }
        const double ms = -best * 1000;
        offsets.push_back(ms);
        sizes.push_back(std::abs(ms));
        showS.push_back(double(i) * kEventMs / 1000);
    }
    const std::size_t n = offsets.size();
    std::printf("%zu events paired, %zu frames without a click within %d ms\n", n,
                arrivals.size() - n, kEventMs / 2);
    if (n < 10) return 1;
    auto meanOver = [&](double from, double to) {
        double sum = 0;
        int count = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (showS[i] >= from && showS[i] < to) {
                sum += offsets[i];
                ++count;
            }
        return count ? sum / count : 0;
    };
    const double show = showS.back();
    const double drift = meanOver(show - 30, show + 1) - meanOver(0, 30);
    const double slopeDrift = fitLine(showS, offsets).second * show;
    std::printf("capture: t0 moves %.3f ms per s of sound against the monotonic clock\n",
                t0Slope * 1000);
    std::printf("offset (frame - click, ms): mean %.2f, p50 %.2f, min %.2f, max %.2f\n",
                std::accumulate(offsets.begin(), offsets.end(), 0.0) / double(n),
                percentile(offsets, 50), *std::min_element(offsets.begin(), offsets.end()),
                *std::max_element(offsets.begin(), offsets.end()));
    {
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
        std::printf("largest offsets:");
        for (std::size_t i = 0; i < std::min<std::size_t>(5, n); ++i)
            std::printf(" %.1f ms at %.1f s", offsets[order[i]], showS[order[i]]);
        std::printf("\n");
    }
    std::printf("first 5 offsets:");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, n); ++i) std::printf(" %.1f", offsets[i]);
    std::printf("\n");
    figure("servo-to-sound offset p50 (|ms|)", percentile(sizes, 50), "ms", kOffsetTargetMs);
    figure("servo-to-sound offset p99 (|ms|)", percentile(sizes, 99), "ms", kOffsetTargetMs);
    figure("servo-to-sound offset max (|ms|)", *std::max_element(sizes.begin(), sizes.end()), "ms",
           kOffsetTargetMs);
    figure("drift, last 30 s - first 30 s (|ms|)", std::abs(drift), "ms", kDriftTargetMs);
    figure("drift, fitted slope x show (|ms|)", std::abs(slopeDrift), "ms", kDriftTargetMs);
    return 0;
}
