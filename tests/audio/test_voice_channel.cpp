// A jaw's values from a voice: tone bursts of known loudness at known times
// must open it then and let it close after, through the gate, the offset,
// the attack and the release.
#include <QtTest>
#include <cmath>
#include <vector>

#include "audio/voice_channel.h"

using namespace velmora;

namespace {

struct Burst {
    int fromMs;
    int toMs;
    double db;  // of its RMS, full scale 0
};

// A sound of `lengthMs` (whole power windows), silent but for `bursts`.
SoundSummary soundOf(int lengthMs, const std::vector<Burst>& bursts) {
    SoundSummary sound;
    sound.sampleRate = 8000;
    sound.channels = 1;
    sound.frames = std::int64_t(lengthMs) * 8;
    sound.power.assign(std::size_t(lengthMs / SoundSummary::kPowerWindowMs), 0.0f);
    for (const Burst& b : bursts)
        for (int ms = b.fromMs; ms < b.toMs; ms += SoundSummary::kPowerWindowMs)
            sound.power[std::size_t(ms / SoundSummary::kPowerWindowMs)] =
                float(std::pow(10.0, b.db / 10.0));
    return sound;
}

VoiceChannelSettings withStep(int stepTicks) {
    VoiceChannelSettings settings;
    settings.stepTicks = stepTicks;
    return settings;
}

int stepMs(const VoiceChannelSettings& s) {
    return s.stepTicks * 20;
}

// The first step at or after `ms` whose value has gone past the midway
// point (upwards when `opening`), or -1.
int firstPastMidway(const std::vector<int>& values, const VoiceChannelSettings& s, int ms,
                    bool opening) {
    const double midway = (s.silenceValue + s.fullValue) / 2.0;
    const bool up = s.fullValue > s.silenceValue;
    for (int n = ms / stepMs(s); n < int(values.size()); ++n) {
        const bool open = up ? values[std::size_t(n)] >= midway : values[std::size_t(n)] <= midway;
        if (open == opening) return n;
    }
    return -1;
}

const std::vector<Burst> kTwoWords{{400, 700, -3.0}, {1500, 1800, -3.0}};
constexpr int kTwoWordsMs = 2400;

}  // namespace

class TestVoiceChannel : public QObject {
    Q_OBJECT

  private slots:
    void opensAtTheWordsAndClosesAfter_data() {
        QTest::addColumn<int>("stepTicks");
        QTest::newRow("step of 1 tick") << 1;
        QTest::newRow("step of 2 ticks") << 2;
        QTest::newRow("step of 3 ticks") << 3;
    }

    void opensAtTheWordsAndClosesAfter() {
        QFETCH(int, stepTicks);
        const VoiceChannelSettings s = withStep(stepTicks);
        const int step = stepMs(s);
        const std::vector<int> values = voiceChannelValues(soundOf(kTwoWordsMs, kTwoWords), 0, s);
        QCOMPARE(int(values.size()), (kTwoWordsMs + step - 1) / step);
        for (const Burst& word : kTwoWords) {
            const int open = firstPastMidway(values, s, word.fromMs - step, true);
            QVERIFY2(open >= 0, "never opens");
            QVERIFY2(std::abs(open * step - word.fromMs) <= step,
                     qPrintable(QString::number(open * step)));
            // Open all through the word, at full loudness in its middle.
            for (int n = open; (n + 1) * step <= word.toMs; ++n)
                QVERIFY2(values[std::size_t(n)] >= 175, qPrintable(QString::number(n)));
            QCOMPARE(values[std::size_t((word.fromMs + word.toMs) / 2 / step)], s.fullValue);
            // Closed past midway within the release's half-life and a step;
            // shut by the next word.
            const int close = firstPastMidway(values, s, word.toMs, false);
            QVERIFY2(close >= 0 && close * step <= word.toMs + 60 + step,
                     qPrintable(QString::number(close * step)));
            QCOMPARE(values[std::size_t((word.toMs + 500) / step)], s.silenceValue);
        }
        // Silence before the first word, to the value.
        for (int n = 0; (n + 1) * step <= kTwoWords[0].fromMs - step; ++n)
            QCOMPARE(values[std::size_t(n)], s.silenceValue);
    }

    // Between the gate and the loudest word, the level maps linearly in dB:
    // a word 18.5 dB below the loudest with the gate 37 dB below opens half
    // way; below the gate, nothing moves.
    void aQuieterWordOpensLessAndTheGateHoldsShut() {
        const VoiceChannelSettings s = withStep(1);
        const std::vector<int> values = voiceChannelValues(
            soundOf(3000, {{400, 800, -3.0}, {1400, 1800, -21.5}, {2400, 2800, -41.0}}), 0, s);
        QCOMPARE(values[30], 200);
        QCOMPARE(values[80], 175);
        for (int n = 2300 / 20; n < 3000 / 20; ++n) QCOMPARE(values[std::size_t(n)], 150);

        const std::vector<int> hushed =
            voiceChannelValues(soundOf(1000, {{200, 600, -45.0}}), 0, s);
        QCOMPARE(hushed, std::vector<int>(50, 150));
    }

