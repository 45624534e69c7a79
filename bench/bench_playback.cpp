// Playback against velmora-sim over a real pseudo-terminal.
//
//   bench_playback [records]
//
// Pace: a sequence of `records` (500) records is played at delay 1 and at
// delay 5; from the board's time stamps of the first and last frame, the time
// the records took is compared with records x delay x 20 ms. The loop corrects
// no drift, so this ratio is our overhead per record.
//
// Responsiveness: while a sequence with delay 5 plays, another thread posts an
// event to the window every 7 ms; the time from posting to handling shows how
// long input waits for the loop's next pump.
//
// Headline figures: the pace at each delay (at most 1.01 of the nominal
// time) and the 99th percentile of the input delay (at most 25 ms).

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

void fill(MainWindow& w, int records, int delay) {
    std::vector<RecordCells> cells;
    for (int k = 1; k <= records; ++k) {
        RecordCells record{};
        for (int c = 1; c <= kChannelCount; ++c)
            record[std::size_t(c - 1)] = 90 + (k * 7 + c * 13) % 131;
        record[kDelayCell] = delay;
        cells.push_back(record);
    }
    w.recorder().replaceRecords(std::move(cells), StepKind::Open);
}

double frameSpanSeconds(const QString& log) {
    double first = -1, last = -1;
    int frames = 0;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (line.section(QLatin1Char(' '), 1, 1) != QLatin1String("frame")) continue;
        const double t = line.section(QLatin1Char(' '), 0, 0).toDouble();
        if (first < 0) first = t;
        last = t;
        ++frames;
    }
    return frames > 1 ? last - first : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 500;
    qputenv("VELMORA_SIM", VELMORA_SIM_PATH);

    for (const int delay : {1, 5}) {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("sim.log"));
        test::SimProcess sim({QStringLiteral("--log"), log});
        if (!sim.running()) {
            std::fprintf(stderr, "velmora-sim: %s\n", qPrintable(sim.errorString()));
            return 1;
        }
        SystemPacer pacer;
        test::ScriptedDialogs dialogs;
        WindowServices services;
        services.pacer = &pacer;
        services.dialogs = &dialogs;
        services.openPort = openQtSerialPort;
        services.portNames.setOverride(1, sim.device());
        MainWindow w(std::move(services));
        fill(w, records, delay);
        w.toggleConnection();

        Receiver receiver;
        std::atomic<bool> playing{true};
        std::thread poster;
        if (delay == 5) {
            poster = std::thread([&] {
                while (playing) {
                    QCoreApplication::postEvent(&receiver, new Stamp);
                    std::this_thread::sleep_for(std::chrono::milliseconds(7));
                }
            });
        }
        w.play();
        playing = false;
        if (poster.joinable()) poster.join();
        QCoreApplication::processEvents();
        for (const auto& m : dialogs.messages)
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        w.toggleConnection();
        sim.stop();

        // The span from the first frame to the last covers records - 1 holds.
        const double measured = frameSpanSeconds(log);
        if (measured <= 0) {
            std::fprintf(stderr, "velmora-sim logged fewer than two frames\n");
            return 1;
        }
        const double nominal = (records - 1) * delay * 0.020;
        std::printf(
            "pace  delay %d: %d records, first to last frame %.3f s, nominal %.3f s, "
            "ratio %.4f\n",
            delay, records, measured, nominal, measured / nominal);
        figure("playback pace, delay " + std::to_string(delay), measured / nominal, "x nominal",
               kPaceTarget);
        if (!receiver.delaysMs.empty()) {
            auto d = receiver.delaysMs;
            std::sort(d.begin(), d.end());
            const double p99 = d[d.size() * 99 / 100];
            std::printf(
                "input delay during playback: %zu events, median %.1f ms, p99 %.1f ms, "
                "max %.1f ms\n",
                d.size(), d[d.size() / 2], p99, d.back());
            figure("input delay during playback, p99", p99, "ms", kInputDelayTargetMs);
        }
    }
    return 0;
}
