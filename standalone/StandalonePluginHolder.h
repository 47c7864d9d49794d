#pragma once

#include "editor/SaveChooserAnswer.h"
#include "settings/FloatingToolWindow.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

class ProgramSettingsFile;

/** The standalone program's link between the processor and the audio hardware: owns the
    processor (made by createPluginFilter), the device manager and the player that runs the
    processor from the device, keeps the device state in the processor's program-wide settings
    file, mutes the outputs by default (a microphone and loudspeakers on one device would
    otherwise feed back), tells in noInputNotice when no input device is open, opens the "Audio
    Settings" window and saves and loads the processor's state in files.

    The processor always measures the input; muting silences only what reaches the outputs.

    Settings-file keys: "standaloneAudioSetup" (the device manager's "DEVICESETUP" element),
    "standaloneAudioSettingsWindowState", "standaloneShouldMuteOutput" (default true). They are
    stored when the device changes, when the mute switch changes and when the holder is deleted,
    each one only when it differs from the file's and is known to be the user's: the settings file
    had been read when the device state was restored (a key it did not hold is then rightly the
    default), or the user changed it in this run (toggled the mute switch, chose a device so that
    the manager's state is no longer the one opened at the start, moved, resized or closed the
    audio settings window so that its state text changed). A file that could not be read keeps
    the user's values, which the defaults in force meanwhile must not replace; read later in the
    run, it changes neither the device opened nor this rule.

    The notice strip's text is worked out again at each change of the device while no input is
    open, from the device chosen now; the reason JUCE gave at the start is kept only while the
    setup opened at the start is still the one chosen.

    [message thread, except the audio callbacks, which run on the device's thread] */
