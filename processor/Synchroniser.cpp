#include "processor/Synchroniser.h"

#include "processor/ParameterGestures.h"
#include "processor/TessaroAudioProcessor.h"

#include <atomic>
#include <chrono>

namespace
{
Synchroniser::Clock& clockInUse()
{
    static Synchroniser::Clock clock;
    return clock;
}

float plainValueOf (bool value)
{
    return value ? 1.0f : 0.0f;
}

float plainValueOf (int value)
{
    return static_cast<float> (value);
}

float plainValueOf (float value)
{
    return value;
}

template <typename Value>
void assignWithGesture (juce::RangedAudioParameter* parameter, Value value)
{
    ParameterGestures::setWithGesture (parameter, plainValueOf (value));
}

juce::uint64 serialOf (const std::optional<SyncAdjustment>& adjustment)
{
    return adjustment.has_value() ? adjustment->serial : 0;
}
} // namespace

Synchroniser::Synchroniser (TessaroAudioProcessor& owner)
    : processor (owner), table (SyncGroupTable::getInstance())
{
    const juce::Time start = now();
    lastResetTime = start;
    lastPauseTime = start;
    lastAdjustmentTypeTime = start;
    lastAdjustmentTargetTime = start;
    lastEnableAdjustmentTime = start;

    startTimer (timerIntervalMs);
}

Synchroniser::~Synchroniser()
{
    // A member that is gone must not be counted: a later joiner would take it for a partner and
    // adopt the group's old state instead of its own.
    leaveSyncGroup();
}

void Synchroniser::setClock (Clock clock)
{
    clockInUse() = std::move (clock);
}

juce::Time Synchroniser::now()
{
    if (const auto& clock = clockInUse())
        return clock();

    // The stamps only order what the instances of this process publish. The wall clock can be set
    // back (a time sync, a daylight-saving fix), which would make every later stamp look older
    // than those already seen and stall the group; so the stamps follow the monotonic clock,
    // anchored at the wall-clock time of the first stamp so that they still read as times, and
    // each is later than the one before, also within one millisecond.
    using namespace std::chrono;
    static const auto anchorWall = juce::Time::currentTimeMillis();
    static const auto anchorSteady = steady_clock::now();
    static std::atomic<juce::int64> lastStamp { 0 };

    const auto elapsed = duration_cast<milliseconds> (steady_clock::now() - anchorSteady).count();
    auto previous = lastStamp.load();
    juce::int64 stamp;

    do
        stamp = juce::jmax (previous + 1, anchorWall + static_cast<juce::int64> (elapsed));
    while (! lastStamp.compare_exchange_weak (previous, stamp));

    return juce::Time (stamp);
}

float& Synchroniser::getSharedInterfaceSize() noexcept
{
    return table.interfaceSizeInPercent;
}

juce::uint64 Synchroniser::getPresetChangeCount() const noexcept
{
    return table.presetChangeCount;
}

void Synchroniser::notePresetsChanged() noexcept
{
    ++table.presetChangeCount;
}

