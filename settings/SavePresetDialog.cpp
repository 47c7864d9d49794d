/*
 * Runs the save dialog in two layers: an inner box that does the saving and a backdrop that closes
 * it. When the request Value turns true, the box makes its parent visible, notes which preset it
 * was opened on and starts a timer that watches whether that preset still exists. The three save
 * buttons have both layers as listeners, one calling the processor and the other hiding the
 * dialog; cancel has only the backdrop. Hiding needs no further call, because the timer stops
 * itself at its next tick.
 */
#include "settings/SavePresetDialog.h"

#include "processor/TessaroAudioProcessor.h"

SavePresetDialog::SavePresetComponent::SavePresetComponent (TessaroAudioProcessor& p, juce::Value& request)
    : processor (p), showRequest (request)
{
    setSize (width, height);

    for (auto* button : { &createButton, &replaceButton, &startupButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Serves while the focus is outside the name field; inside it, textEditorEscapeKeyPressed()
    // clicks the button instead.
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    addAndMakeVisible (cancelButton);

    nameEditor.setMultiLine (false);
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);

    showRequest.addListener (this);
}

SavePresetDialog::SavePresetComponent::~SavePresetComponent()
{
    showRequest.removeListener (this);
    nameEditor.removeListener (this);

    for (auto* button : { &createButton, &replaceButton, &startupButton })
        button->removeListener (this);
}

void SavePresetDialog::SavePresetComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::lightgrey);
}

void SavePresetDialog::SavePresetComponent::resized()
{
    const int w = getWidth();

    // Sizes come first, as the positions below build on them: with a height of 24 the rows start
    // at 24, 58 and 92, and the last ends at 116, leaving 24 of the 140 pixels below.
    for (auto* button : { &createButton, &replaceButton, &startupButton, &cancelButton })
        button->changeWidthToFitText (24);

    createButton.setTopLeftPosition (24, 24);
    nameEditor.setBounds (createButton.getRight() + 10, 24, w - createButton.getRight() - 34, 24);
    replaceButton.setTopLeftPosition (24, createButton.getBottom() + 10);
    startupButton.setTopLeftPosition (24, replaceButton.getBottom() + 10);
    cancelButton.setTopLeftPosition (w - 24 - cancelButton.getWidth(), startupButton.getY());
}

void SavePresetDialog::SavePresetComponent::buttonClicked (juce::Button* button)
{
    if (button == &createButton)
        processor.savePreset (nameEditor.getText());
    else if (button == &replaceButton)
        processor.replacePreset (shownPreset);
    else if (button == &startupButton)
        processor.saveAsStartupPreset();
}

void SavePresetDialog::SavePresetComponent::valueChanged (juce::Value& value)
{
    if (! value.refersToSameSourceAs (showRequest) || ! static_cast<bool> (value.getValue()))
        return;

    if (auto* dialog = getParentComponent())
        dialog->setVisible (true);

    // The processor's current preset; none selected (after a delete) offers an empty name rather
    // than the first preset's.
    currentPresetName = processor.getPresetName (processor.requestedPresetIndex);
    shownPreset = processor.getPresetIdentity (processor.requestedPresetIndex);
    nameEditor.setText (currentPresetName, true);
    // setText() reports a change only later, and not at all if the text stays the same, as when an
    // empty name meets an empty editor, so the create button is updated directly.
    textEditorTextChanged (nameEditor);
    replaceButton.setEnabled (! processor.isCurrentPresetReadOnly());
    startTimerHz (10);

    // Only a component on screen can take the focus, so this has to follow setVisible().
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();

    // Causes one more callback, which the test at the top drops because the value is false by
    // then.
    showRequest = false;
}

void SavePresetDialog::SavePresetComponent::followPresetList()
{
    // Only ever disables: the button stays off until the next request sets it afresh.
    if (replaceButton.isEnabled() && processor.findPreset (shownPreset) < 0)
        replaceButton.setEnabled (false);
}

void SavePresetDialog::SavePresetComponent::timerCallback()
{
    const auto* dialog = getParentComponent();

    if (dialog == nullptr || ! dialog->isVisible())
    {
        stopTimer();
        return;
    }

    followPresetList();
}

void SavePresetDialog::SavePresetComponent::textEditorTextChanged (juce::TextEditor&)
{
    createButton.setEnabled (nameEditor.getText().isNotEmpty());
}

void SavePresetDialog::SavePresetComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    createButton.triggerClick();
}

void SavePresetDialog::SavePresetComponent::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    cancelButton.triggerClick();
}

//==============================================================================
SavePresetDialog::SavePresetDialog (TessaroAudioProcessor& processor, juce::Value& showRequest)
    : saveComponent (processor, showRequest)
{
    addAndMakeVisible (saveComponent);

    for (auto* button : { &saveComponent.createButton, &saveComponent.replaceButton, &saveComponent.startupButton,
                          &saveComponent.cancelButton })
        button->addListener (this);
}

SavePresetDialog::~SavePresetDialog()
{
    for (auto* button : { &saveComponent.createButton, &saveComponent.replaceButton, &saveComponent.startupButton,
                          &saveComponent.cancelButton })
        button->removeListener (this);
}

void SavePresetDialog::resized()
{
    placeBox (saveComponent);
}

void SavePresetDialog::mouseDown (const juce::MouseEvent&)
{
    // Clicks on the box go to the child component, not here, so they leave the dialog open.
    setVisible (false);
}

void SavePresetDialog::buttonClicked (juce::Button*)
{
    setVisible (false);
}
