// Save As, Open, Add from file, and the upload and download of the
// controller's memory, from the window.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app_fixture.h"
#include "storage/eeprom_image.h"
#include "support/fake_board.h"
#include "support/file_bytes.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// True only when all three of play, begin and end are enabled; a single disabled button makes the
// whole check false, so tests that expect a blank table can assert its negation.
bool recorderButtons(const MainWindow& w) {
    return button(w, "playButton")->isEnabled() && button(w, "beginButton")->isEnabled() &&
           button(w, "endButton")->isEnabled();
}

// The records the board holds, read back as a download would.
std::vector<RecordCells> boardRecords(const FakeBoard& board) {
    // Drives the decoder as a download would: it asks for a page with `nextPage`, is fed those
    // bytes from the fake board's memory, and hands out records one at a time until it reports
    // End.
    ImageDecoder decoder;
    std::vector<RecordCells> out;
    for (;;) {
        // Each step is either End, a finished record to take, or a request for another page; the
        // loop runs until End, however many pages that takes.
        const ImageDecoder::Step step = decoder.step();
        if (step == ImageDecoder::Step::End) return out;
        if (step == ImageDecoder::Step::Record) {
            out.push_back(decoder.takeRecord());
            continue;
        }
        // Copies one page out of the board's memory starting at `nextPage() * kPageSize`; the
        // decoder's requested page must lie within `eeprom`.
        EepromPage page{};
        std::copy_n(board.eeprom.begin() + decoder.nextPage() * kPageSize, kPageSize, page.begin());
        decoder.addPage(page);
    }
}

// Builds a record from a short list, e.g. nine values fill cells 0 to 8 and any later cells stay
// zero because `out` is value-initialised.
RecordCells cells(std::initializer_list<std::int32_t> values) {
    RecordCells out{};
    std::copy(values.begin(), values.end(), out.begin());
    return out;
}

// The exact question an upload with smooth transitions asks, with the number of records the board
// would receive filled in as %1.
QString smoothQuestion(int records) {
    return QStringLiteral(
               "Zapisać płynne przejścia do sterownika jako rekordy pośrednie? (%1 z 1638 "
               "rekordów)")
        .arg(records);
}

}  // namespace

