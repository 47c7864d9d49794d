#include "editor/GuiContainer.h"
#include "editor/SaveChooserAnswer.h"

#include "editor/GuiContainerValueChanges.h"
#include "processor/ParameterGestures.h"
#include "processor/TessaroAudioProcessor.h"

#include <cmath>

// The road back from the Values and controls to the processor: a setting changed in the editor
// is written into the processor (and into the timer's last copy, so it is not copied back), the
// displays follow, and buttons, fader and numbers act through the processor's host parameters,
// each change of a parameter inside one gesture. What the timer copied from the processor only
// moves the displays: it is never sent back to the processor or the host.

namespace
{
/** The target field's lower end: true-peak targets (type 3) lie in -5 ... 0, loudness ones in
    -60 ... 0. */
double lowestAdjustmentTarget (int adjustmentTypeIndex)
{
    return adjustmentTypeIndex == 3 ? -5.0 : -60.0;
}
} // namespace

const SettingsValueLinks::Link* GuiContainer::findLink (const juce::Value& changed, size_t& index) const
{
    index = 0;

    for (const auto* links : allLinks())
    {
        for (const auto& link : *links)
        {
            if (link.value->refersToSameSourceAs (changed))
                return &link;

            ++index;
        }
    }

    return nullptr;
}

bool GuiContainer::changedInEditor (const SettingsValueLinks::Link& link, size_t index) const
{
    // var compares loosely: a control may hand a number back as another type (int for double).
    return link.value->getValue() != mirroredSettings[index];
}

void GuiContainer::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (adjustmentTargetDragging))
        adjustmentTargetInteractionChanged();
    else if (value.refersToSameSourceAs (adjustmentType))
        adjustmentTypeChanged();
    else if (value.refersToSameSourceAs (adjustmentTarget))
        adjustmentTargetChanged();
    else if (value.refersToSameSourceAs (adjustmentGainReleased))
    {
        if (static_cast<bool> (value.getValue()))
        {
            addFaderGainToHistory();
            value = false;
        }
    }
    else if (value.refersToSameSourceAs (settings.showTrademarkNotice))
    {
        if (static_cast<bool> (value.getValue()))
        {
            showTrademarkNotice();
            value = false;
        }
    }
    else if (value.refersToSameSourceAs (showCantSaveDialog))
    {
        // The processor raised the flag: the notice clears it again through this same link.
        settingChanged (value);

        if (static_cast<bool> (value.getValue()))
        {
            showCantSaveNotice();
            value = false;
        }
    }
    else
    {
        settingChanged (value);
    }
}

void GuiContainer::showCantSaveNotice()
{
    cantSaveDialog.setFilePath (processor.cantSavePresetPath);
    cantSaveDialog.setVisible (true);
    updateLayout();
}

void GuiContainer::addFaderGainToHistory()
{
    const auto gain = static_cast<float> (adjustmentComponent.gainSlider.getValue());
    auto& synchroniser = processor.synchroniser;
    const auto& history = synchroniser.getGainHistory();
    const int current = synchroniser.getCurrentGainEntryIndex();

    // A release that left the gain where the history stands (a click on the fader, a drag back
    // to the start) is no step of its own: recording it would cut off the steps to redo. Half
    // the fader's step tells apart what the parameter's rounding does not.
    if (current >= 0 && std::abs (history[static_cast<size_t> (current)].gain - gain) < 0.005f)
        return;

    synchroniser.addToGainHistory (Synchroniser::now(), gain);
    adjustmentComponent.undoButton.setEnabled (true);
    adjustmentComponent.redoButton.setEnabled (false);
}

void GuiContainer::settingChanged (juce::Value& value)
{
    size_t index = 0;
    const auto* link = findLink (value, index);

    if (link == nullptr)
        return;

    const auto reactions = GuiContainerValueChanges::reactionsTo (link->name);
    const bool fromEditor = changedInEditor (*link, index);

    if (fromEditor)
    {
        // A PSR colour list is written entry by entry only while both lists are of one length.
        const auto list = colourListOfLink[index];

        if ((list == 1 && processor.psrColours.size() != settings.psrColours.size())
            || (list == 2 && processor.psrTextColours.size() != settings.psrTextColours.size()))
            return;

        if (link->write != nullptr)
            link->write (value.getValue());

        mirroredSettings[index] = link->read();

        // A value the processor limited shows as stored; the call that follows is a mirror's.
        if (value.getValue() != mirroredSettings[index])
            value = mirroredSettings[index];

        if ((reactions & GuiContainerValueChanges::endsOfflineResult) != 0)
            processor.offlineResultShown = false;
    }

    applyReactions (reactions);

    if (fromEditor && (reactions & GuiContainerValueChanges::hostDisplay) != 0)
        processor.refreshHostDisplay();
}

