#include "standalone/StandalonePluginHolder.h"

#include "processor/TessaroAudioProcessor.h"
#include "processor/WholeFileWriter.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr const char* audioSetupKey = "standaloneAudioSetup";
constexpr const char* audioSettingsWindowStateKey = "standaloneAudioSettingsWindowState";
constexpr const char* muteOutputKey = "standaloneShouldMuteOutput";

// A command-line device may ask for any of the device's channels.
constexpr int commandLineChannels = 32;
constexpr int selectorMaxChannels = 32;

void showWarningBox (const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
}
} // namespace

StandalonePluginHolder::StandalonePluginHolder (const juce::XmlElement* commandLineDeviceSetup,
                                                const juce::Array<PluginInOuts>& layouts,
                                                std::unique_ptr<juce::AudioIODeviceType> deviceTypeForTests)
    : showFileError (showWarningBox), confirmReplace (SaveChooserAnswer::confirmInBox), channelLayouts (layouts)
{
    // A type added before the first scan is the only one the manager offers.
    if (deviceTypeForTests != nullptr)
        deviceManager.addAudioDeviceType (std::move (deviceTypeForTests));

    audioSettingsRequest.addListener (this);

    createProcessorInstance();

    // Linux asks for no permission to record: the device opens at once.
    openAudio (commandLineDeviceSetup);

    // Only now: the switch's value from the file is no toggle of the user's, and a value without
    // listeners sends no change message.
    muteOutput.addListener (this);
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    storeDeviceState();
    deviceManager.removeChangeListener (this);
    deviceManager.removeAudioCallback (this);

    destroyProcessorInstance();
    audioSettingsWindow.reset();
}

//==============================================================================
void StandalonePluginHolder::createProcessorInstance()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor.reset (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    if (processor == nullptr)
    {
        juce::JUCEApplicationBase::quit();
        return;
    }

    if (auto* meter = dynamic_cast<TessaroAudioProcessor*> (processor.get()))
        audioSettingsRequest.referTo (meter->audioSettingsRequest);

    processor->disableNonMainBuses();
    // Until the player prepares it with the device's own rate and block size.
    processor->setRateAndBufferSizeDetails (44100.0, 512);

    hasPotentialFeedbackLoop = wantedInputChannels() > 0 && wantedOutputChannels() > 0;
}

void StandalonePluginHolder::destroyProcessorInstance()
{
    disconnectProcessorFromPlayer();
    audioSettingsRequest.referTo (juce::Value (juce::var (false)));
    processor.reset();
}

void StandalonePluginHolder::connectProcessorToPlayer()
{
    player.setProcessor (processor.get());
}

void StandalonePluginHolder::disconnectProcessorFromPlayer()
{
    player.setProcessor (nullptr);
}

ProgramSettingsFile* StandalonePluginHolder::settingsStore() const
{
    if (auto* meter = dynamic_cast<TessaroAudioProcessor*> (processor.get()))
        if (meter->settingsFile.isAvailable())
            return &meter->settingsFile;

    return nullptr;
}

int StandalonePluginHolder::wantedInputChannels() const
{
    if (! channelLayouts.isEmpty())
        return channelLayouts.getReference (0).inputChannels;

    return processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
}

int StandalonePluginHolder::wantedOutputChannels() const
{
    if (! channelLayouts.isEmpty())
        return channelLayouts.getReference (0).outputChannels;

    return processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
}

//==============================================================================
void StandalonePluginHolder::openAudio (const juce::XmlElement* commandLineDeviceSetup)
{
    deviceManager.addAudioCallback (this);
    restoreDeviceState (commandLineDeviceSetup);
    connectProcessorToPlayer();
}

