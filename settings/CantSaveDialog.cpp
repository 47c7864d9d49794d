/*
 * Shows a message box with a single button over the dimmed backdrop. The inner component lays out
 * the texts and the button, while the outer dialog centres it, listens to the button and hides
 * itself on a click. Hiding keeps the text, so setFilePath has to run before each showing.
 */
#include "settings/CantSaveDialog.h"

CantSaveDialog::CantSaveComponent::CantSaveComponent()
{
    setSize (width, height);
    title.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (title);
    addAndMakeVisible (message);
    // The shortcut triggers a normal click, so Escape takes the same way through buttonClicked.
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    addAndMakeVisible (okButton);
}

void CantSaveDialog::CantSaveComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::lightgrey);
}

void CantSaveDialog::CantSaveComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    okButton.changeWidthToFitText (24);
    okButton.setTopLeftPosition ((w - okButton.getWidth()) / 2, h - 34);
    title.setBounds (24, 10, w - 48, 24);
    // The button top is 200 - 34 = 166 and the title ends at 34, so the message spans 44 to 156,
    // ten pixels clear of both.
    message.setBounds (24, title.getBottom() + 10, w - 48, okButton.getY() - title.getBottom() - 20);
}

//==============================================================================
CantSaveDialog::CantSaveDialog()
{
    addAndMakeVisible (cantSaveComponent);
    cantSaveComponent.okButton.addListener (this);
}

CantSaveDialog::~CantSaveDialog()
{
    cantSaveComponent.okButton.removeListener (this);
}

void CantSaveDialog::setFilePath (const juce::String& path)
{
    cantSaveComponent.message.setText ("Can't create or delete the file " + path
                                           + ".\n\nMaybe you don't have write access for this file.",
                                       juce::dontSendNotification);
}

void CantSaveDialog::resized()
{
    placeBox (cantSaveComponent);
}

void CantSaveDialog::buttonClicked (juce::Button*)
{
    setVisible (false);
}
