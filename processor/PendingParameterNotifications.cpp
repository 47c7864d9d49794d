/*
 * Passes changes between threads through one flag per parameter index, so several changes made
 * between two notifyHost() calls reach the host as one.
 */
#include "processor/PendingParameterNotifications.h"

void PendingParameterNotifications::setValue (juce::AudioProcessorParameter& parameter, float normalisedValue) noexcept
{
    if (parameter.getValue() == normalisedValue)
        return;

    // Stored before the mark is set, so whoever sees the mark also reads this value or a newer
    // one.
    parameter.setValue (normalisedValue);

    const int index = parameter.getParameterIndex();

    // Only reachable with a parameter list longer than the processor's; the value still changed.
    jassert (juce::isPositiveAndBelow (index, capacity));

    if (juce::isPositiveAndBelow (index, capacity))
        pending[(size_t) index].store (true, std::memory_order_release);
}

bool PendingParameterNotifications::isPending (int parameterIndex) const noexcept
{
    return juce::isPositiveAndBelow (parameterIndex, capacity)
           && pending[(size_t) parameterIndex].load (std::memory_order_acquire);
}

void PendingParameterNotifications::notifyHost (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    // The list must be in parameter index order, since positions here select the marks.
    const int count = juce::jmin (capacity, parameters.size());

    for (int index = 0; index < count; ++index)
    {
        // Cleared before the value is read: a change landing later marks it again for the next
        // call instead of being lost.
        if (! pending[(size_t) index].exchange (false, std::memory_order_acq_rel))
            continue;

        auto* parameter = parameters.getUnchecked (index);
        parameter->beginChangeGesture();
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        parameter->endChangeGesture();
    }
}
