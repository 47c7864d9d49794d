/*
 * Builds the standalone window around the plug-in holder: the holder supplies the processor, the
 * processor its editor, and the content component wraps that editor and the notice strip. Size
 * changes travel upwards, from the editor to the content, then to the window, which moves itself
 * back onto a display if needed. Notices arrive through shared juce::Value objects of the holder,
 * and key presses through the command manager, which calls perform. The order of creation matters,
 * because the content reads the processor and the placing needs the content's size; deletion runs
 * the other way, editor before processor.
 */
#include "standalone/StandaloneFilterWindow.h"

#include "processor/InterfaceSize.h"
#include "processor/ProgramSettingsFile.h"

#include <utility>

namespace
{
// These names are the keys in the user's settings file: renaming one makes a place stored under
// the old name unreadable, and the window is centred.
constexpr const char* windowXKey = "standaloneWindowX";
constexpr const char* windowYKey = "standaloneWindowY";
constexpr int notificationMargin = 5;
constexpr int notificationButtonWidth = 110;
// The editor rounds a size to whole content pixels: at most one content pixel, this many window
// pixels at the largest interface size.
constexpr int editorRounding = static_cast<int> (InterfaceSize::maximumPercent / 100.0f);

// One row serves both getAllCommands and getCommandInfo. A new command needs an enum value, a row
// here and a case in perform; without the case its key press is reported as not handled.
struct CommandDescription
{
    juce::CommandID id;
    const char* shortName;
    const char* description;
    const char* category;
    int keyCode;
};

constexpr CommandDescription commandDescriptions[] = {
    { StandaloneFilterWindow::audioSettingsCommand, "Audio Settings...", "Shows the audio settings dialog", "Settings",
      ',' },
    { StandaloneFilterWindow::saveStateCommand, "Save current state...", "Saves the current state", "Debug", 's' },
    { StandaloneFilterWindow::loadStateCommand, "Load a saved state...", "Loads a saved state", "Debug", 'o' },
    { StandaloneFilterWindow::resetStateCommand, "Reset to the default state", "Reset to the default state", "Debug",
      'r' },
};
} // namespace

//==============================================================================
StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                const juce::XmlElement* commandLineDeviceSetup,
                                                std::unique_ptr<juce::AudioIODeviceType> deviceTypeForTests)
    : juce::DocumentWindow (title, backgroundColour, minimiseButton | closeButton, true)
{
    setTitleBarButtonsRequired (minimiseButton | closeButton, false);

    // This must come before the content and placeWindow, which reach the processor and the
    // settings store through the holder.
    pluginHolder = std::make_unique<StandalonePluginHolder> (
        commandLineDeviceSetup, juce::Array<StandalonePluginHolder::PluginInOuts>(), std::move (deviceTypeForTests));

    // The keys work wherever the focus is inside the window, unless a child consumes them.
    commandManager.registerAllCommandsForTarget (this);
    commandManager.setFirstCommandTarget (this);
    addKeyListener (commandManager.getKeyMappings());

    // The true makes the window take the content's size, which placeWindow then uses for centring
    // and for keeping the window on the screen.
    setContentOwned (new MainContentComponent (*this), true);
    placeWindow();
}

// The position has to be stored first, since the settings store belongs to the processor and goes
// with it. Then the player lets go of the processor, the content deletes the editor while its
// processor still exists, and the holder goes last.
StandaloneFilterWindow::~StandaloneFilterWindow()
{
    if (pluginHolder != nullptr)
    {
        // A settings file that could not be read at start holds the user's place still: the
        // centred window says nothing about it unless it moved.
        if (auto* store = pluginHolder->settingsStore();
            store != nullptr && (placeWasRead || getPosition() != placedAt))
        {
            store->setValue (windowXKey, getX());
            store->setValue (windowYKey, getY());
        }

        pluginHolder->disconnectProcessorFromPlayer();
    }

    removeKeyListener (commandManager.getKeyMappings());
    commandManager.setFirstCommandTarget (nullptr);
    clearContentComponent();
    pluginHolder.reset();
}

void StandaloneFilterWindow::placeWindow()
{
    int x = noPosition;
    int y = noPosition;

    if (auto* store = pluginHolder->settingsStore())
    {
        placeWasRead = store->hasRead();
        // Each coordinate falls back to -100 by itself when its key is absent; fractions are
        // rounded, so 120.6 becomes 121.
        x = juce::roundToInt (store->getDoubleValue (windowXKey, noPosition));
        y = juce::roundToInt (store->getDoubleValue (windowYKey, noPosition));
    }

    // One missing coordinate is enough to centre the window. A stored coordinate of exactly -100
    // also counts as missing.
    if (x == noPosition || y == noPosition)
    {
        // An editor larger than the screen (a large interface size) starts on it all the same.
        centreWithSize (getWidth(), getHeight());
        setBounds (onScreen (getBounds()));
    }
    else
    {
        setTopLeftPositionOnScreen (x, y);
    }

    // Taken after the bounds were corrected, so that moving a stored place back onto a display
    // does not look like a move since the start.
    placedAt = getPosition();
}