void StandalonePluginHolder::restoreDeviceState (const juce::XmlElement* commandLineDeviceSetup)
{
    std::unique_ptr<juce::XmlElement> savedState;

    if (auto* store = settingsStore())
    {
        deviceStateWasRead = store->hasRead();
        savedState = store->getXmlValue (audioSetupKey);
        audioSettingsWindowState = store->getValue (audioSettingsWindowStateKey);
        muteOutput = store->getBoolValue (muteOutputKey, true);
    }

    // The switch reaches the audio thread at once, not only when its listeners hear of it.
    outputMuted.store (static_cast<bool> (muteOutput.getValue()));

    // A stored device that fails to open stays closed (the user picks another one); the notice
    // strip names it and the reason.
    const juce::AudioDeviceManager::AudioDeviceSetup preferredSetup;
    auto error = deviceManager.initialise (wantedInputChannels(), wantedOutputChannels(), savedState.get(), false, {},
                                           &preferredSetup);
    auto triedInput = inputDeviceNameFor (savedState.get());

    if (commandLineDeviceSetup != nullptr)
    {
        error = deviceManager.initialise (commandLineChannels, commandLineChannels, commandLineDeviceSetup, false, {},
                                          &preferredSetup);
        triedInput = inputDeviceNameFor (commandLineDeviceSetup);
    }

    startSetup = deviceManager.getAudioDeviceSetup();
    startDeviceState = deviceStateText();
    startWindowState = audioSettingsWindowState;
    startTriedInput = triedInput;
    startError = error;

    updateInputNotice (triedInput, error);
    deviceManager.addChangeListener (this);
}

juce::String StandalonePluginHolder::deviceStateText() const
{
    const auto state = deviceManager.createStateXml();
    return state != nullptr ? state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                            : juce::String();
}

bool StandalonePluginHolder::deviceIsAsOpenedAtStart() const
{
    // Both: a setup that failed to open leaves the manager's state as it was, and one opened
    // without being chosen (the default device) leaves it empty.
    return deviceManager.getAudioDeviceSetup() == startSetup && deviceStateText() == startDeviceState;
}

bool StandalonePluginHolder::hasOpenInput()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && ! device->getActiveInputChannels().isZero();
}

juce::String StandalonePluginHolder::chosenInputDeviceName()
{
    const auto setup = deviceManager.getAudioDeviceSetup();
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (setup.inputDeviceName.isEmpty() && type != nullptr && ! type->hasSeparateInputsAndOutputs())
        return setup.outputDeviceName;

    return setup.inputDeviceName;
}

juce::String StandalonePluginHolder::inputDeviceNameFor (const juce::XmlElement* setup)
{
    if (setup != nullptr && setup->hasTagName ("DEVICESETUP"))
    {
        const auto both = setup->getStringAttribute ("audioDeviceName");
        return both.isNotEmpty() ? both : setup->getStringAttribute ("audioInputDeviceName");
    }

    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        return type->getDeviceNames (true)[type->getDefaultDeviceIndex (true)];

    return {};
}

void StandalonePluginHolder::updateInputNotice (const juce::String& triedInput, const juce::String& error)
{
    if (hasOpenInput())
    {
        noInputNotice = juce::String();
        return;
    }

    const auto tried = triedInput.isNotEmpty() ? "\"" + triedInput + "\"" : juce::String ("the audio device");
    juce::String text;

    if (error.isNotEmpty())
    {
        // JUCE's reasons may run over several lines: the strip has one.
        auto lines = juce::StringArray::fromLines (error);
        lines.trim();
        lines.removeEmptyStrings();
        text = tried + " could not be opened (" + lines.joinIntoString (" ") + ")";
    }
    else if (auto* type = deviceManager.getCurrentDeviceTypeObject();
             type == nullptr || type->getDeviceNames (true).isEmpty())
        text = "no input device was found";
    else if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        // Open for its outputs only: say which input it is, and whether the user left its
        // channels off or the device has none to give (ALSA's "default" whose capture side
        // cannot open, a playback-only card).
        const auto setup = deviceManager.getAudioDeviceSetup();
        auto input = setup.inputDeviceName;

        if (input.isEmpty() && ! type->hasSeparateInputsAndOutputs())
            input = device->getName();

        if (input.isEmpty())
            text = "no input device is chosen";
        else if (setup.inputChannels.isZero() && ! device->getInputChannelNames().isEmpty())
            text = "no input channel of \"" + input + "\" is chosen";
        else
            text = "\"" + input + "\" gives no input channel";
    }
    else
        text = tried + " could not be opened";

    noInputNotice = "No audio input: " + text + ".";
}

void StandalonePluginHolder::refreshInputNotice()
{
    // The manager's own messages after the start keep the start's reason. A device chosen later
    // is named as it is now; one that failed tells its reason in the audio settings window,
    // where the user chose it.
    if (deviceIsAsOpenedAtStart())
        updateInputNotice (startTriedInput, startError);
    else
        updateInputNotice (chosenInputDeviceName(), {});
}

