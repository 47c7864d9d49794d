#include "settings/SettingsTabs.h"

#include "processor/TessaroAudioProcessor.h"

namespace Settings
{
SettingsTabs::SettingsTabs (SettingsValues& values, juce::Component*, TessaroAudioProcessor&,
                            TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    aboutTab = std::make_unique<AboutTab> (values, tooltip, helpLabels);
    addSettingsTab (AboutTab::tabName, *aboutTab, false, nullptr);
}

SettingsTabs::~SettingsTabs()
{
    for (auto* lock : locks)
        lock->value.removeListener (this);

    // The tabs go first, the viewports that showed them (owned by the tabs) after.
    aboutTab.reset();
    clearTabs();
}

void SettingsTabs::addSettingsTab (const juce::String& name, juce::Component& content, bool direct, juce::Value* lock)
{
    bool locked = false;

    if (lock != nullptr)
    {
        auto* entry = locks.add (new Lock { name, juce::Value (*lock) });
        entry->value.addListener (this);
        locked = static_cast<bool> (entry->value.getValue());
    }

    const auto colour = locked ? lockedTabColour() : unlockedTabColour();

    if (direct)
    {
        addTab (name, colour, &content, false);
        return;
    }

    auto* viewport = new juce::Viewport();
    viewport->setViewedComponent (&content, false);
    addTab (name, colour, viewport, true);
}

void SettingsTabs::valueChanged (juce::Value& value)
{
    for (auto* lock : locks)
        if (lock->value.refersToSameSourceAs (value))
            tint (lock->tabName, static_cast<bool> (value.getValue()));
}

int SettingsTabs::indexOfTab (const juce::String& name) const
{
    return getTabNames().indexOf (name);
}

void SettingsTabs::tint (const juce::String& name, bool locked)
{
    const int index = indexOfTab (name);

    if (index >= 0)
        setTabBackgroundColour (index, locked ? lockedTabColour() : unlockedTabColour());
}
} // namespace Settings
