#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How the thumbs of the fine-adjustment fader and of the settings sliders look in each state of
    their slider, shared by both look-and-feels. */
namespace SliderThumbStyle
{
/** The slider's thumb colour, more saturated while it has focus or is hovered, dragged or held,
    and faded while disabled. */
inline juce::Colour knobColour (const juce::Slider& slider)
{
    const bool active = slider.hasKeyboardFocus (false)
                        || (slider.isEnabled() && (slider.isMouseOverOrDragging() || slider.isMouseButtonDown()));

    return slider.findColour (juce::Slider::thumbColourId)
        .withMultipliedSaturation (active ? 1.3f : 0.9f)
        .withMultipliedAlpha (slider.isEnabled() ? 1.0f : 0.7f);
}

/** Outline of a thumb: thinner while the slider is disabled. */
inline float outlineThickness (const juce::Slider& slider)
{
    return slider.isEnabled() ? 0.8f : 0.3f;
}

/** JUCE's thumb radius for linear sliders: min (7, height / 2, width / 2). */
inline int baseThumbRadius (const juce::Component& slider)
{
    return juce::jmin (7, slider.getHeight() / 2, slider.getWidth() / 2);
}
} // namespace SliderThumbStyle
