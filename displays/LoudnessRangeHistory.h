#pragma once

#include "displays/LoudnessHistory.h"

/** The band between the lower and the upper end of the loudness range as it developed over time,
    filled on the loudness scale with the adjustment gain added. [message thread] */
class LoudnessRangeHistory : public LoudnessHistory
{
public:
    LoudnessRangeHistory (juce::Value& rangeMinimum, juce::Value& rangeMaximum, LoudnessHistoryData& data);

    void paint (juce::Graphics& g) override;

private:
    juce::Path band;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessRangeHistory)
};
