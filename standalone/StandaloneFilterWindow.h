#pragma once

#include "standalone/StandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The standalone program's main window: owns the plug-in holder and shows the processor's
    editor, with a 30 px notice strip above it while no input device is open or the outputs are
    muted. The window wraps the editor and the strip and follows their size, staying on the
    screen when it changes size by itself.

    Keys (Ctrl): "," audio settings, "s" save the state to a file, "o" load it, "r" reset to a
    fresh processor and editor (the audio device keeps running).

    Its place is kept in the settings file ("standaloneWindowX", "standaloneWindowY"; -100 =
    none, the window is then centred) and stored when the window is deleted: when the settings
    file was read at start, or the window moved since, never as a default for a file that could
    not be read.

    [message thread] */
class StandaloneFilterWindow : public juce::DocumentWindow, public juce::ApplicationCommandTarget
{
public:
    enum CommandIds
    {
        audioSettingsCommand = 0x2000,
        saveStateCommand = 0x2101,
        loadStateCommand = 0x2102,
        resetStateCommand = 0x2103
    };

    /** No stored position. */
    static constexpr int noPosition = -100;

    /** Creates the holder (processor and audio device; see StandalonePluginHolder for the
        arguments) and the content, and places the window. */
    StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                            const juce::XmlElement* commandLineDeviceSetup,
                            std::unique_ptr<juce::AudioIODeviceType> deviceTypeForTests = nullptr);
    /** Stores the position, then deletes the content (the editor) and the holder. */
    ~StandaloneFilterWindow() override;

    /** The holder's processor; null between a reset's deletion and re-creation. */
    juce::AudioProcessor* getProcessor() const;
    StandalonePluginHolder* currentHolder() const noexcept { return pluginHolder.get(); }

    /** Moves the window there, kept on the user area of the nearest display (a stored place and
        one from the command line alike). */
    void setTopLeftPositionOnScreen (int x, int y);

    /** A fresh processor from its start-up preset, with a fresh editor. */
    void resetProcessorToDefaults();

    /** Quits the application. */
    void closeButtonPressed() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }

    /** The editor with the notice strip above it. */
    class MainContentComponent : public juce::Component,
                                 private juce::Value::Listener,
                                 private juce::Button::Listener,
                                 private juce::ComponentListener
    {
    public:
        /** The strip that says there is no input, or else that the outputs are muted, with a
            button to the audio settings. */
        class NotificationArea : public juce::Component
        {
        public:
            static constexpr int height = 30;
            static constexpr const char* mutedText = "Audio output is muted to avoid a potential feedback loop.";

            explicit NotificationArea (juce::Button::Listener& buttonListener);

            void paint (juce::Graphics& g) override;
            void resized() override;

            juce::Label notificationLabel { "notification", mutedText };
            juce::TextButton audioSettingsButton { "Audio settings..." };
        };

        explicit MainContentComponent (StandaloneFilterWindow& owner);
        ~MainContentComponent() override;

        /** Shows or hides the strip; the content then sizes itself to the editor plus the strip. */
        void setNotificationShown (bool shouldBeShown);
        bool isNotificationShown() const noexcept { return notificationShown; }

        juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
        NotificationArea& getNotificationArea() noexcept { return notification; }

        void resized() override;

    private:
        void valueChanged (juce::Value& value) override;
        void buttonClicked (juce::Button* button) override;
        void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
        void fitToEditor();
        /** The strip shows the holder's no-input notice, else the mute notice while muted. */
        void updateNotification();

        StandaloneFilterWindow& window;
        NotificationArea notification { *this };
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        bool notificationShown = false;
        juce::Value muteOutput;
        juce::Value noInputNotice;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
    };

    MainContentComponent* getMainContent() const;

private:
    void placeWindow();
    /** The bounds moved onto the nearest display's user area, and shrunk to it if larger. */
    static juce::Rectangle<int> onScreen (juce::Rectangle<int> wanted);
    bool isBeingResizedByUser();
    /** After the content changed the window's size without the user (a new interface size, a
        loaded preset or state, the notice strip): the window is kept on the user area of the
        nearest display as at start, moved onto it and no larger than it. A size the user gives
        with a resizer, and the editor's rounding of that size right after it, are left alone. */
    void contentSizeChanged();

    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    juce::ApplicationCommandManager commandManager;
    /** The size the user last gave with a resizer; empty once another change came. */
    juce::Rectangle<int> sizeFromUser;
    /** Where the window was placed at start, and whether that place came from a settings file
        that was read: a place the file was never read for is saved only once the window moved. */
    juce::Point<int> placedAt;
    bool placeWasRead = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};
