/*
 * Start-up helpers: finding and installing Qt's own Polish catalogue, ignoring the two signals a
 * failing write can raise, and building the window icon from two bundled sizes.
 */
#include "app/application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>

namespace velmora {

QString qtTranslationsDirectory() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QTranslator* loadQtTranslations(const QString& directory) {
    // The translator's parent is the application, so an installed one lives as long as the
    // application does; one that fails to load is deleted at once and null is returned.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Qt looks for a file named like qtbase_pl.qm, made from the name, the prefix and the Polish
    // locale, in the given directory.
    if (!translator->load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          directory)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

bool installQtTranslations(const QString& directory) {
    return loadQtTranslations(directory) != nullptr;
}

void ignoreWriteSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

QIcon programWindowIcon() {
    QIcon icon;
    // With two sizes, Qt picks the nearer one for the title bar and for the task bar.
    icon.addFile(QStringLiteral(":/icons/velmora-48.png"));
    icon.addFile(QStringLiteral(":/icons/velmora-256.png"));
    return icon;
}

}  // namespace velmora
