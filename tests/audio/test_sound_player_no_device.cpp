// The sound output where there is no sound server at all. Qt keeps the
// devices it found for the whole process, hence an executable of its own.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "audio/sound_player.h"
#include "audio/wave_file.h"
#include "support/sound_server.h"

using namespace velmora;
using namespace velmora::test;

class TestSoundPlayerNoDevice : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { SoundServer::pointNowhere(); }

    // The show plays silent: start() is false and says so once a start.
    void noDeviceIsSaidOncePerStart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeWave(path, 48000, 2, tone(48000, 2, 500)));
        SoundPlayer player;
        QSignalSpy noDevice(&player, &SoundPlayer::noDevice);
        player.setSound(path, 0);
        QVERIFY(!player.start(0));
        QCOMPARE(noDevice.count(), 1);
        QVERIFY(!player.heardMs());
        QVERIFY(!player.start(200));
        QCOMPARE(noDevice.count(), 2);
        player.stop();
        QVERIFY(!player.heardMs());
    }
};

QTEST_GUILESS_MAIN(TestSoundPlayerNoDevice)
#include "test_sound_player_no_device.moc"