juce::Rectangle<int> StandaloneFilterWindow::onScreen (juce::Rectangle<int> wanted)
{
    // A place on a screen that has gone (or shrunk), or beyond every screen, comes back onto the
    // nearest one.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (wanted))
        return wanted.constrainedWithin (display->userArea);

    return wanted;
}

void StandaloneFilterWindow::setTopLeftPositionOnScreen (int x, int y)
{
    setBounds (onScreen ({ x, y, getWidth(), getHeight() }));
}

// A drag counts when the component it began on is a resizer at any depth inside the window, so a
// corner within the editor is found as well as one of the window's own.
bool StandaloneFilterWindow::isBeingResizedByUser()
{
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* dragged = source.isDragging() ? source.getComponentUnderMouse() : nullptr;

        if (dragged != nullptr && isParentOf (dragged)
            && (dynamic_cast<juce::ResizableCornerComponent*> (dragged) != nullptr
                || dynamic_cast<juce::ResizableBorderComponent*> (dragged) != nullptr))
            return true;
    }

    return false;
}

void StandaloneFilterWindow::contentSizeChanged()
{
    // Before the content is in place the window has no size of its own yet; full screen and
    // maximised windows are sized by the window manager.
    if (getContentComponent() == nullptr || ! isOnDesktop() || isFullScreen() || isMinimised())
        return;

    const auto bounds = getBounds();

    if (isBeingResizedByUser())
    {
        // Remembered during the drag, so that the first change after it can be compared with what
        // the user asked for.
        sizeFromUser = bounds;
        return;
    }

    // Reading the size also clears it, so the allowance for rounding covers one change only; later
    // ones are placed by onScreen.
    const auto fromUser = std::exchange (sizeFromUser, {});
    // With equal top-left corners this difference is the growth in width and height. From 801 x
    // 600 to 802 x 600 it is (1, 0), which passes when editorRounding is at least 1. A shrink
    // gives a negative number and goes on to the check below.
    const auto grownBy = bounds.getBottomRight() - fromUser.getBottomRight();

    if (! fromUser.isEmpty() && bounds.getPosition() == fromUser.getPosition()
        && juce::isPositiveAndNotGreaterThan (grownBy.x, editorRounding)
        && juce::isPositiveAndNotGreaterThan (grownBy.y, editorRounding))
        return;

    if (const auto kept = onScreen (bounds); kept != bounds)
        setBounds (kept);
}

juce::AudioProcessor* StandaloneFilterWindow::getProcessor() const
{
    return pluginHolder != nullptr ? pluginHolder->processor.get() : nullptr;
}

StandaloneFilterWindow::MainContentComponent* StandaloneFilterWindow::getMainContent() const
{
    // Null while no content is set, as in the middle of a reset.
    return dynamic_cast<MainContentComponent*> (getContentComponent());
}

void StandaloneFilterWindow::resetProcessorToDefaults()
{
    if (pluginHolder == nullptr)
        return;

    // The device keeps running; the outputs are silent while no processor is connected.
    pluginHolder->disconnectProcessorFromPlayer();
    // The editor must go before its processor: the content's destructor still calls
    // editorBeingDeleted on it.
    clearContentComponent();
    pluginHolder->destroyProcessorInstance();
    pluginHolder->createProcessorInstance();
    setContentOwned (new MainContentComponent (*this), true);
    pluginHolder->connectProcessorToPlayer();
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // The position is stored by the destructor, which the application's shutdown calls.
    juce::JUCEApplicationBase::quit();
}

//==============================================================================
juce::ApplicationCommandTarget* StandaloneFilterWindow::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void StandaloneFilterWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& command : commandDescriptions)
        commands.add (command.id);
}

void StandaloneFilterWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    for (const auto& command : commandDescriptions)
    {
        if (command.id == commandID)
        {
            result.setInfo (command.shortName, command.description, command.category, 0);
            result.addDefaultKeypress (command.keyCode, juce::ModifierKeys::commandModifier);
        }
    }
}

bool StandaloneFilterWindow::perform (const InvocationInfo& info)
{
    if (pluginHolder == nullptr)
        return false;

    // Returning true tells the command manager that the command was handled here; false reports
    // that it was not.
    switch (info.commandID)
    {
        case audioSettingsCommand:
            pluginHolder->showAudioSettingsWindow();
            return true;
        case saveStateCommand:
            pluginHolder->saveStateToChosenFile ({});
            return true;
        case loadStateCommand:
            pluginHolder->loadStateFromChosenFile ({});
            return true;
        case resetStateCommand:
            resetProcessorToDefaults();
            return true;
        default:
            return false;
    }
}

