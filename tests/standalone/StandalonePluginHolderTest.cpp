/*
 * Runs the standalone program's holder against a fake audio device type and checks what a user
 * would notice: sound, muting, stored settings, notices about missing inputs, and state files.
 * Each fixture test gets a home folder of its own, builds a holder with makeHolder, changes it
 * through its public values or its device manager, and then reads the result back from the device,
 * the meter or the settings file. Much of the effect arrives through messages or the processor's
 * timer, so tests pump the message loop until a condition holds instead of checking at once. A
 * restart is played by resetting the holder and calling makeHolder again; the home folder is what
 * carries data across. Settings needed at a start must therefore be written before makeHolder.
 */
#include "standalone/StandalonePluginHolder.h"
#include "offline/OfflineTestSupport.h"
#include "processor/PresetTestSupport.h"
#include "processor/ProgramSettingsFile.h"
#include "processor/WholeFileWriter.h"
#include "standalone/TestAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/SystemCallFaults.h"
#include "tests/support/HostileXml.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

using OfflineTest::pumpUntil;
using PresetTest::ScopedTemporaryHome;

namespace
{
/** A holder on the test device type, in a home folder of its own; file errors are recorded
    instead of shown. */
class StandalonePluginHolderTest : public ::testing::Test
{
protected:
    /** withDevice false: the type has no device; deviceGivesInput false: its device opens for its
        outputs but has no input to give; separateInputs: the type lists inputs of its own. */
    void makeHolder (const juce::XmlElement* commandLineSetup = nullptr, bool withDevice = true,
                     bool deviceGivesInput = true, bool separateInputs = false)
    {
        // The raw pointer is kept because ownership moves into the holder below. It is only valid
        // while that holder lives, so after holder.reset() don't use deviceType until makeHolder
        // has run again.
        auto type = std::make_unique<StandaloneTest::TestAudioDeviceType> (-20.0, deviceGivesInput, separateInputs);
        deviceType = type.get();

        // Unplugging has to come before the holder is built, because its constructor already tries
        // to open a device.
        if (! withDevice)
            type->unplug();

        // On a second call the new holder is built before the assignment destroys the old one.
        // Tests that restart therefore call holder.reset() first, so that the old holder has
        // finished with the settings file before the new one reads it.
        holder = std::make_unique<StandalonePluginHolder> (
            commandLineSetup, juce::Array<StandalonePluginHolder::PluginInOuts>(), std::move (type));
        // Set after construction, so only errors from later calls are recorded. Title and text are
        // joined with a colon, which gives the "Error whilst loading: ..." form that the tests
        // compare.
        holder->showFileError = [this] (const juce::String& title, const juce::String& text)
        { fileErrors.add (title + ": " + text); };
    }

    // Needs a holder from makeHolder; the result of the cast is dereferenced without a check.
    TessaroAudioProcessor& meter() { return *dynamic_cast<TessaroAudioProcessor*> (holder->processor.get()); }

    /** Waits for blocks that started after this call. */
    StandaloneTest::TestAudioDevice::Block nextBlock (int blocksToWait = 3)
    {
        // Without a device the expectation fails and an empty block comes back, so callers check
        // the block's size before they index into it.
        auto* device = StandaloneTest::currentTestDevice (holder->deviceManager);
        EXPECT_NE (device, nullptr);

        if (device == nullptr)
            return {};

        // With 10 blocks counted at the call and the default of 3, this waits for the count to
        // reach 13. The first block counted after the call may already have been under way, so a
        // wait of 1 can return a block that began before a change.
        const int target = device->getNumBlocks() + blocksToWait;
        EXPECT_TRUE (pumpUntil ([&] { return device->getNumBlocks() >= target; }));
        return device->lastBlock();
    }

    // Goes through a settings object created for this one call, so the answer comes from the file
    // and not from values the holder has in memory.
    juce::String storedValue (const juce::String& key) const
    {
        return ProgramSettingsFile (ProgramSettingsFile::defaultFile()).getValue (key);
    }

    // Declared before the holder, so it is created first and destroyed last: whatever the holder
    // writes while it closes still lands in the temporary home.
    ScopedTemporaryHome home;
    StandaloneTest::TestAudioDeviceType* deviceType = nullptr;
    std::unique_ptr<StandalonePluginHolder> holder;
    juce::StringArray fileErrors;
};

// An empty vector gives 0, the same as silence, so a test for silence should first make sure that
// there are samples.
float maximumMagnitude (const std::vector<float>& samples)
{
    float maximum = 0.0f;

    for (const auto sample : samples)
        maximum = std::max (maximum, std::abs (sample));

    return maximum;
}
} // namespace

TEST_F (StandalonePluginHolderTest, AnUnreadableSettingsFileIsKeptAsideAndTheProgramStarts)
{
    // Nested far beyond any settings file: JUCE's parser alone would overflow its stack on it.
    const auto nested = "<PROPERTIES>" + juce::String::repeatedString ("<VALUE>", 140000);
    // The text is 140000 opening tags of 7 characters, close to 1 MB, and none of them is closed.
    // It must be on disk before makeHolder, as the settings are read at the start.
    const auto file = ProgramSettingsFile::defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (nested));

    makeHolder();

    ASSERT_NE (holder->processor, nullptr);
    EXPECT_NE (holder->deviceManager.getCurrentAudioDevice(), nullptr);
    // The whole text is compared, so a copy that was cut short or rewritten would fail as well.
    EXPECT_EQ (file.getSiblingFile ("Orvelon settings.xml.unreadable").loadFileAsString(), nested);
}

