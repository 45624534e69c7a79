// The window in Polish and in English: the switch in "Plik" changes every
// text at once, state-made texts included, the choice is remembered, and the
// start is Polish unless English was chosen or asked for, whatever the locale.
#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "app/about_box.h"
#include "app/language.h"
#include "app_fixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// What the user reads on one control, by a name of this test's table.
QString shown(WindowFixture& f, const QString& control) {
    // Each name from the data table is looked up here, so the table stays plain strings.
    MainWindow& w = *f.window;
    if (control == QLatin1String("title")) return w.windowTitle();
    if (control == QLatin1String("fileMenu")) return w.menus().fileMenu->title();
    if (control == QLatin1String("openAction")) return w.menus().openAction->text();
    if (control == QLatin1String("undoAction")) return w.menus().undoAction->text();
    if (control == QLatin1String("popupUndoAction")) return w.menus().popupUndoAction->text();
    if (control == QLatin1String("popupDeleteAllAction"))
        return w.menus().popupDeleteAllAction->text();
    if (control == QLatin1String("connectButton")) return button(w, "connectButton")->text();
    if (control == QLatin1String("recorderToggleButton"))
        return button(w, "recorderToggleButton")->text();
    if (control == QLatin1String("recorderPanel")) return w.recorderPanel().title();
    if (control == QLatin1String("recordCountLabel"))
        return w.findChild<QLabel*>(QStringLiteral("recordCountLabel"))->text();
    if (control == QLatin1String("clockLabel")) return clockLabel(w)->text();
    if (control == QLatin1String("aboutBox")) return w.aboutBox().windowTitle();
    if (control == QLatin1String("emptyListBox")) {
        // A message box's text, as the window hands it to the dialogs.
        f.dialogs.messages.clear();
        // The row undoes the only record first, so saving an empty list only shows the message
        // box.
        w.saveSequenceAs();
        return f.dialogs.messages.at(0).caption + QLatin1Char('|') + f.dialogs.messages.at(0).text;
    }
    // An unknown name returns a marker that no expected text matches, so a misspelt row fails
    // instead of passing.
    return QStringLiteral("(no such control)");
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir settingsDir_;

  private slots:
    void initTestCase() {
        // The user's own settings are never read or written here.
        QVERIFY(settingsDir_.isValid());
        // Native user-scope settings go to the temporary folder; the organisation and application
        // names set next decide the path a plain QSettings() uses under it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
        QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    }
    void init() {
        // Each test starts with nothing remembered and with Polish, whatever the test before it
        // left.
        QSettings().clear();
        setProgramLanguage(Language::Polish);
    }
    // Resetting here keeps an English switch from a failed test out of the following ones.
    void cleanup() { setProgramLanguage(Language::Polish); }

    void captionsFollowTheSwitch_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<QString>("english");
        // The leading asterisk appears because the test adds a record first; the fresh window in
        // startLanguage shows the title without it.
        QTest::newRow("window title") << "title"
                                      << "*Program obsługi Velmora"
                                      << "*Velmora Control Program";
        QTest::newRow("menu title") << "fileMenu"
                                    << "Plik"
                                    << "File";
        QTest::newRow("menu item") << "openAction"
                                   << "&Otwórz"
                                   << "&Open";
        QTest::newRow("undo names its step") << "undoAction"
                                             << "Cofnij: Nowy rekord"
                                             << "Undo: New record";
        // Deliberate English in both languages.
        QTest::newRow("pop-up undo") << "popupUndoAction"
                                     << "Undo: New part"
                                     << "Undo: New part";
        QTest::newRow("pop-up Deleta All") << "popupDeleteAllAction"
                                           << "Deleta All"
                                           << "Deleta All";
        QTest::newRow("button") << "connectButton"
                                << "Połącz"
                                << "Connect";
        QTest::newRow("button whose caption is state") << "recorderToggleButton"
                                                       << "Pokaż rejestrator"
                                                       << "Show recorder";
        QTest::newRow("panel") << "recorderPanel"
                               << "Rejestrator ruchów"
                               << "Motion recorder";
        QTest::newRow("label") << "recordCountLabel"
                               << "Recordy"
                               << "Records";
        // The clock is read before any refresh, so its caption is the static text, not a time.
        QTest::newRow("clock before its first refresh") << "clockLabel"
                                                        << "Zegar"
                                                        << "Clock";
        QTest::newRow("About box") << "aboutBox"
                                   << "O programie"
                                   << "About";
        QTest::newRow("message box") << "emptyListBox"
                                     << "Komunikat|Lista jest pusta."
                                     << "Message|The list is empty.";
    }
    void captionsFollowTheSwitch() {
        QFETCH(QString, control);
        QFETCH(QString, polish);
        QFETCH(QString, english);
        WindowFixture f;
        MainWindow& w = *f.window;
        w.newRecord();                                           // something for Undo to name
        w.toggleRecorderPanel();                                 // the toggle's other caption
        if (control == QLatin1String("emptyListBox")) w.undo();  // nothing to save
        QCOMPARE(shown(f, control), polish);
        // Switching and switching back shows that the Polish texts are restored as well, not only
        // set once at start-up.
        w.switchLanguage(Language::English);
        QCOMPARE(shown(f, control), english);
        w.switchLanguage(Language::Polish);
        QCOMPARE(shown(f, control), polish);
    }

    // The connect button's and the recorder toggle's captions are their only
    // record of the state: after a switch they must still tell it.
    void captionsThatHoldStateKeepTheirMeaning() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        QVERIFY(w.link().connected());
        w.toggleRecorderPanel();
        // The hidden panel's height is kept so that showing it again can be checked against it.
        const int hiddenHeight = w.outerHeight();
        w.switchLanguage(Language::English);
        QCOMPARE(button(w, "connectButton")->text(), QStringLiteral("Disconnect"));
        // The panel is hidden at this point, so the caption offers to show it.
        QCOMPARE(button(w, "recorderToggleButton")->text(), QStringLiteral("Show recorder"));
        w.toggleConnection();
        QVERIFY(!w.link().connected());
        QCOMPARE(button(w, "connectButton")->text(), QStringLiteral("Connect"));
        w.toggleRecorderPanel();
        QVERIFY(w.outerHeight() > hiddenHeight);
        QCOMPARE(button(w, "recorderToggleButton")->text(), QStringLiteral("Hide recorder"));
        w.switchLanguage(Language::Polish);
        // Reconnecting after the switch back shows that the Polish caption follows the state too.
        f.connect();
        QVERIFY(w.link().connected());
        QCOMPARE(button(w, "connectButton")->text(), QStringLiteral("Rozłącz"));
    }

    void theMenuSwitchesAndRemembers() {
        WindowFixture f;
        MainWindow& w = *f.window;
        const MainMenus& m = w.menus();
        // The menu's title stays the same in both languages (checked again below).
        QCOMPARE(m.languageMenu->title(), QStringLiteral("Język / Language"));
        QVERIFY(m.fileMenu->actions().contains(m.languageMenu->menuAction()));
        QVERIFY(m.polishAction->isChecked() && !m.englishAction->isChecked());
        // Nothing is stored until the user picks a language.
        QVERIFY(!QSettings().contains(QStringLiteral("language")));

        m.englishAction->trigger();
        QCOMPARE(programLanguage(), Language::English);
        QVERIFY(!m.polishAction->isChecked() && m.englishAction->isChecked());
        QCOMPARE(m.fileMenu->title(), QStringLiteral("File"));
        // Named the same in both languages, so that it is found in either.
        QCOMPARE(m.languageMenu->title(), QStringLiteral("Język / Language"));
        QCOMPARE(m.polishAction->text(), QStringLiteral("Polski"));
        // The choice is kept as the code "en".
        QCOMPARE(QSettings().value(QStringLiteral("language")).toString(), QStringLiteral("en"));
        QCOMPARE(rememberedLanguage(), std::optional(Language::English));

        m.polishAction->trigger();
        QCOMPARE(programLanguage(), Language::Polish);
        QCOMPARE(m.fileMenu->title(), QStringLiteral("Plik"));
        QCOMPARE(rememberedLanguage(), std::optional(Language::Polish));
    }

    void startLanguage_data() {
        QTest::addColumn<QString>("remembered");  // "" for nothing kept
        QTest::addColumn<int>("commandLine");     // -1 for no --lang
        QTest::addColumn<int>("expected");
        // Language is stored as int, because the data columns hold ints.
        const int pl = int(Language::Polish), en = int(Language::English);
        QTest::newRow("first start") << "" << -1 << pl;
        QTest::newRow("English remembered") << "en" << -1 << en;
        QTest::newRow("Polish remembered") << "pl" << -1 << pl;
        // A stored value other than "en" or "pl" is ignored, and Polish applies.
        QTest::newRow("a setting of no use") << "de" << -1 << pl;
        // --lang takes precedence over what was remembered.
        QTest::newRow("--lang en over Polish") << "pl" << en << en;
        QTest::newRow("--lang pl over English") << "en" << pl << pl;
        QTest::newRow("--lang en, nothing kept") << "" << en << en;
    }
    void startLanguage() {
        QFETCH(QString, remembered);
        QFETCH(int, commandLine);
        QFETCH(int, expected);
        // An empty string in the table means nothing is written, so the setting stays absent.
        if (!remembered.isEmpty()) QSettings().setValue(QStringLiteral("language"), remembered);
        // Negative means no --lang, which is passed on as nullopt.
        const std::optional<Language> asked =
            commandLine < 0 ? std::nullopt : std::optional(Language(commandLine));
        const Language start = velmora::startLanguage(asked);
        QCOMPARE(int(start), expected);
        // The window opens in it, its menu ticked to match.
        setProgramLanguage(start);
        WindowFixture f;
        const bool english = start == Language::English;
        QCOMPARE(f.window->windowTitle(), english ? QStringLiteral("Velmora Control Program")
                                                  : QStringLiteral("Program obsługi Velmora"));
        // Exactly one of the two language actions is ticked, matching the start language.
        QCOMPARE(f.window->menus().englishAction->isChecked(), english);
        QCOMPARE(f.window->menus().polishAction->isChecked(), !english);
    }

    void polishWhateverTheLocale() {
        // CTest runs this test with LANG and LC_ALL set to en_US.UTF-8.
        QCOMPARE(QLocale::system().language(), QLocale::English);
        QCOMPARE(velmora::startLanguage(std::nullopt), Language::Polish);
        setProgramLanguage(velmora::startLanguage(std::nullopt));
        WindowFixture f;
        // The window built after setProgramLanguage opens in Polish.
        QCOMPARE(f.window->menus().fileMenu->title(), QStringLiteral("Plik"));
        QCOMPARE(button(*f.window, "connectButton")->text(), QStringLiteral("Połącz"));
    }
};

QTEST_MAIN(LanguageTest)
#include "test_language.moc"
