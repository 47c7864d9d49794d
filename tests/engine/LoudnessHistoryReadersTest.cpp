/*
 * Checks the ways of reading a loudness history: by index, by time, as sorted rows and as text.
 * Each fixture first appends steps with known values, then compares what the readers return,
 * including for places where no step exists. Readers by time add the adjustment gain to loudness
 * and true peak but not to range, PSR or host position, while entries read by index or row carry
 * the stored values. The sort tests read rows between appends as well, because the order has to
 * stay right while the history grows, peaks arrive late or the time base changes.
 */
#include "engine/LoudnessHistoryData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Entry = LoudnessHistoryData::Entry;
using PositionInfo = LoudnessHistoryData::PositionInfo;

constexpr float neverWritten = LoudnessHistoryData::neverWritten;
constexpr float noPsr = LoudnessHistoryData::noPsr;

// 20 log10 (2): the adjustment gain of a factor 2.
const float twoInDecibels = static_cast<float> (20.0 * std::log10 (2.0));
// (gainToDecibels works in float, so values with gain are compared to 0.0001 dB.)

void expectEmpty (const Entry& entry)
{
    // Exact comparison is fine here, as these are fixed defaults and not calculated values. The
    // measurement time of 0.0 is what tells this entry from a real step, and ids() relies on it to
    // find the end of the rows.
    EXPECT_EQ (entry.hostPosition.timeInSeconds, 0.0);
    EXPECT_EQ (entry.hostPosition.bar, 1);
    EXPECT_EQ (entry.hostPosition.beat, 1);
    EXPECT_EQ (entry.hostPosition.tick, 0);
    EXPECT_EQ (entry.measurementTime, 0.0);
    EXPECT_EQ (entry.momentaryLoudness, neverWritten);
    EXPECT_EQ (entry.shortTermLoudness, neverWritten);
    EXPECT_EQ (entry.integratedLoudness, neverWritten);
    EXPECT_EQ (entry.loudnessRangeStart, neverWritten);
    EXPECT_EQ (entry.loudnessRangeEnd, neverWritten);
    EXPECT_EQ (entry.samplePeak, neverWritten);
    EXPECT_EQ (entry.truePeak, neverWritten);
    EXPECT_EQ (entry.maximumTruePeak, neverWritten);
    EXPECT_EQ (entry.psr, noPsr);
}

struct LoudnessHistoryReaderTest : ::testing::Test
{
    // A gain other than 1 makes it visible whether a reader applies it: 2 shifts a level by about
    // 6.02 dB.
    std::atomic<float> gain { 2.0f };
    std::atomic<int> captionMode { 0 };
    std::atomic<bool> truePeak { true };
    LoudnessHistoryData history { &gain, &captionMode, &truePeak };

    /** Step i: momentary -20 - i, short-term -30 - i, integrated -40 - i, range -50 .. -45 + i,
        true peak truePeaks[i], PSR by method 2 from a decaying peak of -10. */
    void addSteps (const std::vector<float>& truePeaks)
    {
        // Set before the first step, since the PSR is worked out as peaks arrive. For step i it is
        // -10 - (-30 - i) = 20 + i.
        history.setPsrMeasurementMethod (2);

        for (size_t i = 0; i < truePeaks.size(); ++i)
        {
            const float f = static_cast<float> (i);
            history.addEntry (-20.0f - f, -30.0f - f, -40.0f - f, -50.0f, -45.0f + f);
            // Called straight after addEntry, so no step is left waiting and truePeaks[i] lands on
            // step i.
            history.setPeaks (truePeaks[i], 0.0f, truePeaks[i] - 1.0f, -10.0f, -10.0f);
        }
    }
};

//==============================================================================
TEST_F (LoudnessHistoryReaderTest, IndexReadersReturnTheEmptyEntryOutsideTheHistory)
{
    expectEmpty (history.getEntry (0));
    expectEmpty (history.getLatestEntry());

    addSteps ({ -3.0f, -4.0f });
    // Index 2 is one past the newest of two steps, the closest invalid index.
    expectEmpty (history.getEntry (2));
    // The stored -21 comes back without the gain of 2 that the fixture has set.
    EXPECT_EQ (history.getEntry (1).momentaryLoudness, -21.0f);
    EXPECT_EQ (history.getLatestEntry().momentaryLoudness, -21.0f);
}

