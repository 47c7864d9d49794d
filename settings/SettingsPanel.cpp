#include "settings/SettingsPanel.h"

#include "editor/TooltipWithComponents.h"
#include "processor/TessaroAudioProcessor.h"

#include <cmath>

namespace
{
void setButtonColours (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd3d3d3));
}

void fillIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> box)
{
    g.setColour (SettingsPanel::panelColour());
    g.fillPath (icon, icon.getTransformToScaleToFit (box, true));
}
} // namespace

//==============================================================================
juce::Path SettingsPanel::wrenchIcon()
{
    // Drawn along the x axis (head centred on the origin, jaw open to the left, handle to the
    // right), then turned so the head sits at the top right.
    constexpr float radius = 100.0f, jawHalfWidth = 38.0f, jawBottom = -10.0f;
    constexpr float handleHalfWidth = 36.0f, handleEnd = 330.0f, holeRadius = 16.0f;
    const float pi = juce::MathConstants<float>::pi;

    const auto onCircle = [radius] (float angle)
    { return juce::Point<float> (radius * std::cos (angle), radius * std::sin (angle)); };
    const float jawAngle = std::atan2 (jawHalfWidth, -std::sqrt (radius * radius - jawHalfWidth * jawHalfWidth));
    const float handleAngle =
        std::atan2 (handleHalfWidth, std::sqrt (radius * radius - handleHalfWidth * handleHalfWidth));
    constexpr int steps = 24;

    juce::Path path;
    path.startNewSubPath (onCircle (jawAngle));

    for (int i = 1; i <= steps; ++i)
        path.lineTo (onCircle (jawAngle + (handleAngle - jawAngle) * static_cast<float> (i) / steps));

    path.lineTo (handleEnd, handleHalfWidth);

    for (int i = 1; i < steps; ++i)
    {
        const float a = pi / 2.0f - pi * static_cast<float> (i) / steps;
        path.lineTo (handleEnd + handleHalfWidth * std::cos (a), handleHalfWidth * std::sin (a));
    }

    path.lineTo (handleEnd, -handleHalfWidth);

    for (int i = 0; i <= steps; ++i)
        path.lineTo (onCircle (-handleAngle + (handleAngle - jawAngle) * static_cast<float> (i) / steps));

    path.lineTo (jawBottom, -jawHalfWidth);
    path.lineTo (jawBottom, jawHalfWidth);
    path.closeSubPath();

    path.addEllipse (handleEnd - holeRadius, -holeRadius, 2.0f * holeRadius, 2.0f * holeRadius);
    path.setUsingNonZeroWinding (false);

    path.applyTransform (juce::AffineTransform::rotation (0.75f * pi));
    path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, 512.0f, 512.0f, true));
    return path;
}

juce::Path SettingsPanel::twoWindowsIcon()
{
    juce::Path path;

    // The front frame: the outer rectangle clockwise, the cut-out anticlockwise.
    path.startNewSubPath (96.0f, 128.0f);
    path.lineTo (480.0f, 128.0f);
    path.lineTo (480.0f, 448.0f);
    path.lineTo (96.0f, 448.0f);
    path.closeSubPath();
    path.startNewSubPath (147.0f, 179.0f);
    path.lineTo (147.0f, 397.0f);
    path.lineTo (429.0f, 397.0f);
    path.lineTo (429.0f, 179.0f);
    path.closeSubPath();

    // What shows of the frame behind it.
    path.startNewSubPath (7.0f, 39.0f);
    for (const auto& p : { juce::Point<float> (7, 359),
                           { 80, 359 },
                           { 80, 308 },
                           { 58, 308 },
                           { 58, 90 },
                           { 340, 90 },
                           { 340, 112 },
                           { 391, 112 },
                           { 391, 39 } })
        path.lineTo (p);
    path.closeSubPath();

    path.setUsingNonZeroWinding (true);
    return path;
}

SettingsPanel::ShowOrHideSettingsButton::ShowOrHideSettingsButton() : juce::TextButton ("Settings and Presets")
{
    setButtonText ("Settings and Presets");
    setButtonColours (*this);
}

void SettingsPanel::ShowOrHideSettingsButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    juce::TextButton::paintButton (g, isMouseOverButton, isButtonDown);
    static const auto icon = wrenchIcon();
    fillIcon (g, icon, { static_cast<float> (getWidth() - 20), 4.5f, 15.0f, 15.0f });
}

SettingsPanel::DetachButton::DetachButton()
{
    setButtonColours (*this);
}

void SettingsPanel::DetachButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    juce::TextButton::paintButton (g, isMouseOverButton, isButtonDown);
    static const auto icon = twoWindowsIcon();
    const auto bounds = getLocalBounds().toFloat();
    fillIcon (g, icon, bounds.withSizeKeepingCentre (bounds.getWidth() * 0.6f, bounds.getHeight() * 0.6f));
}

