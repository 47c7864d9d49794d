/*
 * Derives the visible flags from the show settings and compares two such results, so that a caller
 * can tell whether anything changed. The result depends on the settings passed in and nothing
 * else. A new field of Visible has to be added to both functions: left out of compute it stays
 * false, left out of the comparison its changes go undetected.
 */
#include "editor/GuiContainerVisibility.h"

namespace GuiContainerVisibility
{
bool Visible::operator== (const Visible& o) const noexcept
{
    return momentary == o.momentary && maximumMomentaryNumeric == o.maximumMomentaryNumeric && shortTerm == o.shortTerm
           && maximumShortTermNumeric == o.maximumShortTermNumeric && loudnessRange == o.loudnessRange
           && integrated == o.integrated && psr == o.psr && minimumPsrNumeric == o.minimumPsrNumeric && plr == o.plr
           && truePeakHistory == o.truePeakHistory && psrHistory == o.psrHistory
           && loudnessRangeHistory == o.loudnessRangeHistory && momentaryHistory == o.momentaryHistory
           && shortTermHistory == o.shortTermHistory && integratedHistory == o.integratedHistory
           && truePeakLabels == o.truePeakLabels;
}

// With the default settings, switching measureTruePeak off changes truePeakLabels alone, since the
// PSR and PLR displays are off by default.
Visible compute (const ShowSettings& s) noexcept
{
    Visible v;
    v.momentary = s.showMomentaryLoudnessBar;
    // The number needs its bar: showMaximumMomentaryLoudness = true with the momentary bar off
    // gives false.
    v.maximumMomentaryNumeric = s.showMaximumMomentaryLoudness && s.showMomentaryLoudnessBar;
    v.shortTerm = s.showShortTermLoudnessBar;
    v.maximumShortTermNumeric = s.showMaximumShortTermLoudness && s.showShortTermLoudnessBar;
    v.loudnessRange = s.showLoudnessRangeBar;
    v.integrated = s.showIntegratedLoudnessBar;
    v.psr = s.showPsrBar && s.measureTruePeak;
    // Repeats both conditions of psr, so the minimum cannot appear without the PSR bar.
    v.minimumPsrNumeric = s.showPsrBar && s.showMinimumPsr && s.measureTruePeak;
    v.plr = s.showPlrBar && s.measureTruePeak;
    v.truePeakHistory = s.showTruePeakOverHistory;
    v.psrHistory = s.showPsrHistory && s.measureTruePeak;
    v.loudnessRangeHistory = s.showLoudnessRangeHistory;
    v.momentaryHistory = s.showMomentaryLoudnessHistory;
    v.shortTermHistory = s.showShortTermLoudnessHistory;
    v.integratedHistory = s.showIntegratedLoudnessHistory;
    v.truePeakLabels = s.showTruePeak && s.measureTruePeak;
    return v;
}
} // namespace GuiContainerVisibility
