#include "offline/OfflineTestSupport.h"

#include "engine/ParallelTruePeakMeter.h"
#include "offline/OfflineProcessor.h"
#include "support/Ebur128Peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace OfflineTest;
using testsignals::Signal;

namespace
{
/** What an analysis that did not run must leave alone. */
struct LiveSnapshot
{
    size_t numEntries;
    float integrated;
    double maximumTruePeak;
    juce::int64 measuredSamples;
    int timeCaptionMode;
    bool paused;
};

LiveSnapshot snapshotOf (TessaroAudioProcessor& processor)
{
    return { processor.getLoudnessHistoryData().getNumEntries(),
             processor.getIntegratedLoudness (false),
             processor.getMaximumTruePeak (false),
             processor.getMeasuredSamples(),
             processor.timeCaptionMode.load(),
             processor.pauseParameter->get() };
}

void expectUnchanged (const LiveSnapshot& before, TessaroAudioProcessor& processor)
{
    const auto after = snapshotOf (processor);
    EXPECT_EQ (after.numEntries, before.numEntries);
    EXPECT_EQ (after.integrated, before.integrated);
    EXPECT_EQ (after.maximumTruePeak, before.maximumTruePeak);
    EXPECT_EQ (after.measuredSamples, before.measuredSamples);
    EXPECT_EQ (after.timeCaptionMode, before.timeCaptionMode);
    EXPECT_EQ (after.paused, before.paused);
    EXPECT_FALSE (processor.offlineResultShown.load());
}

juce::File fixture (const char* name)
{
    return juce::File (ORVELON_TEST_SOURCE_DIR).getChildFile ("offline/fixtures").getChildFile (name);
}

/** The bytes of a file with a little-endian 16- or 32-bit field of its "fmt " chunk changed. */
juce::File patchWavHeader (const juce::File& wav, int offsetInFmt, juce::uint32 value, int size)
{
    juce::MemoryBlock data;
    wav.loadFileAsData (data);
    auto* bytes = static_cast<char*> (data.getData());

    for (size_t i = 0; i + 4 < data.getSize(); ++i)
    {
        if (std::memcmp (bytes + i, "fmt ", 4) == 0)
        {
            for (int b = 0; b < size; ++b)
                bytes[i + 8 + static_cast<size_t> (offsetInFmt + b)] = static_cast<char> ((value >> (8 * b)) & 0xff);
            break;
        }
    }

    wav.replaceWithData (data.getData(), data.getSize());
    return wav;
}

/** Threads of this process right now, but for JUCE's timer thread, which starts with the first
    timer and lives as long as the process. */
int threadsRunning()
{
    int count = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        count += task.getChildFile ("comm").loadFileAsString().trim() == "JUCE Timer" ? 0 : 1;

    return count;
}

/** Every value of a history entry as bits, so that equal means bit for bit (padding left out). */
std::vector<juce::uint64> entryBits (const LoudnessHistoryData::Entry& entry)
{
    const auto bitsOf = [] (auto value)
    {
        juce::uint64 bits = 0;
        std::memcpy (&bits, &value, sizeof (value));
        return bits;
    };

    return { bitsOf (entry.hostPosition.timeInSeconds), bitsOf (entry.measurementTime), bitsOf (entry.momentaryLoudness),
             bitsOf (entry.shortTermLoudness),          bitsOf (entry.integratedLoudness), bitsOf (entry.loudnessRangeStart),
             bitsOf (entry.loudnessRangeEnd),           bitsOf (entry.samplePeak),        bitsOf (entry.truePeak),
             bitsOf (entry.maximumTruePeak),            bitsOf (entry.psr) };
}

juce::File truncated (const juce::File& file, double keptFraction)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    file.replaceWithData (data.getData(), static_cast<size_t> (static_cast<double> (data.getSize()) * keptFraction));
    return file;
}
} // namespace

