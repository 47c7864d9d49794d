#pragma once

#include "editor/SettingsValues.h"
#include "settings/AboutTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TessaroAudioProcessor;
class TooltipWithComponents;

namespace Settings
{
/** The tabs of the settings content: View, Colours, Surround, Sync, Misc and About (the program
    has no Sync tab). A tab whose settings are locked against preset loading is tinted, from the
    start and whenever its lock setting changes, so the user sees which settings a preset leaves
    alone. Every tab but Surround scrolls in a viewport. [message thread] */
class SettingsTabs : public juce::TabbedComponent, public juce::Value::Listener
{
public:
    static juce::Colour lockedTabColour() noexcept { return juce::Colour (0xb6d3b622); }
    static juce::Colour unlockedTabColour() noexcept { return juce::Colours::white.withAlpha (0.3f); }

    /** parentOrNull: the component the colour selectors open over (the editor content when
        docked, none in the floating window). */
    SettingsTabs (SettingsValues& values, juce::Component* parentOrNull, TessaroAudioProcessor& processor,
                  TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels);
    ~SettingsTabs() override;

    /** A lock setting changed: its tab takes the matching tint. */
    void valueChanged (juce::Value& value) override;

    /** Index of the tab of that name; -1 when there is none. */
    int indexOfTab (const juce::String& name) const;

    AboutTab& getAboutTab() noexcept { return *aboutTab; }

private:
    /** Adds the tab at the end, in a viewport unless `direct`, tinted by `lock` (none: never). */
    void addSettingsTab (const juce::String& name, juce::Component& content, bool direct, juce::Value* lock);
    void tint (const juce::String& name, bool locked);

    /** Each tab's name and the lock setting it follows. */
    struct Lock
    {
        juce::String tabName;
        juce::Value value;
    };
    juce::OwnedArray<Lock> locks;

    std::unique_ptr<AboutTab> aboutTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTabs)
};
} // namespace Settings
