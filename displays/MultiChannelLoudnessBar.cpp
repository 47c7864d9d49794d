/*
 * Paints a row of vertical level bars, one per channel, from loudnesses handed in by the owner.
 * setChannelLoudnesses stores the values and asks for a repaint. updateLayout caches the scale
 * ends and the bar width that paint works with, so it has to run whenever the range, the component
 * width or the channel count changes.
 */
#include "displays/MultiChannelLoudnessBar.h"

#include "displays/DisplayScale.h"

MultiChannelLoudnessBar::MultiChannelLoudnessBar (juce::Value& minimum, juce::Value& maximum)
{
    rangeMinimum.referTo (minimum);
    rangeMaximum.referTo (maximum);

    for (auto* value : { &rangeMinimum, &rangeMaximum, &colour })
        value->addListener (this);

    updateLayout();
}

MultiChannelLoudnessBar::~MultiChannelLoudnessBar()
{
    for (auto* value : { &rangeMinimum, &rangeMaximum, &colour })
        value->removeListener (this);
}

void MultiChannelLoudnessBar::setChannelLoudnesses (const std::vector<float>& loudnesses)
{
    const auto countChanged = loudnesses.size() != channelLoudnesses.size();
    channelLoudnesses.assign (loudnesses.begin(), loudnesses.end()); // keeps its capacity: no allocation per tick

    if (countChanged)
        updateLayout();

    repaint();
}

void MultiChannelLoudnessBar::setColour (juce::Colour newColour)
{
    colour = newColour.toString();
}

void MultiChannelLoudnessBar::updateLayout()
{
    scaleMinimum = rangeMinimum.getValue();
    scaleMaximum = rangeMaximum.getValue();

    const auto channels = static_cast<int> (channelLoudnesses.size());
    // Integer division keeps the bars equally wide: 6 channels on 100 pixels get 16 each and leave
    // 4 empty. With more channels than pixels the width stays 1 and the last bars fall outside the
    // component.
    channelBarWidth = juce::jmax (1, channels > 0 ? getWidth() / channels : getWidth());
}

void MultiChannelLoudnessBar::paint (juce::Graphics& g)
{
    g.setColour (DisplayScale::colourFromValue (colour));

    const auto height = static_cast<double> (getHeight());
    auto x = 0.0f;

    for (const auto loudness : channelLoudnesses)
    {
        // Also false for NaN, so such a channel is skipped, while x still moves on and the others
        // keep their slots.
        if (loudness > scaleMinimum)
        {
            const auto level = juce::jmin (static_cast<double> (loudness), scaleMaximum);
            const auto y = DisplayScale::levelToY (level, scaleMinimum, scaleMaximum, height);

            if (height > y)
                g.fillRect (juce::Rectangle<float> (x, (float) juce::jmax (y, -1.0), (float) channelBarWidth,
                                                    (float) (height - juce::jmax (y, -1.0))));
        }

        x += static_cast<float> (channelBarWidth);
    }
}

void MultiChannelLoudnessBar::resized()
{
    updateLayout();
}

void MultiChannelLoudnessBar::valueChanged (juce::Value& changed)
{
    if (changed.refersToSameSourceAs (rangeMinimum) || changed.refersToSameSourceAs (rangeMaximum))
    {
        updateLayout();
        repaint();
    }
}
