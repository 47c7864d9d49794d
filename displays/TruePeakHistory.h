#pragma once

#include "displays/LoudnessHistory.h"

/** Full-height marks at the times where the true peak of a 100 ms step exceeded a threshold.
    [message thread] */
class TruePeakHistory : public LoudnessHistory
{
public:
    /** overThreshold: dB(TP); the graph shares its value source. */
    TruePeakHistory (juce::Value& rangeMinimum, juce::Value& rangeMaximum, juce::Value& overThreshold,
                     LoudnessHistoryData& data);
    ~TruePeakHistory() override;

    void paint (juce::Graphics& g) override;

private:
    /** True peak of entry i plus the gain; -400 outside the history. */
    float truePeakAt (int index, float gainDecibels) const;

    juce::Value threshold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TruePeakHistory)
};
