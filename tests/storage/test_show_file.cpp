// Show files: the text a show is written as, reading it back (in one piece
// and in many), members of later versions kept, and every kind of bad input
// refused with where it is, loading nothing.
#include <QtTest>

#include <QTemporaryDir>
#include <cerrno>

#include "sequence_file_support.h"
#include "storage/show_file.h"
#include "support/faulty_file_calls.h"

using namespace velmora;
using namespace velmora::test;

// Each test parses or writes one show and compares the result. Lines and columns start at 1.
// Columns count characters, not bytes.
Q_DECLARE_METATYPE(velmora::ShowError)

namespace {

// Builds a table holding the given records in order, so a test can hand encodeShow plain cell
// lists.
RecordTable tableOf(const std::vector<RecordCells>& records) {
    RecordTable table;
    table.appendRecords(records);
    return table;
}

// A show with everything set that a file can hold.
ShowSettings fullSettings() {
    ShowSettings settings;
    settings.loop = true;
    // Channel 1 has a non-ASCII name, both limits, home 150, reversed and a maxStep of 4. The
    // fields go in the order name, min, max, home, reversed, maxStep, as the written shape below
    // shows.
    settings.channels[0] = {QStringLiteral("Szczęka"), 100, 200, 150, true, 4};
    // A quote, a backslash and a tab, each of which must be escaped when written and restored when
    // read.
    settings.channels[2].name = QStringLiteral("\"Oko\" \\ lewe\t");
    // Twenty-four two-byte letters is the longest name accepted, since 25 is refused as
    // NameTooLong below. The limits span the whole 0..255 range.
    settings.channels[7] = {QStringLiteral("żżżżżżżżżżżżżżżżżżżżżżżż"), 0, 255, 0, false, 255};
    // Members the reader does not know are kept as raw JSON text, per channel and at the top
    // level, nested objects and null included.
    settings.keptChannelMembers[1] = {{"colour", "\"#ff0000\""}};
    settings.keptMembers = {
        {"lights", "{\"file\": \"scena.dmx\", \"offsetMs\": [1, {\"a\": null}]}"},
        {"note", "\"multi\\nline\""}};
    // A path with non-ASCII letters and quotes, a negative offset, and an unknown member kept
    // inside the soundtrack object.
    settings.audio = ShowAudio{QStringLiteral("dźwięki/głos \"A\".wav"), -250, {{"gain", "0.5"}}};
    return settings;
}

// Transitions as the int32 a record carries in its tenth cell.
constexpr auto kLinear = std::int32_t(Transition::Linear);
constexpr auto kEase = std::int32_t(Transition::Ease);

// Edge values: cells of 0 and 255, delays of 0 and 65535 (the largest allowed), and two records
// with a transition as a tenth cell.
const std::vector<RecordCells> kRecords{{0, 255, 150, 1, 2, 3, 4, 5, 0},
                                        {150, 150, 150, 150, 150, 150, 150, 150, 65535},
                                        {90, 91, 92, 93, 94, 95, 96, 97, 50, kLinear},
                                        {220, 91, 92, 93, 94, 95, 96, 97, 7, kEase}};

// A show's text with `member` in place of its records, for the bad cases.
QByteArray showWith(const QByteArray& member) {
    return "{\n  \"format\": \"velmora-show\",\n  \"version\": 1,\n" + member + "\n}\n";
}

}  // namespace

class TestShowFile : public QObject {
    Q_OBJECT

