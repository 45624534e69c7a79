// The program's own serial code against the virtual board over a real
// pseudo-terminal: connect, position frames and the EEPROM page exchanges,
// including every fault the board can be told to make.

#include <termios.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/pacer.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"
#include "support/sim_process.h"

using velmora::ChannelValues;
using velmora::SerialLink;
using velmora::SystemPacer;
using velmora::test::SimProcess;
using Page = std::array<std::uint8_t, 32>;

// Registers ChannelValues as a Qt metatype so it can serve as a column type in the QTest data
// table of framesAreDecodedByTheBoard.
Q_DECLARE_METATYPE(ChannelValues)

namespace {

// Fills a page with bytes (seed * 53 + i * 7 + 1) truncated to eight bits, so different seeds give
// different pages and a page read back can be told from its neighbours; for example, seed 9 gives
// byte 2 as 492 mod 256 = 236.
Page pattern(int seed) {
    Page p{};
    for (int i = 0; i < 32; ++i) p[i] = std::uint8_t(seed * 53 + i * 7 + 1);
    return p;
}

// An unwritten page reads back as all 0xFF, which is what a new image file holds.
Page blank() {
    Page p;
    p.fill(0xFF);
    return p;
}

// Returns an empty array when the file can't be opened, so a following size check fails instead of
// the test crashing.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the log line the board writes for a frame carrying these values. Each value is halved and
// kept to seven bits. Only the first byte has its top bit clear. The last byte is the XOR of the
// eight. The decoded list doubles the seven-bit value, so odd inputs lose one: 151 becomes 75 and
// reads back as 150.
QString frameEvent(const ChannelValues& values) {
    QString bytes, decoded;
    std::uint8_t check = 0;
    for (int i = 0; i < 8; ++i) {
        // For eight values of 150: 150 / 2 = 75 = 0x4B. The first byte is 0x4B and the others are
        // 0xCB. The XOR of 0x4B with seven 0xCB bytes is 0x80.
        const std::uint8_t b = std::uint8_t(((values[i] / 2) & 0x7F) | (i ? 0x80 : 0));
        check ^= b;
        bytes += QString("%1 ").arg(b, 2, 16, QChar('0')).toUpper();
        decoded += (i ? "," : "") + QString::number((b & 0x7F) * 2);
    }
    // The check byte ends the list without a trailing space, matching the board's log format.
    bytes += QString("%1").arg(check, 2, 16, QChar('0')).toUpper();
    return "frame " + bytes + " v=" + decoded;
}

}  // namespace

