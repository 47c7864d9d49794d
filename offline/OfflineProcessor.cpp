#include "offline/OfflineProcessor.h"

#include "engine/ParallelTruePeakMeter.h"
#include "processor/AutomaticChannelWeights.h"
#include "processor/TessaroAudioProcessor.h"

#include <FLAC/stream_decoder.h>

#include <cmath>

namespace
{
// Longest wait for the true-peak meter's filters before the file is measured without them.
constexpr int truePeakReadyTimeoutMs = 5000;

/** WAV and AIFF readers fill samples missing from a cut-off file with silence; mapping the file
    shows how many of the announced samples are really there. */
bool holdsAllAnnouncedSamples (juce::AudioFormatManager& formats, const juce::File& file,
                               const juce::AudioFormatReader& reader)
{
    for (auto* format : formats)
    {
        if (format->getFormatName() != reader.getFormatName() || ! format->canHandleFile (file))
            continue;

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file));

        if (mapped == nullptr)
            return true; // a compressed format, checked elsewhere

        if (! mapped->mapEntireFile())
            return false;

        return mapped->getMappedSection().getEnd() >= reader.lengthInSamples;
    }

    return true;
}

/** What AudioFormatManager::createReaderFor (file) does (the first format that takes the file's
    name and opens it), but the reader reads through a large buffer: JUCE's WAV and AIFF readers
    ask their stream for a few kilobytes at a time, and a file stream turns each request into a
    system call. */
juce::AudioFormatReader* createBufferedReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    constexpr int bufferBytes = 1 << 18;

    for (auto* format : formats)
        if (format->canHandleFile (file))
            if (auto in = file.createInputStream())
                if (auto* reader = format->createReaderFor (new juce::BufferedInputStream (in.release(), bufferBytes, true),
                                                            true))
                    return reader;

    return nullptr;
}

/** The FLAC reader, too, fills what a cut-off file lacks with silence. libFLAC's seek to the
    last announced sample fails when the file ends before it. */
bool flacReachesItsLastSample (const juce::File& file, juce::int64 lengthInSamples)
{
    auto* decoder = FLAC__stream_decoder_new();

    if (decoder == nullptr)
        return false;

    const auto ignoreWrite = [] (const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*)
    { return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE; };
    const auto ignoreError = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

    bool reaches = false;

    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), ignoreWrite, nullptr, ignoreError,
                                        nullptr)
        == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        reaches = FLAC__stream_decoder_process_until_end_of_metadata (decoder)
                  && FLAC__stream_decoder_seek_absolute (decoder, static_cast<FLAC__uint64> (lengthInSamples - 1));
        FLAC__stream_decoder_finish (decoder);
    }

    FLAC__stream_decoder_delete (decoder);
    return reaches;
}
} // namespace

//==============================================================================
OfflineProcessor::OfflineProcessor (TessaroAudioProcessor& owner)
    : juce::Thread ("OfflineProcessor"),
      processor (owner),
      savedTimeCaptionMode (owner.timeCaptionMode.load (std::memory_order_relaxed))
{
}

OfflineProcessor::~OfflineProcessor()
{
    shuttingDown.store (true);
    cancelPendingUpdate();
    stopThread (stopTimeoutMs);
}

std::unique_ptr<juce::AudioFormatReader> OfflineProcessor::openReader (juce::AudioFormatManager& formats,
                                                                       const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (createBufferedReader (formats, file));

    if (reader == nullptr)
        return {};

    const auto channels = static_cast<int> (reader->numChannels);
    const double rate = reader->sampleRate;

    // The rate test also refuses NaN, which fails every comparison.
    const bool plausible = channels >= 1 && channels <= maximumChannels && rate >= minimumSampleRate
                           && rate <= maximumSampleRate && reader->lengthInSamples > 0;

    if (! plausible || ! holdsAllAnnouncedSamples (formats, file, *reader))
        return {};

    if (dynamic_cast<juce::FlacAudioFormat*> (formats.findFormatForFileExtension (file.getFileExtension())) != nullptr
        && reader->getFormatName() == juce::FlacAudioFormat().getFormatName()
        && ! flacReachesItsLastSample (file, reader->lengthInSamples))
        return {};

    return reader;
}

bool OfflineProcessor::startOfflineAnalysis (const juce::File& fileToAnalyse)
{
    if (isBusy())
        return false;

    processor.offlineAnalysisProgress.store (0.0);
    enginesUsed.store (false);

    // The settings belong to the message thread; the analysis works on this copy.
    auto& p = processor;
    job.file = fileToAnalyse;
    job.formats = p.getAudioFormatManager();
    job.hostWeights = p.channelWeightsInForce();
    job.timeRange = p.loudnessHistoryTimeRange;
    job.automaticNames = p.setNamesAndWeightsAutomatically;
    job.channelNames = p.channelNames;
    job.automaticOversampling = p.automaticOversampling;
    job.oversamplingExponent = p.oversamplingExponent;
    job.integratedMeasurementMethod = p.integratedMeasurementMethod;

    setReadErrorText ({});
    return startThread();
}

