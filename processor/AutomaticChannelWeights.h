#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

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

/** True when the manual names and weights are still those an instance starts with (Left, Right,
    Centre, Left surround, Right surround, LFE; 1, 1, 1, 1.41, 1.41, 0), followed by nothing but
    the empty names and 1.0 weights the Surround table appends for the rows it shows: lists that
    neither a user nor a stored state has set. Those weigh channels by position, which fits only
    layouts that put the surrounds fourth and fifth. */
bool areUnsetManualLists (const juce::StringArray& names, const std::vector<double>& weights);
} // namespace AutomaticChannelWeights
