// Playback against velmora-sim over a real pseudo-terminal, the board's log
// time stamps being the clock that counts.
//
//   bench_playback [records] [--seconds S]
//
// Pace: a sequence of `records` (500) records is played at delay 1 and at
// delay 5; from the board's time stamps of the first and last frame, the time
// the records took is compared with records x delay x 20 ms.
//
// Responsiveness: while a sequence with delay 5 plays, another thread posts an
// event to the window every 7 ms; the time from posting to handling shows how
// long input waits for the loop's next pump.
//
// A show of S seconds (60, or $VELMORA_PLAYBACK_SECONDS), played twice: quiet,
// and with two busy loops spinning beside it (child processes, started before
// Play and stopped after, so that the machine's cores are taken but the
// benchmark's own CPU time is its own):
// - pace: 5 x S records of delay 10, jumps; the time from the first frame to
//   the last against its nominal length. A loop that only sleeps 20 ms after
//   each step falls behind by its overhead per step and more under load.
// - smooth: 5 x S records of delays 6, 10 and 14 in turn, linear transitions
//   with every fourth an ease, so that a frame is due on every 20 ms tick; the
//   intervals between frames at the board (99th percentile and the longest),
//   and the benchmark's CPU time during playback against the wall time.
// Each run also shows how many frames and records reached the board, the
// closest two frames, and how late the records came against start + their
// nominal times (the drift by the end).
//
// Headline figures: the pace at each delay (at most 1.01 of the nominal
// time), the 99th percentile of the input delay (at most 25 ms), the show's
// pace (at most 1.002), the smooth show's frame intervals (p99 at most 22 ms,
// the longest at most 40 ms) and its CPU (at most 5 % of one core).

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "bench_util.h"
#include "serial/qt_serial_port.h"
#include "support/scripted_dialogs.h"
#include "support/sim_process.h"

using namespace velmora;
using velmora::bench::figure;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kPaceTarget = 1.01;
constexpr double kInputDelayTargetMs = 25;
constexpr double kShowPaceTarget = 1.002;
constexpr double kIntervalP99TargetMs = 22;
constexpr double kIntervalMaxTargetMs = 40;
constexpr double kCpuTargetPercent = 5;
constexpr int kShowSeconds = 60;
constexpr int kBusyLoops = 2;
constexpr double kTickSeconds = 0.020;
// Two frames closer than this share a tick.
constexpr double kSameTickMs = 10;

// An event that carries the moment it was posted.
class Stamp final : public QEvent {
  public:
    Stamp() : QEvent(QEvent::User), posted(Clock::now()) {}
    Clock::time_point posted;
};

class Receiver final : public QObject {
  public:
    std::vector<double> delaysMs;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        const auto waited = Clock::now() - static_cast<Stamp*>(e)->posted;
        delaysMs.push_back(std::chrono::duration<double, std::milli>(waited).count());
        return true;
    }
};

// Processes that spin until they are killed, so that the loop shares the
// machine with them. Processes rather than threads: the benchmark's CPU time
// must stay its own.
class BusyLoops {
  public:
    explicit BusyLoops(int count) {
        const pid_t parent = ::getpid();
        std::fflush(stdout);
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Nothing but a spin here: the parent has threads, and a
                // forked child may only do what is safe after fork.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent) ::_exit(0);
                volatile unsigned long spins = 0;
                for (;;) spins = spins + 1;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyLoops() { stop(); }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;
    int running() const { return int(pids_.size()); }

    // Ends them and gives the CPU time each had, in seconds: on a machine
    // that others share they may have got less than a core each.
    std::vector<double> stop() {
        std::vector<double> seconds;
        for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_) {
            rusage usage{};
            if (::wait4(pid, nullptr, 0, &usage) == pid)
                seconds.push_back(double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
        }
        pids_.clear();
        return seconds;
    }

  private:
    std::vector<pid_t> pids_;
};

double monotonicSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// How busy the machine was anyway: others may share it.
double loadAverage() {
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

// The real board is hardware of its own and never waits for the host's CPU;
// the virtual one shares the machine, and a frame it reads late is logged
// late. Real-time scheduling (or at least a better nice value) keeps its time
// stamps those of the frames' arrival, busy loops or not. It mostly sleeps on
// the line, so it takes nothing from the loop it measures. Says what it got.
const char* raiseBoard(qint64 pid) {
    sched_param param{};
    param.sched_priority = 10;
    if (pid > 0 && ::sched_setscheduler(pid_t(pid), SCHED_FIFO, &param) == 0) return "real-time";
    if (pid > 0 && ::setpriority(PRIO_PROCESS, id_t(pid), -10) == 0) return "nice -10";
    return "like any process (no right to raise it)";
}

// A frame as the board logged it: when, and the values it decoded.
struct LoggedFrame {
    double seconds = 0;
    ChannelValues values{};
};

// The frames of a velmora-sim log from `since` (CLOCK_MONOTONIC, as the
// board's own time stamps) on.
std::vector<LoggedFrame> loggedFrames(const QString& log, double since) {
    std::vector<LoggedFrame> frames;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return frames;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3 || words[1] != "frame") continue;
        LoggedFrame frame;
        frame.seconds = words[0].toDouble();
        if (frame.seconds < since) continue;
        const QByteArray& last = words.back();
        if (!last.startsWith("v=")) continue;
        const QList<QByteArray> values = last.mid(2).split(',');
        if (values.size() != kChannelCount) continue;
        for (int c = 0; c < kChannelCount; ++c) frame.values[std::size_t(c)] = values[c].toInt();
        frames.push_back(frame);
    }
    return frames;
}

