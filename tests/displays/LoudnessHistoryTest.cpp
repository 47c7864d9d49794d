#include "HistoryViewTestSupport.h"
#include "displays/LoudnessHistory.h"

#include <gtest/gtest.h>

using namespace HistoryViewTest;

namespace
{
const juce::Colour lineColour (0xff20c040);

/** A momentary graph of 200 x 200 px on the scale -40 .. 0 LUFS. */
struct LoudnessHistoryView : ::testing::Test
{
    TestHistory history;
    juce::Value minimum { juce::var (-40) };
    juce::Value maximum { juce::var (0) };
    LoudnessHistory graph { minimum, maximum, history.data, 0 };

    LoudnessHistoryView()
    {
        graph.getColourValue() = lineColour.toString();
        graph.getGainValue() = 1.0;
        graph.setBounds (0, 0, 200, 200);
        graph.setTimeRange (0.0f, 20.0f);
    }

    std::vector<int> rowsAt (int x) { return rowsWithColour (paintToImage (graph), x, lineColour); }
};
} // namespace

TEST_F (LoudnessHistoryView, DrawsNothingWithoutEntriesOrBeforeTheStart)
{
    EXPECT_TRUE (isBlank (paintToImage (graph)));

    history.addConstant (50, -20.0f);
    graph.setTimeRange (-30.0f, 20.0f);
    EXPECT_TRUE (isBlank (paintToImage (graph)));
}

TEST_F (LoudnessHistoryView, AConstantLevelIsAStrokeOnItsRow)
{
    // -20 LUFS lies at mid-height: the 2 px stroke covers rows 99 and 100.
    history.addConstant (300, -20.0f);

    for (const int x : { 10, 100, 190 })
        EXPECT_EQ (rowsAt (x), (std::vector<int> { 99, 100 })) << "column " << x;
}

TEST_F (LoudnessHistoryView, TheGainFactorShiftsTheLine)
{
    // Factor 2 lifts -26.02 to -20 (row 100); factor 0 lowers it by 100 dB, out of the graph.
    history.addConstant (300, -26.0206f);
    graph.getGainValue() = 2.0;
    EXPECT_EQ (rowsAt (100), (std::vector<int> { 99, 100 }));

    graph.getGainValue() = 0.0;
    EXPECT_TRUE (isBlank (paintToImage (graph)));
}

TEST_F (LoudnessHistoryView, TheNewestValueContinuesToTheRightEdge)
{
    // 5 s of data in a 20 s window: the line stays at the newest level up to the right edge.
    history.addConstant (49, -30.0f);
    history.add (-10.0f);

    EXPECT_EQ (rowsAt (20), (std::vector<int> { 149, 150 }));
    EXPECT_EQ (rowsAt (120), (std::vector<int> { 49, 50 }));
    EXPECT_EQ (rowsAt (199), (std::vector<int> { 49, 50 }));
}

TEST_F (LoudnessHistoryView, BeforeTheStartTheLineRisesFromBelowAtTimeZero)
{
    // Time 0 at x 50 (offset -5 s); one entry at 0.1 s: left of x 49 nothing, right of 51 the level.
    history.add (-20.0f);
    graph.setTimeRange (-5.0f, 20.0f);
    const auto image = paintToImage (graph);

    EXPECT_TRUE (rowsWithColour (image, 30, lineColour).empty());
    EXPECT_FALSE (rowsWithColour (image, 50, lineColour).empty()); // the steep rise
    EXPECT_EQ (rowsWithColour (image, 120, lineColour), (std::vector<int> { 99, 100 }));
}

TEST_F (LoudnessHistoryView, EveryStepthEntryIsDrawnWhenEntriesShareAPixel)
{
    // 40 s on 200 px: step 2, so only odd entries (indices 2, 4, ...) are read: entry 1, 3, ...
    // Even entries are silent, odd ones at -20: the line lies at -20 all along.
    for (int i = 0; i < 400; ++i)
        history.add (i % 2 == 1 ? -20.0f : -400.0f);

    graph.setTimeRange (0.0f, 40.0f);
    EXPECT_EQ (rowsAt (100), (std::vector<int> { 99, 100 }));
}

TEST_F (LoudnessHistoryView, MeasurementNumbersPickTheirField)
{
    LoudnessHistoryData::Entry entry;
    entry.momentaryLoudness = 0.0f;
    entry.shortTermLoudness = 1.0f;
    entry.integratedLoudness = 2.0f;
    entry.loudnessRangeStart = 3.0f;
    entry.loudnessRangeEnd = 4.0f;
    entry.truePeak = 5.0f;

    for (int measurement = -1; measurement <= 6; ++measurement)
    {
        const float expected = measurement >= 0 && measurement <= 5 ? static_cast<float> (measurement) : 0.0f;
        EXPECT_EQ (LoudnessHistory::fieldOf (entry, measurement), expected) << measurement;
    }
}

TEST_F (LoudnessHistoryView, ACollapsedRangeScalesByAMillion)
{
    EXPECT_FLOAT_EQ (graph.getScaleFactor(), 1.0f / 40.0f);
    minimum = -30;
    maximum = -30;
    minimum.getValueSource().sendChangeMessage (true);
    EXPECT_FLOAT_EQ (graph.getScaleFactor(), 1000000.0f);
    EXPECT_FLOAT_EQ (graph.getScaleOffset(), 30000000.0f);
}
