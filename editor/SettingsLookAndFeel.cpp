/*
 * Draws the sliders and tabs of a panel with plain paths and gradients. For a linear slider, the
 * background method paints the track and the thumb method picks a shape by slider style, taking
 * the knob colour and outline from SliderThumbStyle and leaving the painting to drawRoundThumb or
 * drawPointer. Tabs are painted in layers, each over the one before: fill, outline, then text.
 * Nothing is kept between calls, so each result depends on the arguments and the component's
 * current state.
 */
#include "editor/SettingsLookAndFeel.h"

#include "editor/SliderThumbStyle.h"

#include <cmath>

SettingsLookAndFeel::~SettingsLookAndFeel() = default;

void SettingsLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float,
                                                      float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    constexpr float t = 2.0f;
    const auto trackColour = slider.findColour (juce::Slider::trackColourId);
    // Black laid over the track colour at low opacity. The first edge is the darker one, and less
    // so when the slider is disabled; the gradient runs across the 2 px thickness, not along the
    // track.
    const auto c1 = trackColour.overlaidWith (juce::Colour (slider.isEnabled() ? 0x13000000u : 0x09000000u));
    const auto c2 = trackColour.overlaidWith (juce::Colour (0x06000000));

    juce::Path track;

    if (slider.isHorizontal())
    {
        const float iy = static_cast<float> (y) + static_cast<float> (height) * 0.5f - t * 0.5f;
        // Centred across the slider and 1 px longer at each end: a height of 24 from y = 0 puts
        // the track at 11 to 13.
        track.addRoundedRectangle (static_cast<float> (x) - t * 0.5f, iy, static_cast<float> (width) + t, t, 1.0f);
        g.setGradientFill (juce::ColourGradient (c1, 0.0f, iy, c2, 0.0f, iy + t, false));
    }
    else
    {
        const float ix = static_cast<float> (x) + static_cast<float> (width) * 0.5f - t * 0.5f;
        track.addRoundedRectangle (ix, static_cast<float> (y) - t * 0.5f, t, static_cast<float> (height) + t, 1.0f);
        g.setGradientFill (juce::ColourGradient (c1, ix, 0.0f, c2, ix + t, 0.0f, false));
    }

    g.fillPath (track);
    g.setColour (trackColour.contrasting (0.5f));
    g.strokePath (track, juce::PathStrokeType (0.5f));
}

void SettingsLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                 float sliderPos, float minSliderPos, float maxSliderPos,
                                                 juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The drawn thumb is 2 px smaller in radius than the one reported for the slider.
    const auto r = static_cast<float> (getSliderThumbRadius (slider) - 2);
    const auto knob = SliderThumbStyle::knobColour (slider);
    const auto outline = SliderThumbStyle::outlineThickness (slider);
    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width);
    const auto fh = static_cast<float> (height);

    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        const bool horizontal = style == juce::Slider::LinearHorizontal;
        // sliderPos is a coordinate along the slider's own axis; the other coordinate is the
        // middle of the area.
        const float centreX = horizontal ? sliderPos : fx + fw * 0.5f;
        const float centreY = horizontal ? fy + fh * 0.5f : sliderPos;
        drawRoundThumb (g, centreX - r, centreY - r, r * 2.0f, knob, outline);
        return;
    }

    if (style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal)
    {
        const float sr = juce::jmin (r, fh * 0.4f);

        // The band between the thumbs is measured from the slider's top, as the range slider
        // lays itself out.
        const juce::Rectangle<float> band (minSliderPos, (fh - 2.0f) / 2.0f, maxSliderPos - minSliderPos, 2.0f);
        g.setColour (knob);
        g.fillRect (band);
        g.setColour (juce::Colours::black);
        g.drawRect (band.expanded (1.0f), 1.0f);

        // The maximum's pointer sits above the centre line and points down (direction 2), the
        // minimum's below it and points up, as direction 4 is a full turn. For y = 0, height 40
        // and r = 8 their tops are at 3.5 and 20.5. The half pixels put the straight outlines on
        // pixel centres, and the limits hold the pointers near the area when it is too low for
        // both.
        drawPointer (g, std::floor (maxSliderPos - r) + 0.5f,
                     std::floor (juce::jmax (0.0f, fy + fh * 0.5f - r * 2.0f)) - 0.5f, r * 2.0f, knob, outline, 2);
        drawPointer (g, std::floor (minSliderPos - sr) + 0.5f,
                     std::floor (juce::jmin (fy + fh - r * 2.0f, fy + fh * 0.5f)) + 0.5f, r * 2.0f, knob, outline, 4);
        return;
    }

    juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                 slider);
}

void SettingsLookAndFeel::drawRoundThumb (juce::Graphics& g, float x, float y, float diameter, juce::Colour colour,
                                          float outlineThickness)
{
    juce::Path thumb;
    // A stroke lies half on each side of its path, so the circle is inset by half the outline:
    // diameter 16 and outline 2 give a 14 px circle whose stroke ends exactly at 16.
    thumb.addEllipse (x + outlineThickness / 2.0f, y + outlineThickness / 2.0f, diameter - outlineThickness,
                      diameter - outlineThickness);

    // Drawn before the fill, so that just the blurred rim shows around the thumb.
    juce::DropShadow (juce::Colours::black, 1, {}).drawForPath (g, thumb);

    g.setColour (colour);
    g.fillPath (thumb);
    g.setColour (juce::Colours::black);
    g.strokePath (thumb, juce::PathStrokeType (outlineThickness));
}

