#pragma once

#include "processor/SyncGroupTable.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

class TessaroAudioProcessor;

/** One instance's membership in a sync group, and its adjustment-gain history with undo and redo.

    Members never call each other. This instance publishes its reset, pause, adjustment type,
    adjustment target, enable-adjustment state and adjustments with a time stamp into its group's
    record in the SyncGroupTable, and its 50 ms timer adopts whatever the record holds under a
    later stamp than the one this instance has seen. An adopted value is set on the processor's
    parameter; the processor's timer then publishes it again under a newer stamp, which the others
    adopt without changing anything, so an exchange ends after one round.

    The first four timer ticks after construction are a warm-up; the fourth ties the gain history
    to the group's current adjustment (or, outside a group, to the time of that tick). From then on
    the timer runs only while the instance is in a group.

    [message thread only] Parameter assignments go through the processor's parameter objects,
    each inside a change gesture, and are skipped for a parameter that does not exist.
*/
class Synchroniser : public juce::Timer
{
public:
    using Clock = std::function<juce::Time()>;

    static constexpr int timerIntervalMs = 50;
    static constexpr int warmUpTickCount = 4;

    /** Takes the present time as the stamp of everything this instance has seen so far, and
        starts the timer. */
    explicit Synchroniser (TessaroAudioProcessor& owner);

    /** Leaves the group if the owner has not done so already. */
    ~Synchroniser() override;

    //==============================================================================
    /** The source of every time stamp of the sync groups and the gain history; give these
        functions no other times. By default a monotonic clock, anchored at the wall-clock time of
        its first stamp and strictly increasing, so a clock set back never reorders anything. A
        test installs its own clock to give exact stamps; an empty function restores the
        default. Process-wide (per build). */
    static void setClock (Clock clock);
    static juce::Time now();

    //==============================================================================
    /** Joins group 1 to 32, leaving the current one first; other numbers do nothing. A member
        that finds itself alone in the group writes its own state into the record; otherwise it
        takes the group's pause, adjustment type, target and enable state and the group's current
        adjustment. Joining resets nobody. Starts the timer. */
    void joinSyncGroup (int group);

    /** Leaves the group, if any, and stops the timer. The parameters keep their values. */
    void leaveSyncGroup();

    /** The group this instance is in; 0 for none. */
    int getSyncGroup() const noexcept { return group; }

    //==============================================================================
    // Publishing: the processor's timer calls these when its own parameters changed.

    /** Resets the processor's measurement and tells the group. */
    void resetAndPublish();
    void publishPause (bool paused);
    /** The "adjustmentType" choice index. */
    void publishAdjustmentType (int type);
    void publishAdjustmentTarget (float target);
    void publishEnableAdjustment (bool enabled);

    /** Adjusts the processor's gain to its target, records the resulting gain in the history
        under `time` and, in a group, appends `time` to the group's undo list. Give the time of the
        action (now() for an action of this instance; a follower passes the stamp it follows). */
    void adjustAndPublish (juce::Time time);

    //==============================================================================
    // Gain history

    /** Appends (time, gain in dB) after the current entry, dropping the entries after it, and
        makes it current. For a gain change by hand it stays local: no other member follows it. */
    void addToGainHistory (juce::Time time, float gain);

    /** Steps back (forward) one entry, sets "adjustmentGain" to its gain and, in a group, moves
        the group to the adjustment of the same time so that the other members follow. Nothing at
        the first (last) entry or with an empty history. A time the group does not hold moves only
        this instance. */
    void undoGainChange();
    void redoGainChange();

    bool canUndoGainChange() const noexcept;
    bool canRedoGainChange() const noexcept;
    bool isAtLatestGainChange() const noexcept;

    const std::vector<GainHistoryEntry>& getGainHistory() const noexcept { return gainHistory; }
    /** Index of the entry the gain is at; -1 only while the history is empty. */
    int getCurrentGainEntryIndex() const noexcept { return currentGainEntry; }

    /** Ticks counted since construction, up to warmUpTickCount. */
    int getWarmUpTicks() const noexcept { return warmUpTicks; }

    //==============================================================================
    // The two process-wide values of the table that are not per group.

    float& getSharedInterfaceSize() noexcept;
    /** The count of user preset file changes in the process (SyncGroupTable::presetChangeCount). */
    juce::uint64 getPresetChangeCount() const noexcept;
    void notePresetsChanged() noexcept;

    //==============================================================================
    /** Every 50 ms: the warm-up, then the adoption of what the group published later than this
        instance has seen. Public so that tests can drive it without a message loop. */
    void timerCallback() override;

private:
    void finishWarmUp();
    void followGroup();
    void followAdjustment();
    float currentGain() const noexcept;
    void setGain (float gain);

    TessaroAudioProcessor& processor;
    SyncGroupTable& table;

    int group = 0;
    int warmUpTicks = 0;

    juce::Time lastResetTime;
    juce::Time lastPauseTime;
    juce::Time lastAdjustmentTypeTime;
    juce::Time lastAdjustmentTargetTime;
    juce::Time lastEnableAdjustmentTime;

    std::vector<GainHistoryEntry> gainHistory;
    int currentGainEntry = -1;

    /** Serial number of the group adjustment this instance last followed; 0 for none. Only ever
        compared with the group's current adjustment. */
    juce::uint64 followedAdjustment = 0;

    JUCE_DECLARE_NON_COPYABLE (Synchroniser)
};
