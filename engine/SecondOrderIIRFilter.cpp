#include "engine/SecondOrderIIRFilter.h"

#include "engine/FiniteSamples.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define ORVELON_FILTER_SSE2 1
#else
 #define ORVELON_FILTER_SSE2 0
#endif

// Four-lane sections are compiled for AVX and chosen at run time (GCC and clang on x86-64).
#if ORVELON_FILTER_SSE2 && (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVELON_FILTER_AVX 1
#else
 #define ORVELON_FILTER_AVX 0
#endif

namespace
{
// Outputs within this magnitude are written as exact zeros, which keeps denormals out of the
// next stage.
constexpr double flushThreshold = 1.0e-8;
// Outputs are limited to this magnitude (300 dB above full scale), so that their squares, and
// sums of those over days, stay finite in float and double.
constexpr double outputLimit = 1.0e15;

#if ORVELON_FILTER_AVX
// The processor and the operating system support AVX (libgcc checks both).
const bool hasAvx = __builtin_cpu_supports ("avx");

// How far the second section of a skewed channel pair runs behind the first: far enough that the
// first section's output for a sample is long done when the second reads it, so the register's
// next step never waits for it. A multiple of the four samples handled per loop.
constexpr int skewFrames = 16;
#endif

inline double flushed (double y) noexcept
{
    const auto magnitude = std::abs (y);

    if (! (magnitude > flushThreshold))
        return 0.0;

    return magnitude < outputLimit ? y : std::copysign (outputLimit, y);
}
} // namespace

