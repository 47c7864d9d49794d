/*
 * Fills a loudness history step by step and checks what each step ends up holding: time, host
 * position, loudness, peaks and PSR. addEntry creates a step and stamps its time and loudness;
 * setPeaks comes afterwards, fills the oldest step still waiting for peaks and settles that step's
 * PSR. The order of these two calls therefore decides where a peak lands. reset starts a new
 * measurement, after which time, minimum PSR and the waiting steps begin afresh.
 */
#include "engine/LoudnessHistoryData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Entry = LoudnessHistoryData::Entry;
using PositionInfo = LoudnessHistoryData::PositionInfo;

// Marks a field that no update has filled yet. It is distinct from -400, which the tests pass as
// the level of silence, so a step waiting for its peaks can be told from a silent one.
constexpr float neverWritten = LoudnessHistoryData::neverWritten;
constexpr float noPsr = LoudnessHistoryData::noPsr;

/** A history with its three settings; true peak on unless a test switches it off. */
struct LoudnessHistoryTest : ::testing::Test
{
    // The history is given the addresses of these three atomics, so they stand before it: members
    // are built in declaration order and destroyed in reverse, which keeps the settings alive for
    // as long as the history.
    std::atomic<float> gain { 1.0f };
    std::atomic<int> captionMode { 0 };
    std::atomic<bool> truePeak { true };
    LoudnessHistoryData history { &gain, &captionMode, &truePeak };

    // Appends a step without peaks, which leaves it waiting for a later setPeaks call.
    void addWithShortTerm (float shortTerm) { history.addEntry (-20.0f, shortTerm, -23.0f, -30.0f, -20.0f); }

    /** Appends one step and hands it its peaks, as loudness engine and true-peak meter do. */
    void addStep (float shortTerm, float samplePeak, float truePeakValue, float decayingSamplePeak = -400.0f,
                  float decayingTruePeak = -400.0f)
    {
        // The step must exist before its peaks, since setPeaks drops them when no step waits. The
        // true peak is passed twice, for the window and for the maximum. The default decaying
        // peaks of -400 yield noPsr with methods 2 and 3, so tests of those methods pass their
        // own.
        addWithShortTerm (shortTerm);
        history.setPeaks (truePeakValue, truePeakValue, samplePeak, decayingSamplePeak, decayingTruePeak);
    }
};

//==============================================================================
TEST_F (LoudnessHistoryTest, StepsAreStampedFromTheLastReset)
{
    for (int i = 0; i < 10; ++i)
        history.addEntry (-20.0f - i, -21.0f, -22.0f, -30.0f, -25.0f);

    ASSERT_EQ (history.getNumEntries(), 10u);
    // A step is stamped with its end: index i reads (i + 1) x 0.1 s, hence 0.1 for the first and
    // 1.0 for the tenth.
    EXPECT_DOUBLE_EQ (history.getEntry (0).measurementTime, 0.1);
    EXPECT_DOUBLE_EQ (history.getEntry (9).measurementTime, 1.0);

    // Without a play head the host time is the measurement time, at bar 1, beat 1.
    const auto tenth = history.getEntry (9);
    EXPECT_DOUBLE_EQ (tenth.hostPosition.timeInSeconds, 1.0);
    EXPECT_EQ (tenth.hostPosition.bar, 1);
    EXPECT_EQ (tenth.hostPosition.beat, 1);
    EXPECT_EQ (tenth.hostPosition.tick, 0);

    EXPECT_FLOAT_EQ (tenth.momentaryLoudness, -29.0f);
    EXPECT_FLOAT_EQ (tenth.shortTermLoudness, -21.0f);
    EXPECT_FLOAT_EQ (tenth.integratedLoudness, -22.0f);
    EXPECT_FLOAT_EQ (tenth.loudnessRangeStart, -30.0f);
    EXPECT_FLOAT_EQ (tenth.loudnessRangeEnd, -25.0f);
    // No setPeaks call was made, so the peaks stay unset while the loudness values are complete.
    EXPECT_EQ (tenth.samplePeak, neverWritten);
    EXPECT_EQ (tenth.truePeak, neverWritten);
    EXPECT_EQ (tenth.maximumTruePeak, neverWritten);

    history.reset();
    EXPECT_EQ (history.getNumEntries(), 0u);
    EXPECT_EQ (history.getLatestShortTermLoudness(), -400.0f);

    history.addEntry (-20.0f, -21.0f, -22.0f, -30.0f, -25.0f);
    ASSERT_EQ (history.getNumEntries(), 1u);
    EXPECT_DOUBLE_EQ (history.getEntry (0).measurementTime, 0.1);
}