  private slots:
    // The text others read, diff and write by hand.
    void writesTheDocumentedShape() {
        ShowSettings settings;
        settings.channels[0] = {QStringLiteral("Szczęka"), 100, 200, 150, false, 0};
        const QByteArray text =
            encodeShow(settings, tableOf({{150, 150, 150, 150, 150, 150, 150, 150, 25},
                                          {90, 91, 92, 93, 94, 95, 96, 97, 1}}));
        // Channels 2 to 8 stay as a new show has them: a numbered name, null limits, home 150, not
        // reversed, maxStep 0.
        const QByteArray channel =
            "    {\"name\": \"CH%1\", \"min\": null, \"max\": null, "
            "\"home\": 150, \"reversed\": false, \"maxStep\": 0}";
        QByteArray expected =
            "{\n  \"format\": \"velmora-show\",\n  \"version\": 1,\n  \"loop\": false,\n"
            "  \"channels\": [\n"
            "    {\"name\": \"Szczęka\", \"min\": 100, \"max\": 200, \"home\": 150, "
            "\"reversed\": false, \"maxStep\": 0},\n";
        // Every channel but the last ends its line with a comma.
        for (int ch = 2; ch <= 8; ++ch)
            expected +=
                QByteArray(channel).replace("%1", QByteArray::number(ch)) + (ch < 8 ? ",\n" : "\n");
        expected +=
            "  ],\n  \"records\": [\n"
            "    [150, 150, 150, 150, 150, 150, 150, 150, 25],\n"
            "    [90, 91, 92, 93, 94, 95, 96, 97, 1]\n  ]\n}\n";
        QCOMPARE(text, expected);
        // An empty table still writes the records member, as an empty list.
        QVERIFY(encodeShow(ShowSettings{}, RecordTable{}).endsWith("  ],\n  \"records\": []\n}\n"));
    }

