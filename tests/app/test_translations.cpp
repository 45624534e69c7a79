// The English catalogue: every text of the window has its English, with the
// same placeholders and accelerator marks, both in the checked-in
// translations/velmora_en.ts and after lupdate reads src/app afresh, so that
// a new or changed text without English fails here.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Checks the English translation catalogue of the app in two forms: the checked-in .ts file, and a
// temporary copy that initTestCase refreshes with lupdate. readCatalogue turns a .ts file into
// context, source, translation and type entries, and placeholders collects the %N markers of a
// text. initTestCase has to run first, because the data function adds fresh_ as a row. An entry
// fails if it has a type, blank English, or a different %N set or '&' count from its source, and
// all failures are reported together.
struct Entry {
    QString context, source, translation, type;
};

// Returns the entries read so far even when parsing fails and reports the failure through error.
// An entry is only appended when its translation element is reached.
QList<Entry> readCatalogue(const QString& path, QString& error) {
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return entries;
    }
    QXmlStreamReader xml(file.readAll());
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Resetting here stops the source of the previous message from leaking into one that
            // has none.
            entry = Entry{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // A missing type attribute gives an empty string, which the test treats as a finished
            // translation.
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entry.translation = xml.readElementText();
            entries << entry;
        }
    }
    if (xml.hasError()) error = xml.errorString();
    return entries;
}

QSet<QString> placeholders(const QString& text) {
    // Because the result is a set, "%1 of %1" and "%1" compare equal, so neither order nor repeats
    // are checked. "%12" counts as one marker.
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QSet<QString> found;
    for (const auto& match : marker.globalMatch(text)) found.insert(match.captured());
    return found;
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    QString fresh_;  // the catalogue as lupdate makes it from today's sources

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        fresh_ = dir_.filePath(QStringLiteral("velmora_en.ts"));
        // lupdate updates the copied catalogue and keeps its existing English, so only new or
        // changed texts end up unfinished.
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_TS_FILE), fresh_));
        // The copy may keep a read-only mode from the source tree, and lupdate must be able to
        // write it.
        QFile::setPermissions(fresh_, QFile::ReadOwner | QFile::WriteOwner);
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(VELMORA_LUPDATE),
                      {QStringLiteral(VELMORA_APP_SOURCES), QStringLiteral("-I"),
                       QStringLiteral(VELMORA_SOURCE_ROOT), QStringLiteral("-ts"), fresh_,
                       QStringLiteral("-source-language"), QStringLiteral("pl"),
                       QStringLiteral("-target-language"), QStringLiteral("en"),
                       QStringLiteral("-locations"), QStringLiteral("none")});
        // Waits at most 300000 ms, that is five minutes.
        QVERIFY2(lupdate.waitForFinished(300000), "lupdate did not finish");
        // With the channels merged, lupdate's whole output becomes the failure message.
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAll().constData());
    }

    void everyTextHasItsEnglish_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("checked in") << QStringLiteral(VELMORA_TS_FILE);
        QTest::newRow("today's sources") << fresh_;
    }
    void everyTextHasItsEnglish() {
        QFETCH(QString, path);
        QString error;
        const QList<Entry> entries = readCatalogue(path, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!entries.isEmpty());
        QStringList wrong;
        for (const Entry& e : entries) {
            const QString where = e.context + QStringLiteral(": \"") + e.source + QLatin1Char('"');
            // unfinished: new or changed; vanished, obsolete: no longer in the code.
            if (!e.type.isEmpty())
                wrong << where + QStringLiteral(" is ") + e.type;
            else if (e.translation.trimmed().isEmpty())
                wrong << where + QStringLiteral(" has no English");
            else if (placeholders(e.source) != placeholders(e.translation))
                wrong << where + QStringLiteral(" and its English differ in placeholders");
            else if (e.source.count(QLatin1Char('&')) != e.translation.count(QLatin1Char('&')))
                wrong << where + QStringLiteral(" and its English differ in accelerators");
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TranslationsTest)
#include "test_translations.moc"