TEST_F (StandalonePluginHolderTest, FirstStartOpensTheDefaultDeviceStereoWithTheOutputMuted)
{
    // The home folder is new and holds no settings file, so everything checked below is a default.
    // Muting is the default that matters most here: an open input and output together could feed
    // back.
    makeHolder();

    auto* device = holder->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), StandaloneTest::deviceName);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_TRUE (holder->hasPotentialFeedbackLoop);
    EXPECT_TRUE (static_cast<bool> (holder->muteOutput.getValue()));
    EXPECT_EQ (holder->processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_TRUE (meter().isStandaloneBuild());
}

TEST_F (StandalonePluginHolderTest, MutedOutputsAreSilentWhileTheMeterFollowsTheInput)
{
    makeHolder();
    // Momentary loudness is measured over 400 ms, and the window has to be full of the sine before
    // the reading settles. 48000 samples are enough even at 96 kHz, where the window is 38400
    // samples long.
    ASSERT_TRUE (pumpUntil ([this] { return meter().getMeasuredSamples() > 48000; }));

    const auto block = nextBlock();
    ASSERT_EQ (block.output.size(), 2u * StandaloneTest::blockSize);
    EXPECT_EQ (maximumMagnitude (block.output), 0.0f);
    // A peak of -20 dBFS is an amplitude of 0.1. The limit is a little lower because the samples
    // of a block need not hit the exact peak. This also proves that the silence above is the mute
    // at work and not a silent input.
    EXPECT_GT (maximumMagnitude (block.input), 0.09f);

    // A 1 kHz sine with -20 dBFS peaks in both channels reads -20 LUFS.
    EXPECT_NEAR (meter().getMomentaryLoudness(), -20.0f, 0.2f);
}

TEST_F (StandalonePluginHolderTest, UnmutedOutputsCarryTheInputTimesTheAdjustmentGain)
{
    makeHolder();
    holder->muteOutput = false;

    struct Case
    {
        bool enabled;
        float gainDb;
    };

    // The disabled case keeps 6 dB set and still expects a gain of 1, so it fails if the switch is
    // ignored. The enabled cases expect about 1.995 for 6 dB and about 0.237 for -12.5 dB. An
    // input peak of 0.1 stays far below full scale in each case.
    for (const auto& c : { Case { false, 6.0f }, Case { true, 6.0f }, Case { true, -12.5f } })
    {
        SCOPED_TRACE (juce::String (c.enabled ? "enabled " : "disabled ") + juce::String (c.gainDb));
        // setValueNotifyingHost takes the normalised range from 0 to 1, hence 1 or 0 for the
        // switch, while the assignment to the gain parameter below is in decibels.
        meter().enableAdjustmentParameter->setValueNotifyingHost (c.enabled ? 1.0f : 0.0f);
        *meter().adjustmentGainParameter = c.gainDb;
        const float gain = c.enabled ? juce::Decibels::decibelsToGain (c.gainDb) : 1.0f;

        // The processor's timer takes the change over; the block after that is ramped to it.
        const auto block = [&]
        {
            // Takes block after block until sample 100 shows the expected gain. The result of
            // pumpUntil is not checked: after a timeout the last block is returned, and the full
            // comparison below reports which sample is off.
            StandaloneTest::TestAudioDevice::Block result;
            pumpUntil (
                [&]
                {
                result = nextBlock (1);
                return std::abs (result.output[100] - result.input[100] * gain) < 1e-5f;
            });
            return result;
        }();

        // The loop below relies on this size: the output holds both channels one after the other,
        // while the input is a single channel that feeds both. With a block of 512 samples, sample
        // 3 of the second channel would be output[515].
        ASSERT_EQ (block.output.size(), 2u * StandaloneTest::blockSize);

        for (size_t channel = 0; channel < 2; ++channel)
            for (size_t i = 0; i < block.input.size(); ++i)
                ASSERT_NEAR (block.output[channel * block.input.size() + i], block.input[i] * gain, 1e-5f)
                    << "channel " << channel << ", sample " << i;
    }
}

TEST_F (StandalonePluginHolderTest, TheMuteSwitchIsStoredWhenItChangesAndReadAtTheNextStart)
{
    makeHolder();
    holder->muteOutput = false;
    // The holder is still running here, so the value must have been written because of the change
    // itself and not on closing.
    ASSERT_TRUE (pumpUntil ([this] { return storedValue ("standaloneShouldMuteOutput") == "0"; }));
    EXPECT_NE (maximumMagnitude (nextBlock().output), 0.0f);

    // The first holder has to be gone before the second starts, otherwise this would not be a
    // restart and the second could read the file too early.
    holder.reset();
    makeHolder();
    EXPECT_FALSE (static_cast<bool> (holder->muteOutput.getValue()));
    EXPECT_NE (maximumMagnitude (nextBlock().output), 0.0f);

    // The way back is tested as well, since a stored "0" must be replaced by "1" and not just left
    // to the default.
    holder->muteOutput = true;
    ASSERT_TRUE (pumpUntil ([this] { return storedValue ("standaloneShouldMuteOutput") == "1"; }));
    EXPECT_EQ (maximumMagnitude (nextBlock().output), 0.0f);
}