SecondOrderIIRFilter SecondOrderIIRFilter::makeKWeightingPreFilter()
{
    return { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
}

SecondOrderIIRFilter SecondOrderIIRFilter::makeKWeightingRlbFilter()
{
    return { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
}

SecondOrderIIRFilter::SecondOrderIIRFilter (double b0, double b1, double b2, double a1, double a2)
    : reference { b0, b1, b2, a1, a2 }, active (reference)
{
    // Recover the analogue prototype of the 48 kHz section, so other rates can be derived from it.
    const auto d = 1.0 - a1 + a2;
    const auto k48 = std::sqrt ((1.0 + a1 + a2) / d);
    q = k48 / ((2.0 - 2.0 * a2) / d);
    prewarpAngle = std::atan (k48);
    bandGain = (b0 - b2) / (1.0 - a2);
    highFrequencyGain = (b0 - b1 + b2) / d;
    lowFrequencyGain = (b0 + b1 + b2) / (1.0 + a1 + a2);
}

void SecondOrderIIRFilter::prepareToPlay (int channels, double sampleRate)
{
    numberOfChannels = juce::jmax (0, channels);
    z1.assign (static_cast<size_t> (numberOfChannels), 0.0);
    z2.assign (static_cast<size_t> (numberOfChannels), 0.0);

    if (sampleRate == 48000.0)
    {
        active = reference;
        return;
    }

    const auto k = std::tan (prewarpAngle * 48000.0 / sampleRate);
    const auto kk = k * k;
    const auto n = 1.0 / (1.0 + k / q + kk);

    active.b0 = (highFrequencyGain + bandGain * k / q + lowFrequencyGain * kk) * n;
    active.b1 = 2.0 * (lowFrequencyGain * kk - highFrequencyGain) * n;
    active.b2 = (highFrequencyGain - bandGain * k / q + lowFrequencyGain * kk) * n;
    active.a1 = 2.0 * (kk - 1.0) * n;
    active.a2 = (1.0 - k / q + kk) * n;
}

void SecondOrderIIRFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void SecondOrderIIRFilter::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    processSections (std::array<SecondOrderIIRFilter*, 1> { this }, channelData, 0, channelData, numChannels, numSamples);
}

void SecondOrderIIRFilter::processCascade (SecondOrderIIRFilter& first, SecondOrderIIRFilter& second,
                                           const float* const* input, int inputOffset, float* const* output,
                                           int numChannels, int numSamples) noexcept
{
    processSections (std::array<SecondOrderIIRFilter*, 2> { &first, &second }, input, inputOffset, output, numChannels,
                     numSamples);
}

template <size_t numSections>
void SecondOrderIIRFilter::processSections (const std::array<SecondOrderIIRFilter*, numSections>& sections,
                                            const float* const* input, int inputOffset, float* const* output,
                                            int numChannels, int numSamples) noexcept
{
    auto channels = numChannels;

    for (const auto* section : sections)
        channels = juce::jmin (channels, section->numberOfChannels);

    // An infinite or NaN input counts as 0, so the state never holds anything but finite numbers.
    // One vectorised scan per channel keeps that test out of the recursion: a channel that holds
    // such a sample is copied into its output with zeros there, and filtered in place.
    const auto finiteInput = [&] (int channel) -> const float*
    {
        const float* samples = input[channel] + inputOffset;

        if (! FiniteSamples::containsNonFinite (samples, numSamples))
            return samples;

        FiniteSamples::copyFinite (output[channel], samples, numSamples);
        return output[channel];
    };

    int channel = 0;

#if ORVELON_FILTER_AVX
    // Four channels per pass in the four lanes of an AVX register, where the processor has them.
    if (hasAvx)
    {
        for (; channel + 3 < channels; channel += 4)
        {
            const float* inputs[] = { finiteInput (channel), finiteInput (channel + 1), finiteInput (channel + 2),
                                      finiteInput (channel + 3) };
            processChannelQuad (sections, inputs, output, channel, numSamples);
        }

        if constexpr (numSections == 2)
        {
            if (channel + 1 < channels && numSamples >= 2 * skewFrames)
            {
                processCascadePairSkewed (*sections[0], *sections[1], finiteInput (channel), finiteInput (channel + 1),
                                          output, channel, numSamples);
                channel += 2;
            }
        }
    }
#endif

    // Two channels per pass: their recursions are independent, so the processor can overlap them.
    for (; channel + 1 < channels; channel += 2)
        processChannelPair (sections, finiteInput (channel), finiteInput (channel + 1), output, channel, numSamples);

    if (channel < channels)
        processChannel (sections, finiteInput (channel), output[channel], channel, numSamples);
}

template <size_t numSections>
void SecondOrderIIRFilter::processChannel (const std::array<SecondOrderIIRFilter*, numSections>& sections,
                                           const float* input, float* output, int channel, int numSamples) noexcept
{
    std::array<Coefficients, numSections> c;
    std::array<double, numSections> s1, s2;

    for (size_t k = 0; k < numSections; ++k)
    {
        c[k] = sections[k]->active;
        s1[k] = sections[k]->z1[(size_t) channel];
        s2[k] = sections[k]->z2[(size_t) channel];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        auto sample = input[i];

        // Between two sections the signal is a float, as it is between two in-place passes.
        for (size_t k = 0; k < numSections; ++k)
        {
            const auto w = (static_cast<double> (sample) - c[k].a2 * s2[k]) - c[k].a1 * s1[k];
            const auto y = c[k].b1 * s1[k] + c[k].b0 * w + c[k].b2 * s2[k];
            s2[k] = s1[k];
            s1[k] = w;
            sample = static_cast<float> (flushed (y));
        }

        output[i] = sample;
    }

    for (size_t k = 0; k < numSections; ++k)
    {
        sections[k]->z1[(size_t) channel] = s1[k];
        sections[k]->z2[(size_t) channel] = s2[k];
    }
}

#if ORVELON_FILTER_SSE2
namespace
{
/** One section for two channels at once, in the two lanes of an SSE2 register. The operations
    and their order are those of the scalar recursion, lane by lane, so the results are the same
    bit for bit. */
struct SectionPair
{
    SectionPair (const SecondOrderIIRFilter::Coefficients& c, double s1First, double s1Second, double s2First,
                 double s2Second) noexcept
        : b0 (_mm_set1_pd (c.b0)),
          b1 (_mm_set1_pd (c.b1)),
          b2 (_mm_set1_pd (c.b2)),
          a1 (_mm_set1_pd (c.a1)),
          a2 (_mm_set1_pd (c.a2)),
          s1 (_mm_set_pd (s1Second, s1First)),
          s2 (_mm_set_pd (s2Second, s2First))
    {
    }

    __m128d step (__m128d x) noexcept
    {
        const auto w = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (a2, s2)), _mm_mul_pd (a1, s1));
        const auto y = _mm_add_pd (_mm_add_pd (_mm_mul_pd (b1, s1), _mm_mul_pd (b0, w)), _mm_mul_pd (b2, s2));
        s2 = s1;
        s1 = w;
        return flushedPair (y);
    }

    /** flushed() for both lanes: limited to +-outputLimit, and +0 where the magnitude is at or
        below the threshold (or NaN, which fails the comparison). */
    static __m128d flushedPair (__m128d y) noexcept
    {
        const auto limited = _mm_max_pd (_mm_min_pd (y, _mm_set1_pd (outputLimit)), _mm_set1_pd (-outputLimit));
        const auto magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), y);
        return _mm_and_pd (_mm_cmpgt_pd (magnitude, _mm_set1_pd (flushThreshold)), limited);
    }

    __m128d b0, b1, b2, a1, a2, s1, s2;
};

} // namespace

