#include "settings/PresetProtectButton.h"

#include <cmath>

namespace Settings
{
namespace
{
// The shackle is drawn as two half ellipses around the middle of the body's top edge.
constexpr float centreX = 256.0f;
constexpr float baseY = 224.0f;
constexpr float outerRadiusX = 148.0f;
constexpr float outerRadiusY = 192.0f;
constexpr float innerRadiusX = 95.0f;
constexpr float innerRadiusY = 141.0f;
// Where the open padlock's right leg ends, leaving a gap above the body.
constexpr float openLegEndY = 160.0f;
constexpr float legOverlapY = 240.0f;

/** Angle (clockwise from 12 o'clock, JUCE's arc convention) at which the right half of an
    ellipse of that vertical radius reaches height y. */
float rightAngleAtHeight (float radiusY, float y)
{
    return std::acos ((baseY - y) / radiusY);
}

juce::Path makePadlock (bool closed)
{
    juce::Path path;
    path.addRoundedRectangle (64.0f, 224.0f, 384.0f, 256.0f, 22.0f);

    const float halfPi = juce::MathConstants<float>::halfPi;
    const float legEndY = closed ? baseY : openLegEndY;
    const float outerEnd = rightAngleAtHeight (outerRadiusY, legEndY);
    const float innerEnd = rightAngleAtHeight (innerRadiusY, legEndY);

    // Outer edge from the left leg over the top to the right leg's end, then back along the inner
    // edge: one closed band. Legs that reach the body reach into it, so no seam shows between them.
    path.startNewSubPath (centreX - outerRadiusX, legOverlapY);
    path.addCentredArc (centreX, baseY, outerRadiusX, outerRadiusY, 0.0f, -halfPi, outerEnd, false);

    if (closed)
    {
        path.lineTo (centreX + outerRadiusX, legOverlapY);
        path.lineTo (centreX + innerRadiusX, legOverlapY);
    }

    path.addCentredArc (centreX, baseY, innerRadiusX, innerRadiusY, 0.0f, innerEnd, -halfPi, false);
    path.lineTo (centreX - innerRadiusX, legOverlapY);
    path.closeSubPath();
    return path;
}
} // namespace

PresetProtectButton::PresetProtectButton() : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    openPadlock.setPath (makePadlock (false));
    openPadlock.setFill (juce::Colours::black);
    closedPadlock.setPath (makePadlock (true));
    closedPadlock.setFill (juce::Colours::black);

    setImages (&openPadlock, nullptr, nullptr, nullptr, &closedPadlock);
    setEdgeIndent (4);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    setClickingTogglesState (true);
}

PresetProtectButton::~PresetProtectButton() = default;

void PresetProtectButton::parentHierarchyChanged()
{
    if (auto* above = findParentComponentOfClass<juce::TabbedComponent>())
        tabs = above;
}

void PresetProtectButton::showLockOnTab (const juce::String& tabName, bool locked)
{
    parentHierarchyChanged();

    if (tabs == nullptr)
        return;

    const int index = tabs->getTabNames().indexOf (tabName);

    if (index >= 0)
        tabs->setTabBackgroundColour (index, locked ? lockedTabColour() : unlockedTabColour());
}
} // namespace Settings
