/*
 * Folds each snapshot into the view's state and reports which parts changed; the other methods
 * answer the window for a given time. Frame arrivals are kept per snapshot in a deque trimmed to
 * the last second. That deque gives the rate and the time of the next status change. Each servo
 * angle eases from where the horn was when the new frame came towards its new target over
 * kEaseSeconds. The EEPROM is decoded only when a snapshot brings a different shared image.
 */
#include "sim_view/board_view_model.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "sim_view/servo_pose.h"

namespace velmora::sim {

namespace {

// Quick to start, slow to settle, as a servo nearing its position.
double eased(double progress) {
    // Example: progress 0.5 gives 1 - 0.5² = 0.75. Progress below 0 gives 0, and above 1 gives 1.
    const double rest = 1 - std::clamp(progress, 0.0, 1.0);
    return 1 - rest * rest;
}

}  // namespace

BoardViewModel::Changes BoardViewModel::apply(const BoardSnapshot& s) {
    Changes changes;
    // Frames since the previous snapshot, from the two running totals.
    const std::uint64_t newFrames = s.counters.framesReceived - counters_.framesReceived;
    if (newFrames > 0) {
        recentFrames_.emplace_back(s.lastFrameAt, newFrames);
        lastFrameAt_ = s.lastFrameAt;
    }
    // Drops entries one second old or older: at now 5.0, an entry at 4.0 goes and one at 4.01
    // stays.
    while (!recentFrames_.empty() && recentFrames_.front().first <= s.now - 1)
        recentFrames_.pop_front();
    // True on the first frame, or when the values differ from the frame shown last.
    if (s.lastFrame && s.lastFrame != frame_) {
        for (int ch = 0; ch < kChannels; ++ch) {
            Servo& servo = servos_[std::size_t(ch)];
            const double target = servoPose((*s.lastFrame)[std::size_t(ch)]).degrees;
            if (target == servo.to) continue;
            // From wherever the horn is now, not from where it was heading.
            servo.from = frame_ ? servoAngle(ch, s.lastFrameAt) : target;
            servo.to = target;
            servo.since = s.lastFrameAt;
        }
        frame_ = s.lastFrame;
        changes.servos = true;
    }
    changes.status = s.counters != counters_ || newFrames > 0;
    counters_ = s.counters;
    if (s.pagesWritten != pagesWritten_ || s.lastPage != lastPage_) {
        pagesWritten_ = s.pagesWritten;
        lastPage_ = s.lastPage;
        changes.pages = true;
    }
    // A pointer compare is enough, because the snapshot taker keeps one image until its bytes
    // change. sequence is marked changed only when the decoded content differs.
    if (s.eeprom && s.eeprom != eeprom_) {
        eeprom_ = s.eeprom;
        const EepromSequence decoded = decodeEepromSequence(*eeprom_, kRecordsKept);
        changes.sequence = decoded != sequence_;
        sequence_ = decoded;
    }
    if (s.faults != faults_ || s.faultsGeneration != faultsGeneration_) {
        faults_ = s.faults;
        faultsGeneration_ = s.faultsGeneration;
        changes.faults = true;
    }
    return changes;
}

std::optional<int> BoardViewModel::channelValue(int channel) const {
    if (!frame_) return std::nullopt;
    return (*frame_)[std::size_t(channel)];
}

double BoardViewModel::servoAngle(int channel, double now) const {
    const Servo& servo = servos_[std::size_t(channel)];
    // Example: from 90 to 120, 0.03 s after `since`: progress 0.5, eased 0.75, angle 112.5.
    return servo.from + (servo.to - servo.from) * eased((now - servo.since) / kEaseSeconds);
}

bool BoardViewModel::servosMoving(double now) const {
    return std::any_of(servos_.begin(), servos_.end(), [now](const Servo& servo) {
        return servo.from != servo.to && now < servo.since + kEaseSeconds;
    });
}

int BoardViewModel::framesInLastSecond(double now) const {
    std::uint64_t n = 0;
    for (const auto& [when, count] : recentFrames_)
        if (when > now - 1 && when <= now) n += count;
    return int(n);
}

std::optional<double> BoardViewModel::secondsSinceLastFrame(double now) const {
    if (!lastFrameAt_) return std::nullopt;
    return std::max(0.0, now - *lastFrameAt_);
}

QString BoardViewModel::statusText(double now) const {
    QString frames = QStringLiteral("Ramki: %1 (%2/s)")
                         .arg(counters_.framesReceived)
                         .arg(framesInLastSecond(now));
    if (const auto age = secondsSinceLastFrame(now)) {
        // Example: an age of 42.7 shows as 42 whole seconds; from kAgeShownSeconds on, the text
        // stays fixed.
        if (*age < 1)
            frames += QStringLiteral(", ostatnia przed chwilą");
        else if (*age < kAgeShownSeconds)
            frames += QStringLiteral(", ostatnia %1 s temu").arg(int(*age));
        else
            frames += QStringLiteral(", ostatnia ponad minutę temu");
    }
    return QStringList{frames, QStringLiteral("błędne ramki: %1").arg(counters_.framesMalformed),
                       QStringLiteral("odczyty stron: %1").arg(counters_.pageReads),
                       QStringLiteral("zapisy stron: %1").arg(counters_.pageWrites)}
        .join(QStringLiteral(" · "));
}

std::optional<double> BoardViewModel::nextStatusChange(double now) const {
    std::optional<double> next;
    auto consider = [&next](double when) { next = next ? std::min(*next, when) : when; };
    for (const auto& entry : recentFrames_) {
        // The deque is in arrival order, so the first entry still inside the last second is the
        // first to leave it, one second after it came.
        if (entry.first > now - 1) {
            consider(entry.first + 1);
            break;
        }
    }
    if (const auto age = secondsSinceLastFrame(now); age && *age < kAgeShownSeconds)
        consider(*lastFrameAt_ + std::floor(*age) + 1);
    return next;
}

}  // namespace velmora::sim
