#include "ProcessorTestSupport.h"

#include "processor/SyncGroupTable.h"
#include "processor/Synchroniser.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

using namespace ProcessorTest;

// The processors of these tests share the process-wide table with every other test of this
// binary. Records are never cleared, so each test takes groups of its own (20 to 28), checks that
// nobody is in them when it starts, and does not count on an empty undo list.

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Stereo 1 kHz sines at L dBFS measure L LUFS (EBU Tech 3341 case 1, +/- 0.1 LU) once the
// integrated value has settled, some 20 s in.
constexpr double settlingSeconds = 20.0;

/** The clock every Synchroniser reads while a test runs: moved only by the test. It starts at the
    real time and never goes back, so stamps stay comparable across tests. */
juce::int64 clockMilliseconds = 0;

juce::Time clockNow()
{
    return juce::Time (clockMilliseconds);
}

void advanceClock (juce::int64 milliseconds = Synchroniser::timerIntervalMs)
{
    clockMilliseconds += milliseconds;
}

SyncGroupTable& table()
{
    return SyncGroupTable::getInstance();
}

/** One instance of the 2-channel build, prepared for 48 kHz. */
struct Member
{
    Member() : processor (makeProcessor (twoChannels))
    {
        processor->prepareToPlay (rate, blockSize);
    }

    Synchroniser& sync() { return processor->synchroniser; }

    /** What the host and then the processor's timer do when "syncGroup" is set. */
    void join (int group)
    {
        *processor->syncGroupParameter = group;
        sync().joinSyncGroup (group);
    }

    /** What a host and the processor's timer do when the user pauses or resumes. */
    void pause (bool paused)
    {
        *processor->pauseParameter = paused;
        sync().publishPause (paused);
    }

    void feed (double seconds, double peakDbfs) { runSine (*processor, seconds, peakDbfs, rate, blockSize); }

    juce::int64 measured() const { return processor->getMeasuredSamples(); }
    float gain() const { return processor->adjustmentGainParameter->get(); }
    bool paused() const { return processor->pauseParameter->get(); }

    std::unique_ptr<TessaroAudioProcessor> processor;
};

/** One timer period: the clock moves on and every running Synchroniser timer fires, in the
    given order, as the message loop would run them. */
void tick (std::initializer_list<Member*> members, int rounds = 1)
{
    for (int round = 0; round < rounds; ++round)
    {
        advanceClock();

        for (auto* member : members)
            if (member->sync().isTimerRunning())
                member->sync().timerCallback();
    }
}

void warmUp (std::initializer_list<Member*> members)
{
    tick (members, Synchroniser::warmUpTickCount);
}

/** Counts value changes and gestures of one parameter. */
class ParameterActivity : public juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterActivity (juce::AudioProcessorParameter& observed) : parameter (observed)
    {
        parameter.addListener (this);
    }

    ~ParameterActivity() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
            ++gestures;
    }

    int changes = 0;
    int gestures = 0;

private:
    juce::AudioProcessorParameter& parameter;
};

std::vector<juce::Time> adjustmentTimes (int group)
{
    std::vector<juce::Time> times;

    for (const auto& adjustment : table().getRecord (group)->adjustments)
        times.push_back (adjustment.time);

    return times;
}

class SyncGroups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clockMilliseconds = std::max (clockMilliseconds, juce::Time::getCurrentTime().toMilliseconds());
        Synchroniser::setClock (&clockNow);
    }

    void TearDown() override { Synchroniser::setClock ({}); }
};
} // namespace

