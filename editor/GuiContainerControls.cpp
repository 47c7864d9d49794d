#include "editor/GuiContainer.h"

#include "processor/TessaroAudioProcessor.h"

// The road back from the Values and controls to the processor: a changed setting is written into
// the processor (and into the last copy, so the timer does not copy it back), the displays follow,
// and buttons, fader and numbers act through the processor's host parameters.

namespace
{
const char* const trademarkNoticeText = "AAX is a trademark of Avid Technology.\n"
                                        "ASIO is a trademark and software of Steinberg Media Technologies GmbH.\n"
                                        "Audio Units is a trademark of Apple Inc.\n"
                                        "VST is a trademark of Steinberg Media Technologies GmbH.";

/** Sets a host parameter to a plain value inside a change gesture. */
template <typename Parameter>
void setWithGesture (Parameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}
} // namespace

bool GuiContainer::writeSettingToProcessor (const juce::Value& changed)
{
    size_t index = 0;

    for (const auto* links : allLinks())
    {
        for (const auto& link : *links)
        {
            if (link.value->refersToSameSourceAs (changed))
            {
                if (link.write != nullptr)
                    link.write (changed.getValue());

                mirroredSettings[index] = link.read();
                return true;
            }

            ++index;
        }
    }

    return false;
}

void GuiContainer::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (settings.showTrademarkNotice))
    {
        if (static_cast<bool> (value.getValue()))
        {
            messageDialog.showMessage ("Copyright notice", trademarkNoticeText, true);
            value = false;
        }

        return;
    }

    if (value.refersToSameSourceAs (showListViewer))
    {
        writeSettingToProcessor (value);
        slideListViewer();
        return;
    }

    if (value.refersToSameSourceAs (adjustmentType))
    {
        const int type = value.getValue();

        // A type the timer copied from the parameter is not sent back to the host.
        if (processor.adjustmentTypeParameter != nullptr && processor.adjustmentTypeParameter->getIndex() != type)
            setWithGesture (processor.adjustmentTypeParameter, static_cast<float> (type));

        // The target follows the measurement it is for.
        auto& target = adjustmentComponent.adjustmentTargetSlider;
        const bool truePeak = type == 3;
        target.setRange (truePeak ? -5.0 : -60.0, 0.0);
        target.setDefaultValue (truePeak ? -1.0 : -16.0);
        target.setTextForValue (truePeak ? "auto" : "0.0 LUFS", 0.0);
        target.setSuffix (truePeak ? " dB(TP)" : " LUFS");
        settings.adjustmentTargetUnit = juce::String (truePeak ? " dB(TP)" : " LUFS");
        writeSettingToProcessor (value);
        return;
    }

    if (value.refersToSameSourceAs (adjustmentTarget))
    {
        if (auto* parameter = processor.adjustmentTargetParameter)
            *parameter = static_cast<float> (static_cast<double> (value.getValue()));

        writeSettingToProcessor (value);
        return;
    }

    if (value.refersToSameSourceAs (adjustmentTargetDragging))
    {
        if (auto* parameter = processor.adjustmentTargetParameter)
        {
            const auto target = static_cast<float> (static_cast<double> (adjustmentTarget.getValue()));

            if (static_cast<bool> (value.getValue()))
            {
                parameter->beginChangeGesture();
                *parameter = target;
            }
            else
            {
                *parameter = target;
                parameter->endChangeGesture();
            }
        }

        return;
    }

    if (value.refersToSameSourceAs (adjustmentGainReleased))
    {
        if (static_cast<bool> (value.getValue()))
        {
            processor.synchroniser.addToGainHistory (Synchroniser::now(),
                                                     static_cast<float> (adjustmentComponent.gainSlider.getValue()));
            adjustmentComponent.undoButton.setEnabled (true);
            adjustmentComponent.redoButton.setEnabled (false);
            value = false;
        }

        return;
    }

    // A caption mode chosen here is kept when measuring resumes. The timer's copy of the mode an
    // analysis set arrives here too, and must not end the file's result.
    const bool captionModeChosen = value.refersToSameSourceAs (settings.timeCaptionMode)
                                   && static_cast<int> (value.getValue()) != processor.timeCaptionMode.load();

    if (! writeSettingToProcessor (value))
        return;

    if (value.refersToSameSourceAs (settings.syncGroup))
        applySyncColours();
    else if (value.refersToSameSourceAs (settings.truePeakColour) || value.refersToSameSourceAs (settings.truePeakOverColour)
             || value.refersToSameSourceAs (settings.truePeakTolerance))
        updateTruePeakLabelColour();
    else if (value.refersToSameSourceAs (settings.pauseColour))
    {
        const auto colour = juce::Colour::fromString (value.toString());
        pauseButton.setColour (juce::TextButton::textColourOffId, colour);
        pauseButton.setColour (juce::TextButton::buttonOnColourId, colour);
    }
    else if (value.refersToSameSourceAs (settings.helpOffColour))
    {
        for (auto* button : { &listButton, &fileButton, &reportButton })
            button->setColour (juce::TextButton::textColourOffId, juce::Colour::fromString (value.toString()));
    }
    else if (value.refersToSameSourceAs (settings.helpOnColour))
        listButton.setColour (juce::TextButton::textColourOnId, juce::Colour::fromString (value.toString()));
    else if (value.refersToSameSourceAs (settings.backgroundColour))
    {
        pauseButton.setColour (juce::TextButton::textColourOnId, juce::Colour::fromString (value.toString()));
        repaint();
    }
    else if (captionModeChosen)
        processor.offlineResultShown = false;

    // Show settings, widths and orders change what is visible and where.
    applyVisibility();
    updateLayout();
    processor.refreshHostDisplay();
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
        setWithGesture (processor.pauseParameter, pauseButton.getToggleState() ? 1.0f : 0.0f);
    }
    else if (button == &section.adjustToButton)
    {
        processor.triggerAdjust();
    }
    else if (button == &section.powerButton)
    {
        setWithGesture (processor.enableAdjustmentParameter, section.powerButton.getToggleState() ? 1.0f : 0.0f);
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
        return processor.lastOfflineMeasuredFile.withFileExtension ("csv");

    const auto lastLocation = processor.settingsFile.getValue ("lastReportLocation");

    if (lastLocation.isNotEmpty() && juce::File::isAbsolutePath (lastLocation))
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
    reportChooser = std::make_unique<juce::FileChooser> ("Save measurement report", getReportChooserStart(), "*.csv", true);

    // Asynchronous like the analysis chooser; the chooser itself asks before overwriting.
    reportChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                    | juce::FileBrowserComponent::warnAboutOverwriting,
                                [safeThis = juce::Component::SafePointer<GuiContainer> (this)] (const juce::FileChooser& chooser)
                                {
                                    const auto file = chooser.getResult();

                                    if (safeThis != nullptr && file != juce::File())
                                        safeThis->writeReport (file);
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
    fileNameBanner.setFileName (file.getFileName());

    if (auto* gain = processor.adjustmentGainParameter)
        *gain = 0.0f;

    // Undo returns to the gain that was in force before the analysis.
    processor.synchroniser.addToGainHistory (Synchroniser::now(), 0.0f);
    adjustmentComponent.undoButton.setEnabled (true);
    adjustmentComponent.redoButton.setEnabled (false);

    offlineAnalysisDialog.openForFile (file);
    updateLayout();
}

void GuiContainer::sliderDragStarted (juce::Slider* slider)
{
    if (slider != &adjustmentComponent.gainSlider || processor.adjustmentGainParameter == nullptr)
        return;

    adjustmentGainDragging = true;
    processor.adjustmentGainParameter->beginChangeGesture();
}

void GuiContainer::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &adjustmentComponent.gainSlider || processor.adjustmentGainParameter == nullptr)
        return;

    const auto gain = static_cast<float> (slider->getValue());
    *processor.adjustmentGainParameter = gain;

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
    processor.adjustmentGainParameter->endChangeGesture();
    adjustmentGainReleased = true;
}
