// The window's boxes and look: the error box, the About box, the look that
// menus and message boxes share with the window, the icon, Qt's own texts.
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include "app/about_box.h"
#include "app/application_setup.h"
#include "app_fixture.h"

using namespace velmora;
using namespace velmora::test;

// Each slot builds what it checks, so no test depends on another; init runs before every one of
// them.
class WindowBoxesTest : public QObject {
    Q_OBJECT

  private slots:
    // Sets English as the default locale, so each test starts from the same locale whatever the
    // machine's own setting is.
    void init() { QLocale::setDefault(QLocale(QLocale::English)); }

    // A full stop is added only after a letter or a digit, including a Polish letter; a text
    // ending in ".", ")" or a quote, and the empty text, stay exactly as given.
    void errorBoxEndsWithAFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "'x' is not a valid integer value"
                                << "'x' is not a valid integer value.";
        QTest::newRow("digit") << "Error 5"
                               << "Error 5.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("closing paren") << "Failed (read)"
                                       << "Failed (read)";
        QTest::newRow("quote") << "Bad 'x'"
                               << "Bad 'x'";
        QTest::newRow("Polish letter") << "Błąd zapisu"
                                       << "Błąd zapisu.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void errorBoxEndsWithAFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    // runGuarded catches the CommandError thrown inside it and shows one error box titled
    // "Velmora", with an OK button and the message ended by a full stop.
    void escapedErrorShowsErrorBox() {
        WindowFixture f;
        MainWindow& w = *f.window;
        w.runGuarded([] { throw CommandError("'abc' is not a valid integer value"); });
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Velmora"));
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("'abc' is not a valid integer value."));
        QVERIFY(f.dialogs.messages[0].icon == DialogService::Icon::Error);
        QVERIFY(f.dialogs.messages[0].buttons == DialogService::Buttons::Ok);
    }

    void aboutBox() {
        WindowFixture f;
        MainWindow& w = *f.window;
        QDialog* shown = nullptr;
        // The fake records the dialog it is given instead of running it, so both calls can be
        // counted and compared with the box the window keeps.
        f.dialogs.onExec = [&](QDialog& d) { shown = &d; };
        w.showAbout();
        w.showAbout();
        QCOMPARE(f.dialogs.dialogsShown, 2);
        // Both calls show the same AboutBox, the one the window holds.
        QCOMPARE(shown, static_cast<QDialog*>(&w.aboutBox()));
        AboutBox& box = w.aboutBox();
        QCOMPARE(box.windowTitle(), QStringLiteral("O programie"));
        QCOMPARE(box.size(), QSize(310, 187));
        QCOMPARE(box.okButton->geometry(), QRect(112, 156, 81, 25));
        QCOMPARE(box.okButton->text(), QStringLiteral("OK"));
        const QStringList lines = box.aboutText->toPlainText().split(QLatin1Char('\n'));
        // The About text has eleven lines, exactly one of them blank.
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], QStringLiteral("Program obsługi Velmora"));
        QCOMPARE(lines[1], QStringLiteral("wersja:       1.01"));
        QCOMPARE(lines.count(QString()), 1);
    }

    void aboutTextFitsWithoutScrolling() {
        WindowFixture f;
        AboutBox& box = f.window->aboutBox();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // A maximum of 0 means the scroll bar has no range, and the cursor at the end of the text
        // must lie inside the viewport.
        QCOMPARE(box.aboutText->verticalScrollBar()->maximum(), 0);
        QTextCursor end(box.aboutText->document());
        end.movePosition(QTextCursor::End);
        QVERIFY(box.aboutText->cursorRect(end).bottom() < box.aboutText->viewport()->height());
        box.hide();
    }

    void windowsOfTheirOwnLookLikeTheMainWindow() {
        // Menus, the About box and message boxes are windows of their own,
        // which inherit nothing from the main window.
        WindowFixture f;
        MainWindow& w = *f.window;
        QMessageBox message(&w);
        // Each of these windows must carry the main window's font family at 11 pixels and the same
        // window background colour.
        const std::vector<QWidget*> windows{w.menus().fileMenu, w.menus().editMenu,
                                            w.menus().popupMenu, &w.aboutBox(), &message};
        for (QWidget* other : windows) {
            QCOMPARE(other->font().pixelSize(), 11);
            QCOMPARE(other->font().family(), w.font().family());
            QCOMPARE(other->palette().color(QPalette::Window), QColor(0xD4, 0xD0, 0xC8));
        }
    }

    void theProgramHasItsIcon() {
        const QIcon icon = programWindowIcon();
        QVERIFY(!icon.isNull());
        // The icon has exactly two sizes, 48 and 256 pixels.
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(48, 48), QSize(256, 256)}));
    }

    void qtsOwnTextsArePolish() {
        // Without the catalogue the program still runs, in Qt's English.
        QVERIFY(!installQtTranslations(QStringLiteral("/nonexistent")));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        // If loading fails, the message names the directory that was searched.
        QVERIFY2(installQtTranslations(), qPrintable(qtTranslationsDirectory()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Otwórz"));
    }
};

QTEST_MAIN(WindowBoxesTest)
#include "test_window_boxes.moc"
