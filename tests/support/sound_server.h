// A PulseAudio daemon of the test's own, with one null sink, so that sound
// plays (and can be captured from the sink's monitor) without a sound card
// and without touching the user's own sound server.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

class SoundServer {
  public:
    static constexpr const char* kSinkName = "velmora_null";

    // Starts the daemon and points this process at it (PULSE_SERVER), which
    // must happen before the first use of QMediaDevices. Check ok().
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool ok() const { return ok_; }
    QString error() const { return error_; }
    // "unix:/tmp/.../native", as PULSE_SERVER takes it.
    QString address() const;
    // The source that hears what the null sink plays.
    static QString monitorSource() { return QString::fromLatin1(kSinkName) + ".monitor"; }

    // pulseaudio is installed.
    static bool available();
    // Points this process at a server that is not there: no device at all.
    static void pointNowhere();

  private:
    QTemporaryDir dir_;
    QProcess daemon_;
    bool ok_ = false;
    QString error_;
};

}  // namespace velmora::test