void SettingsLookAndFeel::drawPointer (juce::Graphics& g, float x, float y, float size, juce::Colour colour,
                                       float outlineThickness, int direction)
{
    if (size <= outlineThickness)
        return;

    juce::Path pointer;
    // Tip at the top centre, shoulders at 60 % of the height, flat base: for size 10 the tip is at
    // (5, 0) and the sides run from y = 6 to 10. Quarter turns about the square's centre keep the
    // shape inside the square.
    pointer.startNewSubPath (x + size / 2.0f, y);
    pointer.lineTo (x + size, y + size * 0.6f);
    pointer.lineTo (x + size, y + size);
    pointer.lineTo (x, y + size);
    pointer.lineTo (x, y + size * 0.6f);
    pointer.closeSubPath();
    pointer.applyTransform (juce::AffineTransform::rotation (
        static_cast<float> (direction) * juce::MathConstants<float>::halfPi, x + size / 2.0f, y + size / 2.0f));

    g.setColour (colour);
    g.fillPath (pointer);
    g.setColour (juce::Colours::black);
    g.strokePath (pointer, juce::PathStrokeType (outlineThickness));
}

void SettingsLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                         bool isMouseDown)
{
    const auto activeArea = button.getActiveArea();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const auto background = button.getTabBackgroundColour();

    if (button.getToggleState())
    {
        g.setColour (background);
    }
    else
    {
        juce::Point<int> p1, p2;

        // p1 is on the outer side of the bar and p2 on the side facing the content, so an
        // unselected tab gets darker towards the content: for tabs at the top, from top to bottom.
        switch (orientation)
        {
            case juce::TabbedButtonBar::TabsAtBottom:
                p1 = activeArea.getBottomLeft();
                p2 = activeArea.getTopLeft();
                break;
            case juce::TabbedButtonBar::TabsAtTop:
                p1 = activeArea.getTopLeft();
                p2 = activeArea.getBottomLeft();
                break;
            case juce::TabbedButtonBar::TabsAtRight:
                p1 = activeArea.getTopRight();
                p2 = activeArea.getTopLeft();
                break;
            case juce::TabbedButtonBar::TabsAtLeft:
                p1 = activeArea.getTopLeft();
                p2 = activeArea.getTopRight();
                break;
            default:
                break;
        }

        g.setGradientFill (juce::ColourGradient (background.darker (0.2f), p1.toFloat(), background.darker (1.2f),
                                                 p2.toFloat(), false));
    }

    g.fillRect (activeArea);

    g.setColour (button.findColour (juce::TabbedButtonBar::tabOutlineColourId));
    // The side facing the content gets no line, so the tab stays open towards it. Each strip is
    // cut off the remaining area, which keeps corners from being painted twice, as would show with
    // a translucent colour.
    auto outlineArea = activeArea;

    if (orientation != juce::TabbedButtonBar::TabsAtBottom)
        g.fillRect (outlineArea.removeFromTop (1));
    if (orientation != juce::TabbedButtonBar::TabsAtTop)
        g.fillRect (outlineArea.removeFromBottom (1));
    if (orientation != juce::TabbedButtonBar::TabsAtRight)
        g.fillRect (outlineArea.removeFromLeft (1));
    if (orientation != juce::TabbedButtonBar::TabsAtLeft)
        g.fillRect (outlineArea.removeFromRight (1));

    // Disabled takes precedence over hover and press.
    const float alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;
    auto textColour = background.contrasting().withMultipliedAlpha (alpha);

    if (auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>())
    {
        const auto colourId =
            button.isFrontTab() ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId;

        // A colour set on the bar wins over one set on this look, and either replaces the computed
        // colour together with its alpha.
        if (bar->isColourSpecified (colourId))
            textColour = bar->findColour (colourId);
        else if (isColourSpecified (colourId))
            textColour = findColour (colourId);
    }

    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth();
    float depth = area.getHeight();

    // The text is laid out as a horizontal line and turned afterwards, so for vertical bars the
    // line length is the area's height: 24 by 100 px gives length 100 and depth 24.
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    juce::TextLayout layout;
    createTabTextLayout (button, length, depth, textColour, layout);

    juce::AffineTransform transform;

    switch (orientation)
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // Rotation is about the origin, so the turned text is then moved to a corner: bottom
            // left here, to read upwards, and top right for tabs at the right, to read downwards.
            transform =
                transform.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            transform =
                transform.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
        default:
            transform = transform.translated (area.getX(), area.getY());
            break;
    }

    // Stays in force for whatever is drawn with g afterwards, so the text has to come last.
    g.addTransform (transform);
    layout.draw (g, juce::Rectangle<float> (length, depth));
}

void SettingsLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}
