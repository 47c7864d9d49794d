/*
 * Builds test audio in memory from plain arguments and runs it through a LoudnessMeasurement. The
 * stepped generators, for sine and pink noise, share one table of segment start samples, so a
 * signal's total length and its level changes come from the same rounding. The Tech 3341 and 3342
 * cases combine these generators with the readings a meter must show. On the measuring side,
 * forEachBlock cuts a signal into scratch blocks, feed hands them to the engine, and read copies
 * out the results. A caller using feed directly must prepare the engine first; measure does the
 * whole chain itself.
 */
#include "support/TestSignals.h"

#include "engine/LoudnessMeasurement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace testsignals
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// Decibels to linear amplitude: -20 gives 0.1. A level of -infinity gives exactly 0, which silent
// channels and noise pauses rely on.
double gainFor (double levelDbfs) noexcept
{
    return std::pow (10.0, levelDbfs / 20.0);
}

/** splitmix64: small, fast, and the same sequence everywhere (unlike std distributions). */
class SeededRandom
{
public:
    explicit SeededRandom (std::uint64_t seed) noexcept : state (seed) {}

    std::uint64_t next() noexcept
    {
        // Only this counter is kept between calls; the mixing below works on a copy. The unsigned
        // addition wraps by definition, and the odd increment means that any seed works, zero
        // included.
        auto z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    /** Uniform in [0, 1). */
    double unit() noexcept { return static_cast<double> (next() >> 11) * 0x1.0p-53; }

    double between (double low, double high) noexcept { return low + (high - low) * unit(); }

private:
    std::uint64_t state;
};

/** Starting sample of each segment (and the end as last element), from the running time so that
    rounding never accumulates. */
std::vector<int> segmentBoundaries (const std::vector<Segment>& segments, double sampleRate)
{
    // The leading 0 makes the table one longer than the segment list, so boundaries[s + 1] exists
    // for each segment and back() is valid, giving length 0, even for an empty list.
    std::vector<int> boundaries { 0 };
    double time = 0.0;

    for (const auto& segment : segments)
    {
        // The running total is rounded, not each length. Segments of 10.4 samples start at 0, 10
        // and 21 and end at 31; rounding each length alone would end at 30.
        time += segment.seconds;
        boundaries.push_back (samplesFor (time, sampleRate));
    }

    return boundaries;
}

/** Pink noise of RMS 1 on every channel. */
juce::AudioBuffer<float> unitPinkNoise (int numChannels, int numSamples, std::uint64_t seed)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Each channel gets its own start state: with seed 1, channel 0 starts at 1000020 and
        // channel 1 at 1007939. The state does not depend on numChannels, so adding channels
        // leaves the earlier ones unchanged.
        SeededRandom random (seed * 1000003ull + static_cast<std::uint64_t> (channel) * 7919ull + 17ull);
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        std::vector<double> pink (static_cast<size_t> (numSamples));
        double sumOfSquares = 0.0;

        for (auto& sample : pink)
        {
            const auto white = random.between (-1.0, 1.0);
            // Six one-pole filters run side by side on the same white value, each with its own
            // memory. The pole closest to 1, here 0.99886, decays slowest and so carries the
            // lowest frequencies.
            b0 = 0.99886 * b0 + white * 0.0555179;
            b1 = 0.99332 * b1 + white * 0.0750759;
            b2 = 0.96900 * b2 + white * 0.1538520;
            b3 = 0.86650 * b3 + white * 0.3104856;
            b4 = 0.55000 * b4 + white * 0.5329522;
            b5 = -0.7616 * b5 - white * 0.0168980;
            sample = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
            // Set after the sum on purpose: b6 adds the previous sample's white value, so moving
            // this line up would remove the one-sample delay and change the spectrum.
            b6 = white * 0.115926;
            sumOfSquares += sample * sample;
        }

        // Normalises by the RMS actually measured: a sum of squares of 400 over 100 samples is an
        // RMS of 2, so the scale is 0.5. The condition avoids dividing by zero for an empty
        // signal.
        const auto scale = numSamples > 0 && sumOfSquares > 0.0 ? 1.0 / std::sqrt (sumOfSquares / numSamples) : 0.0;
        auto* out = audio.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            out[i] = static_cast<float> (pink[(size_t) i] * scale);
    }

    return audio;
}
} // namespace

