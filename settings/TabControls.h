#pragma once

#include "editor/TooltipWithComponents.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the settings tabs share in building their controls. [message thread] */
namespace Settings::TabControls
{
/** Background of the combo boxes and tracks of the sliders. */
inline const juce::Colour lightGrey { 0xffd3d3d3 };
/** Texts and outlines of the program-wide settings, which no preset changes. */
inline const juce::Colour globalSettingsColour { 0xff000371 };

inline void setGroupColour (juce::GroupComponent& group, juce::Colour colour)
{
    group.setColour (juce::GroupComponent::outlineColourId, colour);
    group.setColour (juce::GroupComponent::textColourId, colour);
}

/** A toggle without keyboard focus, sharing the setting's source, visible in parent. */
inline void bindToggle (juce::ToggleButton& button, juce::Value& setting, juce::Component& parent)
{
    button.setWantsKeyboardFocus (false);
    button.getToggleStateValue().referTo (setting);
    parent.addAndMakeVisible (button);
}

/** Registers the help texts of one tab: one label per text, shown over each of its controls. */
class HelpTexts
{
public:
    HelpTexts (TooltipWithComponents& tooltipToUse, juce::OwnedArray<juce::Label>& labelsToFill)
        : tooltip (tooltipToUse), labels (labelsToFill)
    {
    }

    void add (std::initializer_list<juce::Component*> controls, const juce::String& text)
    {
        auto* label = addHelpTextLabel (labels, text);

        for (auto* control : controls)
            tooltip.setTooltipComponent (control, label);
    }

private:
    TooltipWithComponents& tooltip;
    juce::OwnedArray<juce::Label>& labels;
};
} // namespace Settings::TabControls
