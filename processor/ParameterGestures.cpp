#include "processor/ParameterGestures.h"

bool ParameterGestures::setWithGesture (juce::RangedAudioParameter* parameter, float plainValue)
{
    return parameter != nullptr && setWithGesture (*parameter, plainValue);
}

bool ParameterGestures::setWithGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    const float normalised = parameter.convertTo0to1 (plainValue);

    // What the parameter would hold after the change: its range snaps the value (intervals, bools,
    // choices), so an unsnapped comparison would see a change where there is none.
    if (parameter.getValue() == parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)))
        return false;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
    return true;
}
