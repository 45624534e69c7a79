// The whole program against the virtual board over a pseudo-terminal: live
// slider frames, a played sequence, and a sequence stored in the board's
// EEPROM and read back into a fresh window.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "app_fixture.h"
#include "serial/qt_serial_port.h"
#include "support/sim_process.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// A window on the real clock and the real serial port, COM1 standing for the
// board's pseudo-terminal.
struct LiveWindow {
    SystemPacer pacer;
    ScriptedDialogs dialogs;
    // Declared after pacer and dialogs, the window is destroyed before them, so the pointers it
    // was given in services never outlive their targets.
    std::unique_ptr<MainWindow> window;

    explicit LiveWindow(const std::string& device) {
        WindowServices services;
        services.pacer = &pacer;
        services.dialogs = &dialogs;
        services.openPort = openQtSerialPort;
        // The port list's entry 1 (COM1) is made to name the simulator's pseudo-terminal, so
        // connecting opens the board.
        services.portNames.setOverride(1, device);
        // The services are moved into the window, so they are filled in completely first.
        window = std::make_unique<MainWindow>(std::move(services));
    }
};

// Keeps only the simulator's frame events and returns each one's text after " v=", for example
// "150,150,220,150,150,150,150,150", so whole frames can be compared as strings.
QStringList frames(const QString& log) {
    QStringList out;
    for (const QString& e : SimProcess::logEvents(log))
        if (e.startsWith(QLatin1String("frame "))) out << e.section(QLatin1String(" v="), 1);
    return out;
}

// This is the process's CPU time, not wall time: waiting on timers barely adds to it, while a loop
// spinning on a dead port does.
double cpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Messages about the port.
int portMessages(const ScriptedDialogs& dialogs) {
    // Only the caption is matched, so any port-error box counts, whatever its text.
    return int(std::count_if(dialogs.messages.begin(), dialogs.messages.end(), [](const auto& m) {
        return m.caption == QStringLiteral("Błąd portu szeregowego");
    }));
}

