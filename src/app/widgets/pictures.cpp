/*
 * Paints the transport pictures and the program icon with QPainter into transparent pixmaps.
 * pictureIcon draws each picture twice: in colour for the Normal mode, and in a single grey for
 * the Disabled mode. A disabled button therefore shows its picture greyed.
 */
#include "app/widgets/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

QPixmap drawPicture(Picture picture, bool grey) {
    QPixmap pixmap(15, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue = grey ? QColor(128, 128, 128) : QColor(0, 0, 160);
    const QColor green = grey ? QColor(128, 128, 128) : QColor(0, 150, 0);
    const QColor red = grey ? QColor(128, 128, 128) : QColor(210, 0, 0);
    // With no pen, every fill, the Record circle included, has no outline.
    p.setPen(Qt::NoPen);
    // Draws a triangle 5 pixels wide and 9 tall, centred at height 7.5. With right set, it points
    // right from its base at x; otherwise it points left from its tip at x, so triangle(4, false)
    // spans x 4 to 9.
    auto triangle = [&](double x, bool right, const QColor& c) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 3);
            path.lineTo(x + 5, 7.5);
            path.lineTo(x, 12);
        } else {
            path.moveTo(x + 5, 3);
            path.lineTo(x, 7.5);
            path.lineTo(x + 5, 12);
        }
        path.closeSubpath();
        p.fillPath(path, c);
    };
    switch (picture) {
        case Picture::Play: {
            QPainterPath path;
            path.moveTo(3, 1);
            path.lineTo(13, 7.5);
            path.lineTo(3, 14);
            path.closeSubpath();
            p.fillPath(path, green);
            break;
        }
        case Picture::Stop:
            p.fillRect(QRectF(3, 3, 9, 9), blue);
            break;
        // The bar ends at x 4, where the first triangle's tip starts. End mirrors this, with
        // triangles from 1 and 6 and a bar from 11.
        case Picture::Begin:
            p.fillRect(QRectF(2, 3, 2, 9), blue);
            triangle(4, false, blue);
            triangle(9, false, blue);
            break;
        case Picture::End:
            triangle(1, true, blue);
            triangle(6, true, blue);
            p.fillRect(QRectF(11, 3, 2, 9), blue);
            break;
        case Picture::Record:
            p.setBrush(red);
            p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
            break;
    }
    return pixmap;
}

}  // namespace

QIcon pictureIcon(Picture picture) {
    QIcon icon;
    icon.addPixmap(drawPicture(picture, false), QIcon::Normal);
    icon.addPixmap(drawPicture(picture, true), QIcon::Disabled);
    return icon;
}

QPixmap programIcon() {
    // A servo seen from above: a dark body, a white horn on its spindle.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.fillRect(4, 9, 24, 14, QColor(0, 0, 128));
    p.fillRect(1, 13, 3, 6, QColor(0, 0, 128));
    p.fillRect(28, 13, 3, 6, QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 0));
    // The horn and both dots are drawn by brush alone; the pen is set again only to colour the
    // letter.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(11, 16), 5, 5);
    p.setBrush(Qt::white);
    p.drawRect(9, 4, 4, 12);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QPoint(11, 16), 2, 2);
    p.setPen(QColor(0, 255, 255));
    p.drawText(QRect(17, 11, 11, 10), Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

}  // namespace velmora