//==============================================================================
TEST_F (SyncGroups, AResetReachesEveryOtherMemberOnceAndIsNotEchoed)
{
    constexpr int group = 20, otherGroup = 21;
    ASSERT_EQ (table().getNumberOfMembers (group), 0);
    ASSERT_EQ (table().getNumberOfMembers (otherGroup), 0);

    Member a, b, outsider;
    a.join (group);
    b.join (group);
    outsider.join (otherGroup);
    warmUp ({ &a, &b, &outsider });

    for (auto* member : { &a, &b, &outsider })
        member->feed (1.0, -20.0);

    advanceClock();
    const juce::Time resetTime = clockNow();
    a.sync().resetAndPublish();

    EXPECT_EQ (a.measured(), 0);
    EXPECT_EQ (table().getResetTime (group), resetTime);
    EXPECT_EQ (b.measured(), 48000) << "B resets on its own tick, not before";

    tick ({ &b });
    EXPECT_EQ (b.measured(), 0);
    EXPECT_EQ (b.processor->getResetIndicatorTicks(), 1);

    for (auto* member : { &a, &b, &outsider })
        member->feed (0.5, -20.0);

    tick ({ &a, &b, &outsider }, 5);

    EXPECT_EQ (a.measured(), 24000) << "A's own reset must not come back to it";
    EXPECT_EQ (b.measured(), 24000) << "B resets once";
    EXPECT_EQ (outsider.measured(), 72000) << "another group is not touched";
    EXPECT_EQ (table().getResetTime (group), resetTime) << "B publishes nothing back";
}

TEST_F (SyncGroups, PauseIsAdoptedAndTheEchoChangesNothing)
{
    constexpr int group = 22;
    ASSERT_EQ (table().getNumberOfMembers (group), 0);

    Member a, b;
    a.join (group);
    b.join (group);
    warmUp ({ &a, &b });

    ParameterActivity aPause (*a.processor->pauseParameter);
    ParameterActivity bPause (*b.processor->pauseParameter);

    advanceClock();
    a.pause (true);
    tick ({ &b });

    EXPECT_TRUE (b.paused());
    EXPECT_EQ (bPause.gestures, 1);

    // B's processor timer sees its parameter change and publishes it under a newer stamp.
    advanceClock();
    b.sync().publishPause (true);
    const juce::Time echoTime = clockNow();

    tick ({ &a, &b }, 3);

    EXPECT_TRUE (a.paused());
    EXPECT_EQ (aPause.changes, 1) << "only A's own pause";
    EXPECT_EQ (aPause.gestures, 0) << "A adopts the newer stamp without touching its parameter";
    EXPECT_EQ (bPause.changes, 1);
    EXPECT_EQ (table().getPauseTime (group), echoTime);
}

TEST_F (SyncGroups, AJoinerTakesThePausedGroupsStateWithoutAnyReset)
{
    constexpr int group = 23;
    ASSERT_EQ (table().getNumberOfMembers (group), 0);

    // C exists before the group's last reset, so that reset is newer than anything C has seen.
    Member a, b, c;
    a.join (group);
    b.join (group);
    warmUp ({ &a, &b, &c });
    advanceClock();
    a.sync().resetAndPublish();
    tick ({ &a, &b });

    for (auto* member : { &a, &b, &c })
        member->feed (1.0, -20.0);

    // A changes type, target and enable state and pauses; its timer publishes each.
    advanceClock();
    *a.processor->adjustmentTypeParameter = 2;
    a.sync().publishAdjustmentType (2);
    *a.processor->adjustmentTargetParameter = -21.0f;
    a.sync().publishAdjustmentTarget (a.processor->adjustmentTargetParameter->get());
    *a.processor->enableAdjustmentParameter = false;
    a.sync().publishEnableAdjustment (false);
    a.pause (true);
    tick ({ &a, &b });
    ASSERT_TRUE (b.paused());

    advanceClock();
    const juce::Time joinTime = clockNow();
    c.join (group);

    EXPECT_EQ (table().getNumberOfMembers (group), 3);
    EXPECT_TRUE (c.paused()) << "at once, not a tick later";
    EXPECT_EQ (c.processor->adjustmentTypeParameter->getIndex(), 2);
    EXPECT_FLOAT_EQ (c.processor->adjustmentTargetParameter->get(), -21.0f);
    EXPECT_FALSE (c.processor->enableAdjustmentParameter->get());
    EXPECT_EQ (table().getPauseTime (group), joinTime) << "the joiner publishes what it took under a new stamp";

    tick ({ &a, &b, &c }, 6);

    for (auto* member : { &a, &b, &c })
    {
        EXPECT_EQ (member->measured(), 48000) << "nobody resets";
        EXPECT_TRUE (member->paused());
    }
}