void GuiContainer::applyReactions (unsigned reactions)
{
    namespace Changes = GuiContainerValueChanges;
    const auto colourOf = [] (const juce::Value& v) { return juce::Colour::fromString (v.toString()); };

    if ((reactions & Changes::syncColours) != 0)
        applySyncColours();

    if ((reactions & Changes::truePeakLabelColour) != 0)
        updateTruePeakLabelColour();

    if ((reactions & Changes::pauseButtonColours) != 0)
    {
        pauseButton.setColour (juce::TextButton::textColourOffId, colourOf (settings.pauseColour));
        pauseButton.setColour (juce::TextButton::buttonOnColourId, colourOf (settings.pauseColour));
    }

    if ((reactions & Changes::listButtonOnColour) != 0)
        listButton.setColour (juce::TextButton::textColourOnId, colourOf (settings.helpOnColour));

    if ((reactions & Changes::bottomButtonsOffColour) != 0)
        for (auto* button : { &listButton, &fileButton, &reportButton })
            button->setColour (juce::TextButton::textColourOffId, colourOf (settings.helpOffColour));

    if ((reactions & Changes::backgroundColour) != 0)
        pauseButton.setColour (juce::TextButton::textColourOnId, colourOf (settings.backgroundColour));

    if ((reactions & (Changes::backgroundColour | Changes::repaint)) != 0)
        repaint();

    if ((reactions & Changes::visibility) != 0)
        applyVisibility();

    if ((reactions & Changes::layout) != 0)
        updateLayout();

    if ((reactions & Changes::slideListViewer) != 0)
        slideListViewer();

    if ((reactions & Changes::dockedSettingsPanel) != 0 && settingsPanel != nullptr && ! settingsPanel->isFloating())
        updateLayout();
}

void GuiContainer::adjustmentTypeChanged()
{
    size_t typeIndex = 0, targetIndex = 0;
    const auto* typeLink = findLink (adjustmentType, typeIndex);
    const auto* targetLink = findLink (adjustmentTarget, targetIndex);
    jassert (typeLink != nullptr && targetLink != nullptr);

    const int type = adjustmentType.getValue();

    if (changedInEditor (*typeLink, typeIndex))
    {
        // The processor's next tick would set the target to the one of the chosen type; doing
        // it now keeps the target field from clamping the old target into the new range and
        // sending that clamped value (which the next tick would store as the new type's setting).
        if (ParameterGestures::setWithGesture (processor.adjustmentTypeParameter, static_cast<float> (type)))
            processor.updateAdjustmentTarget();

        mirroredSettings[typeIndex] = typeLink->read();
        mirroredSettings[targetIndex] = targetLink->read();
        adjustmentTarget = mirroredSettings[targetIndex];
    }
    else
    {
        // A type the timer copied: clamping the target into the new range is not the user's
        // change either, so it is not sent; the processor sets the new type's target itself.
        const auto target = static_cast<double> (adjustmentTarget.getValue());
        const double clamped = juce::jlimit (lowestAdjustmentTarget (type), 0.0, target);

        if (clamped != target)
            mirroredSettings[targetIndex] = clamped;
    }

    configureTargetSlider (type);
}

void GuiContainer::configureTargetSlider (int type)
{
    // The target follows the measurement it is for; a true-peak target of 0 means "as high as
    // the meter's error allows".
    auto& target = adjustmentComponent.adjustmentTargetSlider;
    const bool truePeak = type == 3;
    target.setRange (lowestAdjustmentTarget (type), 0.0);
    target.setDefaultValue (truePeak ? -1.0 : -16.0);
    target.setTextForValue (truePeak ? "auto" : "0.0 LUFS", 0.0);
    target.setSuffix (truePeak ? " dB(TP)" : " LUFS");
    settings.adjustmentTargetUnit = juce::String (truePeak ? " dB(TP)" : " LUFS");
}

