// "Eksportuj CSV..." and "Importuj CSV..." from the window: the text a
// spreadsheet gets, with the channels' names, what comes back from the
// spreadsheets' variants, a bad line refused whole, and the import as one
// step of undo.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "app_fixture.h"
#include "support/file_bytes.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Copies the window's table row by row. Rows count from 1 up to recordCount, so an empty table
// gives an empty vector.
std::vector<RecordCells> recordsOf(const MainWindow& w) {
    std::vector<RecordCells> out;
    for (int row = 1; row <= w.recorder().recordCount(); ++row)
        out.push_back(w.recorder().table().record(row));
    return out;
}

// The two records every import case must produce: eight channel values, then the delay. The values
// include 0, 255 and 65535, the ends of their ranges.
const std::vector<RecordCells> kTwo{{0, 255, 150, 1, 2, 3, 4, 5, 1},
                                    {150, 150, 150, 150, 150, 150, 150, 150, 65535}};

// Import and export must both ask with this same filter, compared whole, including the part after
// the bar.
const QString kFilter = QStringLiteral("Pliki CSV (*.csv);;Wszystkie pliki (*)|csv");

}  // namespace

// Runs CSV export and import through the window. File names are queued on the fixture's dialogs,
// and messages and filters are read back from it.
class CsvCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // The header names the channels as the user named them; what the file
    // holds comes back into another window as it was.
    void exportThenImportRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pokaz.csv"));
        // Declared outside the block so that it outlives the first window.
        std::vector<RecordCells> exported;
        {
            // The first window lives only inside this block, so the import below works from the
            // file alone.
            WindowFixture f;
            MainWindow& w = *f.window;
            // As the expected text shows, record r holds 100 + 10r + c in channel c and a delay of
            // 1; for example record 2, channel 3 is 123.
            fillRecords(w, 3);
            // A large delay in the third record, so the file must carry a delay other than the
            // default.
            w.recorder().table().write(3, kDelayColumn, 65000);
            ChannelSettings channels = w.recorder().channelSettings();
            channels[0].name = QStringLiteral("Szczęka");
            // A name containing a comma, which the export must quote.
            channels[4].name = QStringLiteral("Oko, lewe");
            w.recorder().changeChannelSettings(channels);
            // Clears the modified flag set by the settings change, so the check after the export
            // tests only the export.
            w.recorder().markSaved();
            f.dialogs.fileNames.push_back(path);
            w.menus().exportCsvAction->trigger();
            // The export asked for a file once, with the CSV filter.
            QCOMPARE(f.dialogs.fileDialogFilters, std::vector<QString>{kFilter});
            QVERIFY(f.dialogs.messages.empty());
            // A spreadsheet's copy is no save of the show.
            QVERIFY(!w.recorder().modified());
            exported = recordsOf(w);
        }
        // The header is Record, the names, then Delay. Unrenamed channels keep their CHn names,
        // only the name with a comma is quoted, and every line ends with LF.
        QCOMPARE(fileContents(path),
                 QByteArray("Record,Szczęka,CH2,CH3,CH4,\"Oko, lewe\",CH6,CH7,CH8,Delay\n"
                            "1,111,112,113,114,115,116,117,118,1\n"
                            "2,121,122,123,124,125,126,127,128,1\n"
                            "3,131,132,133,134,135,136,137,138,65000\n"));

        WindowFixture f;
        MainWindow& w = *f.window;
        // Five records first, so only three left afterwards proves the import replaces rather than
        // appends.
        fillRecords(w, 5);
        f.dialogs.fileNames.push_back(path);
        w.menus().importCsvAction->trigger();
        QCOMPARE(f.dialogs.fileDialogFilters, std::vector<QString>{kFilter});
        QVERIFY(f.dialogs.messages.empty());
        // Every record comes back, the 65000 delay included.
        QCOMPARE(recordsOf(w), exported);
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("3"));
        // After the import the grid's current row is back at 1.
        QCOMPARE(w.recorder().grid().row(), 1);
        // The import marks the show modified, unlike the export.
        QVERIFY(w.recorder().modified());
    }

    // What a spreadsheet may have made of the file: any of the three
    // separators, with or without the header and the record numbers.
    void importsWhatSpreadsheetsWrite_data() {
        QTest::addColumn<QByteArray>("text");
        // A header with any names is skipped and the leading record number is dropped; CRLF line
        // ends are accepted.
        QTest::newRow("semicolons, header, numbers, CRLF") << QByteArray(
            "Nr;Szczęka;B;C;D;E;F;G;H;Czas\r\n1;0;255;150;1;2;3;4;5;1\r\n"
            "2;150;150;150;150;150;150;150;150;65535\r\n");
        // Nine tab-separated fields: no header and no record number.
        QTest::newRow("tabs, no header, no numbers") << QByteArray(
            "0\t255\t150\t1\t2\t3\t4\t5\t1\n"
            "150\t150\t150\t150\t150\t150\t150\t150\t65535\n");
        // A header of channel names without the Record column.
        QTest::newRow("commas, header, no numbers") << QByteArray(
            "CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,Delay\n0,255,150,1,2,3,4,5,1\n"
            "150,150,150,150,150,150,150,150,65535\n");
        // The last line has no final newline.
        QTest::newRow("semicolons, numbers, no header")
            << QByteArray("1;0;255;150;1;2;3;4;5;1\n2;150;150;150;150;150;150;150;150;65535");
    }
    void importsWhatSpreadsheetsWrite() {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("arkusz.csv"));
        writeFile(path, text);
        WindowFixture f;
        MainWindow& w = *f.window;
        // Four records already in the table must give way to kTwo's two.
        fillRecords(w, 4);
        f.dialogs.fileNames.push_back(path);
        // Called directly instead of through the menu action.
        w.importCsv();
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(recordsOf(w), kTwo);
    }

    // One bad line and nothing comes in: the message names the line and
    // what is wrong with it, and the table, its row and undo stay.
    void badLineImportsNothing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        const QByteArray header = "Record;A;B;C;D;E;F;G;H;Delay\n";
        const QByteArray good = "1;1;2;3;4;5;6;7;8;9\n";
        QTest::newRow("a value over 255")
            << header + good + "2;1;256;3;4;5;6;7;8;9\n"
            << QStringLiteral("wiersz 3: wartość kanału jest spoza zakresu 0-255");
        QTest::newRow("a delay over 65535")
            << header + good + good + "3;1;2;3;4;5;6;7;8;70000\n"
            << QStringLiteral("wiersz 4: opóźnienie jest spoza zakresu 0-65535");
        // A letter where a channel value stands.
        QTest::newRow("a value that is no number")
            << header + "1;1;2;x;4;5;6;7;8;9\n"
            << QStringLiteral("wiersz 2: jedna z wartości nie jest liczbą całkowitą");
        QTest::newRow("a field short")
            << header + good + "\n" + "2;1;2;3;4;5;6;7\n"
            << QStringLiteral(
                   "wiersz 4: oczekiwano 9 wartości (8 kanałów i opóźnienia), z "
                   "numerem rekordu na początku lub bez niego");
        // An opening quote with no closing one on the same line. A quoted field cannot run on into
        // the next line.
        QTest::newRow("a quote left open")
            << header + "1;\"1;2;3;4;5;6;7;8;9\n"
            << QStringLiteral("wiersz 2: cudzysłów nie jest zamknięty w tym wierszu");
    }
    void badLineImportsNothing() {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zly.csv"));
        writeFile(path, text);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        // Row 2 is selected so the test can check that a failed import leaves the grid's row
        // alone.
        w.recorder().grid().setRow(2);
        const auto before = recordsOf(w);
        const std::size_t steps = w.recorder().history().size();
        f.dialogs.fileNames.push_back(path);
        w.importCsv();
        // Exactly one message for the one bad line, even though earlier lines were good.
        QCOMPARE(f.dialogs.messages.size(), 1u);
        // The path, then the reason with a full stop added, then a closing sentence.
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie można zaimportować pliku %1:\n%2.\nNic nie zostało "
                                "zaimportowane.")
                     .arg(path, why));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Błąd"));
        QVERIFY(f.dialogs.messages[0].icon == DialogService::Icon::Error);
        // The table, its row, the undo history and the modified flag must all be as before.
        QCOMPARE(recordsOf(w), before);
        QCOMPARE(w.recorder().grid().row(), 2);
        QCOMPARE(w.recorder().history().size(), steps);
        QVERIFY(!w.recorder().modified());
    }

    // The import replaces the table in one step, which undo takes back
    // whole and redo makes again.
    void importIsOneUndoStep() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dwa.csv"));
        // Commas, no header, no numbers: the same two records as kTwo.
        writeFile(path, "0,255,150,1,2,3,4,5,1\n150,150,150,150,150,150,150,150,65535\n");
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 4);
        const auto before = recordsOf(w);
        const std::size_t steps = w.recorder().history().size();
        f.dialogs.fileNames.push_back(path);
        w.importCsv();
        // Exactly one new step, whatever the number of records replaced.
        QCOMPARE(w.recorder().history().size(), steps + 1);
        QCOMPARE(w.recorder().undoStep(), std::optional(StepId{StepKind::ImportCsv}));
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Importuj CSV"));
        w.undo();
        QCOMPARE(recordsOf(w), before);
        // Undo also brings back the unmodified state, since nothing else changed.
        QVERIFY(!w.recorder().modified());
        w.redo();
        // Redo puts the imported records back as they were.
        QCOMPARE(recordsOf(w), kTwo);
    }

    void exportOfAnEmptyTableSaysSo() {
        WindowFixture f;
        // A new fixture's table is empty. The export stops before any file dialog, so no filter is
        // recorded.
        f.window->exportCsv();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Lista jest pusta."));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Komunikat"));
        QVERIFY(f.dialogs.fileDialogFilters.empty());
    }

    // A failed export says why, as a failed save does, and the file that
    // was there stays whole.
    void exportFailureKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pokaz.csv"));
        // Twenty bytes of x, so a truncated or partly written file would show.
        const QByteArray old(20, 'x');
        writeFile(path, old);
        WindowFixture f;
        fillRecords(*f.window, 3);  // more than 25 bytes of text
        f.dialogs.fileNames.push_back(path);
        {
            // The limit is scoped to this block, so only this export sees it.
            const FileSizeLimit limit(25);
            f.window->exportCsv();
        }
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie można zapisać pliku %1:\nPlik przekroczyłby największy "
                                "dozwolony rozmiar")
                     .arg(path));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Błąd"));
        // The old file keeps every byte.
        QCOMPARE(fileContents(path), old);
        // QDir::Hidden also lists dot-files, so a hidden copy left beside the file would fail this
        // check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pokaz.csv"});
    }

    void unreadableImportIsReported() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("brak.csv"));
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2);
        const std::size_t steps = w.recorder().history().size();
        // A path in the temporary directory that was never created.
        f.dialogs.fileNames.push_back(missing);
        w.importCsv();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        // The message gives the path and the reason the read failed.
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie można odczytać pliku %1:\nNie ma takiego pliku ani folderu")
                     .arg(missing));
        // The records and history stay as they were after the failed read.
        QCOMPARE(w.recorder().recordCount(), 2);
        QCOMPARE(w.recorder().history().size(), steps);

        w.importCsv();  // the dialog cancelled: nothing happens
        // No second message: with no name queued, the window does nothing.
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(w.recorder().recordCount(), 2);
    }

    // The two items sit between the open and save group and the language,
    // and rest with "Otwórz" while playback holds the menus.
    void itemsSitInTheFileMenu() {
        WindowFixture f;
        MainWindow& w = *f.window;
        const MainMenus& m = w.menus();
        const QList<QAction*> items = m.fileMenu->actions();
        // Eleven entries, counting the separators and the submenus' own actions.
        QCOMPARE(items.size(), 11);
        QCOMPARE(items[0], m.openAction);
        // Submenus appear in actions() as their menuAction.
        QCOMPARE(items[1], m.recentMenu->menuAction());
        QCOMPARE(items[2], m.saveAsAction);
        QVERIFY(items[3]->isSeparator());
        QCOMPARE(items[4], m.importCsvAction);
        QCOMPARE(items[5], m.exportCsvAction);
        QVERIFY(items[6]->isSeparator());
        QCOMPARE(items[7], m.timelineAction);
        QCOMPARE(items[8], m.languageMenu->menuAction());
        QVERIFY(items[9]->isSeparator());
        QCOMPARE(items[10], m.exitAction);
        QCOMPARE(m.importCsvAction->text(), QStringLiteral("Importuj CSV..."));
        QCOMPARE(m.exportCsvAction->text(), QStringLiteral("Eksportuj CSV..."));

        fillRecords(w, 2);
        QVERIFY(m.fileMenu->menuAction()->isEnabled());
        // During playback the whole File menu is disabled, and it comes back afterwards.
        duringPlayback(f, 1, [&] { QVERIFY(!m.fileMenu->menuAction()->isEnabled()); });
        QVERIFY(m.fileMenu->menuAction()->isEnabled());
    }
};

// Runs with a GUI application because the tests build a window.
QTEST_MAIN(CsvCommandsTest)
#include "test_csv_commands.moc"
