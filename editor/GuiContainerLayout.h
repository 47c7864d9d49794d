#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <vector>

/** Where every child of the editor content goes, as a pure function of the content size, the
    settings that shape the arrangement and the current visibility of the displays. Content
    pixels throughout; the editor scales the whole content afterwards.

    Elements whose place is std::optional are only placed when they are shown; a hidden one keeps
    whatever bounds it had and takes no room.

    "True Peak" and the numbers over the bars ("M_Max", "S_Max", "PSR_Min") stand in a row of
    their own above the meters while any of them is shown, so that no bar (nor its maximum line)
    runs through them; the graphs, the scales and the bars then start below that row. When the
    open list viewer leaves the meters no graph height at all, every element of the meter area
    gets empty bounds: nothing of it is drawn outside its area.

    Nothing of the meters is drawn under a shown button or beyond the content's left edge: a bar
    with no room goes with its numbers, a number or scale caption with no room goes alone (empty
    bounds), the others keep their places. Buttons that do not fit whole are hidden. */
namespace GuiContainerLayout
{
using Rect = juce::Rectangle<int>;

/** Fixed measures of the arrangement. */
inline constexpr int freeStripAtBottom = 30;
inline constexpr int fileNameBannerHeight = 30;
inline constexpr int topMargin = 10;
inline constexpr int initialBottomMargin = 32;
inline constexpr int captionWidth = 35;
/** Width of the meters left of the section below which reset and pause move into the section. */
inline constexpr int bottomButtonRowEnd = 237;
/** The adjustment section is open above this width. */
inline constexpr int closedSectionWidth = 19;
inline constexpr int settingsPanelBottomGap = 61;
/** The docked settings panel's top edge; lower while the file-name banner is shown. */
inline constexpr int settingsPanelTop = 50;
inline constexpr int settingsPanelTopBelowBanner = settingsPanelTop + fileNameBannerHeight;
/** The part of the closed drawer's tab that shows at the content's left edge. */
inline constexpr int settingsTabWidth = 27;
inline constexpr int settingsTabHeight = 30;

struct Input
{
    int width = 1075;
    int height = 455;

    bool fileNameBannerVisible = false;
    /** The settings as stored: negative widths. */
    int adjustmentSectionWidthSetting = -89;
    int loudnessBarWidthSetting = -42;

    bool showListViewer = false;
    /** The processor's listViewerHeight. */
    int listViewerHeight = 200;
    /** The component animator is sliding the list viewer in or out. */
    bool listViewerSliding = false;
    /** The list viewer's bounds at this moment (its height is kept while it is parked). */
    Rect listViewerBounds { 0, 455, 1, 200 };
    bool listViewerEdgeExists = true;

    bool psrAndPlrFirst = false;

    // Show settings that decide the two scale captions.
    bool showIntegratedLoudnessHistory = true;
    bool showLoudnessRangeHistory = true;
    bool showShortTermLoudnessHistory = true;
    bool showMomentaryLoudnessHistory = true;
    bool showPsrHistory = false;
    bool showIntegratedLoudnessBar = true;
    bool showLoudnessRangeBar = true;
    bool showShortTermLoudnessBar = true;
    bool showMomentaryLoudnessBar = true;
    bool showPsrBar = false;
    bool showPlrBar = false;

    // Current visibility of the bars and of the numerics over their tops.
    bool psrBarVisible = false;
    bool plrBarVisible = false;
    bool momentaryColumnVisible = true;
    bool shortTermBarVisible = true;
    bool loudnessRangeBarVisible = true;
    bool integratedBarVisible = true;
    bool maximumMomentaryNumericVisible = false;
    bool maximumShortTermNumericVisible = true;
    bool minimumPsrNumericVisible = false;
    /** "True Peak" and its value. */
    bool truePeakLabelsVisible = true;

    /** Number of measured channels (size of the per-channel momentary loudness list). */
    int numberOfChannels = 1;

    bool settingsPanelExists = false;
    int settingsPanelTop = GuiContainerLayout::settingsPanelTop;
    /** The docked drawer's tab stands at the left edge (the settings do not float). */
    bool settingsTabVisible = false;

    /** Pixel width of the text "True Peak" in a font of the given height; the layout makes the
        label 1.2 times as wide. Null: JUCE's default font. */
    std::function<float (float fontHeight)> truePeakTextWidth;
};

/** One bar with the numbers that belong to it. */
struct BarPlace
{
    Rect bar;
    Rect numeric;
    /** "M_Max", "S_Max" or "PSR_Min" over the top of the bar; empty for the others. */
    Rect topNumeric;
};

/** The arguments of LoudnessHistoryGroup::setLayout. */
struct HistoryGroupPlace
{
    int historyHeight = 0;
    int historyWidth = 0;
    int graphBottom = 0;
    int graphTop = 0;
    Rect bounds;
};

struct Result
{
    std::optional<Rect> fileNameBanner;
    Rect adjustmentSection;

    /** Bounds given to the list viewer; none while it slides. */
    std::optional<Rect> listViewer;
    /** Visibility given to the list viewer; none while it slides. */
    std::optional<bool> listViewerVisible;
    /** The closing edge: its place while shown. */
    std::optional<Rect> listViewerEdge;
    bool listViewerEdgeVisible = false;

    Rect resetButton;
    Rect pauseButton;
    bool resetAndPauseInAdjustmentSection = false;
    /** Help, "list", "file" and "report" buttons: in the content rather than hidden with reset and
        pause in the section. */
    bool bottomButtonsVisible = true;
    Rect helpButton;
    Rect listButton;
    Rect fileButton;
    Rect reportButton;
    /** Each button is shown only where it lies whole in its place and over no other button. */
    bool resetButtonVisible = true;
    bool pauseButtonVisible = true;
    bool helpButtonVisible = true;
    bool listButtonVisible = true;
    bool fileButtonVisible = true;
    bool reportButtonVisible = true;
    /** Where the shown buttons of the content lie (not those in the section). */
    std::vector<Rect> shownButtons;

    int bottomMargin = initialBottomMargin;
    /** Height of the row above the meters that holds "True Peak" and the numbers over the bars
        ("M_Max", "S_Max", "PSR_Min"); 0 while none of them is shown. */
    int topNumbersRowHeight = 0;
    /** Bar width, gap, momentary column width, numeric height. */
    int barWidth = 0;
    int gap = 0;
    int momentaryColumnWidth = 0;
    int numericHeight = 0;
    /** Space each number keeps free on both sides inside its box, so that numbers side by side
        stay apart where the gap between the bars is small beside their text. */
    int numericSideMargin = 0;

    bool loudnessCaptionVisible = false;
    bool psrPlrCaptionVisible = false;
    std::optional<Rect> loudnessCaption;
    std::optional<Rect> psrPlrCaption;

    Rect leftGrid;
    Rect middleGrid;
    Rect rightGrid;

    std::optional<BarPlace> momentaryColumn;
    std::optional<BarPlace> shortTermBar;
    std::optional<BarPlace> loudnessRangeBar;
    std::optional<BarPlace> integratedBar;
    std::optional<BarPlace> psrBar;
    std::optional<BarPlace> plrBar;

    int truePeakFontHeight = 15;
    /** Empty when the labels do not fit beside the numbers over the bars. */
    Rect truePeakCaption;
    Rect truePeakValue;

    HistoryGroupPlace historyGroup;
    /** Height of the docked settings panel, when it exists. */
    std::optional<int> settingsPanelHeight;
    /** Every dialog covers the whole content. */
    Rect dialogs;
};

Result compute (const Input& input);
} // namespace GuiContainerLayout
