// "Ruch": its items set the current record's transition or every record's
// and bake the frames in between, each one step of undo; they rest while a
// loop holds the table or there is no record, and tick what the records
// have. The record table shows a transition as a mark on the delay cell,
// with its name in the tool tip.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "app/widgets/limits_delegate.h"
#include "app_fixture.h"
#include "recorder/record_table_model.h"

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(velmora::Transition)
Q_DECLARE_METATYPE(std::vector<velmora::Transition>)

namespace {

QAction* item(const MainWindow& w, const QString& name) {
    return control<QAction>(w, name);
}

std::vector<Transition> transitions(const MainWindow& w) {
    std::vector<Transition> found;
    for (int r = 1; r <= w.recorder().recordCount(); ++r)
        found.push_back(w.recorder().table().transition(r));
    return found;
}

std::vector<RecordCells> records(const MainWindow& w) {
    std::vector<RecordCells> found;
    for (int r = 1; r <= w.recorder().recordCount(); ++r)
        found.push_back(w.recorder().table().record(r));
    return found;
}

// The three items of a transition menu that are ticked, by their captions.
QStringList ticked(const QMenu* menu) {
    QStringList found;
    for (const QAction* action : menu->actions())
        if (action->isChecked()) found << action->text();
    return found;
}

const char* const kItems[] = {"recordJumpAction",     "recordLinearAction", "recordEaseAction",
                              "allJumpAction",        "allLinearAction",    "allEaseAction",
                              "bakeTransitionsAction"};

}  // namespace

