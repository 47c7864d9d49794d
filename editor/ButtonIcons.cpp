/*
 * Builds two button icons as vector paths in a common 512-unit box, fits a path into a button's
 * area and picks the colour for a button's state. The paths carry no button size; fittedAndCentred
 * applies it afterwards, so one outline serves buttons of different sizes. The functions keep no
 * state between calls.
 */
#include "editor/ButtonIcons.h"

#include <cmath>

namespace ButtonIcons
{
juce::Path powerIcon()
{
    juce::Path icon;
    // The bar from (224, 32) to (288, 256): 64 wide with end radius 32.
    icon.addRoundedRectangle (224.0f, 32.0f, 64.0f, 224.0f, 32.0f);

    // The ring about (256, 256), radii 160 to 224: a 64-wide stroke on radius 192 whose round
    // ends lie at (150, 96) and (362, 96).
    const float gapHalfAngle = std::atan2 (106.0f, 160.0f);
    juce::Path arc;
    // JUCE measures these angles clockwise from twelve o'clock. The arc runs from about 33.5 to
    // 326.5 degrees, which leaves the gap at the top where the bar stands.
    arc.addCentredArc (256.0f, 256.0f, 192.0f, 192.0f, 0.0f, gapHalfAngle, juce::MathConstants<float>::twoPi - gapHalfAngle,
                       true);
    juce::Path ring;
    juce::PathStrokeType (64.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (ring, arc);
    icon.addPath (ring);
    icon.setUsingNonZeroWinding (true);
    return icon;
}

juce::Path undoArrow()
{
    constexpr float turnX = 288.0f;
    constexpr float upperTop = 140.32f, upperBottom = 225.37f;
    constexpr float lowerTop = 417.84f, lowerBottom = 501.99f;
    constexpr float end = 40.85f;

    juce::Path arrow;
    arrow.startNewSubPath (end, 182.66f); // the tip
    arrow.lineTo (220.78f, 44.99f);
    arrow.lineTo (221.0f, upperTop);
    arrow.lineTo (turnX, upperTop);

    // The outer edge of the half turn reaches x 468.85, the inner one x 384.51.
    const float outerRadius = (lowerBottom - upperTop) * 0.5f;
    // Runs clockwise from the top of the turn to its bottom, continuing the current outline
    // instead of starting a new one. The radius is (501.99 - 140.32) / 2 = 180.835.
    arrow.addCentredArc (turnX, upperTop + outerRadius, 468.85f - turnX, outerRadius, 0.0f, 0.0f,
                         juce::MathConstants<float>::pi, false);
    arrow.lineTo (end, lowerBottom);
    arrow.lineTo (end, lowerTop);
    arrow.lineTo (turnX, lowerTop);

    const float innerRadius = (lowerTop - upperBottom) * 0.5f;
    // Goes back from bottom to top, opposite to the outer edge, so that the outline encloses only
    // the band between the two.
    arrow.addCentredArc (turnX, upperBottom + innerRadius, 384.51f - turnX, innerRadius, 0.0f,
                         juce::MathConstants<float>::pi, 0.0f, false);
    arrow.lineTo (221.3f, upperBottom);
    arrow.lineTo (221.58f, 318.99f);
    arrow.closeSubPath();
    arrow.setUsingNonZeroWinding (true);
    return arrow;
}

juce::Path fittedAndCentred (juce::Path path, float width, float height)
{
    path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, 0.9f * width, 0.9f * height, true,
                                                        juce::Justification::centred));
    // Centres by the bounds the scaled path really has. A path of 100 x 200 in a 40 x 40 button
    // becomes 18 x 36 and lands at (11, 2).
    const auto bounds = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation ((width - bounds.getWidth()) * 0.5f - bounds.getX(),
                                                             (height - bounds.getHeight()) * 0.5f - bounds.getY()));
    return path;
}
juce::Colour iconColour (juce::Colour colour, bool enabled, bool mouseOver)
{
    // Disabled takes precedence over the mouse, and the alpha is replaced, not multiplied.
    if (! enabled)
        return colour.withAlpha (0.5f);

    return mouseOver ? colour.brighter (1.2f) : colour;
}
} // namespace ButtonIcons
