#include "app/about_box.h"

#include "core/version.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmora {

QPixmap programIcon() {
    // A servo seen from above: a dark body, a white horn on its spindle.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.fillRect(4, 9, 24, 14, QColor(0, 0, 128));
    p.fillRect(1, 13, 3, 6, QColor(0, 0, 128));
    p.fillRect(28, 13, 3, 6, QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 0));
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

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("O programie"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(310, 187);
    move(249, 173);
    setAutoFillBackground(true);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(112, 156, 81, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(64, 8, 241, 145);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Eleven 13-pixel lines take 143 of the 145 pixels: they fit, with no
    // scroll bar, only without the text area's usual 4-pixel margin.
    Memo1->document()->setDocumentMargin(0);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setBackgroundRole(QPalette::Window);
    Memo1->viewport()->setAutoFillBackground(false);
    Memo1->setPlainText(
        QStringLiteral("Program obsługi Velmora\n"
                       "wersja:       %1\n"
                       "Projekt Velmora\n"
                       "Sterownik 8 serwomechanizmów\n"
                       "\n"
                       "Zgłoszenia błędów i pytania:\n"
                       "lista zgłoszeń projektu Velmora\n"
                       "Dokumentacja: plik README\n"
                       "Wirtualny sterownik: velmora-sim\n"
                       "Licencja: zob. repozytorium\n"
                       "Dziękujemy za korzystanie!")
            .arg(QLatin1String(kVersion)));

    Image1 = new QLabel(this);
    Image1->setGeometry(16, 16, 32, 32);
    Image1->setPixmap(programIcon());

    setTabOrder(Button1, Memo1);
}

}  // namespace velmora
