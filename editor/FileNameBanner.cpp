/*
 * Fills the strip with one fixed colour and centres the prefixed file name in a font that scales
 * with its height.
 */
#include "editor/FileNameBanner.h"

FileNameBanner::~FileNameBanner() = default;

void FileNameBanner::setFileName (const juce::String& name)
{
    text = "File: " + name;
}

void FileNameBanner::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    g.setColour (juce::Colours::black);
    g.setFont (static_cast<float> (getHeight()) * 0.6f);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}