void GuiContainer::adjustmentTargetChanged()
{
    size_t index = 0;
    const auto* link = findLink (adjustmentTarget, index);

    if (link == nullptr || ! changedInEditor (*link, index))
        return;

    adjustmentTargetInteraction.set (static_cast<float> (static_cast<double> (adjustmentTarget.getValue())));
    mirroredSettings[index] = link->read();
}

void GuiContainer::adjustmentTargetInteractionChanged()
{
    if (static_cast<bool> (adjustmentTargetDragging.getValue()))
    {
        adjustmentTargetInteraction.start();
        return;
    }

    // The last number of the interaction, then the end of its gesture.
    adjustmentTargetChanged();
    adjustmentTargetInteraction.finish();
}

void GuiContainer::showTrademarkNotice()
{
    messageDialog.showMessage ("Copyright notice",
                               "AAX is a trademark of Avid Technology.\n"
                               "ASIO is a trademark and software of Steinberg Media Technologies GmbH.\n"
                               "Audio Units is a trademark of Apple Inc.\n"
                               "VST is a trademark of Steinberg Media Technologies GmbH.",
                               true);
}

void GuiContainer::buttonClicked (juce::Button* button)
{
    auto& section = adjustmentComponent;

    if (button == &resetButton || button == &momentaryNumeric || button == &shortTermNumeric
        || button == &loudnessRangeNumeric || button == &integratedNumeric || button == &psrNumeric || button == &plrNumeric)
    {
        processor.triggerReset();
    }
    else if (button == &pauseButton)
    {
        ParameterGestures::setWithGesture (processor.pauseParameter, pauseButton.getToggleState() ? 1.0f : 0.0f);
        cachedPauseParameter = pauseButton.getToggleState();
    }
    else if (button == &section.adjustToButton)
    {
        processor.triggerAdjust();
    }
    else if (button == &section.powerButton)
    {
        ParameterGestures::setWithGesture (processor.enableAdjustmentParameter,
                                           section.powerButton.getToggleState() ? 1.0f : 0.0f);
    }
    else if (button == &section.undoButton)
    {
        processor.synchroniser.undoGainChange();
    }
    else if (button == &section.redoButton)
    {
        processor.synchroniser.redoGainChange();
    }
    else if (button == &fileButton)
    {
        fileButton.setState (juce::Button::buttonNormal);
        chooseFileToAnalyse();
    }
    else if (button == &reportButton)
    {
        reportButton.setState (juce::Button::buttonNormal);
        chooseReportFile();
    }
}

void GuiContainer::slideListViewer()
{
    const int H = getHeight();
    int y = H;

    if (static_cast<bool> (showListViewer.getValue()))
    {
        const int h = processor.listViewerHeight;
        y = std::max (H - h - GuiContainerLayout::freeStripAtBottom, 0);

        // Shrunk to what the container shows, but never below the table's smallest height.
        if (h > H - y - GuiContainerLayout::freeStripAtBottom)
            processor.listViewerHeight = std::max (H - y - GuiContainerLayout::freeStripAtBottom,
                                                   static_cast<int> (listViewerConstrainer.getMinimumHeight()));

        listViewer.setVisible (true);
    }

    listViewerSlideRunning = true;
    juce::Desktop::getInstance().getAnimator().animateComponent (
        &listViewer, { 0, y, listViewer.getWidth(), processor.listViewerHeight }, 1.0f, 300, false, 0.0, 0.0);
}

juce::File GuiContainer::getReportChooserStart() const
{
    if (processor.offlineResultShown.load())
        return processor.getAnalysedFile().offlineFile.withFileExtension ("csv");

    const auto lastLocation = processor.settingsFile.getValue ("lastReportLocation");

    // A chooser given a folder that is not there takes its name for the file's.
    if (lastLocation.isNotEmpty() && juce::File::isAbsolutePath (lastLocation)
        && juce::File (lastLocation).isDirectory())
        return juce::File (lastLocation);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void GuiContainer::writeReport (const juce::File& file)
{
    processor.startWritingReport (file);
    processor.settingsFile.setValue ("lastReportLocation", file.getParentDirectory().getFullPathName());
}

void GuiContainer::chooseReportFile()
{
    // A native chooser given a folder puts the folder's name in the name field: it is given a
    // name in the folder instead.
    auto start = getReportChooserStart();

    if (start.isDirectory())
        start = start.getChildFile ("Loudness report.csv");

    reportChooser = std::make_unique<juce::FileChooser> ("Save measurement report", start, "*.csv", true);

    // Asynchronous like the analysis chooser; the chooser itself asks before overwriting the name
    // as typed, SaveChooserAnswer about a name it completes with ".csv".
    reportChooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting,
        [safeThis = juce::Component::SafePointer<GuiContainer> (this)] (const juce::FileChooser& chooser)
        {
        const auto chosen = chooser.getResult();

        if (safeThis == nullptr || chosen == juce::File())
            return;

        SaveChooserAnswer::save (chosen, ".csv", SaveChooserAnswer::confirmInBox,
                                 [safeThis] (const juce::File& file)
                                 {
            if (safeThis != nullptr)
                safeThis->writeReport (file);
        });
        });
}