//==============================================================================
void Synchroniser::joinSyncGroup (int newGroup)
{
    if (! table.isValidGroup (newGroup))
        return;

    if (group != 0)
        table.removeMember (group);

    group = newGroup;
    table.addMember (group);

    // Joining resets nobody: the group's last reset counts as seen.
    lastResetTime = table.getResetTime (group);

    if (table.getNumberOfMembers (group) == 1)
    {
        // Alone: the group takes this instance's state, under the stamps it already has, and
        // keeps whatever reset stamp and undo list earlier members left behind.
        if (processor.pauseParameter != nullptr)
            table.setPause (group, lastPauseTime, processor.pauseParameter->get());

        if (processor.adjustmentTypeParameter != nullptr)
            table.setAdjustmentType (group, lastAdjustmentTypeTime, processor.adjustmentTypeParameter->getIndex());

        if (processor.adjustmentTargetParameter != nullptr)
            table.setAdjustmentTarget (group, lastAdjustmentTargetTime, processor.adjustmentTargetParameter->get());

        if (processor.enableAdjustmentParameter != nullptr)
            table.setEnableAdjustment (group, lastEnableAdjustmentTime, processor.enableAdjustmentParameter->get());

        if (currentGainEntry >= 0)
            followedAdjustment =
                serialOf (table.addAdjustment (group, gainHistory[static_cast<size_t> (currentGainEntry)].time));
    }
    else
    {
        // The group's state wins, published again under new stamps.
        const bool paused = table.getPause (group);
        publishPause (paused);

        if (processor.pauseParameter != nullptr && processor.pauseParameter->get() != paused)
            assignWithGesture (processor.pauseParameter, paused);

        const int type = table.getAdjustmentType (group);
        publishAdjustmentType (type);
        assignWithGesture (processor.adjustmentTypeParameter, type);

        const float target = table.getAdjustmentTarget (group);
        publishAdjustmentTarget (target);
        assignWithGesture (processor.adjustmentTargetParameter, target);

        const bool enabled = table.getEnableAdjustment (group);
        publishEnableAdjustment (enabled);
        assignWithGesture (processor.enableAdjustmentParameter, enabled);

        if (const auto current = table.getCurrentAdjustment (group))
        {
            // The gain this instance is at now counts as the group's current adjustment, so that
            // an undo in another member can walk back from it.
            if (gainHistory.empty())
                addToGainHistory (current->time, currentGain());
            else
                gainHistory[static_cast<size_t> (currentGainEntry)].time = current->time;

            followedAdjustment = current->serial;
        }
    }

    // A running timer restarts; the warm-up count is kept, so a rejoin runs no second warm-up.
    startTimer (timerIntervalMs);
}

void Synchroniser::leaveSyncGroup()
{
    if (table.isValidGroup (group))
        table.removeMember (group);

    group = 0;
    stopTimer();
}

//==============================================================================
void Synchroniser::resetAndPublish()
{
    processor.requestMeasurementReset();
    lastResetTime = now();

    if (group != 0)
        table.setResetTime (group, lastResetTime);
}

void Synchroniser::publishPause (bool paused)
{
    lastPauseTime = now();

    if (group != 0)
        table.setPause (group, lastPauseTime, paused);
}

void Synchroniser::publishAdjustmentType (int type)
{
    lastAdjustmentTypeTime = now();

    if (group != 0)
        table.setAdjustmentType (group, lastAdjustmentTypeTime, type);
}

void Synchroniser::publishAdjustmentTarget (float target)
{
    lastAdjustmentTargetTime = now();

    if (group != 0)
        table.setAdjustmentTarget (group, lastAdjustmentTargetTime, target);
}

void Synchroniser::publishEnableAdjustment (bool enabled)
{
    lastEnableAdjustmentTime = now();

    if (group != 0)
        table.setEnableAdjustment (group, lastEnableAdjustmentTime, enabled);
}

void Synchroniser::adjustAndPublish (juce::Time time)
{
    processor.adjustToTarget();

    // A follower records the stamp of the adjustment it repeats, so that an undo in any member
    // finds the matching entry in every history.
    addToGainHistory (time, currentGain());

    if (group != 0)
        followedAdjustment = serialOf (table.addAdjustment (group, time));
}

//==============================================================================
void Synchroniser::addToGainHistory (juce::Time time, float gain)
{
    if (! gainHistory.empty())
        gainHistory.resize (static_cast<size_t> (currentGainEntry + 1));

    gainHistory.push_back ({ time, gain });
    currentGainEntry = static_cast<int> (gainHistory.size()) - 1;
}

void Synchroniser::undoGainChange()
{
    if (! canUndoGainChange())
        return;

    --currentGainEntry;
    const auto& entry = gainHistory[static_cast<size_t> (currentGainEntry)];
    setGain (entry.gain);

    if (group != 0)
        if (const auto moved = table.moveToAdjustment (group, entry.time))
            followedAdjustment = moved->serial;
}

void Synchroniser::redoGainChange()
{
    if (! canRedoGainChange())
        return;

    ++currentGainEntry;
    const auto& entry = gainHistory[static_cast<size_t> (currentGainEntry)];
    setGain (entry.gain);

    if (group != 0)
        if (const auto moved = table.moveToAdjustment (group, entry.time))
            followedAdjustment = moved->serial;
}

bool Synchroniser::canUndoGainChange() const noexcept
{
    return currentGainEntry > 0;
}

bool Synchroniser::canRedoGainChange() const noexcept
{
    return currentGainEntry >= 0 && currentGainEntry < static_cast<int> (gainHistory.size()) - 1;
}

