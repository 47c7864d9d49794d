#include "processor/ParameterGestures.h"

#include <optional>

namespace
{
/** The normalised value the parameter would hold after being set to `plainValue`, or nothing
    when it holds it already: its range snaps the value (intervals, bools, choices), so an
    unsnapped comparison would see a change where there is none. */
std::optional<float> changedValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    const float normalised = parameter.convertTo0to1 (plainValue);

    if (parameter.getValue() == parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)))
        return std::nullopt;

    return normalised;
}
} // namespace

bool ParameterGestures::setWithGesture (juce::RangedAudioParameter* parameter, float plainValue)
{
    return parameter != nullptr && setWithGesture (*parameter, plainValue);
}

bool ParameterGestures::setWithGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto normalised = changedValue (parameter, plainValue);

    if (! normalised)
        return false;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (*normalised);
    parameter.endChangeGesture();
    return true;
}

bool ParameterGestures::Interaction::set (float plainValue)
{
    if (parameter == nullptr)
        return false;

    if (! running)
        return setWithGesture (*parameter, plainValue);

    const auto normalised = changedValue (*parameter, plainValue);

    if (! normalised)
        return false;

    if (! gestureOpen)
    {
        gestureOpen = true;
        parameter->beginChangeGesture();
    }

    parameter->setValueNotifyingHost (*normalised);
    return true;
}

void ParameterGestures::Interaction::finish()
{
    running = false;

    if (! gestureOpen)
        return;

    gestureOpen = false;
    parameter->endChangeGesture();
}