TEST_F (LoudnessHistoryReaderTest, TimeReadersFindTheStepOfATime)
{
    addSteps ({ -3.0f, -4.0f, -5.0f, -6.0f, -7.0f });

    struct Case
    {
        float t;
        int step;
    };

    // Step p holds the times from (p + 1) x 0.1 to (p + 2) x 0.1; later times read the newest.
    for (const auto c : { Case { 0.1f, 0 }, Case { 0.15f, 0 }, Case { 0.25f, 1 }, Case { 0.3f, 2 }, Case { 0.5f, 4 },
                          Case { 0.69f, 4 }, Case { 1000.0f, 4 } })
    {
        SCOPED_TRACE (c.t);
        // For 0.25 s: 0.25 / 0.1 holds two whole steps, minus one gives step 1. A time on the
        // border belongs to the later step, so 0.3 reads step 2.
        const float f = static_cast<float> (c.step);

        // Loudness includes the adjustment gain; the range and the PSR do not.
        EXPECT_NEAR (history.getMomentaryLoudnessAt (c.t), -20.0f - f + twoInDecibels, 1.0e-4f);
        EXPECT_NEAR (history.getShortTermLoudnessAt (c.t), -30.0f - f + twoInDecibels, 1.0e-4f);
        EXPECT_NEAR (history.getIntegratedLoudnessAt (c.t), -40.0f - f + twoInDecibels, 1.0e-4f);
        // Range end minus range start: (-45 + i) - (-50) = 5 + i.
        EXPECT_FLOAT_EQ (history.getLoudnessRangeAt (c.t), 5.0f + f);
        EXPECT_FLOAT_EQ (history.getPsrAt (c.t), 20.0f + f);
        // There is no play head, so the host time is the end of the step found.
        EXPECT_DOUBLE_EQ (history.getHostPositionAt (c.t).timeInSeconds, 0.1 * (c.step + 1));
    }

    // Before the first step ends there is nothing to show.
    for (const float t : { 0.05f, 0.0f, -3.0f })
    {
        SCOPED_TRACE (t);
        // The gain is added even to the placeholder. The tolerance is wider than above because
        // floats of that size are spaced more coarsely than 0.0001.
        EXPECT_NEAR (history.getShortTermLoudnessAt (t), neverWritten + twoInDecibels, 1.0e-3f);
        // A fixed -300 is returned; subtracting the two unset ends would give 0, which looks like
        // a real range.
        EXPECT_EQ (history.getLoudnessRangeAt (t), -300.0f);
        EXPECT_EQ (history.getPsrAt (t), noPsr);
        EXPECT_EQ (history.getHostPositionAt (t).timeInSeconds, 0.0);
    }
}

TEST_F (LoudnessHistoryReaderTest, TimeReadersOfAnEmptyHistory)
{
    EXPECT_EQ (history.getLoudnessRangeAt (1.0f), -300.0f);
    EXPECT_NEAR (history.getMomentaryLoudnessAt (1.0f), neverWritten + twoInDecibels, 1.0e-3f);
    EXPECT_EQ (history.getPsrAt (1.0f), noPsr);
    // With no step to look at, the maximum starts from -400 and not from neverWritten, and the
    // gain still applies.
    EXPECT_NEAR (history.getMaximumTruePeakBetween (0.1f, 1.0f), -400.0f + twoInDecibels, 1.0e-4f);
}