class MotionMenuTest : public QObject {
    Q_OBJECT
  private slots:
    void theMenuSitsAfterChannels() {
        WindowFixture f;
        MainWindow& w = *f.window;
        const MainMenus& m = w.menus();
        const QList<QAction*> bar = w.menuBar()->actions();
        QCOMPARE(bar.indexOf(m.motionMenu->menuAction()),
                 bar.indexOf(m.channelsMenu->menuAction()) + 1);
        QCOMPARE(m.motionMenu->title(), QStringLiteral("Ruch"));
        const QList<QAction*> items = m.motionMenu->actions();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0]->menu(), m.recordTransitionMenu);
        QCOMPARE(items[0]->text(), QStringLiteral("Przejście rekordu"));
        QCOMPARE(items[1]->menu(), m.allTransitionsMenu);
        QCOMPARE(items[1]->text(), QStringLiteral("Przejście wszystkich rekordów"));
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3], m.bakeTransitionsAction);
        QCOMPARE(m.bakeTransitionsAction->text(), QStringLiteral("Wypal przejścia"));
        for (QMenu* menu : {m.recordTransitionMenu, m.allTransitionsMenu, m.timelineMenu}) {
            QStringList captions;
            for (QAction* action : menu->actions()) {
                captions << action->text();
                QVERIFY(action->isCheckable());
                QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
            }
            QCOMPARE(captions, (QStringList{"Skok", "Liniowo", "Łagodnie"}));
        }
    }

    // Each item changes what it names and nothing else, as one step that
    // undo takes back whole.
    void eachItemIsOneStep_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<std::vector<Transition>>("after");
        using T = Transition;
        QTest::newRow("record, linear")
            << "recordLinearAction" << std::vector<T>{T::Ease, T::Linear, T::Jump};
        QTest::newRow("record, jump")
            << "recordJumpAction" << std::vector<T>{T::Ease, T::Jump, T::Jump};
        QTest::newRow("all, linear")
            << "allLinearAction" << std::vector<T>{T::Linear, T::Linear, T::Linear};
        QTest::newRow("all, jump") << "allJumpAction" << std::vector<T>{T::Jump, T::Jump, T::Jump};
        QTest::newRow("timeline, linear")
            << "timelineLinearAction" << std::vector<T>{T::Ease, T::Linear, T::Jump};
    }
    void eachItemIsOneStep() {
        QFETCH(QString, item);
        QFETCH(std::vector<Transition>, after);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3, 10);
        w.recorder().setTransition(1, Transition::Ease);
        w.recorder().setTransition(2, Transition::Ease);
        w.recorder().grid().setRow(2);
        // The timeline's menu sets the record it was opened on.
        w.showTimelineMenu(2, QPoint(10, 10));
        w.menus().timelineMenu->hide();
        const std::vector<Transition> before = transitions(w);
        const std::size_t steps = w.recorder().history().size();
        ::item(w, item)->trigger();
        QCOMPARE(transitions(w), after);
        QCOMPARE(w.recorder().history().size(), steps + 1);
        QCOMPARE(w.recorder().grid().row(), 2);
        w.undo();
        QCOMPARE(transitions(w), before);
        // The same choice again changes nothing and makes no step.
        w.redo();
        ::item(w, item)->trigger();
        QCOMPARE(w.recorder().history().size(), steps + 1);
    }

    void bakingIsOneStep() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2, 4);
        const std::vector<RecordCells> before = records(w);
        // Nothing to bake: no step.
        const std::size_t steps = w.recorder().history().size();
        w.menus().bakeTransitionsAction->trigger();
        QCOMPARE(w.recorder().history().size(), steps);
        w.recorder().grid().setRow(1);
        w.menus().recordLinearAction->trigger();
        w.menus().bakeTransitionsAction->trigger();
        // Record 1's four ticks become four records on their way to record 2
        // (111 to 121, a quarter each, rounded).
        QCOMPARE(w.recorder().recordCount(), 5);
        QCOMPARE(w.recorder().table().cell(2, 1), 114);
        QCOMPARE(w.recorder().table().cell(4, 1), 119);
        QCOMPARE(w.recorder().table().cell(5, 1), 121);
        QCOMPARE(transitions(w), std::vector<Transition>(5, Transition::Jump));
        QCOMPARE(w.recorder().history().size(), steps + 2);
        w.undo();
        QCOMPARE(w.recorder().recordCount(), 2);
        QCOMPARE(w.recorder().table().transition(1), Transition::Linear);
        w.undo();
        QCOMPARE(records(w), before);
    }

    // Off without records and while a loop holds the table, as the editing
    // commands are; the menu itself rests with the others during a loop.
    void theItemsFollowTheRecordsAndTheLoops() {
        WindowFixture f;
        MainWindow& w = *f.window;
        auto enabled = [&] {
            std::vector<bool> found;
            for (const char* name : kItems)
                found.push_back(item(w, QString::fromLatin1(name))->isEnabled());
            found.push_back(w.menus().recordTransitionMenu->menuAction()->isEnabled());
            found.push_back(w.menus().allTransitionsMenu->menuAction()->isEnabled());
            return std::find(found.begin(), found.end(), !found.front()) == found.end()
                       ? std::optional<bool>(found.front())
                       : std::nullopt;  // mixed
        };
        QCOMPARE(enabled(), std::optional<bool>(false));
        QVERIFY(w.menus().motionMenu->menuAction()->isEnabled());
        fillRecords(w, 2, 30);
        QCOMPARE(enabled(), std::optional<bool>(true));

        std::optional<bool> whilePlaying;
        bool menuWhilePlaying = true;
        std::vector<Transition> afterTries;
        duringPlayback(f, 2, [&] {
            whilePlaying = enabled();
            menuWhilePlaying = w.menus().motionMenu->menuAction()->isEnabled();
            // Reached some other way, the commands still change nothing.
            w.setCurrentTransition(Transition::Ease);
            w.setAllTransitions(Transition::Linear);
            w.showTimelineMenu(1, QPoint(5, 5));
            QVERIFY(!w.menus().timelineMenu->isVisible());
            afterTries = transitions(w);
        });
        QCOMPARE(whilePlaying, std::optional<bool>(false));
        QVERIFY(!menuWhilePlaying);
        QCOMPARE(afterTries, std::vector<Transition>(2, Transition::Jump));
        QCOMPARE(enabled(), std::optional<bool>(true));
        QVERIFY(w.menus().motionMenu->menuAction()->isEnabled());

        w.deleteAllRecords();
        QCOMPARE(enabled(), std::optional<bool>(false));
    }

    // "Przejście rekordu" ticks the current record's, following the row and
    // undo; "Przejście wszystkich rekordów" ticks the one all share, none
    // when they differ.
    void theTicksShowTheRecords() {
        WindowFixture f;
        MainWindow& w = *f.window;
        const MainMenus& m = w.menus();
        fillRecords(w, 3);
        w.recorder().grid().setRow(2);
        QCOMPARE(ticked(m.recordTransitionMenu), QStringList{"Skok"});
        m.recordEaseAction->trigger();
        QCOMPARE(ticked(m.recordTransitionMenu), QStringList{"Łagodnie"});
        w.recorder().grid().setRow(3);
        QCOMPARE(ticked(m.recordTransitionMenu), QStringList{"Skok"});
        w.recorder().grid().setRow(2);
        w.undo();
        QCOMPARE(ticked(m.recordTransitionMenu), QStringList{"Skok"});

        auto allTicked = [&] {
            emit m.allTransitionsMenu->aboutToShow();
            return ticked(m.allTransitionsMenu);
        };
        QCOMPARE(allTicked(), QStringList{"Skok"});
        w.redo();  // record 2 eases again
        QCOMPARE(allTicked(), QStringList{});
        m.allLinearAction->trigger();
        QCOMPARE(allTicked(), QStringList{"Liniowo"});
        w.showTimelineMenu(3, QPoint(5, 5));
        QVERIFY(w.menus().timelineMenu->isVisible());
        QCOMPARE(ticked(m.timelineMenu), QStringList{"Liniowo"});
        w.menus().timelineMenu->hide();
    }

    // The delay cell of a record with a transition other than a jump has
    // its mark and its tool tip; the cell's text stays; a change repaints
    // the row.
    void theGridShowsTheTransition_data() {
        QTest::addColumn<Transition>("transition");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("jump") << Transition::Jump << QString();
        QTest::newRow("linear") << Transition::Linear << QStringLiteral("Przejście: Liniowo");
        QTest::newRow("ease") << Transition::Ease << QStringLiteral("Przejście: Łagodnie");
    }
    void theGridShowsTheTransition() {
        QFETCH(Transition, transition);
        QFETCH(QString, toolTip);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3, 1234);
        w.recorder().grid().setRow(3);  // the highlight away from row 2
        RecordView* view = recordView(w);
        QAbstractItemModel* model = view->model();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        w.recorder().setTransition(2, transition);
        const QModelIndex delay = model->index(1, kDelayColumn - 1);
        const QModelIndex channel = model->index(1, 0);
        if (transition != Transition::Jump) {
            QCOMPARE(changed.size(), 1);
            QVERIFY(changed[0][0].toModelIndex().row() <= 1);
            QVERIFY(changed[0][1].toModelIndex().row() >= 1);
            QCOMPARE(changed[0][1].toModelIndex().column(), kDelayColumn - 1);
        }
        QCOMPARE(model->data(delay, RecordTableModel::kTransitionRole).toInt(), int(transition));
        QCOMPARE(model->data(model->index(0, kDelayColumn - 1), RecordTableModel::kTransitionRole)
                     .toInt(),
                 int(Transition::Jump));
        QCOMPARE(model->data(delay).toString(), QStringLiteral("1234"));

        auto* delegate = qobject_cast<LimitsDelegate*>(view->itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->transitionText(delay), toolTip);
        QCOMPARE(delegate->transitionText(channel), QString());  // the delay cell's alone

        // The mark's pixels in the lanes' blue, only where there is one.
        w.show();
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&image);
        auto bluePixels = [&](const QRect& area) {
            int blue = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    blue += qBlue(pixel) > 120 && qRed(pixel) < 120 && qGreen(pixel) < 160;
                }
            return blue;
        };
        const QRect mark = LimitsDelegate::markRect(view->visualRect(delay));
        QCOMPARE(bluePixels(mark) > 3, transition != Transition::Jump);
        QCOMPARE(bluePixels(LimitsDelegate::markRect(view->visualRect(model->index(0, 8)))), 0);
        QCOMPARE(bluePixels(LimitsDelegate::markRect(view->visualRect(channel))), 0);
    }
};

QTEST_MAIN(MotionMenuTest)
#include "test_motion_menu.moc"
