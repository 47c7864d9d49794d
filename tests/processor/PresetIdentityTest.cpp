/*
 * Checks that a preset selection follows the preset itself and not its place in the sorted list,
 * while two processors in one process change the same folder. The fixture runs both on a temporary
 * home and calls their timer callbacks by hand, so a test decides when an instance learns of the
 * other's change. Picking a preset sets the requested index, and the next timer callback applies
 * it and brings the loaded index into line. Results are read from the indices, the preset names
 * and the XML files on disk. The last test uses one processor and covers a host state, which
 * leaves no preset selected.
 */
#include "processor/PresetTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using PresetTest::ScopedTemporaryHome;

// Returns the first match in list order, or -1, the same value the processor uses for no
// selection. Look the index up again after a reload, because a save or delete can shift the
// places.
int indexOf (const TessaroAudioProcessor& processor, const juce::String& name)
{
    for (int i = 0; i < processor.getNumPresets(); ++i)
        if (processor.getPresetName (i) == name)
            return i;

    return -1;
}

/** Two instances of one plug-in file in one process: they share the user preset folder and the
    "presets changed" signal. */
class TwoInstances : public ::testing::Test
{
protected:
    // Destroys both processors while the temporary home, a fixture member that goes later, still
    // exists.
    void TearDown() override
    {
        a.reset();
        b.reset();
    }

    /** Both timers see the change another save, replace or delete signalled, and reload. */
    void reloadBoth()
    {
        a->timerCallback();
        b->timerCallback();
    }

    juce::MemoryBlock bytesOf (const juce::String& fileName) const
    {
        juce::MemoryBlock bytes;
        folder.getChildFile (fileName).loadFileAsData (bytes);
        return bytes;
    }

    // Sorted because directory iteration promises no order; two files read as "Archive.xml |
    // Mix.xml".
    juce::String filesInFolder() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.xml"))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names.joinIntoString (" | ");
    }

    /** The name of the preset the instance has selected; empty for none. */
    static juce::String selectedName (const TessaroAudioProcessor& processor)
    {
        // With nothing selected the index is -1, for which getPresetName gives an empty string.
        return processor.getPresetName (processor.requestedPresetIndex);
    }

    // Keep this member first: the folder is taken from it, and the processors have to be
    // constructed after the temporary home is in place.
    ScopedTemporaryHome home;
    juce::File folder = home.getUserPresetFolder();
    std::unique_ptr<TessaroAudioProcessor> a = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    std::unique_ptr<TessaroAudioProcessor> b = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
};
} // namespace

