/*
 * Translates the name of a changed setting into a bit mask of reactions. The tests run from top to
 * bottom and the first match returns, so a name belongs in one branch only and exact names must
 * stand before any prefix that would also match them. A name found nowhere still tells the host,
 * so a setting that the host should not hear about needs a branch of its own.
 */
#include "editor/GuiContainerValueChanges.h"

#include <initializer_list>

namespace GuiContainerValueChanges
{
namespace
{
// Compares whole names, case included: "showpsrbar" does not match "showPsrBar".
bool isOneOf (const juce::String& name, std::initializer_list<const char*> names)
{
    for (const auto* candidate : names)
        if (name == candidate)
            return true;

    return false;
}
} // namespace

unsigned reactionsTo (const juce::String& name)
{
    // These change what is shown and therefore also the space left for the rest: "showPsrBar"
    // gives 4 | 2 | 1 = 7.
    if (isOneOf (name, { "showIntegratedLoudnessHistory", "showLoudnessRangeHistory", "showShortTermLoudnessHistory",
                         "showMomentaryLoudnessHistory", "showPsrHistory", "showTruePeakOverHistory",
                         "showIntegratedLoudnessBar", "showLoudnessRangeBar", "showShortTermLoudnessBar",
                         "showMomentaryLoudnessBar", "showPsrBar", "showPlrBar", "showMaximumShortTermLoudness",
                         "showMaximumMomentaryLoudness", "showMinimumPsr", "showTruePeak", "measureTruePeak" }))
        return visibility | layout | hostDisplay;

    // Here displays only move or change size, so visibility is not decided again.
    if (isOneOf (name, { "loudnessBarWidth", "adjustmentSectionWidth", "psrAndPlrFirst" }))
        return layout | hostDisplay;

    if (name == "timeCaptionMode")
        return endsOfflineResult | hostDisplay;

    // The tolerance moves the limit the label is compared with; the host shows no such value.
    if (name == "truePeakTolerance")
        return truePeakLabelColour;

    if (isOneOf (name, { "truePeakColour", "truePeakOverColour" }))
        return truePeakLabelColour | hostDisplay;

    if (name == "pauseColour")
        return pauseButtonColours | hostDisplay;

    if (name == "helpOnColour")
        return listButtonOnColour | hostDisplay;

    if (name == "helpOffColour")
        return bottomButtonsOffColour | hostDisplay;

    if (name == "backgroundColour")
        return backgroundColour | hostDisplay;

    if (name == "syncGroup")
        return syncColours | hostDisplay;

    if (name == "showFloatingSettingsWindow")
        return dockedSettingsPanel | hostDisplay;

    // The program's own switch is program-wide, not part of the host state.
    if (name == "showFloatingSettingsWindowInStandalone")
        return dockedSettingsPanel;

    if (name == "showListViewer")
        return slideListViewer;

    if (name == "currentPresetIndex")
        return repaint | hostDisplay;

    // The prefix covers names such as "listViewerHeight", but not "showListViewer", which has
    // returned above.
    if (name == "interfaceSizeInPercent" || name == "presetListChanged" || name == "openAudioSettings"
        || name == "showCantSaveDialog"
        || name.startsWith ("listViewer"))
        return none;

    // Also reached by a misspelt name, which therefore goes unnoticed.
    return hostDisplay;
}
} // namespace GuiContainerValueChanges