TEST_F (StandalonePluginHolderTest, AChosenDeviceIsStoredAtOnceAndOpenedAgainAtTheNextStart)
{
    makeHolder();
    auto setup = holder->deviceManager.getAudioDeviceSetup();
    // JUCE ignores the channel mask while the default channels are in use, so this flag has to go
    // off together with setting the mask.
    setup.useDefaultInputChannels = false;
    setup.inputChannels = 1; // only the first input
    ASSERT_EQ (holder->deviceManager.setAudioDeviceSetup (setup, true), juce::String());

    // JUCE writes this attribute only when the default input channels are off, so its presence
    // shows that the new choice has been stored, not a setup from the start.
    ASSERT_TRUE (pumpUntil ([this] { return storedValue ("standaloneAudioSetup").contains ("audioDeviceInChans"); }));
    const auto stored = juce::parseXML (storedValue ("standaloneAudioSetup"));
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("deviceType"), "Test");
    EXPECT_EQ (stored->getStringAttribute ("audioDeviceInChans"), "1");

    holder.reset();
    makeHolder();
    auto* device = holder->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    // A default start would open both inputs, a mask of 3. A mask of 1 can therefore only come
    // from the stored setup.
    EXPECT_EQ (device->getActiveInputChannels().toInteger(), 1);
}

TEST_F (StandalonePluginHolderTest, ADeviceThatIsGoneLeavesTheProgramRunningWithoutADevice)
{
    // Named in the settings file but not there at the start.
    {
        // The inner scope ends the settings object before the holder is built, so that two objects
        // don't work on the same file at once.
        ProgramSettingsFile settings (ProgramSettingsFile::defaultFile());
        settings.setValue ("standaloneAudioSetup", "<DEVICESETUP deviceType=\"Test\" audioOutputDeviceName=\"Gone\" "
                                                   "audioInputDeviceName=\"Gone\"/>");
    }

    makeHolder();
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
    ASSERT_NE (holder->processor, nullptr);
    // Closed before the settings are edited below, so the old holder can't write to the file after
    // the edit.
    holder.reset();

    // Unplugged while it runs.
    {
        ProgramSettingsFile settings (ProgramSettingsFile::defaultFile());
        // The setup that names the missing device has to go, or the next start would again look
        // for it and have no device to unplug.
        settings.removeValue ("standaloneAudioSetup");
    }

    makeHolder();
    ASSERT_NE (holder->deviceManager.getCurrentAudioDevice(), nullptr);
    deviceType->unplug();
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
    ASSERT_NE (holder->processor, nullptr);

    // The window can still be opened to choose another device.
    holder->muteOutput = false;
    // The holder still reacts to changes and stores them although no device is open.
    ASSERT_TRUE (pumpUntil ([this] { return storedValue ("standaloneShouldMuteOutput") == "0"; }));
}

