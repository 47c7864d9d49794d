#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/** The parts the offline-analysis dialog and the report dialog share: the rounded yellow panel
    that morphs into a pill as it gets low, the round cancel button and the progress bar with it.
    Geometry is given as pure functions. [message thread] */
namespace ProgressPanel
{
/** ARGB ffffc800 darkened by 0.05: the panel. */
juce::Colour panelColour();
/** The same brightened by 0.4: the cancel button under the mouse. */
juce::Colour highlightColour();

/** Border thickness and corner size of a panel of this height: 8 and 16 from 120 px up, a pill
    (4, half the inner height) from 60 px down, blended in between. */
struct Shape
{
    float borderThickness = 8.0f;
    float cornerSize = 16.0f;
};

Shape shapeFor (float height) noexcept;

/** The small box in the top left corner while work runs: m = min (10, H x 0.1) from the corner,
    60 % of the width, at most 46 px high. */
juce::Rectangle<int> cornerBounds (int width, int height) noexcept;

/** Progress bar and cancel button in an overlay's bounds, with the enclosing panel's border
    thickness: the cancel button a square of side max (height / 2, 32) at the right, the bar the
    rest, both vertically centred and kept 2 x border from the sides. */
struct ProgressLayout
{
    juce::Rectangle<int> bar;
    juce::Rectangle<int> cancel;
};

ProgressLayout progressLayout (juce::Rectangle<int> bounds, float borderThickness) noexcept;

//==============================================================================
/** A component painted as the rounded panel; its paint stores the shape it used, so children
    lay themselves out along its current border. */
class RoundedPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    float getBorderThickness() const noexcept { return shape.borderThickness; }
    float getCornerSize() const noexcept { return shape.cornerSize; }

private:
    Shape shape;
};

/** A round button with a cross ("progressCancelButton"): only points inside the circle hit. */
class ProgressCancelButton : public juce::Button
{
public:
    ProgressCancelButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    bool hitTest (int x, int y) override;
};

/** A progress bar showing a worker's progress (0 to 1, read from its atomic about 30 times a
    second) and a cancel button that Escape and Return press as well. */
class ProgressOverlay : public juce::Component, public juce::Button::Listener, private juce::Timer
{
public:
    ProgressOverlay (const std::atomic<double>& progress, std::function<void()> onCancel);
    ~ProgressOverlay() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    ProgressCancelButton cancelButton;
    juce::ProgressBar progressBar { shownProgress };

private:
    void timerCallback() override;

    const std::atomic<double>& source;
    double shownProgress = 0.0;
    std::function<void()> cancelAction;
};
} // namespace ProgressPanel
