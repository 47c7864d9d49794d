#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVELON_HALFBAND_SSE 1
#else
#define ORVELON_HALFBAND_SSE 0
#endif

/** Four single-precision lanes: the SSE form and a portable one that computes the same results
    lane by lane (the same operations in the same order, so the outputs are bit for bit equal). */
namespace HalfbandLanes
{
struct Portable
{
    float v[4];

    static Portable load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    static void store (float* p, Portable a) noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = a.v[i];
    }
    static Portable highPair (float a, float b) noexcept { return { { 0.0f, 0.0f, a, b } }; }
    /** Lanes 2 and 3 of a followed by lanes 0 and 1 of b. */
    static Portable join (Portable a, Portable b) noexcept { return { { a.v[2], a.v[3], b.v[0], b.v[1] } }; }
    static Portable allpass (Portable in, Portable previousOutput, Portable coefficient,
                             Portable previousInput) noexcept
    {
        Portable out;

        for (int i = 0; i < 4; ++i)
            out.v[i] = (in.v[i] - previousOutput.v[i]) * coefficient.v[i] + previousInput.v[i];

        return out;
    }
    /** Lanes of a where mask has all bits set, else those of b. */
    static Portable select (Portable mask, Portable a, Portable b) noexcept
    {
        Portable out;

        for (int i = 0; i < 4; ++i)
        {
            uint32_t m, x, y;
            std::memcpy (&m, &mask.v[i], sizeof (m));
            std::memcpy (&x, &a.v[i], sizeof (x));
            std::memcpy (&y, &b.v[i], sizeof (y));
            const uint32_t bits = (x & m) | (y & ~m);
            std::memcpy (&out.v[i], &bits, sizeof (bits));
        }

        return out;
    }
    static float lane2 (Portable a) noexcept { return a.v[2]; }
    static float lane3 (Portable a) noexcept { return a.v[3]; }
};

#if ORVELON_HALFBAND_SSE
struct Sse
{
    __m128 v;

    static Sse load (const float* p) noexcept { return { _mm_load_ps (p) }; }
    static void store (float* p, Sse a) noexcept { _mm_store_ps (p, a.v); }
    static Sse highPair (float a, float b) noexcept { return { _mm_setr_ps (0.0f, 0.0f, a, b) }; }
    static Sse join (Sse a, Sse b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (1, 0, 3, 2)) }; }
    static Sse allpass (Sse in, Sse previousOutput, Sse coefficient, Sse previousInput) noexcept
    {
        return { _mm_add_ps (_mm_mul_ps (_mm_sub_ps (in.v, previousOutput.v), coefficient.v), previousInput.v) };
    }
    static Sse select (Sse mask, Sse a, Sse b) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
    }
    static float lane2 (Sse a) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (2, 2, 2, 2))); }
    static float lane3 (Sse a) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (3, 3, 3, 3))); }
};

using Native = Sse;
#else
using Native = Portable;
#endif
} // namespace HalfbandLanes

/** The two allpass chains of a half-band filter in the polyphase form. Coefficient i is a
    first-order allpass section, out = (in - previous out) × coefficient + previous in; path 0
    takes the even coefficients, path 1 the odd ones.

    The sections sit in blocks of four lanes: (path 0, path 1) of section pair m in lanes 0 and 1,
    of the next section in lanes 2 and 3. Lanes 2 and 3 take what lanes 0 and 1 produced one
    sample earlier, so all four compute at once; every block thus delays both paths by one
    sample, which keeps them aligned. A path with fewer sections than lanes gets pass-through
    lanes (exactly the input, not an allpass with coefficient 1, whose rounding would drift). */
class HalfbandPaths
{
public:
    explicit HalfbandPaths (const std::vector<double>& coefficients);

    /** Zeroes the state of every section. */
    void reset() noexcept;

    /** Delay of an up stage followed by a down stage with these coefficients, in samples of the
        lower rate, for signals well inside the pass band. */
    double pairLatency() const noexcept;

protected:
    /** One step of both paths: path0 and path1 in, their outputs out. */
    template <typename Lanes>
    void step (float& path0, float& path1) noexcept
    {
        auto carry = Lanes::highPair (path0, path1);

        for (auto& block : blocks)
        {
            const auto previousOutput = Lanes::load (block.previousOutput);
            const auto in = Lanes::join (carry, previousOutput);
            carry = Lanes::select (Lanes::load (block.passMask), in,
                                   Lanes::allpass (in, previousOutput, Lanes::load (block.coefficient),
                                                   Lanes::load (block.previousInput)));
            Lanes::store (block.previousInput, in);
            Lanes::store (block.previousOutput, carry);
        }

        path0 = Lanes::lane2 (carry);
        path1 = Lanes::lane3 (carry);
    }

private:
    struct alignas (16) Block
    {
        float coefficient[4];
        float previousInput[4];
        float previousOutput[4];
        float passMask[4]; // all bits set in a lane without a section
    };

    std::vector<Block> blocks;
};

/** Doubles the rate: each input sample enters both paths; path 0 gives the first output sample,
    path 1 the second. */
class HalfbandUpStage : public HalfbandPaths
{
public:
    using HalfbandPaths::HalfbandPaths;

    /** numInputSamples in, twice as many out (out may not overlap in). [audio thread] */
    template <typename Lanes = HalfbandLanes::Native>
    void process (const float* in, float* out, int numInputSamples) noexcept
    {
        for (int i = 0; i < numInputSamples; ++i)
        {
            float path0 = in[i], path1 = in[i];
            step<Lanes> (path0, path1);
            out[2 * i] = path0;
            out[2 * i + 1] = path1;
        }
    }
};

/** Halves the rate: of each pair of input samples the second enters path 0 and the first path 1;
    the output is half the sum of the paths. */
class HalfbandDownStage : public HalfbandPaths
{
public:
    using HalfbandPaths::HalfbandPaths;

    /** Twice numOutputSamples in, numOutputSamples out (out may be in). [audio thread] */
    template <typename Lanes = HalfbandLanes::Native>
    void process (const float* in, float* out, int numOutputSamples) noexcept
    {
        for (int i = 0; i < numOutputSamples; ++i)
        {
            float path0 = in[2 * i + 1], path1 = in[2 * i];
            step<Lanes> (path0, path1);
            out[i] = 0.5f * (path0 + path1);
        }
    }
};
