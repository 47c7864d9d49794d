/*
 * Builds the editor's component tree and couples it to the processor through juce::Value objects.
 * The constructor sets up a table of links, each able to read a processor value and some able to
 * write one back, seeds the Values from those reads, and then starts listening, so seeding causes
 * no write-back. Displays refer to the seeded Values; visibility, colours, help texts and layout
 * are applied once the children exist, and the timer starts last. A resize or a moved table edge
 * leads to updateLayout(). The destructor ends open host gestures first, then stops callbacks and
 * releases the shared colour lists.
 */
#include "editor/GuiContainer.h"

#include "editor/GuiContainerHelpTexts.h"
#include "editor/GuiContainerVisibility.h"
#include "processor/SettingFields.h"
#include "processor/StateAttributes.h"
#include "processor/TessaroAudioProcessor.h"

// Construction and bindings of the editor content. Every display Value is referred to the
// container's Value of the same meaning, so both share one source from then on.

namespace
{
// The power button's on colour while no sync group is selected; applySyncColours() replaces it
// with gold for group 1 and above.
const juce::Colour syncOffPowerColour (0xff0000bc);

// Gives the links one way to turn a stored field of whatever type into the var that a Value holds,
// leaving the choice of representation to SettingFields::valueOf.
template <typename Field>
juce::var readField (const Field& field)
{
    return juce::var (SettingFields::valueOf (field));
}
} // namespace

// Builds the table's starting state. Sort and column data are copied in as plain values, and the
// constructor's links later carry changes back. Returning by value keeps the shared entries
// shared, because a copied juce::Value refers to the same source as the one it came from.
ListViewer::Settings GuiContainer::makeListViewerSettings (const TessaroAudioProcessor& p, SettingsValues& values)
{
    ListViewer::Settings table;
    table.sortColumnId = p.listViewerSortColumnId;
    table.sortForward = p.listViewerSortForward;

    // The three processor arrays and the three in the settings are parallel: index i means the
    // same column in each, and all must hold at least numColumns entries.
    for (size_t i = 0; i < ListViewer::numColumns; ++i)
    {
        table.visibility[i] = p.listViewerColumnVisibility[i];
        table.width[i] = p.listViewerColumnWidth[i];
        table.order[i] = p.listViewerColumnOrder[i];
    }

    // These two are referred, not copied, so a change to the caption mode or background colour
    // reaches the table without a link of its own.
    table.timeCaptionMode.referTo (values.timeCaptionMode);
    table.backgroundColour.referTo (values.backgroundColour);
    return table;
}

// A standalone build gets a fresh Value holding false, cut off from the setting, so switching the
// setting on later has no effect on it. Otherwise the result shares its source with
// showSyncInMainWindow and follows it both ways.
juce::Value GuiContainer::makeSyncGroupBoxShown (const TessaroAudioProcessor& p, SettingsValues& values)
{
    return p.isStandaloneBuild() ? juce::Value (juce::var (false)) : values.showSyncInMainWindow;
}

