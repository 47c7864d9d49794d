/*
 * Fills ten one-pixel rows placed by the component's height, and repaints when the colour Value
 * changes.
 */
#include "displays/BackgroundGrid.h"

#include "displays/DisplayScale.h"

#include <cmath>

BackgroundGrid::BackgroundGrid()
{
    setPaintingIsUnclipped (true);
    colour.addListener (this);
}

BackgroundGrid::~BackgroundGrid()
{
    colour.removeListener (this);
}

// At height 380, index 1 gives floor(42.2) - 1 = 41 and index 9 gives 379. Index 0 is handled
// apart because the formula would give -1.
int BackgroundGrid::lineRow (int index, int height) noexcept
{
    // A line of thickness 1 centred on floor(i * h / 9) - 0.5 covers the row above that boundary.
    return index == 0 ? 0 : static_cast<int> (std::floor (static_cast<float> (index) * height / 9.0f)) - 1;
}

void BackgroundGrid::paint (juce::Graphics& g)
{
    g.setColour (DisplayScale::colourFromValue (colour));

    for (int i = 0; i < numberOfLines; ++i)
        g.fillRect (0, lineRow (i, getHeight()), getWidth(), 1);
}

void BackgroundGrid::valueChanged (juce::Value&)
{
    repaint();
}