TEST_F (StandalonePluginHolderTest, WithoutAnOpenInputTheNoticeSaysWhyUntilAnInputOpens)
{
    // The table below keeps a pointer to this element, so it has to live as long as the loop runs.
    const auto missingInput = StandaloneTest::missingInputSetup();

    const struct
    {
        const char* name;
        const char* storedSetup;
        const juce::XmlElement* commandLineSetup;
        bool withDevice;
        const char* notice;
    } cases[] = {
        { "stored device gone",
          "<DEVICESETUP deviceType=\"Test\" audioOutputDeviceName=\"Gone\" audioInputDeviceName=\"Gone\"/>", nullptr,
          true, "No audio input: \"Gone\" could not be opened (No such device: Gone)." },
        { "command-line input missing", nullptr, &missingInput, true, StandaloneTest::missingInputNotice },
        { "no device at all", nullptr, nullptr, false, "No audio input: no input device was found." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        {
            ProgramSettingsFile settings (ProgramSettingsFile::defaultFile());

            // The home folder is shared by the cases, so a case without a stored setup has to
            // remove the one that an earlier case left behind.
            if (c.storedSetup != nullptr)
                settings.setValue ("standaloneAudioSetup", c.storedSetup);
            else
                settings.removeValue ("standaloneAudioSetup");
        }

        makeHolder (c.commandLineSetup, c.withDevice);
        EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (holder->noInputNotice.toString(), c.notice);

        // The manager's own change messages from the start keep the reason.
        ASSERT_TRUE (MessageLoop::flush());
        EXPECT_EQ (holder->noInputNotice.toString(), c.notice);

        // The case without a device has nothing to choose, so it ends with the notice still
        // showing.
        if (c.withDevice)
        {
            // As the audio settings window chooses it.
            ASSERT_EQ (StandaloneTest::chooseTestDevice (holder->deviceManager), juce::String());
            ASSERT_TRUE (pumpUntil ([this] { return holder->noInputNotice.toString().isEmpty(); }));
            // An empty notice alone would not prove that sound arrives. The count only grows when
            // blocks reach the processor.
            ASSERT_TRUE (pumpUntil ([this] { return meter().getMeasuredSamples() > 4800; }));
        }

        holder.reset();
    }
}

TEST_F (StandalonePluginHolderTest, AnInputThatGoesWhileRunningBringsTheNoticeAndOneThatComesBackRemovesIt)
{
    makeHolder();
    // Delivers the messages left over from the start first, so that the notices below are caused
    // by the changes made here.
    ASSERT_TRUE (MessageLoop::flush());
    EXPECT_EQ (holder->noInputNotice.toString(), "");

    // Every input channel switched off: the device runs for the outputs only.
    auto setup = holder->deviceManager.getAudioDeviceSetup();
    setup.useDefaultInputChannels = false;
    setup.inputChannels = 0;
    ASSERT_EQ (holder->deviceManager.setAudioDeviceSetup (setup, true), juce::String());
    ASSERT_TRUE (pumpUntil (
        [this]
        {
        return holder->noInputNotice.toString()
               == "No audio input: no input channel of \"" + juce::String (StandaloneTest::deviceName)
                      + "\" is chosen.";
    }));

    // The number is a bit mask: 3 is binary 11, the first and second input. 0 above left no bit
    // set, which is a valid setup and gives no error string.
    setup.inputChannels = 3;
    ASSERT_EQ (holder->deviceManager.setAudioDeviceSetup (setup, true), juce::String());
    ASSERT_TRUE (pumpUntil ([this] { return holder->noInputNotice.toString().isEmpty(); }));

    // With the device gone from the list there is nothing left to name, so the notice changes from
    // the wording for a device without a chosen channel to the general one.
    deviceType->unplug();
    ASSERT_TRUE (pumpUntil (
        [this] { return holder->noInputNotice.toString() == "No audio input: no input device was found."; }));
}

TEST_F (StandalonePluginHolderTest, ADeviceThatOpensWithoutAnInputIsNamedInTheNotice)
{
    // The device exists and opens, but gives no input. That needs a notice of its own, because
    // neither a missing device nor a failed open would explain the silence.
    makeHolder (nullptr, true, false);

    auto* device = holder->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (device->isOpen());
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    const auto notice = "No audio input: \"" + juce::String (StandaloneTest::deviceName) + "\" gives no input channel.";
    EXPECT_EQ (holder->noInputNotice.toString(), notice);

    // The manager's own change messages from the start keep it.
    ASSERT_TRUE (MessageLoop::flush());
    EXPECT_EQ (holder->noInputNotice.toString(), notice);
}

TEST_F (StandalonePluginHolderTest, TheNoticeNamesEachInputDeviceTheUserChoosesUntilOneGivesInput)
{
    // Started for the outputs only, with no input chosen, on a type with inputs of its own (ALSA).
    {
        ProgramSettingsFile settings (ProgramSettingsFile::defaultFile());
        settings.setValue ("standaloneAudioSetup",
                           "<DEVICESETUP deviceType=\"Test\" audioOutputDeviceName=\"Test device\" "
                           "audioInputDeviceName=\"\"/>");
    }

    // The last argument gives the type its own list of inputs, so input and output can be chosen
    // apart from each other. That is what makes an empty input name next to a working output
    // possible.
    makeHolder (nullptr, true, true, true);
    ASSERT_TRUE (MessageLoop::flush());
    EXPECT_EQ (holder->noInputNotice.toString(), "No audio input: no input device is chosen.");

    // As the audio settings window chooses an input.
    const auto chooseInput = [this] (const char* name)
    {
        // Starts from the setup in force and changes only the input name, so the output stays as
        // it was. Passing true to setAudioDeviceSetup marks it as the user's choice.
        auto setup = holder->deviceManager.getAudioDeviceSetup();
        setup.inputDeviceName = name;
        return holder->deviceManager.setAudioDeviceSetup (setup, true);
    };

    // Choosing this input succeeds, as the empty error string shows, yet it gives no channel. The
    // notice can't depend on errors alone; it has to look at what was really opened.
    ASSERT_EQ (chooseInput (StandaloneTest::silentInputName), juce::String());
    const juce::String silent = "No audio input: \"Silent input\" gives no input channel.";
    EXPECT_TRUE (pumpUntil ([&] { return holder->noInputNotice.toString() == silent; }))
        << holder->noInputNotice.toString();

    ASSERT_EQ (chooseInput (StandaloneTest::deviceName), juce::String());
    EXPECT_TRUE (pumpUntil ([this] { return holder->noInputNotice.toString().isEmpty(); }))
        << holder->noInputNotice.toString();
    EXPECT_TRUE (pumpUntil ([this] { return meter().getMeasuredSamples() > 4800; }));
}

namespace
{
/** Every open of the settings file fails with `error` (too many open files, a disk error); other
    files open as usual. */
WholeFileWriter::SystemCalls settingsFileOpenFails (int error)
{
    // The path is worked out at the call and depends on the home folder in force, so call this
    // only while the test's own home is set.
    return SystemCallFaults::openFails (ProgramSettingsFile::defaultFile().getFullPathName().toStdString(), error);
}

/** Each key's <VALUE> element in the settings file, as text. */
std::map<juce::String, juce::String> settingsFileEntries (const juce::File& file)
{
    // A file that is missing or can't be parsed gives an empty map, so callers check the size
    // before they trust a comparison. Keeping the whole element as text, and not only its value
    // attribute, also shows changes in XML nested inside an entry.
    std::map<juce::String, juce::String> entries;

    if (const auto document = juce::parseXML (file))
        for (const auto* entry : document->getChildWithTagNameIterator ("VALUE"))
            entries[entry->getStringAttribute ("name")] =
                entry->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    return entries;
}
} // namespace

// The danger covered here is a holder that starts on defaults because its file could not be read,
// and then writes those defaults over the user's values. Since no stored value equals its default,
// any such write shows up as a changed entry.
TEST_F (StandalonePluginHolderTest, ASettingsFileThatCouldNotBeReadAtTheStartGetsOnlyTheUsersChanges)
{
    // The user's values, none of them the defaults.
    const std::map<juce::String, juce::String> users {
        { "standaloneAudioSetup", "<DEVICESETUP deviceType=\"Test\" audioOutputDeviceName=\"Test device\" "
                                  "audioInputDeviceName=\"Test device\" audioDeviceInChans=\"1\"/>" },
        { "standaloneAudioSettingsWindowState", "120 80 520 460" },
        { "standaloneShouldMuteOutput", "0" },
        { "interfaceSizeInPercent", "150" },
    };

    const auto file = ProgramSettingsFile::defaultFile();
    const auto commandLineSetup = [&]
    {
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "Test");
        setup.setAttribute ("audioInputDeviceName", StandaloneTest::deviceName);
        setup.setAttribute ("audioOutputDeviceName", StandaloneTest::deviceName);
        // JUCE reads this text as binary digits with the first channel last, so "10" is the mask
        // 2. It differs both from the stored "1" and from the default of both inputs, so each
        // source can be told apart by the channels opened.
        setup.setAttribute ("audioDeviceInChans", "10");
        return setup;
    }();

    enum class Run
    {
        plain,
        commandLineDevice,
        fileReadDuringTheRun
    };

    enum class UserAction
    {
        none,
        /** Off, then on again: the default in force meanwhile, but the user's choice now. */
        muteSwitchOffAndOn,
        /** The audio settings window moved: the window writes its new place into the text. */
        windowMoved
    };

    // Two errors, three kinds of run and three user actions make 18 runs, each with a fresh file
    // and a fresh holder.
    for (const auto& [errorName, error] : { std::pair ("EMFILE", EMFILE), std::pair ("EIO", EIO) })
        for (const auto& [runName, run] :
             { std::pair ("plain", Run::plain), std::pair ("command-line device", Run::commandLineDevice),
               std::pair ("file read during the run", Run::fileReadDuringTheRun) })
            for (const auto& [actionName, action] : { std::pair ("no change", UserAction::none),
                                                      std::pair ("mute off and on", UserAction::muteSwitchOffAndOn),
                                                      std::pair ("window moved", UserAction::windowMoved) })
            {
                SCOPED_TRACE (juce::String (errorName) + ", " + runName + ", " + actionName);
                file.deleteFile();
                {
                    ProgramSettingsFile settings (file);

                    for (const auto& [key, value] : users)
                        ASSERT_TRUE (settings.setValue (key, value));
                }

                // Read back from the file instead of built from the table, because the comparison
                // at the end needs the exact form in which the entries are written.
                const auto before = settingsFileEntries (file);
                ASSERT_EQ (before.size(), users.size());

                {
                    // The fault covers the start and the user's action, and ends with this scope.
                    // From then on the file can be opened again, which gives the holder the chance
                    // to save the change.
                    const WholeFileWriter::ScopedSystemCalls faulty (settingsFileOpenFails (error));
                    makeHolder (run == Run::commandLineDevice ? &commandLineSetup : nullptr);
                    ASSERT_NE (holder->settingsStore(), nullptr);
                    ASSERT_FALSE (holder->settingsStore()->hasRead());
                    // The file says "0", but it could not be read, so the muted default applies.
                    EXPECT_TRUE (static_cast<bool> (holder->muteOutput.getValue()));

                    // The manager's change messages from the start are no choice of the user's.
                    ASSERT_TRUE (MessageLoop::flush (2));

                    // Two clicks, each one delivered.
                    if (action == UserAction::muteSwitchOffAndOn)
                    {
                        // A juce::Value tells its listeners asynchronously and joins changes that
                        // are still waiting. Without the flush between the two assignments the
                        // listener could see only the final value, equal to the one before, and
                        // miss that the user had chosen anything.
                        holder->muteOutput = false;
                        ASSERT_TRUE (MessageLoop::flush());
                        holder->muteOutput = true;
                        ASSERT_TRUE (MessageLoop::flush());
                    }
                    else if (action == UserAction::windowMoved)
                    {
                        holder->audioSettingsWindowState = "300 200 500 450";
                    }
                }

                auto* device = holder->deviceManager.getCurrentAudioDevice();
                ASSERT_NE (device, nullptr);
                const auto inputsOpened = device->getActiveInputChannels();
                // The command-line mask "10" gives 2, and the default opens both inputs, which is
                // 3. A result of 1 would mean that the stored setup had been read after all.
                EXPECT_EQ (inputsOpened.toInteger(), run == Run::commandLineDevice ? 2 : 3);

                if (run == Run::fileReadDuringTheRun)
                {
                    // As the processor's timer reads it again once it can.
                    ASSERT_TRUE (holder->settingsStore()->readAgain());
                    ASSERT_TRUE (MessageLoop::flush (2));
                    // Reading the file late must not disturb the sound: the stored setup asks for
                    // the first input only, but the device already running stays open with the
                    // channels it has.
                    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), device);
                    EXPECT_EQ (device->getActiveInputChannels(), inputsOpened);
                }

                // Closing the holder is its last chance to write, so the file is compared only
                // after this.
                holder.reset();

                // Starts as a copy of the old entries, and only the one key the user touched is
                // replaced. With no user action the old entries must come back unchanged.
                auto expected = before;

                if (action == UserAction::muteSwitchOffAndOn)
                    expected["standaloneShouldMuteOutput"] = "<VALUE name=\"standaloneShouldMuteOutput\" val=\"1\"/>";
                else if (action == UserAction::windowMoved)
                    expected["standaloneAudioSettingsWindowState"] =
                        "<VALUE name=\"standaloneAudioSettingsWindowState\" val=\"300 200 500 450\"/>";

                // Not const, because operator[] adds an empty text for a missing key. A lost entry
                // then fails the comparison and is named in the message.
                auto after = settingsFileEntries (file);

                for (const auto& [key, entry] : expected)
                    EXPECT_EQ (after[key], entry) << key;
            }
}