// How the sequence is made up and played.
struct Session {
    std::vector<RecordCells> records;
    bool busyLoops = false;
    bool stampInput = false;
    // The real program shows its window, and what playback redraws costs.
    bool showWindow = false;
};

struct Outcome {
    std::vector<LoggedFrame> frames;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    std::vector<double> inputDelaysMs;
    // The CPU time each busy loop had while it spun.
    std::vector<double> busySeconds;
    // The system's load average over the minute before Play.
    double loadBefore = -1;
    const char* boardScheduling = "";
};

std::optional<Outcome> play(Session session) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    test::SimProcess sim({QStringLiteral("--log"), log});
    if (!sim.running()) {
        std::fprintf(stderr, "velmora-sim: %s\n", qPrintable(sim.errorString()));
        return std::nullopt;
    }
    Outcome outcome;
    outcome.boardScheduling = raiseBoard(sim.processId());
    SystemPacer pacer;
    test::ScriptedDialogs dialogs;
    WindowServices services;
    services.pacer = &pacer;
    services.dialogs = &dialogs;
    services.openPort = openQtSerialPort;
    services.portNames.setOverride(1, sim.device());
    MainWindow w(std::move(services));
    w.recorder().replaceRecords(std::move(session.records), StepKind::Open);
    if (session.showWindow) w.show();
    w.toggleConnection();
    QCoreApplication::processEvents();

    Receiver receiver;
    std::atomic<bool> playing{true};
    std::thread poster;
    if (session.stampInput) {
        poster = std::thread([&] {
            while (playing) {
                QCoreApplication::postEvent(&receiver, new Stamp);
                std::this_thread::sleep_for(std::chrono::milliseconds(7));
            }
        });
    }
    {
        std::optional<BusyLoops> busy;
        if (session.busyLoops) {
            busy.emplace(kBusyLoops);
            if (busy->running() != kBusyLoops)
                std::fprintf(stderr, "only %d busy loops started\n", busy->running());
        }
        outcome.loadBefore = loadAverage();
        const double start = monotonicSeconds();
        const double cpuStart = processCpuSeconds();
        w.play();
        outcome.cpuSeconds = processCpuSeconds() - cpuStart;
        outcome.wallSeconds = monotonicSeconds() - start;
        if (busy) outcome.busySeconds = busy->stop();
        playing = false;
        if (poster.joinable()) poster.join();
        QCoreApplication::processEvents();
        for (const auto& m : dialogs.messages)
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        w.toggleConnection();
        sim.stop();
        outcome.frames = loggedFrames(log, start);
    }
    outcome.inputDelaysMs = std::move(receiver.delaysMs);
    return outcome;
}

RecordCells record(int k, int delay, Transition transition) {
    RecordCells cells{};
    for (int c = 1; c <= kChannelCount; ++c)
        cells[std::size_t(c - 1)] = 90 + (k * 7 + c * 13) % 131;
    cells[kDelayCell] = delay;
    cells[kTransitionCell] = std::int32_t(transition);
    return cells;
}

std::vector<RecordCells> jumps(int records, int delay) {
    std::vector<RecordCells> cells;
    for (int k = 1; k <= records; ++k) cells.push_back(record(k, delay, Transition::Jump));
    return cells;
}

