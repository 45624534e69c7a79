// Spreadsheet files: the text written, reading back what spreadsheets write
// (any of three separators, a header or none, record numbers or none), and
// every bad line refused with its number, importing nothing.
#include <QtTest>

#include <QTemporaryDir>

#include "sequence_file_support.h"
#include "storage/csv_file.h"

using namespace velmora;
using namespace velmora::test;

// CsvError must be a registered metatype to serve as a column type in the data-driven rows.
Q_DECLARE_METATYPE(velmora::CsvError)

namespace {

RecordTable tableOf(const std::vector<RecordCells>& records) {
    RecordTable table;
    table.appendRecords(records);
    return table;
}

// The records hold the edges: channels 0 and 255, and delays 0 and 65535, the widest the parser
// accepts.
const std::vector<RecordCells> kRecords{{0, 255, 150, 1, 2, 3, 4, 5, 0},
                                        {150, 150, 150, 150, 150, 150, 150, 150, 65535}};

}  // namespace

class TestCsvFile : public QObject {
    Q_OBJECT

  private slots:
    void writesAHeaderWithTheChannelsNames() {
        ChannelSettings channels = defaultChannelSettings();
        // The names cover a non-ASCII letter, a separator and quotes; the expected text quotes the
        // name containing ";" and doubles embedded quotes.
        channels[0].name = QStringLiteral("Szczęka");
        channels[1].name = QStringLiteral("Oko; lewe");
        channels[2].name = QStringLiteral("\"Ucho\"");
        const QByteArray text = encodeCsv(channels, tableOf(kRecords));
        QCOMPARE(
            text,
            QByteArray("Record,Szczęka,\"Oko; lewe\",\"\"\"Ucho\"\"\",CH4,CH5,CH6,CH7,CH8,Delay\n"
                       "1,0,255,150,1,2,3,4,5,0\n"
                       "2,150,150,150,150,150,150,150,150,65535\n"));
        // Parsing the written text must skip its header and give back exactly the records.
        QCOMPARE(parseCsv(text).records, kRecords);
    }

    // What the user's spreadsheet may have made of it.
    void readsWhatSpreadsheetsWrite_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("as written") << encodeCsv(defaultChannelSettings(), tableOf(kRecords));
        // Semicolons, CRLF line ends and a leading UTF-8 byte-order mark are all accepted, with
        // header names in any language.
        QTest::newRow("semicolons, CRLF, a byte-order mark") << QByteArray(
            "\xEF\xBB\xBFNr;A;B;C;D;E;F;G;H;Czas\r\n1;0;255;150;1;2;3;4;5;0\r\n"
            "2;150;150;150;150;150;150;150;150;65535\r\n");
        // Without a header or record numbers, nine values per line are read as eight channels and
        // the delay. The last line has no line break.
        QTest::newRow("tabs, no header, no numbers") << QByteArray(
            "0\t255\t150\t1\t2\t3\t4\t5\t0\n150\t150\t150\t150\t150\t150\t150\t150\t65535");
        QTest::newRow("header without numbers, spaces, blank lines") << QByteArray(
            "CH1, CH2, CH3, CH4, CH5, CH6, CH7, CH8, Delay\n\n 0, 255, 150, 1, 2, 3, 4, 5, 0 \n"
            "150,150,150,150,150,150,150,150,65535\n\n");
        QTest::newRow("quoted numbers") << QByteArray(
            "\"1\",\"0\",\"255\",\"150\",\"1\",\"2\",\"3\",\"4\",\"5\",\"0\"\n"
            "2,150,150,150,150,150,150,150,150,65535\n");
    }
    void readsWhatSpreadsheetsWrite() {
        QFETCH(QByteArray, text);
        const CsvParse parsed = parseCsv(text);
        QCOMPARE(parsed.error, CsvError::None);
        QCOMPARE(parsed.records, kRecords);
    }

    void refusesBadLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<CsvError>("error");
        QTest::addColumn<int>("line");
        const QByteArray header = "Record,A,B,C,D,E,F,G,H,Delay\n";
        const QByteArray good = "1,1,2,3,4,5,6,7,8,9\n";
        // Eight values fit neither nine without a record number nor ten with one; eleven is
        // refused likewise.
        QTest::newRow("eight values") << header + good + "1,2,3,4,5,6,7,8\n"
                                      << CsvError::FieldCount << 3;
        QTest::newRow("eleven values") << header + good + good.trimmed() + ",1\n"
                                       << CsvError::FieldCount << 3;
        // With no header, a typo in the first line is refused rather than taken as a header line.
        QTest::newRow("a typo in the first record, no header")
            << QByteArray("1,2,x,4,5,6,7,8,9\n") << CsvError::NotANumber << 1;
        QTest::newRow("a fraction") << header + "\n" + "1,1.5,2,3,4,5,6,7,8,9\n"
                                    << CsvError::NotANumber << 3;
        QTest::newRow("a record number that is text") << header + "x,1,2,3,4,5,6,7,8,9\n"
                                                      << CsvError::NotANumber << 2;
        QTest::newRow("a value over 255") << header + good + "2,1,256,3,4,5,6,7,8,9\n"
                                          << CsvError::ValueOutOfRange << 3;
        QTest::newRow("a negative value") << header + "1,-1,2,3,4,5,6,7,8,9\n"
                                          << CsvError::ValueOutOfRange << 2;
        QTest::newRow("a delay over 65535") << header + "1,1,2,3,4,5,6,7,8,65536\n"
                                            << CsvError::DelayOutOfRange << 2;
        QTest::newRow("a quote left open") << header + "1,\"1,2,3,4,5,6,7,8,9\n"
                                           << CsvError::OpenQuote << 2;
    }
    void refusesBadLines() {
        QFETCH(QByteArray, text);
        QFETCH(CsvError, error);
        QFETCH(int, line);
        const CsvParse parsed = parseCsv(text);
        QCOMPARE(parsed.error, error);
        QCOMPARE(parsed.line, line);
        // A refused file imports nothing, not even the records before the bad line.
        QVERIFY(parsed.records.empty());
    }

    void savedAndReadBack() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pokaz.csv");
        QVERIFY(saveCsvFile(path, defaultChannelSettings(), tableOf(kRecords)).ok);
        const CsvReadResult read = readCsvFile(path);
        QVERIFY(read.ok);
        QCOMPARE(read.csv.records, kRecords);
        // A missing file reports the system's ENOENT error number.
        QCOMPARE(readCsvFile(dir.filePath("none.csv")).error, ENOENT);
        // A folder is refused as not a plain file instead of being read.
        QVERIFY(readCsvFile(dir.path()).notAPlainFile);
    }
};

QTEST_GUILESS_MAIN(TestCsvFile)
#include "test_csv_file.moc"
