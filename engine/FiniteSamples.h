#pragma once

#include <cstdint>
#include <cstring>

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
        destination[i] = magnitudeBitsOf (source[i]) >= exponentBits ? 0.0f : source[i];
}

/** Largest magnitude of n samples; infinite and NaN samples count as 0. Cleared of its sign, a
    finite float orders like its bit pattern read as an integer, so the maximum is taken over
    integers. */
inline float largestMagnitude (const float* samples, int n) noexcept
{
    std::int32_t largest = 0;

    for (int i = 0; i < n; ++i)
    {
        auto bits = magnitudeBitsOf (samples[i]);
        bits = bits >= exponentBits ? 0 : bits;
        largest = bits > largest ? bits : largest;
    }

    float result;
    std::memcpy (&result, &largest, sizeof (result));
    return result;
}
} // namespace FiniteSamples