    // A transition is a tenth element of its record only; the jumps around
    // it are written as they always were.
    void writesTransitionsOnlyWhereThereAreSome() {
        // The middle record has no transition, so it keeps nine elements even between two records
        // that have ten.
        const QByteArray text =
            encodeShow({}, tableOf({{1, 2, 3, 4, 5, 6, 7, 8, 9, kLinear},
                                    {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                    {255, 255, 255, 255, 255, 255, 255, 255, 65535, kEase}}));
        QVERIFY(
            text.endsWith("  \"records\": [\n"
                          "    [1, 2, 3, 4, 5, 6, 7, 8, 9, \"linear\"],\n"
                          "    [1, 2, 3, 4, 5, 6, 7, 8, 9],\n"
                          "    [255, 255, 255, 255, 255, 255, 255, 255, 65535, \"ease\"]\n"
                          "  ]\n}\n"));
    }

    // The soundtrack sits between the channels and the records, only when
    // there is one.
    void writesTheSoundtrack() {
        ShowSettings settings;
        settings.audio = ShowAudio{QStringLiteral("głos.wav"), 1500, {}};
        // The object holds the file, then the offset. An empty set of kept members adds nothing
        // after them.
        QVERIFY(encodeShow(settings, RecordTable{})
                    .endsWith("  ],\n  \"audio\": {\"file\": \"głos.wav\", \"offsetMs\": 1500},\n"
                              "  \"records\": []\n}\n"));
        settings.audio->offsetMs = -20;
        QVERIFY(encodeShow(settings, RecordTable{}).contains("\"offsetMs\": -20}"));
        // Without a soundtrack the word appears nowhere, not even as an empty member.
        QVERIFY(!encodeShow(ShowSettings{}, RecordTable{}).contains("audio"));
    }

    // By hand: the offset may be left out, the path may be absolute.
    void readsHandWrittenSoundtracks_data() {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("offsetMs");
        // An absent offset reads as 0.
        QTest::newRow("relative, no offset") << QByteArray(R"("audio": {"file": "głos.ogg"})")
                                             << QStringLiteral("głos.ogg") << qint64(0);
        // The order of members inside the soundtrack object does not matter.
        QTest::newRow("absolute, offset first, negative")
            << QByteArray(R"("audio": {"offsetMs": -1234, "file": "/home/ala/a.flac"})")
            << QStringLiteral("/home/ala/a.flac") << qint64(-1234);
    }
    void readsHandWrittenSoundtracks() {
        QFETCH(QByteArray, member);
        QFETCH(QString, file);
        QFETCH(qint64, offsetMs);
        const ShowParse parsed = parseShow(showWith(member));
        QCOMPARE(parsed.error, ShowError::None);
        QVERIFY(parsed.settings.audio);
        QCOMPARE(parsed.settings.audio->file, file);
        QCOMPARE(parsed.settings.audio->offsetMs, offsetMs);
    }

    // Everything comes back, members of later versions included, and a
    // second save writes the same bytes.
    void roundTrip() {
        const ShowSettings settings = fullSettings();
        const QByteArray text = encodeShow(settings, tableOf(kRecords));
        const ShowParse parsed = parseShow(text);
        QCOMPARE(parsed.error, ShowError::None);
        // Equality covers kept members, so unknown top-level and per-channel members must survive
        // the read.
        QVERIFY(parsed.settings == settings);
        QVERIFY(parsed.records == kRecords);
        // Writing the parsed show gives identical bytes, so kept members come out verbatim and in
        // their places.
        QCOMPARE(encodeShow(parsed.settings, tableOf(parsed.records)), text);
    }

    // The values a .vlm file would keep: a table's cells beyond a byte (or a
    // delay beyond 16 bits) are cut the same way, so the file reads back.
    void cellsAreCutAsInASequenceFile() {
        // 263 keeps its low byte 7, -1 becomes 255 and 65539 keeps 3. The show then carries the
        // same values a sequence file record would.
        const RecordTable table = tableOf({{256 + 7, -1, 150, 150, 150, 150, 150, 150, 65536 + 3}});
        const ShowParse parsed = parseShow(encodeShow({}, table));
        QCOMPARE(parsed.error, ShowError::None);
        QCOMPARE(parsed.records.at(0), (RecordCells{7, 255, 150, 150, 150, 150, 150, 150, 3}));
        QCOMPARE(parsed.records.at(0), decodeFileRecord(encodeFileRecord(table.record(1))));
    }

    // Written by hand: any spacing, members in any order, optional members
    // absent, limits null, a byte-order mark.
    void readsHandWrittenShows_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("loop");
        // Only format and version are required, and members may come in any order.
        QTest::newRow("minimal") << QByteArray(R"({"version":1,"format":"velmora-show"})") << 0
                                 << false;
        QTest::newRow("compact, records first")
            << QByteArray(
                   R"({"records":[[1,2,3,4,5,6,7,8,9]],"loop":true,"format":"velmora-show","version":1})")
            << 1 << true;
        // Starts with a UTF-8 byte-order mark and mixes CRLF, tabs and spaces around the tokens.
        QTest::newRow("spread over lines, CRLF, tabs")
            << QByteArray(
                   "\xEF\xBB\xBF{\r\n\t\"format\" : \"velmora-show\" ,\r\n\"version\":1,"
                   "\"records\":[\r\n[ 1 , 2 , 3 , 4 , 5 , 6 , 7 , 8 , 9 ] ,\r\n"
                   "[0,0,0,0,0,0,0,0,0]\r\n]}\r\n")
            << 2 << false;
        QTest::newRow("transitions, one escaped")
            << QByteArray(R"({"format":"velmora-show","version":1,"records":[)"
                          R"([1,2,3,4,5,6,7,8,9,"ease"],[1,2,3,4,5,6,7,8,9, "line\u0061r" ]]})")
            << 2 << false;
        // The format string is compared after unescaping, not byte for byte.
        QTest::newRow("escaped format")
            << QByteArray(R"({"format":"velmora\u002dshow","version":1,"loop":false})") << 0
            << false;
    }
    void readsHandWrittenShows() {
        QFETCH(QByteArray, text);
        QFETCH(int, records);
        QFETCH(bool, loop);
        const ShowParse parsed = parseShow(text);
        QCOMPARE(parsed.error, ShowError::None);
        QCOMPARE(int(parsed.records.size()), records);
        QCOMPARE(parsed.settings.loop, loop);
        // Without a channels member, every channel keeps its default.
        QVERIFY(parsed.settings.channels == defaultChannelSettings());
    }

