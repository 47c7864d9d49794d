#include "processor/ProcessorTestSupport.h"
#include "processor/StateTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A host may read or set the state on a thread of its own at any time. Here the test's main
// thread is the message thread, and a std::thread plays the host's other thread.

namespace
{
juce::MemoryBlock stateOf (TessaroAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** A state with every setting away from the defaults, as another instance gives it. */
juce::MemoryBlock perturbedState()
{
    auto source = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    StateTest::perturbEverySetting (*source);
    return stateOf (*source);
}

template <typename Work>
void onAnotherThread (Work work)
{
    std::thread thread (work);
    thread.join();
}
} // namespace

TEST (HostStateHandOver, AStateSetOnAnotherThreadReadsBackAtOnceAndIsAppliedOnTheMessageThread)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    const auto before = StateTest::record (*processor);
    const auto state = perturbedState();
    juce::MemoryBlock readBack;

    onAnotherThread (
        [&]
        {
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        processor->getStateInformation (readBack);
    });

    EXPECT_EQ (readBack, state);

    // The host parameters are restored at once; every other setting waits for the message thread.
    auto expected = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    expected->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    const auto after = StateTest::record (*expected);
    const auto now = StateTest::record (*processor);
    const juce::StringArray parameters { "adjustmentType", "syncGroup", "pauseLoudnessMeasurement",
                                         "enableLoudnessAdjustment", "adjustmentGain" };
    ASSERT_EQ (now.size(), before.size());

    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ (now[i].second, (parameters.contains (now[i].first) ? after : before)[i].second) << now[i].first;

    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return StateTest::record (*processor) == after; }));
    EXPECT_EQ (stateOf (*processor), state);

    // Read on another thread once applied: the snapshot the message thread published.
    onAnotherThread ([&] { processor->getStateInformation (readBack); });
    EXPECT_EQ (readBack, state);
}

TEST (HostStateHandOver, TheLastStateSetWinsWhicheverThreadSetIt)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    const auto original = stateOf (*processor);
    const auto perturbed = perturbedState();

    const auto set = [&processor] (const juce::MemoryBlock& state)
    { processor->setStateInformation (state.getData(), static_cast<int> (state.getSize())); };

    // Two sets on another thread before the message thread runs: the second is applied.
    onAnotherThread (
        [&]
        {
        set (perturbed);
        set (original);
    });
    ASSERT_TRUE (MessageLoop::flush());
    EXPECT_EQ (stateOf (*processor), original);

    // A set on another thread, then one on the message thread: the older one never comes back.
    onAnotherThread ([&] { set (perturbed); });
    set (original);
    EXPECT_EQ (stateOf (*processor), original);
    ASSERT_TRUE (MessageLoop::flush());
    EXPECT_EQ (stateOf (*processor), original);
}

TEST (HostStateHandOver, StateReadOnAnotherThreadFollowsChangesMadeOnTheMessageThread)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    juce::MemoryBlock readBack;
    onAnotherThread ([&] { processor->getStateInformation (readBack); });
    EXPECT_EQ (readBack, stateOf (*processor));

    // The editor changes a setting; the processor's timer publishes it.
    processor->integratedTarget = -16.0;
    const auto expected = stateOf (*processor);

    const auto readOnAnotherThread = [&]
    {
        onAnotherThread ([&] { processor->getStateInformation (readBack); });
        return readBack;
    };

    processor->integratedTarget = -18.0;
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return readOnAnotherThread() != expected; }));
    auto state = juce::AudioProcessor::getXmlFromBinary (readBack.getData(), static_cast<int> (readBack.getSize()));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("integratedTarget"), "-18.0");
}

// Run under ThreadSanitizer: the host's threads read and set while the message thread applies,
// publishes and runs the timer.
TEST (HostStateHandOver, ConcurrentReadsAndSetsNeverMeetHalfAppliedSettings)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    const auto original = stateOf (*processor);
    auto changed = juce::AudioProcessor::getXmlFromBinary (original.getData(), static_cast<int> (original.getSize()));
    ASSERT_NE (changed, nullptr);
    changed->setAttribute ("integratedTarget", "-16.0");
    changed->setAttribute ("editorWidth", 1000);
    juce::MemoryBlock states[] = { original, {} };
    juce::AudioProcessor::copyXmlToBinary (*changed, states[1]);
    std::atomic<int> running { 2 };
    std::atomic<int> unknownStates { 0 };

    const auto host = [&] (int first)
    {
        for (int round = 0; round < 100; ++round)
        {
            const auto& state = states[(round + first) % 2];
            processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            juce::MemoryBlock readBack;
            processor->getStateInformation (readBack);

            if (readBack != states[0] && readBack != states[1])
                ++unknownStates;
        }

        --running;
    };

    std::thread one (host, 0), two (host, 1);
    const bool finished = MessageLoop::pumpUntil ([&] { return running.load() == 0; });
    one.join();
    two.join();
    ASSERT_TRUE (finished);
    EXPECT_EQ (unknownStates.load(), 0);

    ASSERT_TRUE (MessageLoop::flush());
    const auto final = stateOf (*processor);
    EXPECT_TRUE (final == states[0] || final == states[1]);
}

// The timer publishes only when the settings' fingerprint changed: every setting must change it.
TEST (HostStateHandOver, EverySettingChangedOnTheMessageThreadReachesTheNextSnapshot)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    processor->stopTimer(); // the test publishes itself
    const auto defaults = stateOf (*processor);
    const auto perturbed = perturbedState();
    const auto defaultState = juce::AudioProcessor::getXmlFromBinary (defaults.getData(), static_cast<int> (defaults.getSize()));
    const auto perturbedElement =
        juce::AudioProcessor::getXmlFromBinary (perturbed.getData(), static_cast<int> (perturbed.getSize()));
    ASSERT_NE (defaultState, nullptr);
    ASSERT_NE (perturbedElement, nullptr);
    int changedSettings = 0;

    for (int i = 0; i < perturbedElement->getNumAttributes(); ++i)
    {
        const auto name = perturbedElement->getAttributeName (i);
        const auto value = perturbedElement->getAttributeValue (i);

        if (defaultState->getStringAttribute (name) == value)
            continue;

        SCOPED_TRACE (name);
        ++changedSettings;
        juce::XmlElement change ("OrvelonState");
        change.setAttribute (name, value);
        processor->loadStateXml (&change, 0);
        processor->publishHostState();

        juce::MemoryBlock readBack;
        onAnotherThread ([&] { processor->getStateInformation (readBack); });
        EXPECT_EQ (readBack, stateOf (*processor));
    }

    EXPECT_GT (changedSettings, 100);
}
