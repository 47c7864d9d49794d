/*
 * Checks a time grid in two ways: direct calls for line steps, spacing and caption texts and
 * places, and painted images for what reaches the screen. The painting tests share a fixture with
 * fixed colours, size and time range; a test feeds history, changes a setting, paints, then reads
 * pixel columns back. A history entry stands for 0.1 s, and a line's column is (time - offset) *
 * width / range, less one pixel. With an empty history the grid stays blank unless it is set to
 * standalone.
 */
#include "HistoryViewTestSupport.h"
#include "displays/BackgroundVerticalLinesAndCaption.h"

#include <gtest/gtest.h>

using namespace HistoryViewTest;
using Grid = BackgroundVerticalLinesAndCaption;

namespace
{
const juce::Colour linesColour (0xff40a0ff);
const juce::Colour captionsColour (0xffffe000);

/** A grid of 800 x 232 px: a 200 px graph area and the 32 px caption strip. */
struct TimeGridView : ::testing::Test
{
    // Declared before grid, which is built on its data: members are destroyed in reverse order, so
    // the data outlives the grid.
    TestHistory history;
    Grid grid { history.data };

    TimeGridView()
    {
        grid.getLinesColourValue() = linesColour.toString();
        grid.getCaptionsColourValue() = captionsColour.toString();
        grid.setBounds (0, 0, 800, 232);
        grid.setTimeRange (-7.5f, 20.0f);
    }

    // Row 100 lies in the graph area, above the caption strip that starts at row 200, so text is
    // not mistaken for a line.
    std::vector<int> lineColumns() { return columnsWithColour (paintToImage (grid), 100, linesColour); }

    /** Strongest alpha of caption-coloured pixels in the caption box around column x. */
    static int captionAlphaAround (const juce::Image& image, int x)
    {
        // Glyph edges come out fainter, so the strongest pixel stands for the text's own alpha:
        // 255 when opaque, about 102 at 0.4. It stays 0 when no caption is found.
        int strongest = 0;

        for (int y = 232 - 24; y < 232 - 8; ++y)
            for (int column = std::max (0, x - 55); column < std::min (image.getWidth(), x + 55); ++column)
            {
                const auto pixel = image.getPixelAt (column, y);

                // The alpha is set aside for the comparison, so a dimmed caption still matches by
                // its red, green and blue.
                if (pixel.getAlpha() > 0 && isColour (pixel.withAlpha (1.0f), captionsColour, 40))
                    strongest = std::max (strongest, static_cast<int> (pixel.getAlpha()));
            }

        return strongest;
    }
};
} // namespace

TEST (TimeGridModel, BaseStepByVisibleRange)
{
    // Values on both sides of a boundary pin where it belongs: 20, 60, 180, 300, 1800 and 3600 s
    // already take the wider step, while 600 s still takes 60.
    const struct
    {
        float range;
        int step;
    } cases[] = { { 4.0f, 2 },     { 19.9f, 2 },    { 20.0f, 5 },     { 59.0f, 5 },     { 60.0f, 10 },
                  { 179.0f, 10 },  { 180.0f, 30 },  { 299.0f, 30 },   { 300.0f, 60 },   { 600.0f, 60 },
                  { 601.0f, 120 }, { 1799.0f, 120 }, { 1800.0f, 300 }, { 3599.0f, 300 }, { 3600.0f, 600 },
                  { 14400.0f, 600 } };

    for (const auto& c : cases)
        EXPECT_EQ (Grid::baseStepFor (c.range), c.step) << c.range;
}

TEST (TimeGridModel, LinesStayAtLeast132PixelsApartOnMultiplesOfTheStep)
{
    // 600 s on 800 px: a base step of 60 s is 80 px, so two are taken, 160 px. 14400 s on 1000 px:
    // three steps of 600 s give 125 px, too few, so four are taken. In the last case 30 s would be
    // exactly 132 px, yet 35 s is expected: an exact fit goes one step further.
    const struct
    {
        float range;
        int width;
        int spacing;
    } cases[] = { { 20.0f, 800, 5 }, { 4.0f, 800, 2 }, { 600.0f, 800, 120 }, { 14400.0f, 1000, 2400 }, { 30.0f, 132, 35 } };

    for (const auto& c : cases)
        EXPECT_EQ (Grid::lineSpacingFor (c.range, c.width), c.spacing) << c.range << " s on " << c.width << " px";

    // The quotient is cut towards zero: -7.3 / 5 becomes -1 and gives -5, inside the window, but
    // 37.3 / 5 becomes 7 and gives 35, before its start.
    EXPECT_EQ (Grid::firstLineTimeFor (-7.3f, 5), -5);
    EXPECT_EQ (Grid::firstLineTimeFor (37.3f, 5), 35);
    EXPECT_EQ (Grid::firstLineTimeFor (0.0f, 120), 0);
}

