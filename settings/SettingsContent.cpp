/*
 * Stacks the preset row above the tabs, with a margin of 3 around and between them, and hands both
 * the same settings Values.
 */
#include "settings/SettingsContent.h"

namespace Settings
{
Content::Content (TessaroAudioProcessor& processor, juce::Component* parentOrNull, SettingsValues& values,
                  TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels)
    : audioSettingsRequest (values.openAudioSettings),
      presetSection (processor, values, tooltip, helpLabels),
      tabs (values, parentOrNull, processor, tooltip, helpLabels)
{
    addAndMakeVisible (presetSection);
    addAndMakeVisible (tabs);
    resized();
}

void Content::resized()
{
    presetSection.setBounds (3, 3, 374, 25);
    const int b = presetSection.getBottom();
    // At a height of 700 the tabs span 31 to 697; at 34 or less they get none.
    tabs.setBounds (3, b + 3, 374, juce::jmax (0, getHeight() - b - 6));
}
} // namespace Settings
