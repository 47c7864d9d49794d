/*
 * Builds the default PSR colours and their text colours as two lists of 43 ARGB hexadecimal
 * strings, indexed by whole PSR values from 0 to 42; an entry in one list belongs with the same
 * index in the other.
 */
#include "processor/StateAttributes.h"

namespace StateAttributes
{
juce::StringArray defaultPsrColours()
{
    // The first ten as they were chosen by hand, some in upper case; the texts are kept as written.
    juce::StringArray colours { "ff494949", "ff565656", "FF636363", "ff6b6b6b", "FF7C6146",
                                "ff8b551e", "FFC42A0E", "ffff0000", "ffff7900", "ffffc800" };

    juce::ColourGradient gradient (juce::Colour (0xff01ff01), 0.0f, 0.0f, juce::Colour (0xffa60095), 1.0f, 0.0f, false);
    gradient.addColour (0.15, juce::Colour (0xff00a224));
    gradient.addColour (0.25, juce::Colour (0xff3c01cb));
    gradient.addColour (0.375, juce::Colour (0xff004bff));
    gradient.addColour (0.5, juce::Colour (0xff0093ff));
    gradient.addColour (0.6, juce::Colour (0xff7201ad));

    // Continues right after the ten fixed entries: PSR 10 maps to position 0.0, 26 to 0.5
    // (ff0093ff) and 42 to 1.0.
    for (int psr = 10; psr <= 42; ++psr)
        colours.add (gradient.getColourAtPosition (static_cast<double> (psr - 10) / 32.0).toString());

    return colours;
}

juce::StringArray defaultPsrTextColours()
{
    juce::StringArray colours;

    for (int psr = 0; psr <= 42; ++psr)
        colours.add (psr <= 5 ? "ffff0000" : "ffd3d3d3");

    return colours;
}
} // namespace StateAttributes
