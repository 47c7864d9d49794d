#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Settings
{
/** The padlock at the bottom right of a lockable settings tab: open while the tab's settings may
    be replaced by a preset load, closed while they are kept. Clicking toggles it; the owning tab
    refers getToggleStateValue() to its lock setting, so the picture follows the setting from
    either side. [message thread] */
class PresetProtectButton : public juce::DrawableButton
{
public:
    PresetProtectButton();
    ~PresetProtectButton() override;

    /** Side of the square button and its distance from the tab's right edge. */
    static constexpr int size = 24;
    static constexpr int rightInset = 27;

    /** Places the button at the right end of a tab of that width, its top at y. */
    void placeInTab (int tabWidth, int y) { setBounds (tabWidth - rightInset, y, size, size); }

    /** The padlock's extent in its 512-unit design box (both pictures share it). */
    static juce::Rectangle<float> padlockDesignBounds() noexcept { return { 64.0f, 32.0f, 384.0f, 448.0f }; }

    /** Tab colours of a locked and an unlocked tab. */
    static juce::Colour lockedTabColour() noexcept { return juce::Colour (0xb6d3b622); }
    static juce::Colour unlockedTabColour() noexcept { return juce::Colours::white.withAlpha (0.3f); }

    /** Tints the tab named `tabName` (case-sensitive) in the nearest tabbed component above this
        button (through a viewport, if any) in the locked or the unlocked colour. A tabbed component
        takes the content of a tab off its children while another tab is shown, so the button
        remembers the last one it was in; nothing before it was in any, or without such a tab. */
    void showLockOnTab (const juce::String& tabName, bool locked);

    /** Remembers the tabbed component above the button. */
    void parentHierarchyChanged() override;

private:
    juce::Component::SafePointer<juce::TabbedComponent> tabs;
    juce::DrawablePath openPadlock;
    juce::DrawablePath closedPadlock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetProtectButton)
};
} // namespace Settings