int samplesFor (double seconds, double sampleRate) noexcept
{
    // Rounding keeps a product that lands just under a whole number from losing a sample, as a
    // plain cast would. The count must fit an int, which at 48000 Hz allows about 44739 s.
    return static_cast<int> (std::llround (seconds * sampleRate));
}

Signal silence (int numChannels, double sampleRate, double seconds)
{
    Signal signal { juce::AudioBuffer<float> (numChannels, samplesFor (seconds, sampleRate)), sampleRate };
    // A new AudioBuffer has undefined contents, so the zeros must be written.
    signal.audio.clear();
    return signal;
}

Signal sine (double frequencyHz, double levelDbfs, double sampleRate, int numChannels, double seconds, double phase)
{
    // Channel 0 is computed and the others are copied from it, so numChannels must be at least 1
    // and all channels are bit-identical.
    auto signal = silence (numChannels, sampleRate, seconds);
    const auto amplitude = gainFor (levelDbfs);
    const auto step = twoPi * frequencyHz / sampleRate;
    auto* first = signal.audio.getWritePointer (0);

    // The angle is computed from the index instead of being added up, so rounding errors do not
    // build up over long signals.
    for (int i = 0; i < signal.getNumSamples(); ++i)
        first[i] = static_cast<float> (amplitude * std::sin (step * i + phase));

    for (int channel = 1; channel < numChannels; ++channel)
        signal.audio.copyFrom (channel, 0, signal.audio, 0, 0, signal.getNumSamples());

    return signal;
}

Signal multichannelSine (double frequencyHz, const std::vector<double>& channelLevelsDbfs, double sampleRate,
                         double seconds)
{
    const auto numChannels = static_cast<int> (channelLevelsDbfs.size());
    // One full-scale sine is made once and copied with a gain per channel, which keeps all
    // channels in phase.
    const auto unit = sine (frequencyHz, 0.0, sampleRate, 1, seconds);
    auto signal = silence (numChannels, sampleRate, seconds);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto gain = static_cast<float> (gainFor (channelLevelsDbfs[(size_t) channel]));

        // A channel at -infinity is skipped and keeps the zeros written by silence().
        if (gain > 0.0f)
            signal.audio.copyFrom (channel, 0, unit.audio.getReadPointer (0), signal.getNumSamples(), gain);
    }

    return signal;
}

Signal sineSequence (double frequencyHz, const std::vector<Segment>& segments, double sampleRate, int numChannels)
{
    const auto boundaries = segmentBoundaries (segments, sampleRate);
    Signal signal { juce::AudioBuffer<float> (numChannels, boundaries.back()), sampleRate };
    const auto step = twoPi * frequencyHz / sampleRate;
    auto* first = signal.audio.getWritePointer (0);

    for (size_t s = 0; s < segments.size(); ++s)
    {
        const auto amplitude = gainFor (segments[s].levelDbfs);

        // The index counts from the start of the signal, not of the segment. That keeps the phase
        // continuous at a level step; restarting at 0 would add a jump in the waveform.
        for (int i = boundaries[s]; i < boundaries[s + 1]; ++i)
            first[i] = static_cast<float> (amplitude * std::sin (step * i));
    }

    for (int channel = 1; channel < numChannels; ++channel)
        signal.audio.copyFrom (channel, 0, signal.audio, 0, 0, signal.getNumSamples());

    return signal;
}

Signal pinkNoise (double rmsDbfs, double sampleRate, int numChannels, double seconds, std::uint64_t seed)
{
    return pinkNoiseSequence ({ { seconds, rmsDbfs } }, sampleRate, numChannels, seed);
}

Signal pinkNoiseSequence (const std::vector<Segment>& segments, double sampleRate, int numChannels, std::uint64_t seed)
{
    const auto boundaries = segmentBoundaries (segments, sampleRate);
    // The noise is made in one piece and scaled to RMS 1 over its whole length. The RMS inside a
    // single segment of several can therefore differ a little from its stated level.
    Signal signal { unitPinkNoise (numChannels, boundaries.back(), seed), sampleRate };

    for (size_t s = 0; s < segments.size(); ++s)
    {
        const auto gain = static_cast<float> (gainFor (segments[s].levelDbfs));
        const auto length = boundaries[s + 1] - boundaries[s];

        for (int channel = 0; channel < numChannels; ++channel)
            signal.audio.applyGain (channel, boundaries[s], length, gain);
    }

    return signal;
}

