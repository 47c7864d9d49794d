/*
 * Asks for confirmation, then deletes one preset. When the request Value turns true, the inner
 * component shows its parent dialog, remembers the preset's identity and starts a timer. A click
 * on the delete button reaches two listeners: the inner component deletes and the outer dialog
 * hides. Until then the timer keeps checking that the preset is still listed.
 */
#include "settings/DeletePresetDialog.h"

#include "processor/TessaroAudioProcessor.h"

DeletePresetDialog::DeletePresetComponent::DeletePresetComponent (TessaroAudioProcessor& p, juce::Value& request)
    : processor (p), showRequest (request)
{
    setSize (width, height);

    for (auto* label : { &title, &message })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }

    deleteButton.addListener (this);
    addAndMakeVisible (deleteButton);
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    addAndMakeVisible (cancelButton);

    // The member is a copy that shares the caller's source but has its own listeners, so adding
    // and removing here leaves the caller's untouched.
    showRequest.addListener (this);
}

DeletePresetDialog::DeletePresetComponent::~DeletePresetComponent()
{
    showRequest.removeListener (this);
    deleteButton.removeListener (this);
}

void DeletePresetDialog::DeletePresetComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkred);
}

void DeletePresetDialog::DeletePresetComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    title.setBounds (24, 10, w - 48, 24);
    cancelButton.changeWidthToFitText (24);
    cancelButton.setTopLeftPosition (w - 24 - cancelButton.getWidth(), h - 34);
    // Takes the width left beside the cancel button, so that one is placed first. If it is 70 wide
    // it starts at 356, and this button is 308 wide, ending 24 pixels before it.
    deleteButton.setBounds (24, cancelButton.getY(), cancelButton.getX() - 48, 24);
    message.setBounds (24, title.getBottom() + 10, w - 48, deleteButton.getY() - title.getBottom() - 20);
}

void DeletePresetDialog::DeletePresetComponent::buttonClicked (juce::Button* button)
{
    // Uses the identity stored on opening, since the requested index may mean another preset by
    // now.
    if (button == &deleteButton)
        processor.deletePreset (shownPreset);
}

void DeletePresetDialog::DeletePresetComponent::valueChanged (juce::Value& value)
{
    // The reset to false further down is reported here too, and the second test ignores it.
    if (! value.refersToSameSourceAs (showRequest) || ! static_cast<bool> (value.getValue()))
        return;

    // Must come before followPresetList() below, which does nothing while the dialog is hidden.
    if (auto* dialog = getParentComponent())
        dialog->setVisible (true);

    const auto name = processor.getPresetName (processor.requestedPresetIndex);
    shownPreset = processor.getPresetIdentity (processor.requestedPresetIndex);
    message.setText ("The " + name + " preset will be permanently deleted!", juce::dontSendNotification);
    deleteButton.setButtonText ("Delete " + name);

    // Without the reset, the next request would set true over true, which is no change and would
    // not be reported.
    showRequest = false;

    // Asked for with no preset selected, there is nothing to delete.
    followPresetList();
    startTimerHz (10);
}

void DeletePresetDialog::DeletePresetComponent::followPresetList()
{
    auto* dialog = getParentComponent();

    if (dialog != nullptr && dialog->isVisible() && processor.findPreset (shownPreset) < 0)
        dialog->setVisible (false);
}

void DeletePresetDialog::DeletePresetComponent::timerCallback()
{
    followPresetList();

    // Checked after following the list, so the tick that closes the dialog also ends the timer.
    if (const auto* dialog = getParentComponent(); dialog == nullptr || ! dialog->isVisible())
        stopTimer();
}

//==============================================================================
DeletePresetDialog::DeletePresetDialog (TessaroAudioProcessor& processor, juce::Value& showRequest)
    : deleteComponent (processor, showRequest)
{
    addAndMakeVisible (deleteComponent);
    deleteComponent.deleteButton.addListener (this);
    deleteComponent.cancelButton.addListener (this);
}

DeletePresetDialog::~DeletePresetDialog()
{
    deleteComponent.deleteButton.removeListener (this);
    deleteComponent.cancelButton.removeListener (this);
}

void DeletePresetDialog::resized()
{
    placeBox (deleteComponent);
}

// Clicks inside the box go to the box or its children and do not arrive here.
void DeletePresetDialog::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

void DeletePresetDialog::buttonClicked (juce::Button*)
{
    setVisible (false);
}