//==============================================================================
TEST (OfflineAnalysis, EbuCasesReadTheirValuesInEveryWrittenFormat)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();

    struct Case
    {
        const char* name;
        Signal signal;
        double integrated;
        double loudnessRange; // < 0: not checked
        const char* layoutText;
        std::vector<double> weights;
    };

    const Case cases[] = {
        { "3341-1", testsignals::tech3341Case (1).signal, -23.0, -1.0, "L R (Stereo)", { 1.0, 1.0 } },
        { "3341-2", testsignals::tech3341Case (2).signal, -33.0, -1.0, "L R (Stereo)", { 1.0, 1.0 } },
        { "3341-6", testsignals::tech3341Case (6).signal, -23.0, -1.0, nullptr, { 1.0, 1.0, 1.0, 1.41, 1.41 } },
        { "3342-1", testsignals::tech3342Case (1).signal, -22.6, 10.0, "L R (Stereo)", { 1.0, 1.0 } },
    };

    for (const char* extension : { "wav", "aiff", "flac", "ogg" })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + "." + extension);
            const auto file = writeAudioFile (folder.file (juce::String (c.name) + "." + extension), c.signal);

            ASSERT_TRUE (analyse (*processor, file));

            EXPECT_FALSE (processor->offlineAnalysisRunning.load());
            EXPECT_TRUE (processor->offlineResultShown.load());
            EXPECT_TRUE (processor->pauseParameter->get());
            EXPECT_EQ (processor->timeCaptionMode.load(), 1);
            EXPECT_TRUE (processor->getOfflineAnalysisErrorText().isEmpty());

            if (c.loudnessRange < 0.0)
            {
                // +-0.1 LU as EBU Tech 3341 allows; the result is a 0.1 LU bin centre held in a float,
                // so -22.9 must count as inside (Vorbis coding lifts the cases by a few hundredths).
                EXPECT_NEAR (processor->getIntegratedLoudness (false), c.integrated, 0.1 + 1.0e-4);
            }
            else
            {
                EXPECT_NEAR (processor->getLoudnessRange(), c.loudnessRange, 1.0);
            }

            // The true peak of what the reader gives, as libebur128 measures it.
            const auto peer = Ebur128Peer::measure (decode (*processor, file));
            EXPECT_NEAR (processor->getMaximumTruePeak (false), peer.maximumTruePeak, 0.5);

            const auto analysed = processor->getAnalysedFile();
            EXPECT_EQ (analysed.offlineFileSampleRate, 48000.0);
            EXPECT_EQ (analysed.offlineFileNumChannels, c.signal.getNumChannels());
            EXPECT_EQ (analysed.offlineFileChannelWeights, c.weights);
            EXPECT_EQ (analysed.offlineFileOversamplingExponent, 2);

            if (c.layoutText != nullptr)
            {
                EXPECT_EQ (analysed.offlineFileChannelNames, c.layoutText);
            }
        }
    }
}

TEST (OfflineAnalysis, TheCommittedMp3FixtureReadsLikeItsSource)
{
    // EBU Tech 3341 case 1 (20 s of a 1 kHz sine at -23 dBFS on both channels), 16 bit, encoded
    // by LAME 3.100 with -V 0 --resample 48.
    const auto file = fixture ("tech3341-case1-stereo-1kHz-minus23dBFS-20s.mp3");
    ASSERT_TRUE (file.existsAsFile());

    auto processor = makeAnalysingProcessor();
    ASSERT_TRUE (analyse (*processor, file));

    EXPECT_TRUE (processor->offlineResultShown.load());
    EXPECT_NEAR (processor->getIntegratedLoudness (false), -23.0, 0.1);

    const auto decoded = decode (*processor, file);
    const auto peer = Ebur128Peer::measure (decoded);
    EXPECT_NEAR (processor->getMaximumTruePeak (false), peer.maximumTruePeak, 0.5);
    EXPECT_EQ (processor->getMeasuredSamples(), decoded.getNumSamples());
}

TEST (OfflineAnalysis, EverySampleOfAFileIsMeasured)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();

    struct Case
    {
        double sampleRate;
        int numSamples;
        size_t entries;
    };

    // Whole 100 ms steps and a rest; shorter than one step.
    const Case cases[] = {
        { 48000.0, 480000, 100 }, { 44100.0, 441000, 100 }, { 48000.0, 482400, 100 }, { 48000.0, 2400, 0 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.numSamples) + " samples");

        // A quarter-rate sine 45 degrees off its crests: the true peak lies 3 dB above the samples.
        const auto signal = testsignals::sine (c.sampleRate / 4.0, -6.02, c.sampleRate, 2, c.numSamples / c.sampleRate,
                                               0.78539816339744830962);
        const auto file = writeAudioFile (folder.file ("steps.wav"), signal.audio, c.sampleRate);

        ASSERT_TRUE (analyse (*processor, file));

        auto& history = processor->getLoudnessHistoryData();
        EXPECT_EQ (history.getNumEntries(), c.entries);
        EXPECT_EQ (processor->getMeasuredSamples(), c.numSamples);
        EXPECT_FLOAT_EQ (history.getMeasurementDuration(), static_cast<float> (c.numSamples / c.sampleRate));
        EXPECT_EQ (processor->offlineAnalysisProgress.load(), 1.0);

        // Stamped with the file's time, not the host's.
        if (c.entries > 0)
        {
            EXPECT_NEAR (history.getEntry (c.entries - 1).hostPosition.timeInSeconds, 0.1 * c.entries, 1.0e-9);
        }

        // Also the last samples reach the true-peak meter.
        EXPECT_NEAR (processor->getMaximumTruePeak (false), -6.02, 0.5);
        EXPECT_NEAR (processor->getMaximumSamplePeak(), -9.03, 0.05);
    }
}

