#include "support/sound_server.h"

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstring>

namespace velmora::test {

namespace {

// Something listens on the socket at `path`.
bool answers(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    if (std::size_t(name.size()) >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

bool SoundServer::available() {
    return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty();
}

void SoundServer::pointNowhere() {
    static QTemporaryDir nowhere;
    // A named server is never spawned: the client finds nothing there.
    qputenv("PULSE_SERVER", ("unix:" + nowhere.path() + "/none").toLocal8Bit());
}

QString SoundServer::address() const {
    return "unix:" + dir_.path() + "/native";
}

SoundServer::SoundServer() {
    if (!available()) {
        error_ = QStringLiteral("pulseaudio is not installed");
        return;
    }
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString path = dir_.path();
    // Its home, runtime and state in the temporary folder: nothing of the
    // user's configuration is read and nothing is left behind. As root it
    // only warns (it would rather run as a system daemon, which is not
    // wanted here: that one refuses modules loaded on the command line and
    // serves the whole machine).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", path);
    env.insert("XDG_RUNTIME_DIR", path);
    env.insert("XDG_CONFIG_HOME", path + "/config");
    env.insert("XDG_STATE_HOME", path + "/state");
    env.insert("PULSE_RUNTIME_PATH", path + "/runtime");
    env.insert("PULSE_STATE_PATH", path + "/state");
    env.remove("PULSE_SERVER");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    daemon_.setProcessEnvironment(env);
    daemon_.setStandardOutputFile(QProcess::nullDevice());
    daemon_.setStandardErrorFile(path + "/daemon.log");
    // A test or benchmark that is killed takes its server with it.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start(QStringLiteral("pulseaudio"),
                  {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--disallow-module-loading=no", "--log-target=stderr", "-L",
                   "module-native-protocol-unix socket=" + path + "/native auth-anonymous=1", "-L",
                   QStringLiteral("module-null-sink sink_name=%1 rate=48000").arg(kSinkName)});
    if (!daemon_.waitForStarted(5000)) {
        error_ = "pulseaudio did not start: " + daemon_.errorString();
        return;
    }
    // It listens once its modules are loaded, the null sink last: a client
    // that gets through finds the sink.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (daemon_.state() != QProcess::Running) {
            error_ = QStringLiteral("pulseaudio stopped at once; see ") + path + "/daemon.log";
            return;
        }
        if (answers(path + "/native")) {
            // The null sink is loaded after the socket's module.
            QThread::msleep(100);
            qputenv("PULSE_SERVER", address().toLocal8Bit());
            ok_ = true;
            return;
        }
        QThread::msleep(50);
    }
    error_ = QStringLiteral("pulseaudio did not answer within 10 s");
}

SoundServer::~SoundServer() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

}  // namespace velmora::test
