/*
 * Drives WavRecorder through real files: a format is set, a recording is begun, blocks are
 * written, and the recording is ended, cancelled or overtaken by the next start. The result is
 * then judged from disk, by reading the WAV back, comparing the text that lay there before, or
 * counting files to catch a leftover temporary one. In each test the scratch folder is declared
 * before the recorder, so it is destroyed after it and is not deleted under a live recorder. The
 * last two tests check the audio thread's side: no allocation in writeBlock, and whole blocks
 * while recordings change over.
 */
#include "standalone/WavRecorder.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A folder of its own for each test, removed afterwards. */
struct ScratchFolder
{
    ScratchFolder()
    {
        // The random name keeps test processes that run at the same time out of each other's
        // folders, which matters because the destructor deletes the whole tree.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orvelon-recorder-" + juce::Uuid().toString());
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    /** Every file in the folder, hidden ones included (temporary files must be gone). */
    int countFiles() const { return static_cast<int> (folder.findChildFiles (juce::File::findFiles, false).size()); }

    // The file counts look at this level only and skip directories, so a folder named like a
    // recording, and what lies in it, does not count.
    juce::File folder;
};

/** A block whose sample i of channel c is a distinct value below full scale. */
juce::AudioBuffer<float> makeBlock (int numChannels, int numSamples, int firstSample)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);

    // Channel c runs at c + 1 times the base frequency, so swapped channels would show. The phase
    // depends on firstSample + i: sample 0 of a block made with firstSample 512 equals sample 512
    // of one long block, which lets consecutive blocks form one unbroken wave.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (
                c, i, 0.9f * std::sin (0.01f * static_cast<float> (firstSample + i) * static_cast<float> (c + 1)));

    return block;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the true has the stream deleted when no reader can be
    // made. Without a valid WAV header the result is null, so callers assert on it before use.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::FileInputStream (file), true));
}

const juce::String keptText { "an earlier take" };
} // namespace

TEST (WavRecorder, RecordedBlocksReadBackAs24BitWavWithinQuantisation)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("take.wav");
    constexpr int channels = 3;
    // Uneven on purpose: a single sample, an odd length and a large block between ordinary ones,
    // 5150 samples in all. A lost or repeated piece at a block boundary shifts what follows and
    // fails the comparison.
    const int blockSizes[] = { 512, 1, 441, 4096, 100 };
    juce::AudioBuffer<float> expected (channels, 0);

    {
        WavRecorder recorder;
        recorder.setFormat (44100.0, channels);
        ASSERT_TRUE (recorder.beginRecording (target));
        EXPECT_TRUE (recorder.isActive());

        int written = 0;

        for (const int size : blockSizes)
        {
            const auto block = makeBlock (channels, size, written);
            recorder.writeBlock (block);
            // The true keeps the samples gathered so far while the buffer grows; without it only
            // the newest block would be sure to hold its expected values.
            expected.setSize (channels, written + size, true);

            for (int c = 0; c < channels; ++c)
                expected.copyFrom (c, written, block, c, 0, size);

            written += size;
        }

        recorder.endRecording();
        EXPECT_FALSE (recorder.isActive());
    }

    const auto reader = openWav (target);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, static_cast<unsigned int> (channels));
    EXPECT_EQ (reader->sampleRate, 44100.0);
    // Fatal on a mismatch, since the sample loop below indexes both buffers by this one length.
    ASSERT_EQ (reader->lengthInSamples, expected.getNumSamples());

    juce::AudioBuffer<float> read (channels, expected.getNumSamples());
    ASSERT_TRUE (reader->read (&read, 0, read.getNumSamples(), 0, true, true));

    // 24-bit quantisation: less than one step of 2^-23 away.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < read.getNumSamples(); ++i)
            ASSERT_NEAR (read.getSample (c, i), expected.getSample (c, i), 1.0 / 8388608.0) << c << " " << i;

    EXPECT_EQ (scratch.countFiles(), 1);
}