TEST (OfflineAnalysis, NamesWeightsAndOversamplingOfTheFileAreUsedAndThenRestored)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();
    processor->timeCaptionMode.store (3);
    const auto hostWeights = processor->getLoudnessMeasurement().getChannelWeights();

    // 96 kHz: automatic oversampling chooses for the file's rate, the setting stays.
    const auto surround = testsignals::pinkNoise (-30.0, 96000.0, 6, 10.0);
    ASSERT_TRUE (analyse (*processor, writeAudioFile (folder.file ("surround.flac"), surround)));

    const auto analysed = processor->getAnalysedFile();
    EXPECT_EQ (analysed.offlineFileChannelWeights, (std::vector<double> { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41 }));
    EXPECT_EQ (analysed.offlineFileOversamplingExponent, TruePeakMeter::oversamplingExponentFor (96000.0, 0.564));
    EXPECT_EQ (processor->oversamplingExponent, TruePeakMeter::oversamplingExponentFor (48000.0, 0.564));
    EXPECT_EQ (processor->getOfflineAnalysisErrorText(), "");

    // The six-channel file is weighted as L R C LFE Ls Rs: the same noise measured by a peer
    // with that map reads the same.
    using Channel = Ebur128Peer::Channel;
    const auto peer = Ebur128Peer::measure (surround, { Channel::left, Channel::right, Channel::centre, Channel::unused,
                                                        Channel::leftSurround, Channel::rightSurround });
    EXPECT_NEAR (processor->getIntegratedLoudness (false), peer.integrated, 0.1);

    // The host's configuration is back once the thread has ended.
    EXPECT_EQ (processor->getLoudnessMeasurement().getChannelWeights(), hostWeights);
    EXPECT_EQ (processor->getLoudnessMeasurement().getNumChannels(), 2);
    EXPECT_EQ (processor->getOfflineAnalysisErrorText(), "");

    // The caption mode of the user comes back with a reset, also after two analyses in a row.
    ASSERT_TRUE (analyse (*processor, writeAudioFile (folder.file ("tone.wav"), testsignals::tech3341Case (1).signal)));
    EXPECT_EQ (processor->timeCaptionMode.load(), 1);
    processor->triggerReset();
    EXPECT_EQ (processor->timeCaptionMode.load(), 3);
    EXPECT_FALSE (processor->pauseParameter->get());

    // Manual names: the layout text lists them, weights stay the manual ones.
    processor->setNamesAndWeightsAutomatically = false;
    processor->channelNames = { "Left", "Right", "", "" };
    processor->manualChannelWeights = { 1.0, 1.41 };
    ASSERT_TRUE (
        analyse (*processor, writeAudioFile (folder.file ("manual.wav"), testsignals::tech3341Case (2).signal)));
    EXPECT_EQ (processor->getAnalysedFile().offlineFileChannelNames, "'Left' 'Right'");
    EXPECT_EQ (processor->getAnalysedFile().offlineFileChannelWeights, (std::vector<double> { 1.0, 1.41 }));
}

TEST (OfflineAnalysis, ChannelSetupRules)
{
    using Set = juce::AudioChannelSet;

    // Without a layout, by position; more than six channels are numbered.
    const auto plain = OfflineProcessor::automaticChannelSetup (Set(), 8);
    EXPECT_EQ (plain.layoutText,
               "'Left' 'Right' 'Centre' 'Left surround' 'Right surround' 'LFE' 'Channel 7' 'Channel 8'");
    EXPECT_EQ (plain.weights, (std::vector<double> { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0, 1.0, 1.0 }));

    // With a layout, as a live bus of that layout: BS.1770 weighs the side surrounds of 7.1
    // (90 to 110 degrees) +1.5 dB and the rear surrounds and the centre surround 0 dB. A channel
    // set keeps its channels in JUCE's type order: L R C LFE Cs Lss Rss Lrs Rrs.
    Set sevenOne;
    for (const auto type :
         { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurroundSide, Set::rightSurroundSide,
           Set::leftSurroundRear, Set::rightSurroundRear, Set::centreSurround })
        sevenOne.addChannel (type);

    EXPECT_EQ (OfflineProcessor::automaticChannelSetup (sevenOne, 9).weights,
               (std::vector<double> { 1.0, 1.0, 1.0, 0.0, 1.0, 1.41, 1.41, 1.0, 1.0 }));
    EXPECT_EQ (OfflineProcessor::automaticChannelSetup (Set::stereo(), 2).layoutText, "L R (Stereo)");

    struct NamesCase
    {
        juce::StringArray names;
        const char* text;
    };

    const NamesCase names[] = {
        { { "Left", "Right", "", "" }, "'Left' 'Right'" },
        { { "A", "", "B" }, "'A'" },
        { { "Left", "Right", "Centre" }, "'Left' 'Right' 'Centre'" },
        { {}, "" },
    };

    for (const auto& c : names)
        EXPECT_EQ (OfflineProcessor::layoutTextFromNames (c.names), c.text) << c.names.joinIntoString ("|");
}