TEST_F (LoudnessHistoryReaderTest, MaximumTruePeakBetweenTwoTimes)
{
    // The steps end at 0.1, 0.2, 0.3 and 0.4 s. Every level differs, so the result tells which
    // steps were covered.
    addSteps ({ -10.0f, -3.0f, -7.0f, -12.0f });

    struct Case
    {
        const char* name;
        float from, to, expected;
    };

    // Times outside the history are pulled to its nearest step, except that an end before the
    // first step finds nothing and gives -400. From 0.3 to 0.4 the larger of -7 and -12 is taken.
    // With from after to, only the step at to counts: 0.35 to 0.1 reads the first step, -10.
    const Case cases[] = {
        { "whole history", 0.1f, 0.4f, -3.0f },
        { "last two steps", 0.3f, 0.4f, -7.0f },
        { "from before the first step", 0.0f, 0.2f, -3.0f },
        { "to beyond the newest step", 0.3f, 50.0f, -7.0f },
        { "one step", 0.3f, 0.3f, -7.0f },
        { "reversed: the step at 'to'", 0.4f, 0.2f, -3.0f },
        { "reversed: the first step", 0.35f, 0.1f, -10.0f },
        { "to before the first step", 0.0f, 0.05f, -400.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (history.getMaximumTruePeakBetween (c.from, c.to), c.expected + twoInDecibels, 1.0e-4f);
    }
}

TEST_F (LoudnessHistoryReaderTest, MaximumTruePeakOverALongRange)
{
    // More steps than one hold of the lock covers; the loudest is in the middle.
    history.setPsrMeasurementMethod (2);

    for (int i = 0; i < 1000; ++i)
    {
        history.addEntry (-20.0f, -20.0f, -20.0f, -20.0f, -20.0f);
        // Step 500 ends at 50.1 s. The two partial ranges below stop just before it, at 50.0, and
        // start just after it, at 50.2, so an error of one step at either border would return
        // -0.5.
        history.setPeaks (i == 500 ? -0.5f : -6.0f, 0.0f, -6.0f, -10.0f, -10.0f);
    }

    // A gain of 1 adds 0 dB, which allows the tighter comparison. The readers pick up the change
    // without any further call.
    gain = 1.0f;
    EXPECT_FLOAT_EQ (history.getMaximumTruePeakBetween (0.1f, 100.0f), -0.5f);
    EXPECT_FLOAT_EQ (history.getMaximumTruePeakBetween (0.1f, 50.0f), -6.0f);
    EXPECT_FLOAT_EQ (history.getMaximumTruePeakBetween (50.2f, 100.0f), -6.0f);
}

//==============================================================================
struct LoudnessHistorySortTest : LoudnessHistoryReaderTest
{
    /** Appends a step whose momentary loudness is its id, for finding it after sorting. */
    void addWithShortTerm (int id, float shortTerm) { history.addEntry (static_cast<float> (id), shortTerm, -23.0f, -30.0f, -20.0f); }

    // Collects the ids in row order. The loop has no upper bound of its own and ends only because
    // a row past the last one returns the empty entry with time 0.0.
    std::vector<int> ids()
    {
        std::vector<int> result;

        for (size_t row = 0;; ++row)
        {
            const auto entry = history.getSortedEntry (row);

            if (entry.measurementTime == 0.0)
                return result;

            // The id travels through the momentary loudness as a small whole number, which a float
            // holds exactly, so the cast loses nothing.
            result.push_back (static_cast<int> (entry.momentaryLoudness));
        }
    }

    std::vector<float> shortTermColumn()
    {
        std::vector<float> result;

        // Bounded by the number of entries, unlike ids(), so a missing row would appear here as a
        // placeholder value.
        for (size_t row = 0; row < history.getNumEntries(); ++row)
            result.push_back (history.getSortedEntry (row).shortTermLoudness);

        return result;
    }
};

TEST_F (LoudnessHistorySortTest, EmptyHistoryHasNoRows)
{
    expectEmpty (history.getSortedEntry (0));
    // Choosing a column while the history is empty must not produce rows.
    history.setSortOrder (4, true);
    expectEmpty (history.getSortedEntry (0));
}

TEST_F (LoudnessHistorySortTest, RowsFollowTheColumnInEitherDirection)
{
    addWithShortTerm (0, -20.0f);
    addWithShortTerm (1, -30.0f);
    addWithShortTerm (2, -10.0f);
    addWithShortTerm (3, -25.0f);

    // Time order is the start: row 0 is the newest step when sorting backwards.
    EXPECT_EQ (history.getSortColumn(), 1);
    EXPECT_FALSE (history.isSortForward());
    // Without any call to setSortOrder the newest step is in row 0.
    EXPECT_EQ (ids(), (std::vector<int> { 3, 2, 1, 0 }));

    history.setSortOrder (4, true);
    // Ascending short-term values: -30 (1), -25 (3), -20 (0), -10 (2).
    EXPECT_EQ (ids(), (std::vector<int> { 1, 3, 0, 2 }));
    expectEmpty (history.getSortedEntry (4));

    // Same column, other direction: row 0 reads from the other end.
    history.setSortOrder (4, false);
    EXPECT_EQ (ids(), (std::vector<int> { 2, 0, 3, 1 }));

    history.setSortOrder (1, true);
    EXPECT_EQ (ids(), (std::vector<int> { 0, 1, 2, 3 }));
}

TEST_F (LoudnessHistorySortTest, NewStepsComeAfterEarlierStepsOfEqualValue)
{
    addWithShortTerm (0, -20.0f);
    addWithShortTerm (1, -30.0f);
    addWithShortTerm (2, -25.0f);
    history.setSortOrder (4, true);
    // Reading here establishes an order before more steps arrive, so the appends below have to
    // join existing rows.
    ASSERT_EQ (ids(), (std::vector<int> { 1, 2, 0 }));

    addWithShortTerm (3, -25.0f);
    // Step 3 equals step 2 at -25 and goes behind it, ahead of -20.
    EXPECT_EQ (ids(), (std::vector<int> { 1, 2, 3, 0 }));

    addWithShortTerm (4, -30.0f);
    EXPECT_EQ (ids(), (std::vector<int> { 1, 4, 2, 3, 0 }));

    // Three steps arrive between two reads: one tying with earlier rows, one beyond the last row
    // and one before the first.
    addWithShortTerm (5, -25.0f);
    addWithShortTerm (6, -5.0f);
    addWithShortTerm (7, -40.0f);
    const auto sorted = ids();
    ASSERT_EQ (sorted.size(), 8u);
    EXPECT_EQ (sorted.front(), 7);
    EXPECT_EQ (sorted.back(), 6);
    EXPECT_EQ (sorted[5], 5); // after 2 and 3, which have the same short-term loudness
    EXPECT_EQ (shortTermColumn(), (std::vector<float> { -40.0f, -30.0f, -30.0f, -25.0f, -25.0f, -25.0f, -20.0f, -5.0f }));
}

TEST_F (LoudnessHistorySortTest, ColumnsSortByTheirOwnKeys)
{
    // Step i: loudness range 10 - i, PSR 10 + 2i, PLR (maximum true peak - integrated) from plrs.
    history.setPsrMeasurementMethod (2);
    // Every integrated value is -23, so the maximum true peak is set to plrs[i] - 23 to obtain
    // these numbers. Ascending 4, 5, 7, 8 gives the ids 2, 0, 3, 1.
    const float plrs[] = { 5.0f, 8.0f, 4.0f, 7.0f };

    for (int i = 0; i < 4; ++i)
    {
        const float f = static_cast<float> (i);
        history.addEntry (static_cast<float> (i), -20.0f - f, -23.0f, -30.0f, -20.0f - f);
        // True peaks fall from step to step while sample peaks rise, so columns 6 and 7 must come
        // out in opposite order and cannot be mistaken for each other.
        history.setPeaks (-1.0f - f, plrs[i] - 23.0f, -2.0f + f, -10.0f + f, -10.0f);
    }

    struct Case
    {
        int column;
        std::vector<int> forwardIds;
    };

    const Case cases[] = {
        { 3, { 3, 2, 1, 0 } },  // loudness range
        { 4, { 3, 2, 1, 0 } },  // short-term
        { 5, { 0, 1, 2, 3 } },  // momentary
        { 6, { 0, 1, 2, 3 } },  // sample peak
        { 7, { 3, 2, 1, 0 } },  // true peak
        { 8, { 2, 0, 3, 1 } },  // maximum true peak
        { 9, { 0, 1, 2, 3 } },  // PSR: (-10 + i) - (-20 - i)
        { 10, { 2, 0, 3, 1 } }, // PLR
        { 0, { 0, 1, 2, 3 } },  // no such column: arrival order
        { 11, { 0, 1, 2, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.column);
        // The same history is sorted anew for each column, so no order may leave traces in the
        // next one.
        history.setSortOrder (c.column, true);
        EXPECT_EQ (ids(), c.forwardIds);
    }
}

TEST_F (LoudnessHistorySortTest, TimeColumnFollowsTheCaptionMode)
{
    // The host's clock runs backwards against the measurement.
    PositionInfo info;
    // The default time signature has to be usable here: with 0/0 each step would store -1 s and
    // the host times could not be told apart.
    history.setPositionInfo (&info);

    for (int i = 0; i < 5; ++i)
    {
        info.timeInSeconds = 10.0 - i;
        addWithShortTerm (i, -20.0f);
    }

    history.setSortOrder (1, true);
    // Caption mode 0 sorts by measurement time, so the falling host times have no effect.
    EXPECT_EQ (ids(), (std::vector<int> { 0, 1, 2, 3, 4 }));

    for (const int mode : { 2, 3 })
    {
        // Only the setting changes; setSortOrder is not called again, so the history has to notice
        // the new mode when rows are read.
        captionMode = mode;
        EXPECT_EQ (ids(), (std::vector<int> { 4, 3, 2, 1, 0 })) << "host time, mode " << mode;
    }

    captionMode = 1;
    EXPECT_EQ (ids(), (std::vector<int> { 0, 1, 2, 3, 4 }));

    // New steps still join the order of the current mode.
    captionMode = 2;
    // This read puts the rows into host-time order first, so that the next step has to join that
    // order.
    ASSERT_EQ (ids().front(), 4);
    // The earlier host times are 10 down to 6, so 0.5 belongs in front although the step is the
    // newest.
    info.timeInSeconds = 0.5;
    addWithShortTerm (5, -20.0f);
    EXPECT_EQ (ids(), (std::vector<int> { 5, 4, 3, 2, 1, 0 }));
}

TEST_F (LoudnessHistorySortTest, PeakColumnsFollowPeaksThatArriveAfterTheStep)
{
    history.setPsrMeasurementMethod (2);
    // The column is chosen before any step exists, so rows are placed by PSR from the start.
    history.setSortOrder (9, true);

    addWithShortTerm (0, -20.0f);
    history.setPeaks (0.0f, 0.0f, 0.0f, -10.0f, 0.0f); // PSR 10
    addWithShortTerm (1, -20.0f);
    history.setPeaks (0.0f, 0.0f, 0.0f, -15.0f, 0.0f); // PSR 5
    ASSERT_EQ (ids(), (std::vector<int> { 1, 0 }));

    // The table is read between the step and its peaks: the step shows the last PSR (5) until
    // its own (18) arrives.
    addWithShortTerm (2, -20.0f);
    // This read places step 2 while it still shows the borrowed PSR of 5, next to step 1.
    ASSERT_EQ (ids().size(), 3u);
    // -2 - (-20) = 18 changes the sort key of a row that is already placed. If the step were not
    // moved, it would stay ahead of step 0 with its PSR of 10.
    history.setPeaks (0.0f, 0.0f, 0.0f, -2.0f, 0.0f);

    EXPECT_EQ (ids(), (std::vector<int> { 1, 0, 2 }));
    EXPECT_FLOAT_EQ (history.getSortedEntry (2).psr, 18.0f);
}

TEST_F (LoudnessHistorySortTest, ResetStartsTheOrderAgain)
{
    addWithShortTerm (0, -20.0f);
    addWithShortTerm (1, -30.0f);
    history.setSortOrder (4, true);
    ASSERT_EQ (ids(), (std::vector<int> { 1, 0 }));

    history.reset();
    expectEmpty (history.getSortedEntry (0));

    addWithShortTerm (2, -10.0f);
    addWithShortTerm (3, -40.0f);
    // The order by short-term loudness survives the reset: -40 (3) comes before -10 (2), and the
    // old steps 0 and 1 are gone.
    EXPECT_EQ (ids(), (std::vector<int> { 3, 2 }));
}

//==============================================================================
Entry textEntry()
{
    // Host time and measurement time differ, so the text of column 1 reveals which one was used.
    // The other values give a range of -10 - (-22.2) = 12.2 and a PLR of -1 - (-23) = 22.
    Entry entry;
    entry.hostPosition.timeInSeconds = 12.34;
    entry.measurementTime = 99.9;
    entry.momentaryLoudness = -18.0f;
    entry.shortTermLoudness = -20.0f;
    entry.integratedLoudness = -23.0f;
    entry.loudnessRangeStart = -22.2f;
    entry.loudnessRangeEnd = -10.0f;
    entry.samplePeak = -3.5f;
    entry.truePeak = -2.25f;
    entry.maximumTruePeak = -1.0f;
    entry.psr = 7.5f;
    return entry;
}

TEST (LoudnessHistoryText, ValueTexts)
{
    // The sign is outside ASCII, so its bytes have to be passed as UTF-8 explicitly instead of as
    // a plain char string.
    const juce::String infinity = juce::String ("-") + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

    struct Case
    {
        const char* name;
        // A plain function pointer suffices, as the lambdas in the table capture nothing and
        // convert to it.
        void (*change) (Entry&);
        int column;
        // Selects the infinity sign in place of "-inf" for levels that are too low to show;
        // ordinary numbers are unaffected.
        bool infinitySign;
        float gain;
        juce::String expected;
    };

    const auto none = [] (Entry&) {};

    // Gain 2 adds 6.02 dB: -23 becomes -16.98 and -18 becomes -11.98. It cancels out in
    // differences, so range, PSR and PLR ignore it. A level of -299 is still printed, while
    // anything below turns into infinity. PSR and PLR show "-" when one of their inputs is
    // missing, but an unknown PSR of 10000 is printed as a number.
    const Case cases[] = {
        { "host time, one decimal", none, 1, false, 1.0f, "12.3" },
        { "integrated", none, 2, false, 1.0f, "-23.0" },
        { "integrated with gain 2", none, 2, false, 2.0f, "-16.98" },
        { "no integrated", [] (Entry& e) { e.integratedLoudness = -400.0f; }, 2, false, 1.0f, "-inf" },
        { "no integrated, list form", [] (Entry& e) { e.integratedLoudness = -400.0f; }, 2, true, 2.0f, infinity },
        { "range, one decimal, no gain", none, 3, false, 2.0f, "12.2" },
        { "short-term", none, 4, false, 1.0f, "-20.0" },
        { "momentary with gain 2", none, 5, true, 2.0f, "-11.98" },
        { "sample peak", none, 6, false, 1.0f, "-3.5" },
        { "sample peak at -299", [] (Entry& e) { e.samplePeak = -299.0f; }, 6, false, 1.0f, "-299.0" },
        { "sample peak below -299", [] (Entry& e) { e.samplePeak = -299.5f; }, 6, false, 1.0f, "-inf" },
        { "true peak never written", [] (Entry& e) { e.truePeak = -10000.0f; }, 7, false, 1.0f, "-inf" },
        { "true peak", none, 7, false, 1.0f, "-2.25" },
        { "maximum true peak", none, 8, false, 1.0f, "-1.0" },
        { "PSR ignores the gain", none, 9, false, 2.0f, "7.5" },
        { "PSR not yet known", [] (Entry& e) { e.psr = 10000.0f; }, 9, false, 1.0f, "10000.0" },
        { "PSR without short-term", [] (Entry& e) { e.shortTermLoudness = -400.0f; }, 9, false, 1.0f, "-" },
        { "PLR ignores the gain", none, 10, false, 2.0f, "22.0" },
        { "PLR without true peak", [] (Entry& e) { e.maximumTruePeak = -10000.0f; }, 10, false, 1.0f, "-" },
        { "PLR without integrated", [] (Entry& e) { e.integratedLoudness = -141.0f; }, 10, false, 1.0f, "-" },
        { "no such column 0", none, 0, false, 1.0f, "" },
        { "no such column 11", none, 11, false, 1.0f, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case alters its own copy, so one change cannot carry over into the next case.
        auto entry = textEntry();
        c.change (entry);
        EXPECT_EQ (LoudnessHistoryData::valueToText (entry, c.column, c.infinitySign, c.gain), c.expected);
    }
}

TEST (LoudnessHistoryText, TimeTexts)
{
    struct Case
    {
        double seconds;
        bool withDecimals;
        const char* expected;
    };

    // 3725.3 s is 1 h with 125.3 s left, then 2 m and 5.3 s. Parts that are zero are left out, as
    // in "2h 5.0s", and less than one whole second counts as zero even with decimals: 3600.7 gives
    // "1h". If nothing remains the text is "0s". For negative times each part carries the sign.
    const Case cases[] = {
        { 3725.3, true, "1h 2m 5.3s" },
        { 3725.3, false, "1h 2m 5s" },
        { 0.9, true, "0s" },
        { -0.9, true, "0s" },
        { 0.0, false, "0s" },
        { 7200.0, true, "2h" },
        { 3600.7, true, "1h" },
        { 3660.0, true, "1h 1m" },
        { 61.25, true, "1m 1.3s" },
        { 125.0, false, "2m 5s" },
        { 7205.0, true, "2h 5.0s" },
        { -3725.3, true, "-1h -2m -5.3s" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_EQ (LoudnessHistoryData::timeToText (c.seconds, c.withDecimals), juce::String (c.expected));
    }
}
} // namespace
