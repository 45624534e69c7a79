#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <cstdlib>

#include "serial/qt_serial_port.h"
#include "sim/pty.h"

using namespace velmora;

namespace {

// A pseudo-terminal pair: the program opens the slave as its serial port,
// the test plays the board on the master.
struct Pty : velmora::sim::PseudoTerminal {
    Pty() {
        std::string why;
        if (!open(why)) qWarning("%s", why.c_str());
    }

    QByteArray readMaster(int want) {
        QByteArray got;
        QDeadlineTimer deadline(2000);
        while (got.size() < want && !deadline.hasExpired()) {
            char buf[64];
            const auto n = ::read(master(), buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            else
                QThread::msleep(1);
        }
        return got;
    }
};

QByteArray readPort(BytePort& port, int want) {
    QByteArray got;
    QDeadlineTimer deadline(2000);
    while (got.size() < want && !deadline.hasExpired()) {
        std::uint8_t buf[64];
        const auto n = port.read(buf, std::min(sizeof buf, std::size_t(want - got.size())));
        if (n > 0)
            got.append(reinterpret_cast<const char*>(buf), qsizetype(n));
        else
            QThread::msleep(1);
    }
    return got;
}

termios settingsOf(const BytePort& port) {
    termios tio{};
    ::tcgetattr(dynamic_cast<const QtSerialBytePort&>(port).nativeHandle(), &tio);
    return tio;
}

}  // namespace

class TestQtSerialPort : public QObject {
    Q_OBJECT

  private slots:
    void opensWithControllerSettings() {
        Pty pty;
        QVERIFY(pty.isOpen());
        OpenFailure why;
        auto port = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(port, why.systemText.c_str());
        QVERIFY(dynamic_cast<QtSerialBytePort*>(port.get()));
        const termios tio = settingsOf(*port);
        QCOMPARE(::cfgetospeed(&tio), speed_t(B4800));
        QCOMPARE(::cfgetispeed(&tio), speed_t(B4800));
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
        QVERIFY(!(tio.c_cflag & PARENB));
        QVERIFY(tio.c_cflag & CSTOPB);
        QVERIFY(!(tio.c_cflag & CRTSCTS));
        QVERIFY(!(tio.c_iflag & (IXON | IXOFF)));
        QCOMPARE(port->lineState(), (LineState{4800, QSerialPort::Data8, QSerialPort::NoParity,
                                               QSerialPort::TwoStop, false, true}));
    }

    void bytesTravelBothWays() {
        Pty pty;
        OpenFailure why;
        auto port = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(port, why.systemText.c_str());

        std::uint8_t none[4];
        QCOMPARE(port->read(none, sizeof none), std::size_t(0));  // nothing there: no wait

        const QByteArray frame = QByteArray::fromHex("4BCBCBCBCBCBCBCB80");
        port->startWrite(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                         std::size_t(frame.size()));
        // The bytes leave on their own, before anyone waits for them.
        QCOMPARE(pty.readMaster(9), frame);
        QVERIFY(port->waitWritten(1000));

        const QByteArray reply = QByteArray::fromHex("4F4B04");
        QCOMPARE(::write(pty.master(), reply.constData(), std::size_t(reply.size())), ssize_t(3));
        QCOMPARE(readPort(*port, 3), reply);
    }

    void readTakesNoMoreThanAsked() {
        Pty pty;
        OpenFailure why;
        auto port = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(port, why.systemText.c_str());
        QCOMPARE(::write(pty.master(), "abcdefg", 7), ssize_t(7));
        QCOMPARE(readPort(*port, 2), QByteArray("ab"));
        std::uint8_t none[1];
        QCOMPARE(port->read(none, 0), std::size_t(0));
        QCOMPARE(readPort(*port, 5), QByteArray("cdefg"));
    }