TEST (OfflineAnalysis, BadFilesAreRefusedAndLeaveTheLiveResultAlone)
{
    TemporaryFolder folder;
    const auto tone = testsignals::tech3341Case (1).signal;

    struct Case
    {
        const char* name;
        juce::File file;
    };

    const auto makeWav = [&] (const char* name) { return writeAudioFile (folder.file (name), tone, 16); };
    folder.file ("folder.wav").createDirectory();
    folder.file ("empty.wav").create();

    juce::MemoryBlock noise (4096);
    juce::Random random (7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = static_cast<char> (random.nextInt (256));
    folder.file ("noise.wav").replaceWithData (noise.getData(), noise.getSize());

    const Case cases[] = {
        { "missing", folder.file ("missing.wav") },
        { "empty", folder.file ("empty.wav") },
        { "truncated WAV", truncated (makeWav ("cut.wav"), 0.5) },
        { "truncated FLAC", truncated (writeAudioFile (folder.file ("cut.flac"), tone), 0.5) },
        { "65535 channels", patchWavHeader (makeWav ("channels.wav"), 2, 65535, 2) },
        { "0 Hz", patchWavHeader (makeWav ("rate.wav"), 4, 0, 4) },
        { "random bytes", folder.file ("noise.wav") },
        { "folder", folder.file ("folder.wav") },
    };

    auto processor = makeAnalysingProcessor();
    processor->timeCaptionMode.store (3);
    ProcessorTest::runSine (*processor, 3.0, -20.0);
    const auto before = snapshotOf (*processor);
    ASSERT_GE (before.numEntries, 29u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        EXPECT_EQ (OfflineProcessor::openReader (*processor->getAudioFormatManager(), c.file), nullptr);

        ASSERT_TRUE (analyse (*processor, c.file));
        EXPECT_EQ (processor->getOfflineAnalysisErrorText(), "Can't read the file " + c.file.getFileName() + ".");
        EXPECT_FALSE (processor->offlineAnalysisRunning.load());
        expectUnchanged (before, *processor);
    }

    // The same files whole are read.
    ASSERT_TRUE (analyse (*processor, makeWav ("whole.wav")));
    EXPECT_TRUE (processor->getOfflineAnalysisErrorText().isEmpty());
    EXPECT_NEAR (processor->getIntegratedLoudness (false), -23.0, 0.1);
}

//==============================================================================
TEST (OfflineAnalysis, CancelEndsBetweenBlocksAndRestoresTheUsersSettings)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();
    addSlowFormat (*processor);
    processor->timeCaptionMode.store (3);
    const auto hostWeights = processor->getLoudnessMeasurement().getChannelWeights();

    // 60 s read in 600 blocks of 2 ms each.
    const auto slow = SlowFormat::write (folder.file ("long.slow"), 60.0, -1, 2);
    ASSERT_TRUE (processor->startOfflineAnalysis (slow));
    ASSERT_TRUE (pumpUntil ([&] { return processor->offlineAnalysisProgress.load() > 0.05; }));

    processor->cancelOfflineAnalysis();
    EXPECT_TRUE (processor->offlineAnalysisCancelled.load());
    ASSERT_TRUE (pumpUntil ([&] { return ! processor->offlineAnalysisRunning.load(); }, 500));

    const auto entries = processor->getLoudnessHistoryData().getNumEntries();
    EXPECT_GT (entries, 0u);
    EXPECT_LT (entries, 600u);
    EXPECT_EQ (processor->timeCaptionMode.load(), 3);
    EXPECT_TRUE (processor->pauseParameter->get());
    EXPECT_FALSE (processor->offlineResultShown.load());
    EXPECT_TRUE (processor->getOfflineAnalysisErrorText().isEmpty());

    EXPECT_EQ (processor->getLoudnessMeasurement().getChannelWeights(), hostWeights);
    ProcessorTest::runSine (*processor, 0.5, -20.0);
    EXPECT_EQ (processor->getLoudnessHistoryData().getNumEntries(), entries); // paused
}

namespace
{
/** A host whose block is held inside processBlock (descheduled, say) while it reads the
    transport, after it has decided whether it measures. */
class HeldPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        entered.store (true);

        while (! released.load())
            std::this_thread::yield();

        return {};
    }

    mutable std::atomic<bool> entered { false };
    std::atomic<bool> released { false };
};
} // namespace

