/*
 * Lays out the View tab from top to bottom, each group starting a small gap below the previous
 * one. Controls inside a group use coordinates relative to that group, while the groups and the
 * loose rows use those of the tab. Later bounds are read from earlier ones, so the order of the
 * calls matters. The tab's height is never read: a taller layout also needs a larger builtHeight.
 */
#include "settings/ViewTab.h"

#include <array>

namespace Settings
{
namespace
{
constexpr int rowHeight = LabelledTextSlider::rowHeight;
// Vertical space between stacked groups, and below a group's last row.
constexpr int groupGap = 3;
// The two fixed heights below are the top of the last row plus 24 for the row and this margin: 78
// + 24 + 10 = 112 and 198 + 24 + 10 = 232. They do not follow a change of rowHeight, unlike the
// other groups.
constexpr int groupBottomMargin = 10;
constexpr int historyGroupHeight = 112;
constexpr int barsGroupHeight = 232;

/** Left edge of rows of this total width, centred in a group of width g (and moved 10 px left for
    rows led by a label). */
int centredRowX (int groupWidth, int rowWidth)
{
    // Callers subtract the 10 px for labelled rows themselves. Integer division drops the half
    // pixel: (348 - 221) / 2 is 63.
    return (groupWidth - rowWidth) / 2;
}
} // namespace

void ViewTab::resized()
{
    const int w = getWidth();
    // Groups start at x = 3, so this leaves 3 px on either side: 348 at the built width of 354.
    const int g = w - 6;

    barSizeIcon.setBounds (3, 16, 40, 20);
    barSizeSlider.setBounds (43, 6, w - 58, 40);
    barSizeNarrowIcon.setBounds (w - 15, 8, 12, 36);
    loudnessRangeIcon.setBounds (3, 49, 14, 40);
    loudnessRangeSlider.setBounds (17, 49, w - 17, 40);
    sectionWideIcon.setBounds (3, 95, 30, 18);
    sectionNarrowIcon.setBounds (w - 33, 95, 30, 18);
    adjustmentSectionSlider.setBounds (33, 95, w - 66, 18);

    // History graph: buttons at fixed places; the two boxes reach the right edge of "TPeak".
    historyGroup.setBounds (3, adjustmentSectionSlider.getBottom() + groupGap, g, historyGroupHeight);
    historyIntegrated.setBounds (25, 18, 28, rowHeight);
    historyLoudnessRange.setBounds (59, 18, 48, rowHeight);
    historyShortTerm.setBounds (113, 18, 28, rowHeight);
    historyMomentary.setBounds (147, 18, 28, rowHeight);
    historyPsr.setBounds (223, 18, 48, rowHeight);
    historyTruePeak.setBounds (277, 18, 48, rowHeight);
    clockIcon.setBounds (25, 50, 24, 20);
    // Needs the bounds of the clock icon and "TPeak" set above: the box runs from 25 + 24 + 6 = 55
    // to 277 + 48 = 325.
    timeCaptionBox.setBounds (juce::Rectangle<int>::leftTopRightBottom (clockIcon.getRight() + 6, 48,
                                                                        historyTruePeak.getRight(), 48 + rowHeight));
    timeRangeIcon.setBounds (historyMomentary.getRight(), 83, 40, 14);
    timeRangeBox.setBounds (juce::Rectangle<int>::leftTopRightBottom (timeRangeIcon.getRight() + 6, 78,
                                                                      historyTruePeak.getRight(), 78 + rowHeight));

    // Bars and numbers.
    barsGroup.setBounds (3, historyGroup.getBottom() + groupGap, g, barsGroupHeight);
    // At the built width this is 25, which lines these buttons up with the history buttons above.
    const int x0 = centredRowX (g, 298);
    const int xl = centredRowX (g, 246) - 10;
    barIntegrated.setBounds (x0, 18, 28, rowHeight);
    barLoudnessRange.setBounds (x0 + 34, 18, 48, rowHeight);
    barShortTerm.setBounds (x0 + 88, 18, 28, rowHeight);
    barMomentary.setBounds (x0 + 122, 18, 28, rowHeight);
    barPsr.setBounds (x0 + 198, 18, 48, rowHeight);
    barPlr.setBounds (x0 + 252, 18, 48, rowHeight);
    const int toggleWidth = g - x0 - 6;
    truePeakButton.setBounds (x0, 48, toggleWidth, rowHeight);
    truePeakTolerance.place (xl, 78, 140, 100);
    maximumShortTermButton.setBounds (x0, 108, toggleWidth, rowHeight);
    maximumMomentaryButton.setBounds (x0, 138, toggleWidth, rowHeight);
    minimumPsrButton.setBounds (x0, 168, toggleWidth, rowHeight);
    psrAndPlrFirstButton.setBounds (x0, 198, toggleWidth, rowHeight);

    // Target zones: three rows 6 px apart.
    const int xl2 = centredRowX (g, 221) - 10;
    int top = barsGroup.getBottom() + groupGap;

    const std::array<std::pair<juce::GroupComponent*, std::array<LabelledTextSlider*, 3>>, 2> zones { {
        { &integratedGroup, { &integratedUpperTolerance, &integratedTarget, &integratedLowerTolerance } },
        { &shortTermGroup, { &shortTermUpperTolerance, &shortTermTarget, &shortTermLowerTolerance } },
    } };

    for (const auto& [zone, rows] : zones)
    {
        int y = 18;

        for (auto* row : rows)
        {
            row->place (xl2, y, 120, 95);
            y += rowHeight + 6;
        }

        // After three rows y includes one spacing too many, hence the - 6. With rows of 24 px, y
        // ends at 108 and the height is 112.
        zone->setBounds (3, top, g, y - 6 + groupBottomMargin);
        top = zone->getBottom() + groupGap;
    }

    // This row belongs to no group, so it is placed in tab coordinates, and the next group starts
    // from its label.
    relativeScale.place (xl2 - 47, top, 170, 72);

    // PSR and PLR.
    psrPlrGroup.setBounds (3, relativeScale.label.getBottom() + groupGap, g, 0);
    zeroUpIcon.setBounds (12, 18, 12, 25);
    zeroDownIcon.setBounds (g - 24, 18, 12, 25);
    zeroPositionSlider.setBounds (24, 18, g - 48, 25);
    psrPlrScaleIcon.setBounds (12, 49, 12, 25);
    psrPlrScaleSlider.setBounds (24, 49, g - 30, 25);
    // The rows start right at the lower edge of the scale slider, 49 + 25.
    int y = 74;

    for (auto* row : { &psrReference, &plrHigh, &plrMiddle, &plrLow })
    {
        row->place (xl2, y, 120, 95);
        y += rowHeight + 6;
    }

    psrPlrGroup.setSize (g, plrLow.label.getBottom() + groupBottomMargin);

    globalGroup.setBounds (3, psrPlrGroup.getBottom() + groupGap, g, 0);
    interfaceSize.place (xl2, 18, 120, 95);
    globalGroup.setSize (g, interfaceSize.label.getBottom() + groupBottomMargin);

    lockButton.placeInTab (w, globalGroup.getBottom() + groupGap);
}
} // namespace Settings