TEST_F (StandalonePluginHolderTest, ACommandLineDeviceReplacesTheStoredOneForThisRun)
{
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "Test");
    setup.setAttribute ("audioInputDeviceName", StandaloneTest::deviceName);
    setup.setAttribute ("audioOutputDeviceName", StandaloneTest::deviceName);
    setup.setAttribute ("audioDeviceInChans", "10");
    // The holder is given a pointer to an element on the stack, which stays in place until the
    // test ends.
    makeHolder (&setup);

    auto* device = holder->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getActiveInputChannels().toInteger(), 2); // "10": the second input only
}

TEST_F (StandalonePluginHolderTest, AStateFileHoldsTheProcessorsStateInJucesBinaryWrapper)
{
    makeHolder();
    OfflineTest::TemporaryFolder folder;
    const auto file = folder.file ("state");

    meter().integratedTarget = -16.0;
    ASSERT_TRUE (holder->saveStateToFile (file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The wrapper takes 9 bytes: 4 for the magic number, 4 for the length and 1 for the closing
    // zero. Anything longer holds some text, and the reads by index below stay inside the block.
    ASSERT_GT (bytes.getSize(), 9u);
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    EXPECT_EQ (data[0], 0x56);
    EXPECT_EQ (data[1], 0x43);
    EXPECT_EQ (data[2], 0x32);
    EXPECT_EQ (data[3], 0x21);
    // The length counts the text alone. A file of 509 bytes would store 500 here.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 4), bytes.getSize() - 9);
    EXPECT_EQ (data[bytes.getSize() - 1], 0);

    juce::MemoryBlock processorState;
    holder->processor->getStateInformation (processorState);
    EXPECT_EQ (bytes, processorState);

    // Moves the target away from the saved value, so that finding -16 again proves the file was
    // applied.
    meter().integratedTarget = -31.0;
    ASSERT_TRUE (holder->loadStateFromFile (file));
    EXPECT_EQ (meter().integratedTarget, -16.0);

    // Saved again, the same bytes.
    const auto again = folder.file ("again");
    ASSERT_TRUE (holder->saveStateToFile (again));
    EXPECT_TRUE (again.hasIdenticalContentTo (file));
    EXPECT_TRUE (fileErrors.isEmpty()) << fileErrors.joinIntoString ("\n");
}

TEST_F (StandalonePluginHolderTest, FilesThatHoldNoStateAreRefusedWithAMessage)
{
    makeHolder();
    OfflineTest::TemporaryFolder folder;

    const auto large = folder.file ("large");
    {
        // A real state followed by 20 MiB of spaces: its beginning is valid, so the refusal has to
        // come from the size and not from the content. The scope closes the stream before the file
        // is loaded.
        juce::MemoryBlock state;
        holder->processor->getStateInformation (state);
        juce::FileOutputStream out (large);
        out.write (state.getData(), state.getSize());
        out.writeRepeatedByte (' ', 20 * 1024 * 1024);
    }

    const auto text = folder.file ("text.txt");
    text.replaceWithText ("Just some notes, no state.");
    const auto otherXml = folder.file ("other");
    juce::MemoryBlock otherState;
    // The wrapper is correct and the XML is well formed; only the root element is wrong. This
    // reaches the check of the root's name, which the plain text file never gets to.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), otherState);
    otherXml.replaceWithData (otherState.getData(), otherState.getSize());

    const struct
    {
        juce::File file;
        const char* message;
    } cases[] = {
        { large, "Error whilst loading: The specified file is too large to be a saved state!" },
        { text, "Error whilst loading: The specified file holds no saved state!" },
        { otherXml, "Error whilst loading: The specified file holds no saved state!" },
        { folder.file ("missing"), "Error whilst loading: Couldn't read from the specified file!" },
    };

    meter().integratedTarget = -31.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // Cleared for each case, so the comparison below demands exactly one message and not just
        // that the right one is among them.
        fileErrors.clear();
        EXPECT_FALSE (holder->loadStateFromFile (c.file));
        EXPECT_EQ (fileErrors, juce::StringArray (c.message));
        EXPECT_EQ (meter().integratedTarget, -31.0);
    }

    // A file that cannot be written.
    fileErrors.clear();
    // The path leads through a regular file as if it were a folder, which the system refuses
    // whatever the user's rights are. A read-only file would not stop a test that runs as root.
    EXPECT_FALSE (holder->saveStateToFile (text.getChildFile ("inside a file")));
    EXPECT_EQ (fileErrors,
               juce::StringArray ("Error whilst saving: Couldn't write to the file "
                                  + text.getChildFile ("inside a file").getFullPathName() + ": Not a directory."));
}

namespace
{
/** The text in JUCE's binary wrapper, as a state file holds it: magic, length, text, zero byte. */
juce::MemoryBlock wrappedState (const std::string& text)
{
    juce::MemoryOutputStream out;
    // The stream writes the number with its lowest byte first, so the file begins with 56 43 32
    // 21, the bytes the test of a saved state looks for.
    out.writeInt (0x21324356);
    // The length always matches the text, so these files pass as proper wrappers and it is the XML
    // inside that gets tested. "<a>" gives 4 + 4 + 3 + 1 = 12 bytes.
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Writes opening tags only, so the result is never well formed on its own. Two levels of "a" give
// "<a><a>"; the 2 in the reserved size stands for the angle brackets.
std::string nested (const std::string& element, size_t levels)
{
    std::string text;
    text.reserve (levels * (element.size() + 2));

    for (size_t i = 0; i < levels; ++i)
        text += "<" + element + ">";

    return text;
}
} // namespace

TEST_F (StandalonePluginHolderTest, HostileStateFilesAreRefusedWithAMessageAndChangeNothing)
{
    makeHolder();
    OfflineTest::TemporaryFolder folder;

    // Each level costs JUCE's recursive parser a stack frame: three million of them would end the
    // program, while the size stays below the size limit.
    const auto deep = nested ("a", 3'000'000);

    const auto entities =
        HostileXml::entityExpansionDoctype ("OrvelonState") + "<OrvelonState integratedTarget=\"&e9;\"/>";

    // The sizes decide which check is met: 3,000,000 levels of "<a>" are 9,000,000 bytes, while
    // 7,000,000 levels are 21,000,000 bytes, just over the 20,971,520 of 20 MiB. The state with
    // nesting inside carries a target of -16 on its root, so applying even its first element would
    // show against the -31 set below.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* message;
    } cases[] = {
        { "deeply nested", wrappedState ("<OrvelonState>" + deep), "The specified file holds no saved state!" },
        { "nested inside a state", wrappedState ("<OrvelonState integratedTarget=\"-16\">" + deep + "</OrvelonState>"),
          "The specified file holds no saved state!" },
        { "DOCTYPE with entities", wrappedState (entities), "The specified file holds no saved state!" },
        { "20 MiB of nesting", wrappedState (nested ("a", 7'000'000)),
          "The specified file is too large to be a saved state!" },
        { "nested XML text", juce::MemoryBlock (deep.data(), deep.size()), "The specified file holds no saved state!" },
        { "another root, nested", wrappedState ("<Preset>" + deep), "The specified file holds no saved state!" },
    };

    meter().integratedTarget = -31.0;
    // Turns the meter's settings into text, so that a change to any setting written there is
    // noticed and not only one to the target.
    const auto settings = [this] { return meter().createStateXml ({}, true).toString(); };
    const auto before = settings();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same name is used for each case, and replaceWithData puts the new bytes in place of
        // the old ones.
        const auto file = folder.file ("hostile");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        fileErrors.clear();
        EXPECT_FALSE (holder->loadStateFromFile (file));
        EXPECT_EQ (fileErrors, juce::StringArray (juce::String ("Error whilst loading: ") + c.message));

        // A state applied later, on the message thread, would show here too.
        ASSERT_TRUE (MessageLoop::flush());
        EXPECT_EQ (settings(), before);
    }
}