    // A board that keeps sending while no exchange reads, as between two
    // transfers: what the event loop takes off the line is dropped, and Qt
    // never holds more than its bound, however much comes. Now and then the
    // port is read a little, as an exchange would, which must not stop the
    // event loop from taking the rest.
    void floodNobodyWaitsForIsDropped() {
        Pty pty;
        OpenFailure why;
        auto port = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(port, why.systemText.c_str());
        const auto& qtPort = dynamic_cast<const QtSerialBytePort&>(*port);
        constexpr qint64 kFlood = 8 * 1024 * 1024;
        const QByteArray chunk(16 * 1024, char(0x55));
        qint64 sent = 0;
        std::size_t most = 0;
        // Bounds the loop, nothing more: the flood gets through long before.
        const QDeadlineTimer guard(60000);
        for (int round = 1; sent < kFlood && !guard.hasExpired(); ++round) {
            const auto left = std::min<qint64>(chunk.size(), kFlood - sent);
            const auto w = ::write(pty.master(), chunk.constData(), std::size_t(left));
            if (w > 0) sent += w;
            QCoreApplication::processEvents();
            most = std::max(most, qtPort.bufferedBytes());
            if (round % 16 == 0) {
                std::uint8_t some[8];
                port->read(some, sizeof some);
                most = std::max(most, qtPort.bufferedBytes());
            }
        }
        QCOMPARE(sent, kFlood);  // the port kept taking the line's bytes
        QVERIFY2(most <= std::size_t(QtSerialBytePort::kReadBufferBytes),
                 qPrintable(QString("Qt held %1 bytes").arg(most)));

        // The port still hands on what comes next, behind what is left of
        // the flood in the tty.
        const QByteArray reply = QByteArray::fromHex("4F4B04");
        QCOMPARE(::write(pty.master(), reply.constData(), std::size_t(reply.size())), ssize_t(3));
        QByteArray got;
        const QDeadlineTimer deadline(5000);
        while (!got.endsWith(reply) && !deadline.hasExpired()) {
            std::uint8_t buf[256];
            const auto n = port->read(buf, sizeof buf);
            got.append(reinterpret_cast<const char*>(buf), qsizetype(n));
            if (n == 0) QThread::msleep(1);
        }
        QVERIFY(got.endsWith(reply));
        QCOMPARE(got.chopped(3).count(char(0x55)), got.size() - 3);
    }

    void lineStateChangesReachTheTty() {
        Pty pty;
        OpenFailure why;
        auto port = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(port, why.systemText.c_str());
        // A pty keeps 8 data bits and no parity whatever it is told, so only
        // rate and stop bits show here.
        LineState s = port->lineState();
        s.baudRate = 9600;
        s.stopBits = QSerialPort::OneStop;
        port->applyLineState(s);
        termios tio = settingsOf(*port);
        QCOMPARE(::cfgetospeed(&tio), speed_t(B9600));
        QVERIFY(!(tio.c_cflag & CSTOPB));
        QCOMPARE(port->lineState(), s);
    }

    void refusedSettingIsNotReported() {
        Pty pty;
        OpenFailure why;
        auto port = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(port, why.systemText.c_str());
        LineState s = port->lineState();
        s.dataBits = QSerialPort::Data7;
        s.parity = QSerialPort::EvenParity;
        port->applyLineState(s);
        const termios tio = settingsOf(*port);
        QCOMPARE(port->lineState().dataBits,
                 (tio.c_cflag & CSIZE) == CS7 ? QSerialPort::Data7 : QSerialPort::Data8);
        QCOMPARE(port->lineState().parity,
                 (tio.c_cflag & PARENB) ? QSerialPort::EvenParity : QSerialPort::NoParity);
        // The port still works after the refusal.
        QCOMPARE(::write(pty.master(), "Z", 1), ssize_t(1));
        QCOMPARE(readPort(*port, 1), QByteArray("Z"));
    }