TEST (OfflineAnalysis, AnAnalysisWaitsForALiveBlockStillInTheEngines)
{
    TemporaryFolder folder;
    const auto tone = testsignals::sine (1000.0, -20.0, 48000.0, 2, 2.0);
    const auto file = writeAudioFile (folder.file ("tone.wav"), tone);

    for (const bool cancelWhileWaiting : { true, false })
    {
        SCOPED_TRACE (cancelWhileWaiting ? "cancelled while waiting" : "measured after the block");
        auto processor = makeAnalysingProcessor();
        processor->timeCaptionMode.store (3);
        HeldPlayHead playHead;
        processor->setPlayHead (&playHead);

        // A loud block that started measuring before the analysis was asked for.
        std::thread audio ([&] { ProcessorTest::runSine (*processor, 512.0 / 48000.0, -1.0); });
        ASSERT_TRUE (pumpUntil ([&] { return playHead.entered.load(); }));
        ASSERT_TRUE (processor->startOfflineAnalysis (file));

        // The analysis must not begin while the block is inside: the limit is the test.
        EXPECT_FALSE (pumpUntil ([&] { return processor->offlineAnalysisProgress.load() > 0.0; }, 300));

        // Other weights from a state meanwhile, applied once the engines are handed back.
        auto source = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
        source->setNamesAndWeightsAutomatically = false;
        source->manualChannelWeights = { 0.5, 2.0 };
        source->timeCaptionMode.store (3);
        const auto state = source->createStateXml ({}, false);
        processor->loadStateXml (&state, 0);

        if (cancelWhileWaiting)
            processor->cancelOfflineAnalysis();

        playHead.released.store (true);
        audio.join();
        processor->setPlayHead (nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return ! processor->isOfflineAnalysisBusy(); }, 120000));

        if (cancelWhileWaiting)
        {
            // Nothing changed but the block's own measuring.
            EXPECT_EQ (processor->getMeasuredSamples(), 512);
            EXPECT_FALSE (processor->offlineResultShown.load());
            EXPECT_FALSE (processor->pauseParameter->get());
            EXPECT_EQ (processor->timeCaptionMode.load(), 3);

            // The engine takes the weights with its next block.
            ProcessorTest::setPlainValue (*processor->pauseParameter, 0.0f);
            ProcessorTest::runSine (*processor, 0.1, -20.0);
            EXPECT_EQ (processor->getLoudnessMeasurement().getChannelWeights(), (std::vector<double> { 0.5, 2.0 }));
        }
        else
        {
            // The file alone: the loud block ended before the analysis reset.
            EXPECT_TRUE (processor->offlineResultShown.load());
            EXPECT_EQ (processor->getMeasuredSamples(), tone.audio.getNumSamples());
            EXPECT_LT (processor->getMaximumSamplePeak(), -10.0);
        }
    }
}

TEST (OfflineAnalysis, AReadThatFailsEndsLikeACancelAndSaysSo)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();
    addSlowFormat (*processor);
    processor->timeCaptionMode.store (2);

    const auto failing = SlowFormat::write (folder.file ("failing.slow"), 10.0, 30, 0);
    ASSERT_TRUE (analyse (*processor, failing));

    EXPECT_EQ (processor->getOfflineAnalysisErrorText(), "Can't read the file failing.slow.");
    EXPECT_FALSE (processor->offlineResultShown.load());
    EXPECT_EQ (processor->timeCaptionMode.load(), 2);
    EXPECT_TRUE (processor->pauseParameter->get());
    EXPECT_EQ (processor->getLoudnessHistoryData().getNumEntries(), 30u);
}

TEST (OfflineAnalysis, ANewAnalysisStartsAfterACancelAndNeverOverlapsTheOld)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();
    addSlowFormat (*processor);
    SlowFormat::mostReadsRunning().store (0);

    const auto first = SlowFormat::write (folder.file ("first.slow"), 60.0, -1, 2);
    const auto second = SlowFormat::write (folder.file ("second.slow"), 3.0, -1, 2);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (processor->startOfflineAnalysis (first));
        ASSERT_TRUE (pumpUntil ([&] { return processor->offlineAnalysisProgress.load() > 0.02; }));

        // Refused while the first runs; the remembered file stays the running one.
        EXPECT_FALSE (processor->startOfflineAnalysis (second));
        EXPECT_EQ (processor->lastOfflineMeasuredFile, first);

        // What the dialog does on "Continue": cancel, then start as soon as the old thread is gone.
        processor->cancelOfflineAnalysis();
        ASSERT_TRUE (pumpUntil ([&] { return processor->startOfflineAnalysis (second); }));
        EXPECT_EQ (processor->lastOfflineMeasuredFile, second);
        EXPECT_FALSE (processor->offlineAnalysisCancelled.load());

        ASSERT_TRUE (pumpUntil ([&] { return ! processor->isOfflineAnalysisBusy(); }));
        EXPECT_TRUE (processor->offlineResultShown.load());
        EXPECT_EQ (processor->getLoudnessHistoryData().getNumEntries(), 30u);
    }

    EXPECT_EQ (SlowFormat::mostReadsRunning().load(), 1);
}