// Each slot builds its own WindowFixture, whose `dialogs` hands out the queued file names and
// answers in order and records every message box, file-dialog filter and progress report for the
// checks.
class StorageCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // With no records, Save As stops at a message and never reaches the file dialog, so the
    // recorded filter list stays empty.
    void saveAsEmptyTableSaysSo() {
        WindowFixture f;
        f.window->saveSequenceAs();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Lista jest pusta."));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Komunikat"));
        QVERIFY(f.dialogs.fileDialogFilters.empty());  // no dialog opened
    }

    // The first fixture is scoped so its window is gone before the file is read back and opened by
    // a second, independent window.
    void saveThenOpenRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.vlm"));
        {
            WindowFixture f;
            fillRecords(*f.window, 3);
            // Cell values 200 and 65000 are chosen so the byte checks below can tell one-byte
            // cells from the two-byte last cell.
            f.window->recorder().grid().table().write(1, 1, 200);
            f.window->recorder().grid().table().write(1, 9, 65000);
            f.dialogs.fileNames.push_back(path);
            f.window->saveSequenceAs();
            QCOMPARE(f.dialogs.fileDialogFilters,
                     std::vector<QString>{
                         QStringLiteral("Pliki Velmora(*.vlm);;Pokazy Velmora (*.vshow)|vlm")});
        }
        const QByteArray bytes = fileContents(path);
        // Three records of ten bytes each give 30 bytes, with nothing added before or after them.
        QCOMPARE(bytes.size(), 30);
        // 200 is 0xC8, so the first channel is one byte; 65000 is 0xFDE8, stored low byte first at
        // offsets 8 and 9.
        QCOMPARE(quint8(bytes[0]), quint8(0xC8));
        QCOMPARE(quint8(bytes[8]), quint8(0xE8));
        QCOMPARE(quint8(bytes[9]), quint8(0xFD));

        WindowFixture f;
        MainWindow& w = *f.window;
        // Five records are loaded first so the check that only three remain shows that Open
        // replaces the table instead of merging into it.
        fillRecords(w, 5);
        f.dialogs.fileNames.push_back(path);
        w.openSequence();
        QCOMPARE(w.recorder().grid().recordCount(), 3);
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("3"));
        QCOMPARE(w.recorder().grid().table().cellText(1, 1), std::string("200"));
        QCOMPARE(w.recorder().grid().table().cellText(1, 9), std::string("65000"));
        QCOMPARE(w.recorder().grid().table().cellText(3, 0), std::string("3"));
        // fillRecords puts 100 + 10k + c in channel c of record k, so record 3, channel 8 reads
        // 138.
        QCOMPARE(w.recorder().grid().table().cell(3, 8), 138);
        QVERIFY(recorderButtons(w));
    }

    void addFromFileAppendsAtTheEnd() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("two.vlm"));
        QByteArray bytes;
        // Two full ten-byte records: channels 1 to 7, then 0xFF for channel 8 and a zero two-byte
        // last cell.
        for (int k = 0; k < 2; ++k)
            bytes += QByteArray("\x01\x02\x03\x04\x05\x06\x07\xFF\x00\x00", 10);
        bytes += QByteArray("\x09\x09\x09\x09\x09", 5);  // a partial record is dropped
        writeFile(path, bytes);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 5);
        // The current row is set to 2 so the check after adding can show that appending leaves the
        // selection where it was.
        w.recorder().grid().setRow(2);
        f.dialogs.fileNames.push_back(path);
        w.menus().popupAddFromFileAction->trigger();
        // Five existing records plus the two whole ones from the file make seven, and the appended
        // rows are numbered 6 and 7.
        QCOMPARE(w.recorder().grid().recordCount(), 7);
        QCOMPARE(w.recorder().grid().table().cellText(7, 0), std::string("7"));
        QCOMPARE(w.recorder().grid().table().cellText(6, 8), std::string("255"));
        QCOMPARE(w.recorder().grid().table().cellText(7, 9), std::string("0"));
        // Record 5 is still 100 + 50 + 1, so the records already in the table are left as they
        // were.
        QCOMPARE(w.recorder().grid().table().cell(5, 1), 151);
        QCOMPARE(w.recorder().grid().row(), 2);
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("7"));
    }

    void addFromAnEmptyFileChangesNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.vlm"));
        // A zero-length file: Add from file brings in nothing, leaves the recorder buttons
        // disabled and shows no message.
        writeFile(path, {});
        WindowFixture f;
        MainWindow& w = *f.window;
        f.dialogs.fileNames.push_back(path);
        w.addFromFile();
        QCOMPARE(w.recorder().grid().recordCount(), 0);
        QVERIFY(!recorderButtons(w));
        QVERIFY(f.dialogs.messages.empty());
    }

    void openCancelledKeepsTheTable() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 4);
        w.openSequence();  // the dialog is cancelled
        QCOMPARE(w.recorder().grid().recordCount(), 4);
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("4"));
        QVERIFY(f.dialogs.messages.empty());
    }

    void unreadableFileIsReportedAndKeepsTheTable() {
        QTemporaryDir dir;
        // The file is never created, so opening it fails at the read and the operating system's
        // reason appears in Polish after the path.
        const QString missing = dir.filePath(QStringLiteral("missing.vlm"));
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 4);
        f.dialogs.fileNames.push_back(missing);
        w.openSequence();
        QCOMPARE(w.recorder().grid().recordCount(), 4);
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie można odczytać pliku %1:\nNie ma takiego pliku ani folderu")
                     .arg(missing));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Błąd"));

        // Add from file reports the same failure through its own path, giving a second message
        // while the four records stay.
        f.dialogs.fileNames.push_back(missing);
        w.addFromFile();
        QCOMPARE(w.recorder().grid().recordCount(), 4);
        QCOMPARE(f.dialogs.messages.size(), 2u);
    }

    // Unlike Add from file, opening an empty file replaces the three records with none and
    // disables the buttons.
    void openAnEmptyFileShowsAnEmptyTable() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.vlm"));
        writeFile(path, {});
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        f.dialogs.fileNames.push_back(path);
        w.openSequence();
        QCOMPARE(w.recorder().grid().recordCount(), 0);
        QVERIFY(w.recorder().grid().table().cellText(1, 1).empty());
        QVERIFY(!recorderButtons(w));
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("0"));
    }

    void saveFailureIsReported() {
        QTemporaryDir dir;
        // The folders in the path do not exist, so the write fails and no file is left at that
        // path.
        const QString path = dir.filePath(QStringLiteral("no/such/dir/seq.vlm"));
        WindowFixture f;
        fillRecords(*f.window, 2);
        f.dialogs.fileNames.push_back(path);
        f.window->saveSequenceAs();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie można zapisać pliku %1:\nNie ma takiego pliku ani folderu")
                     .arg(path));
        QVERIFY(!QFile::exists(path));
    }

    // A full disk says so, in the user's language.
    void saveOntoAFullDiskSaysSo() {
        // Writes to this device fail for lack of space, which gives a disk-full error without
        // filling a real disk; the test is skipped where the device does not exist.
        const QString full = QStringLiteral("/dev/full");
        if (!QFileInfo(full).exists()) QSKIP("no /dev/full here");
        WindowFixture f;
        fillRecords(*f.window, 2);
        f.dialogs.fileNames.push_back(full);
        f.window->saveSequenceAs();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie można zapisać pliku /dev/full:\nBrak miejsca na urządzeniu"));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Błąd"));
        QCOMPARE(f.window->recorder().grid().recordCount(), 2);
    }

    // A save over the file size limit fails with its reason in Polish,
    // instead of the limit's signal ending the program with the table
    // unsaved, and the old file stays whole.
    void saveOverTheFileSizeLimitSaysSo() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.vlm"));
        // Twenty bytes of 0x5A are the old file, against which the failed save is compared byte
        // for byte.
        const QByteArray old(20, '\x5A');
        writeFile(path, old);
        WindowFixture f;
        fillRecords(*f.window, 3);
        f.dialogs.fileNames.push_back(path);
        {
            // The limit holds only inside this block, so the rest of the test writes and reads
            // files normally; three records need 30 bytes, more than its 25.
            const FileSizeLimit limit(25);
            f.window->saveSequenceAs();
        }
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie można zapisać pliku %1:\nPlik przekroczyłby największy "
                                "dozwolony rozmiar")
                     .arg(path));
        QCOMPARE(fileContents(path), old);
        // Only seq.vlm is in the folder, hidden files included, so the failed save leaves no
        // temporary or partial file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"seq.vlm"});
        QCOMPARE(f.window->recorder().grid().recordCount(), 3);
    }

    // Records that would not fit in memory: the File Error box, and the
    // table as it was, for Open as for Add from file.
    void fileTooLargeForMemory_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("Open") << true;
        QTest::newRow("Add from file") << false;
    }
    void fileTooLargeForMemory() {
        QFETCH(bool, open);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.vlm"));
        {
            // Resizing to 1 << 40 bytes gives a file far larger than any table memory could hold,
            // without writing its contents.
            QFile sparse(path);  // a terabyte that takes no room on the disk
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(qint64(1) << 40));
        }
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        w.recorder().grid().setRow(2);
        f.dialogs.fileNames.push_back(path);
        if (open) {
            w.openSequence();
        } else {
            w.addFromFile();
        }
        QCOMPARE(f.dialogs.messages.size(), 1u);
        // This failure has its own English caption and text and an Ok/Cancel box, unlike the
        // Polish Błąd messages of the other file errors.
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("File Error"));
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Can't perform one of the following file operations: Open, Seek, "
                                "Read, Close."));
        QVERIFY(f.dialogs.messages[0].buttons == DialogService::Buttons::OkCancel);
        QCOMPARE(w.recorder().grid().recordCount(), 3);
        // Record 3, channel 1 is still 100 + 30 + 1, and the row, buttons and count field are as
        // before, so nothing of the huge file was taken in.
        QCOMPARE(w.recorder().grid().table().cell(3, 1), 131);
        QCOMPARE(w.recorder().grid().row(), 2);
        QVERIFY(recorderButtons(w));
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("3"));
    }

    void saveWithABadCellKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.vlm"));
        writeFile(path, "old");
        WindowFixture f;
        fillRecords(*f.window, 2);
        // A blank cell in record 2 stops the save; the old three-byte file must still be there
        // afterwards.
        f.window->recorder().grid().table().write(2, 4, kBlankCell);
        f.dialogs.fileNames.push_back(path);
        // The save runs inside runGuarded, and the one message it leads to carries the caption
        // Velmora instead of Błąd.
        f.window->runGuarded([&] { f.window->saveSequenceAs(); });
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Velmora"));
        QCOMPARE(fileContents(path), QByteArray("old"));
    }

    void uploadThenDownload() {
        WindowFixture f;
        MainWindow& w = *f.window;
        // Sixteen records with 1000 as the last cell; the loop box is set so the download can be
        // seen bringing it back after it is cleared.
        fillRecords(w, 16, 1000);
        loopBox(w)->setChecked(true);
        f.connect();
        // The FakeBoard answers on the window's own port, so everything it records comes from the
        // window's commands.
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        w.uploadToBoard();
        QCOMPARE(board.writeRequests, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(board.eeprom[0], 0x83);
        QCOMPARE(board.eeprom[1], 0xE8);
        // The last progress report is six of six pages, matching the six page writes.
        QCOMPARE(f.dialogs.progressReports.back(), std::make_pair(6, 6));
        // Record 16's channel 8 is 268: the image keeps its low byte, and the
        // user was asked before anything was written.
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QVERIFY(f.dialogs.messages[0].buttons == DialogService::Buttons::OkCancel);

        // The loop box is cleared and the table emptied first, so what comes back can only have
        // come from the board.
        loopBox(w)->setChecked(false);
        w.deleteAllRecords();
        w.downloadFromBoard();
        QCOMPARE(w.recorder().grid().recordCount(), 16);
        QVERIFY(loopBox(w)->isChecked());
        // Record 16's channel 8 is 100 + 160 + 8 = 268; only its low byte, 268 & 0xFF = 12,
        // returns, while record 14's 248 returns whole.
        QCOMPARE(w.recorder().grid().table().cell(16, 8), (100 + 160 + 8) & 0xFF);
        QCOMPARE(w.recorder().grid().table().cell(14, 8), 100 + 140 + 8);
        QCOMPARE(w.recorder().grid().table().cell(16, 9), 1000);
        QVERIFY(recorderButtons(w));
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("16"));
    }

    // A download that fails part-way brings nothing in, so it takes nothing
    // away: the table, its current row, the loop box and the buttons stay.
    void downloadReadFailureKeepsTheTable_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("imageByte");
        QTest::addColumn<int>("failingPage");
        // 0x90: records with the loop flag; 0x10: without it. Both run on
        // without a terminator, so every page is needed.
        QTest::newRow("records read before the failure, loop flag in the image")
            << 5 << 3 << false << 0x90 << 1;
        QTest::newRow("records read before the failure, no loop flag in the image")
            << 4 << 4 << true << 0x10 << 2;
        QTest::newRow("first page unreadable") << 2 << 1 << false << 0x90 << 0;
        QTest::newRow("empty table") << 0 << 1 << true << 0x10 << 1;
    }
    void downloadReadFailureKeepsTheTable() {
        QFETCH(int, records);
        QFETCH(int, row);
        QFETCH(bool, loop);
        QFETCH(int, imageByte);
        QFETCH(int, failingPage);
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        // Every byte of the board's memory gets the row's value, so records never end and the
        // decoder keeps asking for pages until the failing one.
        board.eeprom.fill(std::uint8_t(imageByte));
        // The read of `failingPage` is set to fail; the test then expects that page to be the last
        // one asked for and a read error shown.
        board.silentReads[failingPage] = 4;
        fillRecords(w, records);
        if (records > 0) w.recorder().grid().setRow(row);
        loopBox(w)->setChecked(loop);
        // The count field is set by hand so the final check proves the failed download did not
        // rewrite it.
        recordCountField(w)->setText(QString::number(records));
        std::vector<std::string> before;
        // An empty table still shows one row below the header, so at least row 1 is captured; its
        // cells must be blank after the failure as well.
        for (int r = 1; r <= std::max(records, 1); ++r)
            for (int c = 0; c <= 9; ++c)
                before.push_back(w.recorder().grid().table().cellText(r, c));
        const bool buttons = recorderButtons(w);

        w.downloadFromBoard();

        QCOMPARE(board.readRequests.back(), failingPage);
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Błąd odczytu danych z EEPROM"));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Błąd"));
        QVERIFY(f.dialogs.messages[0].icon == DialogService::Icon::Error);
        QVERIFY(f.dialogs.messages[0].buttons == DialogService::Buttons::Ok);
        QCOMPARE(w.recorder().grid().recordCount(), records);
        // rowCount is the records plus one, or two for an empty table, which keeps its one blank
        // row.
        QCOMPARE(w.recorder().grid().table().rowCount(), std::max(records, 1) + 1);
        std::vector<std::string> after;
        for (int r = 1; r <= std::max(records, 1); ++r)
            for (int c = 0; c <= 9; ++c)
                after.push_back(w.recorder().grid().table().cellText(r, c));
        QCOMPARE(after, before);
        QCOMPARE(w.recorder().grid().row(), row);
        QCOMPARE(loopBox(w)->isChecked(), loop);
        QCOMPARE(recorderButtons(w), buttons);
        QCOMPARE(recordCountField(w)->text(), QString::number(records));
    }

    void downloadIsInertDuringALoop() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        fillRecords(w, 2);
        // The download is tried while the show plays; it sends not a single read request, and both
        // records remain afterwards.
        duringPlayback(f, 1, [&] {
            w.downloadFromBoard();
            QVERIFY(board.readRequests.empty());
        });
        QCOMPARE(w.recorder().grid().recordCount(), 2);
    }

    void uploadWriteFailure() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        // Writes of page 1 are set to fail, so the upload stops there: pages 0 and 1 are asked for
        // and the write error is shown.
        board.silentWrites[1] = 1;
        fillRecords(w, 10);
        w.uploadToBoard();
        QCOMPARE(board.writeRequests, (std::vector<int>{0, 1}));
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Błąd zapisu danych do EEPROM"));
    }

    // With limits set the board gets each value within them and the user
    // learns which channels were cut, how often; the table keeps its values.
    void uploadClampsToTheChannelsLimits() {
        WindowFixture f;
        MainWindow& w = *f.window;
        // Channel 1 holds 111, 121, 131; channel 5 holds 115, 125, 135; channel 7 holds 117, 127,
        // 137, which are all within 100 to 137, so channel 7 is not reported.
        fillRecords(w, 3);  // channel c of record k: 100 + 10k + c
        ChannelSettings channels = w.recorder().channelSettings();
        channels[0].name = QStringLiteral("Szczęka");
        channels[0].highest = 115;  // 121 and 131 go as 115
        channels[4].lowest = 140;   // 115, 125 and 135 go as 140
        channels[6].lowest = 100;   // nothing below it
        channels[6].highest = 137;
        w.recorder().changeChannelSettings(channels);
        f.connect();
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        // The upload is not an undo step and leaves the table's values alone, which the checks on
        // history size and cells confirm.
        const std::size_t steps = w.recorder().history().size();
        w.uploadToBoard();
        QCOMPARE(board.writeRequests, std::vector<int>{0});
        const QByteArray image(reinterpret_cast<const char*>(board.eeprom.data()), 32);
        QCOMPARE(image, QByteArray::fromHex("00016F7071728C747576"
                                            "0001737A7B7C8C7E7F80"
                                            "0001738485868C88898A"
                                            "0000"));
        QCOMPARE(f.dialogs.messages.size(), 1u);
        // Channels are reported by name where one is set and as CH plus their number otherwise,
        // each with how many values were cut.
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Do sterownika zapisano wartości przycięte do granic kanałów: "
                                "Szczęka: 2, CH5: 3."));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Ładuj"));
        QVERIFY(f.dialogs.messages[0].buttons == DialogService::Buttons::Ok);
        QCOMPARE(w.recorder().table().cell(3, 1), 131);
        QCOMPARE(w.recorder().table().cell(2, 5), 125);
        QCOMPARE(w.recorder().history().size(), steps);
    }

    // No limits, or limits that no value passes: today's bytes, no word.
    void uploadWithinTheLimitsSaysNothing_data() {
        QTest::addColumn<bool>("limits");
        QTest::newRow("no limits") << false;
        QTest::newRow("every value within its limits") << true;
    }
    void uploadWithinTheLimitsSaysNothing() {
        QFETCH(bool, limits);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        if (limits) {
            ChannelSettings channels = w.recorder().channelSettings();
            // Channel index ch is table column ch + 1, whose values run 111 + ch, 121 + ch, 131 +
            // ch; the limits sit exactly on the lowest and highest, so nothing is cut.
            for (int ch = 0; ch < kChannelCount; ++ch) {
                channels[std::size_t(ch)].lowest = 111 + ch;
                channels[std::size_t(ch)].highest = 131 + ch;
            }
            w.recorder().changeChannelSettings(channels);
        }
        f.connect();
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        w.uploadToBoard();
        QCOMPARE(board.writeRequests, std::vector<int>{0});
        const QByteArray image(reinterpret_cast<const char*>(board.eeprom.data()), 32);
        QCOMPARE(image, QByteArray::fromHex("00016F70717273747576"
                                            "0001797A7B7C7D7E7F80"
                                            "0001838485868788898A"
                                            "0000"));
        // Values on a limit are not reported, and with no limits at all the image is the same, so
        // neither case shows a message.
        QVERIFY(f.dialogs.messages.empty());
    }

    void uploadThatDoesNotFitAsksFirst() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        fillRecords(w, 2);
        // 7232 is 40000 − 32768, so this value would not survive the board's image; the upload
        // asks before writing.
        w.recorder().grid().table().write(2, 9, 40000);  // would come back as 7232
        f.dialogs.answers.push_back(DialogService::Answer::Cancel);
        w.uploadToBoard();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QVERIFY(f.dialogs.messages[0].buttons == DialogService::Buttons::OkCancel);
        QVERIFY(board.writeRequests.empty());
        // The answer queue is empty now, which lets the second upload go on and write its one
        // page.
        w.uploadToBoard();  // this time: go on
        QCOMPARE(board.writeRequests, std::vector<int>{0});
    }

    // Smooth motion asks first: Tak writes the frames in between as
    // records, Nie the records as they are, Anuluj nothing. A speed limit
    // alone asks too. The limits report counts the table's own values.
    void smoothUploadAsks_data() {
        QTest::addColumn<bool>("transition");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("inBetween");
        QTest::addColumn<bool>("written");
        using A = DialogService::Answer;
        QTest::newRow("Tak") << true << int(A::Yes) << true << true;
        QTest::newRow("Nie") << true << int(A::No) << false << true;
        QTest::newRow("Anuluj") << true << int(A::Cancel) << false << false;
        QTest::newRow("a speed limit alone, Nie") << false << int(A::No) << false << true;
    }
    void smoothUploadAsks() {
        QFETCH(bool, transition);
        QFETCH(int, answer);
        QFETCH(bool, inBetween);
        QFETCH(bool, written);
        WindowFixture f;
        MainWindow& w = *f.window;
        // Three records of delay 4, channel c of record k holding 100 + 10k + c.
        fillRecords(w, 3, 4);  // channel c of record k: 100 + 10k + c
        ChannelSettings channels = w.recorder().channelSettings();
        channels[0].highest = 125;  // record 3's 131 goes as 125
        // Without a transition only a speed limit on channel 8 is set, which is still enough for
        // the smooth question to be asked.
        if (!transition) channels[7].maxStep = 50;
        w.recorder().changeChannelSettings(channels);
        if (transition) w.recorder().setTransition(1, Transition::Linear);
        f.connect();
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        f.dialogs.answers.push_back(DialogService::Answer(answer));
        w.uploadToBoard();

        QVERIFY(!f.dialogs.messages.empty());
        // A Linear transition on record 1 turns its 4 ticks into 4 one-tick records, 4 + 2 = 6 in
        // all; with the speed limit alone the three records are counted as they are.
        QCOMPARE(f.dialogs.messages[0].text, smoothQuestion(transition ? 6 : 3));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Ładuj"));
        QVERIFY(f.dialogs.messages[0].buttons == DialogService::Buttons::YesNoCancel);
        if (!written) {
            QCOMPARE(f.dialogs.messages.size(), 1u);
            QVERIFY(board.writeRequests.empty());
            return;
        }
        // Record 3's channel 1 goes as 125 in every answer, so the limits message appears whether
        // or not in-between frames are written.
        const std::vector<RecordCells> asTheyAre{
            cells({111, 112, 113, 114, 115, 116, 117, 118, 4}),
            cells({121, 122, 123, 124, 125, 126, 127, 128, 4}),
            cells({125, 132, 133, 134, 135, 136, 137, 138, 4})};
        if (inBetween)
            QCOMPARE(boardRecords(board),
                     (std::vector<RecordCells>{cells({111, 112, 113, 114, 115, 116, 117, 118, 1}),
                                               cells({114, 115, 116, 117, 118, 119, 120, 121, 1}),
                                               cells({116, 117, 118, 119, 120, 121, 122, 123, 1}),
                                               cells({119, 120, 121, 122, 123, 124, 125, 126, 1}),
                                               asTheyAre[1], asTheyAre[2]}));
        else
            QCOMPARE(boardRecords(board), asTheyAre);
        QCOMPARE(f.dialogs.messages.size(), 2u);
        // Only record 3's own 131 counts as cut; in-between values stay below 125 and are not
        // counted.
        QCOMPARE(
            f.dialogs.messages[1].text,
            QStringLiteral("Do sterownika zapisano wartości przycięte do granic kanałów: CH1: 1."));
        // The upload changes only what goes to the board: the table keeps its Linear transition or
        // its Jump.
        QCOMPARE(w.recorder().table().transition(1),
                 transition ? Transition::Linear : Transition::Jump);
    }

    // "Wypal przejścia" puts into the table exactly what an upload writes a
    // tick apart, limits, speed limits and the loop included; undo takes the
    // table back, transitions and all, and redo bakes it again.
    void bakingGivesWhatAnUploadWrites() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 4, 6);
        ChannelSettings channels = w.recorder().channelSettings();
        channels[0].highest = 130;
        channels[2].maxStep = 2;
        w.recorder().changeChannelSettings(channels);
        w.recorder().setTransition(1, Transition::Linear);
        w.recorder().setTransition(2, Transition::Ease);
        w.recorder().setTransition(4, Transition::Linear);
        loopBox(w)->setChecked(true);
        // Reads the whole table as records, so the table before, after baking and after undo or
        // redo can be compared with the board's image.
        auto tableRecords = [&w] {
            std::vector<RecordCells> out;
            for (int row = 1; row <= w.recorder().recordCount(); ++row)
                out.push_back(w.recorder().table().record(row));
            return out;
        };
        const std::vector<RecordCells> before = tableRecords();
        f.connect();
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        // Answering Yes makes the upload write the in-between frames, which is the image baking
        // must reproduce.
        f.dialogs.answers.push_back(DialogService::Answer::Yes);
        w.uploadToBoard();
        const std::vector<RecordCells> image = boardRecords(board);
        QVERIFY(image.size() > before.size());

        w.recorder().bakeTransitions();
        // The baked table equals the image record for record, limits, speed limits and the loop's
        // return included.
        QCOMPARE(tableRecords(), image);
        QVERIFY(loopBox(w)->isChecked());
        w.undo();
        QCOMPARE(tableRecords(), before);
        w.redo();
        QCOMPARE(tableRecords(), image);
    }

    // In-between records that do not fit a tick apart go at the finest step
    // that fits, and the user is told which; when not even the records
    // themselves fit, the upload warns as it always has.
    void smoothUploadAtACoarserStep() {
        WindowFixture f;
        MainWindow& w = *f.window;
        // 20 records of 130 ticks, each moving 130 units to the next: a
        // record a tick, 19 × 130 + 1 in all, 19 × 65 + 1 two ticks apart.
        std::vector<RecordCells> records;
        // Channels alternate between 90 and 220, so each of the 19 moves is 130 units over 130
        // ticks, one unit a tick.
        for (int k = 0; k < 20; ++k)
            records.push_back(k % 2 ? cells({220, 220, 220, 220, 220, 220, 220, 220, 130})
                                    : cells({90, 90, 90, 90, 90, 90, 90, 90, 130}));
        // Replacing the records as an Open step sets up the table in one go before all transitions
        // are set to Linear.
        w.recorder().replaceRecords(records, StepKind::Open);
        w.recorder().setAllTransitions(Transition::Linear);
        f.connect();
        FakeBoard board(*static_cast<FakePort*>(w.link().port()));
        f.dialogs.answers.push_back(DialogService::Answer::Yes);
        w.uploadToBoard();
        QCOMPARE(f.dialogs.messages.size(), 2u);
        // The question counts one record a tick, 19 × 130 + 1 = 2471, more than the 1638 in the
        // question's text.
        QCOMPARE(f.dialogs.messages[0].text, smoothQuestion(19 * 130 + 1));
        QCOMPARE(f.dialogs.messages[1].text,
                 QStringLiteral("Przejścia zapisano co 40 ms (2 × 20 ms), bo co 20 ms nie "
                                "zmieściłyby się w pamięci sterownika."));
        const std::vector<RecordCells> image = boardRecords(board);
        // Two ticks apart gives 19 × 65 + 1 = 1236 records, which fit, and the message names that
        // step.
        QCOMPARE(image.size(), std::size_t(19 * 65 + 1));
        // The first in-between record is two units up from 90 with a delay of 2 ticks, and the
        // image ends on the last record itself.
        QCOMPARE(image[1], cells({92, 92, 92, 92, 92, 92, 92, 92, 2}));
        QCOMPARE(image.back(), records.back());

        // 1700 records: not even one each fits.
        records.resize(1700, records[0]);
        w.recorder().replaceRecords(records, StepKind::Open);
        w.recorder().setAllTransitions(Transition::Ease);
        board.writeRequests.clear();
        f.dialogs.messages.clear();
        // Yes answers the smooth question and Cancel the old Ok/Cancel warning that follows, so
        // nothing is written.
        f.dialogs.answers = {DialogService::Answer::Yes, DialogService::Answer::Cancel};
        w.uploadToBoard();
        QCOMPARE(f.dialogs.messages.size(), 2u);
        QVERIFY(f.dialogs.messages[1].buttons == DialogService::Buttons::OkCancel);
        // The messages were cleared first, so these two come from this upload alone, and the
        // warning names the 1700 records.
        QVERIFY(f.dialogs.messages[1].text.contains(QStringLiteral("1700")));
        QVERIFY(board.writeRequests.empty());
    }
};

QTEST_MAIN(StorageCommandsTest)
#include "test_storage_commands.moc"
