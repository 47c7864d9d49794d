#pragma once

#include "editor/SettingsLookAndFeel.h"
#include "editor/SettingsValues.h"
#include "settings/FloatingToolWindow.h"
#include "settings/SettingsContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TessaroAudioProcessor;
class TooltipWithComponents;

/** The settings drawer at the editor's left edge. Collapsed, only its 27 x 30 px tab with the
    wrench shows; a click on the tab slides the 380 px content out (300 ms), another slides it
    back. The detach button moves the content into a floating "Settings and Presets" window,
    which keeps its place and height in the processor's window-state text; closing that window
    (or Escape in it) docks the drawer again, collapsed.

    The panel keeps a copy of the editor's bundle: the docked and the floating content both bind
    to it, so they edit the same settings. Its showFloatingSettingsWindow Value decides where the
    content lives; the processor keeps that setting, so closing the editor while the window is
    open leaves it set and the next editor opens the window again where it was. The floating
    window follows the editor on the screen: hidden while the editor does not show.

    Only the owner moves the panel (setCollapsedPosition) and sets its height; its width stays
    407. [message thread] */
class SettingsPanel : public juce::Component, public juce::Button::Listener, public juce::Value::Listener
{
public:
    static constexpr int contentWidth = 380;
    static constexpr int stripWidth = 27;
    static constexpr int topBarHeight = 30;
    /** Where the content starts, just below the buttons of the top bar. */
    static constexpr int contentTop = 27;
    static constexpr int initialHeight = 268;
    static constexpr int slideMs = 300;

    /** The tab's button: "Settings and Presets" with the wrench at its right end. */
    class ShowOrHideSettingsButton : public juce::TextButton
    {
    public:
        ShowOrHideSettingsButton();
        void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    };

    /** Two windows, one behind the other. */
    class DetachButton : public juce::TextButton
    {
    public:
        DetachButton();
        void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    };

    /** The wrench, with a hole near the end of its handle, in a 512-unit box. */
    static juce::Path wrenchIcon();
    /** The two windows of the detach button, in a 512-unit box. */
    static juce::Path twoWindowsIcon();

    /** owner: the editor content the drawer lies in (the docked content's colour selectors open
        over it). Opens the floating window at once when showFloatingSettingsWindow is set. */
    SettingsPanel (TessaroAudioProcessor& processor, juce::Component& owner, const SettingsValues& values,
                   TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels);
    ~SettingsPanel() override;

    /** Width minus the tab strip: how far the drawer slides. */
    int getCollapsibleWidth() const noexcept { return getWidth() - stripWidth; }
    /** Moves the top left corner there and takes x as the collapsed position. */
    void setCollapsedPosition (int x, int y);
    /** Slides to the collapsed x + 380 (expand) or back to the collapsed x, at the current y. */
    void setExpanded (bool expand);
    bool isExpanded() const noexcept { return expanded; }
    int getCollapsedX() const noexcept { return collapsedX; }
    /** Builds a new content from the panel's bundle and shows it in the floating window. */
    void openFloatingWindow();

    FloatingToolWindow* getFloatingWindow() const noexcept { return floatingWindow.get(); }
    Settings::Content& getDockedContent() noexcept { return settings; }
    ShowOrHideSettingsButton& getShowOrHideButton() noexcept { return showOrHideButton; }
    DetachButton& getDetachButton() noexcept { return detachButton; }

    void paint (juce::Graphics& g) override;
    /** The content area and the tab take clicks; the strip below the tab passes them to the
        displays behind. */
    bool hitTest (int x, int y) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    /** The floating switch: true floats the content, false docks the drawer, collapsed. A new
        preset repaints the whole floating window. */
    void valueChanged (juce::Value& value) override;

    static juce::Colour panelColour() noexcept { return juce::Colour (127, 127, 127); }

    /** Whether the settings float in their own window (the program's own switch in the program). */
    bool isFloating() const { return static_cast<bool> (showFloatingWindow.getValue()); }

private:
    DetachButton detachButton;
    ShowOrHideSettingsButton showOrHideButton;
    SettingsLookAndFeel settingsLookAndFeel;
    TessaroAudioProcessor& processor;
    juce::Component& owner;
    /** Shares every source with the editor's bundle; both contents bind to it. */
    SettingsValues settingsValues;
    TooltipWithComponents& tooltip;
    juce::OwnedArray<juce::Label>& helpLabels;
    Settings::Content settings;
    juce::Value showFloatingWindow;
    /** The preset in force: the floating window repaints wholly when it changes. */
    juce::Value currentPresetIndex;
    /** The processor's window-state text; the processor outlives every editor. */
    juce::String* floatingWindowState = nullptr;
    /** Stands in for the processor's text when the bundle has none (a bundle never linked). */
    juce::String ownWindowState;
    int collapsedX = 0;
    bool expanded = false;
    /** Last, so an open window (and the content it owns) goes first. */
    std::unique_ptr<FloatingToolWindow> floatingWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
