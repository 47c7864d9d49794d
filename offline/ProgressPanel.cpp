/*
 * Draws and lays out the yellow panel, its round cancel button and the progress bar beside it. The
 * free functions derive geometry from sizes and keep no state, so painting and layout agree by
 * calling shapeFor with the same height. ProgressOverlay copies the caller's atomic into a plain
 * double on a timer for the bar to show, and a button click goes back through the callback. The
 * atomic must outlive the overlay, which holds only a reference.
 */
#include "offline/ProgressPanel.h"

namespace ProgressPanel
{
juce::Colour panelColour()
{
    return juce::Colour (0xffffc800).darker (0.05f);
}

juce::Colour highlightColour()
{
    return juce::Colour (0xffffc800).brighter (0.4f);
}

Shape shapeFor (float height) noexcept
{
    if (height >= 120.0f)
        return { 8.0f, 16.0f };

    if (height <= 60.0f)
        return { 4.0f, (height - 4.0f) / 2.0f };

    // From 60 to 120 px a falls from 1 to 0 while b rises from 0 to 1, so both ends meet the fixed
    // cases without a jump. At 90 px both are 0.5, giving thickness 6 and corner 0.5 x 84 / 2 + 8
    // = 29.
    const float a = (height - 120.0f) / -60.0f;
    const float b = (height - 60.0f) / 60.0f;
    const float thickness = 4.0f * a + 8.0f * b;
    return { thickness, a * (height - thickness) / 2.0f + 16.0f * b };
}

juce::Rectangle<int> cornerBounds (int width, int height) noexcept
{
    const int margin = juce::jmin (10, static_cast<int> (height * 0.1));
    return { margin, margin, static_cast<int> (width * 0.6), juce::jmin (46, static_cast<int> (height * 0.3)) };
}

ProgressLayout progressLayout (juce::Rectangle<int> bounds, float borderThickness) noexcept
{
    // For 240 x 46 bounds and border 4 the side is 32 and the insets are 8 and 7, leaving 192 px
    // for the bar. Below 32 px of height the vertical inset stays 0, as a negative one would
    // enlarge the area.
    const int side = juce::jmax (bounds.getHeight() / 2, 32);
    auto area =
        bounds.reduced (static_cast<int> (2.0f * borderThickness), juce::jmax (0, (bounds.getHeight() - side) / 2));
    ProgressLayout layout;
    // This call also cuts the square off area, so the bar must be taken afterwards.
    layout.cancel = area.removeFromRight (side);
    layout.bar = area;
    return layout;
}

//==============================================================================
void RoundedPanel::paint (juce::Graphics& g)
{
    shape = shapeFor (static_cast<float> (getHeight()));
    const auto t = shape.borderThickness;
    // The outline is centred on its path; insetting by half its thickness keeps the outer half
    // inside the component.
    const auto area = getLocalBounds().toFloat().reduced (t / 2.0f);

    g.setColour (panelColour());
    g.fillRoundedRectangle (area, shape.cornerSize);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (area, shape.cornerSize, t);
}

//==============================================================================
ProgressCancelButton::ProgressCancelButton() : juce::Button ("progressCancelButton")
{
}

void ProgressCancelButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const float d = juce::jmin (w, h) - 4.0f;
    const juce::Rectangle<float> circle ((w - d) / 2.0f, (h - d) / 2.0f, d, d);

    g.setColour (highlighted ? highlightColour() : panelColour());
    g.fillEllipse (circle);
    g.setColour (juce::Colours::black);
    g.drawEllipse (circle, 4.0f);

    const float line = h * 0.05f + 2.0f;
    g.drawLine (0.24f * w + 2.0f, 0.24f * h + 2.0f, 0.76f * w - 2.0f, 0.76f * h - 2.0f, line);
    g.drawLine (0.24f * w + 2.0f, 0.76f * h - 2.0f, 0.76f * w - 2.0f, 0.24f * h + 2.0f, line);
}

bool ProgressCancelButton::hitTest (int x, int y)
{
    const int w = getWidth();
    const int h = getHeight();
    const int radius = juce::jmin (w, h) / 2;
    const double dx = x - w / 2.0;
    const double dy = y - h / 2.0;
    return dx * dx + dy * dy < static_cast<double> (radius) * radius;
}

//==============================================================================
ProgressOverlay::ProgressOverlay (const std::atomic<double>& progress, std::function<void()> onCancel)
    : source (progress), cancelAction (std::move (onCancel))
{
    addAndMakeVisible (progressBar);
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.addListener (this);
    addAndMakeVisible (cancelButton);
    startTimerHz (30);
}

ProgressOverlay::~ProgressOverlay()
{
    cancelButton.removeListener (this);
}

void ProgressOverlay::resized()
{
    // The border the panel has at its current height (it changes while the panel is animated).
    const auto* panel = findParentComponentOfClass<RoundedPanel>();
    // Computed from the height because the panel's stored shape is only updated when it paints,
    // which may come after this layout.
    const float border = panel != nullptr ? shapeFor (static_cast<float> (panel->getHeight())).borderThickness : 8.0f;
    const auto layout = progressLayout (getLocalBounds(), border);
    progressBar.setBounds (layout.bar);
    cancelButton.setBounds (layout.cancel);
}

void ProgressOverlay::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton && cancelAction != nullptr)
        cancelAction();
}

void ProgressOverlay::timerCallback()
{
    shownProgress = source.load (std::memory_order_relaxed);
}
} // namespace ProgressPanel
