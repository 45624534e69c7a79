#include <QtTest>

#include <memory>

#include "serial/serial_link.h"
#include "support/fake_board.h"
#include "support/fake_port.h"
#include "support/virtual_pacer.h"

using namespace velmora;
using velmora::test::FakeBoard;
using velmora::test::FakePort;
using velmora::test::VirtualPacer;

namespace {

using Event = FakePort::Event;

QByteArray bytesOf(const std::uint8_t* p, std::size_t n) {
    return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
}
QByteArray bytesOf(const std::vector<std::uint8_t>& v) {
    return bytesOf(v.data(), v.size());
}
std::vector<std::uint8_t> vec(const QByteArray& a) {
    return {a.begin(), a.end()};
}

QByteArray page(std::uint8_t first, std::uint8_t step) {
    QByteArray p(kPageSize, 0);
    for (int i = 0; i < int(kPageSize); ++i) p[i] = char(first + step * i);
    return p;
}

std::span<const std::uint8_t, kPageSize> pageOf(const QByteArray& bytes) {
    Q_ASSERT(bytes.size() == qsizetype(kPageSize));
    return std::span<const std::uint8_t, kPageSize>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), kPageSize);
}

QByteArray withCheck(QByteArray msg) {
    msg.append(char(
        xorSum(reinterpret_cast<const std::uint8_t*>(msg.constData()), std::size_t(msg.size()))));
    return msg;
}

const LineState kConnected{
    4800, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::TwoStop, false, true};

// A connected link on a scripted port; the connect's own events are cleared.
struct Rig {
    VirtualPacer pacer;
    SerialLink link{pacer};
    FakePort* port = nullptr;

    Rig() {
        OpenFailure why;
        const bool ok = link.open(
            [this](const std::string&, velmora::OpenFailure&) {
                auto p = std::make_unique<FakePort>(pacer);
                port = p.get();
                return std::unique_ptr<BytePort>(std::move(p));
            },
            "/dev/ttyUSB0", why);
        Q_ASSERT(ok);
        port->events.clear();
    }

    // Answers the write of `size` bytes with `reply`, `delay` ms later.
    void answer(std::size_t size, const QByteArray& reply, std::uint32_t delay = 0) {
        port->onWrite = [this, size, reply, delay](const std::vector<std::uint8_t>& bytes) {
            if (bytes.size() == size && !reply.isEmpty())
                port->feed(vec(reply), pacer.tickCount() + delay);
        };
    }

    // A read that nobody answers: the link then knows that a late reply may
    // still come. Its events are cleared.
    void failARead() {
        std::array<std::uint8_t, kPageSize> buf{};
        const auto onWrite = port->onWrite;
        port->onWrite = nullptr;
        QCOMPARE(link.readPage(buf, 1), PageResult::Failed);
        port->onWrite = onWrite;
        port->events.clear();
    }

    // A read of page `pageNo` into `got`, or a write of `data` to it.
    std::array<std::uint8_t, kPageSize> got{};
    PageResult exchange(bool reading, int pageNo,
                        const QByteArray& data = QByteArray(kPageSize, 0)) {
        return reading ? link.readPage(got, pageNo) : link.writePage(pageOf(data), pageNo);
    }

    std::vector<Event> eventsOf(Event::Kind kind) const {
        std::vector<Event> out;
        for (const auto& e : port->events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    // DTR went on before the first write and off after everything else.
    void checkDtrFramesExchange() const {
        const auto& ev = port->events;
        QVERIFY(!ev.empty());
        auto firstDtr =
            std::find_if(ev.begin(), ev.end(), [](const Event& e) { return e.kind == Event::Dtr; });
        QVERIFY(firstDtr != ev.end());
        QVERIFY(firstDtr->level);
        auto firstWrite = std::find_if(ev.begin(), ev.end(),
                                       [](const Event& e) { return e.kind == Event::Write; });
        QVERIFY(firstDtr < firstWrite);
        const auto dtr = eventsOf(Event::Dtr);
        QCOMPARE(dtr.size(), std::size_t(2));
        QVERIFY(!dtr.back().level);
        QCOMPARE(ev.back().kind, Event::Dtr);
        // Only DTR changed: the line keeps the connect's settings.
        QCOMPARE(port->lineState(), kConnected);
        QCOMPARE(link.lineSettings(), kConnected);
    }
};

}  // namespace

class TestPageExchange : public QObject {
    Q_OBJECT