TEST_F (TimeGridView, CaptionsByMode)
{
    juce::Array<LoudnessHistoryData::PositionInfo> positions;
    LoudnessHistoryData::PositionInfo position;

    // Step 50 (5 s) in 4/4 at quarter note 46.5: bar 12, beat 3, tick 480, host time 95 s.
    for (int i = 0; i < 60; ++i)
    {
        position.timeInSeconds = 90.0 + i * 0.1;
        // 46.5 quarter notes are 11 bars of four plus 2.5; counted from one that is bar 12, beat
        // 3, and the remaining half is 480 ticks. The other entries hold 0, so the text proves
        // that entry 50 was read.
        position.ppqPosition = i == 50 ? 46.5 : 0.0;
        history.data.setPositionInfo (&position);
        history.add (-20.0f);
    }

    history.data.setPositionInfo (nullptr);

    // Mode 1 writes t itself and leaves out zero parts, so 7200 s is "2h". Modes 2 and 3 read the
    // history entry at t, so a negative t gives no text and nothing to dim. Mode 7 gives the same
    // as mode 3.
    const struct
    {
        int mode;
        int t;
        const char* text;
        bool dimmed;
    } cases[] = {
        { 1, -5, "-5s", true }, { 1, 0, "0s", false }, { 1, 90, "1m 30s", false }, { 1, 7200, "2h", false },
        { 2, 5, "12:3:480", false }, { 2, -5, "", false },
        { 3, 5, "1m 35s", false }, { 3, -5, "", false }, { 7, 5, "1m 35s", false },
        { 3, 100, "1m 35s", false }, // beyond the newest entry: the newest host time (95.9 s)
    };

    for (const auto& c : cases)
    {
        const auto caption = Grid::captionFor (c.mode, c.t, history.data);
        EXPECT_EQ (caption.text, juce::String (c.text)) << "mode " << c.mode << ", t " << c.t;
        EXPECT_EQ (caption.dimmed, c.dimmed) << "mode " << c.mode << ", t " << c.t;
    }
}

TEST_F (TimeGridView, LinesFallOnTheirTimesAndCaptionsBeforeTheStartAreDimmed)
{
    EXPECT_TRUE (isBlank (paintToImage (grid))); // empty history

    history.addConstant (10, -20.0f);

    // Offset -7.5 s, 20 s on 800 px: time 0 at x 300, 40 px per second; lines at -5, 0, 5 and 10 s.
    EXPECT_EQ (lineColumns(), (std::vector<int> { 99, 299, 499, 699 }));

    const auto image = paintToImage (grid);
    EXPECT_NEAR (captionAlphaAround (image, 99), 102, 12); // "-5s" at alpha 0.4
    EXPECT_EQ (captionAlphaAround (image, 299), 255);      // "0s"

    // The first candidate at 35 s lies left of the window.
    grid.setTimeRange (37.3f, 20.0f);
    EXPECT_EQ (lineColumns(), (std::vector<int> { 107, 307, 507, 707 }));
}

TEST_F (TimeGridView, HostModesWriteNoCaptionBeforeTheStartButKeepTheLine)
{
    history.addConstant (10, -20.0f);
    grid.getTimeCaptionModeValue() = 3;
    const auto image = paintToImage (grid);

    EXPECT_EQ (columnsWithColour (image, 100, linesColour).front(), 99);
    EXPECT_EQ (captionAlphaAround (image, 99), 0);
    EXPECT_EQ (captionAlphaAround (image, 299), 255);
}

TEST_F (TimeGridView, NarrowGridsDrawNothing)
{
    history.addConstant (10, -20.0f);
    grid.setSize (109, 232);
    EXPECT_TRUE (isBlank (paintToImage (grid)));

    // At 110 px a second takes 5.5 px, so 132 px need 24 s, rounded up to a spacing of 25 s. That
    // leaves one line in the window, at 0 s near x 41.
    grid.setSize (110, 232);
    EXPECT_FALSE (isBlank (paintToImage (grid)));
}

TEST_F (TimeGridView, TheStandaloneProgramShowsTheMeasurementTimeFromTheStart)
{
    grid.setStandalone (true);
    grid.getTimeCaptionModeValue() = 3;

    // No entry yet, host mode set: the grid shows, and "-5s" is written dimmed as in mode 1.
    const auto image = paintToImage (grid);
    EXPECT_EQ (columnsWithColour (image, 100, linesColour), (std::vector<int> { 99, 299, 499, 699 }));
    EXPECT_NEAR (captionAlphaAround (image, 99), 102, 12);
}

