// Shows (.vshow) beside sequences (.vlm) in the window: open, save as and add
// from file of either type, the warning before a show's settings are lost, the
// caption that names the file, the recent files and the file named on the
// command line.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/command_line.h"
#include "app/recent_files.h"
#include "app_fixture.h"
#include "support/file_bytes.h"

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kProgram = QStringLiteral("Program obsługi Velmora");

// `bytes` as the file `name` in `dir`; its path.
QString writeFileIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    writeFile(path, bytes);
    return path;
}

// A show of two records with channel 3 named and limited, looping, and a
// member at the top and in channel 1 that this version does not know.
const QByteArray kShowWithUnknowns = R"({
  "format": "velmora-show",
  "version": 1,
  "loop": true,
  "timeline": {"tracks": [1, 2]},
  "channels": [
    {"name": "Głowa", "colour": "red"},
    {"name": "CH2"},
    {"name": "Szczęka", "min": 100, "max": 200, "home": 120},
    {}, {}, {}, {}, {}
  ],
  "records": [
    [150, 150, 150, 150, 150, 150, 150, 150, 25],
    [100, 110, 120, 130, 140, 150, 160, 170, 3]
  ]
}
)";

ChannelSettings namedAndLimited() {
    ChannelSettings settings = defaultChannelSettings();
    settings[0].name = QStringLiteral("Szczęka");
    settings[0].lowest = 100;
    settings[0].highest = 200;
    settings[4].home = 130;
    settings[7].reversed = true;
    return settings;
}

std::vector<RecordCells> records(const MainWindow& w) {
    const RecordTable& table = w.recorder().table();
    std::vector<RecordCells> all;
    for (int row = 1; row <= w.recorder().recordCount(); ++row) {
        RecordCells cells{};
        for (int col = 1; col <= kChannelCount + 1; ++col)
            cells[std::size_t(col - 1)] = table.cell(row, col);
        all.push_back(cells);
    }
    return all;
}

QStringList recentItems(const MainWindow& w) {
    QStringList captions;
    for (QAction* action : w.menus().recentMenu->actions()) captions << action->text();
    return captions;
}

}  // namespace

class ShowFilesTest : public QObject {
    Q_OBJECT