// The histories and dialogs need their data and range Values at construction, so they are set up
// in the initialiser list. The order in the body matters: links are made, Values seeded, listeners
// added, displays bound, and only then are the overall colours, visibility and layout applied from
// the seeded Values.
GuiContainer::GuiContainer (TessaroAudioProcessor& p)
    : processor (p),
      historyGroup (p.getLoudnessHistoryData(), p.historyAutoScroll, p.offlineAnalysisRunning, p.historyTimeOffset,
                    [this] (juce::Component& client, const juce::String& text)
                    { tooltip.setTooltipComponent (&client, addHelpTextLabel (helpLabels, text)); }),
      truePeakHistory (settings.loudnessBarMinValue, settings.loudnessBarMaxValue, truePeakLimit, p.getLoudnessHistoryData()),
      momentaryHistory (settings.loudnessBarMinValue, settings.loudnessBarMaxValue, p.getLoudnessHistoryData(), 0),
      shortTermHistory (settings.loudnessBarMinValue, settings.loudnessBarMaxValue, p.getLoudnessHistoryData(), 1),
      loudnessRangeHistory (settings.loudnessBarMinValue, settings.loudnessBarMaxValue, p.getLoudnessHistoryData()),
      integratedHistory (settings.loudnessBarMinValue, settings.loudnessBarMaxValue, p.getLoudnessHistoryData(), 2),
      psrHistory (p.getLoudnessHistoryData()),
      adjustmentTargetInteraction (p.adjustmentTargetParameter),
      adjustmentGainInteraction (p.adjustmentGainParameter),
      reportWriterDialog (p),
      offlineAnalysisDialog (p, settings.showOfflineAnalysisConfirmation)
{
    // Caches and setting mirrors from the processor.
    cachedOfflineAnalysisRunning = processor.offlineAnalysisRunning.load();
    cachedNumberOfInputChannels = processor.getInputChannelCount();
    // Only whether ticks are pending is kept, not how many: 0 gives false, and 1 or 7 both give
    // true.
    cachedResetIndicator = processor.getResetIndicatorTicks() != 0;

    // Each of these parameter pointers can be null. The cached member then keeps the value it had
    // before the constructor body ran.
    if (processor.resetParameter != nullptr)
        cachedResetParameter = processor.resetParameter->get();
    if (processor.pauseParameter != nullptr)
        cachedPauseParameter = processor.pauseParameter->get();
    if (processor.enableAdjustmentParameter != nullptr)
        cachedEnableAdjustmentParameter = processor.enableAdjustmentParameter->get();
    if (processor.adjustmentGainParameter != nullptr)
        cachedAdjustmentGain = processor.adjustmentGainParameter->get();

    // The editor's own settings beside the bundle's: each read as its Value holds it.
    auto& proc = processor;
    // Each link holds a name, the address of a Value, a read function and a write function. An
    // empty write function makes the link read-only here, apart from the adjustment type and
    // target, which are still listened to further down. The functions hold a reference to the
    // processor and the links hold raw addresses, so the processor and the Values must outlive the
    // table.
    editorLinks = {
        { "adjustmentType", &adjustmentType,
          [&proc] { return juce::var (proc.adjustmentTypeParameter != nullptr ? proc.adjustmentTypeParameter->getIndex() : 0); },
          {} },
        { "adjustmentTarget", &adjustmentTarget,
          [&proc]
          {
              // With no target parameter the link reads -16.0, so the slider and the mirror still
              // start from a usable number.
              return juce::var (proc.adjustmentTargetParameter != nullptr
                                    ? static_cast<double> (proc.adjustmentTargetParameter->get())
                                    : -16.0);
          },
          {} },
        { "gainRatio", &gainRatio, [&proc] { return juce::var (static_cast<double> (proc.getGainRatio())); }, {} },
        { "showListViewer", &showListViewer, [&proc] { return readField (proc.showListViewer); },
          [&proc] (const juce::var& v) { proc.showListViewer = static_cast<bool> (v); } },
        { "truePeakLimit", &truePeakLimit, [&proc] { return juce::var (proc.getTruePeakLimit()); }, {} },
        { "showTooltip", &showTooltip, [&proc] { return readField (proc.showTooltip); },
          [&proc] (const juce::var& v) { proc.showTooltip = static_cast<bool> (v); } },
        { "showMousePositionInfo", &showMousePositionInfo, [&proc] { return readField (proc.showMousePositionInfo); },
          [&proc] (const juce::var& v) { proc.showMousePositionInfo = static_cast<bool> (v); } },
        // Processor state that the settings panel shows.
        { "maxTruePeakError", &settings.maxTruePeakError, [&proc] { return juce::var (proc.getMaxTruePeakError()); }, {} },
        { "sampleRate", &settings.sampleRate, [&proc] { return juce::var (proc.getPreparedSampleRate()); }, {} },
        { "numberOfPresets", &settings.numberOfPresets, [&proc] { return juce::var (proc.getNumPresets()); }, {} },
        { "currentPresetIndex", &settings.currentPresetIndex, [&proc] { return juce::var (proc.requestedPresetIndex); },
          [&proc] (const juce::var& v) { proc.requestedPresetIndex = static_cast<int> (v); } },
        { "presetListChanged", &settings.presetListChanged, [&proc] { return juce::var (proc.presetsReloaded); },
          [&proc] (const juce::var& v) { proc.presetsReloaded = static_cast<bool> (v); } },
        // The standalone program's request for its audio settings: the processor's timer hands it
        // on and clears it, which the mirror shows.
        { "openAudioSettings", &settings.openAudioSettings, [&proc] { return juce::var (proc.openAudioSettings); },
          [&proc] (const juce::var& v) { proc.openAudioSettings = static_cast<bool> (v); } },
        { "showCantSaveDialog", &showCantSaveDialog, [&proc] { return juce::var (proc.cantSavePreset); },
          [&proc] (const juce::var& v) { proc.cantSavePreset = static_cast<bool> (v); } },
    };

    // The table's settings, limited to the ranges the stored state allows.
    const auto addIntegerLink = [this] (const juce::String& name, juce::Value& value, int& field, int minimum, int maximum)
    {
        // Writes are limited before they reach the field: with the width range 1 to 8192, a 0 is
        // stored as 1 and 9000 as 8192. The Value itself is not changed by this. Because field is
        // a reference parameter, capturing it by reference reaches the processor's own int and
        // stays valid after this helper returns; the limits are locals and must be captured by
        // copy.
        editorLinks.push_back ({ name, &value, [&field] { return juce::var (field); },
                                 [&field, minimum, maximum] (const juce::var& v)
                                 { field = juce::jlimit (minimum, maximum, static_cast<int> (v)); } });
    };
    // The same pattern for flags, without limits because both values are valid.
    const auto addBoolLink = [this] (const juce::String& name, juce::Value& value, bool& field)
    {
        editorLinks.push_back ({ name, &value, [&field] { return juce::var (field); },
                                 [&field] (const juce::var& v) { field = static_cast<bool> (v); } });
    };

    // Sort ids count from 1 to numColumns, while the column orders below count from 0 to
    // numColumns - 1. Mixing the two would shift the choice by one column.
    addIntegerLink ("listViewerSortColumnId", listViewerSettings.sortColumnId, proc.listViewerSortColumnId, 1,
                    ListViewer::numColumns);
    addBoolLink ("listViewerSortForward", listViewerSettings.sortForward, proc.listViewerSortForward);

    // The attribute name at index i completes three link names, so
    // StateAttributes::listViewerColumns must list the columns in the same order as the settings
    // and processor arrays.
    for (size_t i = 0; i < ListViewer::numColumns; ++i)
    {
        const juce::String column (StateAttributes::listViewerColumns[i]);
        addBoolLink ("listViewerColumnVisibility." + column, listViewerSettings.visibility[i],
                     proc.listViewerColumnVisibility[i]);
        addIntegerLink ("listViewerColumnWidth." + column, listViewerSettings.width[i], proc.listViewerColumnWidth[i], 1, 8192);
        addIntegerLink ("listViewerColumnOrder." + column, listViewerSettings.order[i], proc.listViewerColumnOrder[i], 0,
                        ListViewer::numColumns - 1);
    }

    // The links give the two PSR colour arrays one Value per list entry.
    const auto isElementOf = [] (const juce::Value* value, const juce::Array<juce::Value>& list)
    { return ! list.isEmpty() && value >= list.begin() && value < list.end(); };

    // Each link adds exactly one entry to mirroredSettings and one to colourListOfLink. Both
    // therefore line up with the links counted across all lists in this order; an entry added to
    // one alone would shift every later index.
    for (const auto* links : allLinks())
        for (const auto& link : *links)
        {
            // Read once, so the mirror and the Value start out equal.
            const auto value = link.read();
            mirroredSettings.push_back (value);
            // Sorts the link by where its Value lives: 1 for an element of psrColours, 2 for
            // psrTextColours, 0 for anything else. The test compares addresses against the array's
            // storage, so neither array may grow or be rebuilt after the links are made, or the
            // stored pointers would dangle.
            colourListOfLink.push_back (isElementOf (link.value, settings.psrColours)       ? 1
                                        : isElementOf (link.value, settings.psrTextColours) ? 2
                                                                                             : 0);
            link.value->setValue (value);
        }

    // The minimum PSR number uses the last text colour in the list: of five entries, the fifth. An
    // empty list gives an empty string.
    minimumPsrTextColour = processor.psrTextColours.isEmpty() ? juce::String() : processor.psrTextColours.strings.getLast();

    // An opaque component spares its parents from drawing behind it, in return for covering its
    // whole area, which paint() does with fillAll.
    setOpaque (true);

    // Write-back of every setting Value.
    for (const auto* links : allLinks())
        for (const auto& link : *links)
            if (link.write != nullptr || link.value == &adjustmentType || link.value == &adjustmentTarget)
                link.value->addListener (this);

    // referTo joins the source that the other Value has at that moment, not the Value object.
    // These two must therefore point at the settings before bindZones passes them to the displays;
    // displays bound earlier would be left on the old source.
    shortTermBarTarget.referTo (settings.shortTermTarget);
    integratedBarTarget.referTo (settings.integratedTarget);

    // Displays.
    leftGrid.getColourValue().referTo (settings.linesColour);
    addAndMakeVisible (leftGrid);
    loudnessCaption.getColourValue().referTo (settings.captionsColour);
    addChildComponent (loudnessCaption);
    middleGrid.getColourValue().referTo (settings.linesColour);
    addAndMakeVisible (middleGrid);
    psrPlrCaption.setMargins (topMargin, bottomMargin);
    // The caption, the PSR and PLR bars and the PSR history all refer to this same zero position
    // and scale, so the printed scale keeps matching what is drawn beside it.
    psrPlrCaption.getZeroPositionValue().referTo (settings.psrAndPlrZeroPosition);
    psrPlrCaption.getScaleValue().referTo (settings.psrAndPlrScale);
    psrPlrCaption.getColourValue().referTo (settings.captionsColour);
    addChildComponent (psrPlrCaption);
    rightGrid.getColourValue().referTo (settings.linesColour);
    addAndMakeVisible (rightGrid);

    momentaryBar.getColourValue().referTo (settings.momentaryLoudnessSumColour);
    momentaryBar.getShowMaximumValue().referTo (settings.showMaximumMomentaryLoudness);
    // The bar's maximum marker and the M_Max number share this one Value, so they cannot disagree.
    momentaryBar.getMaximumLoudnessValue().referTo (maximumMomentaryLoudness);
    // Added hidden, like the other bars and the numerics. applyVisibility() later shows those that
    // the settings ask for.
    addChildComponent (momentaryBar);
    multiChannelLoudnessBar.getColourValue().referTo (settings.momentaryLoudnessColour);
    addChildComponent (multiChannelLoudnessBar);

    // Binds the seven zone Values of a display. It is generic because the bars and the histories
    // offer the same getters, and it needs no common base class. All seven arguments have the same
    // type, so a swapped pair still compiles: the order is target, upper, lower, then the low,
    // lower tolerance, upper tolerance and over colours.
    const auto bindZones = [this] (auto& display, juce::Value& target, juce::Value& upper, juce::Value& lower, juce::Value& low,
                                   juce::Value& lowerColour, juce::Value& upperColour, juce::Value& over)
    {
        display.getTargetValue().referTo (target);
        display.getUpperToleranceValue().referTo (upper);
        display.getLowerToleranceValue().referTo (lower);
        display.getLowColourValue().referTo (low);
        display.getLowerToleranceColourValue().referTo (lowerColour);
        display.getUpperToleranceColourValue().referTo (upperColour);
        display.getOverColourValue().referTo (over);
    };
    // Used for both the short-term bar and its history, so a level falls in the same zone and
    // colour in each. Capturing by reference is enough because the helper is called only inside
    // this constructor.
    const auto bindShortTermZones = [&] (auto& display)
    {
        bindZones (display, shortTermBarTarget, settings.shortTermUpperTolerance, settings.shortTermLowerTolerance,
                   settings.shortTermLoudnessLowColour, settings.shortTermLoudnessLowerToleranceColour,
                   settings.shortTermLoudnessUpperToleranceColour, settings.shortTermLoudnessOverColour);
    };
    // The integrated counterpart, with its own target, tolerances and colours, shared by the
    // integrated bar and history.
    const auto bindIntegratedZones = [&] (auto& display)
    {
        bindZones (display, integratedBarTarget, settings.integratedUpperTolerance, settings.integratedLowerTolerance,
                   settings.integratedLoudnessLowColour, settings.integratedLoudnessLowerToleranceColour,
                   settings.integratedLoudnessUpperToleranceColour, settings.integratedLoudnessOverColour);
    };

    shortTermBar.getShowMaximumValue().referTo (settings.showMaximumShortTermLoudness);
    shortTermBar.getMaximumLoudnessValue().referTo (maximumShortTermLoudness);
    bindShortTermZones (shortTermBar);
    // The short-term bar shows no over-amount number.
    shortTermBar.getOverAmountColourValue().setValue (juce::Colours::transparentWhite.toString());
    addChildComponent (shortTermBar);

    loudnessRangeBar.getColourValue().referTo (settings.loudnessRangeColour);
    addChildComponent (loudnessRangeBar);
    bindIntegratedZones (integratedBar);
    // Here the over-amount number follows a setting, whereas the short-term bar holds its own
    // transparent colour that is tied to no setting.
    integratedBar.getOverAmountColourValue().referTo (settings.integratedLoudnessRelativeTextColour);
    addChildComponent (integratedBar);

    // Sets up one number display, added hidden. The relative scale offset goes to absolute
    // loudness readings only. LRA, PSR and PLR are differences between levels, and moving the zero
    // point of the scale shifts both levels equally, so they take no offset. Only numerics marked
    // clickable report to the container.
    const auto setUpNumeric = [this] (LoudnessNumeric& numeric, juce::Value& value, bool withOffset, juce::Value& colour,
                                      const juce::String& caption, bool numberOnTop, bool clickable)
    {
        numeric.getValueObject().referTo (value);
        if (withOffset)
            numeric.getRelativeScaleOffsetValue().referTo (settings.relativeScaleOffset);
        numeric.getTextColourValue().referTo (colour);
        numeric.setCaption (caption, numberOnTop);
        if (clickable)
            numeric.addListener (this);
        addChildComponent (numeric);
    };

    setUpNumeric (momentaryNumeric, momentaryLoudness, true, settings.momentaryLoudnessTextColour, "M", true, true);
    // The text colour here is a Value of the container, not a setting, so it can change with the
    // reading without altering the user's colours. The momentary number refers straight to its
    // setting.
    setUpNumeric (shortTermNumeric, shortTermLoudness, true, shortTermTextColour, "S", true, true);
    setUpNumeric (loudnessRangeNumeric, loudnessRange, false, settings.loudnessRangeTextColour, "LRA", true, true);
    setUpNumeric (integratedNumeric, integratedLoudness, true, integratedTextColour, "I", true, true);
    setUpNumeric (maximumMomentaryNumeric, maximumMomentaryLoudness, true, settings.momentaryLoudnessTextColour, "M_Max",
                  false, false);
    // The maxima and the minimum PSR pass false for clickable, so the container is not registered
    // as their listener.
    setUpNumeric (maximumShortTermNumeric, maximumShortTermLoudness, true, maximumShortTermTextColour, "S_Max", false,
                  false);

    psrBar.getPsrValue().referTo (psr);
    psrBar.getZeroPositionValue().referTo (settings.psrAndPlrZeroPosition);
    psrBar.getScaleValue().referTo (settings.psrAndPlrScale);
    // Hands over the whole list of colour Values. The destructor passes an empty list to undo
    // this.
    psrBar.setColourValues (settings.psrColours);
    addChildComponent (psrBar);
    // The same dash and the same limit are given to the minimum PSR and PLR numerics, so all three
    // switch from number to dash at the same point.
    psrNumeric.setTextAboveLimit ("-", 9900.0f);
    setUpNumeric (psrNumeric, psr, false, psrTextColour, "PSR", true, true);
    minimumPsrNumeric.setTextAboveLimit ("-", 9900.0f);
    setUpNumeric (minimumPsrNumeric, minimumPsr, false, minimumPsrTextColour, "PSR_Min", false, false);
    minimumPsrNumeric.setCaptionTextHeightProportion (0.85f);

    plrBar.getPlrValue().referTo (plr);
    // Three thresholds divide the scale into four zones, which is why four colours are bound after
    // them.
    plrBar.getHighValue().referTo (settings.plrHigh);
    plrBar.getMiddleValue().referTo (settings.plrMiddle);
    plrBar.getLowValue().referTo (settings.plrLow);
    plrBar.getHighColourValue().referTo (settings.plrHighColour);
    plrBar.getMidHighColourValue().referTo (settings.plrMidHighColour);
    plrBar.getMidLowColourValue().referTo (settings.plrMidLowColour);
    plrBar.getLowColourValue().referTo (settings.plrLowColour);
    plrBar.getZeroPositionValue().referTo (settings.psrAndPlrZeroPosition);
    plrBar.getScaleValue().referTo (settings.psrAndPlrScale);
    addChildComponent (plrBar);
    plrNumeric.setTextAboveLimit ("-", 9900.0f);
    setUpNumeric (plrNumeric, plr, false, plrTextColour, "PLR", true, true);

    // The histories, bottom to top.
    auto& clipper = historyGroup.getClipper();
    // The gain goes to every history except PSR. A gain moves peak and loudness together: with 3
    // dB more, a peak of -1 and a loudness of -14 become 2 and -11, and the difference stays 13.
    truePeakHistory.getGainValue().referTo (gainRatio);
    truePeakHistory.getColourValue().referTo (settings.truePeakOverColour);
    // JUCE paints later siblings over earlier ones, so moving any of these add calls changes which
    // curve covers which. The parent is the clipper, not the container, so drawing is cut off at
    // the clipper's bounds.
    clipper.addChildComponent (truePeakHistory);
    psrHistory.getZeroPositionValue().referTo (settings.psrAndPlrZeroPosition);
    psrHistory.getScaleValue().referTo (settings.psrAndPlrScale);
    psrHistory.getReferenceValue().referTo (settings.psrReference);
    psrHistory.setColourValues (settings.psrColours);
    psrHistory.getReferenceColourValue().referTo (settings.psrReferenceColour);
    clipper.addChildComponent (psrHistory);
    loudnessRangeHistory.getGainValue().referTo (gainRatio);
    loudnessRangeHistory.getColourValue().referTo (settings.loudnessRangeColour);
    clipper.addChildComponent (loudnessRangeHistory);
    momentaryHistory.getGainValue().referTo (gainRatio);
    momentaryHistory.getColourValue().referTo (settings.momentaryLoudnessSumColour);
    clipper.addChildComponent (momentaryHistory);
    shortTermHistory.getGainValue().referTo (gainRatio);
    bindShortTermZones (shortTermHistory);
    clipper.addChildComponent (shortTermHistory);
    integratedHistory.getGainValue().referTo (gainRatio);
    bindIntegratedZones (integratedHistory);
    clipper.addChildComponent (integratedHistory);

    historyGroup.getLinesColourValue().referTo (settings.linesColour);
    historyGroup.getCaptionsColourValue().referTo (settings.captionsColour);
    historyGroup.getMousePositionInfoColourValue().referTo (settings.mousePositionInfoColour);
    historyGroup.getShowMousePositionInfoValue().referTo (showMousePositionInfo);
    addAndMakeVisible (historyGroup);

    for (auto* label : { &truePeakCaptionLabel, &truePeakValueLabel })
    {
        // Both labels are set up alike and stay hidden until applyVisibility() gives them their
        // common flag.
        label->setColour (juce::Label::textColourId, juce::Colours::lightgrey);
        label->setJustificationType (juce::Justification::right);
        addChildComponent (*label);
    }

    truePeakCaptionLabel.setText ("True Peak", juce::dontSendNotification);

    // Adjustment section.
    adjustmentComponent.adjustToButton.addListener (this);
    adjustmentComponent.adjustmentTypeSwitcher.getValueObject().referTo (adjustmentType);
    auto& target = adjustmentComponent.adjustmentTargetSlider;
    // The slider is configured for the current adjustment type before it shares adjustmentTarget.
    // Were it bound first, a slider that clips to its range could push a clipped number into the
    // shared Value, which this container listens to.
    configureTargetSlider (adjustmentType.getValue());
    target.getValueObject().referTo (adjustmentTarget);
    target.getDraggingValue().referTo (adjustmentTargetDragging);
    // Makes the start and end of a drag known to the container, separately from the changes of the
    // target value itself.
    adjustmentTargetDragging.addListener (this);

    // Restoring the stored state must not pass for a user's click, so no notification is sent.
    if (processor.enableAdjustmentParameter != nullptr)
        adjustmentComponent.powerButton.setToggleState (processor.enableAdjustmentParameter->get(), juce::dontSendNotification);

    // The gain slider follows the button's actual state, which also covers the case of a missing
    // enable parameter.
    adjustmentComponent.gainSlider.setEnabled (adjustmentComponent.powerButton.getToggleState());
    adjustmentComponent.powerButton.addListener (this);

    // The notification is asynchronous, so it is delivered from the message loop after the
    // constructor has finished and also reaches the listener added just below.
    if (processor.adjustmentGainParameter != nullptr)
        adjustmentComponent.gainSlider.setValue (processor.adjustmentGainParameter->get(), juce::sendNotificationAsync);

    adjustmentComponent.gainSlider.addListener (this);
    // Undo and redo start disabled in a new editor.
    adjustmentComponent.undoButton.setEnabled (false);
    adjustmentComponent.redoButton.setEnabled (false);
    adjustmentComponent.undoButton.addListener (this);
    adjustmentComponent.redoButton.addListener (this);
    adjustmentComponent.undoButton.setArrowColour (juce::Colour (127, 127, 127));
    adjustmentComponent.redoButton.setArrowColour (juce::Colour (127, 127, 127));
    // A combo box reports id 0 when nothing is selected, which is the value applySyncColours()
    // treats as not synced.
    adjustmentComponent.syncGroupBox.getSelectedIdAsValue().referTo (settings.syncGroup);
    addAndMakeVisible (adjustmentComponent);

    // The history table, slid in and out by showListViewer; its top edge resizes or closes it.
    listViewer.setSize (1, processor.listViewerHeight);
    addChildComponent (listViewer);
    listViewer.setVisible (static_cast<bool> (showListViewer.getValue()));
    // This minimum also serves as the lower bound for the maximum height in resized().
    listViewerConstrainer.setMinimumHeight (50);
    // The edge is given showListViewer as well as the table, so closing by drag goes through the
    // same Value as the list button.
    listViewerEdge = std::make_unique<ResizableClosingEdgeComponent> (&listViewer, &listViewerConstrainer,
                                                                      juce::ResizableEdgeComponent::topEdge, showListViewer);
    addAndMakeVisible (*listViewerEdge);

    // The banner and the help button, above the table, so an open table never covers them.
    addChildComponent (fileNameBanner);
    tooltip.getToggleStateValue().referTo (showTooltip);
    tooltip.getTextColourOnValue().referTo (settings.helpOnColour);
    tooltip.getTextColourOffValue().referTo (settings.helpOffColour);
    addAndMakeVisible (tooltip);

    // The bottom buttons, reset and pause.
    listButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    listButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    // setColour takes the colour as it is now. Unlike a referred Value it does not follow later
    // changes to the processor's string, so the button must then be coloured again.
    listButton.setColour (juce::TextButton::textColourOnId, juce::Colour::fromString (processor.helpOnColour));
    listButton.setColour (juce::TextButton::textColourOffId, juce::Colour::fromString (processor.helpOffColour));
    listButton.setClickingTogglesState (true);
    // The button needs no click listener: a click changes showListViewer, whose link stores the
    // new state in the processor.
    listButton.getToggleStateValue().referTo (showListViewer);
    addAndMakeVisible (listButton);


    resetButton.addListener (this);
    resetButton.setButtonText ("reset");
    resetButton.setColour (juce::TextButton::buttonColourId, juce::Colours::darkred);
    addAndMakeVisible (resetButton);
    pauseButton.addListener (this);
    pauseButton.setButtonText ("pause");
    // Pause stays down until clicked again, while reset is a momentary button without a toggle
    // state.
    pauseButton.setClickingTogglesState (true);
    pauseButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    pauseButton.setColour (juce::TextButton::textColourOffId, juce::Colour::fromString (processor.pauseColour));
    // While on, the colours are inverted: the pause colour fills the button and the background
    // colour becomes its text.
    pauseButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour::fromString (processor.pauseColour));
    pauseButton.setColour (juce::TextButton::textColourOnId, juce::Colour::fromString (processor.backgroundColour));
    addAndMakeVisible (pauseButton);

    // The listener is already attached here, so a notification would look like a click on pause.
    if (processor.pauseParameter != nullptr)
        pauseButton.setToggleState (processor.pauseParameter->get(), juce::dontSendNotification);

    fileButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    fileButton.setColour (juce::TextButton::textColourOffId, juce::Colour::fromString (processor.helpOffColour));
    fileButton.addListener (this);
    addAndMakeVisible (fileButton);
    reportButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    reportButton.setColour (juce::TextButton::textColourOffId, juce::Colour::fromString (processor.helpOffColour));
    reportButton.addListener (this);
    addAndMakeVisible (reportButton);

    // The settings drawer, collapsed at the left edge; while the settings float it stays
    // hidden (the panel has opened the window).
    settingsPanel = std::make_unique<SettingsPanel> (processor, *this, settings, tooltip, helpLabels);
    addAndMakeVisible (*settingsPanel);
    // A negative x pushes the collapsible part past the left edge: with a collapsible width of 300
    // the drawer sits at -300 and only what lies beyond that width remains in view.
    settingsPanel->setCollapsedPosition (-settingsPanel->getCollapsibleWidth(), GuiContainerLayout::settingsPanelTop);

    if (settingsPanel->isFloating())
    {
        // Expanded although hidden, so the drawer's collapsed state does not apply to the settings
        // shown in their own window.
        settingsPanel->setExpanded (true);
        settingsPanel->setVisible (false);
    }

    // The dialogs, hidden until used (the analysis dialog shows itself while one runs).
    addChildComponent (reportWriterDialog);
    addChildComponent (offlineAnalysisDialog);
    // The callback captures the container, which owns the dialog, so it cannot be called on a
    // container that is already gone.
    offlineAnalysisDialog.onAnalysisStarted = [this] (const juce::File& file) { analysisStarted (file); };
    addChildComponent (savePresetDialog);
    addChildComponent (deletePresetDialog);
    addChildComponent (cantSaveDialog);
    addChildComponent (messageDialog);
    // Keeps messages above the other dialogs, even when one of those is brought to the front
    // later.
    messageDialog.setAlwaysOnTop (true);

    // Both calls read the seeded Values, so they must come after the links. Visibility is settled
    // before applyDisplayBindings() runs the layout.
    applySyncColours();
    applyVisibility();

    registerHelpTexts();
    applyDisplayBindings();

    // No update check belongs to the meter: that request is heard and left alone.
    settings.checkForUpdatesNow.addListener (this);
    settings.showTrademarkNotice.addListener (this);
    // The order matters: a Value registers its listeners with the source it holds, so it must take
    // over the slider's source before the container is added.
    adjustmentGainReleased = adjustmentComponent.gainSlider.getMouseUpValue();
    adjustmentGainReleased.addListener (this);

    updateTruePeakLabelColour();
    // Requests a callback every 50 ms. These arrive on the message thread, so the first one comes
    // after construction has finished.
    startTimerHz (20);
}