void StandalonePluginHolder::storeDeviceState()
{
    const auto deviceState = deviceStateText();
    audioSetupChosen = audioSetupChosen || deviceState != startDeviceState;
    windowStateChanged = windowStateChanged || audioSettingsWindowState != startWindowState;

    auto* store = settingsStore();

    if (store == nullptr)
        return;

    // Each write saves the file: only what changed is written. While the file was never read,
    // its keys are the user's values, unknown here: only a change of the user's replaces one.
    const auto storeIfChanged = [this, store] (const char* key, bool changedByUser, const juce::String& text)
    {
        if (! deviceStateWasRead && ! changedByUser)
            return;

        if (! store->containsKey (key) || store->getValue (key) != text)
            store->setValue (key, text);
    };

    if (deviceState.isNotEmpty())
        storeIfChanged (audioSetupKey, audioSetupChosen, deviceState);

    storeIfChanged (audioSettingsWindowStateKey, windowStateChanged, audioSettingsWindowState);
    storeIfChanged (muteOutputKey, muteSwitchToggled, juce::var (static_cast<bool> (muteOutput.getValue())).toString());
}

//==============================================================================
void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                               int numInputChannels, float* const* outputChannelData,
                                                               int numOutputChannels, int numSamples,
                                                               const juce::AudioIODeviceCallbackContext& context)
{
    const bool muted = outputMuted.load (std::memory_order_relaxed);

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                                             numSamples, context);

    if (! muted)
        return;

    for (int channel = 0; channel < numOutputChannels; ++channel)
        if (auto* output = outputChannelData[channel])
            juce::FloatVectorOperations::clear (output, numSamples);
}

void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    player.audioDeviceAboutToStart (device);
}

void StandalonePluginHolder::audioDeviceStopped()
{
    player.audioDeviceStopped();
}

void StandalonePluginHolder::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &deviceManager)
        return;

    storeDeviceState();
    refreshInputNotice();
}

void StandalonePluginHolder::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (muteOutput))
    {
        outputMuted.store (static_cast<bool> (muteOutput.getValue()));
        muteSwitchToggled = true;
        storeDeviceState();
    }
    else if (value.refersToSameSourceAs (audioSettingsRequest) && static_cast<bool> (value.getValue()))
    {
        showAudioSettingsWindow();
        audioSettingsRequest = false;
    }
}

//==============================================================================
void StandalonePluginHolder::showAudioSettingsWindow()
{
    if (audioSettingsWindow != nullptr)
    {
        audioSettingsWindow->toFront (true);
        return;
    }

    // The window hands itself to audioSettingsWindow and deletes itself through it when closed.
    new FloatingToolWindow ("Audio Settings", audioSettingsWindowState,
                            new SettingsComponent (*this, deviceManager, selectorMaxChannels, selectorMaxChannels),
                            audioSettingsWindow, 500, 450, 400, 400, 1000, 1000);
}

//==============================================================================
juce::String StandalonePluginHolder::filePatternForSuffix (const juce::String& suffix)
{
    if (suffix.isEmpty())
        return {};

    return (suffix.startsWithChar ('.') ? "*" : "*.") + suffix;
}

juce::File StandalonePluginHolder::stateFileStartLocation()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // A chooser given a folder that is not there takes its name for the file's.
    if (documents.isDirectory())
        return documents;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::String StandalonePluginHolder::saveFilePattern (const juce::String& suffix)
{
    return suffix.isEmpty() ? juce::String ("*") + stateFileExtension : filePatternForSuffix (suffix);
}

juce::String StandalonePluginHolder::openFilePattern (const juce::String& suffix)
{
    return suffix.isEmpty() ? juce::String ("*") + stateFileExtension + ";*" : filePatternForSuffix (suffix);
}

void StandalonePluginHolder::saveStateToChosenFile (const juce::String& fileSuffix)
{
    // A native chooser given a folder puts the folder's name in the name field: it is given a
    // name in the folder instead.
    const auto start = stateFileStartLocation().getChildFile (juce::String ("Orvelon")
                                                              + (fileSuffix.isEmpty() ? stateFileExtension : ""));

    chooseStateFile ("Save current state", start, saveFilePattern (fileSuffix),
                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                     [this, fileSuffix] (const juce::File& file)
                     {
        if (fileSuffix.isEmpty())
            saveStateToChosenName (file);
        else
            saveStateToFile (file);
    });
}