TEST_F (TwoInstances, ASelectionStaysWithItsPresetWhileTheOtherInstanceSavesAndDeletes)
{
    const struct
    {
        const char* description;
        std::function<void (TessaroAudioProcessor&)> select;
        const char* name;
    } cases[] = {
        { "a user preset", [] (TessaroAudioProcessor& p) { p.savePreset ("Mix"); }, "Mix" },
        { "a factory preset",
          [] (TessaroAudioProcessor& p)
          {
              p.setCurrentPresetIndex (indexOf (p, "Netflix"));
              p.timerCallback();
          },
          "Netflix" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        c.select (*a);
        reloadBoth();
        // Set after Mix was saved, so a reload that applied Mix again would overwrite it and fail
        // the last check of the loop.
        a->integratedTarget = -27.0;

        // Sorts before A's preset, and moves every preset behind it one place on.
        b->savePreset ("Broadcast");
        reloadBoth();
        EXPECT_EQ (selectedName (*a), c.name);
        // The name check covers the requested index alone; the loaded index has to move by the
        // same number of places.
        EXPECT_EQ (a->loadedPresetIndex, a->requestedPresetIndex);

        // Saving selected Broadcast in B, so this removes Broadcast and moves A's preset back one
        // place.
        b->deleteCurrentPreset();
        reloadBoth();
        EXPECT_EQ (selectedName (*a), c.name);
        EXPECT_EQ (a->loadedPresetIndex, a->requestedPresetIndex);

        // Nothing was applied on the way.
        EXPECT_DOUBLE_EQ (a->integratedTarget, -27.0);
    }
}

TEST_F (TwoInstances, ReplaceAndDeleteActOnlyOnTheFileOfTheSelectedPreset)
{
    a->savePreset ("Mix");
    reloadBoth();

    b->savePreset ("Archive");
    // Gives Broadcast a different target from Archive, so the two files differ in content.
    b->integratedTarget = -20.0;
    b->savePreset ("Broadcast");
    reloadBoth();
    const auto archive = bytesOf ("Archive.xml");
    const auto broadcast = bytesOf ("Broadcast.xml");

    a->integratedTarget = -18.0;
    a->replaceCurrentPreset();
    EXPECT_DOUBLE_EQ (juce::parseXML (folder.getChildFile ("Mix.xml"))->getDoubleAttribute ("integratedTarget"), -18.0);
    EXPECT_EQ (bytesOf ("Broadcast.xml"), broadcast);
    EXPECT_EQ (bytesOf ("Archive.xml"), archive);

    // B deletes a preset before A's.
    b->setCurrentPresetIndex (indexOf (*b, "Archive"));
    // No timer callback runs between picking and deleting, so the delete has to act on the
    // requested preset, not on Broadcast, which B had loaded.
    b->deleteCurrentPreset();
    reloadBoth();
    // Stops the test here on a mismatch, since the delete below acts on whatever A has selected.
    ASSERT_EQ (selectedName (*a), "Mix");

    a->deleteCurrentPreset();
    EXPECT_EQ (filesInFolder(), "Broadcast.xml");
    EXPECT_EQ (bytesOf ("Broadcast.xml"), broadcast);
    EXPECT_FALSE (a->cantSavePreset);
}

TEST_F (TwoInstances, APresetTheOtherInstanceDeletedIsSelectedNoMoreAndNothingActsOnItsPlace)
{
    a->savePreset ("Mix");
    // Taken while Mix is still in the list; once it is deleted there is no index left to ask with.
    const auto mix = a->getPresetIdentity (a->requestedPresetIndex);
    b->savePreset ("Broadcast");
    reloadBoth();
    const auto broadcast = bytesOf ("Broadcast.xml");

    b->setCurrentPresetIndex (indexOf (*b, "Mix"));
    b->deleteCurrentPreset();
    reloadBoth();

    EXPECT_EQ (a->requestedPresetIndex, -1);
    EXPECT_EQ (a->loadedPresetIndex, -1);
    EXPECT_EQ (a->findPreset (mix), -1);

    // Neither the current-preset calls nor calls for the preset a dialog named touch another file.
    a->integratedTarget = -18.0;
    a->replaceCurrentPreset();
    a->deleteCurrentPreset();
    a->replacePreset (mix);
    a->deletePreset (mix);
    // Also shows that replacing by identity did not create Mix.xml anew.
    EXPECT_EQ (filesInFolder(), "Broadcast.xml");
    EXPECT_EQ (bytesOf ("Broadcast.xml"), broadcast);
    EXPECT_FALSE (a->cantSavePreset);
}

TEST_F (TwoInstances, EveryPresetChangeReachesTheOtherInstanceHoweverCloseTheyCome)
{
    a->integratedTarget = -24.0;
    a->savePreset ("Mix");
    reloadBoth();

    // A replaces Mix; B, picking it afterwards, applies what the file holds now, and its own
    // Replace writes that back, not the old content.
    a->integratedTarget = -16.0;
    a->replaceCurrentPreset();
    ASSERT_FALSE (a->cantSavePreset);
    reloadBoth();

    // Three targets tell the outcomes apart: -30 means nothing was applied, -24 that B used the
    // old content of Mix, and -16 that it read the replaced file.
    b->integratedTarget = -30.0;
    b->setCurrentPresetIndex (indexOf (*b, "Mix"));
    b->timerCallback();
    EXPECT_DOUBLE_EQ (b->integratedTarget, -16.0);
    b->replaceCurrentPreset();
    EXPECT_DOUBLE_EQ (juce::parseXML (folder.getChildFile ("Mix.xml"))->getDoubleAttribute ("integratedTarget"), -16.0);
    reloadBoth();

    // Two changes in a row: the second comes after A has seen the first, and whether B has seen
    // it or not, B ends with both.
    for (const bool bSeesTheFirst : { true, false })
    {
        SCOPED_TRACE (bSeesTheFirst ? "B saw the first change" : "B did not see the first change");
        // The first run adds Two and deletes Mix, the second adds Three and deletes Two, which
        // leaves Three.xml alone in the folder.
        a->savePreset (bSeesTheFirst ? "Two" : "Three");
        a->timerCallback();

        // In the second run B skips this callback, so its single one in reloadBoth has to bring in
        // Three and drop Two together.
        if (bSeesTheFirst)
            b->timerCallback();

        const auto toDelete = bSeesTheFirst ? "Mix" : "Two";
        a->setCurrentPresetIndex (indexOf (*a, toDelete));
        a->deleteCurrentPreset();
        ASSERT_FALSE (a->cantSavePreset);
        reloadBoth();

        EXPECT_EQ (indexOf (*b, toDelete), -1);
        EXPECT_GE (indexOf (*b, bSeesTheFirst ? "Two" : "Three"), 0);
        // Equal counts catch a leftover or doubled entry that the two name lookups would miss.
        EXPECT_EQ (a->getNumPresets(), b->getNumPresets());
    }

    EXPECT_EQ (filesInFolder(), "Three.xml");
    EXPECT_FALSE (b->cantSavePreset);
}

//==============================================================================
TEST (PresetSelectionAfterAState, AHostStateSelectsNoPresetAndAPickedPresetIsAppliedAndShownAgain)
{
    const ScopedTemporaryHome home;

    const struct
    {
        const char* description;
        bool fromAnotherThread;
    } cases[] = { { "set on the message thread", false },
                  { "set on another thread, applied on the message thread", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // A new processor for each case, so that both start with the start-up preset selected and
        // loaded.
        auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
        const int startup = processor->requestedPresetIndex;
        ASSERT_EQ (processor->getPresetName (startup), "AES AGOTTVS TD1006 streaming, PSR and loudness");
        ASSERT_EQ (processor->loadedPresetIndex, startup);

        auto state = processor->createStateXml ({}, true);
        // Differs from the start-up preset's -16, so the value shows when the state has been
        // applied.
        state.setAttribute ("integratedTarget", "-20.0");
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (state, chunk);

        // Joining at once means the call has returned before the chunk goes out of scope and
        // before this thread reads the processor.
        if (c.fromAnotherThread)
            std::thread (
                [&] {
                processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
            }).join();
        else
            processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

        // A state set on another thread is applied on the message thread, so the loop has to be
        // pumped until the target arrives.
        ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return processor->integratedTarget == -20.0; }));
        EXPECT_EQ (processor->requestedPresetIndex, -1);
        EXPECT_EQ (processor->loadedPresetIndex, -1);
        EXPECT_EQ (processor->getPresetName (processor->requestedPresetIndex), "");

        // The start-up preset picked again is applied again, and selected.
        processor->setCurrentPresetIndex (startup);
        processor->timerCallback();
        // Back from -20 to -16: picking the start-up preset really applied it and did not just
        // mark it as selected.
        EXPECT_DOUBLE_EQ (processor->integratedTarget, -16.0);
        EXPECT_EQ (processor->requestedPresetIndex, startup);
        EXPECT_EQ (processor->loadedPresetIndex, startup);
    }
}
