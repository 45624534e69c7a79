#include "look/program_look.h"

#include <QApplication>
#include <QPalette>

namespace velmora {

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