TEST (TimeGridModel, CaptionsStayInsideTheViewAndApartFromEachOther)
{
    using Request = Grid::CaptionRequest;
    using Places = std::vector<std::optional<juce::Range<int>>>;
    const auto range = [] (int start, int end)
    { return std::optional<juce::Range<int>> (juce::Range<int> (start, end)); };
    const std::optional<juce::Range<int>> none;

    // A request is a line's x and its text width. In 600 px the right limit is 594: 50 px centred
    // on 590.5 would reach 615 and is pushed back to 544..594. The push comes before the check
    // against the neighbour, so 90 px at 599.5 becomes 504..594, meets the caption ending at 525
    // and is dropped.
    const struct
    {
        const char* name;
        std::vector<Request> requests;
        int width;
        Places places;
    } cases[] = {
        { "centred under their lines", { { 199.5, 40 }, { 399.5, 50 } }, 600, { range (179, 219), range (374, 424) } },
        { "the first one moves right of the left edge",
          { { 0.5, 30 }, { 200.5, 30 } },
          600,
          { range (0, 30), range (185, 215) } },
        { "the last one moves left, off the scale caption",
          { { 399.5, 40 }, { 590.5, 50 } },
          600,
          { range (379, 419), range (544, 594) } },
        { "one that would crowd its neighbour is left out",
          { { 100.5, 60 }, { 150.5, 60 }, { 300.5, 60 } },
          600,
          { range (70, 130), none, range (270, 330) } },
        { "moved inside but then too close: left out",
          { { 480.5, 90 }, { 599.5, 90 } },
          600,
          { range (435, 525), none } },
        { "wider than the box: cut to its width", { { 300.5, 300 } }, 600, { range (245, 355) } },
        { "no text, no caption", { { 300.5, 0 } }, 600, { none } },
        { "a view narrower than the text", { { 20.5, 50 } }, 40, { none } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Grid::placeCaptions (c.requests, c.width), c.places) << c.name;
}

TEST_F (TimeGridView, NoCaptionReachesPastTheRightEdgeWhereverTheWindowStands)
{
    // Three and a half minutes of history, the window scrolled through its last 30 s in 0.1 s
    // steps: the window's end moves the last caption along the right edge.
    history.addConstant (2100, -20.0f);
    grid.setBounds (0, 0, 600, 232);

    // At 30 px per second the lines stand 5 s or 150 px apart and a step moves them 3 px, so 50
    // steps carry a line through a whole spacing.
    for (int tenth = 0; tenth < 300; ++tenth)
    {
        const float offset = 180.0f + static_cast<float> (tenth) * 0.1f - 20.0f;
        grid.setTimeRange (offset, 20.0f);
        const auto areas = grid.getCaptionAreas();
        ASSERT_FALSE (areas.empty()) << offset;

        for (size_t i = 0; i < areas.size(); ++i)
        {
            SCOPED_TRACE ("offset " + juce::String (offset) + ", caption " + juce::String ((int) i));
            EXPECT_GE (areas[i].getX(), 0);
            EXPECT_LE (areas[i].getRight(), 600 - Grid::captionGap);
            EXPECT_GE (areas[i].getY(), 0);
            EXPECT_LE (areas[i].getBottom(), 232);

            if (i > 0)
            {
                EXPECT_GE (areas[i].getX() - areas[i - 1].getRight(), Grid::captionGap);
            }
        }
    }
}

TEST_F (TimeGridView, ACaptionUnderAButtonIsLeftOutAndTheOthersKeepTheirPlaces)
{
    history.addConstant (2100, -20.0f);
    grid.setBounds (0, 0, 600, 232);
    grid.setTimeRange (150.0f, 60.0f);
    const auto all = grid.getCaptionAreas();
    // At 10 px per second the lines are 20 s apart: 160, 180 and 200 s fall in the window. The
    // third caption is read below, so fewer must end the test here.
    ASSERT_GE (all.size(), 3u);

    // A button over the second caption's right half.
    const juce::Rectangle<int> button (all[1].getCentreX(), all[1].getY() - 20, 50, 25);
    grid.setCaptionObstacles ({ button });
    auto areas = grid.getCaptionAreas();

    ASSERT_EQ (areas.size(), all.size() - 1);
    EXPECT_EQ (areas[0], all[0]);
    EXPECT_EQ (areas[1], all[2]);

    for (const auto& area : areas)
        EXPECT_FALSE (area.intersects (button)) << area.toString();

    // A button just above the captions covers none.
    grid.setCaptionObstacles ({ button.withBottom (all[1].getY()) });
    // The button now ends where the caption begins, and edges that touch do not intersect. The new
    // list also replaces the former one, since the second caption is back.
    EXPECT_EQ (grid.getCaptionAreas(), all);
}
