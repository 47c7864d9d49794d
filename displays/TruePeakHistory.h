#pragma once

#include "displays/LoudnessHistory.h"

#include <vector>

/** Full-height marks at the times where the true peak of a 100 ms step exceeded a threshold.
    [message thread]

    When a pixel column covers several entries, the column is marked when any of them is an over.
    The highest true peak of such a group of entries is remembered once the group can no longer
    change, so that a wide zoom over a long measurement costs about one entry read per column
    rather than one per entry. A paint reads all it draws under one hold of the history's lock. */
class TruePeakHistory : public LoudnessHistory
{
public:
    /** overThreshold: dB(TP); the graph shares its value source. */
    TruePeakHistory (juce::Value& rangeMinimum, juce::Value& rangeMaximum, juce::Value& overThreshold,
                     LoudnessHistoryData& data);
    ~TruePeakHistory() override;

    void paint (juce::Graphics& g) override;

    /** Highest true peak of step-aligned groups of entries, remembered for groups that lie well
        before the newest entry (whose peaks may still arrive). A remembered group is used only
        while its last entry still reads the same and the history has not shrunk, so a reset
        never shows old marks. */
    class GroupMaxima
    {
    public:
        /** Highest true peak (without gain) of the entries [first, first + step), all inside the
            window. [with the history's lock held: readWindow] */
        float highest (const LoudnessHistoryData::Window& window, int first, int step);

        /** Groups read from the history since construction (for tests). */
        int getGroupsRead() const noexcept { return groupsRead; }

        /** Entries behind the newest one from which a group is remembered. */
        static constexpr int settledEntries = 50;

    private:
        struct Group
        {
            int first = -1;
            int step = 0;
            float highest = 0.0f;
            // The group's last entry as it read when the group was remembered.
            float lastTruePeak = 0.0f;
            float lastMaximumTruePeak = 0.0f;
            float lastMomentary = 0.0f;
        };

        static constexpr size_t numGroups = 4096; // more than the columns of any window

        std::vector<Group> groups = std::vector<Group> (numGroups);
        size_t knownEntries = 0;
        int groupsRead = 0;
    };

    const GroupMaxima& getGroupMaxima() const noexcept { return groupMaxima; }

private:
    /** True peak of entry i plus the gain; -400 outside the history. */
    static float truePeakAt (const LoudnessHistoryData::Window& window, int index, float gainDecibels);

    juce::Value threshold;
    GroupMaxima groupMaxima;
    /** The highest true peak of each column (decimated) or step of one paint, with the gain. */
    std::vector<float> columnPeaks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TruePeakHistory)
};
