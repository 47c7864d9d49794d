#pragma once

#include <vector>

/** Coefficients of half-band filters made of two parallel chains of first-order allpass sections
    (the polyphase IIR form), from an elliptic design. Pure functions in double precision.

    The transition bandwidth is a fraction of the sample rate (0 < tbw < 0.5): the pass band ends
    at 0.25 - tbw, the stop band starts at 0.25 + tbw. Attenuations are in dB (stop band). */
namespace PolyphaseIirDesigner
{
/** The elliptic design's selectivity k and nome q for a transition bandwidth. */
struct TransitionParameters
{
    double k = 0.0;
    double q = 0.0;
};

TransitionParameters transitionParameters (double transitionBandwidth) noexcept;

/** The smallest odd filter order (at least 3) that reaches the attenuation. */
int filterOrder (double attenuationDb, double q) noexcept;

/** Allpass coefficients of a filter of that order: (order - 1) / 2. */
int coefficientCount (int order) noexcept;

/** Stop-band attenuation in dB reached by a filter of that order. */
double attenuationForOrder (int order, double q) noexcept;

/** Stop-band attenuation in dB reached with that many coefficients. */
double attenuationForCount (int count, double transitionBandwidth) noexcept;

/** The coefficients (increasing) of the lowest order that reaches the attenuation. */
std::vector<double> designCoefficients (double attenuationDb, double transitionBandwidth);

/** Exactly count coefficients (increasing) for the transition bandwidth. */
std::vector<double> designCoefficientsForCount (int count, double transitionBandwidth);

/** Coefficient index (0-based) of a filter of the given order. */
double allpassCoefficient (int index, const TransitionParameters& parameters, int order) noexcept;

/** The theta-function sums of the elliptic design; each stops after the first term whose
    magnitude is not above 1e-100 (that term included). */
double numeratorSeries (double q, int order, int c) noexcept;
double denominatorSeries (double q, int order, int c) noexcept;

/** x to the power n (n >= 0) by repeated squaring. */
double integerPower (double x, int n) noexcept;
} // namespace PolyphaseIirDesigner