    void limitsAndNamesOfAChannel() {
        QByteArray channels = "\"channels\": [\n";
        // The objects are joined with no separators; the replace below puts a comma into each
        // "}{". Channel 3's object holds no "}{" to disturb.
        for (int ch = 1; ch <= 8; ++ch)
            channels +=
                ch == 3 ? R"({"min": 60, "max": null, "name": "Głowa", "reversed": true})" : "{}";
        channels.replace("}{", "},{");
        const ShowParse parsed = parseShow(showWith(channels + "]"));
        QCOMPARE(parsed.error, ShowError::None);
        // Index 2 is channel 3.
        const ChannelSetting& head = parsed.settings.channels[2];
        QCOMPARE(head.name, QStringLiteral("Głowa"));
        QCOMPARE(head.lowest, std::optional<int>(60));
        QCOMPARE(head.highest, std::optional<int>());
        QVERIFY(head.reversed);
        // limited raises 10 to the lower limit of 60. It lets 250 pass because the upper limit is
        // null, and being reversed changes neither result.
        QCOMPARE(head.limited(10), 60);
        QCOMPARE(head.limited(250), 250);
        // An empty object leaves the channel as a new show has it.
        QVERIFY(parsed.settings.channels[0] == defaultChannelSettings()[0]);
    }

