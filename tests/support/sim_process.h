#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace velmora::test {

// One velmora-sim run for a test: started with the given arguments, its
// pseudo-terminal path taken from the first line it prints, stopped (SIGTERM,
// then SIGKILL if it hangs) when the object goes away.
class SimProcess {
  public:
    SimProcess() = default;
    explicit SimProcess(const QStringList& args) { start(args); }
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The simulator to run: $VELMORA_SIM, else "velmora-sim" from PATH.
    static QString program();

    // The events of a --log file in order, each without its time stamp
    // ("frame 4B CB ... v=150,...", "read page=3", ...).
    static QStringList logEvents(const QString& path);

    // False, with errorString(), when the simulator does not come up.
    bool start(const QStringList& args);
    // Sends SIGTERM and waits; true when it exited cleanly with status 0.
    bool stop();
    // Kills it at once (SIGKILL), as a board that loses power or a cable
    // pulled out: its end of the line hangs up. Safe from any thread.
    void kill();

    bool running() const { return process_.state() != QProcess::NotRunning; }
    const std::string& device() const { return device_; }
    // The simulator's process id while it runs (0 before).
    qint64 processId() const { return pid_; }
    const QString& errorString() const { return error_; }

  private:
    QProcess process_;
    qint64 pid_ = 0;
    std::string device_;
    QString error_;
};

}  // namespace velmora::test
