// What the user reads before an upload the controller cannot take as it is.
#include <QtTest>

#include "app/eeprom_text.h"

using namespace velmora;

// Registering UploadProblem as a metatype is what lets QTest carry it in a data column;
// addColumn<UploadProblem> below depends on it.
Q_DECLARE_METATYPE(velmora::UploadProblem)

namespace {

// Builds a problem from its kind, record and channel, then sets the three fields the brace
// initialiser leaves at their defaults; loopComesBackOn defaults to false, so only the loop row
// passes it.
UploadProblem problem(UploadProblem::Kind kind, int record, int channel, int value, int comesBackAs,
                      bool loopComesBackOn = false) {
    UploadProblem p{kind, record, channel};
    p.value = value;
    p.comesBackAs = comesBackAs;
    p.loopComesBackOn = loopComesBackOn;
    return p;
}

}  // namespace

class TestEepromText : public QObject {
    Q_OBJECT

  private slots:
    void textOfEachProblem_data() {
        using K = UploadProblem::Kind;
        QTest::addColumn<UploadProblem>("problem");
        QTest::addColumn<QString>("text");
        // A default problem must give an empty text, so the caller can tell that there is nothing
        // to show.
        QTest::newRow("none") << UploadProblem{} << QString();
        QTest::newRow("early end")
            << problem(K::EarlyEnd, 3, 0, 65536, 0)
            << "Rekord 3 ma opóźnienie 65536: sterownik zakończy na nim sekwencję, dalsze "
               "rekordy zostaną pominięte.";
        // The expected number is supplied by the row, not computed by the helper: 40000 − 32768 =
        // 7232.
        QTest::newRow("delay changed")
            << problem(K::DelayChanged, 2, 0, 40000, 7232)
            << "Rekord 2: opóźnienie 40000 przekracza zakres 0-32767 i wróci ze sterownika "
               "jako 7232.";
        QTest::newRow("delay changed, the loop with it")
            << problem(K::DelayChanged, 1, 0, 40000, 7232, true)
            << "Rekord 1: opóźnienie 40000 przekracza zakres 0-32767 i wróci ze sterownika "
               "jako 7232, a pętla wróci jako włączona.";
        // Here too the row supplies the result: 300 − 256 = 44.
        QTest::newRow("channel changed")
            << problem(K::ChannelChanged, 4, 2, 300, 44)
            << "Rekord 4, kanał 2: wartość 300 przekracza zakres 0-255 i wróci ze sterownika "
               "jako 44.";
        // The 1638 limit is not passed in, so uploadProblemText must supply it itself; the record
        // field carries the list's length.
        QTest::newRow("too many records")
            << problem(K::TooManyRecords, 1700, 0, 0, 0)
            << "Lista ma 1700 rekordów, a pamięć sterownika mieści najwyżej 1638; zapisanych "
               "zostanie tylko pierwszych 1638 rekordów, bez znacznika końca.";
    }
    void textOfEachProblem() {
        QFETCH(UploadProblem, problem);
        QFETCH(QString, text);
        // The whole string is compared, so any change of wording or punctuation fails the row.
        QCOMPARE(uploadProblemText(problem), text);
    }
};

QTEST_GUILESS_MAIN(TestEepromText)
#include "test_eeprom_text.moc"
