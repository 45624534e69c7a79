/*
 * Checks how SerialLink opens, sets up and closes a scripted port, and how PortNames orders device
 * paths and maps COMn names to them. Each link test shares one VirtualPacer between an Opener and
 * the link, then passes the Opener's factory to open(). Afterwards it inspects the FakePort the
 * link received through Opener::last. The Opener's reported line state differs from kConnected in
 * every field, so a match after open shows the link set the line itself. The PortNames tests need
 * no link and only call order, setOverride and resolve.
 */
#include <QtTest>

#include <memory>

#include "serial/port_names.h"
#include "serial/serial_link.h"
#include "support/fake_port.h"
#include "support/virtual_pacer.h"

using namespace velmora;
using velmora::test::FakePort;
using velmora::test::VirtualPacer;

namespace {

using Event = FakePort::Event;

// Line state expected after every successful open: 4800 baud, eight data bits, no parity, two stop
// bits.
const LineState kConnected{
    4800, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::TwoStop, false, true};

// Hands out scripted ports and remembers what was asked for.
struct Opener {
    explicit Opener(VirtualPacer& p) : pacer(p) {}

    // Shared with each FakePort it creates, so the port's timing and the link's waits run on one
    // virtual clock.
    VirtualPacer& pacer;
    // Borrowed view of the newest port, since the unique_ptr itself goes to the link; a failed
    // call leaves it unchanged.
    FakePort* last = nullptr;
    // Every device path asked for, failed attempts included, in call order.
    std::vector<std::string> devices;
    std::vector<std::uint8_t> pending;  // input waiting on the next port
    LineState reported{
        9600, QSerialPort::Data7, QSerialPort::OddParity, QSerialPort::OneAndHalfStop, true, false};
    // When set, every call reports InUse with a system text and creates no port.
    bool fail = false;

    PortOpener fn() {
        return [this](const std::string& device,
                      velmora::OpenFailure& why) -> std::unique_ptr<BytePort> {
            // Recorded before the failure check, so failed opens are counted too.
            devices.push_back(device);
            if (fail) {
                why = {OpenFailureKind::InUse, "Device or resource busy"};
                return nullptr;
            }
            auto p = std::make_unique<FakePort>(pacer);
            p->state_ = reported;
            if (!pending.empty()) p->feed(pending);
            last = p.get();
            return p;
        };
    }
};

}  // namespace

class TestConnection : public QObject {
    Q_OBJECT

  private slots:
    void connectAppliesLineSettings() {
        VirtualPacer pacer;
        Opener opener(pacer);
        SerialLink link(pacer);
        link.setPortName("COM3");
        OpenFailure why;
        // The device path goes to the opener while the COM name set above stays the link's port
        // name, as the next checks show.
        QVERIFY(link.open(opener.fn(), "/dev/ttyUSB1", why));
        QVERIFY(link.connected());
        QCOMPARE(opener.devices, std::vector<std::string>{"/dev/ttyUSB1"});
        QCOMPARE(link.portName(), std::string("COM3"));
        FakePort& port = *opener.last;
        QCOMPARE(port.lineState(), kConnected);
        QCOMPARE(link.lineSettings(), kConnected);
        QVERIFY(port.written().empty());
        // Only the last DTR and RTS events count, so the link may toggle them during open as long
        // as it ends with DTR low and RTS high.
        bool dtrOff = false, rtsOn = false;
        for (const auto& e : port.events) {
            if (e.kind == Event::Dtr) dtrOff = !e.level;
            if (e.kind == Event::Rts) rtsOn = e.level;
        }
        QVERIFY(dtrOff);
        QVERIFY(rtsOn);
    }

    // Rows show the connect drains at most five pending bytes: left is pending minus five, floored
    // at zero, so 9 pending leaves 4.
    void connectDropsPendingInput_data() {
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("left");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("3") << 3 << 0;
        QTest::newRow("5") << 5 << 0;
        QTest::newRow("6") << 6 << 1;
        QTest::newRow("9") << 9 << 4;
    }
    void connectDropsPendingInput() {
        QFETCH(int, pending);
        QFETCH(int, left);
        VirtualPacer pacer;
        Opener opener(pacer);
        for (int i = 0; i < pending; ++i) opener.pending.push_back(std::uint8_t(0xA0 + i));
        SerialLink link(pacer);
        OpenFailure why;
        QVERIFY(link.open(opener.fn(), "/dev/ttyS0", why));
        QCOMPARE(int(opener.last->unread()), left);
        QVERIFY(opener.last->written().empty());
        QVERIFY(pacer.sleeps.empty());  // a single read that does not wait
        QCOMPARE(opener.last->reads, 1);
        // The drop lands in the frame buffer, which the next frame overwrites.
        if (pending > 0) QCOMPARE(link.frameBuffer()[0], 0xA0);
        // The send overwrites byte 0, so the check below holds whether or not input was drained.
        link.sendPositions({150, 150, 150, 150, 150, 150, 150, 150});
        QCOMPARE(link.frameBuffer()[0], 0x4B);
    }