//==============================================================================
StandaloneFilterWindow::MainContentComponent::MainContentComponent (StandaloneFilterWindow& owner) : window (owner)
{
    auto* holder = window.pluginHolder.get();

    if (auto* processor = window.getProcessor())
        editor.reset (processor->createEditorIfNeeded());

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        fitToEditor();
        addAndMakeVisible (*editor);
    }

    // Added hidden; updateNotification at the end of this constructor decides whether it shows.
    addChildComponent (notification);

    // Without both inputs and outputs muteOutput stays unbound. Its empty value reads as false, so
    // the mute notice does not appear.
    if (holder != nullptr && holder->hasPotentialFeedbackLoop)
    {
        muteOutput.referTo (holder->muteOutput);
        muteOutput.addListener (this);
    }

    if (holder != nullptr)
    {
        noInputNotice.referTo (holder->noInputNotice);
        noInputNotice.addListener (this);
    }

    updateNotification();
}

StandaloneFilterWindow::MainContentComponent::~MainContentComponent()
{
    muteOutput.removeListener (this);
    noInputNotice.removeListener (this);

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);

        // The processor must forget this editor before it is deleted, or it would keep a pointer
        // to a dead one as its active editor.
        if (auto* processor = window.getProcessor())
            processor->editorBeingDeleted (editor.get());

        editor.reset();
    }
}

void StandaloneFilterWindow::MainContentComponent::setNotificationShown (bool shouldBeShown)
{
    notificationShown = shouldBeShown;
    notification.setVisible (shouldBeShown);
    fitToEditor();
    // Called directly because setSize lays nothing out when the size stays the same.
    resized();
    window.contentSizeChanged();
}

// The counterpart of resized: an editor of 800 x 600 gives a content of 800 x 630 with the strip,
// and resized takes the 30 off again, so the editor keeps its size and no loop starts.
void StandaloneFilterWindow::MainContentComponent::fitToEditor()
{
    if (editor != nullptr)
        setSize (editor->getWidth(), editor->getHeight() + (notificationShown ? NotificationArea::height : 0));
}

void StandaloneFilterWindow::MainContentComponent::resized()
{
    auto area = getLocalBounds();

    if (notificationShown)
        notification.setBounds (area.removeFromTop (NotificationArea::height));

    if (editor != nullptr)
        editor->setBounds (area);
}

// Both values report here; updateNotification reads the two afresh, so it does not matter which
// one changed.
void StandaloneFilterWindow::MainContentComponent::valueChanged (juce::Value&)
{
    updateNotification();
}

void StandaloneFilterWindow::MainContentComponent::updateNotification()
{
    // Without an input nothing reaches the outputs either: that notice comes first.
    const auto noInput = noInputNotice.toString();
    // The label is set even when the strip is about to be hidden, so its text is ready before it
    // shows.
    notification.notificationLabel.setText (noInput.isNotEmpty() ? noInput : juce::String (NotificationArea::mutedText),
                                            juce::dontSendNotification);
    setNotificationShown (noInput.isNotEmpty() || static_cast<bool> (muteOutput.getValue()));
}

void StandaloneFilterWindow::MainContentComponent::buttonClicked (juce::Button*)
{
    if (auto* holder = window.currentHolder())
        holder->showAudioSettingsWindow();
}

void StandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Moves are ignored, since resized shifts the editor down itself when the strip appears. A
    // size the editor sets for itself passes on to the content and the window.
    if (wasResized && editor != nullptr)
    {
        fitToEditor();
        window.contentSizeChanged();
    }
}

//==============================================================================
StandaloneFilterWindow::MainContentComponent::NotificationArea::NotificationArea (juce::Button::Listener& listener)
{
    notificationLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    audioSettingsButton.addListener (&listener);
    addAndMakeVisible (notificationLabel);
    addAndMakeVisible (audioSettingsButton);
    // Allowed because paint fills the whole area: the bottom pixel row as a border, then all that
    // is left above it.
    setOpaque (true);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    g.fillRect (area.removeFromBottom (1));
    g.setColour (juce::Colour::fromString ("ffffc800"));
    g.fillRect (area);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::resized()
{
    // At 800 x 30 the margin leaves 790 x 20: the button takes the right 110 and the label the
    // other 680.
    auto area = getLocalBounds().reduced (notificationMargin);
    audioSettingsButton.setBounds (area.removeFromRight (notificationButtonWidth));
    notificationLabel.setBounds (area);
}
