#include "Vst2TestHost.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/StateTestSupport.h"

#include <gtest/gtest.h>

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
    setChunk (first, chunk);
    const auto saved = getChunk (first);
    EXPECT_EQ (saved, chunk);

    // A project reopened: a fresh instance given the saved chunk writes it back unchanged.
    Vst2TestHost second (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (second.isLoaded()) << second.getError();
    second.dispatch (openOpcode);
    setChunk (second, saved);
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
