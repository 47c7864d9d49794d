#pragma once

/** Which displays the show settings make visible. The true-peak measurement switches off
    everything that needs true peaks (PSR, PLR, the "True Peak" labels) whatever its own flag. */
namespace GuiContainerVisibility
{
struct ShowSettings
{
    bool showMomentaryLoudnessBar = true;
    bool showShortTermLoudnessBar = true;
    bool showLoudnessRangeBar = true;
    bool showIntegratedLoudnessBar = true;
    bool showMaximumMomentaryLoudness = false;
    bool showMaximumShortTermLoudness = true;
    bool showPsrBar = false;
    bool showMinimumPsr = true;
    bool showPlrBar = false;
    bool showTruePeakOverHistory = true;
    bool showPsrHistory = false;
    bool showLoudnessRangeHistory = true;
    bool showMomentaryLoudnessHistory = true;
    bool showShortTermLoudnessHistory = true;
    bool showIntegratedLoudnessHistory = true;
    bool showTruePeak = true;
    bool measureTruePeak = true;
};

struct Visible
{
    /** Momentary bar, multichannel bar and the "M" number. */
    bool momentary = false;
    bool maximumMomentaryNumeric = false;
    /** Short-term bar and the "S" number. */
    bool shortTerm = false;
    bool maximumShortTermNumeric = false;
    bool loudnessRange = false;
    bool integrated = false;
    /** PSR bar and the "PSR" number. */
    bool psr = false;
    bool minimumPsrNumeric = false;
    /** PLR bar and the "PLR" number. */
    bool plr = false;
    bool truePeakHistory = false;
    bool psrHistory = false;
    bool loudnessRangeHistory = false;
    bool momentaryHistory = false;
    bool shortTermHistory = false;
    bool integratedHistory = false;
    /** "True Peak" and the value label below it. */
    bool truePeakLabels = false;

    bool operator== (const Visible& other) const noexcept;
};

Visible compute (const ShowSettings& show) noexcept;
} // namespace GuiContainerVisibility