// Runs while all members still exist: gestures are ended first, then timer and animation stop, and
// then the listeners are removed. Listeners on juce::Value members need no removal here, because a
// Value drops its own list when it is destroyed.
GuiContainer::~GuiContainer()
{
    // A drag cut short by closing the editor still ends its gesture in the host.
    adjustmentGainInteraction.finish();
    adjustmentTargetInteraction.finish();
    stopTimer();
    // The animator belongs to the desktop and outlives this editor. Passing false leaves the table
    // where it is; a jump to its final position would call childBoundsChanged() and run a layout
    // during teardown.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&listViewer, false);
    adjustmentComponent.adjustToButton.removeListener (this);
    adjustmentComponent.powerButton.removeListener (this);
    adjustmentComponent.undoButton.removeListener (this);
    adjustmentComponent.redoButton.removeListener (this);
    adjustmentComponent.gainSlider.removeListener (this);
    // Both displays were handed the settings' colour Values. An empty list makes them let go while
    // those Values still exist.
    psrBar.setColourValues ({});
    psrHistory.setColourValues ({});
}

void GuiContainer::paint (juce::Graphics& g)
{
    // The colour string is parsed at each paint, so a changed background needs only a repaint.
    g.fillAll (juce::Colour::fromString (settings.backgroundColour.toString()));
}

