#include "editor/GuiContainerLayout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace GuiContainerLayout
{
namespace
{
    constexpr int buttonHeight = 25;
    constexpr int resetX = 12;
    constexpr int resetAndPauseWidth = 50;
    constexpr int resetToPauseGap = 6;
    constexpr int helpButtonX = 18;
    constexpr int helpButtonFromBottom = 58;
    constexpr int bottomButtonGap = 3;
    constexpr int reportButtonWidth = 60;
    constexpr int listViewerEdgeHeight = 4;
    constexpr int captionOverhang = 32;
    constexpr int rightGridExtra = 5;
    constexpr int maximumGap = 10;
    /** The adjustment section is designed 90 units wide. */
    constexpr double sectionUnits = 90.0;
    /** Least free space between two numbers side by side: three tenths of their text height. */
    constexpr int leastNumericGap (int textHeight)
    {
        return (3 * textHeight + 9) / 10;
    }

    bool intersectsAny (Rect area, const std::vector<Rect>& others)
    {
        return std::any_of (others.begin(), others.end(), [area] (Rect other) { return area.intersects (other); });
    }

    /** Where a bar, a number or a caption has room: inside the content's left edge and under no
        shown button. */
    bool hasRoom (Rect area, const std::vector<Rect>& buttons)
    {
        return area.getX() >= 0 && ! intersectsAny (area, buttons);
    }

    void leaveOut (BarPlace& place)
    {
        place.bar = place.bar.withSize (0, 0);
        place.numeric = place.numeric.withSize (0, 0);
        place.topNumeric = place.topNumeric.withSize (0, 0);
    }

    float defaultTruePeakTextWidth (float fontHeight)
    {
        return juce::Font (fontHeight).getStringWidthFloat ("True Peak");
    }

    /** Places the bars from right to left: each shown element moves the cursor left by its width
        plus the gap and is put at the cursor. */
    class BarCursor
    {
    public:
        BarCursor (int startX, int barTop, int graphHeight, int numericTopY, int topNumbersY, int numericBoxHeight,
                   int gapWidth)
            : x (startX),
              top (barTop),
              height (graphHeight),
              numericTop (numericTopY),
              topNumbersTop (topNumbersY),
              numericHeight (numericBoxHeight),
              gap (gapWidth)
        {
        }

        BarPlace place (int barWidth, bool withTopNumeric)
        {
            x -= barWidth + gap;
            BarPlace p;
            p.bar = { x, top, barWidth, height };
            p.numeric = { x, numericTop, barWidth, numericHeight };

            if (withTopNumeric)
                p.topNumeric = { x, topNumbersTop, barWidth, numericHeight };

            return p;
        }

    private:
        int x, top, height, numericTop, topNumbersTop, numericHeight, gap;
    };
} // namespace

Result compute (const Input& in)
{
    Result out;
    const int width = in.width;
    const int height = in.height;

    // Nothing is placed in the strip at the bottom.
    Rect r (0, 0, width, height);
    r.removeFromBottom (freeStripAtBottom);

    if (in.fileNameBannerVisible)
        out.fileNameBanner = r.removeFromTop (fileNameBannerHeight);

    // The section is closed at the smallest stored width.
    const int requestedSection = -in.adjustmentSectionWidthSetting;
    const int sectionWidth = requestedSection > closedSectionWidth ? requestedSection : 0;
    out.adjustmentSection = r.removeFromRight (sectionWidth);

    // While the list viewer slides, the animator owns its bounds; the meters keep clear of it.
    if (in.listViewerSliding)
    {
        r.removeFromBottom (std::max (height - in.listViewerBounds.getY() - freeStripAtBottom, 0));
    }
    else if (in.showListViewer)
    {
        out.listViewerVisible = true;
        out.listViewer = r.removeFromBottom (std::min (in.listViewerHeight, height));
    }
    else
    {
        // Parked just below the content, ready to slide in.
        out.listViewerVisible = false;
        out.listViewer = Rect (0, height, r.getWidth(), in.listViewerBounds.getHeight());
    }

    if (in.listViewerEdgeExists)
    {
        out.listViewerEdgeVisible = in.showListViewer;

        if (in.showListViewer)
            out.listViewerEdge = out.listViewer.value_or (in.listViewerBounds).withHeight (listViewerEdgeHeight);
    }

    // Reset and pause move into the section when it leaves less than the button row for the meters.
    if (sectionWidth == 0 || sectionWidth + bottomButtonRowEnd < width)
    {
        out.resetButton = { resetX, r.getY() + 12, resetAndPauseWidth, buttonHeight };
        out.pauseButton = { out.resetButton.getRight() + resetToPauseGap, out.resetButton.getY(), resetAndPauseWidth,
                            buttonHeight };
        out.resetAndPauseInAdjustmentSection = false;
        out.bottomButtonsVisible = true;
    }
    else
    {
        const double sectionUnit = out.adjustmentSection.getWidth() / sectionUnits;
        const auto unit = [sectionUnit] (double units) { return static_cast<int> (units * sectionUnit); };
        out.resetButton = { static_cast<int> (out.adjustmentSection.getX() + 12.0 * sectionUnit), r.getY() + unit (5.0),
                            unit (73.0), unit (25.0) };
        out.pauseButton = out.resetButton.withY (out.resetButton.getBottom() + unit (5.0));
        out.resetAndPauseInAdjustmentSection = true;
        out.bottomButtonsVisible = false;
    }

    // The help, list, file and report buttons: always placed, also while hidden.
    out.helpButton = { helpButtonX, height - helpButtonFromBottom, resetAndPauseWidth, buttonHeight };
    out.listButton = { out.helpButton.getRight() + bottomButtonGap, out.helpButton.getY(), resetAndPauseWidth,
                       buttonHeight };
    out.fileButton = { out.listButton.getRight() + bottomButtonGap, out.helpButton.getY(), resetAndPauseWidth,
                       buttonHeight };
    out.reportButton = { out.fileButton.getRight() + bottomButtonGap, out.helpButton.getY(), reportButtonWidth,
                         buttonHeight };

    // A button is shown whole or not at all: reset and pause within their place, the row below
    // within the content left of the section and clear of the banner, of reset and pause and of
    // the drawer's tab.
    std::vector<Rect> shownButtons;
    std::optional<Rect> settingsTab;
    {
        const Rect resetAndPausePlace =
            out.resetAndPauseInAdjustmentSection ? out.adjustmentSection : Rect (0, 0, width - sectionWidth, height);
        out.resetButtonVisible = resetAndPausePlace.contains (out.resetButton);
        out.pauseButtonVisible = resetAndPausePlace.contains (out.pauseButton);

        for (const auto& [shown, button] : { std::pair (out.resetButtonVisible, out.resetButton),
                                             std::pair (out.pauseButtonVisible, out.pauseButton) })
            if (shown && ! out.resetAndPauseInAdjustmentSection)
                shownButtons.push_back (button);

        // The closed drawer's tab is a button at the left edge too. Like the open drawer it lies
        // over the graphs and the bars, but no text may stand under it.
        if (in.settingsTabVisible)
        {
            settingsTab = Rect (0, in.settingsPanelTop, settingsTabWidth, settingsTabHeight);
            shownButtons.push_back (*settingsTab);
        }

        std::vector<Rect> taken = shownButtons;

        if (out.fileNameBanner.has_value())
            taken.push_back (*out.fileNameBanner);

        const Rect rowPlace (0, 0, width - sectionWidth, height);

        for (const auto& [shown, button] :
             { std::pair (&out.helpButtonVisible, out.helpButton), std::pair (&out.listButtonVisible, out.listButton),
               std::pair (&out.fileButtonVisible, out.fileButton),
               std::pair (&out.reportButtonVisible, out.reportButton) })
        {
            *shown = out.bottomButtonsVisible && rowPlace.contains (button) && ! intersectsAny (button, taken);

            if (*shown)
                shownButtons.push_back (button);
        }
    }

    // Every channel bar of the momentary column gets the same whole width.
    const int barWidth = -in.loudnessBarWidthSetting;
    const int numberOfChannels = in.numberOfChannels;
    const int momentaryColumnWidth =
        numberOfChannels <= 0
            ? barWidth
            : std::max (static_cast<int> (std::floor (static_cast<double> (barWidth) / numberOfChannels + 0.5)), 1)
                  * numberOfChannels;
    const int gap = std::min (barWidth / 5, maximumGap);
    const int numericHeight = static_cast<int> (barWidth * 0.9);
    out.bottomMargin = std::max (static_cast<int> (numericHeight * 1.2), r.getBottom() - out.helpButton.getY() + 11);
    const int graphBottom = r.getBottom() - static_cast<int> (out.bottomMargin * 1.2);
    const int numericTop = r.getBottom() - out.bottomMargin;

    // The numbers over the bars stand in a row of their own, so that no bar runs through them.
    const int truePeakFontHeight = std::max (numericHeight / 2, 15);
    const bool maximumMomentaryShown = in.maximumMomentaryNumericVisible && in.momentaryColumnVisible;
    const bool maximumShortTermShown = in.maximumShortTermNumericVisible && in.shortTermBarVisible;
    const bool minimumPsrShown = in.minimumPsrNumericVisible && in.psrBarVisible;
    const bool anyTopNumeric = maximumMomentaryShown || maximumShortTermShown || minimumPsrShown;
    out.topNumbersRowHeight =
        std::max (anyTopNumeric ? numericHeight : 0, in.truePeakLabelsVisible ? 2 * truePeakFontHeight : 0);
    const int topNumbersTop = r.getY() + topMargin / 2;
    const int meterTop = r.getY() + out.topNumbersRowHeight;
    const int graphHeight = graphBottom - topMargin - meterTop;
    const int barTop = meterTop + topMargin;
    // An open list viewer can leave the meters no room at all.
    const bool metersFit = graphHeight > 0;

    out.barWidth = barWidth;
    out.gap = gap;
    out.momentaryColumnWidth = momentaryColumnWidth;
    out.numericHeight = numericHeight;
    // The number is written in the upper half of its box, as high as that half.
    const int numericTextHeight = numericHeight - numericHeight / 2;
    out.numericSideMargin = std::max (leastNumericGap (numericTextHeight) - gap + 1, 0) / 2;

    out.loudnessCaptionVisible = in.showIntegratedLoudnessHistory || in.showLoudnessRangeHistory
                                 || in.showShortTermLoudnessHistory || in.showMomentaryLoudnessHistory
                                 || in.showIntegratedLoudnessBar || in.showLoudnessRangeBar
                                 || in.showShortTermLoudnessBar || in.showMomentaryLoudnessBar;
    out.psrPlrCaptionVisible = in.showPsrHistory || in.showPsrBar || in.showPlrBar;

    const bool rightCaptionVisible = in.psrAndPlrFirst ? out.loudnessCaptionVisible : out.psrPlrCaptionVisible;
    const bool leftCaptionVisible = in.psrAndPlrFirst ? out.psrPlrCaptionVisible : out.loudnessCaptionVisible;
    std::optional<Rect>& rightCaption = in.psrAndPlrFirst ? out.loudnessCaption : out.psrPlrCaption;
    std::optional<Rect>& leftCaption = in.psrAndPlrFirst ? out.psrPlrCaption : out.loudnessCaption;

    // Left edge of the bar block.
    const int rightCaptionRoom = rightCaptionVisible ? gap + captionWidth : 0;
    int barBlockLeft = width - sectionWidth - rightCaptionRoom;

    for (const bool barVisible :
         { in.psrBarVisible, in.plrBarVisible, in.shortTermBarVisible, in.loudnessRangeBarVisible, in.integratedBarVisible })
        if (barVisible)
            barBlockLeft -= barWidth + gap;

    if (in.momentaryColumnVisible)
        barBlockLeft -= momentaryColumnWidth + gap;

    // Grids and captions.
    out.rightGrid = { width - sectionWidth - gap, barTop, gap + rightGridExtra, graphHeight };
    int middleGridRight = out.rightGrid.getX();
    const int captionHeight = graphBottom - meterTop > 10 ? graphBottom - meterTop + captionOverhang : 0;

    if (rightCaptionVisible)
    {
        rightCaption = Rect (out.rightGrid.getX() - captionWidth, meterTop, captionWidth, captionHeight);
        middleGridRight = rightCaption->getX();
    }

    out.middleGrid = { barBlockLeft - gap, barTop, middleGridRight - (barBlockLeft - gap), graphHeight };
    int historyWidth = barBlockLeft - gap;

    if (leftCaptionVisible)
    {
        leftCaption = Rect (barBlockLeft - gap - captionWidth, meterTop, captionWidth, captionHeight);
        historyWidth = leftCaption->getX();
    }

    out.leftGrid = { 0, barTop, historyWidth, graphHeight };

    // The bars, right to left; a hidden one takes no room.
    BarCursor cursor (width - sectionWidth - rightCaptionRoom, barTop, graphHeight, numericTop, topNumbersTop,
                      numericHeight, gap);
    const auto placePsrAndPlr = [&]
    {
        if (in.plrBarVisible)
            out.plrBar = cursor.place (barWidth, false);
        if (in.psrBarVisible)
            out.psrBar = cursor.place (barWidth, true);
    };

    if (! in.psrAndPlrFirst)
        placePsrAndPlr();
    if (in.momentaryColumnVisible)
        out.momentaryColumn = cursor.place (momentaryColumnWidth, true);
    if (in.shortTermBarVisible)
        out.shortTermBar = cursor.place (barWidth, true);
    if (in.loudnessRangeBarVisible)
        out.loudnessRangeBar = cursor.place (barWidth, false);
    if (in.integratedBarVisible)
        out.integratedBar = cursor.place (barWidth, false);
    if (in.psrAndPlrFirst)
        placePsrAndPlr();

    // What would lie left of the content's edge or under a shown button is left out: a bar with
    // its numbers, a number or a caption on its own. The drawer's tab lies over the bars as the
    // open drawer does; only their numbers keep out of it.
    std::vector<Rect> buttonsOverBars;
    std::copy_if (shownButtons.begin(), shownButtons.end(), std::back_inserter (buttonsOverBars),
                  [&settingsTab] (Rect button) { return button != settingsTab; });

    for (const auto& [place, topNumericShown] :
         { std::pair (&out.momentaryColumn, maximumMomentaryShown),
           std::pair (&out.shortTermBar, maximumShortTermShown), std::pair (&out.loudnessRangeBar, false),
           std::pair (&out.integratedBar, false), std::pair (&out.psrBar, minimumPsrShown),
           std::pair (&out.plrBar, false) })
    {
        if (! place->has_value())
            continue;

        auto& p = **place;

        if (! hasRoom (p.bar, buttonsOverBars))
        {
            leaveOut (p);
            continue;
        }

        if (! hasRoom (p.numeric, shownButtons))
            p.numeric = p.numeric.withSize (0, 0);
        if (topNumericShown && ! hasRoom (p.topNumeric, shownButtons))
            p.topNumeric = p.topNumeric.withSize (0, 0);
    }

    for (auto* caption : { &out.loudnessCaption, &out.psrPlrCaption })
        if (caption->has_value() && ! hasRoom (**caption, shownButtons))
            **caption = (*caption)->withSize (0, 0);

    // "True Peak" sits left of the first shown number over the bars, or of the far caption.
    const float textWidth = in.truePeakTextWidth ? in.truePeakTextWidth (static_cast<float> (truePeakFontHeight))
                                                 : defaultTruePeakTextWidth (static_cast<float> (truePeakFontHeight));
    const int truePeakBoxWidth = static_cast<int> (1.2f * textWidth);
    out.truePeakFontHeight = truePeakFontHeight;

    const auto topNumericX = [] (bool visible, const std::optional<BarPlace>& place) -> std::optional<int>
    {
        if (visible && place.has_value() && ! place->topNumeric.isEmpty())
            return place->bar.getX();
        return std::nullopt;
    };
    const auto captionX = [] (bool visible, const std::optional<Rect>& place) -> std::optional<int>
    {
        if (visible && place.has_value())
            return place->getX();
        return std::nullopt;
    };

    const std::optional<int> candidates[] = {
        in.psrAndPlrFirst ? topNumericX (in.minimumPsrNumericVisible, out.psrBar)
                          : topNumericX (in.maximumShortTermNumericVisible, out.shortTermBar),
        in.psrAndPlrFirst ? topNumericX (in.maximumShortTermNumericVisible, out.shortTermBar)
                          : topNumericX (in.maximumMomentaryNumericVisible, out.momentaryColumn),
        in.psrAndPlrFirst ? topNumericX (in.maximumMomentaryNumericVisible, out.momentaryColumn)
                          : topNumericX (in.minimumPsrNumericVisible, out.psrBar),
        in.psrAndPlrFirst ? captionX (out.loudnessCaptionVisible, out.loudnessCaption)
                          : captionX (out.psrPlrCaptionVisible, out.psrPlrCaption),
    };

    int truePeakRight = width - sectionWidth;

    for (const auto& candidate : candidates)
    {
        if (candidate.has_value())
        {
            truePeakRight = *candidate;
            break;
        }
    }

    // The first number to its right, which the label must end before.
    const int truePeakLimit = truePeakRight;

    if (leftCaptionVisible && leftCaption.has_value() && truePeakRight - truePeakBoxWidth < leftCaption->getRight())
        truePeakRight = leftCaption->getX();

    int truePeakX = static_cast<int> (truePeakRight - 1.1 * truePeakBoxWidth);
    const Rect truePeakRows (truePeakX, topNumbersTop, truePeakBoxWidth, 2 * truePeakFontHeight);

    // Where that lies left of the content or under reset and pause, the label starts at the
    // content's edge or right of the buttons if it still ends before the number; otherwise it is
    // left out.
    if (! hasRoom (truePeakRows, shownButtons))
    {
        int start = 0;

        for (const auto& button : shownButtons)
            if (button.getY() < truePeakRows.getBottom() && truePeakRows.getY() < button.getBottom())
                start = std::max (start, button.getRight() + resetToPauseGap);

        const auto moved = truePeakRows.withX (start);
        const bool overLeftCaption = leftCaptionVisible && leftCaption.has_value() && moved.intersects (*leftCaption);
        truePeakX = start + truePeakBoxWidth <= truePeakLimit && hasRoom (moved, shownButtons) && ! overLeftCaption
                        ? start
                        : -1;
    }

    if (truePeakX >= 0 && metersFit)
    {
        out.truePeakCaption = { truePeakX, topNumbersTop, truePeakBoxWidth, truePeakFontHeight };
        out.truePeakValue = out.truePeakCaption.withY (topNumbersTop + truePeakFontHeight);
    }
    else
    {
        out.truePeakCaption = Rect (0, topNumbersTop, 0, 0);
        out.truePeakValue = Rect (0, topNumbersTop + truePeakFontHeight, 0, 0);
    }

    // The group fills the area left of the left caption down to the bottom of r.
    out.historyGroup.historyHeight = graphHeight;
    out.historyGroup.historyWidth = historyWidth;
    out.historyGroup.graphBottom = graphBottom;
    out.historyGroup.graphTop = barTop;
    out.historyGroup.bounds = { 0, barTop, std::max (historyWidth, 0), r.getBottom() - barTop };

    // The time captions below the graphs leave out those that would lie under a shown button.
    out.shownButtons = shownButtons;

    if (! metersFit)
    {
        // Nothing of the meters may be drawn outside their area.
        out.historyGroup.bounds = out.historyGroup.bounds.withSize (0, 0);

        for (auto* place : { &out.momentaryColumn, &out.shortTermBar, &out.loudnessRangeBar, &out.integratedBar,
                             &out.psrBar, &out.plrBar })
        {
            if (place->has_value())
            {
                auto& p = **place;
                p.bar = p.bar.withSize (0, 0);
                p.numeric = p.numeric.withSize (0, 0);
                p.topNumeric = p.topNumeric.withSize (0, 0);
            }
        }
    }

    if (in.settingsPanelExists)
        out.settingsPanelHeight = height - in.settingsPanelTop - settingsPanelBottomGap;

    out.dialogs = { 0, 0, width, height };
    return out;
}
} // namespace GuiContainerLayout