TEST (OfflineAnalysis, LiveBlocksAndResetRequestsDuringAnAnalysisLeaveItAlone)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();
    addSlowFormat (*processor);

    ASSERT_TRUE (processor->startOfflineAnalysis (SlowFormat::write (folder.file ("file.slow"), 5.0, -1, 10)));

    // The host keeps playing, with its transport asking for resets at playback starts (it stops
    // and starts again during the first half of the analysis, then plays on).
    processor->resetWhenPlaybackStarts.store (true);
    ProcessorTest::FakePlayHead playHead;
    processor->setPlayHead (&playHead);
    std::atomic<bool> stop { false };
    std::thread audio (
        [&]
        {
        for (int block = 0; ! stop.load(); ++block)
        {
            const bool restarting = processor->offlineAnalysisProgress.load() < 0.8;
            playHead.set (! restarting || block % 20 < 10, block * 512);
            ProcessorTest::runSine (*processor, 512.0 / 48000.0, -10.0);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    ASSERT_TRUE (pumpUntil (
        [&]
        {
        // Not near the end: a request after the analysis is a real reset.
        if (processor->offlineAnalysisProgress.load() < 0.9)
            processor->requestMeasurementReset();

        return ! processor->isOfflineAnalysisBusy();
    }));
    stop.store (true);
    audio.join();
    processor->setPlayHead (nullptr);

    EXPECT_EQ (processor->getLoudnessHistoryData().getNumEntries(), 50u);
    EXPECT_EQ (processor->getMeasuredSamples(), 240000);
    EXPECT_NEAR (processor->getMaximumSamplePeak(), -20.0, 0.01); // the file's sine, not the host's
}

TEST (OfflineAnalysis, AProcessorTheHostHasNotPreparedYetAnalysesToo)
{
    TemporaryFolder folder;
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    processor->registerAudioFormats();

    ASSERT_TRUE (analyse (*processor, writeAudioFile (folder.file ("tone.wav"), testsignals::tech3341Case (2).signal)));
    EXPECT_NEAR (processor->getIntegratedLoudness (false), -33.0, 0.1);

    // The host's first preparation still measures live afterwards.
    processor->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (waitForTruePeakMeter (*processor));
    processor->triggerReset();
    // The timer carries the reset out and resumes the measurement the analysis paused.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            return processor->getMeasuredSamples() == 0 && ! processor->pauseParameter->get()
                   && ! processor->isMeasurementResetPending();
        }));
    ProcessorTest::runSine (*processor, 1.0, -20.0);
    EXPECT_NEAR (processor->getMomentaryLoudness(), -20.0, 0.1);
}

TEST (OfflineAnalysis, AProcessorGoesWhileItsAnalysisRuns)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();
    addSlowFormat (*processor);

    ASSERT_TRUE (processor->startOfflineAnalysis (SlowFormat::write (folder.file ("long.slow"), 60.0, -1, 2)));
    ASSERT_TRUE (pumpUntil ([&] { return processor->offlineAnalysisProgress.load() > 0.0; }));

    // The thread stops between two blocks of the file, and nothing it uses is gone before.
    processor.reset();
    EXPECT_EQ (SlowFormat::readsRunning().load(), 0);
}