void OfflineProcessor::cancel()
{
    signalThreadShouldExit();
}

bool OfflineProcessor::isBusy() const
{
    return isThreadRunning();
}

juce::String OfflineProcessor::getReadErrorText() const
{
    const juce::ScopedLock lock (readErrorLock);
    return readErrorText;
}

void OfflineProcessor::setReadErrorText (const juce::String& text)
{
    const juce::ScopedLock lock (readErrorLock);
    readErrorText = text;
}

void OfflineProcessor::handleAsyncUpdate()
{
    if (! shuttingDown.load())
        processor.handBackEnginesAfterAnalysis();
}

//==============================================================================
juce::String OfflineProcessor::layoutTextFromNames (const juce::StringArray& names)
{
    juce::String text;

    for (const auto& name : names)
        text << "'" << name << "' ";

    // Everything from the first empty name on is cut.
    for (auto previous = juce::String(); previous != text;)
    {
        previous = text;
        const int emptyName = text.lastIndexOf (" ''");

        if (emptyName >= 0)
            text = text.substring (0, emptyName);
    }

    return text.trim();
}

OfflineProcessor::ChannelSetup OfflineProcessor::automaticChannelSetup (const juce::AudioChannelSet& layout,
                                                                        int numChannels)
{
    ChannelSetup setup;

    if (layout.size() == 0)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            setup.layoutText << (channel > 0 ? " '" : "'") << LoudnessMeasurement::defaultChannelName (channel) << "'";
            setup.weights.push_back (LoudnessMeasurement::defaultChannelWeight (channel));
        }

        return setup;
    }

    // The same weights as a live bus of this layout.
    for (const auto type : layout.getChannelTypes())
        setup.weights.push_back (AutomaticChannelWeights::weightFor (type));

    setup.layoutText = layout.getSpeakerArrangementAsString() + " (" + layout.getDescription() + ")";
    return setup;
}

//==============================================================================
void OfflineProcessor::run()
{
    // Opened and checked before anything is reset: a file that cannot be measured leaves the
    // live result as it was.
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (job.formats != nullptr)
        reader = openReader (*job.formats, job.file);

    if (reader == nullptr)
    {
        setReadErrorText ("Can't read the file " + job.file.getFileName() + ".");
        finish();
        return;
    }

    // The engines are ours only once no live block is inside them any more; a cancel during the
    // wait leaves them untouched.
    if (! processor.waitUntilEnginesAreFree ([this] { return threadShouldExit(); }) || threadShouldExit())
    {
        finish();
        return;
    }

    enginesUsed.store (true);
    processor.resetMeasurement();

    if (processor.pauseParameter != nullptr)
        processor.setParameterValue (*processor.pauseParameter, 0.0f, TessaroAudioProcessor::CallingThread::audio);

    processor.historyAutoScroll.store (true);
    processor.historyTimeOffset.store (-static_cast<float> (job.timeRange));

    if (! processor.offlineResultShown.load())
        savedTimeCaptionMode.store (processor.timeCaptionMode.load());

    processor.timeCaptionMode.store (1);

    end (measure (*reader));
}

void OfflineProcessor::finish()
{
    // The processor hands the engines back to the host on the message thread.
    if (shuttingDown.load())
        processor.offlineAnalysisRunning.store (false);
    else
        triggerAsyncUpdate();
}

