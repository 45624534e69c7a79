// The channels' settings in the window: the dialog and its one undo step,
// the names over the sliders and the grid, the sliders' ranges, the red
// cells, Home, and the limits on every frame the line gets.
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/channel_settings_dialog.h"
#include "app/step_names.h"
#include "app/widgets/limits_delegate.h"
#include "app_fixture.h"
#include "recorder/record_table_model.h"

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The values of each frame in `bytes`, the odd unit dropped as on the line.
std::vector<ChannelValues> framesIn(const std::vector<std::uint8_t>& bytes) {
    std::vector<ChannelValues> frames;
    for (std::size_t at = 0; at + 9 <= bytes.size(); at += 9) {
        ChannelValues values{};
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = (bytes[at + i] & 0x7F) * 2;
        frames.push_back(values);
    }
    return frames;
}

template <typename T>
T* in(QDialog& dialog, const QString& name) {
    T* found = dialog.findChild<T*>(name);
    if (!found) qFatal("no control named %s", qPrintable(name));
    return found;
}
QLineEdit* nameField(QDialog& d, int channel) {
    return in<QLineEdit>(d, QStringLiteral("channelName%1").arg(channel));
}
QDoubleSpinBox* pulseField(QDialog& d, const char* what, int channel) {
    return in<QDoubleSpinBox>(d,
                              QStringLiteral("channel%1%2").arg(QLatin1String(what)).arg(channel));
}
QPushButton* okButton(QDialog& d) {
    return in<QPushButton>(d, QStringLiteral("channelSettingsOk"));
}

QLabel* channelLabel(const MainWindow& w, int channel) {
    return control<QLabel>(w, QStringLiteral("channelLabel%1").arg(channel));
}
QString gridHeader(const MainWindow& w, int channel) {
    return recordView(w)->model()->headerData(channel - 1, Qt::Horizontal).toString();
}

// Settings given to the recorder as the dialog's OK gives them.
void setChannels(MainWindow& w, const std::function<void(ChannelSettings&)>& change) {
    ChannelSettings settings = w.recorder().channelSettings();
    change(settings);
    w.recorder().changeChannelSettings(settings);
}

}  // namespace

class TestChannelSettings : public QObject {
    Q_OBJECT

