#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define FINITE_SAMPLES_SSE2 1
#else
 #define FINITE_SAMPLES_SSE2 0
#endif

/** The engines' one rule for samples that are not numbers: a NaN or an infinite sample counts as
    0, for loudness and peaks alike, so one broken sample can never spoil a measurement.

    The tests work on the bit pattern: with its sign cleared, a float is infinite or NaN exactly
    when its exponent bits are all set, and an integer test of that kind vectorises where a
    floating-point comparison (bound by NaN rules) does not.
*/
namespace FiniteSamples
{
constexpr std::int32_t exponentBits = 0x7f800000;

inline std::int32_t magnitudeBitsOf (float sample) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &sample, sizeof (bits));
    return bits & 0x7fffffff;
}

inline float floatOfBits (std::int32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** The sample, or 0 when it is infinite or NaN. */
inline float finiteOrZero (float sample) noexcept
{
    return magnitudeBitsOf (sample) >= exponentBits ? 0.0f : sample;
}

/** True when any of the n samples is infinite or NaN. */
inline bool containsNonFinite (const float* samples, int n) noexcept
{
    std::int32_t found = 0;

    for (int i = 0; i < n; ++i)
        found |= magnitudeBitsOf (samples[i]) >= exponentBits ? 1 : 0;

    return found != 0;
}

/** Copies n samples, writing 0 for every infinite or NaN one. */
inline void copyFinite (float* destination, const float* source, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        destination[i] = finiteOrZero (source[i]);
}

/** Largest magnitude of n samples, exactly by the integer rule: infinite and NaN samples count
    as 0. Cleared of its sign, a finite float orders like its bit pattern read as an integer, so
    the maximum is taken over integers. */
inline float largestMagnitudeByBits (const float* samples, int n) noexcept
{
    std::int32_t largest = 0;

    for (int i = 0; i < n; ++i)
    {
        auto bits = magnitudeBitsOf (samples[i]);
        bits = bits >= exponentBits ? 0 : bits;
        largest = bits > largest ? bits : largest;
    }

    return floatOfBits (largest);
}

/** Largest magnitude of n samples; infinite and NaN samples count as 0. The same value as
    largestMagnitudeByBits, found faster where the processor's float maximum serves. */
inline float largestMagnitude (const float* samples, int n) noexcept
{
#if FINITE_SAMPLES_SSE2
    // Four float maxima side by side, so the loop is not bound by one chain of them. The float
    // maximum keeps the running value when the sample is NaN, which ignores it as the rule asks.
    // It cannot tell an infinity, nor (with denormals treated as zero) a denormal from 0; a
    // result that is infinite, denormal or 0 is therefore found again by the integer rule.
    if (n >= 16)
    {
        const auto magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 largest[4] = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
        int i = 0;

        for (; i + 16 <= n; i += 16)
            for (int k = 0; k < 4; ++k)
                largest[k] = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (samples + i + 4 * k), magnitudeMask), largest[k]);

        for (; i + 4 <= n; i += 4)
            largest[0] = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (samples + i), magnitudeMask), largest[0]);

        auto all = _mm_max_ps (_mm_max_ps (largest[0], largest[1]), _mm_max_ps (largest[2], largest[3]));
        all = _mm_max_ps (all, _mm_movehl_ps (all, all));
        all = _mm_max_ss (all, _mm_shuffle_ps (all, all, 1));
        const auto vectorBits = magnitudeBitsOf (_mm_cvtss_f32 (all));
        const auto restBits = magnitudeBitsOf (largestMagnitudeByBits (samples + i, n - i));
        constexpr std::int32_t smallestNormalBits = 0x00800000;

        if (vectorBits >= smallestNormalBits && vectorBits < exponentBits)
            return floatOfBits (vectorBits > restBits ? vectorBits : restBits);
    }
#endif

    return largestMagnitudeByBits (samples, n);
}
} // namespace FiniteSamples