    void theOffsetShiftsTheOpening_data() {
        QTest::addColumn<int>("stepTicks");
        QTest::addColumn<int>("offsetMs");
        QTest::newRow("later by 300 ms, step 1") << 1 << 300;
        QTest::newRow("later by 360 ms, step 3") << 3 << 360;
        QTest::newRow("earlier by 300 ms, step 1") << 1 << -300;
        QTest::newRow("earlier by 240 ms, step 2") << 2 << -240;
    }

    void theOffsetShiftsTheOpening() {
        QFETCH(int, stepTicks);
        QFETCH(int, offsetMs);
        const VoiceChannelSettings s = withStep(stepTicks);
        const int step = stepMs(s);
        const SoundSummary sound = soundOf(kTwoWordsMs, kTwoWords);
        const std::vector<int> plain = voiceChannelValues(sound, 0, s);
        const std::vector<int> shifted = voiceChannelValues(sound, offsetMs, s);
        QCOMPARE(int(shifted.size()), (kTwoWordsMs + offsetMs + step - 1) / step);
        const int by = offsetMs / step;
        for (int n = 0; n < int(shifted.size()); ++n) {
            const int at = n - by;
            QCOMPARE(shifted[std::size_t(n)], at < 0 ? s.silenceValue : plain[std::size_t(at)]);
        }
        QCOMPARE(firstPastMidway(shifted, s, 0, true) * step,
                 firstPastMidway(plain, s, 0, true) * step + offsetMs);
    }

    // An offset that is not a whole number of steps puts a step across two
    // power windows: it is measured over both, by how much of each it holds.
    void aStepAcrossWindowsWeighsBoth() {
        VoiceChannelSettings s = withStep(1);
        s.attackMs = 0;
        s.releaseMs = 0;
        s.gateDb = -30.0;
        // Steps of the sound's [10, 30), [30, 50)...: the fifth, [90, 110),
        // holds 10 ms of -10 dB and 10 ms of silence, 10 log 2 dB less.
        const std::vector<int> values = voiceChannelValues(soundOf(200, {{0, 100, -10.0}}), -10, s);
        QCOMPARE(values.size(), std::size_t(10));
        for (int n = 0; n < 4; ++n) QCOMPARE(values[std::size_t(n)], 200);
        const double halfDb = -10.0 - 10.0 * std::log10(2.0);
        QCOMPARE(values[4], int(std::lround(150 + 50 * (halfDb - s.gateDb) / (-10.0 - s.gateDb))));
        QCOMPARE(values[5], 150);
    }

    void attackAndReleaseSlowTheMotion() {
        const SoundSummary sound = soundOf(kTwoWordsMs, kTwoWords);
        VoiceChannelSettings quick = withStep(1);
        VoiceChannelSettings slowRise = quick;
        slowRise.attackMs = 200;
        VoiceChannelSettings slowFall = quick;
        slowFall.releaseMs = 400;
        const auto opensAt = [&](const VoiceChannelSettings& s) {
            return firstPastMidway(voiceChannelValues(sound, 0, s), s, 0, true);
        };
        const auto closesAt = [&](const VoiceChannelSettings& s) {
            return firstPastMidway(voiceChannelValues(sound, 0, s), s, 700, false);
        };
        // Half way in ln 2 time constants: 139 ms for 200, 277 ms for 400.
        QCOMPARE(opensAt(quick), 400 / 20);
        QVERIFY2(opensAt(slowRise) >= (400 + 120) / 20 && opensAt(slowRise) <= (400 + 160) / 20,
                 qPrintable(QString::number(opensAt(slowRise))));
        QVERIFY2(closesAt(quick) <= (700 + 80) / 20, qPrintable(QString::number(closesAt(quick))));
        QVERIFY2(closesAt(slowFall) >= (700 + 260) / 20 && closesAt(slowFall) <= (700 + 300) / 20,
                 qPrintable(QString::number(closesAt(slowFall))));
        QCOMPARE(opensAt(slowFall), opensAt(quick));
    }

    void aReversedJawMirrors() {
        const SoundSummary sound = soundOf(kTwoWordsMs, kTwoWords);
        VoiceChannelSettings upward = withStep(2);
        VoiceChannelSettings reversed = upward;
        std::swap(reversed.silenceValue, reversed.fullValue);
        const std::vector<int> up = voiceChannelValues(sound, 0, upward);
        const std::vector<int> down = voiceChannelValues(sound, 0, reversed);
        QCOMPARE(down.size(), up.size());
        QCOMPARE(down.front(), 200);
        QCOMPARE(down[std::size_t(550 / 40)], 150);
        for (std::size_t n = 0; n < up.size(); ++n)
            QVERIFY2(std::abs(up[n] + down[n] - 350) <= 1, qPrintable(QString::number(n)));
        QCOMPARE(firstPastMidway(down, reversed, 0, true), firstPastMidway(up, upward, 0, true));
    }

    void nothingToPlayGivesNoValues() {
        QVERIFY(voiceChannelValues(SoundSummary{}, 0, withStep(2)).empty());
        QVERIFY(
            voiceChannelValues(soundOf(kTwoWordsMs, kTwoWords), -kTwoWordsMs, withStep(2)).empty());
        QCOMPARE(voiceChannelValues(soundOf(1000, {}), -990, withStep(2)), std::vector<int>{150});
    }
};

QTEST_GUILESS_MAIN(TestVoiceChannel)
#include "test_voice_channel.moc"