TEST_F (SyncGroups, AnAdjustmentMovesEveryMemberToItsTargetAndUndoAndRedoMoveThemBack)
{
    constexpr int group = 24;
    ASSERT_EQ (table().getNumberOfMembers (group), 0);

    // Same target (-16 LUFS, the type "I" default) for all, different loudness: the gain each
    // member sets is -16 minus its own integrated loudness.
    struct Case
    {
        double loudness;
        float startGain;
    };
    const Case cases[] = { { -30.0, 0.0f }, { -26.0, 2.0f }, { -18.0, -1.0f } };

    Member a, b, c;
    Member* members[] = { &a, &b, &c };

    for (int i = 0; i < 3; ++i)
    {
        *members[i]->processor->adjustmentGainParameter = cases[i].startGain;
        members[i]->join (group);
        members[i]->feed (settlingSeconds, cases[i].loudness);
    }

    warmUp ({ &a, &b, &c });

    for (auto* member : members)
        ASSERT_FALSE (member->sync().canUndoGainChange());

    advanceClock();
    const juce::Time adjustmentTime = clockNow();
    a.sync().adjustAndPublish (adjustmentTime);
    tick ({ &b, &c, &a }, 3);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (members[i]->gain(), -16.0 - cases[i].loudness, 0.1);
        EXPECT_EQ (members[i]->sync().getGainHistory().back().time, adjustmentTime);
        EXPECT_TRUE (members[i]->sync().isAtLatestGainChange());
    }

    // Each member recorded the adjustment once under A's stamp: the group's list ends with three
    // entries of that time.
    const auto times = adjustmentTimes (group);
    ASSERT_GE (times.size(), 3u);
    EXPECT_EQ (std::count (times.begin(), times.end(), adjustmentTime), 3);
    EXPECT_TRUE (std::all_of (times.end() - 3, times.end(), [&] (juce::Time t) { return t == adjustmentTime; }));

    const float adjusted[] = { a.gain(), b.gain(), c.gain() };

    a.sync().undoGainChange();
    EXPECT_FLOAT_EQ (a.gain(), 0.0f);
    tick ({ &a, &b, &c }, 2);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FLOAT_EQ (members[i]->gain(), cases[i].startGain);
        EXPECT_TRUE (members[i]->sync().canRedoGainChange());
        EXPECT_FALSE (members[i]->sync().canUndoGainChange());
    }

    a.sync().redoGainChange();
    tick ({ &a, &b, &c }, 2);

    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (members[i]->gain(), adjusted[i]) << i;

    // A gain change by hand in B is B's own: nobody follows it, neither its undo.
    advanceClock();
    *b.processor->adjustmentGainParameter = 3.0f;
    b.sync().addToGainHistory (clockNow(), 3.0f);
    tick ({ &a, &b, &c }, 2);
    b.sync().undoGainChange();
    tick ({ &a, &b, &c }, 2);

    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (members[i]->gain(), adjusted[i]) << i;

    EXPECT_TRUE (b.sync().canRedoGainChange());
}

TEST_F (SyncGroups, UndoToAGainFromBeforeTheJoinMovesOnlyThatMember)
{
    constexpr int group = 25;
    ASSERT_EQ (table().getNumberOfMembers (group), 0);

    // A's history starts before B's and before anything in the group.
    Member a;
    warmUp ({ &a });

    Member b;
    b.join (group);
    warmUp ({ &b });
    b.feed (settlingSeconds, -26.0);
    advanceClock();
    b.sync().adjustAndPublish (clockNow());
    ASSERT_NEAR (b.gain(), 10.0, 0.1);
    const float bGain = b.gain();

    // A adjusts on its own, then joins: its current gain is tied to the group's adjustment.
    a.feed (settlingSeconds, -30.0);
    advanceClock();
    a.sync().adjustAndPublish (clockNow());
    a.join (group);
    tick ({ &a, &b });
    ASSERT_EQ (a.sync().getGainHistory().back().time, table().getCurrentAdjustmentTime (group));
    const auto groupAdjustments = adjustmentTimes (group);

    a.sync().undoGainChange();
    EXPECT_FLOAT_EQ (a.gain(), 0.0f);

    tick ({ &a, &b }, 3);
    EXPECT_EQ (b.gain(), bGain) << "the group holds no adjustment of that time, so B stays";
    EXPECT_EQ (adjustmentTimes (group), groupAdjustments);
}

