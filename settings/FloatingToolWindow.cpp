#include "settings/FloatingToolWindow.h"

#include "settings/EditorVisibility.h"

FloatingToolWindow::FloatingToolWindow (const juce::String& title, juce::String& state, juce::Component* content,
                                        std::unique_ptr<FloatingToolWindow>& ownerPointer, int width, int height,
                                        int minWidth, int minHeight, int maxWidth, int maxHeight)
    : juce::DialogWindow (title, juce::Colours::lightgrey, true, true),
      windowState (state),
      owner (ownerPointer),
      minimumWidth (minWidth),
      minimumHeight (minHeight),
      maximumWidth (maxWidth),
      maximumHeight (maxHeight)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setContentOwned (content, false);

    // A text that does not parse restores nothing: then the window opens as for an empty one.
    if (windowState.isEmpty() || ! restoreWindowStateFromString (windowState))
        centreAroundComponent (juce::Component::getCurrentlyFocusedComponent(), width, height);

    addKeyListener (this);
    setVisible (true);
    owner.reset (this);
    startTimer (stateIntervalMs);
}

FloatingToolWindow::~FloatingToolWindow()
{
    stopTimer();
    removeKeyListener (this);
}

void FloatingToolWindow::forwardAudioSettingsKeyTo (const juce::Value& request)
{
    openAudioSettings.referTo (request);
    forwardsAudioSettingsKey = true;
}

void FloatingToolWindow::followVisibilityOf (juce::Component& editor)
{
    followedEditor = &editor;
    followEditor();
}

void FloatingToolWindow::followEditor()
{
    if (followedEditor == nullptr)
        return;

    const auto state = EditorVisibility::of (*followedEditor);

    if (state == EditorVisibility::State::notShowing && ! hiddenWithEditor)
    {
        placeWhenHidden = getBounds();
        hiddenWithEditor = true;
        setVisible (false);
    }
    else if (state == EditorVisibility::State::showing && hiddenWithEditor)
    {
        hiddenWithEditor = false;
        setVisible (true);

        // A window manager may place a window that is mapped again anew.
        if (getBounds() != placeWhenHidden)
            setBounds (placeWhenHidden);
    }
}

void FloatingToolWindow::parentHierarchyChanged()
{
    juce::DialogWindow::parentHierarchyChanged();
    applyResizeLimits();
}

void FloatingToolWindow::applyResizeLimits()
{
    // The limits are meant for the content: the native frame is added to them. An X window
    // manager may report the frame a little after the window appeared; until then the limits
    // hold without it, and the timer tries again. The maximum height stays as given.
    auto* peer = getPeer();

    if (peer == nullptr || frameKnown)
        return;

    juce::BorderSize<int> frame;

    if (const auto reported = peer->getFrameSizeIfPresent())
    {
        frame = *reported;
        frameKnown = true;
    }

    setResizeLimits (minimumWidth + frame.getLeftAndRight(), minimumHeight + frame.getTopAndBottom(),
                     maximumWidth + frame.getLeftAndRight(), maximumHeight);
}

void FloatingToolWindow::closeButtonPressed()
{
    windowShown = false;
    owner.reset(); // deletes this window: nothing may follow
}

bool FloatingToolWindow::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}

void FloatingToolWindow::timerCallback()
{
    applyResizeLimits();
    followEditor();
    windowState = getWindowStateAsString();
}

bool FloatingToolWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! forwardsAudioSettingsKey || key != juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0))
        return false;

    openAudioSettings = true;
    return true;
}
