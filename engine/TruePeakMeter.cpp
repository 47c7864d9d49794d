#include "engine/TruePeakMeter.h"

#include <thread>

#include "engine/FiniteSamples.h"
#include "engine/LoudnessHistoryData.h"
#include "engine/MeasurementTiming.h"

#include <cmath>

namespace
{
/** A decaying peak at the end of a window: the window's peak decayed over the samples after it
    when it is higher, else the old value decayed over the whole window. */
double decayedAtWindowEnd (double windowPeak, double decaying, double factor, int samplesAfterPeak, int windowLength) noexcept
{
    return windowPeak > decaying ? windowPeak * std::pow (factor, samplesAfterPeak)
                                 : decaying * std::pow (factor, windowLength);
}

// juce::dsp::Oversampling builds at most 2^4.
constexpr int maximumExponent = 4;

// Input samples kept per channel for an oversampler built anew: its filters at 2^4 remember fewer
// than a hundred of them, so this covers every factor with room to spare.
constexpr int keptInputLength = 256;

constexpr int samplePeakMethod = 2; // PSR method that uses the decaying sample peak
constexpr int truePeakMethod = 3;   // PSR method that uses the decaying true peak

double toDecibels (double gain) noexcept
{
    return juce::Decibels::gainToDecibels (gain, static_cast<double> (MeasurementTiming::noValue));
}

/** Raises peak to the largest magnitude of samples [start, end) of all channels. Returns the index
    at which a sample-by-sample scan, channel after channel, would have raised the peak last (the
    first occurrence of the new maximum), or start - 1 when nothing raised it or the position is
    not wanted. The position is searched only when it is wanted and the peak rose, so the common
    case is one vectorised pass per channel. */
template <typename ChannelPointer>
int scanRange (ChannelPointer channel, int numChannels, int start, int end, bool wantPosition, double& peak) noexcept
{
    const int length = end - start;

    if (length <= 0)
        return start - 1;

    float largest = 0.0f;
    int channelOfLargest = -1;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto channelLargest = FiniteSamples::largestMagnitude (channel (c) + start, length);

        if (channelLargest > largest)
        {
            largest = channelLargest;
            channelOfLargest = c;
        }
    }

    if (! (static_cast<double> (largest) > peak))
        return start - 1;

    peak = largest;

    if (wantPosition)
    {
        const float* samples = channel (channelOfLargest);

        for (int i = start; i < end; ++i)
            if (std::abs (samples[i]) == largest)
                return i;
    }

    return start - 1;
}
} // namespace

//==============================================================================
TruePeakMeter::TruePeakMeter (int maximumChannels) : juce::Thread ("TruePeakMeterOversamplerCreator")
{
    // For every channel count the meter may be prepared for, so that channels a stream gains
    // while an oversampler is built are kept from their first block, without allocating then.
    keptInput.setSize (juce::jmax (1, maximumChannels), keptInputLength);
    keptInput.clear();
}