bool Synchroniser::isAtLatestGainChange() const noexcept
{
    return currentGainEntry >= 0 && currentGainEntry == static_cast<int> (gainHistory.size()) - 1;
}

float Synchroniser::currentGain() const noexcept
{
    return processor.adjustmentGainParameter != nullptr ? processor.adjustmentGainParameter->get() : 0.0f;
}

void Synchroniser::setGain (float gain)
{
    assignWithGesture (processor.adjustmentGainParameter, gain);
}

//==============================================================================
void Synchroniser::timerCallback()
{
    if (warmUpTicks < warmUpTickCount)
    {
        if (++warmUpTicks == warmUpTickCount)
            finishWarmUp();

        return;
    }

    if (group == 0)
    {
        stopTimer();
        return;
    }

    followGroup();
}

void Synchroniser::finishWarmUp()
{
    // The host has restored its state by now; from here on the history is never empty, and its
    // current entry carries the stamp of the adjustment the group is at.
    juce::Time time = now();

    if (group == 0)
    {
        stopTimer();
    }
    else if (const auto current = table.getCurrentAdjustment (group))
    {
        time = current->time;
        followedAdjustment = current->serial;
    }
    else
    {
        followedAdjustment = serialOf (table.addAdjustment (group, time));
    }

    if (currentGainEntry >= 0)
        gainHistory[static_cast<size_t> (currentGainEntry)].time = time;
    else
        addToGainHistory (time, currentGain());
}

void Synchroniser::followGroup()
{
    // Adopted values are not published back: the processor's timer does that when it sees its
    // parameter change, and an unchanged parameter ends the exchange.
    if (const auto time = table.getResetTime (group); time > lastResetTime)
    {
        lastResetTime = time;
        processor.requestMeasurementReset();
    }

    if (const auto time = table.getPauseTime (group); time > lastPauseTime)
    {
        lastPauseTime = time;
        const bool paused = table.getPause (group);

        if (processor.pauseParameter != nullptr && processor.pauseParameter->get() != paused)
            assignWithGesture (processor.pauseParameter, paused);
    }

    if (const auto time = table.getAdjustmentTypeTime (group); time > lastAdjustmentTypeTime)
    {
        lastAdjustmentTypeTime = time;
        const int type = table.getAdjustmentType (group);

        if (processor.adjustmentTypeParameter != nullptr && processor.adjustmentTypeParameter->getIndex() != type)
            assignWithGesture (processor.adjustmentTypeParameter, type);
    }

    if (const auto time = table.getAdjustmentTargetTime (group); time > lastAdjustmentTargetTime)
    {
        lastAdjustmentTargetTime = time;
        const float target = table.getAdjustmentTarget (group);

        if (processor.adjustmentTargetParameter != nullptr && processor.adjustmentTargetParameter->get() != target)
            assignWithGesture (processor.adjustmentTargetParameter, target);
    }

    if (const auto time = table.getEnableAdjustmentTime (group); time > lastEnableAdjustmentTime)
    {
        lastEnableAdjustmentTime = time;
        const bool enabled = table.getEnableAdjustment (group);

        if (processor.enableAdjustmentParameter != nullptr && processor.enableAdjustmentParameter->get() != enabled)
            assignWithGesture (processor.enableAdjustmentParameter, enabled);
    }

    followAdjustment();
}

void Synchroniser::followAdjustment()
{
    const auto current = table.getCurrentAdjustment (group);

    if (! current.has_value() || current->serial == followedAdjustment)
        return;

    const juce::Time time = current->time;

    if (gainHistory.empty())
    {
        adjustAndPublish (time);
    }
    else if (currentGainEntry >= 0)
    {
        if (time > gainHistory.back().time)
        {
            // An adjustment this instance has not made yet: it adjusts its own gain to its own
            // target and records it under the same stamp.
            adjustAndPublish (time);
        }
        else
        {
            // An undo or redo elsewhere: go to the gain this instance had at that adjustment.
            const int match = walkToTime (gainHistory, currentGainEntry, time,
                                          [] (const GainHistoryEntry& entry) { return entry.time; });

            if (match >= 0)
            {
                currentGainEntry = match;
                setGain (gainHistory[static_cast<size_t> (match)].gain);
            }
        }
    }

    followedAdjustment = serialOf (table.getCurrentAdjustment (group));
}
