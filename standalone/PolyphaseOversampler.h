#pragma once

#include "standalone/HalfbandStages.h"

#include <vector>

/** Raises the rate of a multichannel block by a power of two and lowers it again, with cascaded
    2x half-band polyphase IIR stages: a steep first stage (13 coefficients, transition band 0.01
    of its rate) and wider later stages (4 coefficients, 0.255), since below the first stage's
    pass band nothing is left to protect.

    prepare allocates; upsample and downsample only compute. [prepare: message thread;
    upsample, downsample, resetStages: audio thread] */
class PolyphaseOversampler
{
public:
    static constexpr int firstStageCoefficients = 13;
    static constexpr double firstStageTransition = 0.01;
    static constexpr int laterStageCoefficients = 4;
    static constexpr double laterStageTransition = 0.255;
    static constexpr int maxStages = 16;

    /** Prepares for factor (rounded down to a power of two, 1 ... 2^16), channels and a block
        size in samples per channel. With the same factor and channel count as before the stage
        states are kept and the buffers zeroed; a larger block size grows the buffers. */
    void prepare (int factor, int numChannels, int blockSize);

    /** Prepares for the smallest power-of-two factor (at least 1) that brings sampleRate to
        minimumOversampledRate or above. */
    void prepareForRates (double sampleRate, int minimumOversampledRate, int numChannels, int blockSize);

    /** The factor prepareForRates chooses. */
    static int factorForRates (double sampleRate, int minimumOversampledRate) noexcept;

    /** Raises one block (getBlockSize samples per channel) into the buffers that the output
        pointers show. */
    void upsample (const float* const* input) noexcept;

    /** Lowers the buffers that the output pointers show into one block of getBlockSize samples
        per channel. */
    void downsample (float* const* output) noexcept;

    /** Zeroes the state of every stage. */
    void resetStages() noexcept;

    bool isPrepared() const noexcept { return prepared; }
    int getNumChannels() const noexcept { return static_cast<int> (outputs.size()); }
    /** The oversampled block of a channel (getOversampledBlockSize samples). */
    float* getOutputPointer (int channel) const noexcept { return outputs[static_cast<size_t> (channel)]; }
    int getFactor() const noexcept { return factor; }
    int getBlockSize() const noexcept { return blockSize; }
    int getOversampledBlockSize() const noexcept { return blockSize * factor; }

    /** Delay of upsample followed by downsample at the base rate, in samples, for a signal well
        inside the pass band. */
    double latencyInSamples() const noexcept { return latency; }

    /** latencyInSamples rounded to whole samples. */
    int roundedLatency() const noexcept;

private:
    float* levelBuffer (int channel, int level) noexcept;
    void allocateBuffers();
    double computeLatency() const;

    int numStages = -1;
    int factor = 1;
    int numChannels = 0;
    int blockSize = 0;
    int bufferCapacity = 0;
    bool prepared = false;
    double latency = 0.0;

    std::vector<double> firstCoefficients, laterCoefficients;
    std::vector<HalfbandUpStage> upStages, laterUpStages;
    std::vector<HalfbandDownStage> downStages, laterDownStages;
    std::vector<std::vector<float>> buffers;
    std::vector<float*> outputs;
};
