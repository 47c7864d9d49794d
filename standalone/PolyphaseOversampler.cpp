/*
 * Runs each channel through a chain of 2x stages, up to the highest rate and back down, with one
 * buffer per channel and level in between. prepare must come first: it designs the filters, lays
 * out stages and buffers and sets the output pointers. For each block the caller then runs
 * upsample, works on the samples behind the output pointers and runs downsample, which reads the
 * same buffers. The filters keep state from block to block, so blocks have to follow each other in
 * order or be separated by resetStages.
 */
#include "standalone/PolyphaseOversampler.h"

#include "standalone/PolyphaseIirDesigner.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

void PolyphaseOversampler::prepare (int newFactor, int newNumChannels, int newBlockSize)
{
    // The designs depend only on class constants, so the first prepare computes them and later
    // calls reuse them.
    if (firstCoefficients.empty())
    {
        firstCoefficients =
            PolyphaseIirDesigner::designCoefficientsForCount (firstStageCoefficients, firstStageTransition);
        laterCoefficients =
            PolyphaseIirDesigner::designCoefficientsForCount (laterStageCoefficients, laterStageTransition);
    }

    int newStages = 0;

    // Counts the doublings that fit: a factor of 6 allows 2 and 4 but not 8, giving two stages and
    // a real factor of 4. Factors below 2 give no stages.
    while (newStages < maxStages && (2 << newStages) <= newFactor)
        ++newStages;

    newNumChannels = std::max (0, newNumChannels);
    newBlockSize = std::max (0, newBlockSize);

    // numStages starts at -1, so the first call always enters here, even for a factor of 1 and no
    // channels.
    if (newStages != numStages || newNumChannels != numChannels)
    {
        numStages = newStages;
        factor = 1 << numStages;
        numChannels = newNumChannels;

        const auto channels = static_cast<size_t> (numChannels);
        const auto laterPerChannel = static_cast<size_t> (std::max (0, numStages - 1));
        // Each channel gets its own copy of the prototype stage, because the filter state must not
        // be shared between channels.
        upStages.assign (numStages > 0 ? channels : 0, HalfbandUpStage (firstCoefficients));
        downStages.assign (numStages > 0 ? channels : 0, HalfbandDownStage (firstCoefficients));
        laterUpStages.assign (channels * laterPerChannel, HalfbandUpStage (laterCoefficients));
        laterDownStages.assign (channels * laterPerChannel, HalfbandDownStage (laterCoefficients));

        latency = computeLatency();
        // A new layout starts from zero capacity, so its buffers are sized from this call's block
        // size and not from an earlier, larger one.
        bufferCapacity = 0;
        buffers.assign (channels * static_cast<size_t> (std::max (1, numStages)), {});
    }

    // Buffers grow to the largest block size asked for and never shrink.
    bufferCapacity = std::max (bufferCapacity, newBlockSize);
    blockSize = newBlockSize;
    allocateBuffers();

    outputs.resize (static_cast<size_t> (numChannels));

    // Set again on every call, since allocateBuffers may have moved the sample memory. The
    // pointers show each channel's highest level, which is the plain copy at level 0 when there
    // are no stages.
    for (int c = 0; c < numChannels; ++c)
        outputs[static_cast<size_t> (c)] = levelBuffer (c, numStages);

    prepared = true;
}

void PolyphaseOversampler::allocateBuffers()
{
    const int levels = std::max (1, numStages);

    for (size_t i = 0; i < buffers.size(); ++i)
    {
        // Follows the layout levelBuffer uses: with 2 channels and 3 stages, indices 0 to 5 hold
        // levels 1, 2, 3, 1, 2, 3. At a capacity of 512 these hold 1024, 2048 and 4096 samples.
        const int level = numStages == 0 ? 0 : static_cast<int> (i) % levels + 1;
        const auto size = static_cast<size_t> (bufferCapacity) << level;
        buffers[i].assign (size, 0.0f);
    }
}

