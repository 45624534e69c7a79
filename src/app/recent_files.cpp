/*
 * Keeps at most kMaxCount paths, most recent first, and writes the whole list back under one
 * settings key after every change. The settings are opened again through the opener for each load
 * and each store.
 */
#include "app/recent_files.h"

#include <QFileInfo>
#include <utility>

namespace velmora {

namespace {
const QString kSettingsKey = QStringLiteral("recentFiles");

// The same file named two ways is listed once.
QString canonical(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}
}  // namespace

RecentFiles::RecentFiles(SettingsOpener openSettings) : openSettings_(std::move(openSettings)) {
    // Loading drops empty and repeated entries and stops at kMaxCount; stored paths are taken as
    // they are, not made absolute.
    for (const QString& path : openSettings_()->value(kSettingsKey).toStringList())
        if (!path.isEmpty() && !paths_.contains(path) && paths_.size() < kMaxCount) paths_ << path;
}

void RecentFiles::add(const QString& path) {
    const QString name = canonical(path);
    // Removing first moves a known path to the front instead of listing it twice.
    paths_.removeAll(name);
    paths_.prepend(name);
    while (paths_.size() > kMaxCount) paths_.removeLast();
    store();
}

void RecentFiles::remove(const QString& path) {
    if (paths_.removeAll(canonical(path)) > 0) store();
}

void RecentFiles::store() {
    openSettings_()->setValue(kSettingsKey, paths_);
}

}  // namespace velmora
