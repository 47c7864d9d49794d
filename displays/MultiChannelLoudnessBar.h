#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One thin bar per input channel, side by side from the left edge, each filled up to that
    channel's momentary loudness on the loudness scale. All channel bars have the same whole-pixel
    width (width / channels, at least 1); the pixels left over at the right stay empty. A channel at
    or below the range minimum leaves its slot empty; one above the maximum fills it to the top.
    [message thread] */
class MultiChannelLoudnessBar : public juce::Component, public juce::Value::Listener
{
public:
    /** Refers the scale (LUFS at the bottom and top edge) to the arguments. */
    MultiChannelLoudnessBar (juce::Value& rangeMinimum, juce::Value& rangeMaximum);
    ~MultiChannelLoudnessBar() override;

    /** Copies one loudness (LUFS) per channel and repaints; a changed channel count lays the
        channel bars out again. */
    void setChannelLoudnesses (const std::vector<float>& loudnesses);

    /** The fill colour as an ARGB string (opaque white until bound); a change shows with the next
        `setChannelLoudnesses`. */
    juce::Value& getColourValue() noexcept { return colour; }
    void setColour (juce::Colour newColour);

    /** The width of one channel bar in pixels. */
    int getChannelBarWidth() const noexcept { return channelBarWidth; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueChanged (juce::Value& changed) override;

private:
    void updateLayout();

    double scaleMinimum = 0.0, scaleMaximum = 0.0;
    int channelBarWidth = 1;
    std::vector<float> channelLoudnesses;
    juce::Value rangeMinimum, rangeMaximum;
    juce::Value colour { juce::Colours::white.toString() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiChannelLoudnessBar)
};
