/*
 * Runs the simulator for a test through one QProcess: start() launches it, waits for it to come up
 * and takes the first line of its stdout as the device path, while stop() ends it with SIGTERM and
 * falls back to SIGKILL. kill() acts on the saved process id alone, and logEvents() reads a --log
 * file separately.
 */
#include "support/sim_process.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>

namespace velmora::test {

namespace {
// The start wait and the wait for the first line each get this much, so start() can take up to
// twice it.
constexpr int kStartMs = 10000;
constexpr int kStopMs = 5000;
}  // namespace

SimProcess::~SimProcess() {
    if (running()) stop();
}

QString SimProcess::program() {
    const QString fromEnv = QProcessEnvironment::systemEnvironment().value("VELMORA_SIM");
    if (!fromEnv.isEmpty()) return fromEnv;
    return QStringLiteral("velmora-sim");
}

QStringList SimProcess::logEvents(const QString& path) {
    QStringList events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return events;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype space = line.indexOf(' ');
        // A line such as "12.5 read page=3" yields "read page=3"; a line with no space after its
        // first character is dropped.
        if (space > 0) events << line.mid(space + 1);
    }
    return events;
}

bool SimProcess::start(const QStringList& args) {
    // Stopping a running simulator first, then clearing the old path and error, keeps both from
    // describing an earlier run.
    if (running()) stop();
    device_.clear();
    error_.clear();
    // Its complaints belong in the test's output; its stdout carries the path.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes must not leave boards running behind it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(program(), args);
    if (!process_.waitForStarted(kStartMs)) {
        error_ = "cannot start " + program() + ": " + process_.errorString();
        return false;
    }
    // One deadline over all reads, so output arriving in partial chunks cannot stretch the wait
    // past it.
    const QDeadlineTimer deadline(kStartMs);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(int(deadline.remainingTime()))) {
            error_ = program() + " printed no device path";
            stop();
            return false;
        }
    }
    // Saved for kill(), which sends its signal without touching QProcess.
    pid_ = process_.processId();
    device_ = QString::fromLocal8Bit(process_.readLine()).trimmed().toStdString();
    if (device_.empty()) {
        error_ = program() + " printed an empty device path";
        stop();
        return false;
    }
    return true;
}

void SimProcess::kill() {
    // QProcess belongs to the thread that started it; a plain signal does not.
    if (pid_ > 0) ::kill(pid_t(pid_), SIGKILL);
}

bool SimProcess::stop() {
    if (!running()) return false;
    process_.terminate();
    // A run that needed SIGKILL counts as unclean, whatever its exit code.
    if (!process_.waitForFinished(kStopMs)) {
        process_.kill();
        process_.waitForFinished(kStopMs);
        return false;
    }
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

}  // namespace velmora::test