TruePeakMeter::~TruePeakMeter()
{
    // Never killed: a thread stopped by force inside the allocator could leave its lock held. The
    // creator looks for the request between its steps, and each step is bounded.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

int TruePeakMeter::oversamplingExponentFor (double rate, double maxErrorDb) noexcept
{
    if (! (rate > 0.0))
        return 0;

    // A sine below 20 kHz turns by less than 2 pi x 20000 / (rate x 2^e) between two oversampled
    // points, so its crest lies within half that angle of a point, which reads cos (half angle).
    const auto allowedStep = std::acos (std::pow (10.0, -maxErrorDb / 20.0));

    if (! (allowedStep > 0.0))
        return maximumExponent;

    const auto exponent = std::ceil (std::log2 ((20000.0 / rate * juce::MathConstants<double>::pi) / allowedStep));
    // Limited before the conversion: a tiny rate makes the quotient huge, even infinite.
    return exponent > 0.0 ? static_cast<int> (juce::jmin (exponent, static_cast<double> (maximumExponent))) : 0;
}

void TruePeakMeter::prepare (int oversamplingExponent, int numberOfChannels, int blockSize, double newSampleRate)
{
    const auto exponent = juce::jlimit (0, maximumExponent, oversamplingExponent);

    {
        const std::lock_guard<std::mutex> lock (configurationLock);
        requested.oversamplingExponent = exponent;
        requested.numberOfChannels = numberOfChannels;
        requested.sampleRate = newSampleRate;

        if (blockSize > 0)
            requested.blockSize = blockSize;

        ++requestedGeneration;
    }

    publishedExponent.store (exponent, std::memory_order_relaxed);
    publishedSampleRate.store (newSampleRate, std::memory_order_relaxed);

    // With process, a store-then-load pair in sequentially consistent order: either process sees
    // the cleared flag and leaves the oversampler alone, or we see it running and leave the start
    // of the creator to the next startRequestedCreator.
    oversamplerReady.store (false);

    if (processing.load() == 0)
        startCreator();
    else
        creatorStartRequested.store (true);
}

void TruePeakMeter::startRequestedCreator()
{
    if (creatorStartRequested.exchange (false) && ! isReady())
        startCreator();
}

void TruePeakMeter::startCreator()
{
    bool mustStart;

    {
        const std::lock_guard<std::mutex> lock (configurationLock);
        mustStart = ! creatorListening;
        creatorListening = true;
    }

    if (mustStart)
    {
        // A run that has already taken its last look at the requests is about to end, and starting
        // a running thread does nothing: let it end so that a fresh run picks up this request.
        waitForThreadToExit (-1);
        startThread();
    }
}

std::unique_ptr<TruePeakMeter::Oversampler> TruePeakMeter::makeOversampler (int channels, int exponent, int maximumBlock)
{
    auto newOversampler = std::make_unique<Oversampler> (static_cast<size_t> (juce::jmax (1, channels)),
                                                         static_cast<size_t> (exponent),
                                                         Oversampler::filterHalfBandFIREquiripple,
                                                         false);
    newOversampler->initProcessing (static_cast<size_t> (juce::jmax (1, maximumBlock)));
    return newOversampler;
}

void TruePeakMeter::run()
{
    for (;;)
    {
        Configuration configuration;
        juce::uint64 generation;

        {
            const std::lock_guard<std::mutex> lock (configurationLock);

            if (threadShouldExit())
            {
                creatorListening = false;
                return;
            }

            // The oversampler in use already matches the last request. A request can clear the
            // flag just after an install of its own configuration; it is ready all the same.
            if (requestedGeneration == installedGeneration)
            {
                creatorListening = false;
                oversamplerReady.store (true, std::memory_order_release);
                return;
            }

            creatorListening = true;
            configuration = requested;
            generation = requestedGeneration;
        }

        const auto exponent = configuration.oversamplingExponent;
        const auto rate = configuration.sampleRate;
        const auto newFactor = 1 << exponent;
        const auto newWindowLength = MeasurementTiming::samplesPerUpdate (rate);
        const auto newMaximumBlockSize = 4 * configuration.blockSize;
        const auto newChannels = juce::jmax (1, configuration.numberOfChannels);

        // Without whole 100 ms windows (no rate, or below 100 Hz) nothing is measured.
        std::unique_ptr<Oversampler> built;

        juce::AudioBuffer<float> builtFiniteInput;

        if (newWindowLength > 0)
        {
            built = makeOversampler (newChannels, exponent, newMaximumBlockSize);

            if (threadShouldExit())
                continue; // the meter goes: the next look at the requests ends the run

            builtFiniteInput.setSize (newChannels, newMaximumBlockSize);
        }

        const auto newOversampledRate = rate * newFactor;
        const auto newSampleDecay = rate > 0.0 ? std::pow (10.0, -0.5 / rate / 20.0) : 1.0;
        const auto newOversampledDecay = rate > 0.0 ? std::pow (10.0, -0.5 / newOversampledRate / 20.0) : 1.0;
        bool installed = false;

        {
            const std::lock_guard<std::mutex> lock (configurationLock);

            // A newer request makes this build useless; only the last one may be installed.
            if (generation == requestedGeneration && ! threadShouldExit())
            {
                // A block that found the previous oversampler ready may still be measuring with it.
                // Blocks that start from now on find the flag cleared and leave it alone, so once
                // those in flight have ended, it can be replaced.
                oversamplerReady.store (false);

                while (processing.load() != 0)
                    std::this_thread::yield();

                std::swap (oversampler, built);
                std::swap (finiteInput, builtFiniteInput);
                installedAnew = true;
                current = configuration;
                sampleRate = rate;
                oversampledRate = newOversampledRate;
                factor = newFactor;
                windowLength = newWindowLength;
                oversampledWindowLength = newWindowLength * newFactor;
                maximumBlockSize = newMaximumBlockSize;
                oversamplerChannels = newChannels;
                sampleDecayFactor = newSampleDecay;
                oversampledDecayFactor = newOversampledDecay;
                windowSamples = 0;
                oversampledWindowSamples = 0;
                installedGeneration = generation;
                creatorListening = false;
                publishedFactor.store (static_cast<double> (newFactor), std::memory_order_relaxed);
                oversamplerReady.store (true, std::memory_order_release);
                installed = true;
            }
        }

        // The replaced oversampler, or the outdated build, is freed here rather than on the
        // processing thread.
        built.reset();
        builtFiniteInput.setSize (0, 0);

        if (installed)
            return;
    }
}

//==============================================================================
void TruePeakMeter::process (const juce::AudioBuffer<float>& buffer, float gain) noexcept
{
    processBlock (buffer, nullptr, gain);
}

void TruePeakMeter::processOversampled (const juce::AudioBuffer<float>& buffer,
                                        const juce::dsp::AudioBlock<const float>& upsampled) noexcept
{
    processBlock (buffer, &upsampled, 1.0f);
}

void TruePeakMeter::keepInput (const juce::AudioBuffer<float>& buffer, float gain) noexcept
{
    keep (buffer, gain);
    // The oversampler has not seen this block: it catches up from the kept input before its next.
    keptInputAhead = true;
}

void TruePeakMeter::processBlock (const juce::AudioBuffer<float>& buffer,
                                  const juce::dsp::AudioBlock<const float>* upsampled, float gain) noexcept
{
    processing.fetch_add (1);

    if (! oversamplerReady.load())
    {
        // Starting a thread takes locks and allocates: the owner's thread does it when it sees the
        // request (startRequestedCreator).
        creatorStartRequested.store (true, std::memory_order_relaxed);

        // The audio goes on while the new oversampler is built; it will start from here. A file's
        // blocks are never kept: the kept input is the live audio's.
        if (! measuringFile)
            keep (buffer, gain);

        processing.fetch_sub (1);
        return;
    }

    if (installedAnew)
    {
        installedAnew = false;
        primingDue = true;
    }

    measure (buffer, upsampled, gain);

    if (! measuringFile)
        keep (buffer, gain);

    publishMaxima();
    processing.fetch_sub (1);
}

void TruePeakMeter::keep (const juce::AudioBuffer<float>& buffer, float gain) noexcept
{
    bringKeptInputTo (gain);

    const int numSamples = buffer.getNumSamples();
    const int length = keptInput.getNumSamples();

    if (numSamples <= 0 || length <= 0)
        return;

    // Only the block's last samples can still be among the kept ones.
    const int count = juce::jmin (numSamples, length);
    const int first = numSamples - count;
    const int untilEnd = juce::jmin (count, length - keptInputPosition);
    const int channels = juce::jmin (buffer.getNumChannels(), keptInput.getNumChannels());

    for (int c = 0; c < channels; ++c)
    {
        // The oversampler takes non-finite samples as 0; so does what primes it.
        auto* kept = keptInput.getWritePointer (c);
        const float* input = buffer.getReadPointer (c) + first;
        FiniteSamples::copyFinite (kept + keptInputPosition, input, untilEnd);
        FiniteSamples::copyFinite (kept, input + untilEnd, count - untilEnd);
    }

    // A channel the stream no longer has is silent until it comes back. Only the channels that
    // were kept before are cleared, so a block costs what its own channels cost.
    for (int c = channels; c < keptChannels; ++c)
        keptInput.clear (c, 0, length);

    keptChannels = channels;
    keptInputPosition = (keptInputPosition + count) % length;
}

void TruePeakMeter::bringKeptInputTo (float gain) noexcept
{
    if (gain == keptInputGain)
        return;

    // The kept samples carry the gain of the blocks they came from; the ones that follow carry
    // this one. Scaled to it, they are the audio as the meter sees it now, and the oversampler
    // starts again from them: its filters hold the audio at the old gain.
    const float ratio = gain / keptInputGain;

    for (int c = 0; c < keptChannels; ++c)
    {
        if (std::isfinite (ratio))
            juce::FloatVectorOperations::multiply (keptInput.getWritePointer (c), ratio, keptInput.getNumSamples());
        else
            keptInput.clear (c, 0, keptInput.getNumSamples());
    }

    keptInputGain = gain;
    keptInputAhead = true;
}

void TruePeakMeter::primeOversampler() noexcept
{
    // Every channel of the oversampler: those the stream did not have before are silent in the
    // kept input. Those beyond what the kept input can hold are emptied, as if silence came before.
    const int channels = juce::jmin (oversamplerChannels, keptInput.getNumChannels());
    const int length = keptInput.getNumSamples();

    if (channels < oversamplerChannels)
        oversampler->reset();

    if (channels <= 0 || length <= 0 || maximumBlockSize <= 0)
        return;

    const juce::dsp::AudioBlock<const float> kept (keptInput.getArrayOfReadPointers(), static_cast<size_t> (channels),
                                                   static_cast<size_t> (length));

    // In order of arrival, in pieces no longer than the oversampler was built for. What comes out
    // is the audio before the block, which is not measured again.
    const int ranges[2][2] = { { keptInputPosition, length }, { 0, keptInputPosition } };

    for (const auto& range : ranges)
        for (int start = range[0]; start < range[1]; start += maximumBlockSize)
            oversampler->processSamplesUp (kept.getSubBlock (
                static_cast<size_t> (start), static_cast<size_t> (juce::jmin (maximumBlockSize, range[1] - start))));
}

void TruePeakMeter::measure (const juce::AudioBuffer<float>& buffer,
                             const juce::dsp::AudioBlock<const float>* oversampledElsewhere, float gain) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (oversampler == nullptr || numSamples <= 0 || numChannels <= 0)
        return;

    // A block oversampled elsewhere must match this meter's factor and the block, or its windows
    // would not line up with the loudness engine's steps.
    if (oversampledElsewhere != nullptr
        && (static_cast<int> (oversampledElsewhere->getNumChannels()) != numChannels
            || static_cast<juce::int64> (oversampledElsewhere->getNumSamples())
                   != static_cast<juce::int64> (numSamples) * factor))
    {
        jassertfalse;
        return;
    }

    if (numSamples > maximumBlockSize || numChannels != oversamplerChannels)
    {
        // The host broke its announcement: the one allocation on this thread.
        maximumBlockSize = 4 * numSamples;
        oversamplerChannels = numChannels;
        oversampler = makeOversampler (numChannels, current.oversamplingExponent, maximumBlockSize);
        finiteInput.setSize (numChannels, maximumBlockSize, false, false, true);
        primingDue = true;
        // The window counts stay: the factor is unchanged, so the windows keep ending where the
        // loudness engine's 100 ms updates end.
    }

    // The own oversampler continues the audio before this block; one that has missed some of it
    // (not used for a block, blocks kept but not measured, the gain changed) is brought up to date
    // from the kept input before it is used again. A file starts from silence instead.
    if (oversampledElsewhere != nullptr)
    {
        primingDue = true;
    }
    else if (measuringFile)
    {
        if (primingDue && factor > 1)
            oversampler->reset();

        primingDue = false;
    }
    else
    {
        bringKeptInputTo (gain);

        if (primingDue || keptInputAhead)
        {
            if (factor > 1)
                primeOversampler();

            primingDue = false;
            keptInputAhead = false;
        }
    }

    const float* const* input = buffer.getArrayOfReadPointers();

    // A NaN or infinite sample counts as 0: it would stay in the oversampler's filter for its whole
    // length and read as an infinite peak. The copy is made only for a block that holds one.
    bool allFinite = true;

    for (int c = 0; c < numChannels && allFinite; ++c)
        allFinite = ! FiniteSamples::containsNonFinite (input[c], numSamples);

    if (! allFinite)
    {
        for (int c = 0; c < numChannels; ++c)
            FiniteSamples::copyFinite (finiteInput.getWritePointer (c), input[c], numSamples);

        input = finiteInput.getArrayOfReadPointers();
    }
    const juce::dsp::AudioBlock<const float> inputBlock (input, static_cast<size_t> (numChannels), static_cast<size_t> (numSamples));

    // Without oversampling JUCE's stage only copies the block; the input serves as it is.
    const juce::dsp::AudioBlock<const float> upsampled =
        oversampledElsewhere != nullptr ? *oversampledElsewhere
                                        : (factor > 1 ? oversampler->processSamplesUp (inputBlock) : inputBlock);
    const int numUpsampled = static_cast<int> (upsampled.getNumSamples());

    const auto inputChannel = [input] (int c) { return input[c]; };
    const auto upsampledChannel = [&upsampled] (int c) -> const float* { return upsampled.getChannelPointer (static_cast<size_t> (c)); };

    auto* const historyToFill = history;
    const int psrMethod = historyToFill != nullptr ? static_cast<int> (historyToFill->getPsrMeasurementMethod()) : -1;
    const bool decaySamplePeak = psrMethod == samplePeakMethod;
    const bool decayTruePeak = psrMethod == truePeakMethod;

    // Windows are counted in the samples as they come out of the oversampler; its latency is left
    // alone, as the history keeps 100 ms steps only.
    int start = 0;
    int end = windowLength - windowSamples;
    int oversampledStart = 0;
    int oversampledEnd = oversampledWindowLength - oversampledWindowSamples;

    while (end <= numSamples && oversampledEnd <= numUpsampled)
    {
        const int samplePeakIndex = scanRange (inputChannel, numChannels, start, end, decaySamplePeak, windowSamplePeak);
        maximumSamplePeak = juce::jmax (maximumSamplePeak, windowSamplePeak);

        if (decaySamplePeak)
            decayingSamplePeak = decayedAtWindowEnd (windowSamplePeak, decayingSamplePeak, sampleDecayFactor,
                                                     end - samplePeakIndex - 1, windowLength);

        const int truePeakIndex = scanRange (upsampledChannel, numChannels, oversampledStart, oversampledEnd, decayTruePeak, windowTruePeak);
        maximumTruePeak = juce::jmax (maximumTruePeak, windowTruePeak);

        if (decayTruePeak)
            decayingTruePeak = decayedAtWindowEnd (windowTruePeak, decayingTruePeak, oversampledDecayFactor,
                                                   oversampledEnd - truePeakIndex - 1, oversampledWindowLength);

        if (historyToFill != nullptr)
            historyToFill->setPeaks (static_cast<float> (toDecibels (windowTruePeak)),
                                     static_cast<float> (toDecibels (maximumTruePeak)),
                                     static_cast<float> (toDecibels (windowSamplePeak)),
                                     static_cast<float> (toDecibels (decayingSamplePeak)),
                                     static_cast<float> (toDecibels (decayingTruePeak)));

        windowSamplePeak = 0.0;
        windowTruePeak = 0.0;
        windowSamples = 0;
        oversampledWindowSamples = 0;
        start = end;
        end += windowLength;
        oversampledStart = oversampledEnd;
        oversampledEnd += oversampledWindowLength;
    }

    // The open window: only a rising peak moves the decaying peak here; its decay over the rest of
    // the window is applied when the window ends.
    const int samplePeakIndex = scanRange (inputChannel, numChannels, start, numSamples, decaySamplePeak, windowSamplePeak);
    maximumSamplePeak = juce::jmax (maximumSamplePeak, windowSamplePeak);

    if (decaySamplePeak && windowSamplePeak > decayingSamplePeak)
        decayingSamplePeak = windowSamplePeak * std::pow (sampleDecayFactor, numSamples - samplePeakIndex - 1);

    const int truePeakIndex = scanRange (upsampledChannel, numChannels, oversampledStart, numUpsampled, decayTruePeak, windowTruePeak);
    maximumTruePeak = juce::jmax (maximumTruePeak, windowTruePeak);

    if (decayTruePeak && windowTruePeak > decayingTruePeak)
        decayingTruePeak = windowTruePeak * std::pow (oversampledDecayFactor, numUpsampled - truePeakIndex - 1);

    windowSamples += numSamples - start;
    oversampledWindowSamples += numUpsampled - oversampledStart;
}

