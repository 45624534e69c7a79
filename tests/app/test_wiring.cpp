// Which command each control runs: every button and menu item, found by its
// object name, is clicked, triggered or reached by its key as a user would,
// and must have its own command's effect. Two commands swapped in the wiring
// fail here.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <tuple>

#include "app/about_box.h"
#include "app/widgets/timeline_view.h"
#include "app_fixture.h"
#include "support/fake_board.h"

using namespace velmora;
using namespace velmora::test;

namespace {

enum class How {
    Click,    // a button, clicked
    Trigger,  // a menu item, chosen
    Key,      // the item's key, with the focus outside the record table
    GridKey,  // the item's key, with the focus in the record table
};

// One row of the data-driven test: name becomes the QTest row tag, objectName is looked up with
// findChild under the window, key is used only by Key and GridKey, arrange runs after the common
// three-record setup and before the control is reached, and check runs right after.
struct Wire {
    QString name;        // the row's name
    QString objectName;  // what the user reaches
    How how;
    QKeySequence key;
    // Sets the scene: the window has three records, row 2 current, before it.
    std::function<void(WindowFixture&)> arrange;
    // What the command must have done.
    std::function<void(WindowFixture&)> check;
};

// A single function-local temporary directory shared by every row and every test function in the
// process; rows that write a file here and check it afterwards remove it in their check, so the
// next row starts without it.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// The checks below expect this file's single record to hold 200 in column 1, which tells an opened
// or added record apart from the filled ones.
QString fileWithOneRecord() {
    return oneRecordFile(scratch());
}

// Records are counted from 1 here: after opening a one-record file, its record is read as row 1.
int cell(WindowFixture& f, int row, int col) {
    return f.window->recorder().table().cell(row, col);
}
int count(WindowFixture& f) {
    return f.window->recorder().recordCount();
}
// The grid's current row, in the same 1-based numbering as cell.
int row(WindowFixture& f) {
    return f.window->recorder().grid().row();
}

// The four ways to run each editing command.
void editing(std::vector<Wire>& wires, const QString& command, const QString& button,
             const QString& menuItem, const QString& popupItem, const QKeySequence& key,
             const std::function<void(WindowFixture&)>& arrange,
             const std::function<void(WindowFixture&)>& check) {
    // Commands without a toolbar button pass an empty name and get four rows instead of five.
    if (!button.isEmpty())
        wires.push_back({command + " button", button, How::Click, {}, arrange, check});
    wires.push_back({command + " menu", menuItem, How::Trigger, {}, arrange, check});
    wires.push_back({command + " pop-up", popupItem, How::Trigger, {}, arrange, check});
    // The plain key row looks up the menu item and the grid key row looks up the pop-up item, and
    // each checks that its item lists the key among its shortcuts, so both items must carry the
    // same key.
    wires.push_back({command + " key", menuItem, How::Key, key, arrange, check});
    wires.push_back({command + " key in the grid", popupItem, How::GridKey, key, arrange, check});
}

// Builds the whole table afresh on each call. The board slot below is made inside, so each call's
// rows share their own slot and nothing carries over between calls.
std::vector<Wire> wires() {
    std::vector<Wire> w;
    // Used as arrange for controls that need no extra scene and as check where the effect is
    // judged elsewhere.
    auto none = [](WindowFixture&) {};
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };

    // Setting the delay field to 7 first means only a record taken from the field can show 7 in
    // its delay cell; the count going from 3 to 4 with row 2 still current shows the record went
    // in at the current row.
    editing(
        w, "new", "newButton", "newAction", "popupNewAction", ctrl(Qt::Key_N),
        [](WindowFixture& f) { delayField(*f.window)->setValue(7); },
        [](WindowFixture& f) {
            QCOMPARE(count(f), 4);
            QCOMPARE(row(f), 2);
            QCOMPARE(cell(f, 2, kDelayColumn), 7);  // the new record, at the current row
        });
    // With row 2 current, 3 records become 2 and the old record 3, whose column 1 holds 131, is
    // now row 2; the empty clipboard tells delete apart from cut.
    editing(w, "delete", "deleteButton", "deleteAction", "popupDeleteAction", ctrl(Qt::Key_D), none,
            [](WindowFixture& f) {
                QCOMPARE(count(f), 2);
                QCOMPARE(cell(f, 2, 1), 131);  // record 3 moved up
                QVERIFY(!f.window->recorder().clipboard().filled);
            });
    // Copy and cut both leave record 2 (column 1 holds 121) on the clipboard; only the count tells
    // them apart: 3 stays 3 for copy, becomes 2 for cut.
    editing(w, "copy", "copyButton", "copyAction", "popupCopyAction", ctrl(Qt::Key_C), none,
            [](WindowFixture& f) {
                QCOMPARE(count(f), 3);
                QVERIFY(f.window->recorder().clipboard().filled);
                QCOMPARE(f.window->recorder().clipboard().cells[0], 121);
            });
    editing(w, "cut", "cutButton", "cutAction", "popupCutAction", ctrl(Qt::Key_X), none,
            [](WindowFixture& f) {
                QCOMPARE(count(f), 2);
                QVERIFY(f.window->recorder().clipboard().filled);
                QCOMPARE(f.window->recorder().clipboard().cells[0], 121);
            });
    editing(
        w, "paste", "pasteButton", "pasteAction", "popupPasteAction", ctrl(Qt::Key_V),
        [](WindowFixture& f) {
            // Record 3 is copied by calling copyRecord directly, so only paste goes through the
            // control under test; row 1 is then made current.
            f.window->recorder().goToLastRecord();
            f.window->copyRecord();  // record 3
            f.window->recorder().grid().setRow(1);
        },
        [](WindowFixture& f) {
            // Pasting with row 1 current puts record 3's 131 at row 2 and leaves the current row
            // at 1: paste inserts after the current row, where new inserts at it.
            QCOMPARE(count(f), 4);
            QCOMPARE(cell(f, 2, 1), 131);  // after the current row
            QCOMPARE(row(f), 1);
        });
    editing(w, "delete all", {}, "deleteAllAction", "popupDeleteAllAction", ctrl(Qt::Key_A), none,
            [](WindowFixture& f) { QCOMPARE(count(f), 0); });
    // The dialog hook hands back the one-record file; it is appended as record 4, while open
    // replaces the records.
    editing(
        w, "add from file", {}, "addFromFileAction", "popupAddFromFileAction", ctrl(Qt::Key_F),
        [](WindowFixture& f) { f.dialogs.fileNames.push_back(fileWithOneRecord()); },
        [](WindowFixture& f) {
            QCOMPARE(count(f), 4);
            QCOMPARE(cell(f, 4, 1), 200);
        });

