#include "HistoryViewTestSupport.h"
#include "displays/LoudnessRangeHistory.h"
#include "displays/TruePeakHistory.h"

#include <gtest/gtest.h>

using namespace HistoryViewTest;

namespace
{
const juce::Colour bandColour (0xff3060ff);
const juce::Colour markColour (0xffff2020);

struct RangeAndPeakViews : ::testing::Test
{
    TestHistory history;
    juce::Value minimum { juce::var (-40) };
    juce::Value maximum { juce::var (0) };
    juce::Value threshold { juce::var (-1.0) };
    LoudnessRangeHistory range { minimum, maximum, history.data };
    TruePeakHistory peaks { minimum, maximum, threshold, history.data };

    RangeAndPeakViews()
    {
        range.getColourValue() = bandColour.toString();
        peaks.getColourValue() = markColour.toString();

        for (auto* graph : { static_cast<LoudnessHistory*> (&range), static_cast<LoudnessHistory*> (&peaks) })
        {
            graph->getGainValue() = 1.0;
            graph->setBounds (0, 0, 200, 200);
        }
    }

    std::vector<int> markedColumns (int width, float visibleRange)
    {
        peaks.setSize (width, 100);
        peaks.setTimeRange (0.0f, visibleRange);
        return columnsWithColour (paintToImage (peaks), 50, markColour);
    }

    /** Steps at -20 dB(TP) with the given overs. */
    void addPeaks (int steps, std::initializer_list<std::pair<int, float>> overs)
    {
        for (int i = 0; i < steps; ++i)
        {
            float truePeak = -20.0f;

            for (const auto& over : overs)
                if (over.first == i)
                    truePeak = over.second;

            history.add (-20.0f, -23.0f, -23.0f, -30.0f, -20.0f, truePeak);
        }
    }
};

std::vector<int> span (int first, int last)
{
    std::vector<int> values;

    for (int v = first; v <= last; ++v)
        values.push_back (v);

    return values;
}
} // namespace

TEST_F (RangeAndPeakViews, TheRangeBandFillsFromItsStartToItsEnd)
{
    EXPECT_TRUE (isBlank (paintToImage (range)));

    // -30 .. -20 LUFS on -40 .. 0 over 200 px: rows 100 to 149; with a gain of 2 six dB higher.
    for (int i = 0; i < 300; ++i)
        history.add (-20.0f, -23.0f, -23.0f, -30.0f, -20.0f);

    range.setTimeRange (0.0f, 20.0f);
    EXPECT_EQ (rowsWithColour (paintToImage (range), 100, bandColour), span (100, 149));

    range.getGainValue() = 2.0;
    const auto lifted = rowsWithColour (paintToImage (range), 100, bandColour);
    ASSERT_FALSE (lifted.empty());
    EXPECT_EQ (lifted.front(), 70); // edges at 69.9 and 119.9
    EXPECT_EQ (lifted.back(), 118);
}

TEST_F (RangeAndPeakViews, AnEmptyRangeHasNoHeight)
{
    for (int i = 0; i < 300; ++i)
        history.add (-20.0f, -23.0f, -23.0f, -25.0f, -25.0f);

    range.setTimeRange (0.0f, 20.0f);
    EXPECT_TRUE (rowsWithColour (paintToImage (range), 100, bandColour).empty());
}

TEST_F (RangeAndPeakViews, OversAreMarkedOneStepAfterTheirEntryAndOnlyAboveTheThreshold)
{
    // Threshold -1: -0.99 is an over, -1.0 is not.
    addPeaks (100, { { 5, -0.99f }, { 8, -1.0f }, { 30, 0.5f } });

    // 4 s on 800 px: 20 px per step; entry 5 covers the time 0.6 s to 0.7 s: x 120 to 139.
    auto expected = span (120, 139);
    const auto entry30 = span (620, 639);
    expected.insert (expected.end(), entry30.begin(), entry30.end());
    EXPECT_EQ (markedColumns (800, 4.0f), expected);

    // 20 s on 200 px: one pixel per step; entry e is marked at column e + 2.
    EXPECT_EQ (markedColumns (200, 20.0f), (std::vector<int> { 7, 32 }));
}

TEST_F (RangeAndPeakViews, ADecimatedColumnIsMarkedWhenAnyOfItsEntriesIsAnOver)
{
    // 1440 s on 1000 px: 14 entries per column; entry 700 lies in the column that ends at index 714.
    addPeaks (14400, { { 700, 0.0f } });
    EXPECT_EQ (markedColumns (1000, 1440.0f), (std::vector<int> { 49 }));

    // The threshold follows its Value.
    threshold = 1.0;
    EXPECT_TRUE (markedColumns (1000, 1440.0f).empty());
}

TEST_F (RangeAndPeakViews, NoMarksWithoutEntriesOrBeforeTheStart)
{
    EXPECT_TRUE (markedColumns (200, 20.0f).empty());

    addPeaks (10, { { 2, 3.0f } });
    peaks.setTimeRange (-30.0f, 20.0f);
    EXPECT_TRUE (isBlank (paintToImage (peaks)));
}

TEST_F (RangeAndPeakViews, AWideZoomRemembersSettledColumnsButNotAcrossAReset)
{
    // Peaks as the engine writes them: the maximum true peak runs on from the last reset.
    const auto measure = [this] (int over)
    {
        float runningMaximum = -400.0f;

        for (int i = 0; i < 14400; ++i)
        {
            const float truePeak = i == over ? 0.0f : -20.0f;
            runningMaximum = std::max (runningMaximum, truePeak);
            history.data.addEntry (-20.0f, -23.0f, -23.0f, -30.0f, -20.0f);
            history.data.setPeaks (truePeak, runningMaximum, truePeak, -10.0f, -10.0f);
        }
    };

    measure (700);
    EXPECT_EQ (markedColumns (1000, 1440.0f), (std::vector<int> { 49 }));
    const int groupsRead = peaks.getGroupMaxima().getGroupsRead();
    EXPECT_GE (groupsRead, 1000);

    // The same window again reads only the groups near the newest entry.
    EXPECT_EQ (markedColumns (1000, 1440.0f), (std::vector<int> { 49 }));
    EXPECT_LE (peaks.getGroupMaxima().getGroupsRead() - groupsRead, 5);

    // A new measurement of the same length without the over shows no mark.
    history.data.reset();
    measure (-1);
    EXPECT_TRUE (markedColumns (1000, 1440.0f).empty());
}
