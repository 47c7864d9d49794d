#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The bundle of shared juce::Value objects through which the editor hands every setting that
    the settings panel shows or edits to the panel's controls.

    Copying a juce::Value shares its value source, so every copy of the bundle (the docked panel's,
    the floating window's) and every Value referred to one of its members edits the same setting;
    a change from any side notifies the listeners of every Value on that source. A copy carries no
    listeners: they belong to the Value objects on which they were registered.

    Each member is named after the "OrvelonState" attribute or settings-file key it mirrors, and
    declares that name where it is declared, so the bundle is one list: SettingsValueLinks joins
    it to the processor's attribute table by these names. Types held (once linked): ints, bools,
    doubles and colour texts as juce::Colour::toString writes them; psrAndPlrScale in tenths, as the
    processor holds it; oversamplingExponent as a combo-box id (exponent 0 as -1); syncGroup as a
    combo-box id (-1 off, 1 ... 32). Members that mirror no setting: maxTruePeakError (dB) and
    sampleRate (Hz), read only; adjustmentTargetUnit (" LUFS" or " dB(TP)"); currentPresetIndex,
    numberOfPresets and presetListChanged (the processor's preset state); and the requests
    showSavePresetDialog, showDeletePresetDialog, checkForUpdatesNow, showTrademarkNotice and
    openAudioSettings (set true by a control, set back to false by whoever carries them out).

    No assignment: consumers read members, refer their own Values to them or set a request.
    [message thread only, as juce::Value requires]
*/
class SettingsValues
{
public:
    SettingsValues() = default;
    /** Member-wise: every Value (also inside the two arrays) shares the source of the original's. */
    SettingsValues (const SettingsValues&) = default;
    SettingsValues& operator= (const SettingsValues&) = delete;
    ~SettingsValues() = default;

    /** One named Value member of the bundle. */
    struct Member
    {
        const char* name;
        juce::Value SettingsValues::*value;
    };

    /** Every named Value member, in declaration order. */
    static const std::vector<Member>& members();

    /** The Value member of that name; null when the bundle has none. */
    juce::Value* findValue (const juce::String& name);

private:
    /** Records the member's name the first time the member list is built; returns a Value
        holding `initial` (the requests start false, the others empty until linked). */
    static juce::Value named (juce::Value SettingsValues::*member, const char* name, const juce::var& initial = {});

public:
    juce::Value interfaceSizeInPercent = named (&SettingsValues::interfaceSizeInPercent, "interfaceSizeInPercent");
    juce::Value loudnessBarWidth = named (&SettingsValues::loudnessBarWidth, "loudnessBarWidth");
    juce::Value adjustmentSectionWidth = named (&SettingsValues::adjustmentSectionWidth, "adjustmentSectionWidth");
    juce::Value loudnessBarMinValue = named (&SettingsValues::loudnessBarMinValue, "loudnessBarMinValue");
    juce::Value loudnessBarMaxValue = named (&SettingsValues::loudnessBarMaxValue, "loudnessBarMaxValue");
    juce::Value showIntegratedLoudnessHistory =
        named (&SettingsValues::showIntegratedLoudnessHistory, "showIntegratedLoudnessHistory");
    juce::Value showLoudnessRangeHistory =
        named (&SettingsValues::showLoudnessRangeHistory, "showLoudnessRangeHistory");
    juce::Value showShortTermLoudnessHistory =
        named (&SettingsValues::showShortTermLoudnessHistory, "showShortTermLoudnessHistory");
    juce::Value showMomentaryLoudnessHistory =
        named (&SettingsValues::showMomentaryLoudnessHistory, "showMomentaryLoudnessHistory");
    juce::Value showPsrHistory = named (&SettingsValues::showPsrHistory, "showPsrHistory");
    juce::Value showTruePeakOverHistory = named (&SettingsValues::showTruePeakOverHistory, "showTruePeakOverHistory");
    juce::Value loudnessHistoryTimeRange =
        named (&SettingsValues::loudnessHistoryTimeRange, "loudnessHistoryTimeRange");
    juce::Value timeCaptionMode = named (&SettingsValues::timeCaptionMode, "timeCaptionMode");
    juce::Value showIntegratedLoudnessBar =
        named (&SettingsValues::showIntegratedLoudnessBar, "showIntegratedLoudnessBar");
    juce::Value showLoudnessRangeBar = named (&SettingsValues::showLoudnessRangeBar, "showLoudnessRangeBar");
    juce::Value showShortTermLoudnessBar =
        named (&SettingsValues::showShortTermLoudnessBar, "showShortTermLoudnessBar");
    juce::Value showMomentaryLoudnessBar =
        named (&SettingsValues::showMomentaryLoudnessBar, "showMomentaryLoudnessBar");
    juce::Value showPsrBar = named (&SettingsValues::showPsrBar, "showPsrBar");
    juce::Value showPlrBar = named (&SettingsValues::showPlrBar, "showPlrBar");
    juce::Value showTruePeak = named (&SettingsValues::showTruePeak, "showTruePeak");
    juce::Value truePeakTolerance = named (&SettingsValues::truePeakTolerance, "truePeakTolerance");
    juce::Value maxTruePeakError = named (&SettingsValues::maxTruePeakError, "maxTruePeakError");
    juce::Value showMaximumShortTermLoudness =
        named (&SettingsValues::showMaximumShortTermLoudness, "showMaximumShortTermLoudness");
    juce::Value showMaximumMomentaryLoudness =
        named (&SettingsValues::showMaximumMomentaryLoudness, "showMaximumMomentaryLoudness");
    juce::Value showMinimumPsr = named (&SettingsValues::showMinimumPsr, "showMinimumPsr");
    juce::Value psrAndPlrFirst = named (&SettingsValues::psrAndPlrFirst, "psrAndPlrFirst");
    juce::Value integratedUpperTolerance =
        named (&SettingsValues::integratedUpperTolerance, "integratedUpperTolerance");
    juce::Value integratedTarget = named (&SettingsValues::integratedTarget, "integratedTarget");
    juce::Value integratedLowerTolerance =
        named (&SettingsValues::integratedLowerTolerance, "integratedLowerTolerance");
    juce::Value shortTermUpperTolerance = named (&SettingsValues::shortTermUpperTolerance, "shortTermUpperTolerance");
    juce::Value shortTermTarget = named (&SettingsValues::shortTermTarget, "shortTermTarget");
    juce::Value shortTermLowerTolerance = named (&SettingsValues::shortTermLowerTolerance, "shortTermLowerTolerance");
    juce::Value psrAndPlrZeroPosition = named (&SettingsValues::psrAndPlrZeroPosition, "psrAndPlrZeroPosition");
    juce::Value psrAndPlrScale = named (&SettingsValues::psrAndPlrScale, "psrAndPlrScale");
    juce::Value psrReference = named (&SettingsValues::psrReference, "psrReference");
    juce::Value plrHigh = named (&SettingsValues::plrHigh, "plrHigh");
    juce::Value plrMiddle = named (&SettingsValues::plrMiddle, "plrMiddle");
    juce::Value plrLow = named (&SettingsValues::plrLow, "plrLow");
    juce::Value relativeScaleOffset = named (&SettingsValues::relativeScaleOffset, "relativeScaleOffset");
    juce::Value lockViewTab = named (&SettingsValues::lockViewTab, "lockViewTab");
    juce::Value measureTruePeak = named (&SettingsValues::measureTruePeak, "measureTruePeak");
    juce::Value automaticOversampling = named (&SettingsValues::automaticOversampling, "automaticOversampling");
    juce::Value oversamplingExponent = named (&SettingsValues::oversamplingExponent, "oversamplingExponent");
    juce::Value integratedMeasurementMethod =
        named (&SettingsValues::integratedMeasurementMethod, "integratedMeasurementMethod");
    juce::Value psrMeasurementMethod = named (&SettingsValues::psrMeasurementMethod, "psrMeasurementMethod");
    juce::Value freezeLraOnSilence = named (&SettingsValues::freezeLraOnSilence, "freezeLraOnSilence");
    juce::Value adjustmentThreshold = named (&SettingsValues::adjustmentThreshold, "adjustmentThreshold");
    juce::Value adjustmentTargetUnit = named (&SettingsValues::adjustmentTargetUnit, "adjustmentTargetUnit");
    juce::Value showOfflineAnalysisConfirmation =
        named (&SettingsValues::showOfflineAnalysisConfirmation, "showOfflineAnalysisConfirmation");
    juce::Value sendMeasurementsAsAutomationData =
        named (&SettingsValues::sendMeasurementsAsAutomationData, "sendMeasurementsAsAutomationData");
    juce::Value openAudioSettings = named (&SettingsValues::openAudioSettings, "openAudioSettings", false);
    juce::Value lockMiscTab = named (&SettingsValues::lockMiscTab, "lockMiscTab");
    juce::Value automaticallyCheckForUpdates =
        named (&SettingsValues::automaticallyCheckForUpdates, "automaticallyCheckForUpdates");
    juce::Value checkForBetaVersions = named (&SettingsValues::checkForBetaVersions, "checkForBetaVersions");
    juce::Value showFloatingSettingsWindow =
        named (&SettingsValues::showFloatingSettingsWindow, "showFloatingSettingsWindow");
    /** The standalone program's own switch for the floating settings window (program-wide). */
    juce::Value showFloatingSettingsWindowInStandalone =
        named (&SettingsValues::showFloatingSettingsWindowInStandalone, "showFloatingSettingsWindowInStandalone");
    /** The processor's "floatingSettingsWindowState" text; borrowed, the processor outlives every editor. */
    juce::String* floatingSettingsWindowState = nullptr;
    juce::Value showSavePresetDialog = named (&SettingsValues::showSavePresetDialog, "showSavePresetDialog", false);
    juce::Value showDeletePresetDialog =
        named (&SettingsValues::showDeletePresetDialog, "showDeletePresetDialog", false);
    juce::Value checkForUpdatesNow = named (&SettingsValues::checkForUpdatesNow, "checkForUpdatesNow", false);
    juce::Value showTrademarkNotice = named (&SettingsValues::showTrademarkNotice, "showTrademarkNotice", false);
    juce::Value integratedLoudnessOverColour =
        named (&SettingsValues::integratedLoudnessOverColour, "integratedLoudnessOverColour");
    juce::Value integratedLoudnessUpperToleranceColour =
        named (&SettingsValues::integratedLoudnessUpperToleranceColour, "integratedLoudnessUpperToleranceColour");
    juce::Value integratedLoudnessLowerToleranceColour =
        named (&SettingsValues::integratedLoudnessLowerToleranceColour, "integratedLoudnessLowerToleranceColour");
    juce::Value integratedLoudnessLowColour =
        named (&SettingsValues::integratedLoudnessLowColour, "integratedLoudnessLowColour");
    juce::Value integratedLoudnessRelativeTextColour =
        named (&SettingsValues::integratedLoudnessRelativeTextColour, "integratedLoudnessRelativeTextColour");
    juce::Value integratedLoudnessOverTextColour =
        named (&SettingsValues::integratedLoudnessOverTextColour, "integratedLoudnessOverTextColour");
    juce::Value integratedLoudnessUpperToleranceTextColour = named (
        &SettingsValues::integratedLoudnessUpperToleranceTextColour, "integratedLoudnessUpperToleranceTextColour");
    juce::Value integratedLoudnessLowerToleranceTextColour = named (
        &SettingsValues::integratedLoudnessLowerToleranceTextColour, "integratedLoudnessLowerToleranceTextColour");
    juce::Value integratedLoudnessLowTextColour =
        named (&SettingsValues::integratedLoudnessLowTextColour, "integratedLoudnessLowTextColour");
    juce::Value loudnessRangeColour = named (&SettingsValues::loudnessRangeColour, "loudnessRangeColour");
    juce::Value loudnessRangeTextColour = named (&SettingsValues::loudnessRangeTextColour, "loudnessRangeTextColour");
    juce::Value shortTermLoudnessOverColour =
        named (&SettingsValues::shortTermLoudnessOverColour, "shortTermLoudnessOverColour");
    juce::Value shortTermLoudnessUpperToleranceColour =
        named (&SettingsValues::shortTermLoudnessUpperToleranceColour, "shortTermLoudnessUpperToleranceColour");
    juce::Value shortTermLoudnessLowerToleranceColour =
        named (&SettingsValues::shortTermLoudnessLowerToleranceColour, "shortTermLoudnessLowerToleranceColour");
    juce::Value shortTermLoudnessLowColour =
        named (&SettingsValues::shortTermLoudnessLowColour, "shortTermLoudnessLowColour");
    juce::Value shortTermLoudnessOverTextColour =
        named (&SettingsValues::shortTermLoudnessOverTextColour, "shortTermLoudnessOverTextColour");
    juce::Value shortTermLoudnessUpperToleranceTextColour =
        named (&SettingsValues::shortTermLoudnessUpperToleranceTextColour, "shortTermLoudnessUpperToleranceTextColour");
    juce::Value shortTermLoudnessLowerToleranceTextColour =
        named (&SettingsValues::shortTermLoudnessLowerToleranceTextColour, "shortTermLoudnessLowerToleranceTextColour");
    juce::Value shortTermLoudnessLowTextColour =
        named (&SettingsValues::shortTermLoudnessLowTextColour, "shortTermLoudnessLowTextColour");
    juce::Value momentaryLoudnessColour = named (&SettingsValues::momentaryLoudnessColour, "momentaryLoudnessColour");
    juce::Value momentaryLoudnessSumColour =
        named (&SettingsValues::momentaryLoudnessSumColour, "momentaryLoudnessSumColour");
    juce::Value momentaryLoudnessTextColour =
        named (&SettingsValues::momentaryLoudnessTextColour, "momentaryLoudnessTextColour");
    juce::Value truePeakColour = named (&SettingsValues::truePeakColour, "truePeakColour");
    juce::Value truePeakOverColour = named (&SettingsValues::truePeakOverColour, "truePeakOverColour");
    /** One colour text per entry of the processor's PSR colour lists, in list order. */
    juce::Array<juce::Value> psrColours;
    juce::Array<juce::Value> psrTextColours;
    juce::Value psrReferenceColour = named (&SettingsValues::psrReferenceColour, "psrReferenceColour");
    juce::Value plrHighColour = named (&SettingsValues::plrHighColour, "plrHighColour");
    juce::Value plrHighTextColour = named (&SettingsValues::plrHighTextColour, "plrHighTextColour");
    juce::Value plrMidHighColour = named (&SettingsValues::plrMidHighColour, "plrMidHighColour");
    juce::Value plrMidHighTextColour = named (&SettingsValues::plrMidHighTextColour, "plrMidHighTextColour");
    juce::Value plrMidLowColour = named (&SettingsValues::plrMidLowColour, "plrMidLowColour");
    juce::Value plrMidLowTextColour = named (&SettingsValues::plrMidLowTextColour, "plrMidLowTextColour");
    juce::Value plrLowColour = named (&SettingsValues::plrLowColour, "plrLowColour");
    juce::Value plrLowTextColour = named (&SettingsValues::plrLowTextColour, "plrLowTextColour");
    juce::Value mousePositionInfoColour = named (&SettingsValues::mousePositionInfoColour, "mousePositionInfoColour");
    juce::Value linesColour = named (&SettingsValues::linesColour, "linesColour");
    juce::Value captionsColour = named (&SettingsValues::captionsColour, "captionsColour");
    juce::Value pauseColour = named (&SettingsValues::pauseColour, "pauseColour");
    juce::Value helpOnColour = named (&SettingsValues::helpOnColour, "helpOnColour");
    juce::Value helpOffColour = named (&SettingsValues::helpOffColour, "helpOffColour");
    juce::Value backgroundColour = named (&SettingsValues::backgroundColour, "backgroundColour");
    juce::Value lockColoursTab = named (&SettingsValues::lockColoursTab, "lockColoursTab");
    juce::Value setNamesAndWeightsAutomatically =
        named (&SettingsValues::setNamesAndWeightsAutomatically, "setNamesAndWeightsAutomatically");
    juce::Value showIdleChannels = named (&SettingsValues::showIdleChannels, "showIdleChannels");
    juce::Value lockSurroundTab = named (&SettingsValues::lockSurroundTab, "lockSurroundTab");
    juce::Value syncGroup = named (&SettingsValues::syncGroup, "syncGroup");
    juce::Value showSyncInMainWindow = named (&SettingsValues::showSyncInMainWindow, "showSyncInMainWindow");
    juce::Value resetWhenPlaybackStarts = named (&SettingsValues::resetWhenPlaybackStarts, "resetWhenPlaybackStarts");
    juce::Value resetOnlyAtStart = named (&SettingsValues::resetOnlyAtStart, "resetOnlyAtStart");
    juce::Value turnPauseOffWhenPlaybackStarts =
        named (&SettingsValues::turnPauseOffWhenPlaybackStarts, "turnPauseOffWhenPlaybackStarts");
    juce::Value pauseWhenPlaybackStops = named (&SettingsValues::pauseWhenPlaybackStops, "pauseWhenPlaybackStops");
    juce::Value adjustWhenPlaybackStops = named (&SettingsValues::adjustWhenPlaybackStops, "adjustWhenPlaybackStops");
    juce::Value lockSyncTab = named (&SettingsValues::lockSyncTab, "lockSyncTab");
    juce::Value currentPresetIndex = named (&SettingsValues::currentPresetIndex, "currentPresetIndex");
    juce::Value numberOfPresets = named (&SettingsValues::numberOfPresets, "numberOfPresets");
    juce::Value presetListChanged = named (&SettingsValues::presetListChanged, "presetListChanged", false);
    juce::Value sampleRate = named (&SettingsValues::sampleRate, "sampleRate");

private:
    JUCE_LEAK_DETECTOR (SettingsValues)
};
