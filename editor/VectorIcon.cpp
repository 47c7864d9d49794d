/*
 * Draws a small icon chosen by a type number, scaled to the component's current bounds. The paint
 * method sets the colour once and then draws rectangles itself or hands over to a helper for
 * arrows, bars or a clock, which rely on that colour. Unknown types draw nothing.
 */
#include "editor/VectorIcon.h"

#include <cmath>

namespace
{
/** An open two-segment arrowhead through a, tip and b. */
juce::Path head (juce::Point<float> a, juce::Point<float> tip, juce::Point<float> b)
{
    juce::Path path;
    path.startNewSubPath (a);
    path.lineTo (tip);
    path.lineTo (b);
    return path;
}
} // namespace

VectorIcon::VectorIcon (int type) : iconType (type)
{
    // Clicks pass through to whatever lies beneath the icon.
    setInterceptsMouseClicks (false, false);
}

VectorIcon::~VectorIcon() = default;

void VectorIcon::paint (juce::Graphics& g)
{
    g.setColour (colour);

    switch (iconType)
    {
        case 0:
        case 1:
        case 2:
        case 3:
            paintArrows (g);
            break;
        case 4:
            paintBars (g);
            break;
        case 5:
            g.drawRect (getLocalBounds(), static_cast<int> (lineThickness));
            // Both casts truncate: a width of 25 gives a block 7 px wide starting at 17.
            g.fillRect (static_cast<int> (getWidth() * 0.7f), 0, static_cast<int> (getWidth() * 0.3f), getHeight());
            break;
        case 6:
            g.drawRect (getLocalBounds(), static_cast<int> (lineThickness));
            break;
        case 7:
            paintClock (g);
            break;
        default:
            break;
    }
}

void VectorIcon::paintArrows (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // Keeps the mitred corners of the heads inside the bounds.
    const float i = std::sqrt (2.0f) * lineThickness * 0.5f;
    const juce::PathStrokeType stroke (lineThickness);
    juce::Path shaft;

    if (iconType == 0)
    {
        // Each head is s high and about s / 2 deep, centred vertically. For 40 x 24, s is 20 and
        // top is 2; for 60 x 24, the height limits s to 24 and top is 0.
        const float s = juce::jmin (w * 0.5f, h);
        const float top = w * 0.5f > h ? 0.0f : (h - w * 0.5f) * 0.5f;
        const float c = std::floor (h * 0.5f);

        shaft.addLineSegment ({ i, c, w - i, c }, lineThickness);
        g.fillPath (shaft);
        g.strokePath (head ({ s * 0.5f + i, top + i }, { i, c }, { s * 0.5f + i, top + s - i }), stroke);
        g.strokePath (head ({ w - s * 0.5f - i, top + i }, { w - i, c }, { w - s * 0.5f - i, top + s - i }), stroke);
        return;
    }

    // The same geometry turned upright, with width and height swapped.
    const float s = juce::jmin (h * 0.5f, w);
    const float left = h * 0.5f > w ? 0.0f : (w - h * 0.5f) * 0.5f;
    const float c = std::floor (w * 0.5f);

    shaft.addLineSegment ({ c, i, c, h - i }, lineThickness);
    g.fillPath (shaft);

    // Type 1 gets both heads, type 2 only the upper one and type 3 only the lower one.
    if (iconType == 1 || iconType == 2)
        g.strokePath (head ({ left + i, s * 0.5f + i }, { c, i }, { left + s - i, s * 0.5f + i }), stroke);

    if (iconType == 1 || iconType == 3)
        g.strokePath (head ({ left + i, h - s * 0.5f - i }, { c, h - i }, { left + s - i, h - s * 0.5f - i }), stroke);
}

void VectorIcon::paintBars (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // Whole-pixel bars after reserving two gaps: a width of 30 gives bars of 9 px and leaves 1 px
    // spare at the left.
    const float b = std::floor ((w - 2.0f) / 3.0f);
    // The bars stand flush right, one pixel apart.
    const float x0 = w - 3.0f * b - 2.0f;

    g.fillRect (juce::Rectangle<float> (x0, h * 0.3f, b, h * 0.7f));
    g.fillRect (juce::Rectangle<float> (x0 + b + 1.0f, 0.0f, b, h));
    g.fillRect (juce::Rectangle<float> (x0 + 2.0f * (b + 1.0f), h * 0.5f, b, h * 0.5f));
}

void VectorIcon::paintClock (juce::Graphics& g)
{
    // The outline is centred on the ellipse, so the diameter gives up one line thickness: a side
    // of 20 with thickness 2 gives 18.
    const int d = juce::jmin (getWidth(), getHeight()) - static_cast<int> (lineThickness);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto diameter = static_cast<float> (d);

    g.drawEllipse ((w - diameter) / 2.0f, (h - diameter) / 2.0f, diameter, diameter, lineThickness);
    // Hands at twelve and at five o'clock.
    g.drawLine (w / 2.0f, h / 2.0f, w / 2.0f, h * 0.2f, lineThickness);
    // Five o'clock is 150 degrees clockwise from twelve, hence 0.5 across and 0.866 down, as y
    // grows downwards. The hand is 0.3 diameters long.
    g.drawLine (w / 2.0f, h / 2.0f, w / 2.0f + diameter * 0.3f * 0.5f, h / 2.0f + diameter * 0.3f * 0.866f,
                lineThickness);
}
