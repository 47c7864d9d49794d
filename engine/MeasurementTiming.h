#pragma once

#include <cmath>

/** Sample counts shared by the loudness engine and the true-peak meter.

    Both engines cut the stream into the same 100 ms steps, so that every history entry gets the
    peaks of exactly the audio its loudness came from. Every length is derived here, once.
*/
namespace MeasurementTiming
{
/** Bins are at most this long (rates up to 100 MHz), so that every length derived from them,
    times the oversampling factor, fits an int. */
constexpr int maximumSamplesPerBin = 1000000;

/** Samples in one 10 ms bin of the loudness engine: sampleRate / 100, truncated; 0 for a rate
    that is not positive. */
inline int samplesPerBin (double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return 0;

    const auto samples = sampleRate / 100.0;
    return samples < maximumSamplesPerBin ? static_cast<int> (samples) : maximumSamplesPerBin;
}

/** Bins in one 100 ms update. */
constexpr int binsPerUpdate = 10;

/** Samples in one 100 ms update (ten whole bins). The true-peak windows use the same length,
    times the oversampling factor after oversampling. */
inline int samplesPerUpdate (double sampleRate) noexcept
{
    return binsPerUpdate * samplesPerBin (sampleRate);
}

/** No-value marker of loudness and peak values in the engines. */
constexpr float noValue = -400.0f;

/** Power (weighted mean square) to loudness: 10 log10 (P) - 0.691. Minus infinity for P = 0. */
inline double powerToLoudness (double power) noexcept
{
    return 10.0 * std::log10 (power) - 0.691;
}

/** The same, floored at -400 LUFS; P = 0 gives -400. */
inline double powerToFlooredLoudness (double power) noexcept
{
    if (! (power > 0.0))
        return noValue;

    const auto loudness = powerToLoudness (power);
    return loudness > noValue ? loudness : noValue;
}
} // namespace MeasurementTiming
