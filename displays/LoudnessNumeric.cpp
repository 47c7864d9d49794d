/*
 * Shows one measured value as large text with a caption in the other half of the component. The
 * number listens to its value, offset and colour; a change of value or offset runs formatValue,
 * and a repaint follows if the resulting text differs from the one on screen. The outer button
 * lays out the two children and passes its text colour on to them. The limit and the plus sign are
 * plain members, so setting them does not reformat the text.
 */
#include "displays/LoudnessNumeric.h"

#include "displays/DisplayFonts.h"
#include "displays/DisplayScale.h"
#include "engine/TextFormatting.h"

namespace
{
/** Levels below this are the engine's "no value yet" marker (-400, shifted by a gain). */
constexpr float noValueBelow = -300.0f;
} // namespace

//==============================================================================
LoudnessNumeric::LoudnessNumber::LoudnessNumber()
    : value (-300.0), relativeScaleOffset (juce::var (0)), colour (juce::Colours::white.toString())
{
    setPaintingIsUnclipped (true);
    value.addListener (this);
    relativeScaleOffset.addListener (this);
    colour.addListener (this);
}

LoudnessNumeric::LoudnessNumber::~LoudnessNumber()
{
    colour.removeListener (this);
    relativeScaleOffset.removeListener (this);
    value.removeListener (this);
}

void LoudnessNumeric::LoudnessNumber::setTextAboveLimit (const juce::String& text, float newLimit)
{
    textAboveLimit = text;
    limit = newLimit;
}

// The order matters: the marker and the limit are tested on the absolute value, while the sign is
// decided after the offset is taken off. A value of -18 with offset -23 becomes 5 and reads "+5.0"
// when the plus sign is on; exactly 0 gets no sign.
juce::String LoudnessNumeric::LoudnessNumber::formatValue (float v, int offset, float limit,
                                                           const juce::String& textAboveLimit, bool showPlusSign)
{
    if (v < noValueBelow)
        return juce::String ("-") + juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));

    if (v > limit)
        return textAboveLimit;

    if (offset != 0)
        v -= static_cast<float> (offset);

    const auto text = TextFormatting::formatDecimal (static_cast<double> (v), 1);
    return v > 0.0f && showPlusSign ? "+" + text : text;
}

juce::Rectangle<float> LoudnessNumeric::LoudnessNumber::getPaintedTextBounds() const
{
    // Arranged as juce::Graphics::drawFittedText in paint arranges it.
    juce::GlyphArrangement glyphs;
    // Font, size, justification and the single line have to match paint, or these bounds no longer
    // describe the drawn text.
    glyphs.addFittedText (DisplayFonts::plain ((float) getHeight()), paintedText, 0.0f, 0.0f, (float) getWidth(),
                          (float) getHeight(), juce::Justification::centred, 1);
    return glyphs.getBoundingBox (0, -1, true);
}

void LoudnessNumeric::LoudnessNumber::paint (juce::Graphics& g)
{
    g.setColour (DisplayScale::colourFromValue (colour));
    g.setFont (DisplayFonts::plain ((float) getHeight()));
    g.drawFittedText (paintedText, getLocalBounds(), juce::Justification::centred, 1);
}

void LoudnessNumeric::LoudnessNumber::valueChanged (juce::Value& changed)
{
    if (changed.refersToSameSourceAs (colour))
    {
        repaint();
        return;
    }

    formattedText =
        formatValue (static_cast<float> (static_cast<double> (value.getValue())),
                     static_cast<int> (relativeScaleOffset.getValue()), limit, textAboveLimit, showPlusSign);

    if (formattedText != paintedText)
    {
        paintedText = formattedText;
        repaint();
    }
}

//==============================================================================
LoudnessNumeric::LoudnessNumeric() : juce::Button ("LoudnessNumericButton")
{
    setPaintingIsUnclipped (true);

    // The casts give both list entries one pointer type, which the braced list needs.
    for (auto* child : { static_cast<juce::Component*> (&number), static_cast<juce::Component*> (&caption) })
    {
        child->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (child);
    }

    textColour.addListener (this);
}

LoudnessNumeric::~LoudnessNumeric()
{
    textColour.removeListener (this);
}

void LoudnessNumeric::setCaption (const juce::String& captionText, bool numberOnTop)
{
    caption.setText (captionText);
    numberIsOnTop = numberOnTop;
    resized();
}

void LoudnessNumeric::setCaptionTextHeightProportion (float proportion)
{
    caption.setTextHeightProportion (proportion);
}

void LoudnessNumeric::setTextAboveLimit (const juce::String& aboveLimitText, float limit)
{
    number.setTextAboveLimit (aboveLimitText, limit);
}

void LoudnessNumeric::setShowPlusSign (bool shouldShowPlusSign)
{
    number.setShowPlusSign (shouldShowPlusSign);
}

void LoudnessNumeric::setNumberSideMargin (int margin)
{
    if (margin == numberSideMargin)
        return;

    numberSideMargin = margin;
    resized();
}

void LoudnessNumeric::resized()
{
    // removeFromBottom also shrinks area to the upper half, which keeps the odd pixel: a height of
    // 41 gives 21 above and 20 below. The margin comes off both sides, so the number loses twice
    // that width.
    auto area = getLocalBounds();
    const auto bottom = area.removeFromBottom (getHeight() / 2);
    number.setBounds ((numberIsOnTop ? area : bottom).reduced (numberSideMargin, 0));
    caption.setBounds (numberIsOnTop ? bottom : area);
}

void LoudnessNumeric::valueChanged (juce::Value&)
{
    // The children are bound to the same source instead of getting a copy, so later colour changes
    // reach them directly. Until the first change arrives here, each child keeps its own colour.
    number.getColourValue().referTo (textColour);
    caption.getColourValue().referTo (textColour);
}
