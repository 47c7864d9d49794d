#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class LoudnessMeasurement;

/** Test signals made in code, and helpers that feed them to the engines.

    Levels: a sine's level is its peak (the amplitude in dBFS, as the EBU test cases state them);
    a noise level is the RMS of each channel in dBFS (1.0 = 0 dBFS). Every generator is
    deterministic: the same arguments give the same samples on every run and machine.
*/
namespace testsignals
{
/** Audio with the rate it is meant to be played at. */
struct Signal
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;

    int getNumChannels() const noexcept { return audio.getNumChannels(); }
    int getNumSamples() const noexcept { return audio.getNumSamples(); }
    double getLengthInSeconds() const noexcept { return audio.getNumSamples() / sampleRate; }
};

/** A stretch of a signal: its length and its level (sine peak or noise RMS, dBFS). */
struct Segment
{
    double seconds;
    double levelDbfs;
};

/** Samples in `seconds` at `sampleRate`, rounded to the nearest sample. */
int samplesFor (double seconds, double sampleRate) noexcept;

/** Digital silence. */
Signal silence (int numChannels, double sampleRate, double seconds);

/** A sine of the given peak level on every channel: level x sin (2 pi f n / rate + phase). */
Signal sine (double frequencyHz, double levelDbfs, double sampleRate, int numChannels, double seconds,
             double phase = 0.0);

/** One sine per channel, each at its own peak level (the same frequency and phase on every
    channel); a level of -infinity gives a silent channel. */
Signal multichannelSine (double frequencyHz, const std::vector<double>& channelLevelsDbfs, double sampleRate,
                         double seconds);

/** A sine whose peak level steps from segment to segment, the same on every channel. The phase runs
    on across the steps, as in the EBU test files. */
Signal sineSequence (double frequencyHz, const std::vector<Segment>& segments, double sampleRate,
                     int numChannels);

/** Pink noise: Paul Kellet's refined pinking filter on uniform white noise from a seeded generator,
    independent on each channel, each channel scaled to exactly the given RMS level. */
Signal pinkNoise (double rmsDbfs, double sampleRate, int numChannels, double seconds, std::uint64_t seed = 1);

/** Pink noise whose RMS level steps from segment to segment (one continuous noise, scaled). */
Signal pinkNoiseSequence (const std::vector<Segment>& segments, double sampleRate, int numChannels,
                          std::uint64_t seed = 1);

/** Programme-like pink noise: segments of 0.5 to 4 s at RMS levels between -45 and -12 dBFS, with an
    occasional short pause of digital silence; the segments are drawn from `seed`. */
Signal levelVaryingPinkNoise (double sampleRate, int numChannels, double seconds, std::uint64_t seed = 1);

/** The signals one after another; they must share channel count and rate. */
Signal concatenate (const std::vector<const Signal*>& parts);

/** The same audio with numChannels channels: extra channels are silent, missing ones dropped. */
Signal withChannelCount (const Signal& signal, int numChannels);

//==============================================================================
/** A value a meter must show: `value` within +-tolerance, at every update from `fromSeconds` to the
    end of the signal (momentary and short-term) or at the end (integrated). */
struct ExpectedValue
{
    double value;
    double fromSeconds = 0.0;
};

/** A synthesisable case of EBU Tech 3341 (loudness metering, 'EBU mode'), 1 kHz sines. */
struct Tech3341Case
{
    int number = 0;
    juce::String description;
    Signal signal;
    std::optional<ExpectedValue> momentary;
    std::optional<ExpectedValue> shortTerm;
    std::optional<double> integrated;
    double tolerance = 0.1; // LU
};

/** The Tech 3341 cases that can be made in code: 1 to 6, 9 and 12. */
const std::vector<int>& tech3341CaseNumbers();

/** Tech 3341 case `number` at `sampleRate` (the official files are 48 kHz). Case 6 is five channels
    in the order L, R, C, Ls, Rs. */
Tech3341Case tech3341Case (int number, double sampleRate = 48000.0);

/** A synthesisable case of EBU Tech 3342 (loudness range), stereo 1 kHz sines. */
struct Tech3342Case
{
    int number = 0;
    juce::String description;
    Signal signal;
    double loudnessRange = 0.0; // LU
    double tolerance = 1.0;     // LU
};

/** The Tech 3342 cases that can be made in code: 1 to 4. */
const std::vector<int>& tech3342CaseNumbers();

Tech3342Case tech3342Case (int number, double sampleRate = 48000.0);

//==============================================================================
/** Hands the signal to `processBlock` in consecutive blocks whose lengths are taken from
    `blockSizes` in turn (cycling; the last block ends with the signal). The block is a scratch copy
    that the callee may change; it is sized once for the largest block, so passing blocks
    allocates nothing after the first. */
void forEachBlock (const Signal& signal, const std::vector<int>& blockSizes,
                   const std::function<void (juce::AudioBuffer<float>& block)>& processBlock);

void forEachBlock (const Signal& signal, int blockSize,
                   const std::function<void (juce::AudioBuffer<float>& block)>& processBlock);

/** Feeds the signal through the engine in blocks (see forEachBlock). The engine is not prepared. */
void feed (LoudnessMeasurement& meter, const Signal& signal, const std::vector<int>& blockSizes);
void feed (LoudnessMeasurement& meter, const Signal& signal, int blockSize);

/** Every value the engine publishes, read at one moment. */
struct LoudnessReading
{
    float momentary, maximumMomentary, shortTerm, maximumShortTerm, integrated, rangeStart, rangeEnd;
    float elapsedSeconds;

    float range() const noexcept { return rangeEnd - rangeStart; }
};

LoudnessReading read (const LoudnessMeasurement& meter);

/** The per-channel momentary loudness the engine publishes, one value per published channel. */
std::vector<float> readPerChannel (const LoudnessMeasurement& meter);

/** A fresh engine, prepared for the signal's channels and rate with `blockSize`, fed in blocks of
    `blockSize`, then read. */
LoudnessReading measure (const Signal& signal, int blockSize = 512);
} // namespace testsignals