template <size_t numSections>
void SecondOrderIIRFilter::processChannelPair (const std::array<SecondOrderIIRFilter*, numSections>& sections,
                                               const float* in0, const float* in1, float* const* output,
                                               int channel, int numSamples) noexcept
{
    const auto first = (size_t) channel;
    const auto second = first + 1;

    auto makePair = [&] (size_t k)
    {
        const auto& s = *sections[k];
        return SectionPair (s.active, s.z1[first], s.z1[second], s.z2[first], s.z2[second]);
    };

    std::array<SectionPair, numSections> pairs = [&]
    {
        if constexpr (numSections == 1)
            return std::array<SectionPair, 1> { makePair (0) };
        else
            return std::array<SectionPair, 2> { makePair (0), makePair (1) };
    }();

    float* out0 = output[first];
    float* out1 = output[second];

    // One frame (a sample of each channel) through the sections; between two sections the signal
    // is a float, as it is between two in-place passes.
    const auto filterFrame = [&pairs] (__m128d x) noexcept
    {
        __m128 y = _mm_setzero_ps();

        for (auto& pair : pairs)
        {
            y = _mm_cvtpd_ps (pair.step (x));
            x = _mm_cvtps_pd (y);
        }

        return y;
    };

    int i = 0;

    // Two frames at a time share their loads and stores.
    for (; i + 2 <= numSamples; i += 2)
    {
        const auto a = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (in0 + i));
        const auto b = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (in1 + i));
        const auto interleaved = _mm_unpacklo_ps (a, b); // a0 b0 a1 b1
        const auto y0 = filterFrame (_mm_cvtps_pd (interleaved));
        const auto y1 = filterFrame (_mm_cvtps_pd (_mm_movehl_ps (interleaved, interleaved)));
        const auto planar = _mm_unpacklo_ps (y0, y1); // out0[i] out0[i + 1] out1[i] out1[i + 1]
        _mm_storel_pi (reinterpret_cast<__m64*> (out0 + i), planar);
        _mm_storeh_pi (reinterpret_cast<__m64*> (out1 + i), planar);
    }

    if (i < numSamples)
    {
        const auto y = filterFrame (_mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (in0 + i), _mm_load_ss (in1 + i))));
        _mm_store_ss (out0 + i, y);
        _mm_store_ss (out1 + i, _mm_shuffle_ps (y, y, 1));
    }

    for (size_t k = 0; k < numSections; ++k)
    {
        double s1[2], s2[2];
        _mm_storeu_pd (s1, pairs[k].s1);
        _mm_storeu_pd (s2, pairs[k].s2);
        sections[k]->z1[first] = s1[0];
        sections[k]->z1[second] = s1[1];
        sections[k]->z2[first] = s2[0];
        sections[k]->z2[second] = s2[1];
    }
}
#endif

#if ORVELON_FILTER_AVX
// Compiled for AVX only: called where hasAvx is true. AVX without FMA, so every multiplication
// and addition rounds on its own, as in the SSE2 and scalar sections.
 #pragma GCC push_options
 #pragma GCC target("avx")
namespace
{
/** One section for four channels at once, in the four lanes of an AVX register; the operations
    and their order are those of the scalar recursion, lane by lane. */
struct SectionQuad
{
    SectionQuad (const SecondOrderIIRFilter::Coefficients& c, const double* s1s, const double* s2s) noexcept
        : b0 (_mm256_set1_pd (c.b0)),
          b1 (_mm256_set1_pd (c.b1)),
          b2 (_mm256_set1_pd (c.b2)),
          a1 (_mm256_set1_pd (c.a1)),
          a2 (_mm256_set1_pd (c.a2)),
          s1 (_mm256_loadu_pd (s1s)),
          s2 (_mm256_loadu_pd (s2s))
    {
    }