    void openFailureLeavesNoPort() {
        VirtualPacer pacer;
        Opener opener(pacer);
        opener.fail = true;
        SerialLink link(pacer);
        OpenFailure why;
        QVERIFY(!link.open(opener.fn(), "/dev/ttyUSB0", why));
        QVERIFY(!link.connected());
        QVERIFY(why.kind == OpenFailureKind::InUse);
        QCOMPARE(why.systemText, std::string("Device or resource busy"));
        link.sendPositions({150, 150, 150, 150, 150, 150, 150, 150});  // nothing to write to
    }

    void silentOpenFailureStillSaysWhy() {
        VirtualPacer pacer;
        SerialLink link(pacer);
        OpenFailure why;
        QVERIFY(!link.open(
            [](const std::string&, velmora::OpenFailure&) { return std::unique_ptr<BytePort>(); },
            "/dev/ttyS3", why));
        // The window then says the port cannot be opened, in its own words.
        QVERIFY(why.kind == OpenFailureKind::Other);
        QVERIFY(why.systemText.empty());
    }

    void reconnectReadsTheLineAfresh() {
        VirtualPacer pacer;
        Opener opener(pacer);
        SerialLink link(pacer);
        OpenFailure why;
        QVERIFY(link.open(opener.fn(), "/dev/ttyUSB0", why));
        link.close();
        QVERIFY(!link.connected());
        QCOMPARE(link.lineSettings(), kConnected);  // a disconnect leaves it alone

        // The second port reports other settings, yet the checks below still expect kConnected, so
        // each open applies its settings again.
        opener.reported = {
            115200, QSerialPort::Data5, QSerialPort::MarkParity, QSerialPort::OneStop, true, false};
        QVERIFY(link.open(opener.fn(), "/dev/ttyUSB0", why));
        QCOMPARE(opener.last->lineState(), kConnected);
        QCOMPARE(link.lineSettings(), kConnected);
        QCOMPARE(opener.devices.size(), std::size_t(2));
    }

    void disconnectedLinkSendsNothing() {
        VirtualPacer pacer;
        Opener opener(pacer);
        SerialLink link(pacer);
        OpenFailure why;
        QVERIFY(link.open(opener.fn(), "/dev/ttyUSB0", why));
        link.close();
        // Copied before the send so an unchanged buffer shows no frame was built.
        const PositionFrame before = link.frameBuffer();
        link.sendPositions({90, 90, 90, 90, 90, 90, 90, 90});
        QCOMPARE(link.frameBuffer(), before);
    }

    // Rows show ACM and USB paths first, then the rest, each group sorted by whole path:
    // /dev/serial/ttyUSB9 precedes /dev/ttyUSB2, and /dev/pts/4 precedes /dev/ttyS0.
    void order_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("empty") << QStringList{} << QStringList{};
        QTest::newRow("USB first") << QStringList{"/dev/ttyS1", "/dev/ttyUSB1", "/dev/ttyS0",
                                                  "/dev/ttyACM0", "/dev/ttyUSB0"}
                                   << QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1",
                                                  "/dev/ttyS0", "/dev/ttyS1"};
        QTest::newRow("only built-in") << QStringList{"/dev/ttyS3", "/dev/ttyAMA0", "/dev/ttyS0"}
                                       << QStringList{"/dev/ttyAMA0", "/dev/ttyS0", "/dev/ttyS3"};
        QTest::newRow("only USB") << QStringList{"/dev/ttyUSB0", "/dev/ttyACM1"}
                                  << QStringList{"/dev/ttyACM1", "/dev/ttyUSB0"};
        QTest::newRow("by whole path")
            << QStringList{"/dev/ttyS0", "/dev/serial/ttyUSB9", "/dev/ttyUSB2", "/dev/pts/4"}
            << QStringList{"/dev/serial/ttyUSB9", "/dev/ttyUSB2", "/dev/pts/4", "/dev/ttyS0"};
    }
    void order() {
        QFETCH(QStringList, devices);
        QFETCH(QStringList, ordered);
        std::vector<std::string> in;
        for (const auto& d : devices) in.push_back(d.toStdString());
        QStringList out;
        for (const auto& d : PortNames::order(in)) out << QString::fromStdString(d);
        QCOMPARE(out, ordered);
    }

    // An override is keyed by the number in COMn, and each one affects only its own name.
    void overrideWins() {
        PortNames names;
        names.setOverride(2, "/dev/pts/7");
        names.setOverride(4, "/tmp/board");
        QCOMPARE(names.resolve("COM2"), std::string("/dev/pts/7"));
        QCOMPARE(names.resolve("COM4"), std::string("/tmp/board"));
        QVERIFY(names.resolve("COM1") != "/dev/pts/7");
        QVERIFY(names.resolve("COM3") != "/tmp/board");
    }

    void unknownNamesResolveToNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("COM0") << "COM0";
        QTest::newRow("COM5") << "COM5";
        QTest::newRow("COM12") << "COM12";
        QTest::newRow("LPT1") << "LPT1";
        QTest::newRow("empty") << "";
    }
    void unknownNamesResolveToNothing() {
        QFETCH(QString, name);
        PortNames names;
        // All of COM1 to COM4 are overridden, so an empty result comes from the name itself and
        // not from a missing override.
        for (int n = 1; n <= 4; ++n) names.setOverride(n, "/dev/pts/" + std::to_string(n));
        QCOMPARE(names.resolve(name.toStdString()), std::string());
    }
};

// Runs the slots without a GUI application, since none of these tests needs a window.
QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
