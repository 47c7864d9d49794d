/*
 * Draws a centred line made of a main part and an optional smaller subscript. The setters and a
 * change of the colour Value only request a repaint; splitting, measuring and colour parsing
 * happen anew in each paint, so nothing derived has to be kept up to date.
 */
#include "editor/ItemSwitcherCaption.h"

ItemSwitcherCaption::ItemSwitcherCaption()
{
    colour.addListener (this);
}

ItemSwitcherCaption::~ItemSwitcherCaption()
{
    colour.removeListener (this);
}

void ItemSwitcherCaption::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void ItemSwitcherCaption::setTextHeightProportion (float proportion)
{
    textHeightProportion = proportion;
    repaint();
}

void ItemSwitcherCaption::paint (juce::Graphics& g)
{
    // "S_Max" gives "S" and "Max". Without an underscore the main part is the whole text and the
    // subscript is empty; further underscores stay in the subscript.
    const auto mainText = text.upToFirstOccurrenceOf ("_", false, false);
    const auto subscript = text.fromFirstOccurrenceOf ("_", false, false);
    const juce::Font mainFont (static_cast<float> (getHeight()) * textHeightProportion);
    const juce::Font subscriptFont (mainFont.getHeight() * subscriptProportion);

    const float mainWidth = mainFont.getStringWidthFloat (mainText);
    const float totalWidth = mainWidth + subscriptFont.getStringWidthFloat (subscript);
    const float left = (static_cast<float> (getWidth()) - totalWidth) * 0.5f;
    // Centres ascent plus descent in the height: with height 20, ascent 15 and descent 5 the
    // baseline lies at 15.
    const float baseline = (static_cast<float> (getHeight()) + mainFont.getAscent() - mainFont.getDescent()) * 0.5f;

    g.setColour (juce::Colour::fromString (colour.toString()));
    g.setFont (mainFont);
    g.drawSingleLineText (mainText, juce::roundToInt (left), juce::roundToInt (baseline));

    if (subscript.isNotEmpty())
    {
        // The subscript sits on the main part's baseline, dropped by a third of its own height.
        g.setFont (subscriptFont);
        g.drawSingleLineText (subscript, juce::roundToInt (left + mainWidth),
                              juce::roundToInt (baseline + subscriptFont.getHeight() / 3.0f));
    }
}