void TruePeakMeter::reset (bool full) noexcept
{
    if (full)
    {
        windowSamplePeak = 0.0;
        maximumSamplePeak = 0.0;
        windowTruePeak = 0.0;
        maximumTruePeak = 0.0;
        decayingSamplePeak = 0.0;
        decayingTruePeak = 0.0;
        publishMaxima();
    }

    // The window counts belong to the creator until it has installed them; it restarts the
    // windows itself then. The oversampler keeps its filters: the audio goes on, and cleared they
    // would ring in as if it had started from silence.
    processing.fetch_add (1);

    if (oversamplerReady.load())
    {
        windowSamples = 0;
        oversampledWindowSamples = 0;
    }

    processing.fetch_sub (1);
}

void TruePeakMeter::startFromSilence() noexcept
{
    // The oversampler's filters are emptied before its next block; it is not touched here, as it
    // may still belong to the creator. The kept input is left to the live audio's thread.
    measuringFile = true;
    primingDue = true;
}

void TruePeakMeter::resumeLiveAudio() noexcept
{
    measuringFile = false;
    primingDue = true;
}

void TruePeakMeter::setWindowPosition (int samples) noexcept
{
    processing.fetch_add (1);

    if (oversamplerReady.load() && windowLength > 0)
    {
        const int position = samples > 0 ? samples % windowLength : 0;
        windowSamples = position;
        oversampledWindowSamples = position * factor;
    }

    processing.fetch_sub (1);
}

