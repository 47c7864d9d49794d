/*
 * Places a column of number texts with a unit text below it, then draws or measures them.
 * Positions come from layout alone: it asks rowStep which rows to write, and both paint and
 * textAreas walk its result, so drawn and measured boxes agree. The last text of the array is the
 * unit, which is why paint and textAreas pass the array's size minus one as the row count.
 */
#include "displays/ScaleCaption.h"

#include "displays/DisplayFonts.h"

#include <cmath>

namespace ScaleCaption
{
namespace
{
constexpr float minimumHorizontalScale = 0.7f;

// Needs at least two rows, as it divides by rows - 1. With 19 rows, a top margin of 20 and 360
// usable pixels, row 0 gives 20 - 0.5 - 8 = 11.5, returned as 11, and row 1 gives 31.
int rowTop (int row, int rows, int usable, int topMargin)
{
    const auto y = std::floor (topMargin + static_cast<float> (row) * usable / static_cast<float> (rows - 1)) - 0.5f;
    return static_cast<int> (y - textHeight / 2);
}
} // namespace

int rowStep (int rows, int usable, int topMargin)
{
    // The smallest step whose written rows all stand at least a text's height apart.
    for (int step = 1; step < rows; ++step)
    {
        bool apart = true;

        // Flooring can make the gaps differ by a pixel, so neighbouring pairs are checked until
        // one fails. With rows 10 px apart, step 1 fails and step 2 passes with 20 px.
        for (int row = step; row < rows && apart; row += step)
            apart = rowTop (row, rows, usable, topMargin) - rowTop (row - step, rows, usable, topMargin) >= textHeight;

        if (apart)
            return step;
    }

    return rows; // only the top row
}

std::vector<Row> layout (int rows, int width, int height, int topMargin, int bottomMargin)
{
    std::vector<Row> placed;
    const auto usable = height - topMargin - bottomMargin;

    // An empty text array arrives as rows = -1 and ends here too.
    if (usable <= 0 || rows < 2)
        return placed;

    const juce::Rectangle<int> unit (0, height - unitFromBottom, width, textHeight);
    const int step = rowStep (rows, usable, topMargin);

    for (int i = 0; i < rows; i += step)
    {
        const juce::Rectangle<int> box (0, rowTop (i, rows, usable, topMargin), width, textHeight);

        if (box.getY() >= 0 && box.getBottom() <= unit.getY())
            placed.push_back ({ i, box });
    }

    placed.push_back ({ rows, unit });
    return placed;
}

std::vector<juce::Rectangle<int>> textAreas (const juce::StringArray& texts, int width, int height, int topMargin,
                                             int bottomMargin)
{
    const auto font = DisplayFonts::plain (static_cast<float> (textHeight));
    std::vector<juce::Rectangle<int>> areas;

    for (const auto& row : layout (texts.size() - 1, width, height, topMargin, bottomMargin))
    {
        // Fitted text is squeezed into the box when it is wider.
        const int textWidth =
            std::min (static_cast<int> (std::ceil (font.getStringWidthFloat (texts[row.index]))), width);
        areas.push_back (row.box.withSizeKeepingCentre (textWidth, row.box.getHeight()));
    }

    return areas;
}

void paint (juce::Graphics& g, const juce::StringArray& texts, int width, int height, int topMargin, int bottomMargin)
{
    const auto rows = texts.size() - 1;
    g.setFont (DisplayFonts::plain ((float) textHeight));

    for (const auto& row : layout (rows, width, height, topMargin, bottomMargin))
    {
        if (row.index < rows)
            g.drawFittedText (texts[row.index], row.box, juce::Justification::centred, 1, minimumHorizontalScale);
        else
            g.drawFittedText (texts[row.index], row.box, juce::Justification::centred, 1);
    }
}
} // namespace ScaleCaption