// Covers starts refused because of the format. The target must keep its text not only after the
// refusal but also after a block and an end that follow it, as a caller that ignores the result
// would send them.
TEST (WavRecorder, AnExistingFileSurvivesAFailedStart)
{
    struct Case
    {
        const char* name;
        // When false, setFormat is not called at all and the rate and channel count of the row are
        // unused.
        bool setFormat;
        double sampleRate;
        int channels;
    };

    const Case cases[] = {
        { "no format set yet", false, 0.0, 2 },
        { "sample rate 0", true, 0.0, 2 },
        { "no channels", true, 48000.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder scratch;
        const auto target = scratch.folder.getChildFile ("take.wav");
        ASSERT_TRUE (target.replaceWithText (keptText));

        WavRecorder recorder;

        if (c.setFormat)
            recorder.setFormat (c.sampleRate, c.channels);

        EXPECT_FALSE (recorder.beginRecording (target));
        EXPECT_FALSE (recorder.isActive());
        recorder.writeBlock (makeBlock (2, 512, 0));
        recorder.endRecording();

        EXPECT_EQ (target.loadFileAsString(), keptText);
        EXPECT_EQ (scratch.countFiles(), 1);
    }
}

// The parent folder is checked as well as the result, so a start that quietly created the folder
// before failing would be noticed.
TEST (WavRecorder, AStartInAMissingFolderFailsAndCreatesNothing)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("missing").getChildFile ("take.wav");

    WavRecorder recorder;
    recorder.setFormat (48000.0, 2);
    EXPECT_FALSE (recorder.beginRecording (target));
    EXPECT_FALSE (recorder.isActive());
    EXPECT_FALSE (target.getParentDirectory().exists());
}

TEST (WavRecorder, ARecordingThatCannotBeMovedIntoPlaceIsReportedAndLeavesTheTarget)
{
    // A folder where the file should go: the finished recording cannot replace it.
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("take.wav");
    ASSERT_TRUE (target.createDirectory());
    // A plain delete can remove an empty folder but not one with an entry, so this file keeps the
    // target in the way. It also gives content to compare afterwards.
    ASSERT_TRUE (target.getChildFile ("inside.txt").replaceWithText (keptText));

    WavRecorder recorder;
    recorder.setFormat (48000.0, 2);
    // The start succeeds even though the target is a folder; the obstacle is reported only by
    // endRecording, whose result therefore matters to callers.
    ASSERT_TRUE (recorder.beginRecording (target));
    recorder.writeBlock (makeBlock (2, 480, 0));
    EXPECT_FALSE (recorder.endRecording());

    EXPECT_FALSE (recorder.isActive());
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (target.getChildFile ("inside.txt").loadFileAsString(), keptText);
    EXPECT_EQ (scratch.countFiles(), 0);   // no temporary file left beside it
    EXPECT_TRUE (recorder.endRecording()); // nothing left to end
}

TEST (WavRecorder, AnExistingFileSurvivesACancelledRecordingAndIsReplacedByAFinishedOne)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("take.wav");
    ASSERT_TRUE (target.replaceWithText (keptText));

    WavRecorder recorder;
    recorder.setFormat (48000.0, 2);

    ASSERT_TRUE (recorder.beginRecording (target));
    recorder.writeBlock (makeBlock (2, 4800, 0));
    // While recording, the target still holds the earlier take.
    EXPECT_EQ (target.loadFileAsString(), keptText);
    recorder.cancelRecording();

    EXPECT_FALSE (recorder.isActive());
    EXPECT_EQ (target.loadFileAsString(), keptText);
    EXPECT_EQ (scratch.countFiles(), 1);

    // The same recorder starts again without another setFormat, so the format has to outlast a
    // cancelled recording.
    ASSERT_TRUE (recorder.beginRecording (target));
    recorder.writeBlock (makeBlock (2, 4800, 0));
    EXPECT_TRUE (recorder.endRecording());

    const auto reader = openWav (target);
    ASSERT_NE (reader, nullptr);
    // 4800 and not 9600: nothing of the cancelled recording is carried into the next one.
    EXPECT_EQ (reader->lengthInSamples, 4800);
    EXPECT_EQ (scratch.countFiles(), 1);
}

TEST (WavRecorder, ASecondStartCompletesTheFirstFileAndLateBlocksAreIgnored)
{
    ScratchFolder scratch;
    const auto first = scratch.folder.getChildFile ("first.wav");
    const auto second = scratch.folder.getChildFile ("second.wav");

    WavRecorder recorder;
    recorder.setFormat (48000.0, 2);
    ASSERT_TRUE (recorder.beginRecording (first));
    recorder.writeBlock (makeBlock (2, 1000, 0));

    // A new format applies to the next recording only.
    recorder.setFormat (96000.0, 1);
    // Still belongs to the first recording, with its two channels at 48000 Hz, and brings that
    // file to 1000 + 1000 = 2000 samples.
    recorder.writeBlock (makeBlock (2, 1000, 1000));

    // No endRecording comes before this: the start itself has to finish first.wav, which is read
    // back complete below.
    ASSERT_TRUE (recorder.beginRecording (second));
    recorder.writeBlock (makeBlock (2, 300, 0));
    recorder.endRecording();
    // Comes after the end, so second.wav must stay at 300 samples rather than grow to 600.
    recorder.writeBlock (makeBlock (2, 300, 300));
    EXPECT_FALSE (recorder.isActive());

    const auto firstReader = openWav (first);
    ASSERT_NE (firstReader, nullptr);
    EXPECT_EQ (firstReader->lengthInSamples, 2000);
    EXPECT_EQ (firstReader->numChannels, 2u);
    EXPECT_EQ (firstReader->sampleRate, 48000.0);

    const auto secondReader = openWav (second);
    ASSERT_NE (secondReader, nullptr);
    EXPECT_EQ (secondReader->lengthInSamples, 300);
    EXPECT_EQ (secondReader->numChannels, 1u);
    EXPECT_EQ (secondReader->sampleRate, 96000.0);
}

