#include "app/application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QTranslator>

namespace velmora {

QString qtTranslationsDirectory() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtTranslations(const QString& directory) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          directory)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QIcon programWindowIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/velmora-48.png"));
    icon.addFile(QStringLiteral(":/icons/velmora-256.png"));
    return icon;
}

QFont windowFont() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("DejaVu Sans Condensed")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

void applyApplicationLook() {
    // Application-wide, so that menus, the About box and message boxes, which
    // are windows of their own, look like the main window.
    QApplication::setFont(windowFont());
    QPalette palette = QApplication::palette();
    const QColor face(0xD4, 0xD0, 0xC8);  // the classic button face
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    QApplication::setPalette(palette);
}

}  // namespace velmora
