#pragma once

#include "processor/TessaroAudioProcessor.h"

#include <array>

/** The "OrvelonState" vocabulary: every attribute, its form, its range and the settings-tab group
    it belongs to, written once and walked by the writer, the reader and the tests.

    Each visit function calls one method of the visitor per attribute, in writing order, with the
    attribute's name and the processor's field (const for the writer). The methods a visitor
    provides, by form:

    - integer (name, field, minimum, maximum): int or std::atomic<int>, written as an integer.
    - boolean (name, field): bool or std::atomic<bool>, written "0" or "1".
    - decimal (name, field, minimum, maximum, fallbackName): double written with one decimal;
      fallbackName (may be null) is an older name whose value the reader takes when the
      attribute itself is missing.
    - tenths (name, field, minimum, maximum): an int field holding tenths, written as field / 10
      with one decimal; the reader truncates attribute x 10 toward zero.
    - colour (name, field, legacyName): a juce::String kept exactly as written; legacyName (may be
      null) is read instead in documents without "integratedLoudnessUpperToleranceColour".
    - text (name, field): a juce::String.
    - truePeakDisplay (showName, show, toleranceName, tolerance, minimum, maximum): "showTruePeak"
      and "truePeakTolerance", which documents of version 1.x describe by other keys.
    - colourLists (name, colours, textName, textColours): the two PSR colour lists, written as
      interleaved pairs name + i, textName + i.
    - weightList (entryPrefix, countName, weights): a std::vector<double> of channel weights,
      entries in the "double" form, then the count.
    - nameList (countName, entryPrefix, names): a juce::StringArray, the count, then the entries.
    - choiceParameter (name, parameter), boolParameter (name, parameter),
      gainParameter (name, parameter): settings held by host parameters (a null parameter is
      skipped); the gain is written in the "double" form.

    Ranges are those of the controls that edit each setting; the reader clamps to them.
*/
namespace StateAttributes
{
inline constexpr const char* tag = "OrvelonState";
inline constexpr const char* applicationVersion = "1.0.0";

/** The most channels a document may name and weigh. */
inline constexpr int maximumChannels = 64;
/** The most PSR colour entries the reader looks at. */
inline constexpr int maximumPsrColours = 64;

/** List-viewer column suffixes, in MeasurementId order (ids 1 to 10). */
inline constexpr std::array<const char*, 10> listViewerColumns {
    "measurementTime", "integratedLoudness",  "loudnessRange", "shortTermLoudness",    "momentaryLoudness",
    "peakOfLast100ms", "truePeakOfLast100ms", "truePeak",      "peakToShortTermRatio", "peakToLoudnessRatio"
};

/** 43 entries: ten fixed colours, then a gradient from green over blue to purple. */
juce::StringArray defaultPsrColours();
/** 43 entries: red up to a PSR of 5 dB, light grey above. */
juce::StringArray defaultPsrTextColours();

//==============================================================================
/** Group V, protected by lockViewTab. */
template <typename Processor, typename Visitor>
void visitViewSettings (Processor& p, Visitor& v)
{
    v.integer ("editorWidth", p.editorWidth, 1, 8192);
    v.integer ("editorHeight", p.editorHeight, 1, 8192);
    v.integer ("loudnessBarWidth", p.loudnessBarWidth, -600, -5);
    v.integer ("adjustmentSectionWidth", p.adjustmentSectionWidth, -160, -19);
    v.integer ("loudnessBarMinValue", p.loudnessBarMinValue, -200, 200);
    v.integer ("loudnessBarMaxValue", p.loudnessBarMaxValue, -200, 200);
    v.boolean ("showIntegratedLoudnessHistory", p.showIntegratedLoudnessHistory);
    v.boolean ("showLoudnessRangeHistory", p.showLoudnessRangeHistory);
    v.boolean ("showShortTermLoudnessHistory", p.showShortTermLoudnessHistory);
    v.boolean ("showMomentaryLoudnessHistory", p.showMomentaryLoudnessHistory);
    v.boolean ("showPsrHistory", p.showPsrHistory);
    v.boolean ("showTruePeakOverHistory", p.showTruePeakOverHistory);
    v.boolean ("showIntegratedLoudnessBar", p.showIntegratedLoudnessBar);
    v.boolean ("showLoudnessRangeBar", p.showLoudnessRangeBar);
    v.boolean ("showShortTermLoudnessBar", p.showShortTermLoudnessBar);
    v.boolean ("showMomentaryLoudnessBar", p.showMomentaryLoudnessBar);
    v.boolean ("showPsrBar", p.showPsrBar);
    v.boolean ("showPlrBar", p.showPlrBar);
    v.boolean ("showMinimumPsr", p.showMinimumPsr);
    v.boolean ("psrAndPlrFirst", p.psrAndPlrFirst);
    v.integer ("psrAndPlrZeroPosition", p.psrAndPlrZeroPosition, 0, 18);
    v.tenths ("psrAndPlrScale", p.psrAndPlrScale, 1, 200);
    v.decimal ("psrReference", p.psrReference, -0.1, 60.0, nullptr);
    v.decimal ("plrHigh", p.plrHigh, 2.1, 30.0, nullptr);
    v.decimal ("plrMiddle", p.plrMiddle, 2.0, 29.0, nullptr);
    v.decimal ("plrLow", p.plrLow, 1.0, 28.9, nullptr);
    v.boolean ("showListViewer", p.showListViewer);
    v.integer ("listViewerHeight", p.listViewerHeight, 50, 8192);
    v.integer ("listViewerSortColumnId", p.listViewerSortColumnId, 1, 10);
    v.boolean ("listViewerSortForward", p.listViewerSortForward);

    for (size_t column = 0; column < listViewerColumns.size(); ++column)
        v.boolean (juce::String ("listViewerColumnVisibility.") + listViewerColumns[column],
                   p.listViewerColumnVisibility[column]);

    for (size_t column = 0; column < listViewerColumns.size(); ++column)
        v.integer (juce::String ("listViewerColumnWidth.") + listViewerColumns[column], p.listViewerColumnWidth[column],
                   1, 8192);

    for (size_t column = 0; column < listViewerColumns.size(); ++column)
        v.integer (juce::String ("listViewerColumnOrder.") + listViewerColumns[column], p.listViewerColumnOrder[column],
                   0, 9);

    v.integer ("loudnessHistoryTimeRange", p.loudnessHistoryTimeRange, 4, 14400);
    v.integer ("timeCaptionMode", p.timeCaptionMode, 1, 3);
    v.truePeakDisplay ("showTruePeak", p.showTruePeak, "truePeakTolerance", p.truePeakTolerance, -5.0, 0.0);
    v.boolean ("showMaximumShortTermLoudness", p.showMaximumShortTermLoudness);
    v.boolean ("showMaximumMomentaryLoudness", p.showMaximumMomentaryLoudness);
    v.decimal ("integratedUpperTolerance", p.integratedUpperTolerance, 0.0, 20.0, "upperTolerance");
    v.decimal ("integratedTarget", p.integratedTarget, -60.0, 0.0, "adjustToValue");
    v.decimal ("integratedLowerTolerance", p.integratedLowerTolerance, -20.0, 0.0, "lowerTolerance");
    v.decimal ("shortTermUpperTolerance", p.shortTermUpperTolerance, 0.0, 20.0, nullptr);
    v.decimal ("shortTermTarget", p.shortTermTarget, -60.0, 0.0, "shortTermAdjustToValue");
    v.decimal ("shortTermLowerTolerance", p.shortTermLowerTolerance, -20.0, 0.0, nullptr);
    v.decimal ("maxMomentaryTarget", p.maxMomentaryTarget, -60.0, 0.0, nullptr);
    v.integer ("relativeScaleOffset", p.relativeScaleOffset, -60, 0);
}

/** "adjustmentType", read in every mode. */
template <typename Processor, typename Visitor>
void visitAdjustmentType (Processor& p, Visitor& v)
{
    v.choiceParameter ("adjustmentType", p.adjustmentTypeParameter);
}

/** Group M, protected by lockMiscTab. */
template <typename Processor, typename Visitor>
void visitMiscSettings (Processor& p, Visitor& v)
{
    v.boolean ("measureTruePeak", p.measureTruePeak);
    v.boolean ("automaticOversampling", p.automaticOversampling);
    v.integer ("oversamplingExponent", p.oversamplingExponent, 0, 4);
    v.integer ("integratedMeasurementMethod", p.integratedMeasurementMethod, 1, 2);
    v.integer ("psrMeasurementMethod", p.psrMeasurementMethod, 1, 4);
    v.boolean ("sendMeasurementsAsAutomationData", p.sendMeasurementsAsAutomationData);
    v.boolean ("freezeLraOnSilence", p.freezeLraOnSilence);
    v.integer ("adjustmentThreshold", p.adjustmentThreshold, -70, 0);
}

/** Group C, protected by lockColoursTab. */
template <typename Processor, typename Visitor>
void visitColourSettings (Processor& p, Visitor& v)
{
    v.colour ("integratedLoudnessOverColour", p.integratedLoudnessOverColour, nullptr);
    v.colour ("integratedLoudnessUpperToleranceColour", p.integratedLoudnessUpperToleranceColour,
              "integratedLoudnessCloseColour");
    v.colour ("integratedLoudnessLowerToleranceColour", p.integratedLoudnessLowerToleranceColour,
              "integratedLoudnessCloseColour");
    v.colour ("integratedLoudnessLowColour", p.integratedLoudnessLowColour, nullptr);
    v.colour ("integratedLoudnessRelativeTextColour", p.integratedLoudnessRelativeTextColour, nullptr);
    v.colour ("integratedLoudnessOverTextColour", p.integratedLoudnessOverTextColour, nullptr);
    v.colour ("integratedLoudnessUpperToleranceTextColour", p.integratedLoudnessUpperToleranceTextColour,
              "integratedLoudnessCloseTextColour");
    v.colour ("integratedLoudnessLowerToleranceTextColour", p.integratedLoudnessLowerToleranceTextColour,
              "integratedLoudnessCloseTextColour");
    v.colour ("integratedLoudnessLowTextColour", p.integratedLoudnessLowTextColour, nullptr);
    v.colour ("loudnessRangeColour", p.loudnessRangeColour, nullptr);
    v.colour ("loudnessRangeTextColour", p.loudnessRangeTextColour, nullptr);
    v.colour ("shortTermLoudnessOverColour", p.shortTermLoudnessOverColour, nullptr);
    v.colour ("shortTermLoudnessUpperToleranceColour", p.shortTermLoudnessUpperToleranceColour, nullptr);
    v.colour ("shortTermLoudnessLowerToleranceColour", p.shortTermLoudnessLowerToleranceColour, nullptr);
    v.colour ("shortTermLoudnessLowColour", p.shortTermLoudnessLowColour, nullptr);
    v.colour ("shortTermLoudnessOverTextColour", p.shortTermLoudnessOverTextColour, nullptr);
    v.colour ("shortTermLoudnessUpperToleranceTextColour", p.shortTermLoudnessUpperToleranceTextColour, nullptr);
    v.colour ("shortTermLoudnessLowerToleranceTextColour", p.shortTermLoudnessLowerToleranceTextColour, nullptr);
    v.colour ("shortTermLoudnessLowTextColour", p.shortTermLoudnessLowTextColour, nullptr);
    v.colour ("momentaryLoudnessColour", p.momentaryLoudnessColour, nullptr);
    v.colour ("momentaryLoudnessSumColour", p.momentaryLoudnessSumColour, nullptr);
    v.colour ("momentaryLoudnessTextColour", p.momentaryLoudnessTextColour, nullptr);
    v.colour ("truePeakColour", p.truePeakColour, nullptr);
    v.colour ("truePeakOverColour", p.truePeakOverColour, nullptr);
    v.colourLists ("psrColours", p.psrColours, "psrTextColours", p.psrTextColours);
    v.colour ("psrReferenceColour", p.psrReferenceColour, nullptr);
    v.colour ("plrHighColour", p.plrHighColour, nullptr);
    v.colour ("plrHighTextColour", p.plrHighTextColour, nullptr);
    v.colour ("plrMidHighColour", p.plrMidHighColour, nullptr);
    v.colour ("plrMidHighTextColour", p.plrMidHighTextColour, nullptr);
    v.colour ("plrMidLowColour", p.plrMidLowColour, nullptr);
    v.colour ("plrMidLowTextColour", p.plrMidLowTextColour, nullptr);
    v.colour ("plrLowColour", p.plrLowColour, nullptr);
    v.colour ("plrLowTextColour", p.plrLowTextColour, nullptr);
    v.colour ("mousePositionInfoColour", p.mousePositionInfoColour, nullptr);
    v.colour ("linesColour", p.linesColour, nullptr);
    v.colour ("captionsColour", p.captionsColour, nullptr);
    v.colour ("pauseColour", p.pauseColour, nullptr);
    v.colour ("helpOnColour", p.helpOnColour, nullptr);
    v.colour ("helpOffColour", p.helpOffColour, nullptr);
    v.colour ("backgroundColour", p.backgroundColour, nullptr);
}

/** Group S, protected by lockSurroundTab. */
template <typename Processor, typename Visitor>
void visitSurroundSettings (Processor& p, Visitor& v)
{
    v.boolean ("setNamesAndWeightsAutomatically", p.setNamesAndWeightsAutomatically);
    v.boolean ("showIdleChannels", p.showIdleChannels);
    v.weightList ("manualChannelWeight", "nrOfManualChannelWeights", p.manualChannelWeights);
    v.weightList ("automaticChannelWeight", "nrOfAutomaticChannelWeights", p.automaticChannelWeights);
    v.nameList ("nrOfChannelNames", "channelName", p.channelNames);
    v.nameList ("nrOfAutomaticChannelNames", "automaticChannelName", p.automaticChannelNames);
}

/** Group Y, protected by lockSyncTab. The standalone program reads no sync group settings. */
template <typename Processor, typename Visitor>
void visitSyncSettings (Processor& p, Visitor& v, bool withSyncGroup)
{
    if (withSyncGroup)
    {
        v.choiceParameter ("syncGroup", p.syncGroupParameter);
        v.boolean ("showSyncInMainWindow", p.showSyncInMainWindow);
    }

    v.boolean ("resetWhenPlaybackStarts", p.resetWhenPlaybackStarts);
    v.boolean ("resetOnlyAtStart", p.resetOnlyAtStart);
    v.boolean ("turnPauseOffWhenPlaybackStarts", p.turnPauseOffWhenPlaybackStarts);
    v.boolean ("pauseWhenPlaybackStops", p.pauseWhenPlaybackStops);
    v.boolean ("adjustWhenPlaybackStops", p.adjustWhenPlaybackStops);
}

/** Host state only (read in every mode): the parameters that belong to a project, not a preset. */
template <typename Processor, typename Visitor>
void visitHostParameters (Processor& p, Visitor& v)
{
    v.boolParameter ("pauseLoudnessMeasurement", p.pauseParameter);
    v.boolParameter ("enableLoudnessAdjustment", p.enableAdjustmentParameter);
    v.gainParameter ("adjustmentGain", p.adjustmentGainParameter);
}

/** Host state only (read in every mode): the tab locks and the window flags. */
template <typename Processor, typename Visitor>
void visitInstanceFlags (Processor& p, Visitor& v)
{
    v.boolean ("lockViewTab", p.lockViewTab);
    v.boolean ("lockColoursTab", p.lockColoursTab);
    v.boolean ("lockSurroundTab", p.lockSurroundTab);
    v.boolean ("lockSyncTab", p.lockSyncTab);
    v.boolean ("lockMiscTab", p.lockMiscTab);
    v.boolean ("showFloatingSettingsWindow", p.showFloatingSettingsWindow);
    v.text ("floatingSettingsWindowState", p.floatingSettingsWindowState);
    v.boolean ("showMousePositionInfo", p.showMousePositionInfo);
}

/** Every setting in writing order: the groups of a preset, then the host-state additions. */
template <typename Processor, typename Visitor>
void visitAll (Processor& p, Visitor& v, bool hostMode)
{
    visitViewSettings (p, v);
    visitAdjustmentType (p, v);
    visitMiscSettings (p, v);
    visitColourSettings (p, v);
    visitSurroundSettings (p, v);
    visitSyncSettings (p, v, true);

    if (hostMode)
    {
        visitHostParameters (p, v);
        visitInstanceFlags (p, v);
    }
}
} // namespace StateAttributes
