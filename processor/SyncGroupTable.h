#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** One adjustment in a sync group's undo list: when it was made, and a serial number that
    identifies the entry. Serial numbers are never reused, so an entry that was cut from the list
    never compares equal to one appended later, however the list was reallocated meanwhile. */
struct SyncAdjustment
{
    juce::Time time;
    juce::uint64 serial = 0;
};

/** What the members of one sync group share. Each value carries the time stamp under which it was
    published; a member adopts a value only when its stamp is later than the one it already has. */
struct SyncGroupRecord
{
    int memberCount = 0;
    juce::Time resetTime;
    juce::Time pauseTime;
    bool paused = false;
    juce::Time adjustmentTypeTime;
    int adjustmentType = 0;
    juce::Time adjustmentTargetTime;
    float adjustmentTarget = 0.0f;
    /** The group's undo list, in the order the adjustments were added. */
    std::vector<SyncAdjustment> adjustments;
    /** Index into adjustments of the adjustment the group is at; -1 for none. */
    int currentAdjustment = -1;
    juce::Time enableAdjustmentTime;
    bool enableAdjustment = true;
};

/** One entry of an instance's adjustment-gain history. */
struct GainHistoryEntry
{
    juce::Time time;
    /** The "adjustmentGain" value, dB. */
    float gain = 0.0f;
};

/** The 32 sync groups of one plug-in build in one process, and the two process-wide values that
    do not belong to a group (the signal that the user presets changed, the interface size).

    The instances of a process never call each other: each publishes into its group's record and
    polls it. Group n is record n - 1. Every operation takes a group number; for a number outside
    1 to 32 setters change nothing, time getters return time 0, other getters 0 or false, and the
    adjustment operations return none. A setter stores the stamp it is given, even an older one.
    Records are never cleared: a group that all members left keeps its stamps, values and undo
    list for the next member.

    [message thread only; no locks] All instances share JUCE's one message thread, and hosts build
    and destroy instances under the message manager lock.
*/
class SyncGroupTable
{
public:
    static constexpr int numberOfGroups = 32;

    SyncGroupTable();

    /** The table of this plug-in build: static storage of the library (or the standalone
        program), so instances of different builds never share it. */
    static SyncGroupTable& getInstance();

    /** True for 1 to 32. */
    bool isValidGroup (int group) const noexcept;

    /** Counts one more member; returns the new count (0 for an invalid group). */
    int addMember (int group);
    /** Counts one member less, never below 0. */
    void removeMember (int group);
    int getNumberOfMembers (int group) const;

    void setResetTime (int group, juce::Time time);
    juce::Time getResetTime (int group) const;

    void setPause (int group, juce::Time time, bool paused);
    juce::Time getPauseTime (int group) const;
    bool getPause (int group) const;

    /** The "adjustmentType" choice index. */
    void setAdjustmentType (int group, juce::Time time, int type);
    juce::Time getAdjustmentTypeTime (int group) const;
    int getAdjustmentType (int group) const;

    /** The "adjustmentTarget" value (LUFS or dB TP). */
    void setAdjustmentTarget (int group, juce::Time time, float target);
    juce::Time getAdjustmentTargetTime (int group) const;
    float getAdjustmentTarget (int group) const;

    void setEnableAdjustment (int group, juce::Time time, bool enabled);
    juce::Time getEnableAdjustmentTime (int group) const;
    bool getEnableAdjustment (int group) const;

    /** Drops every adjustment after the current one, appends one made at `time` and makes it
        current. */
    std::optional<SyncAdjustment> addAdjustment (int group, juce::Time time);
    std::optional<SyncAdjustment> getCurrentAdjustment (int group) const;
    /** Time of the current adjustment; time 0 when there is none. */
    juce::Time getCurrentAdjustmentTime (int group) const;

    /** Walks the undo list from the current adjustment towards `time` (see walkToTime) and, on a
        match, makes that adjustment current and returns it; otherwise changes nothing. */
    std::optional<SyncAdjustment> moveToAdjustment (int group, juce::Time time);

    /** Read-only view of a record, for the tests and for diagnostics; null for an invalid group. */
    const SyncGroupRecord* getRecord (int group) const;

    /** Counts the changes of user preset files (a preset added, replaced or deleted). Each
        instance reloads its preset lists when the count differs from the one it saw last, so no
        change is missed however close two come. */
    juce::uint64 presetChangeCount = 0;

    /** The interface size in percent that every instance's editor follows. */
    float interfaceSizeInPercent = 100.0f;

private:
    SyncGroupRecord* find (int group) noexcept;
    const SyncGroupRecord* find (int group) const noexcept;

    std::vector<SyncGroupRecord> groups;
    juce::uint64 lastSerial = 0;

    JUCE_DECLARE_NON_COPYABLE (SyncGroupTable)
};

/** Finds the entry stamped `time` by stepping from entry `start` towards it: backward when the
    start entry is later than `time`, else forward, giving up at the first entry that lies beyond
    `time` in the walking direction or at the end of the list (the lists are kept in time order,
    so nothing further on can match).

    Returns the index of the match, or -1 (also for start -1). */
template <typename Entry, typename TimeOf>
int walkToTime (const std::vector<Entry>& entries, int start, juce::Time time, TimeOf timeOf)
{
    const int size = static_cast<int> (entries.size());

    if (start < 0 || start >= size)
        return -1;

    const bool backward = timeOf (entries[static_cast<size_t> (start)]) > time;

    for (int index = start;;)
    {
        const juce::Time entryTime = timeOf (entries[static_cast<size_t> (index)]);

        if (entryTime == time)
            return index;

        if (backward)
        {
            if (entryTime < time || index == 0)
                return -1;

            --index;
        }
        else
        {
            if (entryTime > time || index == size - 1)
                return -1;

            ++index;
        }
    }
}
