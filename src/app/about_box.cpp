/*
 * Builds the about dialog by hand at a fixed size, with each widget placed at absolute pixel
 * positions through place(). The OK button accepts the dialog, and the text area is drawn on the
 * window's own background, so it reads as text rather than as an edit field. retranslate fills in
 * the title and the text, with the version number put in for %1. It runs once at the end of
 * construction and again on every LanguageChange event, so the dialog follows a language switch
 * while it exists.
 */
#include "app/about_box.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/widgets/pictures.h"
#include "app/widgets/placement.h"
#include "core/version.h"

namespace velmora {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The size is fixed because every place() call below uses absolute coordinates that only fit a
    // 310 by 187 client area.
    setFixedSize(310, 187);
    move(249, 173);
    setAutoFillBackground(true);

    okButton = place(new QPushButton(QStringLiteral("OK"), this), 112, 156, 81, 25);
    okButton->setObjectName(QStringLiteral("aboutOkButton"));
    okButton->setDefault(true);
    // accept closes the dialog with an accepted result, so OK, Enter (through setDefault) and the
    // close button all just end it.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    aboutText = place(new QPlainTextEdit(this), 64, 8, 241, 145);
    aboutText->setObjectName(QStringLiteral("aboutText"));
    aboutText->setFrameShape(QFrame::NoFrame);
    // Eleven 13-pixel lines take 143 of the 145 pixels: they fit, with no
    // scroll bar, only without the text area's usual 4-pixel margin.
    aboutText->document()->setDocumentMargin(0);
    aboutText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    aboutText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Together with the viewport not filling itself, this lets the dialog's window colour show
    // through instead of the usual white edit background.
    aboutText->setBackgroundRole(QPalette::Window);
    aboutText->viewport()->setAutoFillBackground(false);

    iconLabel = place(new QLabel(this), 16, 16, 32, 32);
    iconLabel->setObjectName(QStringLiteral("aboutIcon"));
    iconLabel->setPixmap(programIcon());

    setTabOrder(okButton, aboutText);
    // This must come after aboutText is created, because retranslate writes into it.
    retranslate();
}

void AboutBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    // Passing every event on to the base class keeps Qt's own handling of the other change events.
    QDialog::changeEvent(event);
}

void AboutBox::retranslate() {
    setWindowTitle(tr("O programie"));
    // The version is put in after translation, so a translated text must keep the %1 placeholder.
    aboutText->setPlainText(tr("Program obsługi Velmora\n"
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
}

}  // namespace velmora
