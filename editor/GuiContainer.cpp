#include "editor/GuiContainer.h"

#include "processor/TessaroAudioProcessor.h"

GuiContainer::GuiContainer (TessaroAudioProcessor& p) : processor (p)
{
    setOpaque (true);
}

GuiContainer::~GuiContainer() = default;

void GuiContainer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::fromString (processor.backgroundColour));
}