// The levels of one channel lie side by side: with 3 stages, channel 1 at level 2 is buffer 1 * 3
// + 2 - 1 = 4.
float* PolyphaseOversampler::levelBuffer (int channel, int level) noexcept
{
    // Level 0 only exists without stages: the block is copied there unchanged.
    const int index = numStages == 0 ? channel : channel * numStages + level - 1;
    return buffers[static_cast<size_t> (index)].data();
}

int PolyphaseOversampler::factorForRates (double sampleRate, int minimumOversampledRate) noexcept
{
    int result = 1;

    // Written as a negation so that NaN is caught together with zero and negative rates; all give
    // a factor of 1.
    if (! (sampleRate > 0.0))
        return result;

    // For 44100 Hz and a minimum of 192000, the factor goes 1, 2, 4 (176400, still too low) and
    // stops at 8 (352800).
    while (result < (1 << maxStages) && sampleRate * result < minimumOversampledRate)
        result *= 2;

    return result;
}

void PolyphaseOversampler::prepareForRates (double sampleRate, int minimumOversampledRate, int channels,
                                            int newBlockSize)
{
    prepare (factorForRates (sampleRate, minimumOversampledRate), channels, newBlockSize);
}

void PolyphaseOversampler::upsample (const float* const* input) noexcept
{
    jassert (prepared);

    for (int c = 0; c < numChannels; ++c)
    {
        if (numStages == 0)
        {
            std::copy (input[c], input[c] + blockSize, levelBuffer (c, 0));
            continue;
        }

        upStages[static_cast<size_t> (c)].process (input[c], levelBuffer (c, 1), blockSize);

        // The count passed to a stage is the number of samples on its low-rate side: level 2 reads
        // 2 * blockSize samples and writes twice as many. The later stages start at level 2, which
        // explains the - 2 in the index.
        for (int level = 2; level <= numStages; ++level)
            laterUpStages[static_cast<size_t> (c * (numStages - 1) + level - 2)].process (
                levelBuffer (c, level - 1), levelBuffer (c, level), blockSize << (level - 1));
    }
}

void PolyphaseOversampler::downsample (float* const* output) noexcept
{
    jassert (prepared);

    for (int c = 0; c < numChannels; ++c)
    {
        if (numStages == 0)
        {
            std::copy (levelBuffer (c, 0), levelBuffer (c, 0) + blockSize, output[c]);
            continue;
        }

        // Runs from the highest level down, the reverse of upsample, and overwrites the lower
        // levels' buffers on the way.
        for (int level = numStages; level >= 2; --level)
            laterDownStages[static_cast<size_t> (c * (numStages - 1) + level - 2)].process (
                levelBuffer (c, level), levelBuffer (c, level - 1), blockSize << (level - 1));

        downStages[static_cast<size_t> (c)].process (levelBuffer (c, 1), output[c], blockSize);
    }
}

void PolyphaseOversampler::resetStages() noexcept
{
    for (auto* stages : { &upStages, &laterUpStages })
        for (auto& stage : *stages)
            stage.reset();

    for (auto* stages : { &downStages, &laterDownStages })
        for (auto& stage : *stages)
            stage.reset();
}

double PolyphaseOversampler::computeLatency() const
{
    if (numStages <= 0)
        return 0.0;

    // Each later stage runs at twice the rate of the one before it.
    const double first = HalfbandPaths (firstCoefficients).pairLatency();
    const double later = HalfbandPaths (laterCoefficients).pairLatency();
    double total = first;

    // The later stages' delay is divided down to base-rate samples: three stages give first +
    // later / 2 + later / 4.
    for (int level = 2; level <= numStages; ++level)
        total += later / static_cast<double> (1 << (level - 1));

    return total;
}

int PolyphaseOversampler::roundedLatency() const noexcept
{
    // Ties go to the even neighbour.
    return static_cast<int> (std::nearbyint (latency + 1.5e-8));
}
