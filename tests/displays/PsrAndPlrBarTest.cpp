#include "DisplayTestSupport.h"

#include "displays/PlrBar.h"
#include "displays/PsrBar.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
/** A PSR bar 180 px high (10 px per step) with 43 colours: colour i is (5 i, 0, 200). */
struct Psr
{
    juce::Array<juce::Value> colours;
    PsrBar bar;

    Psr()
    {
        for (int i = 0; i < 43; ++i)
            colours.add (juce::Value (juce::Colour ((juce::uint8) (5 * i), 0, 200).toString()));

        bar.setColourValues (colours);
        bar.setSize (10, 180);
    }

    /** The rows drawn for a PSR, with the colour index they show ("" when nothing is drawn). */
    std::string at (double psr)
    {
        displaytest::set (bar.getPsrValue(), psr);
        const auto image = displaytest::paint (bar);

        for (int i = 0; i < 43; ++i)
        {
            const auto rows = displaytest::rowsShowing (image, 5, juce::Colour ((juce::uint8) (5 * i), 0, 200));

            if (! rows.empty())
                return rows + " in " + std::to_string (i);
        }

        return "";
    }
};
} // namespace

TEST (PsrBar, DrawsABandAboutTheZeroLineInTheColourOfItsWholeDecibels)
{
    Psr psr;
    const struct
    {
        double psr;
        std::string drawn;
    } cases[] = {
        { 9.0, "60-119 in 9" },
        { 8.7, "61-118 in 8" },
        { 27.0, "0-179 in 27" },
        { 40.0, "0-179 in 40" },
        { 42.5, "0-179 in 42" },
        { 99.0, "0-179 in 42" },
        { 99.5, "" },
        { 10000.0, "" },
        { 0.5, "88-91 in 0" },
        { -3.0, "" }, // a negative ratio is an empty band
        { std::numeric_limits<double>::quiet_NaN(), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.psr);
        EXPECT_EQ (psr.at (c.psr), c.drawn);
    }
}

TEST (PsrBar, FollowsTheZeroLineAndScaleAndDrawsNothingWithoutScaleOrColours)
{
    Psr psr;
    displaytest::set (psr.bar.getZeroPositionValue(), 0);
    EXPECT_EQ (psr.at (9.0), "0-29 in 9");

    displaytest::set (psr.bar.getZeroPositionValue(), 9);
    displaytest::set (psr.bar.getScaleValue(), 30); // 1.5 dB per step: twice as tall
    EXPECT_EQ (psr.at (9.0), "30-149 in 9");

    for (const double scale : { 0.0, -60.0 })
    {
        displaytest::set (psr.bar.getScaleValue(), scale);
        EXPECT_EQ (psr.at (9.0), "") << scale;
        EXPECT_EQ (psr.at (0.0), "") << scale;
    }

    // A colour setting that changes later reaches the bar through the shared Values.
    displaytest::set (psr.bar.getScaleValue(), 60);
    displaytest::set (psr.bar.getPsrValue(), 9.0);
    psr.colours.getReference (9) = juce::Colours::red.toString();
    EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (psr.bar), 5, juce::Colours::red), "60-119");

    psr.bar.setColourValues ({});
    EXPECT_EQ (psr.at (9.0), "");
}

namespace
{
const auto highColour = juce::Colour (0xff006400), midHighColour = juce::Colour (0xff008000),
           midLowColour = juce::Colour (0xffffff00), lowColour = juce::Colour (0xffffa500);

/** The rows of each zone colour, high first, of a default PLR bar 180 px high. */
std::string plrZones (PlrBar& bar, double plr)
{
    displaytest::set (bar.getPlrValue(), plr);
    const auto image = displaytest::paint (bar);
    std::string zones;

    for (const auto colour : { highColour, midHighColour, midLowColour, lowColour })
        zones += "[" + displaytest::rowsShowing (image, 5, colour) + "]";

    return zones;
}
} // namespace

TEST (PlrBar, BuildsASymmetricBandOfZonesSplitAtTheThresholds)
{
    PlrBar bar; // thresholds 8, 12, 16; scale 60; zero line in the middle
    bar.setSize (10, 180);

    const struct
    {
        double plr;
        std::string zones; // high, mid-high, mid-low, low
    } cases[] = {
        { 6.0, "[][][][70-109]" },
        { 8.0, "[][][][63-115]" }, // on the threshold: the next zone has no height
        { 14.0, "[][43-49,129-135][50-62,116-128][63-115]" },
        { 20.0, "[23-35,143-155][36-49,129-142][50-62,116-128][63-115]" },
        { 350.0, "[0-35,143-179][36-49,129-142][50-62,116-128][63-115]" }, // drawn as 299
        { 10000.0, "[][][][]" },
        { 9900.0, "[0-35,143-179][36-49,129-142][50-62,116-128][63-115]" },
        { -0.5, "[][][][]" },
        { std::numeric_limits<double>::quiet_NaN(), "[][][][]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plr);
        EXPECT_EQ (plrZones (bar, c.plr), c.zones);
    }

    displaytest::set (bar.getScaleValue(), 0);
    EXPECT_EQ (plrZones (bar, 14.0), "[][][][]");
}