    __m256d step (__m256d x) noexcept
    {
        const auto w = _mm256_sub_pd (_mm256_sub_pd (x, _mm256_mul_pd (a2, s2)), _mm256_mul_pd (a1, s1));
        const auto y =
            _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (b1, s1), _mm256_mul_pd (b0, w)), _mm256_mul_pd (b2, s2));
        s2 = s1;
        s1 = w;

        // flushed() for every lane: limited to +-outputLimit, +0 at or below the threshold (or NaN).
        const auto limited =
            _mm256_max_pd (_mm256_min_pd (y, _mm256_set1_pd (outputLimit)), _mm256_set1_pd (-outputLimit));
        const auto magnitude = _mm256_andnot_pd (_mm256_set1_pd (-0.0), y);
        return _mm256_and_pd (_mm256_cmp_pd (magnitude, _mm256_set1_pd (flushThreshold), _CMP_GT_OQ), limited);
    }

    __m256d b0, b1, b2, a1, a2, s1, s2;
};

/** Filters samples 0 .. numSamples - 1 of four lanes through the sections in series: lane c reads
    inputs[c] and writes outputs[c]. Between two sections the signal is a float, as it is between
    two in-place passes. An output may be an input of its own lane. */
template <size_t numSections>
void filterLanes (std::array<SectionQuad, numSections>& quads, const float* const* inputs, float* const* outputs,
                  int numSamples) noexcept
{
    const auto filterFrame = [&quads] (__m128 frame) noexcept
    {
        for (auto& quad : quads)
            frame = _mm256_cvtpd_ps (quad.step (_mm256_cvtps_pd (frame)));

        return frame;
    };

    int i = 0;

    // Four frames at a time: four samples of each lane loaded, turned into frames, filtered, and
    // turned back.
    for (; i + 4 <= numSamples; i += 4)
    {
        auto r0 = _mm_loadu_ps (inputs[0] + i);
        auto r1 = _mm_loadu_ps (inputs[1] + i);
        auto r2 = _mm_loadu_ps (inputs[2] + i);
        auto r3 = _mm_loadu_ps (inputs[3] + i);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        r0 = filterFrame (r0);
        r1 = filterFrame (r1);
        r2 = filterFrame (r2);
        r3 = filterFrame (r3);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _mm_storeu_ps (outputs[0] + i, r0);
        _mm_storeu_ps (outputs[1] + i, r1);
        _mm_storeu_ps (outputs[2] + i, r2);
        _mm_storeu_ps (outputs[3] + i, r3);
    }

    for (; i < numSamples; ++i)
    {
        const auto y = filterFrame (_mm_setr_ps (inputs[0][i], inputs[1][i], inputs[2][i], inputs[3][i]));
        alignas (16) float frame[4];
        _mm_store_ps (frame, y);

        for (size_t c = 0; c < 4; ++c)
            outputs[c][i] = frame[c];
    }
}

/** One section for two channels over samples [start, end): in[c] to out[c]. */
void filterPair (SectionPair& pair, const float* in0, const float* in1, float* out0, float* out1, int start,
                 int end) noexcept
{
    for (int i = start; i < end; ++i)
    {
        const auto y = _mm_cvtpd_ps (pair.step (_mm_cvtps_pd (_mm_setr_ps (in0[i], in1[i], 0.0f, 0.0f))));
        _mm_store_ss (out0 + i, y);
        _mm_store_ss (out1 + i, _mm_shuffle_ps (y, y, 1));
    }
}
} // namespace