TEST_F (LoudnessHistoryTest, LatestValuesAreThoseOfTheNewestStep)
{
    // The single-value readers answer an empty history with -400, not with neverWritten as the
    // fields of an empty entry do.
    EXPECT_EQ (history.getLatestMomentaryLoudness(), -400.0f);
    EXPECT_EQ (history.getLatestShortTermLoudness(), -400.0f);
    EXPECT_EQ (history.getLatestIntegratedLoudness(), -400.0f);
    EXPECT_EQ (history.getLatestLoudnessRangeStart(), -400.0f);
    EXPECT_EQ (history.getLatestLoudnessRangeEnd(), -400.0f);
    EXPECT_EQ (history.getLatestPsr(), noPsr);
    // Time 0.0 identifies the empty entry, because even the first real step is stamped 0.1.
    EXPECT_EQ (history.getLatestEntry().measurementTime, 0.0);

    // Ten different numbers, so a reader that returned the wrong field or the older step would be
    // noticed.
    history.addEntry (-10.0f, -11.0f, -12.0f, -13.0f, -14.0f);
    history.addEntry (-20.0f, -21.0f, -22.0f, -23.0f, -24.0f);

    EXPECT_EQ (history.getLatestMomentaryLoudness(), -20.0f);
    EXPECT_EQ (history.getLatestShortTermLoudness(), -21.0f);
    EXPECT_EQ (history.getLatestIntegratedLoudness(), -22.0f);
    EXPECT_EQ (history.getLatestLoudnessRangeStart(), -23.0f);
    EXPECT_EQ (history.getLatestLoudnessRangeEnd(), -24.0f);
    EXPECT_DOUBLE_EQ (history.getLatestEntry().measurementTime, 0.2);
}

//==============================================================================
struct HostPositionCase
{
    const char* name;
    // Zero is allowed in either place and stands for a signature from which no bar can be worked
    // out.
    int numerator, denominator;
    double ppq, seconds;
    int bar, beat, tick;
    // Equals the seconds passed in, except for a signature containing zero, where -1 is reported.
    double expectedSeconds;
};

// bar = trunc (ppq / q) + 1 with q = numerator x 4 / denominator quarters per bar; beat and tick
// from the fraction of the bar, 960 ticks per beat, rounded half up.
constexpr HostPositionCase hostPositionCases[] = {
    { "4/4 at 9.5 quarters", 4, 4, 9.5, 12.0, 3, 2, 480, 12.0 },
    { "7/8 at 3.6 quarters (q = 3.5)", 7, 8, 3.6, 1.0, 2, 1, 192, 1.0 },
    { "6/8 at 2.9 quarters", 6, 8, 2.9, 2.0, 1, 6, 768, 2.0 },
    { "1/8 at 0.7 quarters (q = 0.5)", 1, 8, 0.7, 3.0, 2, 1, 384, 3.0 },
    { "4/4 before the host's zero", 4, 4, -1.5, -0.75, 1, 0, -479, -0.75 },
    { "4/4 within the last 1/1920 of a beat", 4, 4, 0.9996, 0.5, 1, 1, 960, 0.5 },
    { "4/4 at zero", 4, 4, 0.0, 0.0, 1, 1, 0, 0.0 },
    { "0/0 time signature", 0, 0, 9.5, 12.0, 1, 1, 0, -1.0 },
    { "4/0 time signature", 4, 0, 9.5, 12.0, 1, 1, 0, -1.0 },
};

TEST (LoudnessHistoryHostPosition, BarBeatAndTickFollowTheTimeSignature)
{
    // Example 7/8 at 3.6 quarters: 3.6 / 3.5 truncates to 1, so bar 2; the remaining 0.1 quarters
    // are 0.2 beats, so beat 1 and tick 0.2 x 960 = 192. At -1.5 in 4/4 truncation goes towards
    // zero: bar 1, beat -1 + 1 = 0, and -480 + 0.5 cut to -479. At 0.9996 the tick rounds up to
    // 960 and is not carried into the next beat.
    for (const auto& c : hostPositionCases)
    {
        SCOPED_TRACE (c.name);
        // The seconds come first in PositionInfo but after ppq in the case table; both are
        // doubles, so a swap would compile unnoticed.
        const PositionInfo info { c.seconds, c.ppq, c.numerator, c.denominator };
        const auto position = LoudnessHistoryData::hostPositionFrom (info);

        EXPECT_EQ (position.bar, c.bar);
        EXPECT_EQ (position.beat, c.beat);
        EXPECT_EQ (position.tick, c.tick);
        EXPECT_DOUBLE_EQ (position.timeInSeconds, c.expectedSeconds);
    }
}

