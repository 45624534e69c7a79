// What the view makes of the board after a scripted run of frames and page
// exchanges, taken as the view takes it: snapshots of a real board, on a
// clock the test sets.

#include <QTest>
#include <optional>

#include "board_test_support.h"
#include "line_bytes.h"
#include "sim/board.h"
#include "sim_view/board_snapshot.h"
#include "sim_view/board_view_model.h"
#include "storage/eeprom_image.h"
#include "storage/image_records.h"

using namespace velmora::test;
using velmora::sim::Board;
using velmora::sim::BoardCounters;
using velmora::sim::BoardFaults;
using velmora::sim::BoardViewModel;
using velmora::sim::EepromStore;
using velmora::sim::SnapshotTaker;

namespace {

// A board, and the view's model fed with its snapshots.
struct Rig {
    explicit Rig(const BoardFaults& faults = {}) : board(eeprom, out, faults) {}

    void send(const Bytes& bytes, double now) { board.receive(bytes, now); }
    BoardViewModel::Changes show(double now) { return model.apply(taker.take(board, now)); }
    void uploadSequence(int records, bool loop, double now) {
        const auto plan = velmora::planUpload(tableOf(sequence(records)), loop);
        for (std::size_t page = 0; page < plan.pages.size(); ++page)
            send(writeRequest(int(page), Bytes(plan.pages[page].begin(), plan.pages[page].end())),
                 now);
    }

    EepromStore eeprom{""};
    DiscardedOutput out;
    Board board;
    SnapshotTaker taker;
    BoardViewModel model;
};

bool near(double a, double b) {
    return qAbs(a - b) < 1e-9;
}

// When the status line changes next, or -1 for never.
double nextChange(const BoardViewModel& model, double now) {
    return model.nextStatusChange(now).value_or(-1);
}

}  // namespace

class BoardViewModelTest : public QObject {
    Q_OBJECT

  private slots:
    void beforeAnythingCame() {
        Rig rig;
        rig.show(5);
        for (int ch = 0; ch < 8; ++ch) QVERIFY(!rig.model.channelValue(ch));
        QVERIFY(!rig.model.servosMoving(5));
        QCOMPARE(rig.model.statusText(5),
                 QString("Ramki: 0 (0/s) · błędne ramki: 0 · odczyty stron: 0 · zapisy stron: 0"));
        QVERIFY(!rig.model.nextStatusChange(5));
        QVERIFY(rig.model.pagesWritten().none());
        QVERIFY(!rig.model.lastPage());
        QVERIFY(rig.model.sequence().blank);
        QCOMPARE(rig.model.sequence().recordCount, 1638);
        QCOMPARE(rig.model.sequence().firstRecords.size(), std::size_t(100));
    }

    // Each horn sets off from where it is, eases over 60 ms and stops.
    void hornsEaseTowardsEachFrame() {
        Rig rig;
        rig.send(frameFor({150, 150, 150, 150, 150, 150, 150, 150}), 10.0);
        QVERIFY(rig.show(10.0).servos);
        // The first frame has no earlier angle to come from.
        QVERIFY(near(rig.model.servoAngle(0, 10.0), 90));
        QVERIFY(!rig.model.servosMoving(10.0));

        rig.send(frameFor({50, 250, 100, 150, 200, 0, 254, 150}), 10.1);
        rig.show(10.1);
        QCOMPARE(*rig.model.channelValue(5), 0);
        QVERIFY(near(rig.model.servoAngle(0, 10.1), 90));
        QVERIFY(near(rig.model.servoAngle(0, 10.13), 22.5));  // half the time, 3/4 the way
        QVERIFY(near(rig.model.servoAngle(2, 10.13), 56.25));
        QVERIFY(near(rig.model.servoAngle(3, 10.13), 90));  // unchanged channel stays put
        QVERIFY(rig.model.servosMoving(10.159));
        QVERIFY(!rig.model.servosMoving(10.161));
        QVERIFY(near(rig.model.servoAngle(0, 10.16), 0));
        QVERIFY(near(rig.model.servoAngle(1, 10.5), 180));
        QVERIFY(near(rig.model.servoAngle(5, 10.5), 0));    // 0: held at the end stop
        QVERIFY(near(rig.model.servoAngle(6, 10.5), 180));  // 2.54 ms: the other one

        // A new frame halfway: from 22.5 degrees on, no jump back.
        rig.send(frameFor({250, 250, 100, 150, 200, 0, 254, 150}), 10.13);
        rig.show(10.13);
        QVERIFY(near(rig.model.servoAngle(0, 10.13), 22.5));
        QVERIFY(near(rig.model.servoAngle(0, 10.16), 22.5 + 0.75 * (180 - 22.5)));
        QVERIFY(near(rig.model.servoAngle(0, 10.19), 180));
        QVERIFY(near(rig.model.servoAngle(2, 10.19), 45));  // its own move went on

        // The same positions again move nothing.
        rig.send(frameFor({250, 250, 100, 150, 200, 0, 254, 150}), 10.5);
        QVERIFY(!rig.show(10.5).servos);
        QVERIFY(!rig.model.servosMoving(10.5));
        QCOMPARE(rig.model.counters().framesReceived, 4u);
    }

