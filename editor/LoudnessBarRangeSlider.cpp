/*
 * Adds a draggable band to a two-value slider. mouseDown decides once per press whether the band
 * or a thumb is meant, and mouseDrag keeps to that decision until the next press.
 */
#include "editor/LoudnessBarRangeSlider.h"

LoudnessBarRangeSlider::LoudnessBarRangeSlider()
{
    setSliderStyle (juce::Slider::TwoValueHorizontal);
}

LoudnessBarRangeSlider::~LoudnessBarRangeSlider() = default;

void LoudnessBarRangeSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto x = static_cast<float> (e.x);
    const auto r = static_cast<float> (getLookAndFeel().getSliderThumbRadius (*this));
    const auto width = static_cast<double> (getWidth());

    // Positions at the time of the press. The drag is added to these and not to the current
    // values, so rounding does not build up from event to event.
    minThumbX = static_cast<float> (width * valueToProportionOfLength (getMinValue()));
    maxThumbX = static_cast<float> (width * valueToProportionOfLength (getMaxValue()));

    // With thumbs at 40 and 100 and a radius of 8, presses from 49 to 91 grab the band; 48 and 92
    // still belong to the thumbs.
    draggingRange = minThumbX + r < x && x < maxThumbX - r;

    if (! draggingRange)
        juce::Slider::mouseDown (e);
}

void LoudnessBarRangeSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! draggingRange)
    {
        juce::Slider::mouseDrag (e);
        return;
    }

    const auto dx = static_cast<float> (e.getDistanceFromDragStartX());
    const auto width = static_cast<float> (getWidth());

    // Each value is limited to the range on its own, so pushing the band against an end narrows it.
    setMinValue (proportionOfLengthToValue ((minThumbX + dx) / width), juce::sendNotificationAsync, false);
    setMaxValue (proportionOfLengthToValue ((maxThumbX + dx) / width), juce::sendNotificationAsync, false);
}

void LoudnessBarRangeSlider::valueChanged()
{
    if (getMinValue() != getMaxValue())
        return;

    // Equal values of -10 become -10 and -9; at a range maximum of 0, two zeros become -1 and 0.
    if (getMaximum() >= getMaxValue() + 1.0)
        setMaxValue (getMaxValue() + 1.0, juce::sendNotificationAsync, false);
    else
        setMinValue (getMinValue() - 1.0, juce::sendNotificationAsync, false);
}