void SecondOrderIIRFilter::processCascadePairSkewed (SecondOrderIIRFilter& firstSection,
                                                     SecondOrderIIRFilter& secondSection, const float* in0,
                                                     const float* in1, float* const* output, int channel,
                                                     int numSamples) noexcept
{
    // A pair has only two independent recursions per section; the two sections of both channels
    // make four, but the second section needs the first's output. So the second runs skewFrames
    // samples behind: the lanes are (first section, channel c), (first, c + 1), (second, c),
    // (second, c + 1), each lane with its own operations in their usual order. The first section's
    // float output goes into `output` and is read back from there by the second.
    const auto c0 = (size_t) channel;
    const auto c1 = c0 + 1;
    auto& a = firstSection;
    auto& b = secondSection;
    float* out0 = output[c0];
    float* out1 = output[c1];

    SectionPair firstAlone (a.active, a.z1[c0], a.z1[c1], a.z2[c0], a.z2[c1]);
    filterPair (firstAlone, in0, in1, out0, out1, 0, skewFrames);

    double firstS1[2], firstS2[2];
    _mm_storeu_pd (firstS1, firstAlone.s1);
    _mm_storeu_pd (firstS2, firstAlone.s2);
    const double s1s[] = { firstS1[0], firstS1[1], b.z1[c0], b.z1[c1] };
    const double s2s[] = { firstS2[0], firstS2[1], b.z2[c0], b.z2[c1] };

    std::array<SectionQuad, 1> both { SectionQuad (a.active, s1s, s2s) };
    both[0].b0 = _mm256_setr_pd (a.active.b0, a.active.b0, b.active.b0, b.active.b0);
    both[0].b1 = _mm256_setr_pd (a.active.b1, a.active.b1, b.active.b1, b.active.b1);
    both[0].b2 = _mm256_setr_pd (a.active.b2, a.active.b2, b.active.b2, b.active.b2);
    both[0].a1 = _mm256_setr_pd (a.active.a1, a.active.a1, b.active.a1, b.active.a1);
    both[0].a2 = _mm256_setr_pd (a.active.a2, a.active.a2, b.active.a2, b.active.a2);

    const float* inputs[] = { in0 + skewFrames, in1 + skewFrames, out0, out1 };
    float* outputs[] = { out0 + skewFrames, out1 + skewFrames, out0, out1 };
    filterLanes (both, inputs, outputs, numSamples - skewFrames);

    alignas (32) double s1[4], s2[4];
    _mm256_store_pd (s1, both[0].s1);
    _mm256_store_pd (s2, both[0].s2);
    a.z1[c0] = s1[0];
    a.z1[c1] = s1[1];
    a.z2[c0] = s2[0];
    a.z2[c1] = s2[1];

    SectionPair secondAlone (b.active, s1[2], s1[3], s2[2], s2[3]);
    filterPair (secondAlone, out0, out1, out0, out1, numSamples - skewFrames, numSamples);

    double secondS1[2], secondS2[2];
    _mm_storeu_pd (secondS1, secondAlone.s1);
    _mm_storeu_pd (secondS2, secondAlone.s2);
    b.z1[c0] = secondS1[0];
    b.z1[c1] = secondS1[1];
    b.z2[c0] = secondS2[0];
    b.z2[c1] = secondS2[1];
}

template <size_t numSections>
void SecondOrderIIRFilter::processChannelQuad (const std::array<SecondOrderIIRFilter*, numSections>& sections,
                                               const float* const* inputs, float* const* output, int channel,
                                               int numSamples) noexcept
{
    const auto first = (size_t) channel;

    const auto makeQuad = [&] (size_t k)
    {
        const auto& s = *sections[k];
        return SectionQuad (s.active, s.z1.data() + first, s.z2.data() + first);
    };

    std::array<SectionQuad, numSections> quads = [&]
    {
        if constexpr (numSections == 1)
            return std::array<SectionQuad, 1> { makeQuad (0) };
        else
            return std::array<SectionQuad, 2> { makeQuad (0), makeQuad (1) };
    }();

    float* const out[] = { output[first], output[first + 1], output[first + 2], output[first + 3] };
    filterLanes (quads, inputs, out, numSamples);

    for (size_t k = 0; k < numSections; ++k)
    {
        _mm256_storeu_pd (sections[k]->z1.data() + first, quads[k].s1);
        _mm256_storeu_pd (sections[k]->z2.data() + first, quads[k].s2);
    }
}
 #pragma GCC pop_options
#endif

#if ! ORVELON_FILTER_SSE2
template <size_t numSections>
void SecondOrderIIRFilter::processChannelPair (const std::array<SecondOrderIIRFilter*, numSections>& sections,
                                               const float* in0, const float* in1, float* const* output,
                                               int channel, int numSamples) noexcept
{
    processChannel (sections, in0, output[channel], channel, numSamples);
    processChannel (sections, in1, output[channel + 1], channel + 1, numSamples);
}
#endif

void SecondOrderIIRFilter::reset() noexcept
{
    std::fill (z1.begin(), z1.end(), 0.0);
    std::fill (z2.begin(), z2.end(), 0.0);
}