// The 500-sample mono block cannot fill two channels and is dropped whole, not padded with
// silence. The four-channel block is kept with its first two channels, so the length is 700 and
// not 1200.
TEST (WavRecorder, BlocksWithTooFewChannelsAreDroppedAndExtraChannelsIgnored)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("take.wav");

    WavRecorder recorder;
    recorder.setFormat (48000.0, 2);
    ASSERT_TRUE (recorder.beginRecording (target));
    recorder.writeBlock (makeBlock (1, 500, 0));
    recorder.writeBlock (makeBlock (4, 700, 0));
    recorder.endRecording();

    const auto reader = openWav (target);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 700);
    EXPECT_EQ (reader->numChannels, 2u);
}

TEST (WavRecorder, WritingABlockDoesNotAllocate)
{
    ScratchFolder scratch;
    WavRecorder recorder;
    recorder.setFormat (48000.0, 2);
    ASSERT_TRUE (recorder.beginRecording (scratch.folder.getChildFile ("take.wav")));
    // Built before the counter starts, because creating the buffer allocates; the same goes for
    // beginRecording above.
    const auto block = makeBlock (2, 512, 0);

    // Counts on this thread only, so work the recorder may hand to another thread is not held
    // against writeBlock.
    ScopedAllocationCounter allocations;

    for (int i = 0; i < 20; ++i)
        recorder.writeBlock (block);

    EXPECT_EQ (allocations.count(), 0u);
}

TEST (WavRecorder, BlocksFromAnAudioThreadWhileRecordingsStartAndEndLeaveWholeFiles)
{
    ScratchFolder scratch;
    WavRecorder recorder;
    recorder.setFormat (48000.0, 2);

    // Every block carries 0.25 on the left and -0.5 on the right, so a file holds only whole
    // blocks if it holds nothing else.
    juce::AudioBuffer<float> block (2, 64);
    // Both values lie exactly on the 24-bit grid, at 2097152 and -4194304 steps of 2^-23, so the
    // samples read back can be compared as nearly equal floats.
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.25f, 64);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), -0.5f, 64);

    std::atomic<bool> stop { false };
    std::thread audio (
        [&]
        {
        while (! stop.load())
        {
            recorder.writeBlock (block);
            std::this_thread::yield();
        }
    });

    constexpr int takes = 10;

    for (int i = 0; i < takes; ++i)
    {
        ASSERT_TRUE (recorder.beginRecording (scratch.folder.getChildFile ("take" + juce::String (i) + ".wav")));
        // Offers the audio thread a turn but promises none, so a take may end up with no blocks at
        // all.
        std::this_thread::yield();
    }

    // Ends the last take while the audio thread is still writing, so this end is exercised under
    // contention too, not just the changeovers between takes.
    recorder.endRecording();
    stop.store (true);
    audio.join();

    for (int i = 0; i < takes; ++i)
    {
        SCOPED_TRACE (i);
        const auto reader = openWav (scratch.folder.getChildFile ("take" + juce::String (i) + ".wav"));
        ASSERT_NE (reader, nullptr);
        // A remainder would mean that a block was cut at a changeover; the blocks are 64 samples
        // long.
        ASSERT_EQ (reader->lengthInSamples % 64, 0);

        const auto length = static_cast<int> (reader->lengthInSamples);
        // An empty take is valid here. The buffer then still has one sample, and the loop below
        // does not run.
        juce::AudioBuffer<float> read (2, std::max (length, 1));
        ASSERT_TRUE (reader->read (&read, 0, length, 0, true, true));

        for (int s = 0; s < length; ++s)
        {
            ASSERT_FLOAT_EQ (read.getSample (0, s), 0.25f);
            ASSERT_FLOAT_EQ (read.getSample (1, s), -0.5f);
        }
    }

    // One file per take, with no temporary file left by any changeover.
    EXPECT_EQ (scratch.countFiles(), takes);
}
