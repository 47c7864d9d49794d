/*
 * Paints linear sliders as a recessed track with a thumb on it: a wide fader cap for the
 * LinearVertical style, the stock LookAndFeel_V2 thumb for the others. The cap size is worked out
 * from the slider width in one place, capWidth, which both the drawing and the thumb radius use,
 * so the room reserved for the cap follows its painted size.
 */
#include "editor/MoveAwayForFineAdjustmentLookAndFeel.h"

#include "editor/SliderThumbStyle.h"

MoveAwayForFineAdjustmentLookAndFeel::~MoveAwayForFineAdjustmentLookAndFeel() = default;

float MoveAwayForFineAdjustmentLookAndFeel::capWidth (int sliderWidth) noexcept
{
    // A slider 50 px wide gets a 46 px cap; from about 87 px on the cap stays at 80.
    return juce::jmin (static_cast<float> (sliderWidth) * 0.92f, 80.0f);
}

int MoveAwayForFineAdjustmentLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // Half the cap height plus 4 px. JUCE's slider layout keeps this radius free at both ends of
    // the travel, so the cap is not cut off at the extremes. The cast drops the fraction: 15.5
    // becomes 15.
    if (slider.isVertical())
        return static_cast<int> (capWidth (slider.getWidth()) * capHeightProportion / 2.0f + 4.0f);

    return SliderThumbStyle::baseThumbRadius (slider);
}

void MoveAwayForFineAdjustmentLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // The bar styles get the background fill alone, with neither track nor thumb.
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        return;

    // The track has to come first, as the thumb is painted over it.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void MoveAwayForFineAdjustmentLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width,
                                                                       int height, float, float, float,
                                                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Uses the base radius and not getSliderThumbRadius, which grows with the cap on vertical
    // sliders and would make the track thicker as well.
    const auto r = static_cast<float> (SliderThumbStyle::baseThumbRadius (slider));
    const auto trackColour = slider.findColour (juce::Slider::trackColourId);
    // The dark edge of the groove is weaker on a disabled slider, which makes the track look
    // flatter.
    const auto c1 = trackColour.overlaidWith (juce::Colours::black.withAlpha (slider.isEnabled() ? 0.5f : 0.25f));
    const auto c2 = trackColour.overlaidWith (juce::Colour (0x14000000));

    juce::Path track;

    if (slider.isVertical())
    {
        // The track is r thick, centred across the slider, and reaches r / 2 past both ends: with
        // x = 0, width = 40 and r = 6 it spans 17 to 23. The gradient runs across the track from
        // the dark edge to the lighter one.
        const float ix = static_cast<float> (x) + static_cast<float> (width) * 0.5f - r * 0.5f;
        track.addRoundedRectangle (ix, static_cast<float> (y) - r * 0.5f, r, static_cast<float> (height) + r, 5.0f);
        g.setGradientFill (juce::ColourGradient (c1, ix, 0.0f, c2, ix + r, 0.0f, false));
    }
    else
    {
        const float iy = static_cast<float> (y) + static_cast<float> (height) * 0.5f - r * 0.5f;
        track.addRoundedRectangle (static_cast<float> (x) - r * 0.5f, iy, static_cast<float> (width) + r, r, 5.0f);
        g.setGradientFill (juce::ColourGradient (c1, 0.0f, iy, c2, 0.0f, iy + r, false));
    }

    g.fillPath (track);
    g.setColour (juce::Colour (0x4c000000));
    g.strokePath (track, juce::PathStrokeType (0.5f));
}

void MoveAwayForFineAdjustmentLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width,
                                                                  int height, float sliderPos, float minSliderPos,
                                                                  float maxSliderPos, juce::Slider::SliderStyle style,
                                                                  juce::Slider& slider)
{
    // Vertical sliders with two or three values also end up here, because only the plain vertical
    // style has the cap.
    if (style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                     style, slider);
        return;
    }

    const auto knob = SliderThumbStyle::knobColour (slider);
    const float capW = capWidth (slider.getWidth());
    const float capH = capW * capHeightProportion;
    const float centreX = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    // Dropping the fraction and adding a half puts the centre in the middle of a pixel row, so the
    // 1 px line below stays sharp: 57.8 becomes 57.5 and fills row 57.
    const float centreY = static_cast<float> (static_cast<int> (sliderPos)) + 0.5f;
    const float left = centreX - capW / 2.0f;
    const float top = centreY - capH / 2.0f;

    juce::Path cap;
    cap.addRoundedRectangle (left, top, capW, capH, 5.0f);

    // The order is shadow, outline, fill. The fill covers the inner half of the outline, leaving
    // only its outer half visible around the cap.
    juce::DropShadow (juce::Colours::black, 4, {}).drawForPath (g, cap);

    g.setColour (juce::Colours::black);
    g.strokePath (cap, juce::PathStrokeType (SliderThumbStyle::outlineThickness (slider)));

    // Dark at the top and bottom edges and brightest halfway, which gives the cap a rounded look.
    juce::ColourGradient gradient (knob.darker (0.4f), left, top, knob.darker (0.4f), left, top + capH, false);
    gradient.addColour (0.5, knob.brighter (0.4f));
    g.setGradientFill (gradient);
    g.fillPath (cap);

    g.setColour (juce::Colours::black);
    // The line across the middle marks the exact position of the value on the cap.
    g.drawLine (left, centreY, left + capW, centreY, 1.0f);
}
