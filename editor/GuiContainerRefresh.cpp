/*
 * Polls the processor on each timer tick and carries what changed into the editor's Values,
 * labels, buttons and layout. timerCallback drives the pass: dialogs and banner first, then
 * refreshParameters for the parameters, mirrorSettings for the stored settings and
 * refreshMeasurements for the numbers. Settings come before measurements, so the targets,
 * tolerances and colours that decide a number's text colour are already those of the same tick.
 * Cached members remember what was last shown and must be updated together with the display, or
 * the same change would be handled again on the next tick.
 */
#include "editor/GuiContainer.h"

#include "editor/GuiContainerRefreshRules.h"
#include "processor/TessaroAudioProcessor.h"

// The 20 Hz road from the processor to the Values: changed settings, parameter states and the
// measurements with their text colours. Only the processor's getters and the history's readers
// are used, never the engines' own state.

using namespace GuiContainerRefreshRules;

namespace
{
/** The text colour of a zone, from the four colour settings. */
juce::var zoneColour (LoudnessZone zone, const juce::Value& low, const juce::Value& lowerTolerance,
                      const juce::Value& upperTolerance, const juce::Value& over)
{
    // "over" leaves the switch and shares the final return, so every path yields a colour. Only
    // the chosen setting is read.
    switch (zone)
    {
        case LoudnessZone::low: return low.getValue();
        case LoudnessZone::lowerTolerance: return lowerTolerance.getValue();
        case LoudnessZone::upperTolerance: return upperTolerance.getValue();
        case LoudnessZone::over: break;
    }

    return over.getValue();
}

void setPsrTextColour (juce::Value& colour, double value, const juce::Array<juce::Value>& textColours)
{
    // An empty colour list gives -1, and the text then keeps the colour it had.
    const int index = psrColourIndex (value, textColours.size());

    if (index >= 0)
        colour = textColours.getReference (index).getValue();
}
} // namespace

void GuiContainer::timerCallback()
{
    reportWriterDialog.followProgress();

    // An analysis that started or ended moves the view to the newest data; its dialog hides
    // when it has ended.
    offlineAnalysisDialog.followAnalysis();
    // Loaded once, so that the comparison and the cached copy see the same value even if the
    // analysis ends in between.
    const bool analysisRunning = processor.offlineAnalysisRunning.load();

    if (analysisRunning != cachedOfflineAnalysisRunning)
    {
        cachedOfflineAnalysisRunning = analysisRunning;
        historyGroup.startAutoScroll();
    }

    // The banner names the analysed file while its result is shown.
    const bool cancelled = processor.offlineAnalysisCancelled.load();

    // The banner's own visibility is the memory here: each branch can run only when it flips that
    // state, so the panel move and its layout happen once per change, not on each tick. The banner
    // waits until the analysis dialog is gone, and a cancelled analysis never shows it.
    if (! fileNameBanner.isVisible() && processor.offlineResultShown.load() && ! offlineAnalysisDialog.isVisible()
        && ! cancelled)
    {
        fileNameBanner.setFileName (processor.getAnalysedFile().offlineFile.getFileName());
        fileNameBanner.setVisible (true);
        // Moves the panel's top from 50 to 80, the height of the banner. The visibility is set
        // first because the layout run by this call depends on it.
        moveSettingsPanelTo (GuiContainerLayout::settingsPanelTopBelowBanner);
    }
    else if (fileNameBanner.isVisible() && (! processor.offlineResultShown.load() || cancelled))
    {
        fileNameBanner.setVisible (false);
        moveSettingsPanelTo (GuiContainerLayout::settingsPanelTop);
    }

    // The number of channels shapes the arrangement, so a change needs a new layout and not just
    // new values.
    if (processor.getInputChannelCount() != cachedNumberOfInputChannels)
    {
        cachedNumberOfInputChannels = processor.getInputChannelCount();
        updateLayout();
    }

    refreshParameters();

    adjustmentComponent.undoButton.setEnabled (processor.synchroniser.canUndoGainChange());
    adjustmentComponent.redoButton.setEnabled (processor.synchroniser.canRedoGainChange());

    mirrorSettings();
    refreshMeasurements();

    // The meters keep clear of the sliding list viewer; after the slide the layout takes over.
    const bool sliding = juce::Desktop::getInstance().getAnimator().isAnimating (&listViewer);

    // The second condition gives one more layout on the first tick after the slide, which places
    // the list viewer at rest; the layout gives it no bounds while it slides. Sliding on two ticks
    // and still on the third means three layouts, and none on the fourth.
    if (sliding || listViewerSlideRunning)
        updateLayout();

    listViewerSlideRunning = sliding;

    // A report that could not be written is told once.
    const auto reportError = processor.takeReportErrorText();

    if (reportError.isNotEmpty())
        messageDialog.showMessage ("Can't write the file", reportError, true);
}