Signal levelVaryingPinkNoise (double sampleRate, int numChannels, double seconds, std::uint64_t seed)
{
    // Changes the seed so that the segment draws start from a different state than the noise,
    // which is made from the plain seed below.
    SeededRandom random (seed ^ 0x5eedf00dull);
    std::vector<Segment> segments;
    double time = 0.0;

    while (time < seconds)
    {
        // Braced initialisation evaluates left to right, so the length is always drawn before the
        // level. Function arguments would not guarantee that order, and the same seed could give
        // different segments.
        Segment segment { random.between (0.5, 4.0), random.between (-45.0, -12.0) };

        // About one segment in ten is replaced by a pause. This test uses up a draw whether or not
        // it succeeds, so adding or removing a draw changes all later segments.
        if (random.unit() < 0.1)
            segment = { random.between (0.3, 1.5), -std::numeric_limits<double>::infinity() };

        // Cuts the last segment at the requested end: with 1.2 s left, a 3 s draw becomes 1.2 s.
        segment.seconds = std::min (segment.seconds, seconds - time);
        time += segment.seconds;
        segments.push_back (segment);
    }

    return pinkNoiseSequence (segments, sampleRate, numChannels, seed);
}

Signal concatenate (const std::vector<const Signal*>& parts)
{
    // An empty list gives a Signal with no channels and no samples; it also protects the
    // parts.front() calls below.
    if (parts.empty())
        return {};

    int total = 0;

    for (const auto* part : parts)
    {
        // The rates are compared exactly, and the check covers all parts before the result is
        // allocated. The pointers must not be null and are only read.
        if (part->getNumChannels() != parts.front()->getNumChannels() || part->sampleRate != parts.front()->sampleRate)
            throw std::invalid_argument ("concatenate: channel counts or rates differ");

        total += part->getNumSamples();
    }

    Signal signal { juce::AudioBuffer<float> (parts.front()->getNumChannels(), total), parts.front()->sampleRate };
    int position = 0;

    for (const auto* part : parts)
    {
        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            signal.audio.copyFrom (channel, position, part->audio, channel, 0, part->getNumSamples());

        position += part->getNumSamples();
    }

    return signal;
}

Signal withChannelCount (const Signal& signal, int numChannels)
{
    Signal result { juce::AudioBuffer<float> (numChannels, signal.getNumSamples()), signal.sampleRate };
    result.audio.clear();

    // Copies by channel index without mixing: stereo widened to five fills channels 0 and 1, and
    // five cut to two keeps the first two.
    for (int channel = 0; channel < std::min (numChannels, signal.getNumChannels()); ++channel)
        result.audio.copyFrom (channel, 0, signal.audio, channel, 0, signal.getNumSamples());

    return result;
}

//==============================================================================
const std::vector<int>& tech3341CaseNumbers()
{
    // Keep in step with the switch in tech3341Case, which throws for a number it does not handle.
    static const std::vector<int> numbers { 1, 2, 3, 4, 5, 6, 9, 12 };
    return numbers;
}