  private slots:
    // Names, limits, loop and records go out to a show and come back in
    // another window as one step of undo.
    void showRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pokaz.vshow"));
        std::vector<RecordCells> saved;
        {
            WindowFixture f;
            MainWindow& w = *f.window;
            fillRecords(w, 3);
            w.recorder().table().write(2, kDelayCell + 1, 65000);
            w.recorder().changeChannelSettings(namedAndLimited());
            loopBox(w)->setChecked(true);
            saved = records(w);
            f.dialogs.fileNames.push_back(path);
            w.saveSequenceAs();
            QCOMPARE(f.dialogs.saveOffers.size(), 1u);
            QCOMPARE(f.dialogs.saveOffers[0].selected, 1);  // the show's type first
            QVERIFY(f.dialogs.messages.empty());
            QVERIFY(!w.recorder().modified());
        }
        QVERIFY(fileContents(path).startsWith("{"));

        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 5);
        f.dialogs.fileNames.push_back(path);
        w.openSequence();
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(records(w), saved);
        QCOMPARE(w.recorder().channelSettings(), namedAndLimited());
        QVERIFY(loopBox(w)->isChecked());
        QVERIFY(!w.recorder().modified());
        // Undo takes the whole show back at once.
        w.undo();
        QCOMPARE(w.recorder().recordCount(), 5);
        QCOMPARE(w.recorder().channelSettings(), defaultChannelSettings());
        QVERIFY(!loopBox(w)->isChecked());
    }

    // A later version's members pass through: saved as a show again, they
    // are written back; a .vlm opened after forgets them, and keeps the
    // channels' settings, which belong to the servos.
    void unknownMembersSurviveASave() {
        QTemporaryDir dir;
        const QString show = writeFileIn(dir, QStringLiteral("later.vshow"), kShowWithUnknowns);
        WindowFixture f;
        MainWindow& w = *f.window;
        f.dialogs.fileNames.push_back(show);
        w.openSequence();
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(w.recorder().recordCount(), 2);
        QCOMPARE(w.recorder().channelSettings()[2].name, QStringLiteral("Szczęka"));
        QCOMPARE(w.recorder().channelSettings()[2].home, 120);

        const QString again = dir.filePath(QStringLiteral("again.vshow"));
        f.dialogs.fileNames.push_back(again);
        w.saveSequenceAs();
        const QByteArray text = fileContents(again);
        QVERIFY2(text.contains(R"("timeline": {"tracks": [1, 2]})"), text.constData());
        QVERIFY2(text.contains(R"("colour": "red")"), text.constData());
        QVERIFY(text.contains("\"loop\": true"));

        // Only the unknown members stop a .vlm being the first choice.
        w.recorder().changeChannelSettings(defaultChannelSettings());
        f.dialogs.fileNames.push_back(dir.filePath(QStringLiteral("x.vshow")));
        w.saveSequenceAs();
        QCOMPARE(f.dialogs.saveOffers.back().selected, 1);

        w.recorder().changeChannelSettings(namedAndLimited());
        f.dialogs.fileNames.push_back(oneRecordFile(dir));
        w.openSequence();
        QCOMPARE(w.recorder().recordCount(), 1);
        QCOMPARE(w.recorder().channelSettings(), namedAndLimited());
        w.recorder().changeChannelSettings(defaultChannelSettings());
        f.dialogs.fileNames.push_back(dir.filePath(QStringLiteral("plain.vlm")));
        w.saveSequenceAs();
        QCOMPARE(f.dialogs.saveOffers.back().selected, 0);
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(fileContents(dir.filePath(QStringLiteral("plain.vlm"))).size(), 10);
    }

    // "Dodaj z pliku" takes a show's records and nothing else.
    void addFromShowTakesRecordsOnly() {
        QTemporaryDir dir;
        const QString show = writeFileIn(dir, QStringLiteral("later.vshow"), kShowWithUnknowns);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2);
        f.dialogs.fileNames.push_back(show);
        w.addFromFile();
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(w.recorder().recordCount(), 4);
        QCOMPARE(w.recorder().table().cell(4, 3), 120);
        QCOMPARE(w.recorder().table().cell(4, kDelayCell + 1), 3);
        QCOMPARE(w.recorder().channelSettings(), defaultChannelSettings());
        QVERIFY(!loopBox(w)->isChecked());
        // Nor its unknown members: a .vlm still keeps everything.
        f.dialogs.fileNames.push_back(dir.filePath(QStringLiteral("plain.vlm")));
        w.saveSequenceAs();
        QCOMPARE(f.dialogs.saveOffers.back().selected, 0);
        QVERIFY(f.dialogs.messages.empty());
    }

    // A show that cannot be written is said as a .vlm's failure is, and the
    // window goes on as before: unsaved, no file named, nothing recent.
    void showSaveFailureSays() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no/such/folder/x.vshow"));
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        w.recorder().changeChannelSettings(namedAndLimited());
        f.dialogs.fileNames.push_back(path);
        w.saveSequenceAs();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QVERIFY(f.dialogs.messages[0].text.startsWith(QStringLiteral("Nie można zapisać pliku ") +
                                                      path + QStringLiteral(":\n")));
        QCOMPARE(f.dialogs.messages[0].icon, DialogService::Icon::Error);
        QVERIFY(w.recorder().modified());
        QCOMPARE(w.windowTitle(), QStringLiteral("*") + kProgram);
        QVERIFY(w.files().recentFiles().paths().isEmpty());
    }

    // Open and "Dodaj z pliku" offer both types together, and each alone.
    void dialogsOfferBothTypes() {
        WindowFixture f;
        f.window->openSequence();
        f.window->addFromFile();
        const QString both = QStringLiteral(
            "Pliki i pokazy Velmora (*.vlm *.vshow);;Pliki Velmora(*.vlm);;Pokazy Velmora "
            "(*.vshow)|vlm");
        QCOMPARE(f.dialogs.fileDialogFilters, (std::vector<QString>{both, both}));
        fillRecords(*f.window, 1);
        f.window->saveSequenceAs();
        QCOMPARE(f.dialogs.saveOffers.size(), 1u);
        const auto& types = f.dialogs.saveOffers[0].types;
        QCOMPARE(types.size(), 2u);
        QCOMPARE(types[0].filter, QStringLiteral("Pliki Velmora(*.vlm)"));
        QCOMPARE(types[0].suffix, QStringLiteral("vlm"));
        QCOMPARE(types[1].filter, QStringLiteral("Pokazy Velmora (*.vshow)"));
        QCOMPARE(types[1].suffix, QStringLiteral("vshow"));
        QCOMPARE(f.dialogs.saveOffers[0].selected, 0);
    }

    // Saving set-up channels as a .vlm says what will not be kept and asks;
    // No leaves the old file as it was. The type left chosen in the dialog
    // decides for a name without a known suffix; a known suffix wins.
    void sequenceOfASetUpShowAsks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("chosenType");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("asShow");
        using A = DialogService::Answer;
        QTest::newRow(".vlm, no") << "x.vlm" << 1 << true << int(A::No) << false << false;
        QTest::newRow(".vlm, yes") << "x.vlm" << 1 << true << int(A::Yes) << true << false;
        QTest::newRow("no suffix, .vlm chosen") << "x" << 0 << true << int(A::Yes) << true << false;
        QTest::newRow("no suffix, show chosen") << "x" << 1 << false << 0 << true << true;
        QTest::newRow(".vshow, .vlm chosen") << "x.vshow" << 0 << false << 0 << true << true;
    }
    void sequenceOfASetUpShowAsks() {
        QFETCH(QString, name);
        QFETCH(int, chosenType);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, written);
        QFETCH(bool, asShow);
        QTemporaryDir dir;
        const QString path = writeFileIn(dir, name, "old");
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        w.recorder().changeChannelSettings(namedAndLimited());
        f.dialogs.fileNames.push_back(path);
        f.dialogs.chosenTypes.push_back(chosenType);
        f.dialogs.answers.push_back(DialogService::Answer(answer));
        w.saveSequenceAs();
        QCOMPARE(f.dialogs.messages.size(), asked ? 1u : 0u);
        if (asked) {
            const QString text = f.dialogs.messages[0].text;
            QCOMPARE(f.dialogs.messages[0].buttons, DialogService::Buttons::YesNo);
            for (const char* lost : {"nazw kanałów", "granic impulsów", "pozycji spoczynkowych",
                                     "odwróconych kierunków"})
                QVERIFY2(text.contains(QString::fromUtf8(lost)), lost);
            QVERIFY(!text.contains(QStringLiteral("największych zmian")));
        }
        const QByteArray now = fileContents(path);
        if (!written) {
            QCOMPARE(now, QByteArray("old"));
            QVERIFY(w.recorder().modified());
            QCOMPARE(w.windowTitle(), QStringLiteral("*") + kProgram);
            return;
        }
        QCOMPARE(now.startsWith("{"), asShow);
        if (!asShow) QCOMPARE(now.size(), 10);
        QVERIFY(!w.recorder().modified());
        QCOMPARE(w.windowTitle(), name + QStringLiteral(" — ") + kProgram);
    }

    // Transitions alone make the show the first choice: a .vlm asks first,
    // listing them and nothing else, and writes jumps. A show keeps them,
    // and CSV leaves them out both ways.
    void transitionsAreNotKeptInASequence() {
        QTemporaryDir dir;
        const QString vlm = writeFileIn(dir, QStringLiteral("x.vlm"), "old");
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        const std::vector<RecordCells> jumps = records(w);
        const QString csv = dir.filePath(QStringLiteral("x.csv"));
        f.dialogs.fileNames.push_back(csv);
        w.exportCsv();
        const QByteArray csvOfJumps = fileContents(csv);
        w.recorder().setTransition(2, Transition::Ease);

        f.dialogs.fileNames.push_back(vlm);
        f.dialogs.answers.push_back(DialogService::Answer::No);
        w.saveSequenceAs();
        QCOMPARE(f.dialogs.saveOffers.back().selected, 1);
        QCOMPARE(f.dialogs.messages.size(), 1u);
        const QString text = f.dialogs.messages[0].text;
        QVERIFY(text.contains(QStringLiteral("\n- przejść między rekordami\n")));
        QVERIFY(!text.contains(QStringLiteral("nazw kanałów")));
        QCOMPARE(fileContents(vlm), QByteArray("old"));

        f.dialogs.fileNames.push_back(vlm);
        f.dialogs.answers.push_back(DialogService::Answer::Yes);
        w.saveSequenceAs();
        QCOMPARE(fileContents(vlm).size(), 30);

        const QString show = dir.filePath(QStringLiteral("x.vshow"));
        f.dialogs.fileNames.push_back(show);
        w.saveSequenceAs();
        QCOMPARE(f.dialogs.messages.size(), 2u);  // a show keeps it all: not asked
        f.dialogs.fileNames.push_back(csv);
        w.exportCsv();
        QCOMPARE(fileContents(csv), csvOfJumps);

        for (const QString& path : {show, vlm, csv}) {
            f.dialogs.fileNames.push_back(path);
            if (path == csv)
                w.importCsv();
            else
                w.openSequence();
            QCOMPARE(records(w), jumps);
            for (int row = 1; row <= 3; ++row)
                QCOMPARE(w.recorder().table().transition(row),
                         path == show && row == 2 ? Transition::Ease : Transition::Jump);
        }
        QCOMPARE(f.dialogs.messages.size(), 2u);
    }

    // A show the program cannot take: one message that says what and where,
    // and the table, its settings and the caption as they were.
    void badShowLeavesTheTable_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("where");
        const QByteArray head =
            "{\n  \"format\": \"velmora-show\",\n  \"version\": 1,\n"
            "  \"records\": [\n";
        const QByteArray tail = "  ]\n}\n";
        const QByteArray good = "    [150, 150, 150, 150, 150, 150, 150, 150, 25]";
        QTest::newRow("invalid JSON")
            << head + good + "\n    [150]\n" + tail << "To nie jest poprawny tekst JSON"
            << "wiersz 6, kolumna 5";
        QTest::newRow("wrong shape")
            << head + "    [150, 150, 150, 150, 150, 150, 150, 25]\n" + tail
            << "Niewłaściwa budowa pokazu"
            << "wiersz 5, kolumna 5";
        QTest::newRow("value out of range")
            << head + good + ",\n    [150, 256, 150, 150, 150, 150, 150, 150, 25]\n" + tail
            << "Wartość kanału spoza zakresu 0..255"
            << "wiersz 6, kolumna 11";
        QTest::newRow("delay out of range")
            << head + "    [150, 150, 150, 150, 150, 150, 150, 150, 65536]\n" + tail
            << "Opóźnienie spoza zakresu 0..65535"
            << "wiersz 5, kolumna 46";
        QByteArray newer = head + good + "\n" + tail;
        newer.replace("\"version\": 1", "\"version\": 2");
        QTest::newRow("newer version") << newer << "w wersji 2 formatu"
                                       << "wiersz 3, kolumna 14";
        QByteArray other = head + good + "\n" + tail;
        other.replace("velmora-show", "something");
        QTest::newRow("not a show") << other << "To nie jest pokaz Velmora"
                                    << "wiersz 2, kolumna 13";
    }
    void badShowLeavesTheTable() {
        QFETCH(QByteArray, text);
        QFETCH(QString, what);
        QFETCH(QString, where);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.vshow"));
        const QString bad = writeFileIn(dir, QStringLiteral("bad.vshow"), text);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2);
        w.recorder().changeChannelSettings(namedAndLimited());
        f.dialogs.fileNames.push_back(good);
        w.saveSequenceAs();
        const auto before = records(w);
        const QString caption = w.windowTitle();
        for (void (MainWindow::*command)() :
             {&MainWindow::openSequence, &MainWindow::addFromFile}) {
            f.dialogs.messages.clear();
            f.dialogs.fileNames.push_back(bad);
            (w.*command)();
            QCOMPARE(f.dialogs.messages.size(), 1u);
            const QString message = f.dialogs.messages[0].text;
            QVERIFY2(message.contains(what), qPrintable(message));
            QVERIFY2(message.contains(where), qPrintable(message));
            QVERIFY2(message.contains(bad), qPrintable(message));
            QCOMPARE(f.dialogs.messages[0].icon, DialogService::Icon::Error);
            QCOMPARE(records(w), before);
            QCOMPARE(w.recorder().channelSettings(), namedAndLimited());
            QCOMPARE(w.windowTitle(), caption);
            QVERIFY(!w.recorder().modified());
        }
        // Nor does it go to the recent files.
        QCOMPARE(w.files().recentFiles().paths(), QStringList{good});
    }

    // The caption names the file shown, with "*" in front while unsaved;
    // without a file it is the program's name alone.
    void captionNamesTheFile() {
        QTemporaryDir dir;
        WindowFixture f;
        MainWindow& w = *f.window;
        QCOMPARE(w.windowTitle(), kProgram);
        w.newRecord();
        QCOMPARE(w.windowTitle(), QStringLiteral("*") + kProgram);
        f.dialogs.fileNames.push_back(dir.filePath(QStringLiteral("pokaz.vshow")));
        f.dialogs.chosenTypes.push_back(1);
        w.saveSequenceAs();
        QCOMPARE(w.windowTitle(), QStringLiteral("pokaz.vshow — ") + kProgram);
        w.newRecord();
        QCOMPARE(w.windowTitle(), QStringLiteral("*pokaz.vshow — ") + kProgram);
        w.undo();
        QCOMPARE(w.windowTitle(), QStringLiteral("pokaz.vshow — ") + kProgram);
        // Emptying the table keeps the file it came from.
        w.deleteAllRecords();
        QCOMPARE(w.windowTitle(), QStringLiteral("*pokaz.vshow — ") + kProgram);
        // A file that cannot be opened changes nothing; one that can, names
        // itself.
        f.dialogs.fileNames.push_back(dir.filePath(QStringLiteral("missing.vlm")));
        w.openSequence();
        QCOMPARE(w.windowTitle(), QStringLiteral("*pokaz.vshow — ") + kProgram);
        f.dialogs.fileNames.push_back(oneRecordFile(dir));
        w.openSequence();
        QCOMPARE(w.windowTitle(), QStringLiteral("one.vlm — ") + kProgram);
    }

    // The last eight files opened or saved, most recent first, each once,
    // kept for the next start; one gone since leaves the list when chosen.
    void recentFiles() {
        QTemporaryDir dir;
        QStringList paths;
        for (int n = 1; n <= 10; ++n) {
            QFile::copy(oneRecordFile(dir), dir.filePath(QStringLiteral("f%1.vlm").arg(n)));
            paths << dir.filePath(QStringLiteral("f%1.vlm").arg(n));
        }
        WindowFixture f;
        MainWindow& w = *f.window;
        QVERIFY(!w.menus().recentMenu->menuAction()->isEnabled());
        for (const QString& path : paths) {
            f.dialogs.fileNames.push_back(path);
            w.openSequence();
        }
        // f3 again, from the dialog: to the front, not twice.
        f.dialogs.fileNames.push_back(paths[2]);
        w.openSequence();
        const QStringList expected{paths[2], paths[9], paths[8], paths[7],
                                   paths[6], paths[5], paths[4], paths[3]};
        QCOMPARE(w.files().recentFiles().paths(), expected);
        QVERIFY(w.menus().recentMenu->menuAction()->isEnabled());
        QCOMPARE(recentItems(w).size(), 8);
        QCOMPARE(recentItems(w)[0], QStringLiteral("&1 ") + paths[2]);
        QCOMPARE(recentItems(w)[7], QStringLiteral("&8 ") + paths[3]);
        // A save counts too.
        const QString saved = dir.filePath(QStringLiteral("saved.vlm"));
        f.dialogs.fileNames.push_back(saved);
        w.saveSequenceAs();
        QCOMPARE(w.files().recentFiles().paths().constFirst(), saved);
        QCOMPARE(w.files().recentFiles().paths().size(), 8);

        // The next start finds them.
        const RecentFiles kept(
            [&f] { return std::make_unique<QSettings>(f.settingsFile, QSettings::IniFormat); });
        QCOMPARE(kept.paths(), w.files().recentFiles().paths());

        // Choosing one opens it as "Otwórz" would.
        w.recorder().table().write(1, 1, 99);
        auto* second = w.findChild<QAction*>(QStringLiteral("recentFileAction2"));
        QVERIFY(second);
        second->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(w.recorder().table().cell(1, 1), 200);
        QCOMPARE(w.files().recentFiles().paths().constFirst(), paths[2]);
        QCOMPARE(w.windowTitle(), QStringLiteral("f3.vlm — ") + kProgram);

        // A file gone since: the usual message, and it leaves the list.
        QFile::remove(paths[9]);
        const int at = int(w.files().recentFiles().paths().indexOf(paths[9]));
        QVERIFY(at >= 0);
        w.findChild<QAction*>(QStringLiteral("recentFileAction%1").arg(at + 1))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QVERIFY(f.dialogs.messages[0].text.startsWith(QStringLiteral("Nie można odczytać pliku")));
        QVERIFY(!w.files().recentFiles().paths().contains(paths[9]));
        QCOMPARE(recentItems(w).size(), 7);
        QCOMPARE(w.windowTitle(), QStringLiteral("f3.vlm — ") + kProgram);
    }

    // `velmora FILE` opens the file as "Otwórz" would; a bad one is said and
    // the window goes on empty.
    void commandLineFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");  // how it starts; empty: none
        const QString bad = QStringLiteral("Nie można wczytać pokazu");
        const QString unreadable = QStringLiteral("Nie można odczytać pliku");
        QTest::newRow("none") << QStringList{} << false << 0 << kProgram << QString();
        QTest::newRow("a sequence")
            << QStringList{"one.vlm"} << false << 1 << "one.vlm — " + kProgram << QString();
        QTest::newRow("a show") << QStringList{"later.vshow"} << false << 2
                                << "later.vshow — " + kProgram << QString();
        QTest::newRow("a show beside options")
            << QStringList{"--lang", "pl", "later.vshow"} << false << 2
            << "later.vshow — " + kProgram << QString();
        QTest::newRow("a bad show") << QStringList{"bad.vshow"} << false << 0 << kProgram << bad;
        QTest::newRow("a missing file")
            << QStringList{"missing.vlm"} << false << 0 << kProgram << unreadable;
        QTest::newRow("two files")
            << QStringList{"one.vlm", "later.vshow"} << true << 0 << kProgram << QString();
    }
    void commandLineFile() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, refused);
        QFETCH(int, records);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        QTemporaryDir dir;
        oneRecordFile(dir);
        writeFileIn(dir, QStringLiteral("later.vshow"), kShowWithUnknowns);
        writeFileIn(dir, QStringLiteral("bad.vshow"), "{\"format\": ");
        // Relative to where the program was started.
        const QString started = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const CommandLine line = parseCommandLine(QStringList{"velmora"} + arguments);
        QCOMPARE(!line.error.isEmpty(), refused);
        WindowFixture f;
        MainWindow& w = *f.window;
        if (!refused && !line.file.isEmpty()) w.openFile(line.file);
        QDir::setCurrent(started);
        QCOMPARE(w.recorder().recordCount(), records);
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(f.dialogs.messages.size(), message.isEmpty() ? 0u : 1u);
        if (!message.isEmpty()) QVERIFY(f.dialogs.messages[0].text.startsWith(message));
        if (records > 0)
            QCOMPARE(w.files().recentFiles().paths(),
                     QStringList{dir.filePath(arguments.constLast())});
    }
};

QTEST_MAIN(ShowFilesTest)
#include "test_show_files.moc"
