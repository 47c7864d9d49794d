/*
 * Builds the settings tabs and keeps the tint of the lockable ones in step with their lock
 * settings. The constructor makes each content component and hands it to addSettingsTab, so the
 * order of those calls is the order of the tabs. A lock passed along is stored with the tab's
 * name; when it changes, valueChanged looks the tab up by that name and recolours it. The contents
 * belong to the class's own pointers, not to the tabbed component, which is why the destructor
 * takes them down by hand.
 */
#include "settings/SettingsTabs.h"

#include "editor/TooltipWithComponents.h"
#include "processor/TessaroAudioProcessor.h"
#include "settings/PresetProtectButton.h"

namespace Settings
{
SettingsTabs::SettingsTabs (SettingsValues& values, juce::Component* parentOrNull, TessaroAudioProcessor& processor,
                            TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    const bool standalone = processor.isStandaloneBuild();
    const auto variant = standalone ? TabVariant::standalone : TabVariant::plugin;

    viewTab = std::make_unique<ViewTab> (values, tooltip, helpLabels, variant);
    addSettingsTab ("View", *viewTab, false, &values.lockViewTab);

    coloursTab = std::make_unique<ColoursTab> (values, parentOrNull, tooltip, helpLabels);
    addSettingsTab ("Colours", *coloursTab, false, &values.lockColoursTab);

    // The table scrolls by itself.
    surroundTab = std::make_unique<SurroundTab> (processor, values, tooltip, helpLabels);
    addSettingsTab ("Surround", *surroundTab, true, &values.lockSurroundTab);

    // Groups join instances in one host; the program has no host to share.
    if (! standalone)
    {
        syncTab = std::make_unique<SyncTab> (values, tooltip, helpLabels);
        addSettingsTab ("Sync", *syncTab, false, &values.lockSyncTab);
    }

    miscTab = std::make_unique<MiscTab> (values, tooltip, helpLabels, variant);
    addSettingsTab ("Misc", *miscTab, false, &values.lockMiscTab);

    aboutTab = std::make_unique<AboutTab> (values, tooltip, helpLabels);
    // Without a lock the tab gets no entry in locks and keeps the unlocked colour.
    addSettingsTab ("About", *aboutTab, false, nullptr);

    tooltip.setTooltipComponent (
        coloursTab.get(),
        addHelpTextLabel (helpLabels, "Colour settings\n\nClick on a rectangle to change the colour\nof the "
                                      "corresponding item.\n\nTo copy a colour, grab a colour-rectangle\nand move it "
                                      "over another colour-rectangle."));
}

SettingsTabs::~SettingsTabs()
{
    // No lock change may reach valueChanged once the tabs start to go.
    for (auto* lock : locks)
        lock->value.removeListener (this);

    // The tabs go first, the viewports that showed them (owned by the tabbed component) after.
    aboutTab.reset();
    miscTab.reset();
    surroundTab.reset();
    syncTab.reset();
    coloursTab.reset();
    viewTab.reset();
    clearTabs();
}

namespace
{
juce::Colour tabColour (bool locked)
{
    return locked ? PresetProtectButton::lockedTabColour() : PresetProtectButton::unlockedTabColour();
}
} // namespace

void SettingsTabs::addSettingsTab (const juce::String& name, juce::Component& content, bool direct,
                                   const juce::Value* lock)
{
    bool locked = false;

    if (lock != nullptr)
    {
        // The copied Value shares the setting's source, so a change made elsewhere arrives here.
        // Listeners hang on the Value object itself, so the entry has to live as long as the tab.
        auto* entry = locks.add (new Lock { name, juce::Value (*lock) });
        entry->value.addListener (this);
        locked = static_cast<bool> (entry->value.getValue());
    }

    const auto colour = tabColour (locked);

    if (direct)
    {
        addTab (name, colour, &content, false);
        return;
    }

    // The tabbed component deletes the viewport (true below), but the viewport does not delete its
    // content (false).
    auto* viewport = new juce::Viewport();
    viewport->setViewedComponent (&content, false);
    addTab (name, colour, viewport, true);
}

void SettingsTabs::valueChanged (juce::Value& value)
{
    for (auto* lock : locks)
    {
        const int index = indexOfTab (lock->tabName);

        // JUCE hands listeners a temporary Value, so the sources are compared, not the addresses.
        if (index >= 0 && lock->value.refersToSameSourceAs (value))
            setTabBackgroundColour (index, tabColour (static_cast<bool> (value.getValue())));
    }
}
} // namespace Settings
