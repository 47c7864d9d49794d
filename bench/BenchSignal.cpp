#include "BenchSignal.h"

#include <array>
#include <cmath>

namespace
{
/** xorshift64*: fast, and the same sequence on every machine (std::uniform_real_distribution is
    not specified to be). */
struct Random
{
    explicit Random (juce::uint64 seed) : state (seed != 0 ? seed : 1) {}

    juce::uint64 next() noexcept
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }

    /** Uniform in [0, 1). */
    double unit() noexcept { return static_cast<double> (next() >> 11) * (1.0 / 9007199254740992.0); }

    /** Uniform in [lo, hi). */
    double between (double lo, double hi) noexcept { return lo + (hi - lo) * unit(); }

    juce::uint64 state;
};
} // namespace

BenchSignal::BenchSignal (int numChannels, double rate, double seconds, juce::uint64 seed)
    : sampleRate (rate), planar (numChannels, static_cast<int> (std::llround (seconds * rate)))
{
    Random random (seed);
    const int numSamples = planar.getNumSamples();
    const int rampSamples = static_cast<int> (0.01 * rate);

    double gain = 0.0;
    double targetGain = 0.0;
    double gainStep = 0.0;
    int segmentLeft = 0;
    int rampLeft = 0;
    std::vector<std::array<double, 4>> recent (static_cast<size_t> (numChannels), std::array<double, 4> {});

    for (int i = 0; i < numSamples; ++i)
    {
        if (segmentLeft == 0)
        {
            // One segment in ten sits at -80 dBFS, under the absolute gate; the rest between
            // -40 and -6 dBFS peak level.
            const double levelDb = random.unit() < 0.1 ? -80.0 : random.between (-40.0, -6.0);
            targetGain = std::pow (10.0, levelDb / 20.0);
            segmentLeft = static_cast<int> (random.between (0.4, 6.0) * rate);
            rampLeft = rampSamples;
            gainStep = (targetGain - gain) / rampSamples;
        }

        if (rampLeft > 0)
        {
            gain = --rampLeft == 0 ? targetGain : gain + gainStep;
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            // Binomial low-pass (1 3 3 1) / 8: -35 dB at 20 kHz, so that true-peak meters, which
            // only agree on signals below 20 kHz, can be compared; peaks stay within the gain.
            auto& h = recent[static_cast<size_t> (ch)];
            h = { random.between (-1.0, 1.0), h[0], h[1], h[2] };
            const double filtered = (h[0] + 3.0 * h[1] + 3.0 * h[2] + h[3]) / 8.0;
            planar.setSample (ch, i, static_cast<float> (gain * filtered));
        }

        --segmentLeft;
    }

    interleaved.resize (static_cast<size_t> (numSamples) * static_cast<size_t> (numChannels));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* source = planar.getReadPointer (ch);

        for (int i = 0; i < numSamples; ++i)
            interleaved[static_cast<size_t> (i) * static_cast<size_t> (numChannels) + static_cast<size_t> (ch)] =
                source[i];
    }
}
