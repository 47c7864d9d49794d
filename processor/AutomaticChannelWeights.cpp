#include "processor/AutomaticChannelWeights.h"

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
} // namespace AutomaticChannelWeights