  private slots:
    void readRequest_data() {
        QTest::addColumn<int>("pageNo");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("300") << 300 << QByteArray::fromHex("4552012C3A");
        QTest::newRow("0") << 0 << QByteArray::fromHex("4552000017");
        QTest::newRow("256") << 256 << QByteArray::fromHex("4552010016");
        QTest::newRow("511") << 511 << QByteArray::fromHex("455201FFE9");
    }
    void readRequest() {
        QFETCH(int, pageNo);
        QFETCH(QByteArray, request);
        Rig rig;
        std::array<std::uint8_t, kPageSize> buf{};
        rig.link.readPage(buf, pageNo);
        const auto writes = rig.eventsOf(Event::Write);
        QCOMPARE(writes.size(), std::size_t(1));
        QCOMPARE(bytesOf(writes[0].bytes), request);
    }

    void readReply_data() {
        QTest::addColumn<QByteArray>("stale");  // in the input before the request
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("delay");  // ms from the request to the reply
        QTest::addColumn<int>("result");
        const QByteArray data = page(0x10, 3);
        QTest::newRow("good, zero lead")
            << QByteArray() << withCheck(QByteArray(2, 0) + data) << 0 << 0;
        QTest::newRow("good, any lead")
            << QByteArray() << withCheck(QByteArray::fromHex("FF13") + data) << 0 << 0;
        QTest::newRow("good, lead OK") << QByteArray() << withCheck("OK" + data) << 0 << 0;
        QTest::newRow("good, 100 ms late")
            << QByteArray() << withCheck(QByteArray::fromHex("0102") + data) << 100 << 0;
        QTest::newRow("bad check")
            << QByteArray() << QByteArray(QByteArray(2, 0) + data).append(char(0x5A)) << 0 << 2;
        // Its XOR is 0, the buffer's stale zeros would pass too: the count decides.
        QTest::newRow("34 bytes") << QByteArray() << QByteArray(34, 0) << 0 << 2;
        // Left over from an earlier exchange: emptied before the request goes out.
        QTest::newRow("stale byte ahead")
            << QByteArray::fromHex("77") << withCheck(QByteArray(2, 0) + data) << 0 << 0;
        QTest::newRow("old reply ahead") << withCheck(QByteArray(2, 0) + page(0x80, 1))
                                         << withCheck(QByteArray(2, 0) + data) << 0 << 0;
        QTest::newRow("lead misses its deadline")
            << QByteArray() << withCheck(QByteArray(2, 0) + data) << 131 << 2;
    }
    void readReply() {
        QFETCH(QByteArray, stale);
        QFETCH(QByteArray, reply);
        QFETCH(int, delay);
        QFETCH(int, result);
        Rig rig;
        if (!stale.isEmpty()) rig.port->feed(vec(stale));
        rig.answer(5, reply, std::uint32_t(delay));
        std::array<std::uint8_t, kPageSize> buf{};
        QCOMPARE(int(rig.link.readPage(buf, 7)), result);
        if (result == int(PageResult::Ok))
            QCOMPARE(bytesOf(buf.data(), kPageSize), reply.mid(2, kPageSize));
        rig.checkDtrFramesExchange();
    }

    void readFromSilentController() {
        Rig rig;
        std::array<std::uint8_t, kPageSize> buf{};
        const auto t0 = rig.pacer.tickCount();
        QCOMPARE(rig.link.readPage(buf, 300), PageResult::Failed);
        // 10 ms of silence before the request, 5 ms of request, then
        // 130 + 580 + 115 ms of waiting.
        QCOMPARE(rig.eventsOf(Event::Write).front().time, t0 + 10);
        QCOMPARE(rig.pacer.tickCount() - t0, 840u);
        rig.checkDtrFramesExchange();
        QCOMPARE(rig.eventsOf(Event::Dtr).back().time, t0 + 840);
    }

