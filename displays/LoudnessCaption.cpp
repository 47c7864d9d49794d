/*
 * Lays out and draws a one-line caption with an optional subscript. The text boxes are worked out
 * anew from the current size, text and proportion at each paint, so a setter only has to store its
 * value and repaint. Measuring and drawing split the text at the same underscore and use the same
 * two font sizes; change one without the other and the boxes no longer fit the drawn text.
 */
#include "displays/LoudnessCaption.h"

#include "displays/DisplayFonts.h"
#include "displays/DisplayScale.h"

namespace
{
constexpr float subscriptHeightShare = 0.65f;
constexpr float subscriptGapShare = 0.1f;
constexpr float subscriptDropShare = 0.3f;

/** Font height for a component height and proportion; 0 when no usable font fits, so a
    non-finite or absurd proportion never reaches an integer conversion. */
int fontHeightFor (int componentHeight, float proportion)
{
    // A height of 40 at a proportion of 0.6 gives a 24 px font. NaN fails both comparisons and
    // therefore ends as 0 too.
    const auto height = static_cast<double> (componentHeight) * proportion;
    return height >= 1.0 && height < 1.0e6 ? static_cast<int> (height) : 0;
}
} // namespace

LoudnessCaption::LoudnessCaption()
{
    // The subscript box reaches below the component when the main text fills it: at proportion 1
    // it starts 0.3 of the height down and is a full height tall. Unclipped painting lets that
    // part show.
    setPaintingIsUnclipped (true);
    colour.addListener (this);
}

LoudnessCaption::~LoudnessCaption()
{
    colour.removeListener (this);
}

void LoudnessCaption::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void LoudnessCaption::setTextHeightProportion (float proportion)
{
    textHeightProportion = proportion;
    repaint();
}

LoudnessCaption::TextBoxes LoudnessCaption::getTextBoxes() const
{
    TextBoxes boxes;
    boxes.fontHeight = fontHeightFor (getHeight(), textHeightProportion);

    if (boxes.fontHeight == 0)
        return boxes;

    // Puts the free space above the text: height 40 at proportion 0.75 gives y = 10 and a 30 px
    // font. A proportion above 1 would make y negative, hence the lower limit of 0.
    const auto y = juce::jmax (0, static_cast<int> (getHeight() * (1.0f - textHeightProportion)));
    const auto split = text.indexOfChar ('_');

    if (split < 0)
    {
        boxes.main = { 0, y, getWidth(), boxes.fontHeight };
        return boxes;
    }

    const auto mainWidth = DisplayFonts::plain ((float) boxes.fontHeight).getStringWidth (text.substring (0, split));
    const auto subscriptWidth =
        DisplayFonts::plain (boxes.fontHeight * subscriptHeightShare).getStringWidth (text.substring (split + 1));
    // Centres the two widths without the gap: 30 and 20 px in a width of 100 start at x = 25. Text
    // wider than the component gives a negative x and sticks out on both sides.
    const auto x = (getWidth() - (mainWidth + subscriptWidth)) / 2;

    boxes.main = { x, y, mainWidth, boxes.fontHeight };
    // For a 20 px font the subscript starts 2 px right of the main text and 6 px lower.
    boxes.subscript = { x + mainWidth + static_cast<int> (boxes.fontHeight * subscriptGapShare),
                        y + static_cast<int> (boxes.fontHeight * subscriptDropShare), subscriptWidth,
                        boxes.fontHeight };
    return boxes;
}

void LoudnessCaption::paint (juce::Graphics& g)
{
    const auto boxes = getTextBoxes();

    if (boxes.fontHeight == 0 || text.isEmpty())
        return;

    g.setColour (DisplayScale::colourFromValue (colour));
    g.setFont (DisplayFonts::plain ((float) boxes.fontHeight));

    const auto split = text.indexOfChar ('_');

    if (split < 0)
    {
        g.drawFittedText (text, boxes.main, juce::Justification::centred, 1);
        return;
    }

    g.drawText (text.substring (0, split), boxes.main, juce::Justification::centred, false);
    g.setFont (DisplayFonts::plain (boxes.fontHeight * subscriptHeightShare));
    g.drawText (text.substring (split + 1), boxes.subscript, juce::Justification::centred, false);
}

void LoudnessCaption::valueChanged (juce::Value&)
{
    repaint();
}
