#pragma once

#include "editor/SettingsValues.h"
#include "settings/AboutTab.h"
#include "settings/ColoursTab.h"
#include "settings/MiscTab.h"
#include "settings/SurroundTab.h"
#include "settings/SyncTab.h"
#include "settings/ViewTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TessaroAudioProcessor;
class TooltipWithComponents;

namespace Settings
{
/** The tabs of the settings content: View, Colours, Surround, Sync, Misc and About (the program
    has no Sync tab). A tab whose settings are locked against preset loading is tinted, from the
    start and whenever its lock changes, wherever it was changed: a tab that was never shown is
    out of the component tree, so its own padlock cannot reach its tab button then. Every tab but
    Surround scrolls in a viewport. [message thread] */
class SettingsTabs : public juce::TabbedComponent, private juce::Value::Listener
{
public:
    /** parentOrNull: the component the colour selectors open over (the editor content when
        docked, none in the floating window). */
    SettingsTabs (SettingsValues& values, juce::Component* parentOrNull, TessaroAudioProcessor& processor,
                  TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels);
    ~SettingsTabs() override;

    /** Index of the tab of that name; -1 when there is none. */
    int indexOfTab (const juce::String& name) const { return getTabNames().indexOf (name); }

    ViewTab& getViewTab() noexcept { return *viewTab; }
    ColoursTab& getColoursTab() noexcept { return *coloursTab; }
    /** Null in the program, which has no Sync tab. */
    SyncTab* getSyncTab() noexcept { return syncTab.get(); }
    SurroundTab& getSurroundTab() noexcept { return *surroundTab; }
    MiscTab& getMiscTab() noexcept { return *miscTab; }
    AboutTab& getAboutTab() noexcept { return *aboutTab; }

private:
    /** Adds the tab at the end, in a viewport unless `direct`, tinted while its lock (if any) is on. */
    void addSettingsTab (const juce::String& name, juce::Component& content, bool direct, const juce::Value* lock);
    void valueChanged (juce::Value& value) override;

    /** A lockable tab's name and its lock setting. */
    struct Lock
    {
        juce::String tabName;
        juce::Value value;
    };
    juce::OwnedArray<Lock> locks;

    std::unique_ptr<ViewTab> viewTab;
    std::unique_ptr<ColoursTab> coloursTab;
    std::unique_ptr<SyncTab> syncTab;
    std::unique_ptr<SurroundTab> surroundTab;
    std::unique_ptr<MiscTab> miscTab;
    std::unique_ptr<AboutTab> aboutTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTabs)
};
} // namespace Settings