// The state after a lost link: not connected, the button reading Connect again, the port choices
// enabled and both transfers disabled.
void verifyDisconnected(const MainWindow& w) {
    QVERIFY(!w.link().connected());
    QCOMPARE(button(w, "connectButton")->text(), QStringLiteral("Połącz"));
    for (auto* c : portButtons(w)) QVERIFY(c->isEnabled());
    QVERIFY(!button(w, "uploadButton")->isEnabled() && !button(w, "downloadButton")->isEnabled());
}

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void slidersAndPlaybackReachTheBoard() {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("sim.log"));
        SimProcess sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        LiveWindow live(sim.device());
        MainWindow& w = *live.window;
        w.toggleConnection();
        QVERIFY(w.link().connected());

        // Moving slider 3 sends one live frame; it shows 220 on the third channel and 150 on the
        // untouched ones.
        slider(w, 3)->setPosition(90);
        for (int k = 1; k <= 3; ++k) {
            w.recorder().grid().table().appendRecordRow();
            for (int c = 1; c <= 8; ++c)
                w.recorder().grid().table().write(k, c, 100 + 20 * k + 2 * c);
            // Column 9 is the record's delay, here 2.
            w.recorder().grid().table().write(k, 9, 2);
        }
        button(w, "playButton")->setEnabled(true);
        w.play();
        w.toggleConnection();  // disconnect: the port is released
        QVERIFY(!w.link().connected());
        QVERIFY(sim.stop());

        // Exactly four frames: the one from the slider, then the three records in order, each sent
        // once.
        QCOMPARE(frames(log), (QStringList{
                                  "150,150,220,150,150,150,150,150",
                                  "122,124,126,128,130,132,134,136",
                                  "142,144,146,148,150,152,154,156",
                                  "162,164,166,168,170,172,174,176",
                              }));
    }

    void sequenceSurvivesTheBoardsMemory() {
        QTemporaryDir dir;
        const QString eeprom = dir.filePath(QStringLiteral("eeprom.bin"));
        SimProcess sim({QStringLiteral("--eeprom"), eeprom});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        {
            // This window lives only inside the braces, so its port is released before the fresh
            // window below opens the same device.
            LiveWindow live(sim.device());
            MainWindow& w = *live.window;
            for (int k = 1; k <= 3; ++k) {
                w.recorder().grid().table().appendRecordRow();
                // Values 90 + k + c: record 1 holds 92 to 99, which are the bytes 5c to 63
                // expected below.
                for (int c = 1; c <= 8; ++c) w.recorder().grid().table().write(k, c, 90 + k + c);
                w.recorder().grid().table().write(k, 9, 1000 * k);
            }
            // The loop flag travels with record 1's delay, as the byte comparison below shows.
            loopBox(w)->setChecked(true);
            w.toggleConnection();
            w.uploadToBoard();
            QVERIFY(live.dialogs.messages.empty());
        }
        QFile file(eeprom);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray chip = file.readAll();
        // The simulator keeps the whole 16384-byte chip in the file.
        QCOMPARE(chip.size(), 16384);
        // Record 1: delay 1000 with the loop flag, then the eight channels.
        QCOMPARE(chip.left(10), QByteArray::fromHex("83e85c5d5e5f60616263"));
        // Three records of 10 bytes fill bytes 0 to 29, so the end marker sits at byte 30.
        QCOMPARE(chip.mid(30, 2), QByteArray::fromHex("0000"));      // the terminator
        // Everything past the marker keeps its 0xFF fill, so the upload wrote nothing beyond the
        // first 32 bytes.
        QCOMPARE(chip.mid(32), QByteArray(16384 - 32, char(0xFF)));  // page 0 only

        // A new window starts with an empty list, so whatever appears in it can only have come
        // from the board.
        LiveWindow fresh(sim.device());
        MainWindow& w = *fresh.window;
        w.toggleConnection();
        w.downloadFromBoard();
        QVERIFY(fresh.dialogs.messages.empty());
        QCOMPARE(w.recorder().grid().recordCount(), 3);
        QVERIFY(loopBox(w)->isChecked());
        for (int k = 1; k <= 3; ++k) {
            for (int c = 1; c <= 8; ++c)
                QCOMPARE(w.recorder().grid().table().cell(k, c), 90 + k + c);
            QCOMPARE(w.recorder().grid().table().cell(k, 9), 1000 * k);
        }
    }

    void boardGoneWhileIdle() {
        SimProcess sim(QStringList{});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        LiveWindow live(sim.device());
        MainWindow& w = *live.window;
        w.toggleConnection();
        QVERIFY(w.link().connected());
        sim.kill();
        // The loss has to be noticed on its own, with nothing else touching the port, within 5
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!w.link().connected(), 5000);
        verifyDisconnected(w);
        QCOMPARE(portMessages(live.dialogs), 1);
        // Nothing is left polling the dead line.
        const double before = cpuSeconds();
        QTest::qWait(1000);
        // Over 1 second of idle waiting, less than 0.5 CPU-seconds shows that nothing keeps
        // retrying the dead line.
        QVERIFY2(cpuSeconds() - before < 0.5, "the window spins on a hung-up port");
        // Still one box after the wait: the loss is reported once, not again on each later
        // attempt.
        QCOMPARE(portMessages(live.dialogs), 1);
    }

    void boardGoneMidPlayback() {
        SimProcess sim(QStringList{});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        LiveWindow live(sim.device());
        MainWindow& w = *live.window;
        fillRecords(w, 10, 5);
        // With the loop on, play() never ends by itself, so only the timer that calls stop()
        // returns control to the test.
        loopBox(w)->setChecked(true);
        w.toggleConnection();
        QVERIFY(w.link().connected());
        double cpuFrom = 0, cpuTo = 0;
        // It starts as true, so if the 800 ms timer never fired, the check after play() fails.
        bool connectedAfterKill = true;
        // These timers fire inside play()'s own waiting: kill at 300 ms, measure CPU from 800 to
        // 1800 ms, then stop.
        QTimer::singleShot(300, [&] { sim.kill(); });
        QTimer::singleShot(800, [&] {
            connectedAfterKill = w.link().connected();
            cpuFrom = cpuSeconds();
        });
        QTimer::singleShot(1800, [&] {
            cpuTo = cpuSeconds();
            w.stop();
        });
        w.play();  // plays until Stop
        QVERIFY(!connectedAfterKill);
        QVERIFY2(cpuTo - cpuFrom < 0.5, "playback spins on a hung-up port");
        verifyDisconnected(w);
        QCOMPARE(portMessages(live.dialogs), 1);
        // Losing the board leaves the ten records in the list.
        QCOMPARE(w.recorder().grid().recordCount(), 10);
        // After Stop the buttons are back in their idle state: Play enabled, Stop disabled.
        QVERIFY(button(w, "playButton")->isEnabled() && !button(w, "stopButton")->isEnabled());
    }

    void boardGoneMidTransfer_data() {
        QTest::addColumn<bool>("upload");
        QTest::newRow("upload") << true;
        QTest::newRow("download") << false;
    }
    void boardGoneMidTransfer() {
        // A transfer runs without the event loop, so the board is killed from
        // another thread while pages go back and forth.
        QFETCH(bool, upload);
        QTemporaryDir dir;
        const QString eeprom = dir.filePath(QStringLiteral("eeprom.bin"));
        {
            // An image with no end: a download reads page after page.
            QFile file(eeprom);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(16384, char(0x10)));
        }
        SimProcess sim({QStringLiteral("--eeprom"), eeprom});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        LiveWindow live(sim.device());
        MainWindow& w = *live.window;
        // With no end marker in the image, a download keeps reading pages and is still busy when
        // the board is killed.
        fillRecords(w, 14);  // 5 pages to upload, each well over 100 ms
        w.toggleConnection();
        QVERIFY(w.link().connected());

        std::thread killer([&sim] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sim.kill();
        });
        QElapsedTimer timer;
        timer.start();
        if (upload)
            w.uploadToBoard();
        else
            w.downloadFromBoard();
        const qint64 took = timer.elapsed();
        killer.join();
        // 3000 ms bounds how long the transfer may keep going after the board is gone.
        QVERIFY2(took < 3000, qPrintable(QStringLiteral("the transfer took %1 ms").arg(took)));
        // Lets anything the transfer left queued run before the disconnected state is checked.
        QCoreApplication::processEvents();
        verifyDisconnected(w);
        // One box says both: the transfer's failure, then the port's loss.
        QCOMPARE(live.dialogs.messages.size(), 1u);
        const QString failure = upload ? QStringLiteral("Błąd zapisu danych do EEPROM")
                                       : QStringLiteral("Błąd odczytu danych z EEPROM");
        const QString text = live.dialogs.messages.back().text;
        QVERIFY2(text.startsWith(failure) && text.contains(QStringLiteral("zostało odłączone")),
                 qPrintable(text));
        QCOMPARE(w.recorder().grid().recordCount(), 14);
        // Record 14's first cell keeps its value (241), so a failed download leaves the list as it
        // was.
        QCOMPARE(w.recorder().grid().table().cell(14, 1), 100 + 140 + 1);
    }
};

QTEST_MAIN(EndToEndTest)
#include "test_end_to_end.moc"