TEST (StandalonePluginHolder, FilePatternsForSuffixes)
{
    // An empty suffix gives an empty pattern and not "*.", and the leading dot may be given or
    // left out.
    EXPECT_EQ (StandalonePluginHolder::filePatternForSuffix (""), "");
    EXPECT_EQ (StandalonePluginHolder::filePatternForSuffix (".state"), "*.state");
    EXPECT_EQ (StandalonePluginHolder::filePatternForSuffix ("state"), "*.state");
}

TEST (StandalonePluginHolder, ChooserPatternsOfferStateFilesFirst)
{
    // An empty suffix stands for the program's own extension. Only then does the open pattern add
    // "*", so files saved under other names can still be picked; a suffix given by the caller is
    // used alone.
    EXPECT_EQ (StandalonePluginHolder::saveFilePattern (""), "*.orvelonstate");
    EXPECT_EQ (StandalonePluginHolder::openFilePattern (""), "*.orvelonstate;*");
    EXPECT_EQ (StandalonePluginHolder::saveFilePattern ("state"), "*.state");
    EXPECT_EQ (StandalonePluginHolder::openFilePattern (".state"), "*.state");

    // An opened chooser lists any file, state files among them.
    juce::WildcardFileFilter filter (StandalonePluginHolder::openFilePattern (""), "*", {});
    // The filter looks only at the name, so these files need not exist.
    EXPECT_TRUE (filter.isFileSuitable (juce::File ("/tmp/mix.orvelonstate")));
    EXPECT_TRUE (filter.isFileSuitable (juce::File ("/tmp/saved before")));
}