//==============================================================================
TEST_F (SyncGroups, DestroyingAMemberRightAfterSwitchingSyncOffLeavesNoPhantomMember)
{
    constexpr int group = 26;
    ASSERT_EQ (table().getNumberOfMembers (group), 0);

    auto leaver = std::make_unique<Member>();
    auto stayer = std::make_unique<Member>();
    leaver->join (group);
    stayer->join (group);
    warmUp ({ leaver.get(), stayer.get() });

    advanceClock();
    leaver->pause (true);
    *leaver->processor->adjustmentTypeParameter = 3;
    leaver->sync().publishAdjustmentType (3);
    tick ({ stayer.get() });
    ASSERT_EQ (table().getNumberOfMembers (group), 2);

    // The host switches "syncGroup" off and deletes the instance before the processor's timer
    // ticks again; the other member is deleted with its parameter still set.
    *leaver->processor->syncGroupParameter = 0;
    leaver.reset();
    EXPECT_EQ (table().getNumberOfMembers (group), 1);
    stayer.reset();
    EXPECT_EQ (table().getNumberOfMembers (group), 0);

    // A newcomer is alone in the group: it keeps its own state and writes it into the record.
    Member newcomer;
    warmUp ({ &newcomer });
    newcomer.join (group);

    EXPECT_EQ (table().getNumberOfMembers (group), 1);
    EXPECT_FALSE (newcomer.paused());
    EXPECT_EQ (newcomer.processor->adjustmentTypeParameter->getIndex(), 0);
    EXPECT_FALSE (table().getPause (group));
    EXPECT_EQ (table().getAdjustmentType (group), 0);
}

TEST_F (SyncGroups, WarmUpTiesTheGainHistoryOnTheFourthTick)
{
    // Outside a group: the fourth tick stamps the history with its own time and stops the timer.
    {
        Member loner;
        *loner.processor->adjustmentGainParameter = 1.5f;
        tick ({ &loner }, Synchroniser::warmUpTickCount - 1);

        EXPECT_TRUE (loner.sync().getGainHistory().empty());
        EXPECT_FALSE (loner.sync().isAtLatestGainChange());
        EXPECT_TRUE (loner.sync().isTimerRunning());

        tick ({ &loner });
        ASSERT_EQ (loner.sync().getGainHistory().size(), 1u);
        EXPECT_EQ (loner.sync().getGainHistory()[0].time, clockNow());
        EXPECT_FLOAT_EQ (loner.sync().getGainHistory()[0].gain, 1.5f);
        EXPECT_TRUE (loner.sync().isAtLatestGainChange());
        EXPECT_FALSE (loner.sync().canUndoGainChange());
        EXPECT_FALSE (loner.sync().canRedoGainChange());
        EXPECT_FALSE (loner.sync().isTimerRunning());
    }

    constexpr int group = 27;
    ASSERT_EQ (table().getNumberOfMembers (group), 0);

    Member a;
    a.join (group);
    warmUp ({ &a });
    const juce::Time groupAdjustment = table().getCurrentAdjustmentTime (group);
    ASSERT_EQ (groupAdjustment, a.sync().getGainHistory().back().time);
    const auto groupAdjustments = adjustmentTimes (group);

    // B joins at once; A resets during B's warm-up. B acts on it only once the warm-up is over.
    Member b;
    b.join (group);
    b.feed (0.5, -20.0);
    advanceClock();
    a.sync().resetAndPublish();

    tick ({ &a, &b }, Synchroniser::warmUpTickCount);
    EXPECT_EQ (b.measured(), 24000);
    ASSERT_EQ (b.sync().getGainHistory().size(), 1u);
    EXPECT_EQ (b.sync().getGainHistory()[0].time, groupAdjustment) << "tied to the group's adjustment";
    EXPECT_EQ (adjustmentTimes (group), groupAdjustments) << "a tie adds nothing to the group";

    tick ({ &a, &b });
    EXPECT_EQ (b.measured(), 0);

    // Leaving stops the timer; a rejoin follows from its first tick, with no second warm-up.
    b.sync().leaveSyncGroup();
    EXPECT_FALSE (b.sync().isTimerRunning());
    EXPECT_EQ (table().getNumberOfMembers (group), 1);

    b.join (group);
    advanceClock();
    a.pause (true);
    tick ({ &b });
    EXPECT_TRUE (b.paused());

    // A leave during the warm-up holds the count until the next join.
    Member c;
    c.join (group);
    tick ({ &c }, 2);
    c.sync().leaveSyncGroup();
    tick ({ &c }, 5);
    EXPECT_EQ (c.sync().getWarmUpTicks(), 2);

    c.join (group);
    tick ({ &c }, 2);
    EXPECT_EQ (c.sync().getWarmUpTicks(), Synchroniser::warmUpTickCount);
}