void GuiContainer::chooseFileToAnalyse()
{
    const auto last = processor.lastOfflineMeasuredFile;
    const auto start = last.existsAsFile() ? last.getParentDirectory()
                                           : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    fileChooser = std::make_unique<juce::FileChooser> ("Choose a file to analyse...", start, juce::String(), true);

    // Asynchronous: a plug-in must not run a modal loop inside the host's.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis = juce::Component::SafePointer<GuiContainer> (this)] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();

                                  if (safeThis != nullptr && file != juce::File())
                                      safeThis->analyseFile (file);
                              });
}

bool GuiContainer::isInterestedInFileDrag (const juce::StringArray&)
{
    return true;
}

void GuiContainer::filesDropped (const juce::StringArray& files, int, int)
{
    if (! files.isEmpty())
        analyseFile (juce::File (files[0]));
}

void GuiContainer::analyseFile (const juce::File& file)
{
    // Nothing changes before the user has confirmed and the file proved readable: the dialog
    // calls analysisStarted then.
    offlineAnalysisDialog.openForFile (file);
    updateLayout();
}

void GuiContainer::analysisStarted (const juce::File& file)
{
    fileNameBanner.setFileName (file.getFileName());

    // Undo returns to the gain that was in force before the analysis, also one the history never
    // saw (restored from the host's state, say).
    auto& synchroniser = processor.synchroniser;
    const auto& history = synchroniser.getGainHistory();
    const int current = synchroniser.getCurrentGainEntryIndex();
    const float gainBefore =
        processor.adjustmentGainParameter != nullptr ? processor.adjustmentGainParameter->get() : 0.0f;

    if (current < 0 || history[static_cast<size_t> (current)].gain != gainBefore)
        synchroniser.addToGainHistory (Synchroniser::now(), gainBefore);

    ParameterGestures::setWithGesture (processor.adjustmentGainParameter, 0.0f);
    synchroniser.addToGainHistory (Synchroniser::now(), 0.0f);
    adjustmentComponent.undoButton.setEnabled (true);
    adjustmentComponent.redoButton.setEnabled (false);
    updateLayout();
}

void GuiContainer::sliderDragStarted (juce::Slider* slider)
{
    if (slider != &adjustmentComponent.gainSlider || processor.adjustmentGainParameter == nullptr)
        return;

    adjustmentGainDragging = true;
    adjustmentGainInteraction.start();
}

void GuiContainer::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &adjustmentComponent.gainSlider || processor.adjustmentGainParameter == nullptr)
        return;

    const auto gain = static_cast<float> (slider->getValue());

    // The gain last written or taken from the processor: nothing new to send (the fader's own
    // notification of the value it was opened with arrives this way).
    if (gain == cachedAdjustmentGain)
        return;

    adjustmentGainInteraction.set (gain);

    // The graphs show the new gain at once, at most once in 50 ms.
    if (! adjustmentGainTimer.isTimerRunning())
    {
        refreshHistoryAndTable();
        adjustmentGainTimer.startTimer (50);
    }

    cachedAdjustmentGain = gain;
}

void GuiContainer::sliderDragEnded (juce::Slider* slider)
{
    if (slider != &adjustmentComponent.gainSlider || processor.adjustmentGainParameter == nullptr)
        return;

    adjustmentGainDragging = false;
    const auto gain = static_cast<float> (slider->getValue());
    adjustmentGainInteraction.set (gain);
    adjustmentGainInteraction.finish();
    cachedAdjustmentGain = gain;
    adjustmentGainReleased = true;
}
