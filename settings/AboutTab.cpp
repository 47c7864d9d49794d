/*
 * Fills a fixed-size tab with a version label, a maker line and a notice button. The maker line
 * exists twice, as a hyperlink and as a plain label in the same place, and the constructor shows
 * one of them depending on whether it was given an address. A click on the button does no more
 * than set a Value shared with the caller's settings; showing the notice is left to whatever
 * listens there.
 */
#include "settings/AboutTab.h"

#include "editor/TooltipWithComponents.h"
#include "processor/StateAttributes.h"

#ifndef ORVELON_MAKER_URL
#define ORVELON_MAKER_URL ""
#endif

namespace Settings
{
namespace
{
const juce::String makerText ("by Brevanto");
} // namespace

juce::String AboutTab::configuredMakerAddress()
{
    return ORVELON_MAKER_URL;
}

AboutTab::AboutTab (SettingsValues& values, TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels,
                    const juce::String& makerAddress)
    : makerLink (makerText, juce::URL (makerAddress)), showTrademarkNotice (values.showTrademarkNotice)
{
    versionLabel.setText (juce::String ("Orvelon ") + StateAttributes::applicationVersion, juce::dontSendNotification);
    versionLabel.setFont (juce::Font (18.0f));
    addAndMakeVisible (versionLabel);

    makerLink.setJustificationType (juce::Justification::centredLeft);
    makerName.setText (makerText, juce::dontSendNotification);
    const bool linked = makerAddress.isNotEmpty();
    addChildComponent (makerLink);
    addChildComponent (makerName);
    makerLink.setVisible (linked);
    makerName.setVisible (! linked);

    noticeButton.addListener (this);
    addAndMakeVisible (noticeButton);
    tooltip.setTooltipComponent (&noticeButton, addHelpTextLabel (helpLabels, "Displays the copyright notice."));

    // Comes last because setSize runs resized() at once, which measures the texts set above.
    setSize (builtWidth, builtHeight);
}

AboutTab::~AboutTab()
{
    noticeButton.removeListener (this);
}

void AboutTab::resized()
{
    const int w = getWidth();
    auto area = getLocalBounds().reduced (6);
    area.removeFromTop (10);
    versionLabel.setBounds (area.removeFromTop (30));

    const auto makerRow = area.removeFromTop (24).withX (8);
    makerLink.setBounds (makerRow);
    makerLink.changeWidthToFitText();
    makerName.setBounds (makerRow.withWidth (makerName.getFont().getStringWidth (makerText)
                                             + makerName.getBorderSize().getLeftAndRight()));

    noticeButton.changeWidthToFitText (24);
    // Needs the fitted width from the line before. A button 120 wide in the 354 wide tab lands at
    // (354 - 12 - 120 - 10) / 2 + 25 = 131.
    noticeButton.setTopLeftPosition ((w - 12 - noticeButton.getWidth() - 10) / 2 + 25, 154);
}

void AboutTab::buttonClicked (juce::Button* button)
{
    if (button == &noticeButton)
        showTrademarkNotice = true;
}
} // namespace Settings