    // How long the line must have been silent before a request goes out: a
    // few byte times before a page read, but as long as a read waits after an
    // exchange that failed, whose reply may still come; a page write always
    // waits the long silence and its pause.
    void silenceBeforeRequest_data() {
        QTest::addColumn<QString>("before");  // r, w: a read, a write that went through;
                                              // R, W: one that failed; x: page 512
        QTest::addColumn<bool>("reading");
        QTest::addColumn<int>("silence");  // ms from DTR on to the request
        QTest::newRow("read, the first on the link") << "" << true << 10;
        QTest::newRow("read after a read") << "r" << true << 10;
        QTest::newRow("read after a write") << "w" << true << 10;
        QTest::newRow("read after a failed read") << "R" << true << 115;
        QTest::newRow("read after a failed write") << "W" << true << 115;
        QTest::newRow("read after a failed read and a good one") << "Rr" << true << 10;
        QTest::newRow("read after a failure and a page out of range") << "Rx" << true << 115;
        QTest::newRow("write, the first on the link") << "" << false << 125;
        QTest::newRow("write after a write") << "w" << false << 125;
        QTest::newRow("write after a failed read") << "R" << false << 125;
    }
    void silenceBeforeRequest() {
        QFETCH(QString, before);
        QFETCH(bool, reading);
        QFETCH(int, silence);
        Rig rig;
        FakeBoard board(*rig.port);
        const QByteArray data = page(0x51, 7);
        std::array<std::uint8_t, kPageSize> buf{};
        for (const QChar step : before) {
            const bool failing = step.isUpper();
            if (step.toLower() == 'r') {
                board.silentReads[1] = failing ? 1 : 0;
                QCOMPARE(rig.link.readPage(buf, 1), failing ? PageResult::Failed : PageResult::Ok);
            } else if (step.toLower() == 'w') {
                board.silentWrites[2] = failing ? 1 : 0;
                QCOMPARE(rig.link.writePage(pageOf(data), 2),
                         failing ? PageResult::Failed : PageResult::Ok);
            } else {
                QCOMPARE(rig.link.readPage(buf, 512), PageResult::OutOfRange);
            }
        }
        rig.port->events.clear();
        QCOMPARE(rig.exchange(reading, 3, data), PageResult::Ok);
        const auto dtrOn = rig.eventsOf(Event::Dtr).front().time;
        QCOMPARE(int(rig.eventsOf(Event::Write).front().time - dtrOn), silence);
        rig.checkDtrFramesExchange();
    }

    void outOfRange_data() {
        QTest::addColumn<int>("pageNo");
        QTest::newRow("512") << 512;
        QTest::newRow("65535") << 65535;
        QTest::newRow("negative") << -1;
    }
    void outOfRange() {
        QFETCH(int, pageNo);
        Rig rig;
        const int readsBefore = rig.port->reads;
        std::array<std::uint8_t, kPageSize> buf{};
        std::fill(std::begin(buf), std::end(buf), 0xEE);
        const QByteArray data(kPageSize, 1);
        QCOMPARE(rig.link.readPage(buf, pageNo), PageResult::OutOfRange);
        QCOMPARE(rig.link.writePage(pageOf(data), pageNo), PageResult::OutOfRange);
        QVERIFY(rig.port->events.empty());  // no byte, no DTR
        QCOMPARE(rig.port->reads, readsBefore);
        QCOMPARE(rig.pacer.sleeps.size(), std::size_t(0));
        QCOMPARE(bytesOf(buf.data(), kPageSize), QByteArray(kPageSize, char(0xEE)));
        QCOMPARE(rig.port->lineState(), kConnected);
    }