// Each slot starts its own virtual board process and opens a SerialLink on its pseudo-terminal
// through the Qt serial port. The board's log and image files go into a temporary directory.
class SerialLinkSimTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // A real clock, because the pseudo-terminal runs in real time.
    SystemPacer pacer_;

    // Files made here are removed together with the temporary directory when the test object goes.
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Prints the system's reason on failure, so that a failed QVERIFY on the result shows why the
    // port didn't open.
    static bool connect(SerialLink& link, const SimProcess& sim) {
        velmora::OpenFailure why;
        const bool ok = link.open(velmora::openQtSerialPort, sim.device(), why);
        if (!ok) qWarning("connect failed: %s", why.systemText.c_str());
        return ok;
    }

    // Prefills the buffer with 0xEE, which is neither the blank value nor a pattern byte, so bytes
    // that the read leaves untouched can't pass a comparison by chance.
    velmora::PageResult read(SerialLink& link, int page, Page& out) {
        out.fill(0xEE);
        return link.readPage(out, page);
    }

    velmora::PageResult write(SerialLink& link, int page, const Page& data) {
        return link.writePage(data, page);
    }

  private slots:
    // What the tty was actually told, not what the port object remembers; and
    // the same again after a reconnect and after DTR was switched by exchanges.
    void lineSettingsReachTheTty() {
        SimProcess sim{QStringList{}};
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        SerialLink link(pacer_);
        // The second round checks that reopening after close applies the same settings again.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(connect(link, sim));
            for (int exchanges = 0; exchanges < 2; ++exchanges) {
                // The native handle is only reachable on the Qt port type; if the link holds some
                // other port, the QVERIFY fails.
                auto* port = dynamic_cast<velmora::QtSerialBytePort*>(link.port());
                QVERIFY(port);
                termios t{};
                // Asks the kernel for the settings: 4800 baud both ways, eight data bits, two stop
                // bits, no parity.
                QCOMPARE(::tcgetattr(port->nativeHandle(), &t), 0);
                QCOMPARE(::cfgetospeed(&t), speed_t(B4800));
                QCOMPARE(::cfgetispeed(&t), speed_t(B4800));
                QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
                QVERIFY(t.c_cflag & CSTOPB);
                QVERIFY(!(t.c_cflag & PARENB));
                QVERIFY(!link.lineSettings().dtr);
                Page page;
                // A page exchange between the two passes, so the second pass checks the settings
                // and DTR after the line has been used.
                QCOMPARE(read(link, 0, page), velmora::PageResult::Ok);
            }
            link.close();
            QVERIFY(!link.connected());
        }
    }

    void portIsNotShared() {
        SimProcess sim{QStringList{}};
        SerialLink first(pacer_), second(pacer_);
        QVERIFY(connect(first, sim));
        velmora::OpenFailure why;
        // A second open of a device that is already held must be refused as InUse.
        QVERIFY(!second.open(velmora::openQtSerialPort, sim.device(), why));
        QVERIFY(why.kind == velmora::OpenFailureKind::InUse);
        QVERIFY(!second.connected());
        Page page;
        QCOMPARE(read(first, 1, page), velmora::PageResult::Ok);  // the holder is undisturbed
    }

    // The rows straddle the point where the page number reaches 256 and cover both ends of the
    // valid range, 0 and 511.
    void pageRoundTrip_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("page 0") << 0;
        QTest::newRow("page 255") << 255;
        QTest::newRow("page 256, high byte 1") << 256;
        QTest::newRow("page 511") << 511;
    }

    void pageRoundTrip() {
        QFETCH(int, page);
        const QString image = path(QString("round-trip-%1.bin").arg(page));
        SimProcess sim({"--eeprom", image});
        SerialLink link(pacer_);
        QVERIFY(connect(link, sim));

        Page got;
        QCOMPARE(read(link, page, got), velmora::PageResult::Ok);
        // A fresh image file reads back blank before anything is written.
        QCOMPARE(got, blank());
        QCOMPARE(write(link, page, pattern(page)), velmora::PageResult::Ok);
        QCOMPARE(read(link, page, got), velmora::PageResult::Ok);
        QCOMPARE(got, pattern(page));

        const QByteArray bytes = fileBytes(image);
        // 512 pages of 32 bytes. Byte i belongs to page i / 32, so page 256 occupies bytes 8192 to
        // 8223, and every other byte must still be 0xFF.
        QCOMPARE(bytes.size(), 16384);
        for (int i = 0; i < bytes.size(); ++i) {
            const std::uint8_t want = i / 32 == page ? pattern(page)[i % 32] : 0xFF;
            // Fails on the first wrong byte and names its offset.
            if (std::uint8_t(bytes[i]) != want) QFAIL(qPrintable(QString("file byte %1").arg(i)));
        }
    }

    // Out of range is decided by the host: nothing reaches the board.
    void pageOutOfRangeSendsNothing() {
        const QString log = path("range.log");
        SimProcess sim({"--log", log});
        SerialLink link(pacer_);
        QVERIFY(connect(link, sim));
        Page got;
        // 512 is one past the last page. The link must refuse it itself for both a read and a
        // write.
        QCOMPARE(read(link, 512, got), velmora::PageResult::OutOfRange);
        QCOMPARE(write(link, 512, pattern(1)), velmora::PageResult::OutOfRange);
        // The read returns only after the board has replied, and the board handles input in order,
        // so by now anything sent earlier would already be logged.
        QCOMPARE(read(link, 2, got), velmora::PageResult::Ok);  // a marker the board does see
        const QStringList events = SimProcess::logEvents(log);
        // The marker's read must be the only exchange the board saw.
        QCOMPARE(events.filter(QRegularExpression("^(read|write|reject|noise|discard)")),
                 QStringList{"read page=2"});
    }

    void framesAreDecodedByTheBoard_data() {
        QTest::addColumn<ChannelValues>("values");
        QTest::addColumn<bool>("paced");
        QTest::newRow("start positions")
            << ChannelValues{150, 150, 150, 150, 150, 150, 150, 150} << false;
        QTest::newRow("slider range")
            << ChannelValues{90, 100, 110, 120, 150, 180, 200, 220} << false;
        // Odd values come back one lower: 151, 91 and 221 are logged as 150, 90 and 220.
        QTest::newRow("odd value halves")
            << ChannelValues{151, 91, 221, 150, 150, 150, 150, 150} << false;
        // 255 halves to 127, the largest seven-bit value, and is logged as 254.
        QTest::newRow("file extremes") << ChannelValues{255, 0, 255, 0, 255, 0, 255, 0} << false;
        QTest::newRow("paced sender")
            << ChannelValues{90, 100, 110, 120, 150, 180, 200, 220} << true;
    }

    void framesAreDecodedByTheBoard() {
        QFETCH(ChannelValues, values);
        QFETCH(bool, paced);
        const QString log = path(QString("frames-%1.log").arg(QTest::currentDataTag()));
        SimProcess sim({"--log", log});
        SerialLink link(pacer_);
        QVERIFY(connect(link, sim));
        // The paced and unpaced senders must put the same bytes on the line.
        if (paced)
            link.sendRecordFrame(values);
        else
            link.sendPositions(values);
        const QString expected = frameEvent(values);
        // Frames get no reply, so the only sign that one arrived is the board's log; this polls it
        // for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(SimProcess::logEvents(log).contains(expected), 5000);
        QVERIFY(SimProcess::logEvents(log).filter("reject").isEmpty());
    }

    // A frame whose first byte is "E" (channel 1 at 138) must not be taken for
    // the start of a command, before or after a page exchange.
    void framesAndExchangesInterleave() {
        const QString log = path("interleave.log");
        SimProcess sim({"--log", log});
        SerialLink link(pacer_);
        QVERIFY(connect(link, sim));
        // 138 / 2 = 69 = 0x45, which is "E", and it is the first byte because only that byte has
        // its top bit clear.
        const ChannelValues e{138, 150, 150, 150, 150, 150, 150, 150};
        link.sendPositions(e);
        QCOMPARE(write(link, 9, pattern(9)), velmora::PageResult::Ok);
        link.sendPositions(e);
        Page got;
        QCOMPARE(read(link, 9, got), velmora::PageResult::Ok);
        QCOMPARE(got, pattern(9));
        // Both frames, the one before the write and the one before the read, must be logged.
        QTRY_COMPARE_WITH_TIMEOUT(SimProcess::logEvents(log).filter(frameEvent(e)).size(), 2, 5000);
        QVERIFY(SimProcess::logEvents(log).filter("reject").isEmpty());
    }

    void faultsGiveTheirResults_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("writing");
        // The expected PageResult values as ints, one for each exchange in order. The list's
        // length sets how many exchanges run.
        QTest::addColumn<QList<int>>("results");
        QTest::newRow("healthy board, reads") << QStringList{} << false << QList<int>{0, 0};
        QTest::newRow("healthy board, writes") << QStringList{} << true << QList<int>{0, 0};
        QTest::newRow("board at 4800 baud, reads")
            << QStringList{"--baud", "4800"} << false << QList<int>{0, 0};
        QTest::newRow("board at 4800 baud, writes")
            << QStringList{"--baud", "4800"} << true << QList<int>{0, 0};
        QTest::newRow("no reply, read") << QStringList{"--no-reply"} << false << QList<int>{2};
        QTest::newRow("no reply, write") << QStringList{"--no-reply"} << true << QList<int>{2};
        QTest::newRow("bad check, read") << QStringList{"--bad-check"} << false << QList<int>{2};
        QTest::newRow("bad check, write") << QStringList{"--bad-check"} << true << QList<int>{2};
        QTest::newRow("drop 2 reads")
            << QStringList{"--drop-reads", "2"} << false << QList<int>{2, 2, 0, 0};
        QTest::newRow("stray byte, read") << QStringList{"--stray", "1"} << false << QList<int>{2};
        QTest::newRow("stray bytes, write") << QStringList{"--stray", "3"} << true << QList<int>{2};
        QTest::newRow("short reply, read")
            << QStringList{"--short-reply"} << false << QList<int>{2};
        QTest::newRow("short reply, write")
            << QStringList{"--short-reply"} << true << QList<int>{2};
    }

    void faultsGiveTheirResults() {
        QFETCH(QStringList, args);
        QFETCH(bool, writing);
        QFETCH(QList<int>, results);
        SimProcess sim(args);
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        SerialLink link(pacer_);
        QVERIFY(connect(link, sim));
        QList<int> got;
        for (int i = 0; i < results.size(); ++i) {
            Page page;
            // Exchange i uses page 20 + i, and a write sends pattern(i).
            got << int(writing ? write(link, 20 + i, pattern(i)) : read(link, 20 + i, page));
            // The board starts without an image and nothing is written in the reading rows, so
            // every read that succeeds must see a blank page.
            if (!writing && got.last() == int(velmora::PageResult::Ok)) QCOMPARE(page, blank());
        }
        QCOMPARE(got, results);
        // DTR must stay low even after failed exchanges.
        QVERIFY(!link.lineSettings().dtr);
    }

    void eepromSurvivesRestart() {
        const QString image = path("restart.bin");
        const QString link1 = path("board");
        {
            // The --link option makes the board create a named link to its device; the second run
            // below opens that same name.
            SimProcess sim({"--eeprom", image, "--link", link1});
            SerialLink link(pacer_);
            QVERIFY(connect(link, sim));
            QCOMPARE(write(link, 0, pattern(100)), velmora::PageResult::Ok);
            QCOMPARE(write(link, 511, pattern(101)), velmora::PageResult::Ok);
            // Page 0 is written twice, so it must read back as pattern(102).
            QCOMPARE(write(link, 0, pattern(102)), velmora::PageResult::Ok);  // the last write wins
            link.close();
            // Stops the board before the file is read, so the image on disk is the one the process
            // left behind.
            QVERIFY(sim.stop());
        }
        const QByteArray saved = fileBytes(image);
        QCOMPARE(saved.size(), 16384);

        SimProcess sim({"--eeprom", image, "--link", link1});
        SerialLink link(pacer_);
        velmora::OpenFailure why;
        // Through the link this time: the name a user would give stays valid.
        QVERIFY(link.open(velmora::openQtSerialPort, link1.toStdString(), why));
        Page got;
        QCOMPARE(read(link, 0, got), velmora::PageResult::Ok);
        QCOMPARE(got, pattern(102));
        QCOMPARE(read(link, 511, got), velmora::PageResult::Ok);
        QCOMPARE(got, pattern(101));
        QCOMPARE(read(link, 1, got), velmora::PageResult::Ok);
        QCOMPARE(got, blank());
        // The image on disk is still byte for byte what the first run left.
        QCOMPARE(fileBytes(image), saved);  // reading changes nothing
    }
};

QTEST_GUILESS_MAIN(SerialLinkSimTest)
#include "test_serial_link_sim.moc"
