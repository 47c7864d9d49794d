#pragma once

#include "processor/ProcessorTestSupport.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

/** Helpers of the offline-analysis tests: audio files written with JUCE's writers, a processor
    that analyses them with the message loop running, and a test format whose reader is slow (or
    fails) on purpose. */
namespace OfflineTest
{
/** A folder of its own below the temporary folder, deleted with the object. Its name is unique
    across processes: ctest runs tests side by side, and a name that was merely free when asked
    for can be taken by another process, which then writes into the folder or deletes it. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvelon-offline-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

/** A writer format of JUCE's by file extension: wav, aiff, flac or ogg. */
inline std::unique_ptr<juce::AudioFormat> formatFor (const juce::String& extension)
{
    if (extension == "wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (extension == "aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    if (extension == "flac")
        return std::make_unique<juce::FlacAudioFormat>();
    if (extension == "ogg")
        return std::make_unique<juce::OggVorbisAudioFormat>();
    return {};
}

/** Writes the audio into the file with the format its extension names (24 bit for the
    uncompressed formats and FLAC, the best Vorbis quality). Returns the file. */
inline juce::File writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                                  int bitsPerSample = 24)
{
    file.deleteFile();
    auto format = formatFor (file.getFileExtension().substring (1));

    if (format == nullptr)
        return file;

    const int quality = format->getQualityOptions().size() > 0 ? format->getQualityOptions().size() - 1 : 0;
    const int bits = dynamic_cast<juce::OggVorbisAudioFormat*> (format.get()) != nullptr ? 16 : bitsPerSample;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bits, {}, quality));

    if (writer != nullptr)
    {
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    return file;
}

inline juce::File writeAudioFile (const juce::File& file, const testsignals::Signal& signal, int bitsPerSample = 24)
{
    return writeAudioFile (file, signal.audio, signal.sampleRate, bitsPerSample);
}

using MessageLoop::pumpUntil;

/** Waits for the true-peak meter's filters of the latest configuration (an analysis builds the
    host's again at its end). */
inline bool waitForTruePeakMeter (TessaroAudioProcessor& processor)
{
    return processor.getTruePeakMeter().waitUntilReady (20000);
}

/** A stereo processor as the 2ch build makes it, prepared for 48 kHz and 512-sample blocks, its
    formats registered. */
inline std::unique_ptr<TessaroAudioProcessor>
makeAnalysingProcessor (const ProcessorTest::Build& build = ProcessorTest::twoChannels)
{
    auto processor = ProcessorTest::makeProcessor (build);
    processor->prepareToPlay (48000.0, 512);
    processor->registerAudioFormats();
    waitForTruePeakMeter (*processor);
    return processor;
}

/** Starts the analysis of the file and waits until its thread has ended. False when it did not
    start or did not end in time. */
inline bool analyse (TessaroAudioProcessor& processor, const juce::File& file, int timeoutMs = 60000)
{
    if (! processor.startOfflineAnalysis (file))
        return false;

    return pumpUntil ([&] { return ! processor.isOfflineAnalysisBusy(); }, timeoutMs)
           && waitForTruePeakMeter (processor);
}

/** The audio a registered reader gives for the file, as the analysis reads it. */
inline testsignals::Signal decode (TessaroAudioProcessor& processor, const juce::File& file)
{
    testsignals::Signal signal;
    std::unique_ptr<juce::AudioFormatReader> reader (processor.getAudioFormatManager()->createReaderFor (file));

    if (reader == nullptr)
        return signal;

    signal.sampleRate = reader->sampleRate;
    signal.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&signal.audio, 0, signal.audio.getNumSamples(), 0, true, true);
    return signal;
}

//==============================================================================
/** What JUCE asks of every format, for the test formats that only read. */
class ReadOnlyTestFormat : public juce::AudioFormat
{
public:
    using juce::AudioFormat::AudioFormat;

    juce::Array<int> getPossibleSampleRates() override { return { 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    using juce::AudioFormat::createWriterFor;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};

/** Files with the extension ".slow": the text "seconds failAtBlock sleepMs" describes a stereo
    48 kHz 1 kHz sine at -20 dBFS of that length whose reader sleeps sleepMs per read and fails the
    read of block failAtBlock (-1: never). Counts the reads running at once over all readers. */
class SlowFormat : public ReadOnlyTestFormat
{
public:
    SlowFormat() : ReadOnlyTestFormat ("Slow test file", ".slow") {}

    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override
    {
        std::unique_ptr<juce::InputStream> stream (source);
        const auto words = juce::StringArray::fromTokens (stream->readEntireStreamAsString(), false);

        if (words.size() != 3)
        {
            if (! deleteStreamIfOpeningFails)
                stream.release();
            return nullptr;
        }

        return new Reader (stream.release(), words[0].getDoubleValue(), words[1].getIntValue(), words[2].getIntValue());
    }

    static juce::File write (const juce::File& file, double seconds, int failAtBlock, int sleepMs)
    {
        file.replaceWithText (juce::String (seconds) + " " + juce::String (failAtBlock) + " " + juce::String (sleepMs));
        return file;
    }

    static std::atomic<int>& readsRunning()
    {
        static std::atomic<int> count { 0 };
        return count;
    }

    static std::atomic<int>& mostReadsRunning()
    {
        static std::atomic<int> count { 0 };
        return count;
    }

private:
    class Reader : public juce::AudioFormatReader
    {
    public:
        Reader (juce::InputStream* stream, double seconds, int failBlock, int sleep)
            : juce::AudioFormatReader (stream, "Slow test file"), failAtBlock (failBlock), sleepMs (sleep)
        {
            sampleRate = 48000.0;
            numChannels = 2;
            bitsPerSample = 32;
            usesFloatingPointData = true;
            lengthInSamples = static_cast<juce::int64> (seconds * sampleRate);
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            const int running = ++readsRunning();
            auto& most = mostReadsRunning();

            for (int seen = most.load(); running > seen && ! most.compare_exchange_weak (seen, running);)
            {
            }

            juce::Thread::sleep (sleepMs);
            const bool fail = failAtBlock >= 0 && startSampleInFile >= static_cast<juce::int64> (failAtBlock) * 4800;

            for (int channel = 0; channel < numDestChannels; ++channel)
            {
                if (destChannels[channel] == nullptr)
                    continue;

                auto* out = reinterpret_cast<float*> (destChannels[channel]) + startOffsetInDestBuffer;

                for (int i = 0; i < numSamples; ++i)
                    out[i] = 0.1f
                             * static_cast<float> (std::sin (2.0 * ProcessorTest::pi * 1000.0
                                                             * static_cast<double> (startSampleInFile + i) / 48000.0));
            }

            --readsRunning();
            return ! fail;
        }

    private:
        int failAtBlock;
        int sleepMs;
    };
};

/** Registers the slow test format in the processor's registry (after the five real ones). */
inline void addSlowFormat (TessaroAudioProcessor& processor)
{
    processor.getAudioFormatManager()->registerFormat (new SlowFormat(), false);
}
} // namespace OfflineTest
