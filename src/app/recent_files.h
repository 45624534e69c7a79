#pragma once

#include <QSettings>
#include <QStringList>
#include <functional>
#include <memory>

namespace velmora {

// Opens the settings the program keeps between runs; tests give their own.
using SettingsOpener = std::function<std::unique_ptr<QSettings>()>;

// The files opened or saved last, most recent first, each once, kept in the
// user's settings so that the next start offers them too.
class RecentFiles {
  public:
    static constexpr int kMaxCount = 8;

    explicit RecentFiles(SettingsOpener openSettings);

    const QStringList& paths() const { return paths_; }
    // `path` goes first; the oldest beyond kMaxCount goes.
    void add(const QString& path);
    void remove(const QString& path);

  private:
    void store();

    SettingsOpener openSettings_;
    QStringList paths_;
};

}  // namespace velmora
