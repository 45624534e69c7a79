// The sound output against a private PulseAudio server with a null sink. No
// assertion here times the device: only where heard time starts, that it
// moves, and when there is none.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "audio/sound_player.h"
#include "audio/wave_file.h"
#include "support/sound_server.h"

using namespace velmora;
using namespace velmora::test;

class TestSoundPlayer : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<SoundServer> server_;
    QTemporaryDir dir_;

    QString wave(const QString& name, int rate, int channels, int ms) {
        const QString path = dir_.filePath(name);
        if (!writeWave(path, rate, channels, tone(rate, channels, ms))) return {};
        return path;
    }

  private slots:
    void initTestCase() {
        // Before anything asks Qt for a device.
        if (!SoundServer::available()) QSKIP("pulseaudio is not installed");
        server_ = std::make_unique<SoundServer>();
        QVERIFY2(server_->ok(), qPrintable(server_->error()));
    }

    // Heard time starts near where the show starts and moves on, whatever
    // the file's rate and channels (six mixed down to two).
    void heardTimeStartsNearFromAndMoves_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<qint64>("fromMs");
        QTest::newRow("from the start") << 48000 << 2 << qint64(0) << qint64(0);
        QTest::newRow("from the middle, 44.1 kHz mono") << 44100 << 1 << qint64(0) << qint64(1500);
        QTest::newRow("start cut off, six channels") << 22050 << 6 << qint64(-1000) << qint64(0);
        QTest::newRow("after a late start") << 48000 << 2 << qint64(500) << qint64(2000);
    }
    void heardTimeStartsNearFromAndMoves() {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(qint64, offsetMs);
        QFETCH(qint64, fromMs);
        const QString path = wave(QStringLiteral("tone.wav"), rate, channels, 4000);
        QVERIFY(!path.isEmpty());
        SoundPlayer player;
        QSignalSpy noDevice(&player, &SoundPlayer::noDevice);
        player.setSound(path, offsetMs);
        QVERIFY(player.start(fromMs));
        QTRY_VERIFY_WITH_TIMEOUT(player.heardMs().has_value(), 5000);
        const std::int64_t first = *player.heardMs();
        QVERIFY2(first >= fromMs - 50 && first <= fromMs + 1000,
                 qPrintable(QString::number(first)));
        QTRY_VERIFY_WITH_TIMEOUT(player.heardMs().value_or(first) >= first + 300, 5000);
        QCOMPARE(noDevice.count(), 0);
        player.stop();
        QVERIFY(!player.heardMs());
    }

    // A sound that begins later in the show: silence plays until it does,
    // so heard time runs through the gap and the file to its end, then
    // there is none. Without the silence the device would run dry 300 ms
    // short of the end and heard time would stand still there.
    // The sound set where it plays, or set and then moved there (its stream
    // kept): silence until it begins, nothing heard after its end.
    void silenceBeforeTheSoundThenItsEnd_data() {
        QTest::addColumn<qint64>("firstOffsetMs");
        QTest::addColumn<qint64>("offsetMs");
        QTest::newRow("set there") << qint64(300) << qint64(300);
        QTest::newRow("moved there") << qint64(0) << qint64(800);
    }
    void silenceBeforeTheSoundThenItsEnd() {
        QFETCH(qint64, firstOffsetMs);
        QFETCH(qint64, offsetMs);
        const QString path = wave(QStringLiteral("short.wav"), 48000, 2, 400);
        SoundPlayer player;
        player.setSound(path, firstOffsetMs);
        player.setSound(path, offsetMs);
        QVERIFY(player.start(0));
        std::int64_t last = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto heard = player.heardMs();
                if (heard) last = *heard;
                return !heard && last >= 0;
            }(),
            8000);
        QVERIFY2(last > offsetMs && last < offsetMs + 400, qPrintable(QString::number(last)));
    }

    // Nothing to hear: no path, a start past the sound's end, a file that
    // is not a sound.
    void nothingToHear() {
        SoundPlayer player;
        QSignalSpy noDevice(&player, &SoundPlayer::noDevice);
        QVERIFY(!player.start(0));
        player.setSound(wave(QStringLiteral("second.wav"), 48000, 2, 1000), 0);
        QVERIFY(player.start(5000));
        QTest::qWait(300);
        QVERIFY(!player.heardMs());
        const QString notSound = dir_.filePath(QStringLiteral("text.wav"));
        QFile file(notSound);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no sound here");
        file.close();
        player.setSound(notSound, 0);
        QVERIFY(!player.start(0));
        QCOMPARE(noDevice.count(), 0);
    }

    // A restart while playing starts afresh at the new time.
    void restartMovesTheHeardTime() {
        SoundPlayer player;
        player.setSound(wave(QStringLiteral("long.wav"), 48000, 2, 6000), 0);
        QVERIFY(player.start(3000));
        QTRY_VERIFY_WITH_TIMEOUT(player.heardMs().has_value(), 5000);
        QVERIFY(*player.heardMs() >= 2950);
        QVERIFY(player.start(0));
        const auto heard = player.heardMs();
        QVERIFY(!heard || *heard < 1500);
        QTRY_VERIFY_WITH_TIMEOUT(player.heardMs().has_value(), 5000);
        QVERIFY(*player.heardMs() < 1500);
    }
};

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "test_sound_player.moc"