    // Each bad input: one error, where it is (columns count characters), and
    // nothing loaded.
    void refusesBadInput_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ShowError>("error");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        using E = ShowError;
        const QByteArray okRecord = "[1,2,3,4,5,6,7,8,9]";
        // An empty input, or one whose top value is not an object, is reported at its very start.
        QTest::newRow("empty file") << QByteArray() << E::NotAShow << 1 << 1;
        QTest::newRow("a list") << QByteArray("[1, 2]") << E::NotAShow << 1 << 1;
        // Binary bytes are refused as not a show at 1:1, not as a syntax error.
        QTest::newRow("a .vlm's bytes")
            << QByteArray("\x96\x96\x96\x96\x96\x96\x96\x96\x19\x00", 10) << E::NotAShow << 1 << 1;
        QTest::newRow("cut short")
            << QByteArray("{\"format\": \"velmora-show\",\n  \"vers") << E::Syntax << 2 << 8;
        // The text '"records": [' takes 12 characters and the record 19, so the comma is column 32
        // and the offending ']' is column 33.
        QTest::newRow("trailing comma")
            << showWith("\"records\": [" + okRecord + ",]") << E::Syntax << 4 << 33;
        // Stray text after the closing brace is reported on its own line, 6.
        QTest::newRow("text after the show")
            << showWith("\"loop\": true") + "x" << E::Syntax << 6 << 1;
        QTest::newRow("single quotes") << QByteArray("{'format': 1}") << E::Syntax << 1 << 2;
        // A bad byte is reported at the string's opening quote (column 6). The lone surrogate
        // below is reported at its escape (column 7), and a raw line break at the break itself
        // (column 8).
        QTest::newRow("bytes that are not UTF-8")
            << showWith("\"x\": \"a\xff\"") << E::Syntax << 4 << 6;
        QTest::newRow("a lone surrogate") << showWith("\"x\": \"\\ud800\"") << E::Syntax << 4 << 7;
        QTest::newRow("raw line break in a string")
            << showWith("\"x\": \"a\nb\"") << E::Syntax << 4 << 8;
        // Deep nesting is refused at a bracket well inside the run (column 263), not at the first
        // one (column 6).
        QTest::newRow("nesting beyond reason")
            << showWith("\"x\": " + QByteArray(300, '[') + QByteArray(300, ']')) << E::Syntax << 4
            << 263;
        // A foreign format is reported at its value, column 12. A missing format is reported at
        // the object's start.
        QTest::newRow("another format")
            << QByteArray("{\"format\": \"other\", \"version\": 1}") << E::NotAShow << 1 << 12;
        QTest::newRow("no format") << QByteArray("{\"version\": 1}") << E::NotAShow << 1 << 1;
        // The version 2 is reported at its value, column 60, even though records of an unknown
        // shape come earlier. A newer file is named as such rather than as malformed.
        QTest::newRow("a later version, records of another shape")
            << QByteArray("{\"format\": \"velmora-show\", \"records\": {\"a\": 1}, \"version\": 2}")
            << E::NewerVersion << 1 << 60;
        QTest::newRow("version as text")
            << QByteArray("{\"format\": \"velmora-show\", \"version\": \"1\"}") << E::WrongShape
            << 1 << 39;
        QTest::newRow("no version")
            << QByteArray("{\"format\": \"velmora-show\",\n \"loop\": true}") << E::WrongShape << 2
            << 14;
        QTest::newRow("loop as a number") << showWith("\"loop\": 1") << E::WrongShape << 4 << 9;
        QTest::newRow("records twice")
            << showWith("\"records\": [],\n\"records\": []") << E::WrongShape << 5 << 1;
        QTest::newRow("a channel value over 255")
            << showWith("\"records\": [" + okRecord + ",\n  [1, 2, 256, 4, 5, 6, 7, 8, 9]]")
            << E::ValueOutOfRange << 5 << 10;
        // Columns count characters: the four-letter name takes six columns with its quotes, which
        // puts -1 at column 30. Counting UTF-8 bytes would give 33.
        QTest::newRow("a negative channel value, after a Polish name")
            << showWith("\"note\": \"żółw\", \"records\": [[-1, 2, 3, 4, 5, 6, 7, 8, 9]]")
            << E::ValueOutOfRange << 4 << 30;
        // A number too large for any integer is out of range at its first digit, not a syntax
        // error.
        QTest::newRow("a number beyond any integer")
            << showWith("\"records\": [[99999999999999999999999, 2, 3, 4, 5, 6, 7, 8, 9]]")
            << E::ValueOutOfRange << 4 << 14;
        // A fraction where an integer belongs is a wrong shape, not out of range.
        QTest::newRow("a fraction")
            << showWith("\"records\": [[1.5, 2, 3, 4, 5, 6, 7, 8, 9]]") << E::WrongShape << 4 << 14;
        // The first eight values take three characters each from column 14, so the ninth starts at
        // column 38.
        QTest::newRow("a delay over 65535")
            << showWith("\"records\": [[1, 2, 3, 4, 5, 6, 7, 8, 65536]]") << E::DelayOutOfRange << 4
            << 38;
        // Too few elements are reported at the record's opening bracket (column 13). Too many are
        // reported at the first extra element (column 41).
        QTest::newRow("a record of eight values")
            << showWith("\"records\": [[1, 2, 3, 4, 5, 6, 7, 8]]") << E::WrongShape << 4 << 13;
        QTest::newRow("a record of ten values")
            << showWith("\"records\": [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]]") << E::WrongShape << 4
            << 41;
        // Only lowercase "linear" and "ease" pass as a tenth element. Any other name, a
        // capitalised one, a number or null is refused at column 41.
        QTest::newRow("a transition that is a jump by name")
            << showWith("\"records\": [[1, 2, 3, 4, 5, 6, 7, 8, 9, \"jump\"]]") << E::WrongShape
            << 4 << 41;
        QTest::newRow("a transition in capitals")
            << showWith("\"records\": [[1, 2, 3, 4, 5, 6, 7, 8, 9, \"Linear\"]]") << E::WrongShape
            << 4 << 41;
        QTest::newRow("a transition as its number")
            << showWith("\"records\": [[1, 2, 3, 4, 5, 6, 7, 8, 9, 1]]") << E::WrongShape << 4
            << 41;
        QTest::newRow("a transition that is null")
            << showWith("\"records\": [[1, 2, 3, 4, 5, 6, 7, 8, 9, null]]") << E::WrongShape << 4
            << 41;
        // The eleventh element follows the eight characters of '"ease", ' and starts at column 49.
        QTest::newRow("an eleventh element after a transition")
            << showWith("\"records\": [[1, 2, 3, 4, 5, 6, 7, 8, 9, \"ease\", \"ease\"]]")
            << E::WrongShape << 4 << 49;
        // A transition name in the ninth place is refused where the delay belongs.
        QTest::newRow("a transition in place of the delay")
            << showWith("\"records\": [[1, 2, 3, 4, 5, 6, 7, 8, \"ease\"]]") << E::WrongShape << 4
            << 38;
        // After the record and ", ", the 7 starts at column 34.
        QTest::newRow("a record that is a number")
            << showWith("\"records\": [" + okRecord + ", 7]") << E::WrongShape << 4 << 34;
        // Seven channels are refused at the list's bracket. Nine are refused at the ninth object,
        // column 46 (14 plus 8 times 4).
        QTest::newRow("seven channels")
            << showWith("\"channels\": [{}, {}, {}, {}, {}, {}, {}]") << E::WrongShape << 4 << 13;
        QTest::newRow("nine channels")
            << showWith("\"channels\": [{}, {}, {}, {}, {}, {}, {}, {}, {}]") << E::WrongShape << 4
            << 46;
        // Twenty-five two-byte letters are refused at the name's opening quote, column 23.
        QTest::newRow("a name of 25 characters")
            << showWith("\"channels\": [{\"name\": \"" + QByteArray("ż").repeated(25) +
                        "\"}, {}, {}, {}, {}, {}, {}, {}]")
            << E::NameTooLong << 4 << 23;
        // Crossed limits are reported at the max value, column 38.
        QTest::newRow("limits crossed")
            << showWith("\"channels\": [{}, {\"min\": 200, \"max\": 100}, {}, {}, {}, {}, {}, {}]")
            << E::ValueOutOfRange << 4 << 38;
        // A soundtrack that is not an object, or has no file, is reported at its value (column
        // 10). An empty file is reported at its string (19), and a second file key at that key
        // (28).
        QTest::newRow("a soundtrack that is a string")
            << showWith("\"audio\": \"głos.wav\"") << E::WrongShape << 4 << 10;
        QTest::newRow("a soundtrack without its file")
            << showWith("\"audio\": {\"offsetMs\": 0}") << E::WrongShape << 4 << 10;
        QTest::newRow("a soundtrack's file that is empty")
            << showWith("\"audio\": {\"file\": \"\"}") << E::WrongShape << 4 << 19;
        QTest::newRow("a soundtrack's offset as a fraction")
            << showWith("\"audio\": {\"file\": \"a.wav\", \"offsetMs\": 0.5}") << E::WrongShape << 4
            << 40;
        QTest::newRow("a soundtrack's file twice")
            << showWith("\"audio\": {\"file\": \"a.wav\", \"file\": \"b.wav\"}") << E::WrongShape
            << 4 << 28;
        // A limit above 255 is reported at its value, column 22.
        QTest::newRow("a limit over 255")
            << showWith("\"channels\": [{\"max\": 300}, {}, {}, {}, {}, {}, {}, {}]")
            << E::ValueOutOfRange << 4 << 22;
    }
    void refusesBadInput() {
        QFETCH(QByteArray, text);
        QFETCH(ShowError, error);
        QFETCH(int, line);
        QFETCH(int, column);
        const ShowParse parsed = parseShow(text);
        QCOMPARE(parsed.error, error);
        QCOMPARE(parsed.at.line, line);
        QCOMPARE(parsed.at.column, column);
        // A refused input loads no records and leaves the settings at their defaults, whatever was
        // read before the error.
        QVERIFY(parsed.records.empty());
        QVERIFY(parsed.settings == ShowSettings{});
        // Only a newer version reports the number it found.
        if (error == ShowError::NewerVersion) QCOMPARE(parsed.version, 2);
    }

    // A file read a few bytes at a time reads as the whole text does, errors
    // and their places included.
    void readingInPiecesChangesNothing_data() {
        QTest::addColumn<QByteArray>("text");
        // Pieces of 1, 3 or 7 bytes split multi-byte letters, escapes and numbers of this text.
        QTest::newRow("a full show") << encodeShow(fullSettings(), tableOf(kRecords));
        QTest::newRow("an error late in the file")
            << showWith("\"records\": [[1,2,3,4,5,6,7,8,9],\n[1,2,3,4,5,6,7,8,70000]]");
    }
    void readingInPiecesChangesNothing() {
        QFETCH(QByteArray, text);
        const ShowParse whole = parseShow(text);
        for (const int piece : {1, 3, 7}) {
            qsizetype at = 0;
            // Each call hands out at most `piece` bytes, and 0 once the text is used up, which
            // ends the stream.
            JsonStream stream([&](char* data, std::int64_t max) {
                const qsizetype n = std::min<qsizetype>({piece, qsizetype(max), text.size() - at});
                std::memcpy(data, text.constData() + at, std::size_t(n));
                at += n;
                return std::int64_t(n);
            });
            const ShowParse pieces = parseShow(stream);
            QCOMPARE(pieces.error, whole.error);
            QCOMPARE(pieces.at.line, whole.at.line);
            QCOMPARE(pieces.at.column, whole.at.column);
            QVERIFY(pieces.settings == whole.settings);
            QVERIFY(pieces.records == whole.records);
        }
    }

    void aFailingSourceIsAFileError() {
        QTemporaryDir dir;
        // A missing file reports its errno, ENOENT. A directory is refused as not a plain file.
        ShowReadResult missing = readShowFile(dir.filePath("none.vshow"));
        QVERIFY(!missing.ok);
        QCOMPARE(missing.error, ENOENT);
        ShowReadResult folder = readShowFile(dir.path());
        QVERIFY(!folder.ok);
        QVERIFY(folder.notAPlainFile);

        int calls = 0;
        // The first read yields '{'. Every later read fails with EIO.
        JsonStream failing([&calls](char* data, std::int64_t) -> std::int64_t {
            if (calls++ > 0) {
                errno = EIO;
                return -1;
            }
            data[0] = '{';
            return 1;
        });
        bool thrown = false;
        // A failing source is not a parse result: parseShow throws JsonSourceError with the errno
        // instead of reporting a syntax error where the input stopped.
        try {
            parseShow(failing);
        } catch (const JsonSourceError& error) {
            thrown = error.error == EIO;
        }
        QVERIFY(thrown);
    }

    // Saved and read back through the file; a save that fails, or a table
    // cell that does not convert, leaves the old file as it was.
    void savesNeverDestroy() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pokaz.vshow");
        QVERIFY(saveShowFile(path, fullSettings(), tableOf(kRecords)).ok);
        const QByteArray saved = readRaw(path);
        const ShowReadResult read = readShowFile(path);
        QVERIFY(read.ok);
        QCOMPARE(read.show.error, ShowError::None);
        QVERIFY(read.show.records == kRecords);

        FaultyFileCalls full;
        // Ten free bytes are too few for the show's text, so the save fails, and the file must
        // still hold the earlier bytes.
        full.setFreeSpace(10);
        QVERIFY(!saveShowFile(path, ShowSettings{}, tableOf(kRecords), full).ok);
        QCOMPARE(readRaw(path), saved);

        RecordTable blank = tableOf(kRecords);
        // A blank cell cannot go into a show, so the save throws CommandError and the file keeps
        // its earlier bytes.
        blank.write(2, 3, kBlankCell);
        QVERIFY_THROWS_EXCEPTION(CommandError, saveShowFile(path, ShowSettings{}, blank));
        QCOMPARE(readRaw(path), saved);
    }
};

QTEST_GUILESS_MAIN(TestShowFile)
#include "test_show_file.moc"
