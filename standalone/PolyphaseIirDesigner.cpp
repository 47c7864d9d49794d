/*
 * Turns a stop-band attenuation, or a fixed coefficient count, and a transition bandwidth into the
 * allpass coefficients of an elliptic half-band filter. The bandwidth first becomes the pair k and
 * q, and every later step works from these. Both design entry points then settle on an odd order
 * and compute each coefficient on its own from two fast-converging sums. There is no shared state,
 * so calls may come in any order and from any thread.
 */
#include "standalone/PolyphaseIirDesigner.h"

#include <cmath>

namespace PolyphaseIirDesigner
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double seriesEnd = 1e-100;
} // namespace

// A narrower transition pushes k towards 1: a bandwidth of 0.01 gives tan(44.1 degrees) squared,
// about 0.939, while 0.255 gives about 0.164.
TransitionParameters transitionParameters (double transitionBandwidth) noexcept
{
    const double t = std::tan ((1.0 - 2.0 * transitionBandwidth) * pi / 4.0);
    const double k = t * t;
    const double r = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - r) / (1.0 + r);
    const double e4 = integerPower (e, 4);
    // The nome as a truncated power series, e + 2e^5 + 15e^9 + 150e^13, nested so that only e^4
    // has to be computed.
    return { k, e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4))) };
}

int filterOrder (double attenuationDb, double q) noexcept
{
    const double p = std::pow (10.0, -attenuationDb / 10.0);
    const double a = p / (1.0 - p);
    // Inverts attenuationForOrder: there a = 4 * q^(order / 2), so a * a / 16 equals q^order and
    // the ratio of the logarithms gives the order. The attenuation must be above 0 dB, since 0
    // makes p equal 1 and the division above fail.
    auto order = static_cast<int> (std::ceil (std::log (a * a / 16.0) / std::log (q)));

    if (order % 2 == 0)
        ++order;

    // Order 1 would leave no coefficients at all; 3 gives one.
    return order == 1 ? 3 : order;
}

int coefficientCount (int order) noexcept
{
    return (order - 1) / 2;
}

double attenuationForOrder (int order, double q) noexcept
{
    const double a = 4.0 * std::exp (order * 0.5 * std::log (q));
    return -10.0 * std::log10 (a / (1.0 + a));
}

double attenuationForCount (int count, double transitionBandwidth) noexcept
{
    return attenuationForOrder (2 * count + 1, transitionParameters (transitionBandwidth).q);
}

namespace
{
std::vector<double> designForOrder (int order, const TransitionParameters& parameters)
{
    std::vector<double> coefficients (static_cast<size_t> (coefficientCount (order)));

    for (size_t i = 0; i < coefficients.size(); ++i)
        coefficients[i] = allpassCoefficient (static_cast<int> (i), parameters, order);

    return coefficients;
}
} // namespace

std::vector<double> designCoefficients (double attenuationDb, double transitionBandwidth)
{
    const auto parameters = transitionParameters (transitionBandwidth);
    return designForOrder (filterOrder (attenuationDb, parameters.q), parameters);
}

std::vector<double> designCoefficientsForCount (int count, double transitionBandwidth)
{
    // The inverse of coefficientCount: 13 coefficients need order 27.
    return designForOrder (2 * count + 1, transitionParameters (transitionBandwidth));
}

double allpassCoefficient (int index, const TransitionParameters& parameters, int order) noexcept
{
    const int c = index + 1;
    const double w = numeratorSeries (parameters.q, order, c) * std::pow (parameters.q, 0.25)
                     / (denominatorSeries (parameters.q, order, c) + 0.5);
    // The design is symmetric in k and 1 / k, hence the two factors under the root below.
    const double w2 = w * w;
    const double x = std::sqrt ((1.0 - w2 * parameters.k) * (1.0 - w2 / parameters.k)) / (1.0 + w2);
    return (1.0 - x) / (1.0 + x);
}

double numeratorSeries (double q, int order, int c) noexcept
{
    double sum = 0.0;

    for (int i = 0;; ++i)
    {
        // The exponents run 0, 2, 6, 12, so for q between 0 and 1 the terms shrink very fast and
        // the loop ends after a few rounds. The end of the loop depends on q being below 1.
        const double term = integerPower (q, i * (i + 1)) * std::sin ((2 * i + 1) * c * pi / order);
        sum += (i % 2 == 0) ? term : -term;

        if (std::abs (term) <= seriesEnd)
            return sum;
    }
}

// Starts at i = 1; the term for i = 0 is the constant 0.5 that allpassCoefficient adds.
double denominatorSeries (double q, int order, int c) noexcept
{
    double sum = 0.0;

    for (int i = 1;; ++i)
    {
        const double term = integerPower (q, i * i) * std::cos (2 * i * c * pi / order);
        sum += (i % 2 == 0) ? term : -term;

        if (std::abs (term) <= seriesEnd)
            return sum;
    }
}

double integerPower (double x, int n) noexcept
{
    double result = 1.0;

    // Each round squares the base and drops one bit of n: for n = 5, binary 101, the result
    // collects x and x^4.
    for (double square = x; n > 0; n >>= 1, square *= square)
        if ((n & 1) != 0)
            result *= square;

    return result;
}
} // namespace PolyphaseIirDesigner
