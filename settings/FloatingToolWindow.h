#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A resizable tool window that owns one content component: the floating settings panel, and the
    standalone program's audio settings.

    It is shown at once by its constructor and hands itself to the owner's pointer; closing it
    (close button or Escape) sets its shown Value to false and deletes it through that pointer.
    Its place and size are written into the caller's state text every 100 ms, and restored from
    that text when the window opens again; an empty or unreadable text opens it at the given size,
    centred around the focused component (or the active window, or the screen).

    The size limits apply to the content area, the native frame added to them.

    A window that follows an editor (followVisibilityOf) hides while that editor is not showing
    and comes back at its place when it shows again; it is still deleted only by closing it or
    through its owner.

    [message thread only] */
class FloatingToolWindow : public juce::DialogWindow, private juce::Timer, private juce::KeyListener
{
public:
    /** Shows the window at once, owning `content`, and sets `owner` to it (a window the owner
        held before is deleted). The state text and the owner must outlive the window. */
    FloatingToolWindow (const juce::String& title, juce::String& windowState, juce::Component* content,
                        std::unique_ptr<FloatingToolWindow>& owner, int width, int height, int minimumWidth,
                        int minimumHeight, int maximumWidth, int maximumHeight);
    ~FloatingToolWindow() override;

    /** False once the window was closed; callers bind it with juce::Value::referTo. */
    juce::Value& getWindowShownValue() noexcept { return windowShown; }

    /** Makes Ctrl+"," in this window set `request` to true (the standalone program's request to
        open its audio settings, for the floating settings panel). Without this call the key is
        left to others. */
    void forwardAudioSettingsKeyTo (const juce::Value& request);

    /** Makes this window follow `editor` on the screen, checked with the state timer: hidden
        while the editor is not showing (hidden, minimised, or in a host window the host unmapped
        without closing the editor), shown again at the place it had when it was hidden. An editor
        not on the desktop (a plug-in's editor before its host embedded it) leaves the window as
        it is. */
    void followVisibilityOf (juce::Component& editor);

    /** The limits as given: the content area, without the frame. */
    int getMinimumContentWidth() const noexcept { return minimumWidth; }
    int getMinimumContentHeight() const noexcept { return minimumHeight; }
    int getMaximumContentWidth() const noexcept { return maximumWidth; }
    int getMaximumContentHeight() const noexcept { return maximumHeight; }

    void parentHierarchyChanged() override;
    void closeButtonPressed() override;

protected:
    bool escapeKeyPressed() override;

private:
    void applyResizeLimits();
    void followEditor();
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::DialogWindow::keyPressed;

    static constexpr int stateIntervalMs = 100;

    juce::String& windowState;
    juce::Value windowShown;
    std::unique_ptr<FloatingToolWindow>& owner;
    const int minimumWidth;
    const int minimumHeight;
    const int maximumWidth;
    const int maximumHeight;
    /** The native frame was known when the limits were last set. */
    bool frameKnown = false;

    juce::Component::SafePointer<juce::Component> followedEditor;
    /** Hidden because the followed editor was not showing; where it stood then. */
    bool hiddenWithEditor = false;
    juce::Rectangle<int> placeWhenHidden;

    /** The request Ctrl+"," raises; only while forwarding is on. */
    juce::Value openAudioSettings;
    bool forwardsAudioSettingsKey = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingToolWindow)
};
