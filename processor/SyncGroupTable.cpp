/*
 * Holds the state through which a process's sync group members influence each other. A setter
 * looks up the group's record and stores a value with the caller's stamp, without comparing it
 * with the stamp already there. Members later poll the stamp getters and read the value once a
 * stamp is newer than theirs. Adjustments instead form a list per group with a current index,
 * which undo and redo move and a new adjustment truncates.
 */
#include "processor/SyncGroupTable.h"

SyncGroupTable::SyncGroupTable() : groups (static_cast<size_t> (numberOfGroups))
{
}

SyncGroupTable& SyncGroupTable::getInstance()
{
    // Our sources are compiled with hidden visibility, so each plug-in library keeps its own copy
    // of this object even when a host loads several builds into one process.
    static SyncGroupTable table;
    return table;
}

bool SyncGroupTable::isValidGroup (int group) const noexcept
{
    // The bound is the vector's own size, so a number that passes here always has a record in
    // find. Group 0, which Synchroniser uses for no group, fails.
    return group >= 1 && group <= static_cast<int> (groups.size());
}

SyncGroupRecord* SyncGroupTable::find (int group) noexcept
{
    // The check must come before the subtraction and cast: group 0 would otherwise become a huge
    // unsigned index. Group 32 maps to index 31.
    return isValidGroup (group) ? &groups[static_cast<size_t> (group - 1)] : nullptr;
}

const SyncGroupRecord* SyncGroupTable::find (int group) const noexcept
{
    return isValidGroup (group) ? &groups[static_cast<size_t> (group - 1)] : nullptr;
}

const SyncGroupRecord* SyncGroupTable::getRecord (int group) const
{
    return find (group);
}

//==============================================================================
int SyncGroupTable::addMember (int group)
{
    auto* record = find (group);
    // The count returned includes the new member, so the first one to join gets 1.
    return record != nullptr ? ++record->memberCount : 0;
}

void SyncGroupTable::removeMember (int group)
{
    // Below zero, the next joiner would bring the count to 0 instead of 1 and fail Synchroniser's
    // test for being alone in the group.
    if (auto* record = find (group); record != nullptr && record->memberCount > 0)
        --record->memberCount;
}

int SyncGroupTable::getNumberOfMembers (int group) const
{
    const auto* record = find (group);
    return record != nullptr ? record->memberCount : 0;
}

//==============================================================================
void SyncGroupTable::setResetTime (int group, juce::Time time)
{
    if (auto* record = find (group))
        record->resetTime = time;
}

juce::Time SyncGroupTable::getResetTime (int group) const
{
    const auto* record = find (group);
    return record != nullptr ? record->resetTime : juce::Time();
}

void SyncGroupTable::setPause (int group, juce::Time time, bool paused)
{
    if (auto* record = find (group))
    {
        record->pauseTime = time;
        record->paused = paused;
    }
}

juce::Time SyncGroupTable::getPauseTime (int group) const
{
    const auto* record = find (group);
    return record != nullptr ? record->pauseTime : juce::Time();
}

bool SyncGroupTable::getPause (int group) const
{
    const auto* record = find (group);
    return record != nullptr && record->paused;
}

void SyncGroupTable::setAdjustmentType (int group, juce::Time time, int type)
{
    if (auto* record = find (group))
    {
        record->adjustmentTypeTime = time;
        record->adjustmentType = type;
    }
}

juce::Time SyncGroupTable::getAdjustmentTypeTime (int group) const
{
    const auto* record = find (group);
    return record != nullptr ? record->adjustmentTypeTime : juce::Time();
}

int SyncGroupTable::getAdjustmentType (int group) const
{
    const auto* record = find (group);
    return record != nullptr ? record->adjustmentType : 0;
}

void SyncGroupTable::setAdjustmentTarget (int group, juce::Time time, float target)
{
    if (auto* record = find (group))
    {
        record->adjustmentTargetTime = time;
        record->adjustmentTarget = target;
    }
}

juce::Time SyncGroupTable::getAdjustmentTargetTime (int group) const
{
    const auto* record = find (group);
    return record != nullptr ? record->adjustmentTargetTime : juce::Time();
}

float SyncGroupTable::getAdjustmentTarget (int group) const
{
    const auto* record = find (group);
    return record != nullptr ? record->adjustmentTarget : 0.0f;
}

void SyncGroupTable::setEnableAdjustment (int group, juce::Time time, bool enabled)
{
    if (auto* record = find (group))
    {
        record->enableAdjustmentTime = time;
        record->enableAdjustment = enabled;
    }
}

juce::Time SyncGroupTable::getEnableAdjustmentTime (int group) const
{
    const auto* record = find (group);
    return record != nullptr ? record->enableAdjustmentTime : juce::Time();
}

bool SyncGroupTable::getEnableAdjustment (int group) const
{
    const auto* record = find (group);
    // A valid group to which nobody has published yet gives true, the record's initial value;
    // false without a record.
    return record != nullptr && record->enableAdjustment;
}

//==============================================================================
std::optional<SyncAdjustment> SyncGroupTable::addAdjustment (int group, juce::Time time)
{
    auto* record = find (group);

    if (record == nullptr)
        return std::nullopt;

    // A new adjustment after an undo discards the undone ones, as any undo list does.
    record->adjustments.resize (static_cast<size_t> (record->currentAdjustment + 1));
    // The increment comes first, so the first serial is 1 and 0 stays free for Synchroniser's
    // "none". All groups draw from the same counter.
    record->adjustments.push_back ({ time, ++lastSerial });
    // With five entries and the current index at 2, the list is cut to three and the new entry
    // lands at index 3. An empty list has index -1, is resized to 0 and ends at index 0.
    record->currentAdjustment = static_cast<int> (record->adjustments.size()) - 1;

    return record->adjustments.back();
}

std::optional<SyncAdjustment> SyncGroupTable::getCurrentAdjustment (int group) const
{
    const auto* record = find (group);

    if (record == nullptr || record->currentAdjustment < 0)
        return std::nullopt;

    return record->adjustments[static_cast<size_t> (record->currentAdjustment)];
}

juce::Time SyncGroupTable::getCurrentAdjustmentTime (int group) const
{
    const auto current = getCurrentAdjustment (group);
    return current.has_value() ? current->time : juce::Time();
}

std::optional<SyncAdjustment> SyncGroupTable::moveToAdjustment (int group, juce::Time time)
{
    auto* record = find (group);

    if (record == nullptr)
        return std::nullopt;

    // With stamps 100, 200, 300 and the current index at 2, time 100 is found at index 0, while
    // time 150 gives -1 once the walk reaches 100.
    const int match = walkToTime (record->adjustments, record->currentAdjustment, time,
                                  [] (const SyncAdjustment& adjustment) { return adjustment.time; });

    if (match < 0)
        return std::nullopt;

    // Only the index moves. Later entries stay in the list, so a redo can return to them until
    // addAdjustment cuts them off.
    record->currentAdjustment = match;
    return record->adjustments[static_cast<size_t> (match)];
}