Tech3341Case tech3341Case (int number, double rate)
{
    constexpr double f = 1000.0;
    // Expectations that a case leaves unset stay empty, so a test must check each optional before
    // using it.
    Tech3341Case c;
    c.number = number;

    switch (number)
    {
        case 1:
            c.description = "stereo 1 kHz -23 dBFS, 20 s: M, S, I = -23.0";
            c.signal = sineSequence (f, { { 20.0, -23.0 } }, rate, 2);
            // A 1 kHz sine peaking at -23 dBFS has a power of about -26 dB, and two equal channels
            // add 3 dB, giving -23. The start times, 0.4 s and 3 s, are the momentary and
            // short-term window lengths, when the first window is full.
            c.momentary = ExpectedValue { -23.0, 0.4 };
            c.shortTerm = ExpectedValue { -23.0, 3.0 };
            c.integrated = -23.0;
            break;

        case 2:
            c.description = "stereo 1 kHz -33 dBFS, 20 s: M, S, I = -33.0";
            c.signal = sineSequence (f, { { 20.0, -33.0 } }, rate, 2);
            c.momentary = ExpectedValue { -33.0, 0.4 };
            c.shortTerm = ExpectedValue { -33.0, 3.0 };
            c.integrated = -33.0;
            break;

        case 3:
            c.description = "stereo 1 kHz -36/-23/-36 dBFS, 10/60/10 s: I = -23.0";
            // Tests the relative gate. The ungated mean is about -24.2, so the gate sits 10 LU
            // lower at about -34.2 and drops the -36 parts.
            c.signal = sineSequence (f, { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } }, rate, 2);
            c.integrated = -23.0;
            break;

        case 4:
            c.description = "stereo 1 kHz -72/-36/-23/-36/-72 dBFS, 10/10/60/10/10 s: I = -23.0";
            // The -72 parts fall below the absolute gate of -70 LUFS, and the relative gate then
            // removes the -36 parts.
            c.signal = sineSequence (f,
                                     { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } },
                                     rate,
                                     2);
            c.integrated = -23.0;
            break;

        case 5:
            c.description = "stereo 1 kHz -26/-20/-26 dBFS, 20/20.1/20 s: I = -23.0";
            // All parts pass the gates, so this tests the energy average: 40 s at -26 and 20.1 s
            // at -20 average to about -23.0.
            c.signal = sineSequence (f, { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } }, rate, 2);
            c.integrated = -23.0;
            break;

        case 6:
            c.description = "5.0 1 kHz L R C Ls Rs at -28/-28/-24/-30/-30 dBFS, 20 s: I = -23.0";
            // Tests channel weighting: Ls and Rs count 1.41 times in the sum, and only with that
            // weight does the total come to about -23.0.
            c.signal = multichannelSine (f, { -28.0, -28.0, -24.0, -30.0, -30.0 }, rate, 20.0);
            c.integrated = -23.0;
            break;

        case 9:
        {
            c.description = "stereo 1 kHz, 1.34 s at -20 dBFS then 1.66 s at -30 dBFS, five times: S = -23.0 from 3 s";
            std::vector<Segment> segments;

            // One pair lasts 3 s, exactly the short-term window, so a full window holds the same
            // energy wherever it starts: (1.34 x 0.01 + 1.66 x 0.001) / 3 is about -23.0 dB.
            for (int i = 0; i < 5; ++i)
                segments.insert (segments.end(), { { 1.34, -20.0 }, { 1.66, -30.0 } });

            c.signal = sineSequence (f, segments, rate, 2);
            c.shortTerm = ExpectedValue { -23.0, 3.0 };
            break;
        }

        case 12:
        {
            c.description = "stereo 1 kHz, 0.18 s at -20 dBFS then 0.22 s at -30 dBFS, 25 times: M = -23.0 from 1 s";
            std::vector<Segment> segments;

            // The same idea for the momentary window: 0.18 s and 0.22 s make 0.4 s, and 25 pairs
            // last 10 s.
            for (int i = 0; i < 25; ++i)
                segments.insert (segments.end(), { { 0.18, -20.0 }, { 0.22, -30.0 } });

            c.signal = sineSequence (f, segments, rate, 2);
            c.momentary = ExpectedValue { -23.0, 1.0 };
            break;
        }

        default:
            throw std::invalid_argument ("no such synthesisable Tech 3341 case");
    }

    return c;
}

const std::vector<int>& tech3342CaseNumbers()
{
    static const std::vector<int> numbers { 1, 2, 3, 4 };
    return numbers;
}

Tech3342Case tech3342Case (int number, double rate)
{
    constexpr double f = 1000.0;
    Tech3342Case c;
    c.number = number;

    switch (number)
    {
        case 1:
            c.description = "stereo 1 kHz -20 then -30 dBFS, 20 s each: LRA = 10";
            c.signal = sineSequence (f, { { 20.0, -20.0 }, { 20.0, -30.0 } }, rate, 2);
            c.loudnessRange = 10.0;
            break;

        case 2:
            c.description = "stereo 1 kHz -20 then -15 dBFS, 20 s each: LRA = 5";
            c.signal = sineSequence (f, { { 20.0, -20.0 }, { 20.0, -15.0 } }, rate, 2);
            c.loudnessRange = 5.0;
            break;

        case 3:
            c.description = "stereo 1 kHz -40 then -20 dBFS, 20 s each: LRA = 20";
            // The relative gate for loudness range lies 20 LU below the mean: here the mean is
            // about -23 and the gate about -43, so the -40 part still counts.
            c.signal = sineSequence (f, { { 20.0, -40.0 }, { 20.0, -20.0 } }, rate, 2);
            c.loudnessRange = 20.0;
            break;

        case 4:
            c.description = "stereo 1 kHz -50/-35/-20/-35/-50 dBFS, 20 s each: LRA = 15";
            // The mean is about -26.7, so the gate at about -46.7 drops the -50 parts and the
            // range runs from -35 to -20.
            c.signal = sineSequence (f, { { 20.0, -50.0 }, { 20.0, -35.0 }, { 20.0, -20.0 }, { 20.0, -35.0 }, { 20.0, -50.0 } },
                                     rate,
                                     2);
            c.loudnessRange = 15.0;
            break;

        default:
            throw std::invalid_argument ("no such synthesisable Tech 3342 case");
    }

    return c;
}