TEST_F (SyncGroups, ARecordKeepsItsStateWhenAllMembersLeft)
{
    constexpr int group = 28;
    ASSERT_EQ (table().getNumberOfMembers (group), 0);

    // The newcomer exists from the start, so its own stamps are older than anything A publishes.
    Member a, c;
    a.join (group);
    warmUp ({ &a, &c });
    a.feed (settlingSeconds, -30.0);
    c.feed (0.5, -20.0);

    advanceClock();
    const juce::Time adjustmentTime = clockNow();
    a.sync().adjustAndPublish (adjustmentTime);
    advanceClock();
    const juce::Time resetTime = clockNow();
    a.sync().resetAndPublish();
    advanceClock();
    a.pause (true);
    const auto adjustmentsBefore = adjustmentTimes (group);
    ASSERT_FALSE (adjustmentsBefore.empty());
    ASSERT_EQ (adjustmentsBefore.back(), adjustmentTime);

    a.sync().leaveSyncGroup();
    EXPECT_EQ (table().getNumberOfMembers (group), 0);
    EXPECT_EQ (table().getResetTime (group), resetTime);
    EXPECT_TRUE (table().getPause (group));
    EXPECT_EQ (adjustmentTimes (group), adjustmentsBefore);

    // The newcomer finds the group empty: its own pause state and stamp replace the group's, while
    // the reset stamp and the undo list stay, and it is not reset by the old stamp.
    advanceClock();
    const juce::Time cStamp = c.sync().getGainHistory().back().time;
    c.join (group);

    EXPECT_FALSE (table().getPause (group));
    EXPECT_LT (table().getPauseTime (group), resetTime) << "the newcomer's own, older stamp";
    EXPECT_EQ (table().getResetTime (group), resetTime);

    auto expectedAdjustments = adjustmentsBefore;
    expectedAdjustments.push_back (cStamp);
    EXPECT_EQ (adjustmentTimes (group), expectedAdjustments);

    tick ({ &c }, 4);
    EXPECT_EQ (c.measured(), 24000);
}

//==============================================================================
// The table on its own

TEST (SyncGroupTable, GroupNumbersOutsideOneToThirtyTwoAreIgnored)
{
    SyncGroupTable groups;
    const juce::Time stamp (1000);

    for (const int group : { -1, 0, 33 })
    {
        SCOPED_TRACE (group);
        EXPECT_EQ (groups.addMember (group), 0);
        groups.setResetTime (group, stamp);
        groups.setPause (group, stamp, true);
        groups.setAdjustmentTarget (group, stamp, -5.0f);
        EXPECT_EQ (groups.getNumberOfMembers (group), 0);
        EXPECT_EQ (groups.getResetTime (group), juce::Time());
        EXPECT_FALSE (groups.getPause (group));
        EXPECT_EQ (groups.getAdjustmentTarget (group), 0.0f);
        EXPECT_FALSE (groups.getEnableAdjustment (group));
        EXPECT_FALSE (groups.addAdjustment (group, stamp).has_value());
        EXPECT_FALSE (groups.getCurrentAdjustment (group).has_value());
    }

    EXPECT_EQ (groups.addMember (32), 1);
    EXPECT_TRUE (groups.getEnableAdjustment (32)) << "a fresh record has adjustment enabled";
    groups.removeMember (32);
    groups.removeMember (32);
    EXPECT_EQ (groups.getNumberOfMembers (32), 0);

    // A setter takes the stamp it is given, also an older one.
    groups.setPause (1, juce::Time (2000), true);
    groups.setPause (1, juce::Time (1000), false);
    EXPECT_EQ (groups.getPauseTime (1), juce::Time (1000));
    EXPECT_FALSE (groups.getPause (1));
}