void StandalonePluginHolder::saveStateToChosenName (const juce::File& chosen)
{
    juce::WeakReference<StandalonePluginHolder> self (this);

    SaveChooserAnswer::save (chosen, stateFileExtension, confirmReplace,
                             [self] (const juce::File& file)
                             {
        if (self != nullptr)
            self->saveStateToFile (file);
    });
}

void StandalonePluginHolder::loadStateFromChosenFile (const juce::String& fileSuffix)
{
    chooseStateFile ("Load a saved state", stateFileStartLocation(), openFilePattern (fileSuffix),
                     juce::FileBrowserComponent::openMode,
                     [this] (const juce::File& file) { loadStateFromFile (file); });
}

void StandalonePluginHolder::chooseStateFile (const char* title, const juce::File& start, const juce::String& pattern,
                                              int modeFlags, std::function<void (const juce::File&)> useFile)
{
    stateFileChooser = std::make_unique<juce::FileChooser> (juce::translate (title), start, pattern);

    stateFileChooser->launchAsync (modeFlags | juce::FileBrowserComponent::canSelectFiles,
                                   [useFile = std::move (useFile)] (const juce::FileChooser& chooser)
                                   {
        const auto file = chooser.getResult();

        // Cancelled: no file.
        if (file != juce::File())
            useFile (file);
    });
}

bool StandalonePluginHolder::saveStateToFile (const juce::File& file)
{
    if (processor == nullptr)
        return false;

    juce::MemoryBlock data;
    processor->getStateInformation (data);

    // Whole or not at all: a save that fails keeps the file that was there.
    const auto result = WholeFileWriter::save (file, data.getData(), data.getSize());

    if (result.wasOk())
        return true;

    showFileError (juce::translate ("Error whilst saving"), juce::translate ("Couldn't write to the file") + " "
                                                                + file.getFullPathName() + ": "
                                                                + result.getErrorMessage() + ".");
    return false;
}

bool StandalonePluginHolder::loadStateFromFile (const juce::File& file)
{
    const auto title = juce::translate ("Error whilst loading");

    // A state is a few hundred kilobytes at most: a larger file is no state and is not read.
    if (file.getSize() > maximumStateFileSize)
    {
        showFileError (title, juce::translate ("The specified file is too large to be a saved state!"));
        return false;
    }

    juce::MemoryBlock data;

    if (processor == nullptr || ! file.existsAsFile() || ! file.loadFileAsData (data))
    {
        showFileError (title, juce::translate ("Couldn't read from the specified file!"));
        return false;
    }

    // The processor's own guarded reading: JUCE's parser never sees a hostile file (deep nesting
    // would overflow its recursion, entities would multiply).
    if (TessaroAudioProcessor::parseHostState (data.getData(), static_cast<int> (data.getSize())) == nullptr)
    {
        showFileError (title, juce::translate ("The specified file holds no saved state!"));
        return false;
    }

    processor->setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    return true;
}

//==============================================================================
StandalonePluginHolder::SettingsComponent::SettingsComponent (StandalonePluginHolder& owner,
                                                              juce::AudioDeviceManager& manager, int maxInputChannels,
                                                              int maxOutputChannels)
    : deviceSelector (manager, 0, maxInputChannels, 0, maxOutputChannels, true, false, true, false), holder (owner)
{
    setOpaque (true);

    muteOutputButton.setClickingTogglesState (true);
    muteOutputButton.getToggleStateValue().referTo (holder.muteOutput);
    feedbackLoopLabel.attachToComponent (&muteOutputButton, true);

    addAndMakeVisible (deviceSelector);

    if (holder.hasPotentialFeedbackLoop)
    {
        addAndMakeVisible (feedbackLoopLabel);
        addAndMakeVisible (muteOutputButton);
    }
}

void StandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::lightgrey);
}

void StandalonePluginHolder::SettingsComponent::resized()
{
    auto area = getLocalBounds();

    if (holder.hasPotentialFeedbackLoop)
    {
        const int itemHeight = deviceSelector.getItemHeight();
        const auto row = area.removeFromTop (itemHeight);
        muteOutputButton.setBounds (juce::roundToInt (row.getWidth() * 0.35), itemHeight / 2,
                                    juce::roundToInt (row.getWidth() * 0.6), itemHeight);
        area.removeFromTop (itemHeight / 2);
    }

    deviceSelector.setBounds (area);
}
