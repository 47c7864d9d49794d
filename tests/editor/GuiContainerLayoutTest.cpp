/*
 * Checks the geometry that GuiContainerLayout::compute derives from an Input: each test fills in
 * settings, calls compute, and compares the returned rectangles and flags with pixel values worked
 * out by hand. Nothing is shared between tests, so their order does not matter. The first tests
 * pin the 1075 x 455 layout, and many later numbers are those values shifted by a change in width,
 * height or setting. The last test computes no exact positions: it sweeps many sizes and variants
 * and checks only that meters and buttons stay inside the content and apart from each other.
 */
#include "editor/GuiContainerLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using GuiContainerLayout::Input;
using GuiContainerLayout::Rect;

namespace
{
/** The default settings with all six bars shown (the PSR/PLR caption with them) and a text width
    that does not depend on the installed fonts. */
Input allBarsShown()
{
    Input in;
    // Only the PSR and PLR displays need switching on; the other four bars, "S_Max" and "True
    // Peak" are on in a fresh Input. The show flag and the visible flag of a bar are separate
    // fields, so a test that hides a bar clears both.
    in.showPsrBar = true;
    in.showPlrBar = true;
    in.psrBarVisible = true;
    in.plrBarVisible = true;
    in.minimumPsrNumericVisible = true;
    // Ignoring the argument gives every font height the same width. The label rectangle is 1.2
    // times this, so 50 becomes the 60 px expected below.
    in.truePeakTextWidth = [] (float) { return 50.0f; };
    return in;
}

/** The same without "True Peak" and the numbers over the bars: the meters start right below the
    top margin. */
Input withoutNumbersOverTheBars (Input in)
{
    // The Input is taken by value, so the caller's copy stays as it was and the call can wrap
    // allBarsShown() directly.
    in.truePeakLabelsVisible = false;
    in.maximumMomentaryNumericVisible = false;
    in.maximumShortTermNumericVisible = false;
    in.minimumPsrNumericVisible = false;
    return in;
}

// Gives -1 for a display that has no place. No test expects a left edge of -1, so a missing bar
// shows up as a failed comparison and the empty optional is never dereferenced.
int left (const std::optional<GuiContainerLayout::BarPlace>& place)
{
    return place.has_value() ? place->bar.getX() : -1;
}
} // namespace

TEST (GuiContainerLayout, DefaultGeometryAtTheDesignSize)
{
    const auto out = GuiContainerLayout::compute (withoutNumbersOverTheBars (allBarsShown()));

    // The section takes its 89 px from the right edge (1075 - 89 = 986) and stops 30 px above the
    // bottom (455 - 30 = 425). Most vertical values below are measured from that 425.
    EXPECT_EQ (out.adjustmentSection, Rect (986, 0, 89, 425));
    EXPECT_EQ (out.barWidth, 42);
    EXPECT_EQ (out.momentaryColumnWidth, 42);
    EXPECT_EQ (out.gap, 8);
    EXPECT_EQ (out.numericHeight, 37);
    EXPECT_EQ (out.bottomMargin, 44);
    // The bottom margin and one gap lie between the graph and 425: 425 - 44 - 8 = 373. With the
    // graph starting at 10, that leaves a height of 363.
    EXPECT_EQ (out.historyGroup.graphBottom, 373);
    EXPECT_EQ (out.historyGroup.historyHeight, 363);
    EXPECT_EQ (out.historyGroup.graphTop, 10);

    EXPECT_EQ (out.resetButton, Rect (12, 12, 50, 25));
    EXPECT_EQ (out.pauseButton, Rect (68, 12, 50, 25));
    EXPECT_FALSE (out.resetAndPauseInAdjustmentSection);
    EXPECT_TRUE (out.bottomButtonsVisible);
    EXPECT_EQ (out.helpButton, Rect (18, 397, 50, 25));
    EXPECT_EQ (out.listButton, Rect (71, 397, 50, 25));
    EXPECT_EQ (out.fileButton, Rect (124, 397, 50, 25));
    EXPECT_EQ (out.reportButton.getRight(), 237);
    EXPECT_TRUE (out.resetButtonVisible && out.pauseButtonVisible && out.helpButtonVisible && out.listButtonVisible
                 && out.fileButtonVisible && out.reportButtonVisible);
    EXPECT_EQ (out.numericSideMargin, 0);

    // Right to left: PLR, PSR, M, S, LRA, I, each 42 wide, numbers in the row at 381.
    EXPECT_EQ (out.plrBar->bar, Rect (893, 10, 42, 363));
    EXPECT_EQ (out.plrBar->numeric, Rect (893, 381, 42, 37));
    EXPECT_EQ (out.topNumbersRowHeight, 0);
    // Neighbouring bars are one bar width plus one gap apart, 42 + 8 = 50, so each left edge is 50
    // less than the one before it: 893, 843, 793 and so on down to 643.
    EXPECT_EQ (left (out.psrBar), 843);
    EXPECT_EQ (left (out.momentaryColumn), 793);
    EXPECT_EQ (left (out.shortTermBar), 743);
    EXPECT_EQ (left (out.loudnessRangeBar), 693);
    EXPECT_EQ (left (out.integratedBar), 643);
    EXPECT_TRUE (out.integratedBar->topNumeric.isEmpty());

    // The grids and captions join up without holes from right to left: 978 to 991 (5 px into the
    // section), the caption from 943, the bars' grid from 635, the second caption from 600, and
    // the history grid from 0. A change to one width therefore moves everything to its left.
    EXPECT_EQ (out.rightGrid, Rect (978, 10, 13, 363));
    ASSERT_TRUE (out.psrPlrCaption.has_value());
    EXPECT_EQ (*out.psrPlrCaption, Rect (943, 0, 35, 405));
    EXPECT_EQ (out.middleGrid, Rect (635, 10, 308, 363));
    ASSERT_TRUE (out.loudnessCaption.has_value());
    EXPECT_EQ (*out.loudnessCaption, Rect (600, 0, 35, 405));
    EXPECT_EQ (out.leftGrid, Rect (0, 10, 600, 363));
    EXPECT_EQ (out.historyGroup.historyWidth, 600);
    EXPECT_EQ (out.historyGroup.bounds, Rect (0, 10, 600, 415));

    // An optional holding false tells the caller to hide the table. That differs from an empty
    // optional, which the sliding case further down expects. The closed table is parked at y 455,
    // just below the content.
    EXPECT_EQ (out.listViewerVisible, std::optional<bool> (false));
    EXPECT_EQ (out.listViewer, std::optional<Rect> (Rect (0, 455, 986, 200)));
    EXPECT_FALSE (out.listViewerEdgeVisible);
    EXPECT_EQ (out.dialogs, Rect (0, 0, 1075, 455));
}

