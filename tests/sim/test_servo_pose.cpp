// Where a servo's horn points for a channel value, and when it is drawn red:
// 0.5 ms to 2.5 ms span 0 to 180 degrees, anything beyond holds at an end stop.

#include <QColor>
#include <QLocale>
#include <QTest>

#include "sim_view/servo_pose.h"

using velmora::sim::pulseText;
using velmora::sim::servoPose;

class ServoPoseTest : public QObject {
    Q_OBJECT

  private slots:
    // value is in hundredths of a millisecond, so 150 is 1.5 ms. Each unit above 50 adds 0.9
    // degrees: 90 gives (90 − 50) × 0.9 = 36.
    void angleAndColour_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<bool>("red");
        QTest::newRow("0.5 ms, one end") << 50 << 0.0 << false;
        QTest::newRow("0.51 ms") << 51 << 0.9 << false;
        QTest::newRow("slider bottom 0.9 ms") << 90 << 36.0 << false;
        QTest::newRow("1 ms") << 100 << 45.0 << false;
        QTest::newRow("1.5 ms, the middle") << 150 << 90.0 << false;
        QTest::newRow("slider top 2.2 ms") << 220 << 153.0 << false;
        QTest::newRow("2.49 ms") << 249 << 179.1 << false;
        QTest::newRow("2.5 ms, the other end") << 250 << 180.0 << false;
        // The rows drawn red are exactly those outside 50 to 250; below the span they hold at 0
        // degrees, above it at 180.
        QTest::newRow("0.49 ms: end stop") << 49 << 0.0 << true;
        QTest::newRow("no pulse width at all") << 0 << 0.0 << true;
        QTest::newRow("2.52 ms: end stop") << 252 << 180.0 << true;
        QTest::newRow("the largest a frame carries") << 254 << 180.0 << true;
        QTest::newRow("a byte's largest") << 255 << 180.0 << true;
        QTest::newRow("negative") << -20 << 0.0 << true;
        QTest::newRow("far beyond") << 100000 << 180.0 << true;
    }
    void angleAndColour() {
        QFETCH(int, value);
        QFETCH(double, degrees);
        QFETCH(bool, red);
        const auto pose = servoPose(value);
        // The angle must match to within 1e-9, so steps of 0.9 must land on the listed values; the
        // actual angle is the failure message.
        QVERIFY2(qAbs(pose.degrees - degrees) < 1e-9, qPrintable(QString::number(pose.degrees)));
        // Red means red, and in range means nothing like it.
        const QColor c = pose.colour;
        const bool reddish = c.red() > 150 && c.green() < 80 && c.blue() < 80;
        QCOMPARE(reddish, red);
        // Every in-range value shares the middle's colour exactly, and no end stop does.
        QCOMPARE(pose.colour == servoPose(150).colour, !red);
    }

    void pulseWidthUnderTheHorn_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.5 ms") << 150 << "1.50 ms";
        QTest::newRow("0.9 ms") << 90 << "0.90 ms";
        // 254 lies beyond the end stop, yet the text shows the raw width: the read-out is not held
        // to the span.
        QTest::newRow("2.54 ms") << 254 << "2.54 ms";
        QTest::newRow("0") << 0 << "0.00 ms";
    }
    void pulseWidthUnderTheHorn() {
        QFETCH(int, value);
        QFETCH(QString, text);
        // Starts from the C locale so the first comparison expects a point.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(pulseText(value), text);
        // The locale's decimal point, as the main window's read-outs use it.
        QLocale::setDefault(QLocale(QLocale::Polish));
        QCOMPARE(pulseText(value), QString(text).replace('.', ','));
        // Restores the C locale, so later rows and tests start from a known decimal point.
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_GUILESS_MAIN(ServoPoseTest)
#include "test_servo_pose.moc"