OfflineProcessor::Ending OfflineProcessor::measure (juce::AudioFormatReader& reader)
{
    auto& loudness = processor.loudnessMeasurement;
    auto& truePeak = processor.truePeakMeter;
    auto& history = processor.loudnessHistoryData;

    const auto channels = static_cast<int> (reader.numChannels);
    const double rate = reader.sampleRate;

    ChannelSetup setup;

    if (job.automaticNames)
        setup = automaticChannelSetup (reader.getChannelLayout(), channels);
    else
    {
        setup.weights = job.hostWeights;
        setup.layoutText = layoutTextFromNames (job.channelNames);
    }

    // One weight per channel of the file, as the engine pads them (by position).
    setup.weights = LoudnessMeasurement::weightsInForce (setup.weights, channels);

    loudness.setChannelWeights (setup.weights);

    // 100 ms of the file; the rate limits keep it at 800 samples or more.
    const int blockLength = static_cast<int> (rate / 10.0);
    loudness.prepare (channels, blockLength, rate);

    const int exponent =
        job.automaticOversampling
            ? TruePeakMeter::oversamplingExponentFor (rate, TruePeakMeter::automaticOversamplingMaximumError)
            : job.oversamplingExponent;
    // The file starts here: silence before it is true, not the live audio the meter heard last.
    truePeak.startFromSilence();
    truePeak.prepare (exponent, channels, blockLength, rate);

    // The meter builds its filters on a thread of its own and measures nothing until they are
    // ready; waiting for them (rather than for a fixed time) keeps the file's first block.
    for (int waited = 0; ! truePeak.isReady() && waited < truePeakReadyTimeoutMs; waited += 10)
    {
        if (threadShouldExit())
            return Ending::cancelled;

        truePeak.waitUntilReady (10);
    }

    TessaroAudioProcessor::AnalysedFile analysed;
    analysed.offlineFile = job.file;
    analysed.offlineFileSampleRate = rate;
    analysed.offlineFileNumChannels = channels;
    analysed.offlineFileChannelWeights = setup.weights;
    analysed.offlineFileChannelNames = setup.layoutText;
    analysed.offlineFileIntegratedMeasurementMethod = job.integratedMeasurementMethod;
    analysed.offlineFileOversamplingExponent = exponent;
    processor.setAnalysedFile (analysed);

    // The entries carry the file's time, not the host's.
    filePosition = {};
    history.setPositionInfo (&filePosition);

    const juce::int64 length = reader.lengthInSamples;
    const float gain = processor.getGainAtReset();

    // Fills the block from `position` on and applies the gain; false when the file cannot be read.
    const auto readBlock = [&reader, gain] (juce::AudioBuffer<float>& block, juce::int64 position)
    {
        if (! reader.read (&block, 0, block.getNumSamples(), position, true, true))
            return false;

        if (gain != 1.0f)
            block.applyGain (gain);

        return true;
    };

    const auto blockLengthAt = [length, blockLength] (juce::int64 position)
    { return static_cast<int> (juce::jmin (static_cast<juce::int64> (blockLength), length - position)); };

    // Counts a measured block that ends at `position`.
    const auto measured = [this, &history, length, rate] (int numSamples, juce::int64 position)
    {
        const auto total = processor.measuredSamples.fetch_add (numSamples) + numSamples;
        history.setMeasurementDuration (static_cast<float> (static_cast<double> (total) / rate));
        processor.offlineAnalysisProgress.store (static_cast<double> (position) / static_cast<double> (length));
    };

    // Every sample is measured: the whole 100 ms blocks and then the rest, all alike.
    if (! processor.measureTruePeak.load())
    {
        juce::AudioBuffer<float> buffer (channels, blockLength);

        for (juce::int64 position = 0; position < length;)
        {
            if (threadShouldExit())
                return Ending::cancelled;

            const int numSamples = blockLengthAt (position);
            buffer.setSize (channels, numSamples, false, false, true);

            if (! readBlock (buffer, position))
                return Ending::readFailed;

            filePosition.timeInSeconds = static_cast<double> (position + numSamples) / rate;
            loudness.process (buffer);
            position += numSamples;
            measured (numSamples, position);
        }

        return Ending::finished;
    }

    // With true peak, its oversampling runs on worker threads, a piece of the block each, while this
    // thread reads the next blocks and runs the loudness engine; the meter still measures every
    // block here, in order, so the result is the same as on one thread. The workers are joined
    // when `parallel` goes, before the analysis ends in any way.
    ParallelTruePeakMeter parallel (truePeak, channels, blockLength, exponent, ParallelTruePeakMeter::workersFor (channels));
    juce::int64 readPosition = 0;
    bool readFailed = false;

    for (juce::int64 position = 0; position < length;)
    {
        if (threadShouldExit())
            return Ending::cancelled;

        // A read error stops the reading; the blocks before it are measured, as on one thread.
        while (! readFailed && readPosition < length)
        {
            const int numSamples = blockLengthAt (readPosition);
            auto* block = parallel.blockToFill (numSamples);

            if (block == nullptr)
                break;

            readFailed = ! readBlock (*block, readPosition);

            if (readFailed)
                break;

            parallel.submit();
            readPosition += numSamples;
        }

        if (! parallel.hasSubmittedBlock())
            return Ending::readFailed;

        const auto& block = parallel.oldestBlock();
        const int numSamples = block.getNumSamples();
        filePosition.timeInSeconds = static_cast<double> (position + numSamples) / rate;
        loudness.process (block);
        parallel.measureOldest();
        position += numSamples;
        measured (numSamples, position);
    }

    return Ending::finished;
}

void OfflineProcessor::end (Ending ending)
{
    auto& p = processor;

    if (! shuttingDown.load())
    {
        if (ending != Ending::finished)
            p.timeCaptionMode.store (savedTimeCaptionMode.load());

        p.loudnessHistoryData.setPositionInfo (&p.positionInfo);

        // Paused, so live audio does not overwrite what was measured.
        if (p.pauseParameter != nullptr)
            p.setParameterValue (*p.pauseParameter, 1.0f, TessaroAudioProcessor::CallingThread::audio);

        if (ending == Ending::finished)
            p.offlineResultShown.store (true);
        else if (ending == Ending::readFailed)
        {
            setReadErrorText ("Can't read the file " + job.file.getFileName() + ".");
            p.offlineResultShown.store (false);
        }
    }

    finish();
}