TEST_F (LoudnessHistoryTest, StepsTakeTheHostPositionOfThePlayHead)
{
    PositionInfo info { 42.5, 9.5, 4, 4 };
    // The history keeps this pointer and reads through it at each addEntry, so info must stay
    // alive until another pointer, or null, is set.
    history.setPositionInfo (&info);
    history.addEntry (-20.0f, -20.0f, -20.0f, -20.0f, -20.0f);

    // Changing info is enough to affect the next step; setPositionInfo is not called again. The
    // 0/0 signature makes that step store -1 s instead of 7.
    info = { 7.0, 0.0, 0, 0 };
    history.addEntry (-20.0f, -20.0f, -20.0f, -20.0f, -20.0f);

    history.setPositionInfo (nullptr);
    history.addEntry (-20.0f, -20.0f, -20.0f, -20.0f, -20.0f);

    // 9.5 / 4 = 2.375 gives bar 3, and 0.375 x 4 = 1.5 beats gives beat 2, tick 480.
    const auto first = history.getEntry (0).hostPosition;
    EXPECT_DOUBLE_EQ (first.timeInSeconds, 42.5);
    EXPECT_EQ (first.bar, 3);
    EXPECT_EQ (first.beat, 2);
    EXPECT_EQ (first.tick, 480);

    EXPECT_DOUBLE_EQ (history.getEntry (1).hostPosition.timeInSeconds, -1.0);
    // With the play head removed the third step falls back to its measurement time, 3 x 0.1 s.
    EXPECT_DOUBLE_EQ (history.getEntry (2).hostPosition.timeInSeconds, 0.3);
    // The host's 42.5 s leaves the measurement clock untouched.
    EXPECT_DOUBLE_EQ (history.getEntry (0).measurementTime, 0.1);
}

//==============================================================================
struct PsrCase
{
    const char* name;
    juce::uint8 method;
    // The sample peak precedes the true peak here, whereas setPeaks takes the true peak first.
    float shortTerm, samplePeak, truePeakValue, decayingSamplePeak, decayingTruePeak;
    float expectedPsr;
};

// PSR = max (P - S, 0), or 10000 when P < -140 or S < -300.
constexpr PsrCase psrCases[] = {
    { "method 2: decaying sample peak -6, short-term -20", 2, -20.0f, -1.0f, -0.5f, -6.0f, -3.0f, 14.0f },
    { "method 3: decaying true peak -3, short-term -20", 3, -20.0f, -1.0f, -0.5f, -6.0f, -3.0f, 17.0f },
    { "method 0: this window's sample peak", 0, -20.0f, -8.0f, -0.5f, -6.0f, -3.0f, 12.0f },
    { "method 1: this window's true peak", 1, -20.0f, -8.0f, -7.5f, -6.0f, -3.0f, 12.5f },
    { "unknown method uses the decaying sample peak", 7, -20.0f, -1.0f, -0.5f, -6.0f, -3.0f, 14.0f },
    { "peak below the short-term loudness", 2, -20.0f, -30.0f, -30.0f, -30.0f, -30.0f, 0.0f },
    { "method 0, no short-term loudness", 0, -400.0f, -8.0f, -7.5f, -6.0f, -3.0f, noPsr },
    { "method 1, no short-term loudness", 1, -400.0f, -8.0f, -7.5f, -6.0f, -3.0f, noPsr },
    { "method 2, no short-term loudness", 2, -400.0f, -8.0f, -7.5f, -6.0f, -3.0f, noPsr },
    { "method 3, no short-term loudness", 3, -400.0f, -8.0f, -7.5f, -6.0f, -3.0f, noPsr },
    { "short-term just above -300", 2, -299.0f, -8.0f, -7.5f, -6.0f, -3.0f, 293.0f },
    { "method 2, silence", 2, -20.0f, -400.0f, -400.0f, -400.0f, -400.0f, noPsr },
    { "method 0, silence", 0, -20.0f, -400.0f, -400.0f, -400.0f, -400.0f, noPsr },
    { "method 3, peak just below -140", 3, -150.0f, -400.0f, -400.0f, -400.0f, -140.5f, noPsr },
};