    void dtrOnAPtyKeepsThePortUsable() {
        // A pty has no modem lines; switching DTR must not cost the port.
        Pty pty;
        OpenFailure why;
        auto port = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(port, why.systemText.c_str());
        LineState s = port->lineState();
        s.dtr = true;
        port->applyLineState(s);
        QVERIFY(port->lineState().dtr);
        const std::uint8_t er[5] = {0x45, 0x52, 0x01, 0x2C, 0x3A};
        port->startWrite(er, 5);
        QVERIFY(port->waitWritten(1000));
        QCOMPARE(pty.readMaster(5), QByteArray::fromHex("4552012C3A"));
        s.dtr = false;
        port->applyLineState(s);
        QVERIFY(!port->lineState().dtr);
        QCOMPARE(::write(pty.master(), "K", 1), ssize_t(1));
        QCOMPARE(readPort(*port, 1), QByteArray("K"));
        QCOMPARE(::cfgetospeed(&static_cast<const termios&>(settingsOf(*port))), speed_t(B4800));
    }

    void hangUpIsSeenOnceAndCostsNoWait() {
        // The board's end goes away, as when a USB adapter is pulled out.
        Pty pty;
        OpenFailure why;
        auto port = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(port, why.systemText.c_str());
        int told = 0;
        port->setDeviceGoneHandler([&] { ++told; });
        std::uint8_t buf[4];
        QCOMPARE(port->read(buf, sizeof buf), std::size_t(0));
        QVERIFY(!port->deviceGone());  // silence alone is no loss
        QCOMPARE(told, 0);

        pty.closeMaster();
        // Found out by the event loop while idle, or by the next read.
        QTRY_VERIFY_WITH_TIMEOUT(port->deviceGone(), 2000);
        QCOMPARE(told, 1);
        QCoreApplication::processEvents();
        QCOMPARE(port->read(buf, sizeof buf), std::size_t(0));
        QCOMPARE(told, 1);

        QElapsedTimer timer;
        timer.start();
        const std::uint8_t frame[9] = {0x4B, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0x80};
        port->startWrite(frame, sizeof frame);
        QVERIFY(!port->waitWritten(5000));
        QVERIFY(timer.elapsed() < 1000);  // not the bound: no waiting at all
    }

    void hangUpFoundByARead() {
        Pty pty;
        OpenFailure why;
        auto port = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(port, why.systemText.c_str());
        int told = 0;
        port->setDeviceGoneHandler([&] { ++told; });
        pty.closeMaster();
        // No event loop runs here, as inside a page exchange.
        std::uint8_t buf[4];
        QCOMPARE(port->read(buf, sizeof buf), std::size_t(0));
        QVERIFY(port->deviceGone());
        QCOMPARE(told, 1);
    }

    void secondOpenIsRefused() {
        Pty pty;
        OpenFailure why;
        auto first = openQtSerialPort(pty.slavePath(), why);
        QVERIFY2(first, why.systemText.c_str());
        auto second = openQtSerialPort(pty.slavePath(), why);
        QVERIFY(!second);
        QVERIFY2(why.kind == OpenFailureKind::InUse, why.systemText.c_str());
        // Released, the device opens again.
        first.reset();
        why = {};
        QVERIFY2(openQtSerialPort(pty.slavePath(), why), why.systemText.c_str());
    }

    void missingDeviceSaysWhy() {
        OpenFailure why;
        QVERIFY(!openQtSerialPort("/dev/ttyVELMORA-none", why));
        QVERIFY2(why.kind == OpenFailureKind::NoDevice, why.systemText.c_str());
    }

    void refusedAccessNamesTheGroup() {
        if (::geteuid() == 0) QSKIP("root opens any device");
        Pty pty;
        QVERIFY(::chmod(pty.slavePath().c_str(), 0) == 0);
        OpenFailure why;
        QVERIFY(!openQtSerialPort(pty.slavePath(), why));
        QVERIFY2(why.kind == OpenFailureKind::NoPermission, why.systemText.c_str());
    }
};

QTEST_GUILESS_MAIN(TestQtSerialPort)
#include "test_qt_serial_port.moc"
