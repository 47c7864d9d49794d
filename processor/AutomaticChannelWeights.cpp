/*
 * Supplies a default weight for each speaker type and tells whether manually kept channel lists
 * still hold their defaults. The weights are power factors: the listed surrounds count 1.41, LFE
 * channels nothing.
 */
#include "processor/AutomaticChannelWeights.h"

#include "engine/LoudnessMeasurement.h"

namespace AutomaticChannelWeights
{
double weightFor (juce::AudioChannelSet::ChannelType type) noexcept
{
    using Set = juce::AudioChannelSet;

    switch (type)
    {
        case Set::leftSurround:
        case Set::rightSurround:
        case Set::leftSurroundSide:
        case Set::rightSurroundSide:
            return 1.41;

        case Set::LFE:
        case Set::LFE2:
            return 0.0;

        default:
            return 1.0;
    }
}

bool areUnsetManualLists (const juce::StringArray& names, const std::vector<double>& weights)
{
    const auto defaults = LoudnessMeasurement::defaultChannelNames();

    // Lists shorter than the defaults never count as unset. Longer ones do only if each extra
    // channel has an empty name and weight 1.0.
    if (names.size() < defaults.size() || weights.size() < static_cast<size_t> (defaults.size()))
        return false;

    for (int i = 0; i < names.size(); ++i)
        if (names[i] != (i < defaults.size() ? defaults[i] : juce::String()))
            return false;

    for (size_t i = 0; i < weights.size(); ++i)
    {
        const int index = static_cast<int> (i);

        if (weights[i] != (index < defaults.size() ? LoudnessMeasurement::defaultChannelWeight (index) : 1.0))
            return false;
    }

    return true;
}
} // namespace AutomaticChannelWeights
