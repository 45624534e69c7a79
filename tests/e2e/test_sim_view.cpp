// The virtual board in its window (velmora-sim --view, offscreen) against the
// program's own serial code: page reads are still answered within the host's
// deadline while the window redraws at full rate, and even while each of its
// paints takes longer than that deadline; the board without a window needs
// no display at all.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstdint>

#include "core/pacer.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"
#include "support/sim_process.h"

using velmora::ChannelValues;
using velmora::PageResult;
using velmora::SerialLink;
using velmora::SystemPacer;
using velmora::test::SimProcess;
using Page = std::array<std::uint8_t, 32>;

namespace {

// Page reads for about a second (each takes some 15 ms on a pty), so that
// several of the slowest paints fall inside them.
constexpr int kReads = 64;
constexpr std::uint32_t kFrameEveryMs = 10;

Page pattern(int seed) {
    Page p{};
    for (int i = 0; i < 32; ++i) p[i] = std::uint8_t(seed * 29 + i * 5 + 3);
    return p;
}

// Real time whose sleeps keep position frames going out every 10 ms, as if a
// slider were dragged through the whole exchange: the window has a horn on
// the move, and so redraws, at every moment of it. Only for page reads,
// whose request is a single write the frames can follow whole.
class DraggingPacer : public velmora::Pacer {
  public:
    // Frames go out only while a link is given; without one it is real time.
    void drag(SerialLink* link) { link_ = link; }
    std::uint32_t tickCount() override { return real_.tickCount(); }
    void pump() override { real_.pump(); }
    void sleep(std::uint32_t ms) override {
        if (!link_) {
            real_.sleep(ms);
            return;
        }
        const std::uint32_t start = real_.tickCount();
        for (;;) {
            if (real_.tickCount() - lastFrame_ >= kFrameEveryMs) {
                lastFrame_ = real_.tickCount();
                step_ = (step_ + 7) % 130;
                ChannelValues values;
                values.fill(90 + step_);
                link_->sendPositions(values);
            }
            const std::uint32_t passed = real_.tickCount() - start;
            if (passed >= ms) return;
            real_.sleep(std::min(ms - passed, kFrameEveryMs));
        }
    }

  private:
    SerialLink* link_ = nullptr;
    SystemPacer real_;
    std::uint32_t lastFrame_ = 0;
    int step_ = 0;
};

// Sets an environment variable for the processes started meanwhile.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

int redrawsIn(const QStringList& events) {
    static const QRegularExpression redraws("^view redraws=(\\d+)$");
    for (const QString& e : events)
        if (const auto m = redraws.match(e); m.hasMatch()) return m.captured(1).toInt();
    return -1;
}

}  // namespace

class SimViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    void pageReadsInTimeWhileTheViewRedraws_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QByteArray>("paintMs");
        QTest::addColumn<int>("minRedraws");
        QTest::newRow("redrawing at full rate") << QStringList{} << QByteArray("0") << 10;
        // A paint more than twice the 130 ms the host waits for a reply's start.
        QTest::newRow("each paint 300 ms") << QStringList{} << QByteArray("300") << 3;
        // Replies held back 20 ms still leave at their time, not at the
        // window's next free moment.
        QTest::newRow("late replies, each paint 300 ms")
            << QStringList{"--late-reply", "20"} << QByteArray("300") << 3;
    }
    void pageReadsInTimeWhileTheViewRedraws() {
        QFETCH(QStringList, faults);
        QFETCH(QByteArray, paintMs);
        QFETCH(int, minRedraws);
        const ScopedEnv slowPaint("VELMORA_SIM_SLOW_PAINT_MS", paintMs);
        const QString log = dir_.filePath(QString("view-%1.log").arg(QTest::currentDataTag()));
        SimProcess sim(QStringList{"--view", "--log", log} + faults);
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));

        DraggingPacer pacer;
        SerialLink link(pacer);
        velmora::OpenFailure why;
        QVERIFY2(link.open(velmora::openQtSerialPort, sim.device(), why), why.systemText.c_str());
        for (int page = 0; page < 2; ++page)
            QCOMPARE(link.writePage(pattern(page), 40 + page), PageResult::Ok);

        pacer.drag(&link);
        for (int i = 0; i < kReads; ++i) {
            Page got{};
            const PageResult result = link.readPage(got, 40 + i % 2);
            QVERIFY2(result == PageResult::Ok, qPrintable(QString("read %1 failed").arg(i + 1)));
            QCOMPARE(got, pattern(i % 2));
        }
        link.close();
        QVERIFY(sim.stop());  // SIGTERM reaches the board's thread and closes the window

        const QStringList events = SimProcess::logEvents(log);
        QCOMPARE(events.filter(QRegularExpression("^read page=")).size(), kReads);
        QVERIFY(events.filter(QRegularExpression("^frame ")).size() > kReads);
        const int redraws = redrawsIn(events);
        QVERIFY2(redraws >= minRedraws, qPrintable(QString("%1 redraws").arg(redraws)));
        QVERIFY(events.last().startsWith("stop "));
    }

    // The board on its own creates no window: it runs where Qt could not
    // show one. The view can, and so prints no device path without one.
    void boardWithoutWindowNeedsNoDisplay() {
        const ScopedEnv platform("QT_QPA_PLATFORM", "no-such-display");
        const ScopedEnv display("DISPLAY", ":99999");
        {
            SimProcess sim{QStringList{}};
            QVERIFY2(sim.running(), qPrintable(sim.errorString()));
            SystemPacer pacer;
            SerialLink link(pacer);
            velmora::OpenFailure why;
            QVERIFY(link.open(velmora::openQtSerialPort, sim.device(), why));
            Page got{};
            QCOMPARE(link.readPage(got, 0), PageResult::Ok);
            link.close();
            QVERIFY(sim.stop());
        }
        SimProcess view;
        QVERIFY(!view.start({"--view"}));
        QVERIFY(view.device().empty());
    }

    void helpOffersTheView() {
        QProcess p;
        p.start(SimProcess::program(), {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains("\n  --view "));
    }
};

QTEST_GUILESS_MAIN(SimViewTest)
#include "test_sim_view.moc"
