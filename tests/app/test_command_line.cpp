// The program's command line: --help and --version before anything else,
// then the port overrides, and a clear refusal of anything unknown.
#include <QTest>

#include "app/command_line.h"

using namespace velmora;

// Checks parseCommandLine and parseEarlyOptions against lists of arguments. Each case puts the
// program's name first, so the list reaches the parser as the process would hand it over.
class TestCommandLine : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives the arguments after the name, the four paths expected in COM order, and
    // whether the parser must refuse. On a refused row the ports stay empty because the test
    // returns before it reads them.
    void portOverrides_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("ports");  // COM1..COM4, "" where not set
        QTest::addColumn<bool>("refused");
        const QString none;
        // With no arguments every override is an empty string rather than a missing entry.
        QTest::newRow("nothing") << QStringList{} << QStringList{none, none, none, none} << false;
        // Two overrides given as separate arguments. The gaps at COM1 and COM3 stay empty.
        QTest::newRow("two ports") << QStringList{"--com2", "/dev/ttyS0", "--com4", "/tmp/b"}
                                   << QStringList{none, "/dev/ttyS0", none, "/tmp/b"} << false;
        // The form --com1=path reads the same as --com1 path.
        QTest::newRow("joined with =") << QStringList{"--com1=/dev/pts/3"}
                                       << QStringList{"/dev/pts/3", none, none, none} << false;
        // A repeated option replaces the earlier path instead of being refused, so COM3 ends as
        // /dev/b.
        QTest::newRow("the last one counts") << QStringList{"--com3", "/dev/a", "--com3", "/dev/b"}
                                             << QStringList{none, none, "/dev/b", none} << false;
        // An option with nothing after it is an error, not an empty path.
        QTest::newRow("path missing") << QStringList{"--com1"} << QStringList{} << true;
        // Only --com1 to --com4 exist, so --com5 is refused rather than ignored.
        QTest::newRow("unknown option") << QStringList{"--com5", "/dev/x"} << QStringList{} << true;
        // A second positional argument counts as a second file and is refused.
        QTest::newRow("a second file")
            << QStringList{"a.vlm", "/dev/ttyS0"} << QStringList{} << true;
    }
    void portOverrides() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, ports);
        QFETCH(bool, refused);
        // The program's name goes first because the parser is given the whole argument list,
        // argv[0] included.
        const CommandLine line = parseCommandLine(QStringList{"velmora"} + arguments);
        // A non-empty error text is the only sign of refusal, and it must match the row's flag.
        QCOMPARE(!line.error.isEmpty(), refused);
        if (refused) return;
        // Index n stands for COM n+1. The overrides are indexed by std::size_t and the expected
        // list by int.
        for (int n = 0; n < 4; ++n) QCOMPARE(line.portOverrides[std::size_t(n)], ports[n]);
        // Port options alone must not set help or version.
        QVERIFY(!line.help && !line.version);
    }

    // --lang chooses the window's language at start, over the remembered one.
    void language_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("language");  // -1: not given
        QTest::addColumn<bool>("refused");
        QTest::newRow("not given") << QStringList{} << -1 << false;
        // The enum is cast to int so that it fits the column, which also holds -1.
        QTest::newRow("en") << QStringList{"--lang", "en"} << int(Language::English) << false;
        QTest::newRow("pl") << QStringList{"--lang=pl"} << int(Language::Polish) << false;
        // When --lang is repeated, the later value wins.
        QTest::newRow("the last one counts")
            << QStringList{"--lang", "en", "--lang", "pl"} << int(Language::Polish) << false;
        // --lang mixes with port overrides.
        QTest::newRow("beside a port")
            << QStringList{"--com1", "/dev/x", "--lang", "en"} << int(Language::English) << false;
        // Only en and pl are known, so de is refused.
        QTest::newRow("unknown language") << QStringList{"--lang", "de"} << -1 << true;
        // A full locale such as en_US is refused; only the bare code matches.
        QTest::newRow("a locale is not a code") << QStringList{"--lang", "en_US"} << -1 << true;
        // --lang at the end with no value is refused.
        QTest::newRow("missing") << QStringList{"--lang"} << -1 << true;
    }
    void language() {
        QFETCH(QStringList, arguments);
        QFETCH(int, language);
        QFETCH(bool, refused);
        const CommandLine line = parseCommandLine(QStringList{"velmora"} + arguments);
        QCOMPARE(!line.error.isEmpty(), refused);
        if (refused) return;
        // The optional must be set exactly when the row expects a language.
        QCOMPARE(line.language.has_value(), language >= 0);
        if (line.language) QCOMPARE(int(*line.language), language);
    }

    // One file to open at start, wherever it stands among the options.
    void file_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("refused");
        QTest::newRow("none") << QStringList{"--lang", "en"} << QString() << false;
        QTest::newRow("a sequence") << QStringList{"seq.vlm"} << "seq.vlm" << false;
        QTest::newRow("a show with a path")
            << QStringList{"/home/ala/pokaz.vshow"} << "/home/ala/pokaz.vshow" << false;
        // The value /dev/x belongs to --com1 and is never taken as the file, whichever side the
        // file stands on.
        QTest::newRow("before an option")
            << QStringList{"pokaz.vshow", "--com1", "/dev/x"} << "pokaz.vshow" << false;
        QTest::newRow("after an option")
            << QStringList{"--com1", "/dev/x", "pokaz.vshow"} << "pokaz.vshow" << false;
        // One argument with a space stays one file name.
        QTest::newRow("a space in the name")
            << QStringList{"mój pokaz.vshow"} << "mój pokaz.vshow" << false;
        // After --, an argument starting with -- is a file, not an option.
        QTest::newRow("a name like an option, after --")
            << QStringList{"--", "--lang.vlm"} << "--lang.vlm" << false;
        QTest::newRow("two files") << QStringList{"a.vlm", "b.vshow"} << QString() << true;
    }
    void file() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(bool, refused);
        const CommandLine line = parseCommandLine(QStringList{"velmora"} + arguments);
        QCOMPARE(!line.error.isEmpty(), refused);
        if (refused) return;
        // On success the name must come back exactly as it was given.
        QCOMPARE(line.file, file);
    }

    // Answered before the application exists, whatever else the line holds
    // (Qt's own options such as -platform are still on it then).
    void helpAndVersionFirst_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::newRow("--help") << QStringList{"--help"} << true << false;
        QTest::newRow("-h") << QStringList{"-h"} << true << false;
        QTest::newRow("--version") << QStringList{"--version"} << false << true;
        // Qt's -platform and its value still stand in front, yet --version is found.
        QTest::newRow("behind Qt's options")
            << QStringList{"-platform", "offscreen", "--version"} << false << true;
        // --help is found after a port override as well.
        QTest::newRow("behind a port")
            << QStringList{"--com1", "/dev/x", "--help"} << true << false;
        // Without either flag both stay false. The port option makes no difference to this pass.
        QTest::newRow("neither") << QStringList{"--com1", "/dev/x"} << false << false;
    }
    void helpAndVersionFirst() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, help);
        QFETCH(bool, version);
        // The early pass is used, not the full parse, because help and version are answered before
        // the application exists.
        const CommandLine early = parseEarlyOptions(QStringList{"velmora"} + arguments);
        QCOMPARE(early.help, help);
        QCOMPARE(early.version, version);
    }

    // The help text must begin with the usage line and mention each option. Only --com1 and --com4
    // are checked, as the two ends of the port range.
    void helpNamesEveryOption() {
        const QString help = commandLineHelp();
        QVERIFY(help.startsWith(QStringLiteral("Usage: velmora [options] [FILE]")));
        for (const char* option :
             {"--com1 <PATH>", "--com4 <PATH>", "--lang <LANG>", "--help", "--version", "FILE"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
    }
};

// The parser needs no widgets, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