//==============================================================================
SettingsPanel::SettingsPanel (TessaroAudioProcessor& p, juce::Component& ownerComponent, const SettingsValues& values,
                              TooltipWithComponents& tooltipToUse, juce::OwnedArray<juce::Label>& labels)
    : processor (p),
      owner (ownerComponent),
      settingsValues (values),
      tooltip (tooltipToUse),
      helpLabels (labels),
      settings (p, &ownerComponent, settingsValues, tooltipToUse, labels),
      // The program keeps its own switch, so a loaded state never floats or docks its panel.
      showFloatingWindow (p.isStandaloneBuild() ? settingsValues.showFloatingSettingsWindowInStandalone
                                                : settingsValues.showFloatingSettingsWindow),
      floatingWindowState (values.floatingSettingsWindowState != nullptr ? values.floatingSettingsWindowState
                                                                         : &ownWindowState)
{
    setSize (contentWidth + stripWidth, initialHeight);

    detachButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    detachButton.addListener (this);
    addAndMakeVisible (detachButton);
    showOrHideButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    showOrHideButton.addListener (this);
    addAndMakeVisible (showOrHideButton);

    settings.setLookAndFeel (&settingsLookAndFeel);
    addAndMakeVisible (settings);

    showFloatingWindow.addListener (this);
    currentPresetIndex.referTo (settingsValues.currentPresetIndex);
    currentPresetIndex.addListener (this);

    if (static_cast<bool> (showFloatingWindow.getValue()))
        openFloatingWindow();

    tooltip.setTooltipComponent (&detachButton,
                                 addHelpTextLabel (helpLabels, "Opens the settings panel in a separate window."));
    tooltip.setTooltipComponent (&showOrHideButton,
                                 addHelpTextLabel (helpLabels, "Shows or hides the settings panel."));
}

SettingsPanel::~SettingsPanel()
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
    currentPresetIndex.removeListener (this);
    showFloatingWindow.removeListener (this);
    // The window goes with the editor, but the setting stays: the next editor opens it again.
    floatingWindow.reset();
    settings.setLookAndFeel (nullptr);
    showOrHideButton.removeListener (this);
    detachButton.removeListener (this);
}

void SettingsPanel::setCollapsedPosition (int x, int y)
{
    setTopLeftPosition (x, y);
    collapsedX = x;
}

void SettingsPanel::setExpanded (bool expand)
{
    expanded = expand;
    const int targetX = collapsedX + (expand ? contentWidth : 0);
    // A slide still running is replaced from where it stands, so quick clicks end at one end.
    juce::Desktop::getInstance().getAnimator().animateComponent (this, getBounds().withX (targetX), 1.0f, slideMs,
                                                                 false, 0.0, 0.0);
}

void SettingsPanel::openFloatingWindow()
{
    auto content = std::make_unique<Settings::Content> (processor, nullptr, settingsValues, tooltip, helpLabels);
    content->setLookAndFeel (&settingsLookAndFeel);
    auto* audioSettingsRequest = &content->getAudioSettingsRequest();

    // The window owns the content from here on and hands itself to floatingWindow.
    new FloatingToolWindow ("Settings and Presets", *floatingWindowState, content.release(), floatingWindow,
                            contentWidth, 700, contentWidth, 52, contentWidth, 100000);

    floatingWindow->setLookAndFeel (&getLookAndFeel());
    floatingWindow->setColour (juce::ResizableWindow::backgroundColourId, panelColour());
    floatingWindow->getWindowShownValue().referTo (showFloatingWindow);
    // Hidden with the editor when a host hides its plug-in window but keeps the editor.
    floatingWindow->followVisibilityOf (owner);

    // The program's own window would hide behind it; there, Ctrl+"," asks for the audio settings.
    if (processor.isStandaloneBuild())
        floatingWindow->forwardAudioSettingsKeyTo (*audioSettingsRequest);
    else
        floatingWindow->setAlwaysOnTop (true);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, w - stripWidth, h, 6.0f);
    // Square left corners: they lie at the editor's edge.
    shape.addRectangle (0.0f, 0.0f, 6.0f, h);
    // The top bar; its right end is the tab.
    shape.addRoundedRectangle (0.0f, 0.0f, w, static_cast<float> (topBarHeight), 6.0f);

    g.setColour (panelColour());
    g.fillPath (shape);
}

bool SettingsPanel::hitTest (int x, int y)
{
    if (y < 0 || y > getHeight())
        return false;

    if (x >= 0 && x <= getWidth() - stripWidth)
        return true;

    return y <= topBarHeight - 1 && x >= 0 && x <= getWidth();
}

void SettingsPanel::resized()
{
    detachButton.setBounds (3, 3, 32, 24);
    showOrHideButton.setBounds (35, 3, getWidth() - 38, 24);
    settings.setBounds (0, contentTop, contentWidth, getHeight() - contentTop);
}

void SettingsPanel::buttonClicked (juce::Button* button)
{
    if (button == &detachButton)
        showFloatingWindow = true;
    else if (button == &showOrHideButton)
        setExpanded (! expanded);
}

void SettingsPanel::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (currentPresetIndex))
    {
        // The preset list's pop-up has gone by now. Where it lay over the window, only an expose
        // from the X server repaints, and not every setup sends one; a preset that changes
        // nothing in view (a user preset of the settings in force) repaints nothing else.
        if (floatingWindow != nullptr)
            floatingWindow->repaint();

        return;
    }

    if (! value.refersToSameSourceAs (showFloatingWindow))
        return;

    if (static_cast<bool> (value.getValue()))
    {
        setVisible (false);
        openFloatingWindow();
        return;
    }

    // Docked again: at once, collapsed. A window still open (the setting came from a host state,
    // not from closing the window) goes, so the settings never show twice.
    floatingWindow.reset();
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
    setCollapsedPosition (collapsedX, getY());
    expanded = false;
    setVisible (true);
}