  private slots:
    // The dialog shows the settings, and OK makes what it shows one undo
    // step that marks the show modified; undo brings the names back.
    void okIsOneUndoStep() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2);
        f.dialogs.onExec = [](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Ustawienia kanałów"));
            QCOMPARE(nameField(d, 3)->text(), QStringLiteral("CH3"));
            QCOMPARE(nameField(d, 3)->maxLength(), 24);
            QCOMPARE(pulseField(d, "Home", 3)->value(), 1.5);
            QCOMPARE(pulseField(d, "Lowest", 3)->text(), QStringLiteral("brak"));
            QCOMPARE(in<QPushButton>(d, QStringLiteral("channelSettingsCancel"))->text(),
                     QStringLiteral("Anuluj"));
            QCOMPARE(okButton(d)->text(), QStringLiteral("OK"));
            nameField(d, 3)->setText(QStringLiteral("Szczęka"));
            nameField(d, 5)->clear();  // the channel's own name
            pulseField(d, "Lowest", 3)->setValue(1.0);
            pulseField(d, "Highest", 3)->setValue(2.05);
            pulseField(d, "Home", 3)->setValue(1.2);
            in<QCheckBox>(d, QStringLiteral("channelReversed3"))->setChecked(true);
            pulseField(d, "MaxStep", 3)->setValue(0.04);
            QTest::mouseClick(okButton(d), Qt::LeftButton);
        };
        w.menus().channelSettingsAction->trigger();

        QCOMPARE(f.dialogs.dialogsShown, 1);
        ChannelSetting expected;
        expected.name = QStringLiteral("Szczęka");
        expected.lowest = 100;
        expected.highest = 205;
        expected.home = 120;
        expected.reversed = true;
        expected.maxStep = 4;
        QCOMPARE(w.recorder().channelSettings()[2], expected);
        QCOMPARE(w.recorder().channelSettings()[4].name, QStringLiteral("CH5"));
        QVERIFY(w.recorder().modified());
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Ustawienia kanałów"));
        QCOMPARE(channelLabel(w, 3)->text(), QStringLiteral("Szczęka"));
        QCOMPARE(channelLabel(w, 3)->toolTip(), QStringLiteral("Szczęka"));
        QCOMPARE(gridHeader(w, 3), QStringLiteral("Szczęka"));
        QCOMPARE(recordView(w)->model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Szczęka"));
        QVERIFY(!recordView(w)->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(w.windowTitle().startsWith(QLatin1Char('*')));

        w.undo();
        QCOMPARE(w.recorder().channelSettings(), defaultChannelSettings());
        QCOMPARE(channelLabel(w, 3)->text(), QStringLiteral("CH3"));
        QCOMPARE(channelLabel(w, 3)->geometry(), QRect(142, 24, 30, 13));  // where it always was
        QCOMPARE(gridHeader(w, 3), QStringLiteral("CH3"));
        QCOMPARE(slider(w, 3)->minimum(), kSliderMinPosition);
        QVERIFY(slider(w, 3)->invertedAppearance());
        QVERIFY(!w.recorder().modified());
        w.redo();
        QCOMPARE(gridHeader(w, 3), QStringLiteral("Szczęka"));
    }

    // Anuluj, or OK with nothing changed, leaves no step behind.
    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("button");
        QTest::newRow("edited, Anuluj") << true << "channelSettingsCancel";
        QTest::newRow("unchanged, OK") << false << "channelSettingsOk";
    }
    void cancelChangesNothing() {
        QFETCH(bool, edit);
        QFETCH(QString, button);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        f.dialogs.onExec = [&](QDialog& d) {
            if (edit) {
                nameField(d, 1)->setText(QStringLiteral("Ramię"));
                pulseField(d, "Highest", 1)->setValue(2.0);
            }
            QTest::mouseClick(in<QPushButton>(d, button), Qt::LeftButton);
        };
        const std::size_t steps = w.recorder().history().size();
        w.editChannelSettings();
        QCOMPARE(w.recorder().channelSettings(), defaultChannelSettings());
        QCOMPARE(w.recorder().history().size(), steps);
        QVERIFY(!w.recorder().modified());
        QCOMPARE(channelLabel(w, 1)->text(), QStringLiteral("CH1"));
    }

    // Crossed limits and a home outside them keep OK disabled and say why;
    // an unset end limits nothing.
    void refusesWhatCannotBe_data() {
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::addColumn<double>("home");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("crossed") << 2.0 << 1.0 << 1.5 << false;
        QTest::newRow("home below") << 1.6 << 2.0 << 1.5 << false;
        QTest::newRow("home above") << 1.0 << 1.4 << 1.5 << false;
        QTest::newRow("all three equal") << 1.5 << 1.5 << 1.5 << true;
        QTest::newRow("lowest unset, home below highest") << 0.0 << 1.6 << 0.5 << true;
        QTest::newRow("highest unset, home above lowest") << 0.5 << 0.0 << 2.5 << true;
        QTest::newRow("wide") << 0.5 << 2.5 << 1.5 << true;
    }
    void refusesWhatCannotBe() {
        QFETCH(double, lowest);
        QFETCH(double, highest);
        QFETCH(double, home);
        QFETCH(bool, accepted);
        ChannelSettingsDialog d(defaultChannelSettings(), nullptr);
        pulseField(d, "Lowest", 6)->setValue(lowest);
        pulseField(d, "Highest", 6)->setValue(highest);
        pulseField(d, "Home", 6)->setValue(home);
        QCOMPARE(okButton(d)->isEnabled(), accepted);
        const QString problem = in<QLabel>(d, QStringLiteral("channelSettingsProblem"))->text();
        QCOMPARE(problem.isEmpty(), accepted);
        if (!accepted) QVERIFY(problem.startsWith(QStringLiteral("Kanał 6:")));
    }

    // With limits the slider runs between them, wider than usual too; with
    // one of them its other end stays where it was; reversed, it runs the
    // other way and still stands for the true pulse.
    void sliderRange_data() {
        QTest::addColumn<std::optional<int>>("lowest");
        QTest::addColumn<std::optional<int>>("highest");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<int>("top");     // the smallest position
        QTest::addColumn<int>("bottom");  // the largest
        const std::optional<int> none;
        QTest::newRow("as always") << none << none << false << 90 << 220;
        QTest::newRow("narrower") << std::optional(100) << std::optional(200) << false << 110
                                  << 210;
        QTest::newRow("wider") << std::optional(50) << std::optional(250) << false << 60 << 260;
        QTest::newRow("lowest only") << std::optional(100) << none << false << 90 << 210;
        QTest::newRow("highest only") << none << std::optional(250) << false << 60 << 220;
        QTest::newRow("lowest past the usual top")
            << std::optional(230) << none << false << 80 << 80;
        QTest::newRow("reversed") << none << none << true << 90 << 220;
    }
    void sliderRange() {
        QFETCH(std::optional<int>, lowest);
        QFETCH(std::optional<int>, highest);
        QFETCH(bool, reversed);
        QFETCH(int, top);
        QFETCH(int, bottom);
        WindowFixture f;
        MainWindow& w = *f.window;
        setChannels(w, [&](ChannelSettings& s) {
            s[3].lowest = lowest;
            s[3].highest = highest;
            s[3].home = s[3].limited(150);
            s[3].reversed = reversed;
        });
        ChannelSlider* s = slider(w, 4);
        QCOMPARE(s->minimum(), top);
        QCOMPARE(s->maximum(), bottom);
        QCOMPARE(s->invertedAppearance(), !reversed);
        QCOMPARE(s->invertedControls(), !reversed);
        // The slider's ends send their true pulses, and the read-out shows them.
        f.connect();
        f.takeWritten();
        const int start = s->position();
        s->setPosition(bottom);
        s->setPosition(top);
        const auto frames = framesIn(f.takeWritten());
        QCOMPARE(int(frames.size()), int(bottom != start) + int(top != bottom));
        if (top != bottom) {
            QCOMPARE(frames.back()[3], valueOfPosition(top) / 2 * 2);
            QCOMPARE(w.liveSliders().sliderValues()[3], valueOfPosition(top));
        }
        QVERIFY(readout(w, 4)->text().endsWith(QStringLiteral("ms")));
    }

    // No frame carries a value past its channel's limits: not a slider's,
    // not playback's, not a recording pass's. The records keep theirs.
    void framesKeepTheLimits() {
        WindowFixture f;
        MainWindow& w = *f.window;
        slider(w, 3)->setPosition(90);   // 2.20 ms, before the limits
        slider(w, 5)->setPosition(220);  // 0.90 ms
        setChannels(w, [](ChannelSettings& s) {
            s[2].lowest = 100;
            s[2].highest = 200;
            s[4].lowest = 120;
        });
        // The sliders stand at their new ends; their values are what they were.
        QCOMPARE(slider(w, 3)->position(), 110);
        QCOMPARE(w.liveSliders().sliderValues()[2], 220);
        f.connect();
        f.takeWritten();

        slider(w, 1)->setPosition(100);  // another slider's move: a frame of all eight
        QCOMPARE(f.takeWritten(), (std::vector<std::uint8_t>{
                                      0x69, 0xCB, 0xE4, 0xCB, 0xBC, 0xCB, 0xCB, 0xCB,
                                      0x69 ^ 0xCB ^ 0xE4 ^ 0xCB ^ 0xBC ^ 0xCB ^ 0xCB ^ 0xCB}));

        // Playback of a record past the limits.
        w.recorder().appendRecords({RecordCells{150, 150, 250, 150, 60, 150, 150, 150, 1}});
        f.takeWritten();
        w.play();
        std::vector<ChannelValues> played = framesIn(f.takeWritten());
        QVERIFY(!played.empty());
        for (const ChannelValues& frame : played) {
            QCOMPARE(frame[2], 200);
            QCOMPARE(frame[4], 120);
        }
        QCOMPARE(w.recorder().table().strictRead(1, 3), 250);

        // A recording pass that appends: the record takes the sliders'
        // values, the line the limited ones.
        w.recorder().deleteAllRecords();
        recBox(w, 3)->setChecked(true);
        f.takeWritten();
        f.pacer.onPump = [&] {
            QCoreApplication::processEvents();
            if (w.recorder().recordCount() >= 1) w.stop();
        };
        w.record();
        const std::vector<ChannelValues> recorded = framesIn(f.takeWritten());
        QVERIFY(!recorded.empty());
        for (const ChannelValues& frame : recorded) {
            QCOMPARE(frame[2], 200);
            QCOMPARE(frame[4], 120);
        }
        QCOMPARE(w.recorder().table().strictRead(1, 3), 220);
    }

    // A cell outside its channel's limits is red, with the limits in its
    // tool tip; the others keep the view's colour and have none.
    void redCells_data() {
        QTest::addColumn<std::optional<int>>("lowest");
        QTest::addColumn<std::optional<int>>("highest");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("tip");  // empty: not red
        const std::optional<int> none;
        const QLocale l;
        auto ms = [&l](double v) { return l.toString(v, 'f', 2); };
        QTest::newRow("within") << std::optional(100) << std::optional(200) << 150 << QString();
        QTest::newRow("at the limit")
            << std::optional(100) << std::optional(200) << 200 << QString();
        QTest::newRow("above")
            << std::optional(100) << std::optional(200) << 201
            << QStringLiteral("Poza granicami kanału: %1–%2 ms").arg(ms(1.0), ms(2.0));
        QTest::newRow("below, lowest only")
            << std::optional(105) << none << 104
            << QStringLiteral("Poza granicami kanału: od %1 ms").arg(ms(1.05));
        QTest::newRow("above, highest only")
            << none << std::optional(200) << 255
            << QStringLiteral("Poza granicami kanału: do %1 ms").arg(ms(2.0));
        QTest::newRow("no limits") << none << none << 255 << QString();
    }
    void redCells() {
        QFETCH(std::optional<int>, lowest);
        QFETCH(std::optional<int>, highest);
        QFETCH(int, value);
        QFETCH(QString, tip);
        WindowFixture f;
        MainWindow& w = *f.window;
        w.recorder().appendRecords({RecordCells{150, 150, 150, 150, 150, 150, 150, value, 1}});
        setChannels(w, [&](ChannelSettings& s) {
            s[7].lowest = lowest;
            s[7].highest = highest;
            s[7].home = s[7].limited(150);
        });
        RecordView& view = *recordView(w);
        auto* cells = qobject_cast<LimitsDelegate*>(view.itemDelegate());
        QVERIFY(cells);
        const QModelIndex cell = view.model()->index(0, 7);
        QCOMPARE(cell.data().toString(), QString::number(value));  // kept as it is
        QCOMPARE(cells->limitsText(cell), tip);
        auto textColour = [&](const QModelIndex& index, QPalette::ColorRole role) {
            QStyleOptionViewItem option;
            option.palette = view.palette();
            cells->initStyleOption(&option, index);
            return option.palette.color(role);
        };
        const QColor usual = view.palette().color(QPalette::Text);
        QCOMPARE(textColour(cell, QPalette::Text), tip.isEmpty() ? usual : QColor(Qt::red));
        // On the highlighted row red turns light, to be read on the highlight.
        QCOMPARE(textColour(cell, QPalette::HighlightedText) ==
                     view.palette().color(QPalette::HighlightedText),
                 tip.isEmpty());
        QCOMPARE(cell.data(RecordTableModel::kOutOfLimitsRole).toBool(), !tip.isEmpty());
        QCOMPARE(cells->limitsText(view.model()->index(0, 8)), QString());  // the delay
        w.undo();                                                           // the settings
        QCOMPARE(textColour(cell, QPalette::Text), usual);
        QCOMPARE(cells->limitsText(cell), QString());
    }

    // Home sends every home pulse as one frame and moves the sliders there;
    // the current record stays as it is, REC or not. While a loop runs the
    // channels' commands rest.
    void home() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2);
        setChannels(w, [](ChannelSettings& s) {
            s[0].home = 100;
            s[6].home = 210;
            s[6].lowest = 50;
            s[6].highest = 250;
        });
        w.recorder().markSaved();
        for (int c = 1; c <= kChannelCount; ++c) recBox(w, c)->setChecked(true);
        const RecordCells before = w.recorder().table().record(1);
        const std::size_t steps = w.recorder().history().size();
        f.connect();
        f.takeWritten();

        w.menus().homeAction->trigger();

        QCOMPARE(framesIn(f.takeWritten()),
                 (std::vector<ChannelValues>{{100, 150, 150, 150, 150, 150, 210, 150}}));
        QCOMPARE(slider(w, 1)->position(), positionOfValue(100));
        QCOMPARE(slider(w, 7)->position(), positionOfValue(210));
        QCOMPARE(readout(w, 1)->text(), QStringLiteral("1ms"));
        QCOMPARE(w.recorder().table().record(1), before);
        QVERIFY(!w.recorder().modified());
        QCOMPARE(w.recorder().history().size(), steps);

        duringPlayback(f, 1, [&] {
            QVERIFY(!w.menus().homeAction->isEnabled());
            QVERIFY(!w.menus().channelSettingsAction->isEnabled());
            const int shown = f.dialogs.dialogsShown;
            w.editChannelSettings();
            QCOMPARE(f.dialogs.dialogsShown, shown);
        });
        QVERIFY(w.menus().homeAction->isEnabled());
        QVERIFY(w.menus().channelSettingsAction->isEnabled());
        QVERIFY(w.menus().channelsMenu->menuAction()->isEnabled());
    }
};

QTEST_MAIN(TestChannelSettings)
#include "test_channel_settings.moc"
