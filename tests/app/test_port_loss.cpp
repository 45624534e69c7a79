// A USB serial adapter pulled out while connected: the window closes the
// port once, shows itself disconnected and says so once, whatever was running.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app_fixture.h"
#include "support/fake_board.h"

using namespace velmora;
using namespace velmora::test;

namespace {

FakePort& portOf(MainWindow& w) {
    return *static_cast<FakePort*>(w.link().port());
}

void verifyDisconnected(const MainWindow& w) {
    QVERIFY(!w.link().connected());
    QCOMPARE(button(w, "connectButton")->text(), QStringLiteral("Połącz"));
    for (auto* c : portButtons(w)) QVERIFY(c->isEnabled());
    QVERIFY(!button(w, "uploadButton")->isEnabled());
    QVERIFY(!button(w, "downloadButton")->isEnabled());
}

// The messages about the port, which must never hold up what runs.
std::vector<ScriptedDialogs::Shown> portMessages(const ScriptedDialogs& dialogs) {
    std::vector<ScriptedDialogs::Shown> out;
    for (const auto& m : dialogs.messages)
        if (m.caption == QStringLiteral("Błąd portu szeregowego")) out.push_back(m);
    return out;
}

// A transfer failed as the port went away: one box says both, the failure
// first, since two would open at the same place, one hiding the other.
void verifyTransferFailedWithThePort(const ScriptedDialogs& dialogs, const QString& failure) {
    QCOMPARE(dialogs.messages.size(), 1u);
    const ScriptedDialogs::Shown& box = dialogs.messages[0];
    QCOMPARE(box.caption, QStringLiteral("Błąd"));
    QVERIFY(box.icon == DialogService::Icon::Error);
    QVERIFY(box.text.startsWith(failure + QStringLiteral("\n\n")));
    QVERIFY(
        box.text.contains(QStringLiteral("Urządzenie portu COM1 (/dev/fake1) zostało odłączone")));
}

}  // namespace

class PortLossTest : public QObject {
    Q_OBJECT

  private slots:
    void unpluggedWhileSendingLive() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        slider(w, 1)->setPosition(100);
        QCOMPARE(f.takeWritten().size(), 9u);

        FakePort& port = portOf(w);
        port.unplug();
        // A move before the window has heard of it costs no wait.
        const auto before = f.pacer.tickCount();
        slider(w, 1)->setPosition(101);
        QCOMPARE(f.pacer.tickCount(), before);
        QVERIFY(port.written().size() == 9u);

        QCoreApplication::processEvents();
        verifyDisconnected(w);
        const auto shown = portMessages(f.dialogs);
        QCOMPARE(shown.size(), 1u);
        QVERIFY(!shown[0].waited);
        QVERIFY(shown[0].icon == DialogService::Icon::Error);
        QVERIFY(shown[0].text.contains(QStringLiteral("COM1")));
        QVERIFY(shown[0].text.contains(QStringLiteral("/dev/fake1")));

        // Said once, and the next connect starts afresh.
        QCoreApplication::processEvents();
        QCOMPARE(portMessages(f.dialogs).size(), 1u);
        f.connect();
        QVERIFY(w.link().connected());
        slider(w, 1)->setPosition(102);
        QCOMPARE(portOf(w).written().size(), 9u);
    }

    void playbackKeepsItsPaceWithoutThePort() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 4, 3);
        f.connect();
        FakePort& port = portOf(w);
        const auto start = f.pacer.tickCount();
        bool connectedMidRun = true;
        f.pacer.at(start + 70, [&] { port.unplug(); });
        f.pacer.at(start + 100, [&] { connectedMidRun = w.link().connected(); });
        std::vector<int> channel1;
        port.onWrite = [&](const std::vector<std::uint8_t>& bytes) {
            channel1.push_back(bytes[0] * 2);
        };
        w.play();
        QCOMPARE(channel1, (std::vector<int>{110, 120}));
        QCOMPARE(f.pacer.tickCount() - start, 240u);  // four records of 60 ms
        QVERIFY(!connectedMidRun);
        verifyDisconnected(w);
        QCOMPARE(portMessages(f.dialogs).size(), 1u);
        QVERIFY(button(w, "playButton")->isEnabled() && button(w, "recordButton")->isEnabled() &&
                !button(w, "stopButton")->isEnabled());
        QCOMPARE(w.recorder().grid().recordCount(), 4);
    }

    void uploadFailsAndSaysWhy() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 14);  // 5 pages, every value within the image
        f.connect();
        FakePort& port = portOf(w);
        FakeBoard board(port);
        auto answer = port.onWrite;
        std::uint32_t unpluggedAt = 0;
        port.onWrite = [&](const std::vector<std::uint8_t>& bytes) {
            answer(bytes);
            if (board.writeRequests.size() == 3 && !port.deviceGone()) {
                unpluggedAt = f.pacer.tickCount();
                port.unplug();
            }
        };
        w.uploadToBoard();
        QCOMPARE(board.writeRequests, (std::vector<int>{0, 1, 2}));
        // Nothing waits on the vanished port beyond one write's bound.
        QVERIFY(f.pacer.tickCount() - unpluggedAt <= writeBoundMs(9));
        verifyTransferFailedWithThePort(f.dialogs, QStringLiteral("Błąd zapisu danych do EEPROM"));
        verifyDisconnected(w);
        QCOMPARE(w.recorder().grid().recordCount(), 14);
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs.messages.size(), 1u);  // and the port's own notice does not follow
    }

    void downloadFailsAndKeepsTheTable() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        w.recorder().grid().setRow(2);
        f.connect();
        FakePort& port = portOf(w);
        FakeBoard board(port);
        board.eeprom.fill(0x10);  // records without end: every page is read
        auto answer = port.onWrite;
        std::uint32_t unpluggedAt = 0;
        port.onWrite = [&](const std::vector<std::uint8_t>& bytes) {
            answer(bytes);
            if (board.readRequests.size() == 3 && !port.deviceGone()) {
                unpluggedAt = f.pacer.tickCount();
                port.unplug();
            }
        };
        w.downloadFromBoard();
        // One failed attempt, not four: the device is not asked again.
        QCOMPARE(board.readRequests, (std::vector<int>{0, 1, 2}));
        QVERIFY(f.pacer.tickCount() - unpluggedAt <= writeBoundMs(9));
        verifyTransferFailedWithThePort(f.dialogs, QStringLiteral("Błąd odczytu danych z EEPROM"));
        verifyDisconnected(w);
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(w.recorder().grid().recordCount(), 3);
        QCOMPARE(w.recorder().grid().row(), 2);
        QCOMPARE(w.recorder().grid().table().cell(3, 1), 131);
    }
};

QTEST_MAIN(PortLossTest)
#include "test_port_loss.moc"