void GuiContainer::moveSettingsPanelTo (int top)
{
    // The horizontal position is kept. The panel may not exist, but the layout below runs
    // regardless, since the banner takes room from the other elements too.
    if (settingsPanel != nullptr)
        settingsPanel->setTopLeftPosition (settingsPanel->getX(), top);

    updateLayout();
}

void GuiContainer::refreshParameters()
{
    // A reset jumps the graphs back to the live end.
    const bool resetIndicator = processor.getResetIndicatorTicks() != 0;

    if (processor.resetParameter != nullptr
        && (processor.resetParameter->get() != cachedResetParameter || resetIndicator != cachedResetIndicator))
    {
        cachedResetParameter = processor.resetParameter->get();
        cachedResetIndicator = resetIndicator;

        // When both have gone off, only the cached copies change. If the parameter falls while the
        // indicator is still on, the view is reset once more.
        if (cachedResetParameter || resetIndicator)
            historyGroup.resetView();
    }

    // Automation of "pause" moves the button without its click handler.
    if (processor.pauseParameter != nullptr && processor.pauseParameter->get() != cachedPauseParameter)
    {
        cachedPauseParameter = processor.pauseParameter->get();
        pauseButton.setToggleState (cachedPauseParameter, juce::dontSendNotification);
    }

    // The shown levels include the gain.
    if (processor.enableAdjustmentParameter != nullptr
        && processor.enableAdjustmentParameter->get() != cachedEnableAdjustmentParameter)
    {
        cachedEnableAdjustmentParameter = processor.enableAdjustmentParameter->get();
        adjustmentComponent.powerButton.setToggleState (cachedEnableAdjustmentParameter, juce::dontSendNotification);
        adjustmentComponent.gainSlider.setEnabled (cachedEnableAdjustmentParameter);
        refreshHistoryAndTable();
    }

    // During a drag the cached gain is left stale on purpose. If it was 0 and the user drags to 3,
    // nothing happens here until the drag ends; the next tick then still sees 3 against 0 and
    // refreshes the graphs and the table once.
    if (processor.adjustmentGainParameter != nullptr && processor.adjustmentGainParameter->get() != cachedAdjustmentGain
        && ! adjustmentGainDragging)
    {
        cachedAdjustmentGain = processor.adjustmentGainParameter->get();
        adjustmentComponent.gainSlider.setValue (cachedAdjustmentGain, juce::dontSendNotification);
        refreshHistoryAndTable();
    }
}

void GuiContainer::refreshHistoryAndTable()
{
    historyGroup.refresh();
    listViewer.updateContent();
}

void GuiContainer::mirrorSettings()
{
    // One comparison per setting; a Value is touched only when its processor setting changed.
    size_t index = 0;
    // Links into a PSR colour list are followed only while the processor's list and the editor's
    // have the same length; otherwise an entry on one side need not have a partner on the other.
    const bool coloursFollow = processor.psrColours.size() == settings.psrColours.size();
    const bool textColoursFollow = processor.psrTextColours.size() == settings.psrTextColours.size();

    for (const auto* links : allLinks())
    {
        for (const auto& link : *links)
        {
            // The index runs on across all groups of links, so colourListOfLink and
            // mirroredSettings must keep the order of allLinks(). It is advanced before any
            // "continue", so a skipped link does not shift those after it. A skipped link also
            // keeps its old mirrored value and catches up once the lengths match.
            const auto list = colourListOfLink[index];
            auto& mirrored = mirroredSettings[index++];

            if ((list == 1 && ! coloursFollow) || (list == 2 && ! textColoursFollow))
                continue;

            auto current = link.read();

            // The type counts as well: an integer 1 and a double 1.0 are different here, so the
            // Value also takes over the type of the setting.
            if (current.equalsWithSameType (mirrored))
                continue;

            mirrored = current;
            link.value->setValue (current);

            // The label colour depends on the limit as well as on the maximum, and the maximum may
            // stay the same for long. This has to follow setValue, because the function reads the
            // limit from truePeakLimit.
            if (link.value == &truePeakLimit)
                updateTruePeakLabelColour();
        }
    }

    // This height is no linked Value but an input of the layout, hence its own cached copy.
    if (processor.listViewerHeight != cachedListViewerHeight)
    {
        cachedListViewerHeight = processor.listViewerHeight;
        updateLayout();
    }
}