void GuiContainer::resized()
{
    // The table's top edge stops at the top of the content: a taller table would no longer fit,
    // and its stored height would stop following the edge.
    listViewerConstrainer.setMaximumHeight (
        std::max (getHeight() - GuiContainerLayout::freeStripAtBottom, listViewerConstrainer.getMinimumHeight()));
    updateLayout();
}

// Keeps the stored table height in step with the dragged edge. With 500 stored and a container 400
// high, the table's reduced height is not stored and 500 survives; with 200 stored, the new height
// replaces it.
void GuiContainer::childBoundsChanged (juce::Component* child)
{
    // JUCE reports every direct child here, including those that updateLayout() moves. Reacting to
    // the table alone keeps the layout from starting itself again for each of them.
    if (child != &listViewer)
        return;

    // A stored height the container cannot show stays as it is, so a later drag does not lose it.
    if (processor.listViewerHeight <= getHeight())
        processor.listViewerHeight = listViewer.getHeight();

    updateLayout();
}

// Lays out the children, then connects the history's time axis and binds the targets anew. Calling
// it again does no harm, since referTo on a source that is already shared changes nothing.
void GuiContainer::applyDisplayBindings()
{
    updateLayout();
    historyGroup.getTimeRangeValue().referTo (settings.loudnessHistoryTimeRange);
    historyGroup.getTimeCaptionModeValue().referTo (settings.timeCaptionMode);
    historyGroup.setMousePositionInfoVisible (true);
    // The standalone program has no host time: its captions always show the measurement time.
    historyGroup.getTimeGrid().setStandalone (processor.isStandaloneBuild());

    // The intermediate Value is pointed at the setting first and the displays second. In the
    // reverse order the displays would join whatever source it held before.
    shortTermBarTarget.referTo (settings.shortTermTarget);
    shortTermBar.getTargetValue().referTo (shortTermBarTarget);
    shortTermHistory.getTargetValue().referTo (shortTermBarTarget);
    integratedBarTarget.referTo (settings.integratedTarget);
    integratedBar.getTargetValue().referTo (integratedBarTarget);
    integratedHistory.getTargetValue().referTo (integratedBarTarget);

    // Item ids run from 1 to 32, because a combo box keeps 0 for no selection.
    for (int group = 1; group <= 32; ++group)
        adjustmentComponent.syncGroupBox.setItemEnabled (group, true);
}