void TruePeakMeter::publishMaxima() noexcept
{
    publishedMaximumSamplePeak.store (maximumSamplePeak, std::memory_order_relaxed);
    publishedMaximumTruePeak.store (maximumTruePeak, std::memory_order_relaxed);
}

//==============================================================================
double TruePeakMeter::getMaximumTruePeak() const noexcept
{
    return toDecibels (publishedMaximumTruePeak.load (std::memory_order_relaxed));
}

double TruePeakMeter::getMaximumSamplePeak() const noexcept
{
    return toDecibels (publishedMaximumSamplePeak.load (std::memory_order_relaxed));
}

double TruePeakMeter::maxTruePeakError() const noexcept
{
    const auto rate = publishedSampleRate.load (std::memory_order_relaxed);

    if (! (rate > 0.0))
        return 0.0;

    // Half the largest angle a sine below 20 kHz turns between two oversampled points: the crest
    // is at most that far from a point, which reads cos of it.
    const auto halfStep = 20000.0 / rate * juce::MathConstants<double>::pi
                          / static_cast<double> (1 << publishedExponent.load (std::memory_order_relaxed));
    const auto cosine = std::cos (halfStep);

    // From a quarter turn on, a crest can fall between points that read nothing.
    if (! (cosine > 0.0))
        return -static_cast<double> (MeasurementTiming::noValue);

    return juce::jmin (-20.0 * std::log10 (cosine), -static_cast<double> (MeasurementTiming::noValue));
}

double TruePeakMeter::getOversamplingFactor() const noexcept
{
    return publishedFactor.load (std::memory_order_relaxed);
}

bool TruePeakMeter::waitUntilReady (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! isReady())
    {
        startRequestedCreator();

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}