    // Frames that come between two snapshots all count; the horns go
    // straight for the last of them.
    void framesBetweenSnapshots() {
        Rig rig;
        rig.send(frameFor({150, 150, 150, 150, 150, 150, 150, 150}), 1.0);
        rig.show(1.0);
        rig.send(frameFor({90, 150, 150, 150, 150, 150, 150, 150}), 1.01);
        rig.send(frameFor({220, 150, 150, 150, 150, 150, 150, 150}), 1.02);
        rig.show(1.02);
        QCOMPARE(rig.model.framesInLastSecond(1.02), 3);
        QCOMPARE(*rig.model.channelValue(0), 220);
        QVERIFY(near(rig.model.servoAngle(0, 1.2), 153));
    }

    void statusLineAfterAScriptedSession() {
        Rig rig(BoardFaults{.dropReads = 1});
        rig.send(frameFor({150, 150, 150, 150, 150, 150, 150, 150}), 10.0);
        rig.show(10.0);
        rig.send(frameFor({160, 150, 150, 150, 150, 150, 150, 150}), 10.1);
        rig.uploadSequence(5, true, 10.11);
        rig.send(readRequest(0), 10.12);  // dropped: served all the same
        rig.send(readRequest(1), 10.125);
        Bytes bad = frameFor({150, 150, 150, 150, 150, 150, 150, 150});
        bad[8] ^= 1;
        rig.send(bad, 10.13);
        rig.show(10.13);
        rig.send(frameFor({170, 150, 150, 150, 150, 150, 150, 150}), 10.5);
        rig.send(readRequest(700), 10.5);  // refused: exchanges no page
        rig.show(10.5);

        QCOMPARE(rig.model.statusText(10.5),
                 QString("Ramki: 3 (3/s), ostatnia przed chwilą · błędne ramki: 1 · "
                         "odczyty stron: 2 · zapisy stron: 2"));
        QCOMPARE(rig.model.framesInLastSecond(11.05), 2);  // the one at 10.0 has left
        // The frame of 10.1 was seen at 10.13, with the snapshot that brought it.
        QVERIFY(near(nextChange(rig.model, 10.5), 11.0));  // the first frame leaves the second
        QVERIFY(near(nextChange(rig.model, 11.0), 11.13));
        QVERIFY(near(nextChange(rig.model, 11.45), 11.5));
        QVERIFY(rig.model.statusText(12.6).startsWith("Ramki: 3 (0/s), ostatnia 2 s temu · "));
        QVERIFY(near(nextChange(rig.model, 12.6), 13.5));  // the age turns 3 s
        QVERIFY(rig.model.statusText(70.49).startsWith("Ramki: 3 (0/s), ostatnia 59 s temu"));
        QVERIFY(near(nextChange(rig.model, 70.49), 70.5));
        // A minute on, it says so and stops counting: nothing left to refresh.
        QVERIFY(
            rig.model.statusText(70.5).startsWith("Ramki: 3 (0/s), ostatnia ponad minutę temu"));
        QVERIFY(!rig.model.nextStatusChange(70.5));
        QVERIFY(!rig.model.nextStatusChange(5000));

        QCOMPARE(rig.model.pagesWritten().count(), std::size_t(2));
        QVERIFY(rig.model.pagesWritten().test(0) && rig.model.pagesWritten().test(1));
        QCOMPARE(rig.model.lastPage(), std::optional(1));
    }

    // The list follows each upload, and only a change of the memory decodes.
    void sequenceFollowsTheEeprom() {
        Rig rig;
        rig.uploadSequence(5, true, 1);
        QVERIFY(rig.show(1).sequence);
        QCOMPARE(rig.model.sequence().firstRecords, sequence(5));
        QCOMPARE(rig.model.sequence().loop, std::optional(true));
        QVERIFY(!rig.model.sequence().blank);

        rig.send(readRequest(0), 2);
        const auto changes = rig.show(2);
        QVERIFY(!changes.sequence);
        QVERIFY(changes.pages);  // a read is an exchange too
        QCOMPARE(rig.model.lastPage(), std::optional(0));

        rig.uploadSequence(120, false, 3);
        QVERIFY(rig.show(3).sequence);
        QCOMPARE(rig.model.sequence().recordCount, 120);
        QCOMPARE(rig.model.sequence().firstRecords.size(), std::size_t(100));
        QCOMPARE(rig.model.sequence().firstRecords.back(), sequence(100).back());
        QCOMPARE(rig.model.sequence().loop, std::optional(false));
        QCOMPARE(rig.model.pagesWritten().count(), std::size_t(38));
        QCOMPARE(rig.model.lastPage(), std::optional(37));
    }

    // The faults as the board holds them, counts spent included.
    void faultsAsTheBoardHoldsThem() {
        Rig rig(BoardFaults{.dropReads = 2, .lateReplyMs = 80, .lateReplies = 1});
        QVERIFY(rig.show(1).faults);
        QCOMPARE(rig.model.faults().dropReads, 2L);
        rig.send(readRequest(3), 2);
        rig.send(readRequest(3), 2);
        rig.send(readRequest(3), 2);
        QVERIFY(rig.show(2).faults);
        QCOMPARE(rig.model.faults().dropReads, 0L);
        QCOMPARE(rig.model.faults().lateReplies, 0L);
        QCOMPARE(rig.model.faults().lateReplyMs, 80L);
        QVERIFY(!rig.show(3).faults);
    }
};

QTEST_GUILESS_MAIN(BoardViewModelTest)
#include "test_board_view_model.moc"
