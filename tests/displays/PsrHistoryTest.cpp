/*
 * Checks the PSR history graph first through its static arithmetic for colour index and band
 * extent, then through the pixels it paints. The fixture's geometry makes 10 px stand for 3 dB. A
 * painting test hands over the colours, without which the graph stays blank, appends entries, and
 * then searches one column of the image for rows of an expected colour.
 */
#include "HistoryViewTestSupport.h"
#include "displays/PsrHistory.h"

#include <gtest/gtest.h>

using namespace HistoryViewTest;

namespace
{
// Gives a distinct colour for indices 0 to 42, so a painted pixel tells which index was chosen: 9
// gives red 45 and green 210. Above 51 the green value would fall below 0 and wrap.
juce::Colour colourNumber (int i)
{
    return juce::Colour (static_cast<juce::uint8> (i * 5), static_cast<juce::uint8> (255 - i * 5), 128, 1.0f);
}

/** A PSR graph of 200 x 180 px: zero line at row 9 of 18 (y 90), 3 dB per row (scale 60). */
struct PsrView : ::testing::Test
{
    // Must stay declared before graph, which is built from history.data; members are destroyed in
    // reverse order, so the history outlives the graph.
    TestHistory history;
    PsrHistory graph { history.data };
    juce::Array<juce::Value> colours;

    PsrView()
    {
        for (int i = 0; i < 43; ++i)
            colours.add (juce::Value (juce::var (colourNumber (i).toString())));

        graph.getZeroPositionValue() = 9;
        graph.getScaleValue() = 60;
        // PsrAbove99IsTransparent expects a blank image and so relies on -0.1 drawing no reference
        // line; tests of the lines set their own value.
        graph.getReferenceValue() = -0.1;
        graph.getReferenceColourValue() = "ffffffff";
        graph.setBounds (0, 0, 200, 180);
        graph.setTimeRange (0.0f, 20.0f);
    }

    void addPsr (int steps, float psr)
    {
        for (int i = 0; i < steps; ++i)
            history.add (-20.0f, -23.0f, -23.0f, -30.0f, -20.0f, -10.0f, psr);
    }
};
} // namespace

TEST (PsrHistoryModel, ColourIndexOfAPsr)
{
    // The fraction is cut off (8.7 gives 8), and values beyond the palette take its nearest end,
    // 50 the index 42 and -1 the index 0. 99 still has a colour; from 99.5 on the cases expect -1,
    // no colour.
    const struct
    {
        float psr;
        int index;
    } cases[] = { { 8.7f, 8 }, { 50.0f, 42 }, { -1.0f, 0 }, { 99.0f, 42 }, { 99.5f, -1 }, { 100.0f, -1 }, { 10000.0f, -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (PsrHistory::colourIndexFor (c.psr, 43), c.index) << c.psr;

    EXPECT_EQ (PsrHistory::colourIndexFor (5.0f, 0), -1);
}

TEST (PsrHistoryModel, TheBandReachesEquallyAboveAndBelowTheZeroLine)
{
    const float zero = PsrHistory::zeroShareFor (9);
    EXPECT_NEAR (zero, 0.5f, 1.0e-6f);

    // Scale 60 means 3 dB per row, so the 18 rows span 54 dB: PSR 9 reaches 9 / 54 = 1/6 to either
    // side of 0.5, from 1/3 to 2/3. PSR 27 just fills the graph, and 60 is cut to it.
    const struct
    {
        float psr;
        float top, bottom;
    } cases[] = { { 27.0f, 0.0f, 1.0f }, { 9.0f, 1.0f / 3.0f, 2.0f / 3.0f }, { 0.0f, 0.5f, 0.5f }, { 60.0f, 0.0f, 1.0f } };

    for (const auto& c : cases)
    {
        const auto band = PsrHistory::bandFor (c.psr, zero, 60.0f);
        EXPECT_NEAR (band.getStart(), c.top, 1.0e-6f) << c.psr;
        EXPECT_NEAR (band.getEnd(), c.bottom, 1.0e-6f) << c.psr;
    }
}

TEST_F (PsrView, NothingWithoutColoursOrEntries)
{
    addPsr (300, 9.0f);
    graph.getReferenceValue() = 0.0;
    EXPECT_TRUE (isBlank (paintToImage (graph))); // not even the reference line

    graph.setColourValues (colours);
    EXPECT_FALSE (isBlank (paintToImage (graph)));
}

TEST_F (PsrView, TheBandLiesAboutTheZeroLineInTheColourOfItsValue)
{
    graph.setColourValues (colours);
    EXPECT_TRUE (isBlank (paintToImage (graph)));

    // PSR 9 at 3 dB per row: 3 rows (30 px) above and below y 90, colour 9; then PSR 15, colour 15.
    addPsr (100, 9.0f);
    addPsr (200, 15.0f);
    const auto image = paintToImage (graph);

    const auto first = rowsWithColour (image, 50, colourNumber (9));
    ASSERT_FALSE (first.empty());
    EXPECT_EQ (first.front(), 60);
    EXPECT_EQ (first.back(), 119);

    const auto second = rowsWithColour (image, 150, colourNumber (15));
    ASSERT_FALSE (second.empty());
    EXPECT_EQ (second.front(), 40);
    EXPECT_EQ (second.back(), 139);

    // A changed colour Value repaints in the new colour.
    colours.getReference (15) = juce::Colours::orange.toString();
    // This works only while the graph's Values share their source with those in the test's array,
    // as copies of a juce::Value do.
    EXPECT_FALSE (rowsWithColour (paintToImage (graph), 150, juce::Colours::orange).empty());
}

TEST_F (PsrView, PsrAbove99IsTransparent)
{
    graph.setColourValues (colours);
    addPsr (300, 99.5f);
    EXPECT_TRUE (isBlank (paintToImage (graph)));
}

TEST_F (PsrView, ReferenceLinesLieAtTheReferenceAboveAndBelowZero)
{
    graph.setColourValues (colours);
    addPsr (300, 99.5f); // transparent band: only the lines show
    const auto white = juce::Colours::white;

    graph.getReferenceValue() = 6.0; // two rows: 20 px above and below the zero line
    const auto rows = rowsWithColour (paintToImage (graph), 100, white);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_NEAR (rows[0], 70, 1);
    EXPECT_NEAR (rows[1], 110, 1);

    graph.getReferenceValue() = 0.0; // both lines on the zero row
    const auto zeroRows = rowsWithColour (paintToImage (graph), 100, white);
    ASSERT_EQ (zeroRows.size(), 1u);
    EXPECT_NEAR (zeroRows[0], 90, 1);

    graph.getReferenceValue() = 40.0; // outside the graph
    // 40 dB would lie 133 px from the zero line, which has only 90 px on either side.
    EXPECT_TRUE (isBlank (paintToImage (graph)));
}