// Records whose channels swing between the low and the high half of the
// range, so that every tick of a transition moves them by whole frame steps.
std::vector<RecordCells> smoothShow(int records) {
    constexpr int kDelays[] = {6, 10, 14};
    std::vector<RecordCells> cells;
    for (int k = 1; k <= records; ++k) {
        RecordCells r =
            record(k, kDelays[(k - 1) % 3], k % 4 == 0 ? Transition::Ease : Transition::Linear);
        for (int c = 1; c <= kChannelCount; ++c)
            r[std::size_t(c - 1)] =
                (k + c) % 2 ? 100 + (k * 7 + c * 3) % 20 : 190 + (k * 11 + c * 5) % 20;
        cells.push_back(r);
    }
    return cells;
}

// The frame the board decodes for `values`: the odd unit is dropped.
ChannelValues onTheLine(const RecordCells& cells) {
    ChannelValues values{};
    for (std::size_t c = 0; c < values.size(); ++c) values[c] = cells[c] / 2 * 2;
    return values;
}

double percentile(std::vector<double> sorted, int percent) {
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, sorted.size() * std::size_t(percent) / 100)];
}

// What a run delivered at the board, against what the records ask for.
struct Delivery {
    double spanSeconds = 0;     // first frame to last
    double nominalSeconds = 0;  // first record's start to the last one's
    int recordsMissing = 0;     // records whose own frame never came
    double maxLateMs = 0;       // of a record's frame against its nominal time
    double endLateMs = 0;       // of the last record's frame
    std::vector<double> intervalsMs;
    int sameTick = 0;  // frames closer than a tick to the one before
};

Delivery delivery(const std::vector<LoggedFrame>& frames, const std::vector<RecordCells>& records) {
    Delivery d;
    if (frames.size() < 2 || records.empty()) return d;
    d.spanSeconds = frames.back().seconds - frames.front().seconds;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const double ms = (frames[i].seconds - frames[i - 1].seconds) * 1000.0;
        d.intervalsMs.push_back(ms);
        if (ms < kSameTickMs) ++d.sameTick;
    }
    // Each record's own frame, in order: the frames in between never equal
    // the record they start from.
    const double t0 = frames.front().seconds;
    std::size_t next = 0;
    long ticks = 0;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const ChannelValues expected = onTheLine(records[r]);
        std::size_t f = next;
        while (f < frames.size() && frames[f].values != expected) ++f;
        const double nominal = t0 + double(ticks) * kTickSeconds;
        if (f < frames.size()) {
            const double lateMs = (frames[f].seconds - nominal) * 1000.0;
            d.maxLateMs = std::max(d.maxLateMs, lateMs);
            if (r + 1 == records.size()) d.endLateMs = lateMs;
            next = f + 1;
        } else {
            ++d.recordsMissing;
        }
        if (r + 1 < records.size()) ticks += std::max(1, records[r][kDelayCell]);
    }
    d.nominalSeconds = double(ticks) * kTickSeconds;
    return d;
}

// Frames a loop that sends one on every tick of a transition owes the board:
// one per tick of each record that moves on, one for the last.
long framesDue(const std::vector<RecordCells>& records) {
    long due = 0;
    for (std::size_t r = 0; r < records.size(); ++r)
        due += r + 1 < records.size() && transitionOf(records[r]) != Transition::Jump
                   ? std::max(1, records[r][kDelayCell])
                   : 1;
    return due;
}

const char* loadName(bool busy) {
    return busy ? "two busy loops" : "quiet";
}