//==============================================================================
void forEachBlock (const Signal& signal, const std::vector<int>& blockSizes,
                   const std::function<void (juce::AudioBuffer<float>& block)>& processBlock)
{
    // The empty test must come first, since min_element has nothing to point to in an empty list.
    // A size of 0 would keep the loop below from ever advancing.
    if (blockSizes.empty() || *std::min_element (blockSizes.begin(), blockSizes.end()) <= 0)
        throw std::invalid_argument ("forEachBlock: block sizes must be positive");

    const auto channels = signal.getNumChannels();
    const auto largest = *std::max_element (blockSizes.begin(), blockSizes.end());
    // Never larger than the signal, and at least one sample long so that an empty signal still
    // gives a valid buffer; processBlock is then not called.
    juce::AudioBuffer<float> block (channels, std::min (largest, std::max (1, signal.getNumSamples())));
    size_t next = 0;

    for (int position = 0; position < signal.getNumSamples();)
    {
        // Sizes 64 and 100 on a 200-sample signal give blocks of 64, 100 and 36.
        const auto length = std::min (blockSizes[next], signal.getNumSamples() - position);
        next = (next + 1) % blockSizes.size();

        // The last argument keeps the existing allocation when the length changes. Old contents
        // need not be kept, as the copy below overwrites the whole block.
        block.setSize (channels, length, false, false, true);

        for (int channel = 0; channel < channels; ++channel)
            block.copyFrom (channel, 0, signal.audio, channel, position, length);

        processBlock (block);
        position += length;
    }
}

void forEachBlock (const Signal& signal, int blockSize,
                   const std::function<void (juce::AudioBuffer<float>& block)>& processBlock)
{
    forEachBlock (signal, std::vector<int> { blockSize }, processBlock);
}

void feed (LoudnessMeasurement& meter, const Signal& signal, const std::vector<int>& blockSizes)
{
    // The engine is captured by reference and not reset here, so the caller decides when to
    // prepare it.
    forEachBlock (signal, blockSizes, [&meter] (juce::AudioBuffer<float>& block) { meter.process (block); });
}

void feed (LoudnessMeasurement& meter, const Signal& signal, int blockSize)
{
    feed (meter, signal, std::vector<int> { blockSize });
}

LoudnessReading read (const LoudnessMeasurement& meter)
{
    // Filled by position, so the order must match the fields of LoudnessReading. They are all
    // floats, and swapping two would still compile.
    return { meter.getMomentaryLoudness(),   meter.getMaximumMomentaryLoudness(),
             meter.getShortTermLoudness(),   meter.getMaximumShortTermLoudness(),
             meter.getIntegratedLoudness(),  meter.getLoudnessRangeStart(),
             meter.getLoudnessRangeEnd(),    meter.elapsedSeconds() };
}

std::vector<float> readPerChannel (const LoudnessMeasurement& meter)
{
    std::vector<float> values;

    for (int c = 0; c < meter.getNumPublishedChannels(); ++c)
        values.push_back (meter.getMomentaryLoudnessOfChannel (c));

    return values;
}

LoudnessReading measure (const Signal& signal, int blockSize)
{
    LoudnessMeasurement meter;
    // Must come before feed, which does not prepare the engine. The block size is the same in both
    // calls, so no block is longer than announced.
    meter.prepare (signal.getNumChannels(), blockSize, signal.sampleRate);
    feed (meter, signal, blockSize);
    return read (meter);
}
} // namespace testsignals