// The row's height is taken from the top of the graph alone. With a 37 px row the graph runs from
// 47 to 373, so its height drops from 363 to 326 while its bottom and the numbers beneath the bars
// stay put.
TEST (GuiContainerLayout, TheNumbersOverTheBarsStandInARowAboveTheMeters)
{
    const struct
    {
        const char* name;
        bool truePeak, maximumShortTerm, minimumPsr;
        // The taller of the shown items sets the row: 37 px for a number, 36 px for "True Peak"
        // with its two lines of 18. With both shown the result is 37, not the sum.
        int row;
    } cases[] = {
        { "all of them: the numbers' height", true, true, true, 37 },
        { "S_Max alone", false, true, false, 37 },
        { "True Peak alone: its two lines", true, false, false, 36 },
        { "none: no row", false, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto in = allBarsShown();
        in.truePeakLabelsVisible = c.truePeak;
        in.maximumShortTermNumericVisible = c.maximumShortTerm;
        in.minimumPsrNumericVisible = c.minimumPsr;
        const auto out = GuiContainerLayout::compute (in);
        const int meterTop = c.row;

        EXPECT_EQ (out.topNumbersRowHeight, c.row);
        // Graphs, grids, scales and bars all start below the row, on the same scale as before.
        EXPECT_EQ (out.historyGroup.graphTop, meterTop + 10);
        EXPECT_EQ (out.historyGroup.graphBottom, 373);
        EXPECT_EQ (out.historyGroup.historyHeight, 363 - meterTop);
        EXPECT_EQ (out.historyGroup.bounds, Rect (0, meterTop + 10, 600, 415 - meterTop));
        EXPECT_EQ (out.shortTermBar->bar, Rect (743, meterTop + 10, 42, 363 - meterTop));
        EXPECT_EQ (out.leftGrid, Rect (0, meterTop + 10, 600, 363 - meterTop));
        EXPECT_EQ (*out.loudnessCaption, Rect (600, meterTop, 35, 405 - meterTop));
        EXPECT_EQ (*out.psrPlrCaption, Rect (943, meterTop, 35, 405 - meterTop));
        // The numbers below the bars keep their row.
        EXPECT_EQ (out.shortTermBar->numeric, Rect (743, 381, 42, 37));
        // The row: 5 px down, 5 px clear of the bars.
        EXPECT_EQ (out.shortTermBar->topNumeric, Rect (743, 5, 42, 37));
        EXPECT_EQ (out.psrBar->topNumeric, Rect (843, 5, 42, 37));
    }

    // "True Peak" (60 px: 1.2 x 50) left of "S_Max", font height 18, in the row.
    const auto out = GuiContainerLayout::compute (allBarsShown());
    EXPECT_EQ (out.truePeakFontHeight, 18);
    // "S_Max" starts at 743, and the label's left edge lies 1.1 label widths before it: 743 - 66 =
    // 677. The value line has the same size and sits 18 px lower.
    EXPECT_EQ (out.truePeakCaption, Rect (677, 5, 60, 18));
    EXPECT_EQ (out.truePeakValue, Rect (677, 23, 60, 18));
}

// The label's preferred place is left of the first number over the bars. If that collides with the
// buttons it moves to 6 px right of "pause" (118 + 6 = 124), or to x 0 when the buttons are in the
// section. If it would then reach the first number, both its lines get empty rectangles.
TEST (GuiContainerLayout, TruePeakMovesRightOfTheButtonsOrToTheLeftEdgeOrIsLeftOut)
{
    const struct
    {
        const char* name;
        int width, sectionSetting;
        float textWidth;
        Rect expected;
    } cases[] = {
        // "S_Max" at 368; 1.1 label widths left of it the label would lie under "pause".
        { "right of reset and pause", 700, -89, 200.0f, { 124, 5, 240, 18 } },
        { "no room right of them: left out", 690, -89, 200.0f, {} },
        // Reset and pause in the section, "S" left out: "PSR_Min" at 87 is the first number.
        { "at the left edge", 430, -200, 70.0f, { 0, 5, 84, 18 } },
        { "no room at the left edge: left out", 430, -200, 80.0f, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto in = allBarsShown();
        in.width = c.width;
        in.adjustmentSectionWidthSetting = c.sectionSetting;
        in.truePeakTextWidth = [&c] (float) { return c.textWidth; };
        const auto out = GuiContainerLayout::compute (in);

        // An empty expected rectangle marks the cases where the label is left out, so caption and
        // value are both checked for emptiness instead of for a position.
        if (c.expected.isEmpty())
        {
            EXPECT_TRUE (out.truePeakCaption.isEmpty()) << out.truePeakCaption.toString();
            EXPECT_TRUE (out.truePeakValue.isEmpty());
        }
        else
        {
            EXPECT_EQ (out.truePeakCaption, c.expected);
            EXPECT_EQ (out.truePeakValue, c.expected.translated (0, 18));
        }
    }
}

// When a number and a button compete for the same pixels, the button stays and the number is
// dropped. Each rectangle is judged by itself: a bar can keep its place while its number below or
// above it is emptied.
TEST (GuiContainerLayout, TheReportedNarrowLayoutsLeaveOutWhatLiesUnderTheButtons)
{
    // 560 x 330: "file" and "report" stood over the numbers of I and LRA (and S).
    auto in = allBarsShown();
    in.width = 560;
    in.height = 330;
    auto out = GuiContainerLayout::compute (in);

    EXPECT_TRUE (out.fileButtonVisible && out.reportButtonVisible && out.helpButtonVisible && out.listButtonVisible);
    EXPECT_TRUE (out.resetButtonVisible && out.pauseButtonVisible);

    for (const auto* gone : { &out.integratedBar, &out.loudnessRangeBar, &out.shortTermBar })
    {
        EXPECT_TRUE ((*gone)->numeric.isEmpty()) << (*gone)->numeric.toString();
        EXPECT_FALSE ((*gone)->bar.isEmpty()); // the bar itself has room above the buttons
    }

    for (const auto* kept : { &out.momentaryColumn, &out.psrBar, &out.plrBar })
        EXPECT_EQ ((*kept)->numeric.getHeight(), 37);

    EXPECT_EQ (out.shortTermBar->topNumeric, Rect (228, 5, 42, 37));
    EXPECT_TRUE (out.loudnessCaption->isEmpty()); // over "list" and "file"
    EXPECT_EQ (out.psrPlrCaption->getX(), 428);

    // The smallest window of the program, 383 x 280: "S_Max" stood under reset and pause,
    // "PSR" over "file", "PLR" over "report".
    in.width = 383;
    in.height = 280;
    out = GuiContainerLayout::compute (in);

    // The content now ends at 294, so S starts at 51 and PSR at 151. Reset and pause cover 12 to
    // 118, which hits the number over S but not the one over PSR.
    EXPECT_TRUE (out.shortTermBar->topNumeric.isEmpty());
    EXPECT_EQ (out.psrBar->topNumeric, Rect (151, 5, 42, 37));
    EXPECT_TRUE (out.psrBar->numeric.isEmpty());
    EXPECT_TRUE (out.plrBar->numeric.isEmpty());
    EXPECT_FALSE (out.plrBar->bar.isEmpty());
    EXPECT_TRUE (out.integratedBar->bar.isEmpty()); // left of the content's edge
    // Beside "pause" the 60 px label would run from 124 to 184, past "PSR_Min" at 151.
    EXPECT_TRUE (out.truePeakCaption.isEmpty());    // no room between "pause" and "PSR_Min"
    EXPECT_TRUE (out.fileButtonVisible && out.reportButtonVisible);
}

// A button is shown only if its whole rectangle fits, and a row that collides with reset and pause
// loses just the buttons that collide. The widths in the table lie one pixel below a button's
// right edge, and the heights sit on either side of the point where the rows touch.
TEST (GuiContainerLayout, ButtonsThatDoNotFitWholeAreHidden)
{
    const struct
    {
        const char* name;
        int width, height;
        bool banner;
        bool reset, pause, help, list, file, report;
        // The default lets the rows without the drawer's tab omit this last value.
        bool tab = false;
    } cases[] = {
        { "all of them", 300, 455, false, true, true, true, true, true, true },
        { "\"report\" ends at 237", 236, 455, false, true, true, true, true, true, false },
        { "\"file\" ends at 174", 173, 455, false, true, true, true, true, false, false },
        { "\"pause\" ends at 118", 117, 455, false, true, false, true, false, false, false },
        { "nothing", 10, 455, false, false, false, false, false, false, false },
        // The row would stand over reset and pause, or over the banner.
        { "low: help and list under reset and pause", 300, 94, false, true, true, false, false, true, true },
        { "low, with the banner", 300, 120, true, true, true, false, false, true, true },
        { "just high enough", 300, 95, false, true, true, true, true, true, true },
        { "help under the drawer's tab", 300, 137, false, true, true, false, true, true, true, true },
        { "help below the drawer's tab", 300, 138, false, true, true, true, true, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto in = allBarsShown();
        in.adjustmentSectionWidthSetting = -19; // closed: reset and pause stay in the content
        in.width = c.width;
        in.height = c.height;
        in.fileNameBannerVisible = c.banner;
        in.settingsPanelExists = in.settingsTabVisible = c.tab;
        const auto out = GuiContainerLayout::compute (in);

        EXPECT_EQ (out.resetButtonVisible, c.reset);
        EXPECT_EQ (out.pauseButtonVisible, c.pause);
        EXPECT_EQ (out.helpButtonVisible, c.help);
        EXPECT_EQ (out.listButtonVisible, c.list);
        EXPECT_EQ (out.fileButtonVisible, c.file);
        EXPECT_EQ (out.reportButtonVisible, c.report);
    }
}

// What the gap between bars does not supply is added as a margin on both sides of the number, with
// halves rounded up. For 69 px text 21 px are needed and the gap gives 10; the missing 11 become 6
// per side.
TEST (GuiContainerLayout, NumbersKeepAGapOfAThirdOfTheirTextHeight)
{
    const struct
    {
        int barSetting, gap, margin;
    } cases[] = {
        { -42, 8, 0 },   // text 19 px: 6 px needed, the 8 px gap is enough
        { -74, 10, 0 },  // text 33 px: 10 px needed
        { -80, 10, 1 },  // text 36 px: 11 px
        { -154, 10, 6 }, // "Big numbers", text 69 px: 21 px
        { -5, 1, 0 },
    };

    for (const auto& c : cases)
    {
        auto in = allBarsShown();
        in.loudnessBarWidthSetting = c.barSetting;
        const auto out = GuiContainerLayout::compute (in);
        EXPECT_EQ (out.gap, c.gap) << c.barSetting;
        EXPECT_EQ (out.numericSideMargin, c.margin) << c.barSetting;
    }
}

// A display that is switched on but has no room keeps its optional, filled with empty rectangles.
// An empty optional is reserved for displays that are switched off, so callers have to handle the
// two cases separately.
TEST (GuiContainerLayout, MetersWithoutRoomAreLeftOut)
{
    // The table over all but a few rows: no graph height, nothing of the meters is drawn.
    auto in = allBarsShown();
    in.showListViewer = true;
    in.listViewerHeight = 400;
    auto out = GuiContainerLayout::compute (in);

    // The table's top is at 425 - 400 = 25, and 52 px more for numbers and gap puts the graph's
    // bottom at -27, above its top. The height can thus be negative, which is why the check is not
    // for exactly 0.
    EXPECT_LE (out.historyGroup.historyHeight, 0);
    EXPECT_TRUE (out.historyGroup.bounds.isEmpty());
    EXPECT_TRUE (out.truePeakCaption.isEmpty());

    for (const auto* place : { &out.momentaryColumn, &out.shortTermBar, &out.loudnessRangeBar, &out.integratedBar,
                               &out.psrBar, &out.plrBar })
    {
        ASSERT_TRUE (place->has_value());
        EXPECT_TRUE ((*place)->bar.isEmpty());
        EXPECT_TRUE ((*place)->numeric.isEmpty());
        EXPECT_TRUE ((*place)->topNumeric.isEmpty());
    }

    // A window narrower than the block leaves out the bars that would lie left of its edge.
    in = allBarsShown();
    in.width = 400; // PLR at 218, then 50 px per bar: the integrated bar would start at -32
    out = GuiContainerLayout::compute (in);
    EXPECT_TRUE (out.integratedBar->bar.isEmpty());
    EXPECT_TRUE (out.integratedBar->numeric.isEmpty());
    EXPECT_EQ (left (out.loudnessRangeBar), 18);
    EXPECT_FALSE (out.loudnessRangeBar->bar.isEmpty());
    EXPECT_TRUE (out.loudnessCaption->isEmpty());
}

// The two groups change places but keep their inner order: PSR and PLR come first, then I, LRA, S
// and M. The block as a whole covers the same 643 to 935 as before, and each caption stays beside
// its own group.
TEST (GuiContainerLayout, PsrAndPlrFirstMirrorsTheBarBlockAndSwapsTheCaptions)
{
    auto in = allBarsShown();
    in.psrAndPlrFirst = true;
    const auto out = GuiContainerLayout::compute (in);

    EXPECT_EQ (left (out.psrBar), 643);
    EXPECT_EQ (left (out.plrBar), 693);
    EXPECT_EQ (left (out.integratedBar), 743);
    EXPECT_EQ (left (out.loudnessRangeBar), 793);
    EXPECT_EQ (left (out.shortTermBar), 843);
    EXPECT_EQ (left (out.momentaryColumn), 893);
    EXPECT_EQ (out.loudnessCaption->getX(), 943);
    EXPECT_EQ (out.psrPlrCaption->getX(), 600);
    EXPECT_EQ (out.leftGrid.getWidth(), 600);

    // "PSR_Min" comes first now: the label sits left of the PSR bar, but not over the left caption.
    EXPECT_EQ (out.truePeakCaption.getX(), static_cast<int> (600 - 66.0));
}

// Horizontal positions shift by 1400 - 1075 = 325 and bottom-bound ones by 600 - 455 = 145, while
// widths, gaps and margins keep their size. PLR goes from 893 to 1218 and the graph's bottom from
// 373 to 518.
TEST (GuiContainerLayout, AnotherContentSizeMovesTheBlockWithTheRightEdge)
{
    // The interface size scales the content as a whole; the layout sees only the content size,
    // here 1400 x 600 content pixels (the window at 150 % measures 2100 x 900).
    auto in = withoutNumbersOverTheBars (allBarsShown());
    in.width = 1400;
    in.height = 600;
    const auto out = GuiContainerLayout::compute (in);

    EXPECT_EQ (out.adjustmentSection, Rect (1311, 0, 89, 570));
    EXPECT_EQ (out.bottomMargin, 44);
    EXPECT_EQ (out.historyGroup.graphBottom, 518);
    EXPECT_EQ (left (out.plrBar), 1218);
    EXPECT_EQ (left (out.integratedBar), 968);
    EXPECT_EQ (out.loudnessCaption->getX(), 925);
    EXPECT_EQ (*out.psrPlrCaption, Rect (1268, 0, 35, 550));
    EXPECT_EQ (out.helpButton, Rect (18, 542, 50, 25));
    EXPECT_EQ (out.plrBar->numeric.getY(), 570 - 44);
}

// The width settings in this table are negative, and an open section or a bar gets the magnitude
// as its width. The gap follows a fifth of the bar width, rounded down and limited to 10: 42 gives
// 8, 5 gives 1, 4 gives 0 and 60 gives 10.
TEST (GuiContainerLayout, WidthsOfSectionBarsAndChannelColumn)
{
    const struct
    {
        const char* name;
        int sectionSetting, barSetting, channels;
        int section, bar, gap, momentary;
    } cases[] = {
        { "defaults", -89, -42, 1, 89, 42, 8, 42 },
        { "smallest section closes it", -19, -42, 1, 0, 42, 8, 42 },
        { "one more opens it", -20, -42, 1, 20, 42, 8, 42 },
        { "ten channels", -89, -42, 10, 89, 42, 8, 40 },
        { "no channel", -89, -42, 0, 89, 42, 8, 42 },
        { "six channels", -89, -42, 6, 89, 42, 8, 42 },
        { "narrow bars have no gap", -89, -4, 1, 89, 4, 0, 4 },
        { "wide bars cap the gap", -89, -60, 1, 89, 60, 10, 60 },
        { "more channels than pixels", -89, -5, 10, 89, 5, 1, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto in = allBarsShown();
        in.adjustmentSectionWidthSetting = c.sectionSetting;
        in.loudnessBarWidthSetting = c.barSetting;
        in.numberOfChannels = c.channels;
        const auto out = GuiContainerLayout::compute (in);

        EXPECT_EQ (out.adjustmentSection.getWidth(), c.section);
        EXPECT_EQ (out.barWidth, c.bar);
        EXPECT_EQ (out.gap, c.gap);
        EXPECT_EQ (out.momentaryColumnWidth, c.momentary);
        EXPECT_EQ (out.momentaryColumn->bar.getWidth(), c.momentary);
        EXPECT_EQ (out.shortTermBar->bar.getWidth(), c.bar);
        EXPECT_EQ (out.rightGrid.getRight(), 1075 - c.section + 5);
    }
}

// The button row ends at 237, and the content has to be wider than that for it to stay. At 326 the
// content is exactly 237 wide and the buttons move; at 327 it is 238 and they return.
TEST (GuiContainerLayout, ANarrowWindowMovesResetAndPauseIntoTheSection)
{
    auto in = allBarsShown();
    in.width = 326; // 89 + 237: no room left for the button row
    auto out = GuiContainerLayout::compute (in);

    EXPECT_TRUE (out.resetAndPauseInAdjustmentSection);
    EXPECT_FALSE (out.bottomButtonsVisible);
    // E = 89 / 90 units, the section at x 237.
    EXPECT_EQ (out.resetButton, Rect (248, 4, 72, 24));
    EXPECT_EQ (out.pauseButton, Rect (248, 32, 72, 24));

    in.width = 327;
    out = GuiContainerLayout::compute (in);
    EXPECT_FALSE (out.resetAndPauseInAdjustmentSection);
    EXPECT_TRUE (out.bottomButtonsVisible);
    EXPECT_EQ (out.resetButton, Rect (12, 12, 50, 25));

    // A closed section never takes them.
    in.width = 100;
    in.adjustmentSectionWidthSetting = -19;
    EXPECT_FALSE (GuiContainerLayout::compute (in).resetAndPauseInAdjustmentSection);
}

TEST (GuiContainerLayout, HiddenDisplaysAndCaptionsTakeNoRoom)
{
    auto in = allBarsShown();
    in.showMomentaryLoudnessBar = in.momentaryColumnVisible = false;
    in.showLoudnessRangeBar = in.loudnessRangeBarVisible = false;
    auto out = GuiContainerLayout::compute (in);

    EXPECT_FALSE (out.momentaryColumn.has_value());
    EXPECT_FALSE (out.loudnessRangeBar.has_value());
    EXPECT_EQ (left (out.shortTermBar), 793);
    EXPECT_EQ (left (out.integratedBar), 743);
    EXPECT_EQ (out.loudnessCaption->getX(), 700);

    // No loudness history or bar: the loudness caption goes, the grid reaches the bars.
    in = allBarsShown();
    in.showIntegratedLoudnessHistory = in.showLoudnessRangeHistory = in.showShortTermLoudnessHistory = false;
    in.showMomentaryLoudnessHistory = false;
    in.showIntegratedLoudnessBar = in.showLoudnessRangeBar = in.showShortTermLoudnessBar = false;
    in.showMomentaryLoudnessBar = false;
    // The histories, the bars and their visible flags are all cleared here, because the case is
    // about a caption that has nothing left to label.
    in.integratedBarVisible = in.loudnessRangeBarVisible = in.shortTermBarVisible = in.momentaryColumnVisible = false;
    in.maximumShortTermNumericVisible = false;
    out = GuiContainerLayout::compute (in);

    EXPECT_FALSE (out.loudnessCaptionVisible);
    EXPECT_FALSE (out.loudnessCaption.has_value());
    EXPECT_EQ (left (out.psrBar), 843);
    EXPECT_EQ (out.middleGrid.getX(), 835);
    EXPECT_EQ (out.leftGrid.getWidth(), 835);
    EXPECT_EQ (out.historyGroup.bounds.getWidth(), 835);

    // Nothing of PSR or PLR: no PSR/PLR caption, the bars start at the section.
    in = allBarsShown();
    in.showPsrBar = in.showPlrBar = in.psrBarVisible = in.plrBarVisible = false;
    in.minimumPsrNumericVisible = false;
    out = GuiContainerLayout::compute (in);

    EXPECT_FALSE (out.psrPlrCaptionVisible);
    // With its caption gone, the rightmost bar ends at 978, 8 px before the section, instead of at
    // 935. The 43 px gained are the caption's 35 and one gap of 8.
    EXPECT_EQ (left (out.momentaryColumn), 936);
    EXPECT_EQ (out.middleGrid.getRight(), 978);
}

// The graph area is the content height less the 30 px strip and the 52 px for numbers and gap: 100
// - 82 = 18, and 90 - 82 = 8. The two heights lie on either side of the limit, and a collapsed
// caption still has its optional.
TEST (GuiContainerLayout, CaptionsCollapseWhenTheGraphAreaIsTenPixelsOrLess)
{
    auto in = withoutNumbersOverTheBars (allBarsShown());
    in.height = 100; // graph bottom 18: 18 px of graph area
    EXPECT_EQ (GuiContainerLayout::compute (in).loudnessCaption->getHeight(), 50);

    in.height = 90; // graph bottom 8
    const auto out = GuiContainerLayout::compute (in);
    EXPECT_EQ (out.loudnessCaption->getHeight(), 0);
    EXPECT_EQ (out.psrPlrCaption->getHeight(), 0);
}

// The table is in one of three states, and the test steps one Input through them. Later steps
// therefore inherit earlier values, such as the height of 1000 set in the second.
TEST (GuiContainerLayout, ListViewerOpenParkedAndSliding)
{
    auto in = allBarsShown();
    in.showListViewer = true;
    auto out = GuiContainerLayout::compute (in);

    EXPECT_EQ (out.listViewerVisible, std::optional<bool> (true));
    EXPECT_EQ (*out.listViewer, Rect (0, 225, 986, 200));
    EXPECT_TRUE (out.listViewerEdgeVisible);
    EXPECT_EQ (*out.listViewerEdge, Rect (0, 225, 986, 4));
    // The numbers' own height decides the margin while the list is open.
    EXPECT_EQ (out.bottomMargin, 44);
    // The open table's top at 225 takes the part that 425 plays otherwise; the same 44 + 8 = 52 px
    // are kept clear above it.
    EXPECT_EQ (out.historyGroup.graphBottom, 225 - 52);

    // Taller than the content: limited to what there is.
    in.listViewerHeight = 1000;
    out = GuiContainerLayout::compute (in);
    EXPECT_EQ (*out.listViewer, Rect (0, 0, 986, 425));

    // Closed: parked below the content with its height kept.
    in.showListViewer = false;
    // The parked height is read from the current bounds (321), not from the height setting, which
    // is still 1000 at this point.
    in.listViewerBounds = { 0, 100, 986, 321 };
    out = GuiContainerLayout::compute (in);
    EXPECT_EQ (*out.listViewer, Rect (0, 455, 986, 321));
    EXPECT_FALSE (out.listViewerEdgeVisible);

    // Sliding: its bounds are the animator's; the meters keep clear of its top.
    in.showListViewer = true;
    in.listViewerSliding = true;
    in.listViewerBounds = { 0, 300, 986, 200 };
    out = GuiContainerLayout::compute (in);
    // Empty optionals mean that the layout has no say over the table during the slide, so the
    // caller has to leave its bounds and visibility alone. The edge strip is still placed, at the
    // top of the moving bounds.
    EXPECT_FALSE (out.listViewer.has_value());
    EXPECT_FALSE (out.listViewerVisible.has_value());
    EXPECT_EQ (*out.listViewerEdge, Rect (0, 300, 986, 4));
    EXPECT_EQ (out.historyGroup.bounds.getBottom(), 300);
}

// The banner pushes the top-bound items down by its 30 px: the section to 30, reset from 12 to 42,
// the bars from 10 to 40. Horizontal positions are unchanged, and the panel's height depends on
// its own top and the content height, not on the banner.
TEST (GuiContainerLayout, FileNameBannerAndSettingsPanel)
{
    auto in = withoutNumbersOverTheBars (allBarsShown());
    in.fileNameBannerVisible = true;
    in.settingsPanelExists = true;
    in.settingsPanelTop = 80;
    const auto out = GuiContainerLayout::compute (in);

    EXPECT_EQ (out.fileNameBanner, std::optional<Rect> (Rect (0, 0, 1075, 30)));
    EXPECT_EQ (out.adjustmentSection, Rect (986, 30, 89, 395));
    EXPECT_EQ (out.resetButton.getY(), 42);
    EXPECT_EQ (left (out.shortTermBar), 743);
    EXPECT_EQ (out.shortTermBar->bar.getY(), 40);
    EXPECT_EQ (out.historyGroup.graphTop, 40);
    EXPECT_EQ (out.settingsPanelHeight, std::optional<int> (455 - 80 - 61));
}

namespace
{
/** The buttons the layout shows in the content (reset and pause only while they are not in the
    section). */
std::vector<std::pair<const char*, Rect>> shownButtonsOf (const Input& in, const GuiContainerLayout::Result& out)
{
    std::vector<std::pair<const char*, Rect>> buttons;
    const auto add = [&buttons] (bool shown, const char* name, Rect area)
    {
        if (shown)
            buttons.emplace_back (name, area);
    };
    add (out.resetButtonVisible && ! out.resetAndPauseInAdjustmentSection, "reset", out.resetButton);
    add (out.pauseButtonVisible && ! out.resetAndPauseInAdjustmentSection, "pause", out.pauseButton);
    add (out.helpButtonVisible, "help", out.helpButton);
    add (out.listButtonVisible, "list", out.listButton);
    add (out.fileButtonVisible, "file", out.fileButton);
    add (out.reportButtonVisible, "report", out.reportButton);
    // The tab has no rectangle in the Result, so it is built from the Input's panel top and the
    // layout's constants.
    add (in.settingsTabVisible, "settings tab",
         { 0, in.settingsPanelTop, GuiContainerLayout::settingsTabWidth, GuiContainerLayout::settingsTabHeight });
    return buttons;
}

/** Everything of the meters that has a place now: bars, numbers, scale captions, "True Peak". */
std::vector<std::pair<juce::String, Rect>> placedMetersOf (const Input& in, const GuiContainerLayout::Result& out)
{
    std::vector<std::pair<juce::String, Rect>> placed;
    const auto add = [&placed] (const juce::String& name, Rect area)
    {
        // Empty rectangles stand for items that were left out, and they must not take part in the
        // overlap checks.
        if (! area.isEmpty())
            placed.emplace_back (name, area);
    };

    const struct
    {
        const char* name;
        // Refers to the Result passed in rather than copying it, which is fine because the table
        // does not outlive this function.
        const std::optional<GuiContainerLayout::BarPlace>& place;
        bool topNumericShown;
    } bars[] = {
        { "M", out.momentaryColumn, in.maximumMomentaryNumericVisible },
        { "S", out.shortTermBar, in.maximumShortTermNumericVisible },
        { "LRA", out.loudnessRangeBar, false },
        { "I", out.integratedBar, false },
        { "PSR", out.psrBar, in.minimumPsrNumericVisible },
        { "PLR", out.plrBar, false },
    };

    for (const auto& bar : bars)
    {
        if (! bar.place.has_value())
            continue;

        add (juce::String (bar.name) + " bar", bar.place->bar);
        add (juce::String (bar.name) + " number", bar.place->numeric);

        // The layout fills topNumeric even for numbers that are switched off, where it can lie
        // over the bar itself. Without this condition the sweep would report overlaps of things
        // that are not drawn.
        if (bar.topNumericShown)
            add (juce::String (bar.name) + " number over the bar", bar.place->topNumeric);
    }

    for (const auto& [name, caption] :
         { std::pair ("loudness scale", &out.loudnessCaption), std::pair ("PSR scale", &out.psrPlrCaption) })
        if (caption->has_value())
            add (name, **caption);

    if (in.truePeakLabelsVisible)
    {
        add ("True Peak", out.truePeakCaption);
        add ("True Peak value", out.truePeakValue);
    }

    return placed;
}
} // namespace

// Sweeps 23 heights and 179 widths for each variant and tests every layout for collisions, in
// pairs. It catches sizes the tests with fixed numbers do not try, but says nothing about whether
// an item was rightly left out.
TEST (GuiContainerLayout, AtEverySizeNothingOfTheMetersLiesUnderAButtonOrOutsideTheContent)
{
    const auto variant = [] (const char* name, std::function<void (Input&)> change)
    { return std::pair<const char*, std::function<void (Input&)>> (name, std::move (change)); };
    const std::pair<const char*, std::function<void (Input&)>> variants[] = {
        variant ("all bars and numbers", [] (Input&) {}),
        variant ("no numbers over the bars", [] (Input& in) { in = withoutNumbersOverTheBars (in); }),
        variant ("PSR and PLR first", [] (Input& in) { in.psrAndPlrFirst = true; }),
        variant ("M_Max too", [] (Input& in) { in.maximumMomentaryNumericVisible = true; }),
        variant ("section closed", [] (Input& in) { in.adjustmentSectionWidthSetting = -19; }),
        variant ("wide section", [] (Input& in) { in.adjustmentSectionWidthSetting = -200; }),
        variant ("big numbers", [] (Input& in)
                 {
                     in.loudnessBarWidthSetting = -154;
                     in.adjustmentSectionWidthSetting = -19;
                 }),
        variant ("narrow bars", [] (Input& in) { in.loudnessBarWidthSetting = -12; }),
        variant ("file-name banner", [] (Input& in) { in.fileNameBannerVisible = true; }),
        variant ("table open", [] (Input& in) { in.showListViewer = true; }),
        variant ("drawer's tab", [] (Input& in)
                 {
                     in.settingsPanelExists = in.settingsTabVisible = true;
                     in.adjustmentSectionWidthSetting = -19;
                 }),
    };

    // Content sizes down to the smallest window the corner allows at 100 % and at 200 %.
    for (const auto& [name, change] : variants)
    {
        for (int height = 455; height >= 125; height -= 15)
        {
            for (int width = 1075; width >= 5; width -= 6)
            {
                auto in = allBarsShown();
                // The variant is applied before the size is set, so a variant cannot change the
                // size under test, even one that replaces the whole Input.
                change (in);
                in.width = width;
                in.height = height;
                // Parks the table's current bounds just below the content for whatever height is
                // being tested.
                in.listViewerBounds = { 0, height, 1, 200 };
                const auto out = GuiContainerLayout::compute (in);
                SCOPED_TRACE (juce::String (name) + " at " + juce::String (width) + " x " + juce::String (height));

                const auto buttons = shownButtonsOf (in, out);
                // The content ends where the section begins but keeps the full height, so the
                // lower button row inside the bottom strip still counts as inside.
                const Rect content (0, 0, width - out.adjustmentSection.getWidth(), height);

                for (size_t i = 0; i < buttons.size(); ++i)
                {
                    // The drawer's tab is the drawer's own, which the content clips.
                    if (juce::String (buttons[i].first) != "settings tab")
                    {
                        EXPECT_TRUE (content.contains (buttons[i].second)) << buttons[i].first << " leaves the content";
                    }

                    for (size_t j = i + 1; j < buttons.size(); ++j)
                        EXPECT_FALSE (buttons[i].second.intersects (buttons[j].second))
                            << buttons[i].first << " over " << buttons[j].first;
                }

                // Moved buttons are missing from the list above, so they are checked here against
                // the section, which is their container now.
                if (out.resetAndPauseInAdjustmentSection)
                {
                    for (const auto& [shown, button] : { std::pair (out.resetButtonVisible, out.resetButton),
                                                         std::pair (out.pauseButtonVisible, out.pauseButton) })
                    {
                        if (shown)
                        {
                            EXPECT_TRUE (out.adjustmentSection.contains (button)) << button.toString();
                        }
                    }
                }

                const auto meters = placedMetersOf (in, out);

                for (size_t i = 0; i < meters.size(); ++i)
                {
                    const auto& [meter, area] = meters[i];
                    EXPECT_TRUE (content.contains (area)) << meter << " " << area.toString() << " leaves the content";

                    // The drawer's tab may lie over a bar, as the open drawer does.
                    for (const auto& [button, buttonArea] : buttons)
                    {
                        if (! (meter.endsWith (" bar") && juce::String (button) == "settings tab"))
                        {
                            EXPECT_FALSE (area.intersects (buttonArea))
                                << meter << " " << area.toString() << " under " << button;
                        }
                    }

                    for (size_t j = i + 1; j < meters.size(); ++j)
                        EXPECT_FALSE (area.intersects (meters[j].second))
                            << meter << " " << area.toString() << " over " << meters[j].first << " "
                            << meters[j].second.toString();
                }

                // Stops at the first layout that fails. Neighbouring sizes tend to fail in the
                // same way, and the trace already names the variant and size.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}
