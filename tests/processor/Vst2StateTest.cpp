#include "Vst2TestHost.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/StateTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

#if ! defined(ORVELON_PLUGIN_2CH)
#error "The plug-in paths must be defined"
#endif

namespace
{
// Opcodes of the VST 2.4 interface (FST: effOpen, effGetChunk, effSetChunk).
constexpr int openOpcode = 0;
constexpr int getChunkOpcode = 23;
constexpr int setChunkOpcode = 24;

/** The plug-in's whole state as a host saves it (index 0: the bank, not a single program). */
juce::MemoryBlock getChunk (Vst2TestHost& host)
{
    void* data = nullptr;
    const auto size = host.dispatch (getChunkOpcode, 0, 0, &data);

    if (data == nullptr || size <= 0)
        return {};

    return juce::MemoryBlock (data, static_cast<size_t> (size));
}

void setChunk (Vst2TestHost& host, const juce::MemoryBlock& chunk)
{
    host.dispatch (setChunkOpcode, 0, static_cast<std::intptr_t> (chunk.getSize()),
                   const_cast<void*> (chunk.getData()));
}

constexpr int updateDisplayCallback = 42; // audioMasterUpdateDisplay

bool waitForCall (const Vst2TestHost& host, size_t since, int opcode)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    for (;;)
    {
        for (const auto& call : host.getCallsSince (since))
            if (call.opcode == opcode)
                return true;

        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

/** Sets the chunk and, when its floating-window state differs from the instance's, waits for the
    display refresh that the instance then asks for from its message thread. JUCE's wrapper sends
    it by a message of an object that effClose destroys on the host's thread after its lock on the
    message thread has ended: a host that closes while the message is delivered races it. */
bool setChunkAndAwaitItsRefresh (Vst2TestHost& host, const juce::MemoryBlock& chunk)
{
    const auto windowStateOf = [] (const juce::MemoryBlock& block)
    {
        const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        return state != nullptr ? state->getStringAttribute ("floatingSettingsWindowState") : juce::String();
    };

    const bool refreshes = windowStateOf (getChunk (host)) != windowStateOf (chunk);
    const auto since = host.getNumCalls();
    setChunk (host, chunk);
    return ! refreshes || waitForCall (host, since, updateDisplayCallback);
}
} // namespace

TEST (Vst2HostState, TheChunkAPlugInGivesRestoresEverySettingInAFreshInstance)
{
    // A state with every setting away from its default, made by the same code in this process.
    auto source = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    StateTest::perturbEverySetting (*source);
    juce::MemoryBlock chunk;
    source->getStateInformation (chunk);

    Vst2TestHost first (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (first.isLoaded()) << first.getError();
    first.dispatch (openOpcode);
    EXPECT_NE (getChunk (first), chunk);
    EXPECT_TRUE (setChunkAndAwaitItsRefresh (first, chunk));
    const auto saved = getChunk (first);
    EXPECT_EQ (saved, chunk);

    // A project reopened: a fresh instance given the saved chunk writes it back unchanged.
    Vst2TestHost second (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (second.isLoaded()) << second.getError();
    second.dispatch (openOpcode);
    EXPECT_TRUE (setChunkAndAwaitItsRefresh (second, saved));
    EXPECT_EQ (getChunk (second), chunk);

    first.close();
    second.close();
}

TEST (Vst2HostState, AChunkWithAnotherRootOrRandomBytesChangesNothing)
{
    Vst2TestHost host (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    host.dispatch (openOpcode);
    const auto before = getChunk (host);
    ASSERT_GT (before.getSize(), 9u);

    juce::MemoryBlock otherRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("State"), otherRoot);

    juce::Random random (42);
    juce::MemoryBlock randomBytes (4096);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    juce::MemoryBlock randomTextBehindTheHeader (before);
    random.fillBitsRandomly (static_cast<char*> (randomTextBehindTheHeader.getData()) + 8,
                             randomTextBehindTheHeader.getSize() - 8);

    for (const auto* chunk : { &otherRoot, &randomBytes, &randomTextBehindTheHeader })
    {
        setChunk (host, *chunk);
        EXPECT_EQ (getChunk (host), before);
    }

    host.close();
}

//==============================================================================
namespace
{
constexpr int automateCallback = 0; // audioMasterAutomate
constexpr int pauseIndex = 1;

juce::MemoryBlock chunkWith (const char* attribute, const juce::var& value)
{
    juce::XmlElement state ("OrvelonState");
    state.setAttribute (attribute, value.toString());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);
    return chunk;
}
} // namespace

// The host calls effSetChunk on a thread of its own while the plug-in's message thread runs the
// processor's timer: the call returns at once with the host parameters restored and the state
// reading back as set; the other settings are applied on the message thread, from where their
// effects reach the host (here a new floating-window state asks for a display refresh).
TEST (Vst2HostState, AChunkRestoresParametersAtOnceAndTheRestOnThePlugInsMessageThread)
{
    Vst2TestHost host (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    host.dispatch (openOpcode);
    ASSERT_EQ (host.getParameter (pauseIndex), 0.0f);

    const auto original = getChunk (host);
    auto state = juce::AudioProcessor::getXmlFromBinary (original.getData(), static_cast<int> (original.getSize()));
    ASSERT_NE (state, nullptr);
    state->setAttribute ("pauseLoudnessMeasurement", 1);
    state->setAttribute ("floatingSettingsWindowState", "30 40 500 600");
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*state, changed);

    const auto since = host.getNumCalls();
    setChunk (host, changed);
    EXPECT_EQ (host.getParameter (pauseIndex), 1.0f);
    EXPECT_EQ (getChunk (host), changed);

    int automations = 0;

    for (const auto& call : host.getCallsSince (since))
        if (call.opcode == automateCallback && call.index == pauseIndex)
            ++automations;

    EXPECT_EQ (automations, 1);

    ASSERT_TRUE (waitForCall (host, since, updateDisplayCallback));

    for (const auto& call : host.getCallsSince (since))
    {
        if (call.opcode == updateDisplayCallback)
        {
            EXPECT_NE (call.thread, std::this_thread::get_id()) << "applied on the host's thread";
        }
    }

    EXPECT_EQ (getChunk (host), changed);
    host.close();
}

// As validators check it: parameters moved after saving are back as saved when the call that
// restores the state returns, "adjustmentTarget" (which follows the stored targets) included.
TEST (Vst2HostState, ParametersMovedAfterSavingAreBackWhenTheRestoringCallReturns)
{
    Vst2TestHost host (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    host.dispatch (openOpcode);

    // pause, adjustment type, adjustment target, enable adjustment, gain, sync group
    const int controls[] = { 1, 3, 4, 5, 6, 7 };
    const auto saved = getChunk (host);
    std::vector<float> savedValues;

    for (const int index : controls)
        savedValues.push_back (host.getParameter (index));

    for (const float moved : { 0.3f, 0.9f })
    {
        for (const int index : controls)
            host.setParameter (index, moved);

        setChunk (host, saved);

        for (size_t i = 0; i < std::size (controls); ++i)
            EXPECT_NEAR (host.getParameter (controls[i]), savedValues[i], 0.01f) << "parameter " << controls[i];
    }

    host.close();
}

// Where the plug-in changes what a host shows of it, the host hears so with the interface's own
// opcode (audioMasterUpdateDisplay, 42): here a new floating-window state that a chunk brings.
TEST (Vst2HostState, TheHostIsAskedToRefreshItsDisplayWithTheInterfaceOpcode)
{
    Vst2TestHost host (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    host.dispatch (openOpcode);

    const auto since = host.getNumCalls();
    setChunk (host, chunkWith ("floatingSettingsWindowState", "10 20 300 400"));
    EXPECT_TRUE (waitForCall (host, since, updateDisplayCallback));
    host.close();
}