void GuiContainer::refreshMeasurements()
{
    momentaryLoudness = static_cast<double> (processor.getMomentaryLoudness());
    maximumMomentaryLoudness = static_cast<double> (processor.getMaximumMomentaryLoudness (true));
    multiChannelLoudnessBar.setChannelLoudnesses (processor.getMomentaryLoudnessPerChannel());

    // The numbers take a tenth of the tolerances, the maximum short-term number the whole ones.
    const float shortTerm = processor.getShortTermLoudness();
    const auto shortTermTarget = static_cast<float> (static_cast<double> (shortTermBarTarget.getValue()));
    const auto shortTermLower = static_cast<float> (static_cast<double> (settings.shortTermLowerTolerance.getValue()));
    const auto shortTermUpper = static_cast<float> (static_cast<double> (settings.shortTermUpperTolerance.getValue()));
    shortTermLoudness = static_cast<double> (shortTerm);
    // With a stored tolerance of 1.0 the current value is judged against 0.1, the maximum below
    // against 1.0. Both use the same target and the same four colours.
    shortTermTextColour = zoneColour (loudnessZone (shortTerm, shortTermTarget, shortTermLower / 10.0f, shortTermUpper / 10.0f),
                                      settings.shortTermLoudnessLowTextColour,
                                      settings.shortTermLoudnessLowerToleranceTextColour,
                                      settings.shortTermLoudnessUpperToleranceTextColour,
                                      settings.shortTermLoudnessOverTextColour);

    const float maximumShortTerm = processor.getMaximumShortTermLoudness (true);
    maximumShortTermLoudness = static_cast<double> (maximumShortTerm);
    maximumShortTermTextColour = zoneColour (loudnessZone (maximumShortTerm, shortTermTarget, shortTermLower, shortTermUpper),
                                             settings.shortTermLoudnessLowTextColour,
                                             settings.shortTermLoudnessLowerToleranceTextColour,
                                             settings.shortTermLoudnessUpperToleranceTextColour,
                                             settings.shortTermLoudnessOverTextColour);

    loudnessRange = static_cast<double> (processor.getLoudnessRange());
    loudnessRangeStart = static_cast<double> (processor.getLoudnessRangeStart());
    loudnessRangeEnd = static_cast<double> (processor.getLoudnessRangeEnd());

    const bool paused = processor.pauseParameter != nullptr && processor.pauseParameter->get();
    // Blinking through alpha leaves the component visible and in its place, so the layout is not
    // involved.
    loudnessRangeNumeric.setAlpha (loudnessRangeNumberAlpha (processor.getLoudnessMeasurement().elapsedSeconds(),
                                                             processor.pauseParameter != nullptr, paused));

    const double integrated = processor.getIntegratedLoudness (true);
    integratedLoudness = integrated;
    integratedTextColour = zoneColour (loudnessZone (integrated, static_cast<double> (integratedBarTarget.getValue()),
                                                     static_cast<double> (settings.integratedLowerTolerance.getValue()) / 10.0,
                                                     static_cast<double> (settings.integratedUpperTolerance.getValue()) / 10.0),
                                       settings.integratedLoudnessLowTextColour,
                                       settings.integratedLoudnessLowerToleranceTextColour,
                                       settings.integratedLoudnessUpperToleranceTextColour,
                                       settings.integratedLoudnessOverTextColour);

    const double maximumTruePeak = processor.getMaximumTruePeak (true);

    // A new maximum changes both the text and possibly the colour; a new limit alone is handled in
    // mirrorSettings.
    if (maximumTruePeak != cachedMaximumTruePeak)
    {
        truePeakValueLabel.setText (truePeakValueText (maximumTruePeak), juce::dontSendNotification);
        cachedMaximumTruePeak = maximumTruePeak;
        updateTruePeakLabelColour();
    }

    auto& history = processor.getLoudnessHistoryData();
    const double latestPsr = history.getLatestPsr();
    psr = latestPsr;
    setPsrTextColour (psrTextColour, latestPsr, settings.psrTextColours);
    const double lowestPsr = history.getMinimumPsr();
    minimumPsr = lowestPsr;
    setPsrTextColour (minimumPsrTextColour, lowestPsr, settings.psrTextColours);

    const double plrValue = processor.getPlr();
    plr = plrValue;

    // The thresholds are settings, read anew on each tick, so an edited threshold recolours the
    // number even while the PLR itself stands still.
    switch (plrZone (plrValue, settings.plrHigh.getValue(), settings.plrMiddle.getValue(), settings.plrLow.getValue()))
    {
        case PlrZone::high: plrTextColour = settings.plrHighTextColour.getValue(); break;
        case PlrZone::midHigh: plrTextColour = settings.plrMidHighTextColour.getValue(); break;
        case PlrZone::midLow: plrTextColour = settings.plrMidLowTextColour.getValue(); break;
        case PlrZone::low: plrTextColour = settings.plrLowTextColour.getValue(); break;
    }
}

// Fetches the maximum and the limit itself, so it can be called after a change of either. Caption
// and value always get the same colour.
void GuiContainer::updateTruePeakLabelColour()
{
    const bool over = truePeakIsOver (processor.getMaximumTruePeak (true), static_cast<double> (truePeakLimit.getValue()));
    const auto colour = juce::Colour::fromString ((over ? settings.truePeakOverColour : settings.truePeakColour).toString());
    truePeakCaptionLabel.setColour (juce::Label::textColourId, colour);
    truePeakValueLabel.setColour (juce::Label::textColourId, colour);
}