TEST (OfflineAnalysis, HostReconfigurationDuringAnAnalysisWaitsForItsEndAndThenTheNewestApplies)
{
    TemporaryFolder folder;

    // What a host loads meanwhile: a state and a preset with manual weights 0.5 and 2.0 and a
    // fixed oversampling of 16.
    auto source = makeAnalysingProcessor();
    source->setNamesAndWeightsAutomatically = false;
    source->manualChannelWeights = { 0.5, 2.0 };
    source->automaticOversampling = false;
    source->oversamplingExponent = 4;
    juce::MemoryBlock state;
    source->getStateInformation (state);
    const auto preset = source->createStateXml ("other oversampling", false);

    // As hosts do: the layout first, then the preparation for it, while the state arrives; then a
    // preset. From threads of their own during the analysis; the reference takes them on this
    // (the message) thread, where a host's preparation without an analysis is safe.
    const auto reconfigure = [&] (TessaroAudioProcessor& processor, bool fromOtherThreads)
    {
        const auto changeLayout = [&]
        {
            auto layouts = processor.getBusesLayout();
            layouts.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
            layouts.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
            EXPECT_TRUE (processor.setBusesLayout (layouts));
        };
        const auto prepare = [&] { processor.prepareToPlay (96000.0, 256); };
        const auto load = [&] { processor.setStateInformation (state.getData(), static_cast<int> (state.getSize())); };

        if (fromOtherThreads)
        {
            std::thread (changeLayout).join();

            std::atomic<int> done { 0 };
            std::thread preparing (
                [&]
                {
                prepare();
                ++done;
            });
            std::thread loading (
                [&]
                {
                load();
                ++done;
            });

            // The state is applied on the message thread, which this thread runs.
            EXPECT_TRUE (pumpUntil ([&] { return done.load() == 2; }));
            preparing.join();
            loading.join();
        }
        else
        {
            changeLayout();
            prepare();
            load();
        }

        processor.loadStateXml (&preset, 1);
    };

    const auto file = SlowFormat::write (folder.file ("file.slow"), 4.0, -1, 20);

    auto undisturbed = makeAnalysingProcessor();
    addSlowFormat (*undisturbed);
    ASSERT_TRUE (analyse (*undisturbed, file));

    auto processor = makeAnalysingProcessor();
    addSlowFormat (*processor);
    ASSERT_TRUE (processor->startOfflineAnalysis (file));
    ASSERT_TRUE (pumpUntil ([&] { return processor->offlineAnalysisProgress.load() > 0.05; }));
    reconfigure (*processor, true);
    EXPECT_TRUE (processor->offlineAnalysisRunning.load());
    ASSERT_TRUE (pumpUntil ([&] { return ! processor->isOfflineAnalysisBusy(); }));
    ASSERT_TRUE (waitForTruePeakMeter (*processor));

    // The file's result is the undisturbed one.
    EXPECT_TRUE (processor->offlineResultShown.load());
    EXPECT_EQ (processor->getIntegratedLoudness (false), undisturbed->getIntegratedLoudness (false));
    EXPECT_EQ (processor->getMaximumTruePeak (false), undisturbed->getMaximumTruePeak (false));
    EXPECT_EQ (processor->getMaximumSamplePeak(), undisturbed->getMaximumSamplePeak());
    EXPECT_EQ (processor->getMeasuredSamples(), undisturbed->getMeasuredSamples());
    EXPECT_EQ (processor->getLoudnessHistoryData().getNumEntries(),
               undisturbed->getLoudnessHistoryData().getNumEntries());
    EXPECT_EQ (processor->getAnalysedFile().offlineFileChannelWeights,
               undisturbed->getAnalysedFile().offlineFileChannelWeights);

    // Afterwards the engines are as the same changes leave a processor that ran no analysis.
    auto reference = makeAnalysingProcessor();
    const double automaticError = reference->getMaxTruePeakError();
    reconfigure (*reference, false);
    ASSERT_TRUE (pumpUntil ([&] { return reference->getMaxTruePeakError() != automaticError; }));
    ASSERT_TRUE (waitForTruePeakMeter (*reference));

    EXPECT_EQ (processor->getPreparedSampleRate(), 96000.0);
    EXPECT_EQ (processor->getLoudnessMeasurement().getNumChannels(), 1);
    EXPECT_EQ (processor->getMaxTruePeakError(), reference->getMaxTruePeakError());

    // A 1 kHz tone at 96 kHz reads alike live, in 100 ms steps of 9600 samples.
    for (auto* p : { processor.get(), reference.get() })
    {
        ProcessorTest::setPlainValue (*p->pauseParameter, 0.0f);
        p->requestMeasurementReset();
        ProcessorTest::runSine (*p, 1.0, -20.0, 96000.0, 256);
        ASSERT_TRUE (waitForTruePeakMeter (*p));
    }

    // The engine takes new weights with its next block.
    EXPECT_EQ (processor->getLoudnessMeasurement().getChannelWeights(), (std::vector<double> { 0.5 }));
    EXPECT_EQ (reference->getLoudnessMeasurement().getChannelWeights(), (std::vector<double> { 0.5 }));
    EXPECT_EQ (processor->getLoudnessHistoryData().getNumEntries(), 10u);
    EXPECT_EQ (processor->getMomentaryLoudness(), reference->getMomentaryLoudness());
    EXPECT_EQ (processor->getMaximumTruePeak (false), reference->getMaximumTruePeak (false));
    EXPECT_EQ (processor->getMeasuredSamples(), reference->getMeasuredSamples());
}

