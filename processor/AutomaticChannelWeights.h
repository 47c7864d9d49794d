#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Channel weights of ITU-R BS.1770-4 (Table 3) by the channel's place in the bus layout.

    A channel in the main layer (below 30 degrees elevation) between 60 and 120 degrees azimuth
    weighs 1.41 (+1.5 dB): in JUCE's layouts those are the surrounds of 5.x (leftSurround,
    rightSurround) and the side surrounds of 7.x (leftSurroundSide, rightSurroundSide). Low-frequency
    effects channels weigh 0. Everything else weighs 1.0: front and centre channels, the rear
    surrounds of 7.x (about 135 to 150 degrees) and the centre surround (180 degrees), height
    channels, and channels of unknown position (discrete, ambisonic).
*/
namespace AutomaticChannelWeights
{
/** The weight of a channel of this type. */
double weightFor (juce::AudioChannelSet::ChannelType type) noexcept;
} // namespace AutomaticChannelWeights