    // The delay field's write-back is a step no other command can make.
    auto stepTheDelay = [](WindowFixture& f) { delayField(*f.window)->stepUp(); };
    // stepUp raises record 2's delay from 1 to 2; undo must bring it back to 1 and leave that step
    // to redo.
    editing(w, "undo", {}, "undoAction", "popupUndoAction", ctrl(Qt::Key_Z), stepTheDelay,
            [](WindowFixture& f) {
                QCOMPARE(count(f), 3);
                QCOMPARE(cell(f, 2, kDelayColumn), 1);
                QVERIFY(f.window->recorder().canRedo());
            });
    // Undo is called on the recorder directly, so only redo goes through the control; redone
    // expects the delay back at 2 and nothing left to redo.
    auto stepTheDelayAndUndo = [stepTheDelay](WindowFixture& f) {
        stepTheDelay(f);
        f.window->recorder().undo();
    };
    auto redone = [](WindowFixture& f) {
        QCOMPARE(count(f), 3);
        QCOMPARE(cell(f, 2, kDelayColumn), 2);
        QVERIFY(!f.window->recorder().canRedo());
    };
    editing(w, "redo", {}, "redoAction", "popupRedoAction", ctrl(Qt::Key_Y), stepTheDelayAndUndo,
            redone);
    // The second redo key is tried only with the focus outside the record table, against the menu
    // item.
    w.push_back({"redo, the other key", "redoAction", How::Key,
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), stepTheDelayAndUndo, redone});

    // After opening, only the file's record remains: the three filled records are replaced, so the
    // count is 1.
    auto open = [](WindowFixture& f) { f.dialogs.fileNames.push_back(fileWithOneRecord()); };
    auto opened = [](WindowFixture& f) {
        QCOMPARE(count(f), 1);
        QCOMPARE(cell(f, 1, 1), 200);
    };
    w.push_back({"open menu", "openAction", How::Trigger, {}, open, opened});
    w.push_back({"open key", "openAction", How::Key, ctrl(Qt::Key_O), open, opened});
    // openFile is called first so the recent-files list has an entry to trigger, then three
    // records are filled so the check sees them replaced by the file's one record.
    w.push_back({"recent file",
                 "recentFileAction1",
                 How::Trigger,
                 {},
                 [](WindowFixture& f) {
                     f.window->openFile(fileWithOneRecord());
                     fillRecords(*f.window, 3);
                 },
                 [opened](WindowFixture& f) {
                     QCoreApplication::processEvents();  // the item opens once its menu is gone
                     opened(f);
                 }});
    // The file dialog returns a path inside the scratch directory; saved checks only that the file
    // exists with 30 bytes and then removes it, so the menu row and the key row each start without
    // it.
    auto saveAs = [](WindowFixture& f) {
        f.dialogs.fileNames.push_back(scratch().filePath(QStringLiteral("saved.vlm")));
    };
    auto saved = [](WindowFixture&) {
        QFile file(scratch().filePath(QStringLiteral("saved.vlm")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), 30);
        file.close();
        file.remove();
    };
    w.push_back({"save as menu", "saveAsAction", How::Trigger, {}, saveAs, saved});
    w.push_back({"save as key", "saveAsAction", How::Key, ctrl(Qt::Key_S), saveAs, saved});
    // The line holds ten semicolon-separated fields, matching the export header's Record, CH1 to
    // CH8 and Delay; with CH1 at 200, column 8 reads 207 and the delay reads 9, and the import
    // replaces the three records.
    w.push_back({"import CSV menu",
                 "importCsvAction",
                 How::Trigger,
                 {},
                 [](WindowFixture& f) {
                     const QString path = scratch().filePath(QStringLiteral("import.csv"));
                     QFile file(path);
                     QVERIFY(file.open(QIODevice::WriteOnly));
                     file.write("1;200;201;202;203;204;205;206;207;9\n");
                     file.close();
                     f.dialogs.fileNames.push_back(path);
                 },
                 [](WindowFixture& f) {
                     QCOMPARE(count(f), 1);
                     QCOMPARE(cell(f, 1, 8), 207);
                     QCOMPARE(cell(f, 1, kDelayColumn), 9);
                 }});
    // Export writes commas where the import line used semicolons; the trailing newline leaves an
    // empty last piece after split, so three records give 5 pieces, and the records stay
    // untouched.
    w.push_back({"export CSV menu",
                 "exportCsvAction",
                 How::Trigger,
                 {},
                 [](WindowFixture& f) {
                     f.dialogs.fileNames.push_back(scratch().filePath(QStringLiteral("out.csv")));
                 },
                 [](WindowFixture& f) {
                     QFile file(scratch().filePath(QStringLiteral("out.csv")));
                     QVERIFY(file.open(QIODevice::ReadOnly));
                     const QList<QByteArray> lines = file.readAll().split('\n');
                     QCOMPARE(lines.size(), 5);  // the header, three records, the end
                     QCOMPARE(lines[0], QByteArray("Record,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,Delay"));
                     QCOMPARE(count(f), 3);
                     file.close();
                     file.remove();
                 }});
    // Exit is judged by the window no longer being visible; Alt+X is its key.
    auto closed = [](WindowFixture& f) { QVERIFY(!f.window->isVisible()); };
    w.push_back({"exit menu", "exitAction", How::Trigger, {}, none, closed});
    w.push_back(
        {"exit key", "exitAction", How::Key, QKeySequence(Qt::ALT | Qt::Key_X), none, closed});
    // The fixture counts shown dialogs, so about must show exactly one.
    w.push_back({"about", "aboutAction", How::Trigger, {}, none, [](WindowFixture& f) {
                     QCOMPARE(f.dialogs.dialogsShown, 1);
                 }});

    w.push_back({"channel settings",
                 "channelSettingsAction",
                 How::Trigger,
                 {},
                 [](WindowFixture& f) {
                     // The hook runs when the settings dialog is executed: it renames the field
                     // named channelName2 and accepts, so the change must reach the recorder.
                     f.dialogs.onExec = [](QDialog& d) {
                         d.findChild<QLineEdit*>(QStringLiteral("channelName2"))
                             ->setText(QStringLiteral("Ramię"));
                         d.accept();
                     };
                 },
                 [](WindowFixture& f) {
                     QCOMPARE(f.dialogs.dialogsShown, 1);
                     // channelName2 is read back at index 1: the settings list counts from 0,
                     // while the field names count from 1.
                     QCOMPARE(f.window->recorder().channelSettings()[1].name,
                              QStringLiteral("Ramię"));
                 }});
    // After connecting, the fourth slider is moved and the bytes written so far are drained, so
    // the check sees only what home sends: one 9-byte frame and slider 4 (index 3) back at 150,
    // with the records untouched.
    w.push_back({"home",
                 "homeAction",
                 How::Trigger,
                 {},
                 [](WindowFixture& f) {
                     f.connect();
                     f.window->liveSliders().move(4, 200);
                     f.takeWritten();
                 },
                 [](WindowFixture& f) {
                     QCOMPARE(f.takeWritten().size(), 9u);
                     QCOMPARE(f.window->liveSliders().sliderValues()[3], 150);
                     QCOMPARE(count(f), 3);
                 }});

    // "Ruch": record 1 eases, records 2 and 3 have another transition than
    // the item's; row 2 is current and the timeline's menu opened on record 3.
    enum class Sets { Current, All, Timeline };
    // Each entry gives an item's object name, which records it changes and the transition it sets.
    const std::tuple<const char*, Sets, Transition> transitionItems[] = {
        {"recordJumpAction", Sets::Current, Transition::Jump},
        {"recordLinearAction", Sets::Current, Transition::Linear},
        {"recordEaseAction", Sets::Current, Transition::Ease},
        {"allJumpAction", Sets::All, Transition::Jump},
        {"allLinearAction", Sets::All, Transition::Linear},
        {"allEaseAction", Sets::All, Transition::Ease},
        {"timelineJumpAction", Sets::Timeline, Transition::Jump},
        {"timelineLinearAction", Sets::Timeline, Transition::Linear},
        {"timelineEaseAction", Sets::Timeline, Transition::Ease},
    };
    for (const auto& [name, sets, to] : transitionItems) {
        const Transition t = to;
        // other always differs from the item's transition: Linear for Jump, Jump for Linear and
        // Ease. Example: recordEaseAction starts from {Ease, Jump, Jump} and must end at {Ease,
        // Ease, Jump}; timelineLinearAction starts from {Ease, Jump, Jump} and must end at {Ease,
        // Jump, Linear}.
        const Transition other = t == Transition::Jump ? Transition::Linear : Transition::Jump;
        std::vector<Transition> after{Transition::Ease, other, other};
        if (sets == Sets::Current) after[1] = t;
        if (sets == Sets::Timeline) after[2] = t;
        if (sets == Sets::All) after = {t, t, t};
        w.push_back({QString::fromLatin1(name),
                     QString::fromLatin1(name),
                     How::Trigger,
                     {},
                     [other](WindowFixture& f) {
                         Recorder& recorder = f.window->recorder();
                         recorder.setTransition(1, Transition::Ease);
                         recorder.setTransition(2, other);
                         recorder.setTransition(3, other);
                         // Opening the timeline's menu on record 3 sets the record its items act
                         // on; hiding it right away keeps the menu from staying open while the
                         // item is triggered directly.
                         f.window->showTimelineMenu(3, QPoint(10, 10));
                         f.window->menus().timelineMenu->hide();
                     },
                     [after](WindowFixture& f) {
                         // Every record's transition is collected in order and compared as one
                         // list, and row 2 must stay current whichever scope the item has.
                         std::vector<Transition> found;
                         for (int r = 1; r <= count(f); ++r)
                             found.push_back(f.window->recorder().table().transition(r));
                         QCOMPARE(found, after);
                         QCOMPARE(row(f), 2);
                     }});
    }
    w.push_back({"bake transitions",
                 "bakeTransitionsAction",
                 How::Trigger,
                 {},
                 [](WindowFixture& f) {
                     // Record 1 is made easing and current so the delay field's 4 is written into
                     // it; the check then expects 3 - 1 + 4 = 6 records, with record 1 turned into
                     // a jump.
                     f.window->recorder().setTransition(1, Transition::Ease);
                     f.window->recorder().grid().setRow(1);
                     delayField(*f.window)->setValue(4);
                 },
                 [](WindowFixture& f) {
                     // Record 1's four ticks of easing became four records.
                     QCOMPARE(count(f), 6);
                     QCOMPARE(f.window->recorder().table().transition(1), Transition::Jump);
                 }});

    // With looping off, playback runs through the three records once; at 9 bytes per frame that is
    // 27 bytes.
    w.push_back({"play",
                 "playButton",
                 How::Click,
                 {},
                 [](WindowFixture& f) { f.connect(); },
                 [](WindowFixture& f) {
                     QCOMPARE(f.takeWritten().size(), 27u);  // three records, once
                     QCOMPARE(count(f), 3);
                 }});
    w.push_back({"record",
                 "recordButton",
                 How::Click,
                 {},
                 [](WindowFixture& f) {
                     f.window->recorder().goToLastRecord();
                     // The stop is scheduled at the current tick, so it fires at the first pacing
                     // check and ends recording after one appended record.
                     f.pacer.at(f.pacer.tickCount(), [&f] { f.window->stop(); });
                 },
                 [](WindowFixture& f) {
                     QCOMPARE(count(f), 4);  // appended behind the last row
                     QCOMPARE(row(f), 4);
                 }});
    // Begin starts from row 3 and end from row 1, each away from where it must land and from the
    // common row 2, so a control that leaves the row unchanged fails.
    w.push_back({"begin",
                 "beginButton",
                 How::Click,
                 {},
                 [](WindowFixture& f) { f.window->recorder().grid().setRow(3); },
                 [](WindowFixture& f) { QCOMPARE(row(f), 1); }});
    w.push_back({"end",
                 "endButton",
                 How::Click,
                 {},
                 [](WindowFixture& f) { f.window->recorder().grid().setRow(1); },
                 [](WindowFixture& f) { QCOMPARE(row(f), 3); }});
    // Connect must open exactly one port, the first one.
    w.push_back({"connect", "connectButton", How::Click, {}, none, [](WindowFixture& f) {
                     QVERIFY(f.window->link().connected());
                     QCOMPARE(f.opened, std::vector<std::string>{"/dev/fake1"});
                 }});
    // The port button only chooses the port; the check's own connect must then open the third one.
    w.push_back({"port COM3", "portButton3", How::Click, {}, none, [](WindowFixture& f) {
                     f.connect();
                     QCOMPARE(f.opened, std::vector<std::string>{"/dev/fake3"});
                 }});
    w.push_back(
        {"recorder toggle", "recorderToggleButton", How::Click, {}, none, [](WindowFixture& f) {
             // Toggling the recorder part changes the window's outer height to 292.
             QCOMPARE(f.window->outerHeight(), 292);
         }});
    // The timeline, shown at a first start: its item and key hide it (and
    // the window shrinks to its old height); "Całość" fits the sequence in.
    auto timelineHidden = [](WindowFixture& f) {
        QVERIFY(!f.window->timelineShown());
        QVERIFY(!f.window->menus().timelineAction->isChecked());
        QCOMPARE(f.window->outerHeight(), 426);
        QCOMPARE(f.rememberedTimeline(), std::optional<bool>(false));
    };
    w.push_back({"timeline menu", "timelineAction", How::Trigger, {}, none, timelineHidden});
    w.push_back({"timeline key", "timelineAction", How::Key,
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), none, timelineHidden});
    w.push_back({"timeline fit",
                 "timelineFitButton",
                 How::Click,
                 {},
                 [](WindowFixture& f) { f.window->recorderPanel().timeline().zoomAround(0, 8); },
                 [](WindowFixture& f) {
                     const TimelineView& view = f.window->recorderPanel().timeline();
                     QCOMPARE(view.scale().originTick(), 0.0);
                     QCOMPARE(view.scale().ticksPerPixel(), 3.0 / view.plotRect().width());
                 }});
    // A shared pointer to a unique pointer, so the arrange and check lambdas copied into each row
    // share one slot: arrange creates the board on the fixture's port once connected, and the
    // check resets it, destroying the board before the fixture.
    auto board = std::make_shared<std::unique_ptr<FakeBoard>>();
    auto withBoard = [board](WindowFixture& f) {
        f.connect();
        *board = std::make_unique<FakeBoard>(f.port());
    };
    // Fills the board's memory with zeros before the download reads it.
    auto withEmptyImage = [withBoard, board](WindowFixture& f) {
        withBoard(f);
        (*board)->eeprom.fill(0);
    };
    w.push_back(
        {"download", "downloadButton", How::Click, {}, withEmptyImage, [board](WindowFixture& f) {
             // Download must make exactly one read request at address 0 and no writes, and it
             // replaces the records with what it read.
             QCOMPARE((*board)->readRequests, std::vector<int>{0});
             QVERIFY((*board)->writeRequests.empty());
             QCOMPARE(count(f), 0);  // an image that ends at once: no records
             board->reset();
         }});
    w.push_back({"upload", "uploadButton", How::Click, {}, withBoard, [board](WindowFixture& f) {
                     // Upload must make exactly one write request at address 0, no reads, and it
                     // keeps the three records.
                     QCOMPARE((*board)->writeRequests, std::vector<int>{0});
                     QVERIFY((*board)->readRequests.empty());
                     QCOMPARE(count(f), 3);
                     board->reset();
                 }});
    return w;
}

}  // namespace

class WiringTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row carries only an index; the test function rebuilds the table and picks the wire by
    // it, so each row runs with freshly built lambdas.
    void eachControlRunsItsCommand_data() {
        QTest::addColumn<int>("index");
        const auto all = wires();
        for (std::size_t i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].name)) << int(i);
    }
    void eachControlRunsItsCommand() {
        QFETCH(int, index);
        const Wire wire = wires()[std::size_t(index)];
        // Every row gets its own fixture and window; the window is shown and must be active before
        // any click or key is sent, and the three records with row 2 current are the scene each
        // arrange builds on.
        WindowFixture f;
        MainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fillRecords(w, 3);
        w.recorder().grid().setRow(2);
        // Should a control start a loop it must not, this ends it, and the
        // check fails instead of the test hanging.
        f.pacer.at(f.pacer.tickCount() + 60000, [&w] { w.recorder().stopForClose(); });
        wire.arrange(f);

        switch (wire.how) {
            case How::Click: {
                // QVERIFY2 names the missing object in the failure; the enabled check comes first
                // so a disabled control fails as such instead of ignoring the click.
                auto* button = w.findChild<QAbstractButton*>(wire.objectName);
                QVERIFY2(button, qPrintable(wire.objectName));
                QVERIFY(button->isEnabled());
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
            case How::Trigger: {
                auto* action = w.findChild<QAction*>(wire.objectName);
                QVERIFY2(action, qPrintable(wire.objectName));
                QVERIFY(action->isEnabled());
                // trigger emits the action's signal as choosing it would, without opening the menu
                // it sits in.
                action->trigger();
                break;
            }
            case How::Key:
            case How::GridKey: {
                auto* action = w.findChild<QAction*>(wire.objectName);
                QVERIFY2(action, qPrintable(wire.objectName));
                // The key sent must be one the item lists, so a shortcut that works but is not
                // shown, or is shown but does not work, fails.
                QVERIFY(action->shortcuts().contains(wire.key));  // a key the item shows
                QWidget* focus =
                    wire.how == How::GridKey ? static_cast<QWidget*>(recordView(w)) : loopBox(w);
                focus->setFocus();
                QTest::keySequence(focus, wire.key);
                break;
            }
        }
        wire.check(f);
    }

    // The window is not shown here; opening a file first makes the recent-file item exist, and the
    // set drops the names that several rows share.
    void everyWiredObjectIsNamed() {
        // Tests and tools find the controls by these names. The recent
        // files' items are there once a file was opened.
        WindowFixture f;
        f.window->openFile(fileWithOneRecord());
        QSet<QString> names;
        for (const Wire& wire : wires()) names.insert(wire.objectName);
        for (const QString& name : names) {
            QObject* found = f.window->findChild<QObject*>(name);
            QVERIFY2(found, qPrintable(name));
        }
    }

    // Finds every widget of the kinds listed below that has no object name and lists them all in
    // one failure message.
    void everyControlAndItemHasAName() {
        WindowFixture f;
        MainWindow& w = *f.window;
        QStringList unnamed;
        for (QWidget* widget : w.findChildren<QWidget*>()) {
            // A line edit inside a spin box is the spin box's own editor and is skipped; the
            // QFrame test matches the exact class name, so subclasses of QFrame count only through
            // the kinds named before it.
            const bool control =
                qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
                qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QLabel*>(widget) ||
                qobject_cast<QGroupBox*>(widget) || qobject_cast<QTableView*>(widget) ||
                qobject_cast<QMenu*>(widget) ||
                (qobject_cast<QLineEdit*>(widget) &&
                 !qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) ||
                QByteArray(widget->metaObject()->className()) == "QFrame";
            // Qt's own parts of a control (scroll bars, headers, the table's
            // corner button, the menu bar's overflow menu) are not ours to name.
            const auto* menu = qobject_cast<QMenu*>(widget);
            // Scroll bars, direct children of scroll areas and header views, and untitled menus
            // directly under the menu bar are left out.
            const bool partOfQt = qobject_cast<QScrollBar*>(widget) ||
                                  qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) ||
                                  qobject_cast<QHeaderView*>(widget->parentWidget()) ||
                                  (menu && menu->title().isEmpty() &&
                                   qobject_cast<QMenuBar*>(widget->parentWidget()));
            // Each unnamed widget is reported by class name and its text property, which is empty
            // for widgets without one.
            if (control && !partOfQt && widget->objectName().isEmpty())
                unnamed << QString::fromLatin1(widget->metaObject()->className()) +
                               QStringLiteral(" ") + widget->property("text").toString();
        }
        // Separators and actions without text are skipped; the other unnamed actions are reported
        // by their text.
        for (QAction* action : w.findChildren<QAction*>())
            if (!action->isSeparator() && !action->text().isEmpty() &&
                action->objectName().isEmpty())
                unnamed << QStringLiteral("QAction ") + action->text();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    void stopEndsTheRunningLoop() {
        // Stop only does anything inside a loop: clicked while playback loops,
        // it ends it; the playback then returns at its next check.
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        loopBox(w)->setChecked(true);
        // play runs the loop itself and returns only when it ends; the stop click is scheduled at
        // tick 40 and stopForClose at 5000, so a return within 100 ticks shows the click ended it.
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 40, [&] {
            auto* stop = w.findChild<QPushButton*>(QStringLiteral("stopButton"));
            QVERIFY(stop && stop->isEnabled());
            stop->click();
        });
        // Should the click start anything else, this ends it all.
        f.pacer.at(start + 5000, [&] { w.recorder().stopForClose(); });
        w.play();
        QVERIFY(f.pacer.tickCount() - start < 100);
    }

    void widgetsOfTheirOwnRunTheirCommands() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        f.connect();
        // The delay field writes into the current record.
        w.recorder().grid().setRow(2);
        auto* delayField = w.findChild<QSpinBox*>(QStringLiteral("delayField"));
        // steps is taken before stepUp; after stepUp and one key press and release, the history
        // must hold exactly one more step, so both changes end up in the same step.
        const std::size_t steps = w.recorder().history().size();
        delayField->stepUp();
        QCOMPARE(w.recorder().table().cell(2, kDelayColumn), 2);
        // Its key let go ends the step its presses make.
        QTest::keyClick(delayField, Qt::Key_Up);
        QCOMPARE(w.recorder().table().cell(2, kDelayColumn), 3);
        QCOMPARE(w.recorder().history().size(), steps + 1);
        // A slider shows its read-out and sends a frame.
        f.takeWritten();
        // Setting slider 3 to 100 must update readout3 and write one 9-byte frame, since the
        // connection was made above.
        w.findChild<QSlider*>(QStringLiteral("slider3"))->setValue(100);
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("readout3"))->text(),
                 QStringLiteral("2.1ms"));
        QCOMPARE(f.takeWritten().size(), 9u);
        // The clock's timer shows the time.
        QVERIFY(w.findChild<QTimer*>(QStringLiteral("clockTimer"))->isActive());
        // QTRY_COMPARE waits for the timer to refresh the label with the fixture's time; the hour
        // is padded with a space to two characters.
        f.now = QTime(8, 7, 6);
        QTRY_COMPARE(w.findChild<QLabel*>(QStringLiteral("clockLabel"))->text(),
                     QStringLiteral(" 8:07:06"));
    }
};

QTEST_MAIN(WiringTest)
#include "test_wiring.moc"