// Copies the show settings into a plain struct, lets GuiContainerVisibility::compute decide, and
// applies the result. The rules that combine settings stay in that function; nothing here should
// decide on visibility by itself. It moves no component, so a change that affects the arrangement
// also needs updateLayout().
void GuiContainer::applyVisibility()
{
    GuiContainerVisibility::ShowSettings show;
    show.showMomentaryLoudnessBar = settings.showMomentaryLoudnessBar.getValue();
    show.showShortTermLoudnessBar = settings.showShortTermLoudnessBar.getValue();
    show.showLoudnessRangeBar = settings.showLoudnessRangeBar.getValue();
    show.showIntegratedLoudnessBar = settings.showIntegratedLoudnessBar.getValue();
    show.showMaximumMomentaryLoudness = settings.showMaximumMomentaryLoudness.getValue();
    show.showMaximumShortTermLoudness = settings.showMaximumShortTermLoudness.getValue();
    show.showPsrBar = settings.showPsrBar.getValue();
    show.showMinimumPsr = settings.showMinimumPsr.getValue();
    show.showPlrBar = settings.showPlrBar.getValue();
    show.showTruePeakOverHistory = settings.showTruePeakOverHistory.getValue();
    show.showPsrHistory = settings.showPsrHistory.getValue();
    show.showLoudnessRangeHistory = settings.showLoudnessRangeHistory.getValue();
    show.showMomentaryLoudnessHistory = settings.showMomentaryLoudnessHistory.getValue();
    show.showShortTermLoudnessHistory = settings.showShortTermLoudnessHistory.getValue();
    show.showIntegratedLoudnessHistory = settings.showIntegratedLoudnessHistory.getValue();
    show.showTruePeak = settings.showTruePeak.getValue();
    show.measureTruePeak = settings.measureTruePeak.getValue();
    const auto v = GuiContainerVisibility::compute (show);

    // The casts give the list one element type, since the three components have different classes.
    // They share a flag and so appear and disappear together.
    for (juce::Component* c : { static_cast<juce::Component*> (&momentaryBar), static_cast<juce::Component*> (&multiChannelLoudnessBar),
                                static_cast<juce::Component*> (&momentaryNumeric) })
        c->setVisible (v.momentary);

    // The maximum numbers have flags separate from their bars, because each depends on a setting
    // of its own as well.
    maximumMomentaryNumeric.setVisible (v.maximumMomentaryNumeric);
    shortTermBar.setVisible (v.shortTerm);
    shortTermNumeric.setVisible (v.shortTerm);
    maximumShortTermNumeric.setVisible (v.maximumShortTermNumeric);
    loudnessRangeBar.setVisible (v.loudnessRange);
    loudnessRangeNumeric.setVisible (v.loudnessRange);
    integratedBar.setVisible (v.integrated);
    integratedNumeric.setVisible (v.integrated);
    psrBar.setVisible (v.psr);
    psrNumeric.setVisible (v.psr);
    minimumPsrNumeric.setVisible (v.minimumPsrNumeric);
    plrBar.setVisible (v.plr);
    plrNumeric.setVisible (v.plr);
    // Hiding a history only stops it being drawn; its place in the clipper's stacking order is
    // kept.
    truePeakHistory.setVisible (v.truePeakHistory);
    psrHistory.setVisible (v.psrHistory);
    loudnessRangeHistory.setVisible (v.loudnessRangeHistory);
    momentaryHistory.setVisible (v.momentaryHistory);
    shortTermHistory.setVisible (v.shortTermHistory);
    integratedHistory.setVisible (v.integratedHistory);
    truePeakCaptionLabel.setVisible (v.truePeakLabels);
    truePeakValueLabel.setVisible (v.truePeakLabels);
}