TEST (SyncGroupTable, TheWalkFindsAStampOnlyOnItsWayFromTheStartEntry)
{
    // Stamps 10, 20, 30, 30, 40: backward from a later entry, forward from an earlier or equal
    // one, giving up past the sought stamp or at either end.
    const std::vector<juce::Time> stamps { juce::Time (10), juce::Time (20), juce::Time (30), juce::Time (30),
                                           juce::Time (40) };
    struct WalkCase
    {
        int start;
        juce::int64 sought;
        int expected;
    };
    const WalkCase cases[] = {
        { 4, 20, 1 },  { 0, 30, 2 }, { 4, 30, 3 },  { 2, 30, 2 }, { 1, 10, 0 },  { 0, 40, 4 },
        { 2, 25, -1 }, { 0, 5, -1 }, { 4, 50, -1 }, { 0, 15, -1 }, { -1, 10, -1 }, { 5, 40, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (walkToTime (stamps, c.start, juce::Time (c.sought), [] (juce::Time t) { return t; }), c.expected)
            << "from " << c.start << " to " << c.sought;
}

TEST (SyncGroupTable, ANewAdjustmentAfterAnUndoCutsTheUndoneOnesAndNeverReusesAnIdentity)
{
    SyncGroupTable groups;
    const auto first = groups.addAdjustment (7, juce::Time (10));
    const auto second = groups.addAdjustment (7, juce::Time (20));
    ASSERT_TRUE (first.has_value() && second.has_value());

    EXPECT_FALSE (groups.moveToAdjustment (7, juce::Time (15)).has_value());
    EXPECT_EQ (groups.getCurrentAdjustment (7)->serial, second->serial) << "no match moves nothing";

    const auto back = groups.moveToAdjustment (7, juce::Time (10));
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->serial, first->serial);
    EXPECT_EQ (groups.getCurrentAdjustmentTime (7), juce::Time (10));

    const auto replacement = groups.addAdjustment (7, juce::Time (20));
    ASSERT_TRUE (replacement.has_value());
    EXPECT_EQ (groups.getRecord (7)->adjustments.size(), 2u);
    EXPECT_NE (replacement->serial, second->serial) << "same place and stamp, yet another adjustment";
    EXPECT_EQ (groups.getCurrentAdjustment (7)->serial, replacement->serial);
}

TEST (SyncGroupTable, EachPluginBuildKeepsItsOwnTable)
{
    // A library that exported the table's accessor could have it bound to another build's copy
    // when a host loads plug-ins with global symbols.
    for (const char* path : { ORVELON_PLUGIN_1CH, ORVELON_PLUGIN_2CH })
    {
        SCOPED_TRACE (path);
        void* library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();
        EXPECT_NE (dlsym (library, "VSTPluginMain"), nullptr);
        EXPECT_EQ (dlsym (library, "_ZN14SyncGroupTable11getInstanceEv"), nullptr);
        dlclose (library);
    }
}

//==============================================================================
// The stamps order what members publish. Taken from the wall clock, a clock set back would make
// every new stamp look older than those already seen, and two publications in one millisecond
// would look like one: the default stamps come from a monotonic clock and always increase.
TEST (SyncGroupStamps, PublicationsInQuickSuccessionAllReachTheOtherMembers)
{
    constexpr int group = 29;
    ASSERT_EQ (table().getNumberOfMembers (group), 0);
    Synchroniser::setClock ({});

    auto previous = Synchroniser::now();

    for (int i = 0; i < 10000; ++i)
    {
        const auto stamp = Synchroniser::now();
        ASSERT_GT (stamp, previous);
        previous = stamp;
    }

    Member a, b;
    a.join (group);
    b.join (group);
    warmUp ({ &a, &b });

    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (i);
        a.pause (i % 2 == 0);
        b.sync().timerCallback();
        EXPECT_EQ (b.paused(), i % 2 == 0);
    }
}
