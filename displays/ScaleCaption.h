#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** What the two scale captions share: number rows between two margins with a unit line below,
    and the whole steps of a drag. */
namespace ScaleCaption
{
inline constexpr int textHeight = 16;
/** The unit's box starts this far above the bottom edge. */
inline constexpr int unitFromBottom = 24;

/** One text of a caption and the box it is written into (component coordinates). */
struct Row
{
    /** Index into the caption's texts: a number row, or the last index for the unit. */
    int index = 0;
    juce::Rectangle<int> box;
};

/** Where the texts of a caption go (`rows` number rows, then the unit): row i centred on
    floor(topMargin + i * usable / (rows - 1)) - 0.5, the unit in the box 24 px above the bottom
    edge. When the rows stand closer than a text's height, only every k-th row from the top is
    written, with the smallest k that keeps the written ones apart; a row that would reach into
    the unit's box or out of the component is left out. Nothing when there is no usable height
    between the margins. */
std::vector<Row> layout (int rows, int width, int height, int topMargin, int bottomMargin);

/** Every how many rows a number is written: 1 while the rows stand a text's height apart. */
int rowStep (int rows, int usable, int topMargin);

/** The areas the texts cover in a caption laid out by `layout`: each box narrowed to the width
    of its text in the caption's font (at most the box's width). For tests and layout checks. */
std::vector<juce::Rectangle<int>> textAreas (const juce::StringArray& texts, int width, int height, int topMargin,
                                             int bottomMargin);

/** Draws `texts` (number rows first, then the unit) where `layout` puts them. */
void paint (juce::Graphics& g, const juce::StringArray& texts, int width, int height, int topMargin, int bottomMargin);

/** Whole steps of a drag, truncated towards zero and limited so that sums of a few stay in int. */
inline int truncatedSteps (double steps)
{
    return static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, steps));
}
} // namespace ScaleCaption