void report(const char* what, const Session& session, const Outcome& o, const Delivery& d) {
    std::printf(
        "%s, %s: %zu records, %zu frames at the board (%ld due), %d records missing, "
        "first to last frame %.3f s, nominal %.3f s, ratio %.5f; records late by at most "
        "%.1f ms, the last by %.1f ms; %d frames within %.0f ms of the one before; "
        "play() %.3f s wall, %.3f s CPU\n",
        what, loadName(session.busyLoops), session.records.size(), o.frames.size(),
        framesDue(session.records), d.recordsMissing, d.spanSeconds, d.nominalSeconds,
        d.nominalSeconds > 0 ? d.spanSeconds / d.nominalSeconds : 0.0, d.maxLateMs, d.endLateMs,
        d.sameTick, kSameTickMs, o.wallSeconds, o.cpuSeconds);
    std::printf("  board scheduled %s; load average before Play %.2f", o.boardScheduling,
                o.loadBefore);
    for (const double busy : o.busySeconds)
        std::printf("; a busy loop had %.0f %% of a core", 100.0 * busy / o.wallSeconds);
    std::printf("\n");
    if (!d.intervalsMs.empty()) {
        const auto [low, high] = std::minmax_element(d.intervalsMs.begin(), d.intervalsMs.end());
        std::printf("  frame intervals: min %.1f ms, median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                    *low, percentile(d.intervalsMs, 50), percentile(d.intervalsMs, 99), *high);
    }
}

int secondsFrom(int argc, char** argv) {
    int seconds = kShowSeconds;
    if (const QByteArray env = qgetenv("VELMORA_PLAYBACK_SECONDS"); !env.isEmpty())
        seconds = env.toInt();
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
    return seconds;
}

int recordsFrom(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            ++i;
            continue;
        }
        return std::atoi(argv[i]);
    }
    return 500;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = recordsFrom(argc, argv);
    const int seconds = secondsFrom(argc, argv);
    if (records < 2 || seconds < 1) {
        std::fprintf(stderr, "usage: bench_playback [records >= 2] [--seconds S >= 1]\n");
        return 2;
    }
    qputenv("VELMORA_SIM", VELMORA_SIM_PATH);

    for (const int delay : {1, 5}) {
        Session session;
        session.records = jumps(records, delay);
        session.stampInput = delay == 5;
        const auto outcome = play(session);
        if (!outcome) return 1;
        // The span from the first frame to the last covers records - 1 holds.
        if (outcome->frames.size() < 2) {
            std::fprintf(stderr, "velmora-sim logged fewer than two frames\n");
            return 1;
        }
        const double measured = outcome->frames.back().seconds - outcome->frames.front().seconds;
        const double nominal = (records - 1) * delay * kTickSeconds;
        std::printf(
            "pace  delay %d: %d records, first to last frame %.3f s, nominal %.3f s, "
            "ratio %.4f\n",
            delay, records, measured, nominal, measured / nominal);
        figure("playback pace, delay " + std::to_string(delay), measured / nominal, "x nominal",
               kPaceTarget);
        if (!outcome->inputDelaysMs.empty()) {
            auto d = outcome->inputDelaysMs;
            std::sort(d.begin(), d.end());
            const double p99 = d[d.size() * 99 / 100];
            std::printf(
                "input delay during playback: %zu events, median %.1f ms, p99 %.1f ms, "
                "max %.1f ms\n",
                d.size(), d[d.size() / 2], p99, d.back());
            figure("input delay during playback, p99", p99, "ms", kInputDelayTargetMs);
        }
    }

    // 50 ticks a second: 5 records of delay 10, or of delays 6, 10 and 14.
    const int showRecords = 5 * seconds;
    const std::string length = std::to_string(seconds) + " s";
    for (const bool busy : {false, true}) {
        Session session;
        session.records = jumps(showRecords, 10);
        session.busyLoops = busy;
        session.showWindow = true;
        const auto outcome = play(session);
        if (!outcome) return 1;
        const Delivery d = delivery(outcome->frames, session.records);
        report("pace", session, *outcome, d);
        if (d.nominalSeconds <= 0 || outcome->frames.size() < 2) {
            std::fprintf(stderr, "velmora-sim logged fewer than two frames\n");
            return 1;
        }
        figure("playback pace " + length + ", " + loadName(busy), d.spanSeconds / d.nominalSeconds,
               "x nominal", kShowPaceTarget);
    }
    for (const bool busy : {false, true}) {
        Session session;
        session.records = smoothShow(showRecords);
        session.busyLoops = busy;
        session.showWindow = true;
        const auto outcome = play(session);
        if (!outcome) return 1;
        const Delivery d = delivery(outcome->frames, session.records);
        report("smooth", session, *outcome, d);
        if (d.intervalsMs.empty() || outcome->wallSeconds <= 0) {
            std::fprintf(stderr, "velmora-sim logged fewer than two frames\n");
            return 1;
        }
        const std::string name = "smooth playback " + length + ", ";
        const std::string load = std::string(", ") + loadName(busy);
        figure(name + "frame interval p99" + load, percentile(d.intervalsMs, 99), "ms",
               kIntervalP99TargetMs);
        figure(name + "frame interval max" + load,
               *std::max_element(d.intervalsMs.begin(), d.intervalsMs.end()), "ms",
               kIntervalMaxTargetMs);
        figure(name + "CPU" + load, 100.0 * outcome->cpuSeconds / outcome->wallSeconds, "% core",
               kCpuTargetPercent);
    }
    return 0;
}
