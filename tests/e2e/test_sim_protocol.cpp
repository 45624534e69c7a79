// The virtual board as a process, driven through the raw pseudo-terminal: its
// options, its device and link, its log and image files, and that what it
// decodes and answers (tests/sim, byte for byte) reaches the real line in
// real time. Exits cleanly on SIGTERM.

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

#include "../sim/line_bytes.h"
#include "support/sim_process.h"

using namespace velmora::test;

namespace {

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

    // The byte-level cases live in tests/sim; here, that the process feeds
    // what the pty brings, high bytes included, to the board and logs it.
    void decodesLine_data() {
        QTest::addColumn<Bytes>("input");
        QTest::addColumn<QStringList>("expected");
        const Bytes start = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
        const QString frameEvent =
            "frame 4B CB CB CB CB CB CB CB 80 v=150,150,150,150,150,150,150,150";
        QTest::newRow("start positions") << start << QStringList{frameEvent};
        QTest::newRow("noise before a frame")
            << joined({0xFF, 0x80}, start)
            << QStringList{"noise byte=FF", "noise byte=80", frameEvent};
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
        QCOMPARE(port.sync(), readReply(kBlankPage));
        QCOMPARE(eventsFrom(log), expected);
    }

    // From the start line to the stop line, each stamped with monotonic
    // seconds, and the stop line counting the frames of the whole run.
    void logsFromStartToStop() {
        const QString log = path("stamps.log");
        SimProcess sim({"--log", log});
        QVERIFY2(sim.running(), qPrintable(sim.errorString()));
        {
            RawPort port(sim.device());
            Bytes bad = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
            bad[8] ^= 0x01;
            port.send(frameFor({150, 150, 150, 150, 150, 150, 150, 150}));
            port.send(bad);
            port.sync();
        }
        QVERIFY(sim.stop());  // exit status 0 on SIGTERM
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
        QVERIFY(lines >= 6);  // start, frame, reject, read, reply, stop
        const QStringList events = SimProcess::logEvents(log);
        QCOMPARE(events.first(),
                 "start device=" + QString::fromStdString(sim.device()) + " eeprom=-");
        QCOMPARE(events.last(), QString("stop frames=1 rejected=1"));
    }

    void servesAPage() {
        const int page = 300;
        SimProcess sim({"--eeprom", path("pages.bin")});
        RawPort port(sim.device());
        port.send(readRequest(page));
        QCOMPARE(port.receive(35), readReply(kBlankPage));  // a new file is a blank chip
        port.send(writeRequest(page, pattern(page)));
        QCOMPARE(port.receive(3), kWriteReply);
        port.send(readRequest(page));
        QCOMPARE(port.receive(35), readReply(pattern(page)));
        port.send(readRequest(page - 1));
        QCOMPARE(port.receive(35), readReply(kBlankPage));
        QCOMPARE(port.receive(1, 200), Bytes{});  // one reply per request, no more
    }

    void keepsTheImageFileAcrossRestarts() {
        const QString file = path("image.bin");
        {
            SimProcess sim({"--eeprom", file});
            RawPort port(sim.device());
            port.send(writeRequest(7, pattern(7)));
            QCOMPARE(port.receive(3), kWriteReply);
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
            QVERIFY(sim.stop());
        }
        SimProcess sim({"--eeprom", file});
        RawPort port(sim.device());
        port.send(readRequest(7));
        QCOMPARE(port.receive(35), readReply(pattern(7)));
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

    // A request cut off by a pause is dropped on the process's own clock.
    void dropsStalledMessages() {
        const QString log = path("stall.log");
        SimProcess sim({"--log", log});
        RawPort port(sim.device());
        port.send({'E', 'R', 0x00});
        QThread::msleep(600);
        port.send(readRequest(5));
        QCOMPARE(port.receive(35), readReply(kBlankPage));
        const QStringList events = SimProcess::logEvents(log);
        QVERIFY(events.contains("discard command reason=stall bytes=455200"));
        QVERIFY(events.contains("read page=5"));
    }

    void keepsWorkingWhenThePortIsReopened() {
        SimProcess sim;
        QVERIFY(sim.start({}));
        for (int round = 0; round < 3; ++round) {
            RawPort port(sim.device());
            QVERIFY(port.isOpen());
            port.send(writeRequest(round, pattern(round)));
            QCOMPARE(port.receive(3), kWriteReply);
            port.send(readRequest(round));
            QCOMPARE(port.receive(35), readReply(pattern(round)));
        }
        QVERIFY(sim.running());
    }

    // Each fault option reaches the board; what each fault does to every
    // reply is checked in tests/sim.
    void injectsFaults_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("reply");

        const Bytes good = readReply(kBlankPage);
        Bytes badRead = good;
        badRead.back() ^= 0xFF;
        const Bytes write = writeRequest(1, pattern(1));

        QTest::newRow("no reply") << QStringList{"--no-reply"} << write << Bytes{};
        QTest::newRow("bad check") << QStringList{"--bad-check"} << readRequest(1) << badRead;
        QTest::newRow("short") << QStringList{"--short-reply"} << write << Bytes{0x4F, 0x4B};
        QTest::newRow("stray") << QStringList{"--stray", "2"} << readRequest(1)
                               << joined({0xA5, 0xA5}, good);
        QTest::newRow("trailing") << QStringList{"--trailing", "1"} << write
                                  << Bytes{0x4F, 0x4B, 0x04, 0x5A};
        QTest::newRow("late reads spare writes")
            << QStringList{"--late-reply", "5000"} << write << kWriteReply;
        QTest::newRow("dropped reads spare writes")
            << QStringList{"--drop-reads", "5"} << write << kWriteReply;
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

    // A late reply is held back while the board goes on serving the line: a
    // write that comes meanwhile is stored at once, but its "OK" waits behind
    // the read reply. Only the first N reads are late. Here the process must
    // wake up in real time to send them.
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
        const Bytes both = joined(readReply(kBlankPage), kWriteReply);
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
             {"--link", "--eeprom", "--log", "--baud", "--no-reply", "--bad-check", "--drop-reads",
              "--stray", "--trailing", "--late-reply", "--late-replies", "--short-reply",
              "0x45 0x52", "0x5A"})
            QVERIFY2(text.contains(word), word);
    }

    void rejectsUnknownOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("count not a number") << QStringList{"--drop-reads", "many"};
        QTest::newRow("negative trailing") << QStringList{"--trailing", "-1"};
        QTest::newRow("late reply without ms") << QStringList{"--late-reply"};
        QTest::newRow("late count alone") << QStringList{"--late-replies", "2"};
        QTest::newRow("rate not a number") << QStringList{"--baud", "fast"};
        QTest::newRow("negative rate") << QStringList{"--baud", "-4800"};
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