TEST_F (StandalonePluginHolderTest, AStateSavedUnderANameWithoutExtensionGetsTheStateExtension)
{
    makeHolder();
    OfflineTest::TemporaryFolder folder;
    juce::StringArray asked;
    bool allowReplacing = false;
    // Answers at once, so saveStateToChosenName has finished when it returns and the file can be
    // checked straight away. allowReplacing is captured by reference, which lets the test change
    // the answer later.
    holder->confirmReplace = [&] (const juce::File& file, std::function<void (bool)> answer)
    {
        asked.add (file.getFileName());
        answer (allowReplacing);
    };

    struct Case
    {
        const char* typed;
        const char* saved;
    };

    int caseNumber = 0;

    for (const auto& c : { Case { "mix", "mix.orvelonstate" }, Case { "mix.state", "mix.state" },
                           Case { "mix.orvelonstate", "mix.orvelonstate" } })
    {
        SCOPED_TRACE (c.typed);
        // A folder for each case keeps the names from meeting: "mix" and "mix.orvelonstate" both
        // end up as the same file name and would otherwise bring up the question about replacing.
        const auto caseFolder = folder.file (juce::String (++caseNumber));
        ASSERT_TRUE (caseFolder.createDirectory());
        meter().integratedTarget = -16.0;
        holder->saveStateToChosenName (caseFolder.getChildFile (c.typed));

        // Exactly one file, so the typed name without an extension was not written next to the one
        // with it.
        EXPECT_EQ (caseFolder.findChildFiles (juce::File::findFiles, false).size(), 1);
        meter().integratedTarget = -31.0;
        ASSERT_TRUE (holder->loadStateFromFile (caseFolder.getChildFile (c.saved)));
        EXPECT_EQ (meter().integratedTarget, -16.0);
    }

    EXPECT_TRUE (asked.isEmpty());

    // The chooser asked about "mix" only: replacing the existing "mix.orvelonstate" is asked here.
    const auto existing = folder.file ("mix.orvelonstate");
    ASSERT_TRUE (existing.replaceWithText ("kept"));
    holder->saveStateToChosenName (folder.file ("mix"));
    // The question names the file that would really be replaced, not the name that was typed, and
    // it is asked once.
    EXPECT_EQ (asked, juce::StringArray ("mix.orvelonstate"));
    EXPECT_EQ (existing.loadFileAsString(), "kept");

    allowReplacing = true;
    // The same call as before with only the answer changed, so the new content is down to the
    // user's consent.
    holder->saveStateToChosenName (folder.file ("mix"));
    EXPECT_NE (existing.loadFileAsString(), "kept");
    EXPECT_TRUE (fileErrors.isEmpty()) << fileErrors.joinIntoString ("\n");
}

