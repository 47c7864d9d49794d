// Our polyphase IIR oversampler beside JUCE's half-band FIR oversampler (the one the true-peak
// meter uses), both at 4x on the same stereo audio: up, then down again, block by block.
//
//   orvelon_oversampler_bench [--runs N] [--minutes M]
//
// Figures only; there is no target. Every contender runs N times (interleaved) and the fastest
// run by CPU time of the processing thread counts.

#include "BenchOptions.h"
#include "BenchSignal.h"
#include "BenchTiming.h"

#include "standalone/PolyphaseOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int blockSize = 512;
constexpr int factor = 4;

struct Contender
{
    virtual ~Contender() = default;

    /** Up and down over the whole signal, block by block; returns a sum of output samples so that
        nothing is optimised away. */
    double run (const BenchSignal& signal)
    {
        juce::ScopedNoDenormals noDenormals;
        reset();
        double sum = 0.0;

        for (int start = 0; start + blockSize <= signal.getNumSamples(); start += blockSize)
            sum += processBlock (signal, start);

        return sum;
    }

    virtual void reset() = 0;
    /** One block from sample start; returns its first output sample. */
    virtual float processBlock (const BenchSignal& signal, int start) = 0;
    virtual double latency() const = 0;

    std::string label;
    BenchTiming best;
};

struct Ours : Contender
{
    Ours()
    {
        label = "ours: polyphase IIR, 13 + 4 coefficients";
        oversampler.prepare (factor, numChannels, blockSize);
        output.setSize (numChannels, blockSize);
    }

    void reset() override { oversampler.resetStages(); }

    float processBlock (const BenchSignal& signal, int start) override
    {
        const float* in[numChannels] = { signal.channel (0, start), signal.channel (1, start) };
        oversampler.upsample (in);
        oversampler.downsample (output.getArrayOfWritePointers());
        return output.getSample (0, 0);
    }

    double latency() const override { return oversampler.latencyInSamples(); }

    PolyphaseOversampler oversampler;
    juce::AudioBuffer<float> output;
};

struct JuceFir : Contender
{
    explicit JuceFir (bool maxQuality)
        : oversampler (static_cast<size_t> (numChannels), 2,
                       juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, maxQuality)
    {
        label = maxQuality ? "JUCE dsp::Oversampling, half-band FIR, max quality"
                           : "JUCE dsp::Oversampling, half-band FIR (as true peak)";
        oversampler.initProcessing (blockSize);
        block.setSize (numChannels, blockSize);
    }

    void reset() override { oversampler.reset(); }

    float processBlock (const BenchSignal& signal, int start) override
    {
        // JUCE works in place, so the block is copied first (a small share of the time).
        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, signal.channel (c, start), blockSize);

        juce::dsp::AudioBlock<float> audio (block);
        oversampler.processSamplesUp (audio);
        oversampler.processSamplesDown (audio);
        return block.getSample (0, 0);
    }

    double latency() const override { return static_cast<double> (oversampler.getLatencyInSamples()); }

    juce::dsp::Oversampling<float> oversampler;
    juce::AudioBuffer<float> block;
};
} // namespace

int main (int argc, char** argv)
{
    int runs = 3;
    int minutes = 10;
    parseBenchOptions (argc, argv, runs, "minutes", minutes);

    const BenchSignal signal (numChannels, sampleRate, 60.0 * minutes);
    std::printf ("Orvelon oversampler benchmark: %.0f s of stereo 48 kHz noise, %dx up and down in %d-sample blocks,"
                 " best of %d runs (no target)\n",
                 signal.getSeconds(), factor, blockSize, runs);

    Ours ours;
    JuceFir juceFir (false), juceFirMax (true);
    const std::vector<Contender*> contenders { &ours, &juceFir, &juceFirMax };
    double checksum = 0.0;

    for (int r = 0; r < runs; ++r)
        for (auto* c : contenders)
            c->best = BenchTiming::best (c->best, BenchTiming::measure ([&] { checksum += c->run (signal); }));

    std::printf ("\n%-52s %9s %9s %16s %14s\n", "", "wall s", "CPU s", "audio s / CPU s", "latency");

    for (const auto* c : contenders)
        std::printf ("%-52s %9.3f %9.3f %16.1f %11.2f smp\n", c->label.c_str(), c->best.wallSeconds, c->best.cpuSeconds,
                     signal.getSeconds() / c->best.cpuSeconds, c->latency());

    std::printf ("\nCPU time, ours / JUCE FIR: %.2fx, ours / JUCE FIR max quality: %.2fx   (checksum %g)\n",
                 ours.best.cpuSeconds / juceFir.best.cpuSeconds, ours.best.cpuSeconds / juceFirMax.best.cpuSeconds,
                 checksum);
    return 0;
}