class StandalonePluginHolder : public juce::AudioIODeviceCallback,
                               public juce::ChangeListener,
                               public juce::Value::Listener
{
public:
    /** A channel configuration: input count, then output count. */
    struct PluginInOuts
    {
        short inputChannels;
        short outputChannels;
    };

    /** State files above this size are refused before they are read. */
    static constexpr juce::int64 maximumStateFileSize = 16 * 1024 * 1024;

    /** Creates the processor and opens the audio device: the one stored in the settings file,
        else the default device, with the processor's channel counts; a command-line device setup
        (a "DEVICESETUP" element, read only here; may be null) replaces both for this run. An empty
        channelLayouts takes the counts from the processor's main buses.

        deviceTypeForTests, when given, is the only device type the device manager offers. */
    StandalonePluginHolder (const juce::XmlElement* commandLineDeviceSetup,
                            const juce::Array<PluginInOuts>& channelLayouts,
                            std::unique_ptr<juce::AudioIODeviceType> deviceTypeForTests = nullptr);
    ~StandalonePluginHolder() override;

    /** Makes the processor through createPluginFilter, for the standalone wrapper; a factory that
        gives none quits the application. */
    virtual void createProcessorInstance();
    /** Disconnects the processor from the player and deletes it. */
    virtual void destroyProcessorInstance();

    void connectProcessorToPlayer();
    void disconnectProcessorFromPlayer();

    /** The processor's program-wide settings file; null while there is no processor. */
    ProgramSettingsFile* settingsStore() const;

    /** Opens the "Audio Settings" window, or brings the open one to the front. */
    void showAudioSettingsWindow();

    /** Asks for a file (asynchronously) and writes the processor's state into it. */
    void saveStateToChosenFile (const juce::String& fileSuffix);
    /** Asks for a file (asynchronously) and loads the processor's state from it. */
    void loadStateFromChosenFile (const juce::String& fileSuffix);

    /** Replaces the file's content with the processor's state, whole or not at all
        (WholeFileWriter); on failure the file stays as it was, the user is told which file
        failed and why, and the result is false. */
    bool saveStateToFile (const juce::File& file);
    /** Hands the file's state to the processor. A file that cannot be read, is larger than
        maximumStateFileSize or holds no state that the processor accepts from a host (see
        TessaroAudioProcessor::parseHostState) changes nothing and is told to the user; returns
        whether the state was loaded. */
    bool loadStateFromFile (const juce::File& file);

    /** "" for "", "*" + suffix for a suffix starting with ".", else "*." + suffix. */
    static juce::String filePatternForSuffix (const juce::String& suffix);
    /** The user's documents folder, where both file choosers start; the home folder while there
        is no documents folder. */
    static juce::File stateFileStartLocation();

    /** The extension a state file gets when the user types a name without one (with an empty
        chooser suffix). */
    static constexpr const char* stateFileExtension = ".orvelonstate";
    /** The choosers' patterns for a suffix: with an empty one, saving lists state files and
        opening lists state files first, then any file (states saved without the extension). */
    static juce::String saveFilePattern (const juce::String& suffix);
    static juce::String openFilePattern (const juce::String& suffix);
    /** Saves the state for the save chooser's answer: in the file named, with stateFileExtension
        when the name has none (asking first through confirmReplace when that file is there). */
    void saveStateToChosenName (const juce::File& chosen);

    /** How file errors reach the user (title, text): an asynchronous warning box by default. */
    std::function<void (const juce::String& title, const juce::String& text)> showFileError;
    /** How the user is asked whether an existing file may be replaced: an asynchronous box by
        default. */
    SaveChooserAnswer::ConfirmReplace confirmReplace;

    // juce::AudioIODeviceCallback [audio thread]
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void valueChanged (juce::Value& value) override;

    /** The audio settings window's content: the device selector and the mute switch. */
    class SettingsComponent : public juce::Component
    {
    public:
        SettingsComponent (StandalonePluginHolder& owner, juce::AudioDeviceManager& deviceManager, int maxInputChannels,
                           int maxOutputChannels);

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::AudioDeviceSelectorComponent deviceSelector;
        juce::Label feedbackLoopLabel { "Feedback Loop:", "Feedback Loop:" };
        juce::ToggleButton muteOutputButton { "Mute audio output" };

    private:
        StandalonePluginHolder& holder;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
    };

    std::unique_ptr<juce::AudioProcessor> processor;
    /** Refers to the processor's request to open the audio settings window. */
    juce::Value audioSettingsRequest;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player { false };
    juce::Array<PluginInOuts> channelLayouts;
    /** The open "Audio Settings" window; empty while it is closed. */
    std::unique_ptr<FloatingToolWindow> audioSettingsWindow;
    juce::String audioSettingsWindowState;
    /** The processor has both inputs and outputs, so the outputs start muted. */
    bool hasPotentialFeedbackLoop = true;
    /** The outputs' mute switch (bool). */
    juce::Value muteOutput { juce::var (true) };
    /** What the main window's notice strip says while no input device is open, with the device
        tried and the audio system's reason where known (String); empty while an input is open. */
    juce::Value noInputNotice { juce::var (juce::String()) };

private:
    void openAudio (const juce::XmlElement* commandLineDeviceSetup);
    void restoreDeviceState (const juce::XmlElement* commandLineDeviceSetup);
    void storeDeviceState();
    bool hasOpenInput();
    /** The input device that the setup names, or the current type's default without one. */
    juce::String inputDeviceNameFor (const juce::XmlElement* setup);
    /** The input device that the audio settings choose now (the device for both directions on
        a type without separate inputs), as the settings window shows it. */
    juce::String chosenInputDeviceName();
    /** Sets noInputNotice from the device's state; an error is the reason the last opening of
        `triedInput` gave, empty when not known. */
    void updateInputNotice (const juce::String& triedInput, const juce::String& error);
    /** updateInputNotice after a change the device manager told of (a device chosen, started,
        stopped or gone): with the start's reason while the start's setup is still chosen, else
        from the device chosen now, whose reason is not known here. */
    void refreshInputNotice();
    /** The device manager's state as the settings file stores it; empty while the manager has
        none (the default device, never chosen). */
    juce::String deviceStateText() const;
    /** The device manager holds the setup and state that the start opened. */
    bool deviceIsAsOpenedAtStart() const;
    int wantedInputChannels() const;
    int wantedOutputChannels() const;
    /** Opens the asynchronous state-file chooser (native dialog) and hands a chosen file to
        useFile. */
    void chooseStateFile (const char* title, const juce::File& start, const juce::String& pattern, int modeFlags,
                          std::function<void (const juce::File&)> useFile);

    /** The settings file's content was known when the device state was restored. */
    bool deviceStateWasRead = false;
    /** The user changed the key's value in this run; it stays set when the change is undone,
        since the file may hold the change by then. */
    bool audioSetupChosen = false, windowStateChanged = false, muteSwitchToggled = false;
    /** What the start opened and restored, to tell the user's changes from the manager's own
        change messages; and the reason the start's setup gave no input. */
    juce::AudioDeviceManager::AudioDeviceSetup startSetup;
    juce::String startDeviceState, startWindowState, startTriedInput, startError;

    /** The mute switch as the audio thread reads it. */
    std::atomic<bool> outputMuted { true };
    std::unique_ptr<juce::FileChooser> stateFileChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StandalonePluginHolder)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};