    void writeRequest_data() {
        QTest::addColumn<int>("pageNo");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("check");
        QTest::newRow("page 0, zeros")
            << 0 << QByteArray(kPageSize, 0) << QByteArray::fromHex("45570000")
            << QByteArray::fromHex("12");
        QTest::newRow("page 511, FF")
            << 511 << QByteArray(kPageSize, char(0xFF)) << QByteArray::fromHex("455701FF")
            << QByteArray::fromHex("EC");
        QTest::newRow("page 300, 1 to 32")
            << 300 << page(1, 1) << QByteArray::fromHex("4557012C") << QByteArray::fromHex("1F");
    }
    void writeRequest() {
        QFETCH(int, pageNo);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, check);
        Rig rig;
        rig.answer(1, QByteArray::fromHex("4F4B04"));
        const QByteArray before = data;
        QCOMPARE(rig.link.writePage(pageOf(data), pageNo), PageResult::Ok);
        QCOMPARE(data, before);
        const auto writes = rig.eventsOf(Event::Write);
        QCOMPARE(writes.size(), std::size_t(3));
        QCOMPARE(bytesOf(writes[0].bytes), head);
        QCOMPARE(bytesOf(writes[1].bytes), data);
        QCOMPARE(bytesOf(writes[2].bytes), check);
        // Each write lasts at least a millisecond per byte.
        QVERIFY(writes[1].time - writes[0].time >= 4);
        QVERIFY(writes[2].time - writes[1].time >= 32);
        rig.checkDtrFramesExchange();
    }

    void writeRequestLeavesAfterSilence() {
        Rig rig;
        rig.answer(1, QByteArray::fromHex("4F4B04"));
        const QByteArray data(kPageSize, 0);
        rig.link.writePage(pageOf(data), 0);
        const auto dtrOn = rig.eventsOf(Event::Dtr).front().time;
        QVERIFY(rig.eventsOf(Event::Write).front().time >= dtrOn + 125);
    }

    void staleInputIsDrainedFirst_data() {
        QTest::addColumn<bool>("reading");
        QTest::addColumn<bool>("afterFailure");
        QTest::addColumn<int>("gap");   // ms between the stale bytes and more of them
        QTest::addColumn<int>("wait");  // ms from the last of them to the request
        QTest::newRow("page write") << false << false << 60 << 125;
        QTest::newRow("page read after a failure") << true << true << 60 << 115;
        QTest::newRow("page read, more two byte times later") << true << false << 5 << 10;
    }
    void staleInputIsDrainedFirst() {
        QFETCH(bool, reading);
        QFETCH(bool, afterFailure);
        QFETCH(int, gap);
        QFETCH(int, wait);
        Rig rig;
        if (afterFailure) rig.failARead();
        const auto t0 = rig.pacer.tickCount();
        rig.port->feed({0x4F, 0x4B, 0x04});  // an old reply must not pass for the new one
        rig.port->feed({0x99, 0x98}, t0 + std::uint32_t(gap));
        std::size_t unreadAtRequest = 99;
        std::uint32_t requestAt = 0;
        rig.port->onWrite = [&](const std::vector<std::uint8_t>&) {
            if (requestAt == 0) {
                unreadAtRequest = rig.port->unread();
                requestAt = rig.pacer.tickCount();
            }
        };
        QCOMPARE(rig.exchange(reading, 0), PageResult::Failed);  // nobody answers this time
        QCOMPARE(unreadAtRequest, std::size_t(0));
        QCOMPARE(requestAt, t0 + std::uint32_t(gap + wait));
        rig.checkDtrFramesExchange();
    }

