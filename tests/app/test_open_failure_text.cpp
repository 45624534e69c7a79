// What the user reads when a port does not open.
#include <QtTest>
#include <string>

#include "app/open_failure_text.h"

using namespace velmora;

// Registering the enum lets it serve as a QTest data column, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(velmora::OpenFailureKind)

class TestOpenFailureText : public QObject {
    Q_OBJECT

  private slots:
    // Each expected text begins with the device's name and a colon. The no-permission and in-use
    // rows share the system message "Permission denied" yet expect different texts, so the kind
    // chooses the sentence. Only Other quotes the system, and it falls back on its own sentence
    // when the system says nothing.
    void textOfEachKind_data() {
        QTest::addColumn<OpenFailureKind>("kind");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("text");
        QTest::newRow("no port") << OpenFailureKind::NoPort << "COM2"
                                 << ""
                                 << "COM2: żaden port szeregowy nie odpowiada tej nazwie";
        QTest::newRow("no permission")
            << OpenFailureKind::NoPermission << "/dev/ttyUSB0"
            << "Permission denied"
            << "/dev/ttyUSB0: brak uprawnień do portu; użytkownik musi należeć do grupy "
               "„dialout”";
        QTest::newRow("in use") << OpenFailureKind::InUse << "/dev/ttyUSB0"
                                << "Permission denied"
                                << "/dev/ttyUSB0: port jest używany przez inny program";
        QTest::newRow("no device") << OpenFailureKind::NoDevice << "/dev/ttyUSB1"
                                   << "No such file or directory"
                                   << "/dev/ttyUSB1: nie ma takiego urządzenia";
        QTest::newRow("other, in the system's words") << OpenFailureKind::Other << "/dev/ttyS0"
                                                      << "Input/output error"
                                                      << "/dev/ttyS0: Input/output error";
        QTest::newRow("other, the system silent") << OpenFailureKind::Other << "/dev/ttyS0"
                                                  << ""
                                                  << "/dev/ttyS0: nie można otworzyć portu";
    }

    void textOfEachKind() {
        QFETCH(OpenFailureKind, kind);
        QFETCH(QString, device);
        QFETCH(QString, system);
        QFETCH(QString, text);
        // The failure is built in braces from the kind and the system's text as a std::string,
        // while the device's name stays a QString.
        QCOMPARE(openFailureText({kind, system.toStdString()}, device), text);
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestOpenFailureText)
#include "test_open_failure_text.moc"
