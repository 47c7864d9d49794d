/*
 * Draws the editor's progress bars, layout resizer bars and call-out backgrounds through overrides
 * that JUCE calls while painting. The methods share no mutable state: sizes, progress and mouse
 * state arrive as arguments, and the shadow image belongs to the caller.
 */
#include "editor/TessaroLookAndFeel.h"

TessaroLookAndFeel::~TessaroLookAndFeel() = default;

void TessaroLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height, double progress,
                                          const juce::String& textToShow)
{
    g.setColour (juce::Colours::black);

    int textWidth = 0;

    if (textToShow.isNotEmpty())
    {
        textWidth = static_cast<int> (height * 1.5);
        g.setFont (static_cast<float> (height) * 0.6f);
        g.drawText (textToShow, width - textWidth, 0, textWidth, height, juce::Justification::centred, false);
    }

    // The outline is 4 px wide and centred 2 px inside the bounds, so its outer edge touches them.
    // With text, a 200 x 20 bar gives a 30 px text area and a barWidth of 166.
    const int barWidth = width - 4 - textWidth;
    const auto capsuleHeight = static_cast<float> (height - 4);
    g.drawRoundedRectangle (2.0f, 2.0f, static_cast<float> (barWidth), capsuleHeight, capsuleHeight / 2.0f, 4.0f);

    // An indeterminate or finished bar shows only its outline.
    if (progress >= 0.0 && progress < 1.0)
    {
        // The left half of a circle that leaves a 2 px gap inside the outline; angles run
        // clockwise from twelve o'clock.
        juce::Path leftEnd;
        leftEnd.addPieSegment (6.0f, 6.0f, static_cast<float> (height - 12), static_cast<float> (height - 12),
                               juce::MathConstants<float>::pi, juce::MathConstants<float>::twoPi, 0.0f);
        g.fillPath (leftEnd);
        // Progress scales only the straight part: with barWidth 166 and height 20, half progress
        // fills 75 of 150 px.
        g.fillRect (static_cast<int> ((height - 4) / 2.0f), 6,
                    static_cast<int> (static_cast<double> (barWidth - (height - 4)) * progress), height - 12);
    }
}

void TessaroLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool isMouseOver,
                                                          bool isMouseDragging)
{
    if (isMouseOver || isMouseDragging)
        g.fillAll (juce::Colour (resizerHighlightColour));
}

void TessaroLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                   juce::Image& cachedImage)
{
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, { 0, 2 }).drawForPath (shadowGraphics, path);
    }

    // Images are drawn with the current colour's opacity, so an opaque colour is set first.
    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    g.setColour (juce::Colour::greyLevel (0.13f).withAlpha (0.9f));
    g.fillPath (path);

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}
