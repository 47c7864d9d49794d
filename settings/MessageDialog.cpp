/*
 * Fills a message box laid over the editor, shows it and hides it again. The outer dialog owns the
 * box, listens to its button and is the part whose visibility changes; the inner component holds,
 * places and paints the contents. The button and its two shortcut keys end in buttonClicked, a
 * click beside the box in mouseDown.
 */
#include "settings/MessageDialog.h"

MessageDialog::MessageDialogComponent::MessageDialogComponent()
{
    setSize (width, height);

    for (auto* box : { &title, &text })
    {
        box->setReadOnly (true);
        box->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite);
        box->setColour (juce::TextEditor::highlightColourId, juce::Colours::grey);
        box->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentWhite);
        addAndMakeVisible (box);
    }

    title.setFont (juce::Font (22.0f, juce::Font::plain));
    title.setJustification (juce::Justification::centred);

    text.setMultiLine (true, true);
    text.setJustification (juce::Justification::centredTop);

    // A shortcut triggers the button only while the button is showing, so the hidden dialog leaves
    // Escape and Return to others.
    closeButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    closeButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    addAndMakeVisible (closeButton);
}

void MessageDialog::MessageDialogComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::lightgrey);
}

void MessageDialog::MessageDialogComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    title.setBounds (24, 10, w - 48, 24);
    closeButton.changeWidthToFitText (24);
    closeButton.setTopLeftPosition ((w - closeButton.getWidth()) / 2, h - 34);
    // Placed last, as it fills what the other two leave: in a height of 300 the title ends at 34
    // and the button starts at 266, so the text gets 266 - 34 - 20 = 212, with 10 px free above
    // and below.
    text.setBounds (24, title.getBottom() + 10, w - 48, closeButton.getY() - title.getBottom() - 20);
}

//==============================================================================
MessageDialog::MessageDialog()
{
    addAndMakeVisible (messageComponent);
    messageComponent.closeButton.addListener (this);
}

MessageDialog::~MessageDialog()
{
    messageComponent.closeButton.removeListener (this);
}

void MessageDialog::showMessage (const juce::String& titleText, const juce::String& messageText, bool evenIfShown)
{
    if (isVisible() && ! evenIfShown)
        return;

    messageComponent.title.setText (titleText, false);
    messageComponent.text.setText (messageText, false);
    setVisible (true);
}

void MessageDialog::resized()
{
    placeBox (messageComponent);
}

void MessageDialog::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

void MessageDialog::buttonClicked (juce::Button* button)
{
    if (button == &messageComponent.closeButton)
        setVisible (false);
}