TEST (LoudnessHistoryPsr, EachMethodTakesItsPeak)
{
    // Method 0 in the third case: -8 - (-20) = 12. A peak of -30 under the same short-term value
    // would give -10 and is raised to 0. In the last case -140.5 lies below the -140 limit, so
    // noPsr wins over the difference of 9.5.
    for (const auto& c : psrCases)
    {
        SCOPED_TRACE (c.name);
        // A new history for each case keeps the window methods 0 and 1 from seeing an earlier
        // case's peaks. It also shows that the settings may be null.
        LoudnessHistoryData history (nullptr, nullptr, nullptr);
        history.setPsrMeasurementMethod (c.method);
        history.addEntry (-20.0f, c.shortTerm, -23.0f, -30.0f, -20.0f);
        // The maximum true peak of 0.5 matches no other input, so it would show up if it leaked
        // into the PSR or into another field.
        history.setPeaks (c.truePeakValue, 0.5f, c.samplePeak, c.decayingSamplePeak, c.decayingTruePeak);

        EXPECT_FLOAT_EQ (history.getLatestPsr(), c.expectedPsr);

        const auto entry = history.getLatestEntry();
        EXPECT_EQ (entry.truePeak, c.truePeakValue);
        EXPECT_EQ (entry.maximumTruePeak, 0.5f);
        EXPECT_EQ (entry.samplePeak, c.samplePeak);
    }
}

TEST_F (LoudnessHistoryTest, WindowMethodsLookThreeSecondsBack)
{
    history.setPsrMeasurementMethod (0);

    // One loud step, then quiet ones: the loud peak counts for 30 steps (3 s) including itself.
    addStep (-40.0f, -1.0f, -50.0f);

    // These 29 steps and the loud one fill the window exactly, so -1 - (-40) = 39 still holds.
    for (int i = 1; i < 30; ++i)
        addStep (-40.0f, -30.0f, -50.0f);

    EXPECT_FLOAT_EQ (history.getLatestPsr(), 39.0f);

    // The 31st step pushes the loud one out, leaving -30 - (-40) = 10.
    addStep (-40.0f, -30.0f, -50.0f);
    EXPECT_FLOAT_EQ (history.getLatestPsr(), 10.0f);

    // Method 1 reads the true peaks of the same window, not the sample peaks.
    history.setPsrMeasurementMethod (1);
    // The peak of -5 is one step old when the PSR is read: -5 - (-40) = 35. Reading sample peaks
    // instead would give 10.
    addStep (-40.0f, -30.0f, -5.0f);
    addStep (-40.0f, -30.0f, -35.0f);
    EXPECT_FLOAT_EQ (history.getLatestPsr(), 35.0f);

    // The window never reaches into the previous measurement.
    history.setPsrMeasurementMethod (0);
    history.reset();
    addStep (-40.0f, -20.0f, -50.0f);
    EXPECT_FLOAT_EQ (history.getLatestPsr(), 20.0f);
    // The quieter step keeps 20, as the -20 peak before it is still inside the window.
    addStep (-40.0f, -25.0f, -50.0f);
    EXPECT_FLOAT_EQ (history.getLatestPsr(), 20.0f);
}

TEST_F (LoudnessHistoryTest, MinimumPsrIgnoresTheFirstTwoStepsAndSilence)
{
    history.setPsrMeasurementMethod (2);
    EXPECT_EQ (history.getMinimumPsr(), noPsr);

    addStep (-20.0f, 0.0f, 0.0f, -15.0f); // PSR 5, first step
    addStep (-20.0f, 0.0f, 0.0f, -16.0f); // PSR 4, second step
    // 5 and 4 are lower than the PSRs that follow, so counting either of these steps would spoil
    // the later expectation of 8.
    EXPECT_EQ (history.getMinimumPsr(), noPsr);

    addStep (-20.0f, 0.0f, 0.0f, -12.0f); // PSR 8
    EXPECT_FLOAT_EQ (history.getMinimumPsr(), 8.0f);

    addStep (-20.0f, 0.0f, 0.0f, -11.0f); // PSR 9 does not raise it
    addStep (-20.0f, -400.0f, -400.0f, -400.0f); // silence: no PSR
    addStep (-400.0f, 0.0f, 0.0f, -12.0f); // no short-term loudness: no PSR
    EXPECT_FLOAT_EQ (history.getMinimumPsr(), 8.0f);

    // -13.5 - (-20) = 6.5 undercuts 8, so the minimum can still fall after steps that had no PSR.
    addStep (-20.0f, 0.0f, 0.0f, -13.5f);
    EXPECT_FLOAT_EQ (history.getMinimumPsr(), 6.5f);

    history.reset();
    EXPECT_EQ (history.getMinimumPsr(), noPsr);
}