TEST (OfflineAnalysis, TruePeakOnWorkerThreadsGivesTheSingleThreadedResultBitForBit)
{
    ASSERT_GT (ParallelTruePeakMeter::workersFor (2), 1) << "needs a machine with two cores or more";

    TemporaryFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    // Stereo and 5.1 with a short last block, NaN and infinite samples in 32-bit float files.
    for (const int channels : { 2, 6 })
    {
        SCOPED_TRACE (juce::String (channels) + " channels");
        auto signal = testsignals::levelVaryingPinkNoise (48000.0, channels, 10.037, 11);

        for (int i = 0; i < 24; ++i)
            signal.audio.setSample (i % channels, (i * 39317 + 1234) % signal.getNumSamples(),
                                    i % 3 == 0 ? nan : (i % 3 == 1 ? infinity : -infinity));

        const auto file = writeAudioFile (folder.file ("nonfinite.wav"), signal, 32);

        struct Result
        {
            std::vector<std::vector<juce::uint64>> entries;
            double maximumTruePeak;
            double maximumSamplePeak;
            float integrated;
            juce::int64 measured;
        };

        std::vector<Result> results;

        for (const int workers : { 0, -1 })
        {
            ParallelTruePeakMeter::limitWorkers (workers);
            auto processor = makeAnalysingProcessor();
            ASSERT_TRUE (processor->measureTruePeak.load());
            ASSERT_TRUE (analyse (*processor, file));
            ASSERT_TRUE (processor->offlineResultShown.load());

            Result result { {}, processor->getMaximumTruePeak (false), processor->getMaximumSamplePeak(),
                            processor->getIntegratedLoudness (false), processor->getMeasuredSamples() };
            const auto& history = processor->getLoudnessHistoryData();

            for (size_t i = 0; i < history.getNumEntries(); ++i)
                result.entries.push_back (entryBits (history.getEntry (i)));

            results.push_back (std::move (result));
        }

        ParallelTruePeakMeter::limitWorkers (-1);

        const auto& single = results[0];
        const auto& parallel = results[1];
        EXPECT_EQ (single.entries.size(), 100u);
        EXPECT_TRUE (parallel.entries == single.entries);
        EXPECT_EQ (parallel.maximumTruePeak, single.maximumTruePeak);
        EXPECT_EQ (parallel.maximumSamplePeak, single.maximumSamplePeak);
        EXPECT_EQ (parallel.integrated, single.integrated);
        EXPECT_EQ (parallel.measured, signal.getNumSamples());
        EXPECT_LT (single.maximumTruePeak, 6.0); // no infinite sample won
    }
}

TEST (OfflineAnalysis, AFileStartsFromSilenceWhateverTheMeterHeardLive)
{
    // The true-peak filters follow the live audio, but a file starts from silence: measured on the
    // analysis's own thread (no workers, as on a single core), its first samples must not carry
    // the ring-out of the loud tone the meter heard just before.
    TemporaryFolder folder;
    const auto file = writeAudioFile (folder.file ("quiet.wav"), testsignals::sine (1000.0, -40.0, 48000.0, 2, 1.0), 32);
    ParallelTruePeakMeter::limitWorkers (0);
    std::vector<double> truePeaks;

    for (const bool liveBefore : { false, true })
    {
        SCOPED_TRACE (liveBefore);
        auto processor = makeAnalysingProcessor();

        if (liveBefore)
            ProcessorTest::runSine (*processor, 0.5, 0.0, 48000.0, 512, 12000.0);

        ASSERT_TRUE (analyse (*processor, file));
        truePeaks.push_back (processor->getMaximumTruePeak (false));
    }

    ParallelTruePeakMeter::limitWorkers (-1);
    EXPECT_EQ (truePeaks[1], truePeaks[0]);
    EXPECT_LT (truePeaks[0], -39.0);
}

TEST (OfflineAnalysis, ACancelledParallelAnalysisLeavesNoThreadAndTheMeterLive)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();
    addSlowFormat (*processor);
    ASSERT_TRUE (processor->measureTruePeak.load());
    const auto threadsBefore = threadsRunning();

    ASSERT_TRUE (processor->startOfflineAnalysis (SlowFormat::write (folder.file ("long.slow"), 60.0, -1, 2)));
    ASSERT_TRUE (pumpUntil ([&] { return processor->offlineAnalysisProgress.load() > 0.05; }));
    EXPECT_GT (threadsRunning(), threadsBefore + 1); // the analysis and its true-peak workers

    processor->cancelOfflineAnalysis();
    ASSERT_TRUE (pumpUntil ([&] { return ! processor->isOfflineAnalysisBusy(); }));
    ASSERT_TRUE (waitForTruePeakMeter (*processor));
    // Every worker has gone (the meter's creator thread may come and go meanwhile).
    EXPECT_TRUE (pumpUntil ([&] { return threadsRunning() <= threadsBefore; }));

    // Live measuring goes on once unpaused: a louder sine than the file's raises the true peak.
    processor->pauseParameter->setValueNotifyingHost (0.0f);
    ProcessorTest::runSine (*processor, 1.0, -10.0);
    EXPECT_NEAR (processor->getMaximumTruePeak (false), -10.0, 0.6);
}
