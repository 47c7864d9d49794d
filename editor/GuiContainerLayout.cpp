#include "editor/GuiContainerLayout.h"

#include <algorithm>
#include <cmath>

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

    float defaultTruePeakTextWidth (float fontHeight)
    {
        return juce::Font (fontHeight).getStringWidthFloat ("True Peak");
    }

    /** Places the bars from right to left: each shown element moves the cursor left by its width
        plus the gap and is put at the cursor. */
    class BarCursor
    {
    public:
        BarCursor (int startX, int barTop, int graphHeight, int numericTop, int numericHeight, int gapWidth)
            : x (startX), top (barTop), height (graphHeight), nt (numericTop), nh (numericHeight), g (gapWidth)
        {
        }

        BarPlace place (int barWidth, bool withTopNumeric)
        {
            x -= barWidth + g;
            BarPlace p;
            p.bar = { x, top, barWidth, height };
            p.numeric = { x, nt, barWidth, nh };

            if (withTopNumeric)
                p.topNumeric = { x, top, barWidth, nh };

            return p;
        }

    private:
        int x, top, height, nt, nh, g;
    };
} // namespace

Result compute (const Input& in)
{
    Result out;
    const int W = in.width;
    const int H = in.height;

    // Nothing is placed in the strip at the bottom.
    Rect r (0, 0, W, H);
    r.removeFromBottom (freeStripAtBottom);

    if (in.fileNameBannerVisible)
        out.fileNameBanner = r.removeFromTop (fileNameBannerHeight);

    // The section is closed at the smallest stored width.
    const int requestedSection = -in.adjustmentSectionWidthSetting;
    const int S = requestedSection > closedSectionWidth ? requestedSection : 0;
    out.adjustmentSection = r.removeFromRight (S);

    // While the list viewer slides, the animator owns its bounds; the meters keep clear of it.
    if (in.listViewerSliding)
    {
        r.removeFromBottom (std::max (H - in.listViewerBounds.getY() - freeStripAtBottom, 0));
    }
    else if (in.showListViewer)
    {
        out.listViewerVisible = true;
        out.listViewer = r.removeFromBottom (std::min (in.listViewerHeight, H));
    }
    else
    {
        // Parked just below the content, ready to slide in.
        out.listViewerVisible = false;
        out.listViewer = Rect (0, H, r.getWidth(), in.listViewerBounds.getHeight());
    }

    if (in.listViewerEdgeExists)
    {
        out.listViewerEdgeVisible = in.showListViewer;

        if (in.showListViewer)
            out.listViewerEdge = out.listViewer.value_or (in.listViewerBounds).withHeight (listViewerEdgeHeight);
    }

    // Reset and pause move into the section when it leaves less than the button row for the meters.
    if (S == 0 || S + bottomButtonRowEnd < W)
    {
        out.resetButton = { resetX, r.getY() + 12, resetAndPauseWidth, buttonHeight };
        out.pauseButton = { out.resetButton.getRight() + resetToPauseGap, out.resetButton.getY(), resetAndPauseWidth,
                            buttonHeight };
        out.resetAndPauseInAdjustmentSection = false;
        out.bottomButtonsVisible = true;
    }
    else
    {
        const double E = out.adjustmentSection.getWidth() / sectionUnits;
        const auto unit = [E] (double units) { return static_cast<int> (units * E); };
        out.resetButton = { static_cast<int> (out.adjustmentSection.getX() + 12.0 * E), r.getY() + unit (5.0), unit (73.0),
                            unit (25.0) };
        out.pauseButton = out.resetButton.withY (out.resetButton.getBottom() + unit (5.0));
        out.resetAndPauseInAdjustmentSection = true;
        out.bottomButtonsVisible = false;
    }

    // Always placed, also while hidden.
    out.helpButton = { helpButtonX, H - helpButtonFromBottom, resetAndPauseWidth, buttonHeight };
    out.listButton = { out.helpButton.getRight() + bottomButtonGap, out.helpButton.getY(), resetAndPauseWidth, buttonHeight };
    out.fileButton = { out.listButton.getRight() + bottomButtonGap, out.helpButton.getY(), resetAndPauseWidth, buttonHeight };
    out.reportButton = { out.fileButton.getRight() + bottomButtonGap, out.helpButton.getY(), reportButtonWidth, buttonHeight };

    // Every channel bar of the momentary column gets the same whole width.
    const int b = -in.loudnessBarWidthSetting;
    const int n = in.numberOfChannels;
    const int m = n <= 0 ? b
                         : std::max (static_cast<int> (std::floor (static_cast<double> (b) / n + 0.5)), 1) * n;
    const int g = std::min (b / 5, maximumGap);
    const int nh = static_cast<int> (b * 0.9);
    out.bottomMargin = std::max (static_cast<int> (nh * 1.2), r.getBottom() - out.helpButton.getY() + 11);
    const int gb = r.getBottom() - static_cast<int> (out.bottomMargin * 1.2);
    const int gh = gb - topMargin - r.getY();
    const int nt = r.getBottom() - out.bottomMargin;
    const int barTop = r.getY() + topMargin;

    out.barWidth = b;
    out.gap = g;
    out.momentaryColumnWidth = m;
    out.numericHeight = nh;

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
    const int rightCaptionRoom = rightCaptionVisible ? g + captionWidth : 0;
    int xl = W - S - rightCaptionRoom;

    for (const bool barVisible :
         { in.psrBarVisible, in.plrBarVisible, in.shortTermBarVisible, in.loudnessRangeBarVisible, in.integratedBarVisible })
        if (barVisible)
            xl -= b + g;

    if (in.momentaryColumnVisible)
        xl -= m + g;

    // 11 to 16: grids and captions.
    out.rightGrid = { W - S - g, barTop, g + rightGridExtra, gh };
    int xr = out.rightGrid.getX();
    const int captionHeight = gb - r.getY() > 10 ? gb - r.getY() + captionOverhang : 0;

    if (rightCaptionVisible)
    {
        rightCaption = Rect (out.rightGrid.getX() - captionWidth, r.getY(), captionWidth, captionHeight);
        xr = rightCaption->getX();
    }

    out.middleGrid = { xl - g, barTop, xr - (xl - g), gh };
    int xm = xl - g;

    if (leftCaptionVisible)
    {
        leftCaption = Rect (xl - g - captionWidth, r.getY(), captionWidth, captionHeight);
        xm = leftCaption->getX();
    }

    out.leftGrid = { 0, barTop, xm, gh };

    // Right to left; a hidden element takes no room.
    BarCursor cursor (W - S - rightCaptionRoom, barTop, gh, nt, nh, g);
    const auto placePsrAndPlr = [&]
    {
        if (in.plrBarVisible)
            out.plrBar = cursor.place (b, false);
        if (in.psrBarVisible)
            out.psrBar = cursor.place (b, true);
    };

    if (! in.psrAndPlrFirst)
        placePsrAndPlr();
    if (in.momentaryColumnVisible)
        out.momentaryColumn = cursor.place (m, true);
    if (in.shortTermBarVisible)
        out.shortTermBar = cursor.place (b, true);
    if (in.loudnessRangeBarVisible)
        out.loudnessRangeBar = cursor.place (b, false);
    if (in.integratedBarVisible)
        out.integratedBar = cursor.place (b, false);
    if (in.psrAndPlrFirst)
        placePsrAndPlr();

    // "True Peak" sits left of the first shown number over the bars, or of the far caption.
    const int fh = std::max (nh / 2, 15);
    const float textWidth = in.truePeakTextWidth ? in.truePeakTextWidth (static_cast<float> (fh))
                                                 : defaultTruePeakTextWidth (static_cast<float> (fh));
    const int tw = static_cast<int> (1.2f * textWidth);
    out.truePeakFontHeight = fh;

    const auto topNumericX = [] (bool visible, const std::optional<BarPlace>& place) -> std::optional<int>
    {
        if (visible && place.has_value())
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

    int xt = W - S;

    for (const auto& candidate : candidates)
    {
        if (candidate.has_value())
        {
            xt = *candidate;
            break;
        }
    }

    if (leftCaptionVisible && leftCaption.has_value() && xt - tw < leftCaption->getRight())
        xt = leftCaption->getX();

    out.truePeakCaption = { static_cast<int> (xt - 1.1 * tw), barTop, tw, fh };
    out.truePeakValue = out.truePeakCaption.withY (barTop + fh);

    // The group fills the area left of the left caption down to the bottom of r.
    out.historyGroup.historyHeight = gh;
    out.historyGroup.historyWidth = xm;
    out.historyGroup.graphBottom = gb;
    out.historyGroup.graphTop = barTop;
    out.historyGroup.bounds = { 0, barTop, std::max (xm, 0), r.getHeight() - topMargin };

    if (in.settingsPanelExists)
        out.settingsPanelHeight = H - in.settingsPanelTop - settingsPanelBottomGap;

    out.dialogs = { 0, 0, W, H };
    return out;
}
} // namespace GuiContainerLayout