TEST_F (LoudnessHistoryTest, NewStepShowsTheLastPsrOnlyWhileTruePeakIsMeasured)
{
    history.setPsrMeasurementMethod (2);
    addStep (-20.0f, 0.0f, 0.0f, -6.0f);
    ASSERT_FLOAT_EQ (history.getLatestPsr(), 14.0f);

    // This step has no peaks yet and borrows the previous PSR, so a reader sees no gap until its
    // own value arrives.
    addWithShortTerm (-20.0f);
    EXPECT_FLOAT_EQ (history.getLatestPsr(), 14.0f);

    truePeak = false;
    // With true peak off the borrowing stops, although the earlier PSR of 14 is still stored.
    addWithShortTerm (-20.0f);
    EXPECT_EQ (history.getLatestPsr(), noPsr);

    // The first step of a measurement has no previous PSR to show.
    truePeak = true;
    history.reset();
    addWithShortTerm (-20.0f);
    EXPECT_EQ (history.getLatestPsr(), noPsr);
}

TEST_F (LoudnessHistoryTest, PeaksGoToTheOldestWaitingStepAndAreDroppedWhenNoneWaits)
{
    history.setPsrMeasurementMethod (2);

    // Empty history: nothing waits, the peaks are lost.
    history.setPeaks (-1.0f, -1.0f, -1.0f, -1.0f, -1.0f);
    addWithShortTerm (-20.0f);
    // The early peaks were not kept for the step that came after them.
    EXPECT_EQ (history.getEntry (0).samplePeak, neverWritten);

    // Peaks lag behind by one step: they land on the older step first.
    addWithShortTerm (-20.0f);
    history.setPeaks (-2.0f, -2.0f, -2.5f, -6.0f, -6.0f);
    EXPECT_EQ (history.getEntry (0).samplePeak, -2.5f);
    EXPECT_EQ (history.getEntry (1).samplePeak, neverWritten);

    history.setPeaks (-3.0f, -2.0f, -3.5f, -8.0f, -8.0f);
    EXPECT_EQ (history.getEntry (1).samplePeak, -3.5f);
    // The PSR uses the decaying peak delivered with this update: -8 - (-20) = 12.
    EXPECT_FLOAT_EQ (history.getEntry (1).psr, 12.0f);

    // A third update has no step left and changes nothing.
    history.setPeaks (-9.0f, -9.0f, -9.0f, -9.0f, -9.0f);
    EXPECT_EQ (history.getEntry (1).samplePeak, -3.5f);
    EXPECT_EQ (history.getEntry (1).truePeak, -3.0f);
}

TEST_F (LoudnessHistoryTest, ResetPeakUpdatePositionSkipsToTheNextStep)
{
    // Steps appended while true peak was off never receive peaks.
    truePeak = false;
    for (int i = 0; i < 3; ++i)
        addWithShortTerm (-20.0f);

    truePeak = true;
    // Moves the update position behind the three steps already stored, so the next peaks belong to
    // whichever step is appended next.
    history.resetPeakUpdatePosition();
    history.setPeaks (-1.0f, -1.0f, -1.0f, -1.0f, -1.0f); // nothing waits yet

    addWithShortTerm (-20.0f);
    history.setPeaks (-4.0f, -3.0f, -5.0f, -6.0f, -6.0f);

    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (history.getEntry (i).samplePeak, neverWritten) << i;

    const auto fourth = history.getEntry (3);
    // Three different levels prove that each peak reaches its own field.
    EXPECT_EQ (fourth.samplePeak, -5.0f);
    EXPECT_EQ (fourth.truePeak, -4.0f);
    EXPECT_EQ (fourth.maximumTruePeak, -3.0f);
}

TEST_F (LoudnessHistoryTest, ResetSendsThePeaksToTheNextNewStep)
{
    addWithShortTerm (-20.0f);
    addWithShortTerm (-20.0f);
    // Two steps are still waiting here; reset must give up their claim, or the next peaks would
    // not reach the new first step.
    history.reset();
    addWithShortTerm (-20.0f);
    history.setPeaks (-4.0f, -3.0f, -5.0f, -6.0f, -6.0f);

    ASSERT_EQ (history.getNumEntries(), 1u);
    EXPECT_EQ (history.getEntry (0).samplePeak, -5.0f);
}
} // namespace