TEST_F (StandalonePluginHolderTest, TheChoosersStartInTheDocumentsFolderOrElseTheHomeFolder)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // This has to stop the test before the next line, which deletes the folder with everything in
    // it.
    ASSERT_TRUE (documents.isAChildOf (home.getHome())); // the test's own home
    documents.deleteRecursively();
    EXPECT_EQ (StandalonePluginHolder::stateFileStartLocation(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    ASSERT_TRUE (documents.createDirectory());
    EXPECT_EQ (StandalonePluginHolder::stateFileStartLocation(), documents);
}

TEST_F (StandalonePluginHolderTest, ALoadedStateFileLeavesNoPresetSelected)
{
    makeHolder();
    OfflineTest::TemporaryFolder folder;
    const auto file = folder.file ("state");
    ASSERT_TRUE (holder->saveStateToFile (file));

    // A preset picked before the file is opened.
    meter().setCurrentPresetIndex (meter().getNumPresets() - 1);
    // Called directly so that the test need not wait for the timer. The index set above is a
    // request, and the timer callback takes it over, as the next check confirms.
    meter().timerCallback();
    ASSERT_EQ (meter().loadedPresetIndex, meter().getNumPresets() - 1);

    ASSERT_TRUE (holder->loadStateFromFile (file));
    // Both indexes are checked, because a request left standing could still be taken over by a
    // later timer callback and replace the state just loaded.
    EXPECT_EQ (meter().requestedPresetIndex, -1);
    EXPECT_EQ (meter().loadedPresetIndex, -1);
}
