// The virtual board on its own, driven through the raw pseudo-terminal: what
// the serial tests rely on it to decode and answer must hold byte for byte.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdint>
#include <vector>

#include "support/sim_process.h"

using velmora::test::SimProcess;
using Bytes = std::vector<std::uint8_t>;

Q_DECLARE_METATYPE(Bytes)

namespace {

std::uint8_t xorOf(const Bytes& b) {
    std::uint8_t x = 0;
    for (auto v : b) x ^= v;
    return x;
}

Bytes withCheck(Bytes b) {
    b.push_back(xorOf(b));
    return b;
}

Bytes readRequest(int page) {
    return withCheck({'E', 'R', std::uint8_t(page >> 8), std::uint8_t(page & 0xFF)});
}

Bytes writeRequest(int page, const Bytes& data) {
    Bytes b{'E', 'W', std::uint8_t(page >> 8), std::uint8_t(page & 0xFF)};
    b.insert(b.end(), data.begin(), data.end());
    return withCheck(b);
}

Bytes readReply(const Bytes& data) {
    Bytes b{'E', 'R'};
    b.insert(b.end(), data.begin(), data.end());
    return withCheck(b);
}

Bytes frameFor(const std::vector<int>& values) {
    Bytes b;
    for (std::size_t i = 0; i < values.size(); ++i)
        b.push_back(std::uint8_t(((values[i] / 2) & 0x7F) | (i ? 0x80 : 0)));
    return withCheck(b);
}

Bytes pattern(int seed) {
    Bytes b(32);
    for (int i = 0; i < 32; ++i) b[i] = std::uint8_t(seed * 37 + i * 11);
    return b;
}

QString hexOf(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()))
        .toHex()
        .toUpper();
}

const Bytes kBlankCell(32, 0xFF);

// The host end of the pseudo-terminal, opened without any serial library.
class RawPort {
  public:
    explicit RawPort(const std::string& device) {
        fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~RawPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }

    void send(const Bytes& b) { QVERIFY(::write(fd_, b.data(), b.size()) == ssize_t(b.size())); }
    // Up to n bytes, waiting no longer than waitMs in all.
    Bytes receive(std::size_t n, int waitMs = 3000) {
        Bytes got;
        const QDeadlineTimer deadline(waitMs);
        while (got.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(deadline.remainingTime())) <= 0) break;
            std::uint8_t buf[256];
            const ssize_t r = ::read(fd_, buf, std::min(sizeof buf, n - got.size()));
            if (r > 0) got.insert(got.end(), buf, buf + r);
        }
        return got;
    }
    // Asks for page 0 and returns what came back: its reply, plus anything
    // that was sent before it or trails it. The board handles input in order, so once this returns,
    // every byte sent before has been dealt with and logged.
    Bytes sync() {
        send(readRequest(0));
        Bytes got = receive(35);
        const Bytes extra = receive(1, 100);
        got.insert(got.end(), extra.begin(), extra.end());
        return got;
    }

  private:
    int fd_ = -1;
};

}  // namespace

class SimProtocolTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
    QStringList eventsFrom(const QString& log) const {
        QStringList events = SimProcess::logEvents(log);
        // Start line, and the sync read at the end with its reply.
        events.removeFirst();
        while (!events.isEmpty() && !events.last().startsWith("read page=0")) events.removeLast();
        if (!events.isEmpty()) events.removeLast();
        return events;
    }

  private slots:
    void printsDeviceAndManagesLink() {
        const QString link = path("board-link");
        QVERIFY(QFile::link("/nonexistent/old-board", link));  // a stale link is replaced
        SimProcess sim({"--link", link});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        QVERIFY(QString::fromStdString(sim.device()).startsWith("/dev/"));
        QCOMPARE(QFileInfo(link).symLinkTarget(), QString::fromStdString(sim.device()));
        QVERIFY(sim.stop());  // exit status 0 on SIGTERM
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    }

    void refusesToReplaceAFileWithItsLink() {
        const QString plain = path("plain-file");
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        SimProcess sim;
        QVERIFY(!sim.start({"--link", plain}));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void decodesLine_data() {
        QTest::addColumn<Bytes>("input");
        QTest::addColumn<QStringList>("expected");

        const QString v150 = "v=150,150,150,150,150,150,150,150";
        const Bytes start = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
        QCOMPARE(start, Bytes({0x4B, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0x80}));

        QTest::newRow("start positions")
            << start << QStringList{"frame 4B CB CB CB CB CB CB CB 80 " + v150};
        QTest::newRow("mixed values")
            << frameFor({90, 100, 110, 120, 150, 180, 200, 220})
            << QStringList{"frame 2D B2 B7 BC CB DA E4 EE 8F v=90,100,110,120,150,180,200,220"};
        QTest::newRow("extremes 0 and 255")
            << frameFor({0, 255, 0, 255, 0, 255, 0, 255})
            << QStringList{"frame 00 FF 80 FF 80 FF 80 FF 80 v=0,254,0,254,0,254,0,254"};
        // 138 halves to 0x45, the "E" that opens a command: the next byte has
        // bit 7 set, so it is still a frame.
        QTest::newRow("frame starting with E")
            << frameFor({138, 150, 150, 150, 150, 150, 150, 150})
            << QStringList{"frame 45 CB CB CB CB CB CB CB 8E v=138,150,150,150,150,150,150,150"};

        Bytes badXor = start;
        badXor[8] ^= 0x01;
        QTest::newRow("wrong check")
            << badXor << QStringList{"reject frame reason=xor count=1 bytes=4BCBCBCBCBCBCBCB81"};

        Bytes lost{0x4B, 0xCB, 0xCB};
        lost.insert(lost.end(), start.begin(), start.end());
        QTest::newRow("resync after lost bytes")
            << lost
            << QStringList{"reject frame reason=short count=1 bytes=4BCBCB",
                           "frame 4B CB CB CB CB CB CB CB 80 " + v150};

        Bytes noisy{0xFF, 0x80};
        noisy.insert(noisy.end(), start.begin(), start.end());
        QTest::newRow("noise before a frame")
            << noisy
            << QStringList{"noise byte=FF", "noise byte=80",
                           "frame 4B CB CB CB CB CB CB CB 80 " + v150};

        Bytes twoRejects = badXor;
        twoRejects.insert(twoRejects.end(), {0x10, 0x90});
        twoRejects.insert(twoRejects.end(), start.begin(), start.end());
        QTest::newRow("rejections are counted")
            << twoRejects
            << QStringList{"reject frame reason=xor count=1 bytes=4BCBCBCBCBCBCBCB81",
                           "reject frame reason=short count=2 bytes=1090",
                           "frame 4B CB CB CB CB CB CB CB 80 " + v150};

        Bytes badCommand = readRequest(3);
        badCommand[4] ^= 0x40;
        QTest::newRow("command with wrong check")
            << badCommand
            << QStringList{"reject command reason=xor page=3 count=1 bytes=" + hexOf(badCommand)};
        QTest::newRow("read of page 512")
            << readRequest(512)
            << QStringList{"reject command reason=page page=512 count=1 bytes=4552020015"};
        QTest::newRow("write of page 600")
            << writeRequest(600, pattern(1))
            << QStringList{"reject command reason=page page=600 count=1 bytes=" +
                           hexOf(writeRequest(600, pattern(1)))};
    }

    // Feeds the bytes, then a read of page 0 as a marker, and expects exactly
    // the listed events before it and nothing but the marker's reply back.
    void decodesLine() {
        QFETCH(Bytes, input);
        QFETCH(QStringList, expected);
        const QString log = path(QString("decode-%1.log").arg(QTest::currentDataTag()));
        SimProcess sim({"--log", log});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        RawPort port(sim.device());
        QVERIFY(port.isOpen());
        port.send(input);
        QCOMPARE(port.sync(), readReply(kBlankCell));
        QCOMPARE(eventsFrom(log), expected);
    }

    void logLinesCarryMonotonicSeconds() {
        const QString log = path("stamps.log");
        SimProcess sim({"--log", log});
        RawPort port(sim.device());
        port.send(frameFor({150, 150, 150, 150, 150, 150, 150, 150}));
        port.sync();
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QRegularExpression stamp("^(\\d+\\.\\d{6}) \\S");
        double previous = 0;
        int lines = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            const auto m = stamp.match(QString::fromUtf8(line));
            QVERIFY2(m.hasMatch(), line.constData());
            const double t = m.captured(1).toDouble();
            QVERIFY(t >= previous);
            previous = t;
            ++lines;
        }
        QVERIFY(lines >= 4);  // start, frame, read, reply
    }

    void servesPages_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("first") << 0;
        QTest::newRow("high byte 1") << 300;
        QTest::newRow("last") << 511;
    }

    void servesPages() {
        QFETCH(int, page);
        SimProcess sim({"--eeprom", path(QString("pages-%1.bin").arg(page))});
        RawPort port(sim.device());
        port.send(readRequest(page));
        QCOMPARE(port.receive(35), readReply(kBlankCell));  // a new file is a blank chip
        port.send(writeRequest(page, pattern(page)));
        QCOMPARE(port.receive(3), Bytes({0x4F, 0x4B, 0x04}));
        port.send(readRequest(page));
        QCOMPARE(port.receive(35), readReply(pattern(page)));
        if (page > 0) {
            port.send(readRequest(page - 1));
            QCOMPARE(port.receive(35), readReply(kBlankCell));
        }
        QCOMPARE(port.receive(1, 200), Bytes{});  // one reply per request, no more
    }

    void writesTheImageFileWhole() {
        const QString file = path("image.bin");
        SimProcess sim({"--eeprom", file});
        RawPort port(sim.device());
        port.send(writeRequest(7, pattern(7)));
        QCOMPARE(port.receive(3), Bytes({0x4F, 0x4B, 0x04}));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray image = f.readAll();
        QCOMPARE(image.size(), 16384);
        for (int i = 0; i < image.size(); ++i) {
            const std::uint8_t want = (i / 32 == 7) ? pattern(7)[i % 32] : 0xFF;
            if (std::uint8_t(image[i]) != want) QFAIL(qPrintable(QString("byte %1").arg(i)));
        }
        // No temporary file is left behind beside the image.
        QCOMPARE(QDir(dir_.path()).entryList({"image.bin*"}, QDir::Files),
                 QStringList{"image.bin"});
    }

    void refusesAnImageOfTheWrongSize() {
        const QString file = path("short.bin");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
        f.close();
        SimProcess sim;
        QVERIFY(!sim.start({"--eeprom", file}));
        QCOMPARE(QFileInfo(file).size(), 100);
    }

    // A request cut off by a pause is dropped; the next one is read afresh
    // instead of being swallowed into the stale one.
    void dropsStalledMessages() {
        const QString log = path("stall.log");
        SimProcess sim({"--log", log});
        RawPort port(sim.device());
        port.send({'E', 'R', 0x00});
        QThread::msleep(600);
        port.send(readRequest(5));
        QCOMPARE(port.receive(35), readReply(kBlankCell));

        const Bytes start = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
        port.send(Bytes(start.begin(), start.begin() + 3));
        QThread::msleep(600);
        port.send(Bytes(start.begin() + 3, start.end()));
        port.sync();
        const QStringList events = SimProcess::logEvents(log);
        QVERIFY(events.contains("discard command reason=stall bytes=455200"));
        QVERIFY(events.contains("discard frame reason=stall bytes=4BCBCB"));
        QVERIFY(events.contains("read page=5"));
        for (const QString& e : events) QVERIFY2(!e.startsWith("frame"), qPrintable(e));
    }

    void keepsWorkingWhenThePortIsReopened() {
        SimProcess sim;
        QVERIFY(sim.start({}));
        for (int round = 0; round < 3; ++round) {
            RawPort port(sim.device());
            QVERIFY(port.isOpen());
            port.send(writeRequest(round, pattern(round)));
            QCOMPARE(port.receive(3), Bytes({0x4F, 0x4B, 0x04}));
            port.send(readRequest(round));
            QCOMPARE(port.receive(35), readReply(pattern(round)));
        }
        QVERIFY(sim.running());
    }

    void injectsFaults_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("reply");

        Bytes badRead = readReply(kBlankCell);
        badRead.back() ^= 0xFF;
        Bytes shortRead = readReply(kBlankCell);
        shortRead.pop_back();
        Bytes strayRead{0xA5, 0xA5};
        const Bytes good = readReply(kBlankCell);
        strayRead.insert(strayRead.end(), good.begin(), good.end());

        QTest::newRow("no reply, read") << QStringList{"--no-reply"} << readRequest(1) << Bytes{};
        QTest::newRow("no reply, write")
            << QStringList{"--no-reply"} << writeRequest(1, pattern(1)) << Bytes{};
        QTest::newRow("bad check, read") << QStringList{"--bad-check"} << readRequest(1) << badRead;
        QTest::newRow("bad check, write")
            << QStringList{"--bad-check"} << writeRequest(1, pattern(1)) << Bytes{0x4F, 0x4B, 0xFB};
        QTest::newRow("short, read") << QStringList{"--short-reply"} << readRequest(1) << shortRead;
        QTest::newRow("short, write")
            << QStringList{"--short-reply"} << writeRequest(1, pattern(1)) << Bytes{0x4F, 0x4B};
        QTest::newRow("stray, read") << QStringList{"--stray", "2"} << readRequest(1) << strayRead;
        QTest::newRow("stray, write") << QStringList{"--stray", "1"} << writeRequest(1, pattern(1))
                                      << Bytes{0xA5, 0x4F, 0x4B, 0x04};
        Bytes trailingRead = good;
        trailingRead.insert(trailingRead.end(), {0x5A, 0x5A});
        QTest::newRow("trailing, read")
            << QStringList{"--trailing", "2"} << readRequest(1) << trailingRead;
        QTest::newRow("trailing, write")
            << QStringList{"--trailing", "1"} << writeRequest(1, pattern(1))
            << Bytes{0x4F, 0x4B, 0x04, 0x5A};
        QTest::newRow("late reads spare writes")
            << QStringList{"--late-reply", "5000"} << writeRequest(1, pattern(1))
            << Bytes{0x4F, 0x4B, 0x04};
        QTest::newRow("dropped reads spare writes")
            << QStringList{"--drop-reads", "5"} << writeRequest(1, pattern(1))
            << Bytes{0x4F, 0x4B, 0x04};
    }

    void injectsFaults() {
        QFETCH(QStringList, args);
        QFETCH(Bytes, request);
        QFETCH(Bytes, reply);
        const QString log = path(QString("fault-%1.log").arg(QTest::currentDataTag()));
        SimProcess sim(args + QStringList{"--log", log});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        RawPort port(sim.device());
        port.send(request);
        if (reply.empty()) {
            QTRY_VERIFY_WITH_TIMEOUT(SimProcess::logEvents(log).contains("fault no-reply"), 5000);
            QCOMPARE(port.receive(1, 300), Bytes{});
        } else {
            Bytes got = port.receive(reply.size());
            const Bytes extra = port.receive(1, 200);
            got.insert(got.end(), extra.begin(), extra.end());
            QCOMPARE(got, reply);
        }
    }

    void dropsOnlyTheFirstReads() {
        SimProcess sim({"--drop-reads", "2"});
        RawPort port(sim.device());
        for (int i = 0; i < 2; ++i) {
            port.send(readRequest(i));
            QCOMPARE(port.receive(35, 500), Bytes{});
        }
        for (int i = 0; i < 2; ++i) {
            port.send(readRequest(i));
            QCOMPARE(port.receive(35), readReply(kBlankCell));
        }
    }

    // A late reply is held back while the board goes on serving the line: a
    // write that comes meanwhile is stored at once, but its "OK" waits behind
    // the read reply. Only the first N reads are late.
    void holdsBackLateReplies() {
        const QString log = path("late.log");
        SimProcess sim({"--late-reply", "400", "--late-replies", "1", "--log", log});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        RawPort port(sim.device());
        port.send(readRequest(1));
        port.send(writeRequest(2, pattern(2)));
        QTRY_VERIFY_WITH_TIMEOUT(
            SimProcess::logEvents(log).contains("write page=2 data=" + hexOf(pattern(2))), 5000);
        QCOMPARE(port.receive(1, 100), Bytes{});  // the write came and went: still nothing
        Bytes both = readReply(kBlankCell);
        both.insert(both.end(), {0x4F, 0x4B, 0x04});
        QCOMPARE(port.receive(both.size(), 5000), both);

        port.send(readRequest(2));
        QCOMPARE(port.receive(35), readReply(pattern(2)));
        const QStringList faults = SimProcess::logEvents(log).filter("fault");
        QCOMPARE(faults, QStringList{"fault late-reply page=1 ms=400 left=0"});
    }

    void helpNamesTheReplyLead() {
        QProcess p;
        p.start(SimProcess::program(), {"--help"});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* word :
             {"--link", "--eeprom", "--log", "--no-reply", "--bad-check", "--drop-reads", "--stray",
              "--trailing", "--late-reply", "--late-replies", "--short-reply", "0x45 0x52", "0x5A"})
            QVERIFY2(text.contains(word), word);
    }

    void rejectsUnknownOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("count not a number") << QStringList{"--drop-reads", "many"};
        QTest::newRow("negative trailing") << QStringList{"--trailing", "-1"};
        QTest::newRow("late reply without ms") << QStringList{"--late-reply"};
        QTest::newRow("late count alone") << QStringList{"--late-replies", "2"};
    }
    void rejectsUnknownOptions() {
        QFETCH(QStringList, args);
        QProcess p;
        p.start(SimProcess::program(), args);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(SimProtocolTest)
#include "test_sim_protocol.moc"