    void writeReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << QByteArray::fromHex("4F4B04") << 0 << 0;
        QTest::newRow("OK, 140 ms late") << QByteArray::fromHex("4F4B04") << 140 << 0;
        QTest::newRow("OK, trailing byte") << QByteArray::fromHex("4F4B0400") << 0 << 0;
        QTest::newRow("wrong check") << QByteArray::fromHex("4F4B05") << 0 << 2;
        QTest::newRow("OK without check") << QByteArray::fromHex("4F4B") << 0 << 2;
        QTest::newRow("not OK, XOR 0") << QByteArray::fromHex("4F4C03") << 0 << 2;
        QTest::newRow("KO") << QByteArray::fromHex("4B4F04") << 0 << 2;
        QTest::newRow("zeros") << QByteArray(3, 0) << 0 << 2;
        QTest::newRow("silent") << QByteArray() << 0 << 2;
        QTest::newRow("too late") << QByteArray::fromHex("4F4B04") << 145 << 2;
    }
    void writeReply() {
        QFETCH(QByteArray, reply);
        QFETCH(int, delay);
        QFETCH(int, result);
        Rig rig;
        rig.answer(1, reply, std::uint32_t(delay));
        const QByteArray data = page(0x20, 1);
        QCOMPARE(int(rig.link.writePage(pageOf(data), 3)), result);
        rig.checkDtrFramesExchange();
    }

    // Input that never leaves the silence an exchange waits for: bytes closer
    // than four byte times before a read, closer than 115 ms before a write
    // or a read after a failure.
    void neverSilentLineGivesUp_data() {
        QTest::addColumn<bool>("reading");
        QTest::addColumn<bool>("afterFailure");
        QTest::addColumn<int>("every");  // ms between incoming bytes
        QTest::newRow("write, steady stream") << false << false << 1;
        QTest::newRow("write, byte every 50 ms") << false << false << 50;
        QTest::newRow("write, gaps of 100 ms") << false << false << 100;
        QTest::newRow("read, steady stream") << true << false << 1;
        QTest::newRow("read, byte every 5 ms") << true << false << 5;
        QTest::newRow("read, byte every 9 ms") << true << false << 9;
        QTest::newRow("read after a failure, byte every 50 ms") << true << true << 50;
        QTest::newRow("read after a failure, gaps of 100 ms") << true << true << 100;
    }
    void neverSilentLineGivesUp() {
        QFETCH(bool, reading);
        QFETCH(bool, afterFailure);
        QFETCH(int, every);
        Rig rig;
        if (afterFailure) rig.failARead();
        const auto t0 = rig.pacer.tickCount();
        for (std::uint32_t t = 0; t < 20000; t += std::uint32_t(every))
            rig.port->feed({0x55}, t0 + t);
        QCOMPARE(rig.exchange(reading, 0), PageResult::Failed);
        QVERIFY(rig.eventsOf(Event::Write).empty());
        QVERIFY(rig.pacer.tickCount() - t0 < 2000);
        const auto dtr = rig.eventsOf(Event::Dtr);
        QCOMPARE(dtr.size(), std::size_t(2));
        QVERIFY(dtr.front().level);
        QVERIFY(!dtr.back().level);
        QCOMPARE(rig.port->lineState(), kConnected);
    }

    void busyLineThatFallsSilentStillExchanges_data() {
        QTest::addColumn<bool>("reading");
        QTest::addColumn<bool>("afterFailure");
        QTest::addColumn<int>("every");  // ms between incoming bytes, for 800 ms
        QTest::addColumn<int>("wait");   // ms from the last of them to the request
        QTest::newRow("page write") << false << false << 100 << 125;
        QTest::newRow("page read after a failure") << true << true << 100 << 115;
        QTest::newRow("page read") << true << false << 5 << 10;
    }
    void busyLineThatFallsSilentStillExchanges() {
        QFETCH(bool, reading);
        QFETCH(bool, afterFailure);
        QFETCH(int, every);
        QFETCH(int, wait);
        Rig rig;
        if (afterFailure) rig.failARead();
        const auto t0 = rig.pacer.tickCount();
        for (std::uint32_t t = 0; t <= 800; t += std::uint32_t(every))
            rig.port->feed({0x55}, t0 + t);
        const QByteArray data = page(0x40, 3);
        if (reading)
            rig.answer(5, withCheck(QByteArray(2, 0) + data));
        else
            rig.answer(1, QByteArray::fromHex("4F4B04"));
        QCOMPARE(rig.exchange(reading, 0, data), PageResult::Ok);
        if (reading) QCOMPARE(bytesOf(rig.got.data(), kPageSize), data);
        QCOMPARE(rig.eventsOf(Event::Write).front().time, t0 + 800 + std::uint32_t(wait));
    }

    // A read that fails leaves the rest of its reply in the input, and the
    // download asks again, up to four times. The bytes of an earlier reply of
    // the same page keep its XOR at 0 however they are split, so only the
    // emptying before each request stops them being taken for the head of the
    // next reply. Every attempt must give the page or a failure, never the
    // page shifted.
    void retriedReadNeverShifts_data() {
        QTest::addColumn<QByteArray>("stale");    // in the input before the first attempt
        QTest::addColumn<int>("lateReplies");     // so many replies start 200 ms late
        QTest::addColumn<QByteArray>("afterOk");  // behind the "OK" of the page's write
        QTest::addColumn<int>("readOnAttempt");   // 0: all four attempts fail
        QTest::addColumn<int>("burst");  // replies come in bursts of so many bytes, 16 ms apart
        const QByteArray none;
        QTest::newRow("stale byte") << QByteArray::fromHex("77") << 0 << none << 1 << 0;
        QTest::newRow("stale zero byte") << QByteArray(1, 0) << 0 << none << 1 << 0;
        QTest::newRow("first reply late") << none << 1 << none << 2 << 0;
        QTest::newRow("three replies late") << none << 3 << none << 4 << 0;
        QTest::newRow("every reply late") << none << 4 << none << 0 << 0;
        QTest::newRow("stray byte after OK") << none << 0 << QByteArray::fromHex("A5") << 1 << 0;
        QTest::newRow("stray bytes after OK")
            << none << 0 << QByteArray::fromHex("A5A5A5") << 1 << 0;
        // The failed attempt takes 33 bytes, three bursts; the last two come
        // after 16 ms of silence, longer than four byte times.
        QTest::newRow("first reply late, in bursts") << none << 1 << none << 2 << 11;
        QTest::newRow("every reply late, in bursts") << none << 4 << none << 0 << 11;
        QTest::newRow("replies on time, in bursts") << none << 0 << none << 1 << 11;
    }
    void retriedReadNeverShifts() {
        QFETCH(QByteArray, stale);
        QFETCH(int, lateReplies);
        QFETCH(QByteArray, afterOk);
        QFETCH(int, readOnAttempt);
        QFETCH(int, burst);
        Rig rig;
        FakeBoard board(*rig.port);
        board.readReplyBurst = std::size_t(burst);
        const QByteArray data = page(0x31, 5);
        const int pageNo = 7;
        if (afterOk.isEmpty()) {
            std::copy(data.begin(), data.end(), board.eeprom.begin() + pageNo * kPageSize);
        } else {
            board.afterWriteReply = vec(afterOk);
            QCOMPARE(rig.link.writePage(pageOf(data), pageNo), PageResult::Ok);
        }
        if (!stale.isEmpty()) rig.port->feed(vec(stale));
        board.lateReads[pageNo] = lateReplies;

        int readOn = 0;
        for (int attempt = 1; attempt <= 4 && readOn == 0; ++attempt) {
            std::array<std::uint8_t, kPageSize> buf{};
            std::fill(std::begin(buf), std::end(buf), 0xEE);
            const PageResult result = rig.link.readPage(buf, pageNo);
            if (result == PageResult::Ok) {
                QCOMPARE(bytesOf(buf.data(), kPageSize), data);
                readOn = attempt;
            } else {
                QCOMPARE(result, PageResult::Failed);
            }
        }
        QCOMPARE(readOn, readOnAttempt);
        QCOMPARE(board.readRequests, std::vector<int>(std::size_t(readOn ? readOn : 4), pageNo));

        // Nothing of those replies is left to land in the next page's read.
        const QByteArray next = page(0x07, 11);
        std::copy(next.begin(), next.end(), board.eeprom.begin() + (pageNo + 1) * kPageSize);
        std::array<std::uint8_t, kPageSize> buf{};
        QCOMPARE(rig.link.readPage(buf, pageNo + 1), PageResult::Ok);
        QCOMPARE(bytesOf(buf.data(), kPageSize), next);
    }
};

QTEST_GUILESS_MAIN(TestPageExchange)
#include "test_page_exchange.moc"