// Marks the controls that act on a sync group. Group 3 gives gold text on reset and adjust and a
// gold power button; group 0 gives light grey text and the blue power colour. Must run again
// whenever syncGroup changes, as these colours are set, not referred.
void GuiContainer::applySyncColours()
{
    const bool synced = static_cast<int> (settings.syncGroup.getValue()) > 0;
    const auto textColour = synced ? juce::Colours::gold : juce::Colours::lightgrey;
    resetButton.setColour (juce::TextButton::textColourOffId, textColour);
    adjustmentComponent.adjustToButton.setColour (juce::TextButton::textColourOffId, textColour);
    adjustmentComponent.powerButton.setOnColour (synced ? juce::Colours::gold : syncOffPowerColour);
}

// Connects the table of help texts with the actual components. The rows name their targets by enum
// value, so the texts need no knowledge of the container's members.
void GuiContainer::registerHelpTexts()
{
    using GuiContainerHelpTexts::Target;

    const auto component = [this] (Target target) -> juce::Component*
    {
        // There is no default case, so a compiler that checks enum switches can point out a new
        // Target that has no component here.
        switch (target)
        {
            case Target::helpButton: return &tooltip;
            case Target::adjustToButton: return &adjustmentComponent.adjustToButton;
            case Target::adjustmentTypeSwitcher: return &adjustmentComponent.adjustmentTypeSwitcher;
            case Target::adjustmentTargetSlider: return &adjustmentComponent.adjustmentTargetSlider;
            case Target::powerButton: return &adjustmentComponent.powerButton;
            case Target::gainSlider: return &adjustmentComponent.gainSlider;
            case Target::undoButton: return &adjustmentComponent.undoButton;
            case Target::redoButton: return &adjustmentComponent.redoButton;
            case Target::syncGroupBox: return &adjustmentComponent.syncGroupBox;
            case Target::resetButton: return &resetButton;
            case Target::pauseButton: return &pauseButton;
            case Target::loudnessCaption: return &loudnessCaption;
            case Target::psrPlrCaption: return &psrPlrCaption;
            case Target::plrBar: return &plrBar;
            case Target::plrNumeric: return &plrNumeric;
            case Target::psrBar: return &psrBar;
            case Target::psrNumeric: return &psrNumeric;
            case Target::multiChannelLoudnessBar: return &multiChannelLoudnessBar;
            case Target::momentaryNumeric: return &momentaryNumeric;
            case Target::shortTermBar: return &shortTermBar;
            case Target::shortTermNumeric: return &shortTermNumeric;
            case Target::loudnessRangeBar: return &loudnessRangeBar;
            case Target::loudnessRangeNumeric: return &loudnessRangeNumeric;
            case Target::integratedBar: return &integratedBar;
            case Target::integratedNumeric: return &integratedNumeric;
            case Target::truePeakCaptionLabel: return &truePeakCaptionLabel;
            case Target::truePeakValueLabel: return &truePeakValueLabel;
            case Target::maximumShortTermNumeric: return &maximumShortTermNumeric;
            case Target::maximumMomentaryNumeric: return &maximumMomentaryNumeric;
            case Target::minimumPsrNumeric: return &minimumPsrNumeric;
            case Target::historyGroup: return &historyGroup;
            case Target::listButton: return &listButton;
            case Target::fileButton: return &fileButton;
            case Target::reportButton: return &reportButton;
        }

        // Reached only for a value outside the listed cases. The loop below then skips the row and
        // makes no label for it.
        return nullptr;
    };

    // One label is created per row that has a component. The labels are kept in helpLabels, which
    // the settings panel also received, so both add to the same collection.
    for (const auto& row : GuiContainerHelpTexts::rows())
        if (auto* client = component (row.target))
            tooltip.setTooltipComponent (client, addHelpTextLabel (helpLabels, row.text));

    // The table, its header and every cell it makes share one help label.
    listViewer.setHelpRegistration ([this, help = addHelpTextLabel (helpLabels, ListViewer::helpText())] (
                                        juce::Component& client) { tooltip.setTooltipComponent (&client, help); });
}
