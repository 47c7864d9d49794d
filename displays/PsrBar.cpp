#include "displays/PsrBar.h"

#include "displays/DisplayScale.h"

namespace
{
/** The float nearest to 1/18: one step of the PSR/PLR scale as a share of the height. */
constexpr float stepShare = 0.0555555559694767f;

/** Ratios above this are the "no value" marker. */
constexpr float largestShownPsr = 99.0f;
} // namespace

PsrBar::PsrBar()
{
    for (auto* value : { &psr, &zeroPosition, &scale })
        value->addListener (this);
}

PsrBar::~PsrBar()
{
    stopListeningToColours();

    for (auto* value : { &psr, &zeroPosition, &scale })
        value->removeListener (this);
}

void PsrBar::stopListeningToColours()
{
    for (auto& colour : colours)
        colour.removeListener (this);
}

void PsrBar::setColourValues (const juce::Array<juce::Value>& colourValues)
{
    stopListeningToColours();
    colours = colourValues;

    // Listeners only after the array is complete: moving a Value drops its listeners.
    for (auto& colour : colours)
        colour.addListener (this);

    repaint();
}

void PsrBar::paint (juce::Graphics& g)
{
    if (colours.isEmpty())
        return;

    const auto p = static_cast<float> (static_cast<double> (psr.getValue()));
    const auto scaleValue = static_cast<float> (static_cast<double> (scale.getValue()));

    if (! (p <= largestShownPsr) || ! (scaleValue > 0.0f))
        return;

    const auto index = static_cast<int> (juce::jlimit (0.0f, static_cast<float> (colours.size() - 1), p));
    g.setColour (DisplayScale::colourFromValue (colours.getReference (index)));

    const auto h = static_cast<float> (getHeight());
    const auto zero = static_cast<float> (static_cast<int> (zeroPosition.getValue())) * stepShare;
    const auto half = p / (scaleValue / 20.0f) / 18.0f;
    const auto top = juce::jlimit (0.0f, 1.0f, zero - half) * h;
    const auto bottom = juce::jlimit (0.0f, 1.0f, zero + half) * h;

    g.fillRect (juce::Rectangle<float> (0.0f, top, (float) getWidth(), juce::jmax (0.0f, bottom - top)));
}

void PsrBar::valueChanged (juce::Value&)
{
    repaint();
}
