#include "processor/TessaroAudioProcessor.h"
#include "editor/TessaroAudioProcessorEditor.h"

#include "processor/AutomaticChannelWeights.h"
#include "processor/ProcessorFactory.h"
#include "processor/StateAttributes.h"

#include <thread>

namespace
{
/** The rate as an integer (truncated), limited before the conversion so that no rate a host
    reports, however wrong, makes it undefined; 0 for a rate that is not positive. */
juce::int64 wholeRate (double rate) noexcept
{
    return rate > 0.0 ? static_cast<juce::int64> (juce::jmin (rate, 1.0e15)) : 0;
}
} // namespace

TessaroAudioProcessor::TessaroAudioProcessor (const BuildSettings& buildSettings)
    : juce::AudioProcessor (busesFor (buildSettings)),
      build (buildSettings),
      // Kept input for the most channels the build's bus can have; the standalone program takes
      // any layout, so as many as a state names.
      truePeakMeter (buildSettings.maximumChannels > 0 ? buildSettings.maximumChannels
                                                       : StateAttributes::maximumChannels)
{
    // From here on only the host's calls read JUCE's bus layout; nothing else runs yet.
    inputBus = readInputBus();
    newestInputBus.put (std::make_unique<InputBus> (inputBus));

    psrColours = StateAttributes::defaultPsrColours();
    psrTextColours = StateAttributes::defaultPsrTextColours();

    setLatencySamples (0);

    createHostParameters();

    // The user presets are read before the legacy startup setting becomes the startup preset,
    // which replaces one already there.
    readUserPresets();
    migrateLegacyStartupSetting();

    // The factory presets take the settings in force now (the defaults, or the migrated state).
    buildFactoryPresetList();
    selectStartupPreset();

    loudnessMeasurement.setGatedMeasurement (integratedMeasurementMethod != 1);
    loudnessMeasurement.setFreezeLraOnSilence (freezeLraOnSilence);

    if (psrMeasurementMethod >= 1 && psrMeasurementMethod <= 4)
        loudnessHistoryData.setPsrMeasurementMethod (static_cast<juce::uint8> (psrMeasurementMethod - 1));

    loudnessMeasurement.setLoudnessHistoryData (&loudnessHistoryData);
    truePeakMeter.setLoudnessHistoryData (&loudnessHistoryData);
    loudnessHistoryData.setPositionInfo (&positionInfo);

    // The settings file's values win over those of the start-up preset.
    readProgramWideSettings();

    // The engine's own defaults weigh channels by position (1, 1, 1, 1.41, 1.41, 0), which only
    // fits layouts that happen to put the surrounds fourth and fifth; the build's default layout
    // is known now, so the engines start with the weights of its channel types (or the manual
    // weights, when the start-up preset says so) and its channel count.
    takeAutomaticChannelLists();
    publishEngineSettings();
    followHostConfiguration (SetupCaller::hostCall); // no audio yet
    takeEngineConfiguration();

    if (sendMeasurementsAsAutomationData && ! pauseParameter->get())
    {
        beginOutputGestures();
        outputGesturesOpen = true;
    }

    publishHostState();
    startTimer (50);
}

TessaroAudioProcessor::~TessaroAudioProcessor()
{
    stopTimer();

    // Also when "syncGroup" was switched off less than a tick ago and the timer has not left
    // yet: a member that stays counted would make the next joiner adopt stale group state.
    synchroniser.leaveSyncGroup();

    if (outputGesturesOpen)
        endOutputGestures();
}

juce::AudioProcessor::BusesProperties TessaroAudioProcessor::busesFor (const BuildSettings& buildSettings)
{
    return BusesProperties()
        .withInput ("Input", buildSettings.defaultLayout, true)
        .withOutput ("Output", buildSettings.defaultLayout, true);
}

//==============================================================================
const juce::String TessaroAudioProcessor::getName() const
{
    return "Orvelon";
}

void TessaroAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // Stored before hostHasPrepared: a set-up that sees the flag sees these values.
    sampleRate.store (newSampleRate);
    blockSize.store (static_cast<double> (maximumExpectedSamplesPerBlock));
    preparedNumChannels.store (getTotalNumInputChannels());
    hostHasPrepared.store (true);

    followInputBus();
}

void TessaroAudioProcessor::processorLayoutsChanged()
{
    // prepareToPlay re-prepares only for a new channel count; a new layout with the same count
    // (5.1 to 6.0, say) changes the weights all the same.
    followInputBus();
}

TessaroAudioProcessor::InputBus TessaroAudioProcessor::readInputBus() const
{
    InputBus bus;
    bus.numChannels = getTotalNumInputChannels();

    const auto layout = getChannelLayoutOfBus (true, 0);
    bus.hasLayout = layout != juce::AudioChannelSet();

    for (const auto type : layout.getChannelTypes())
    {
        bus.automaticNames.add (juce::AudioChannelSet::getChannelTypeName (type));
        bus.automaticWeights.push_back (AutomaticChannelWeights::weightFor (type));
    }

    return bus;
}

void TessaroAudioProcessor::followInputBus()
{
    // Hosts call from any thread: the call reads JUCE's bus (its own), hands it over and leaves
    // every setting to the message thread.
    const bool onMessageThread = HostStateHandOver::canTouchSettingsHere();

    if (onMessageThread)
        publishEngineSettings();

    newestInputBus.put (std::make_unique<InputBus> (readInputBus()));
    followHostConfiguration (SetupCaller::hostCall);

    if (onMessageThread)
        takeEngineConfiguration();
}

void TessaroAudioProcessor::followHostConfiguration (SetupCaller caller) noexcept
{
    // Whoever holds the engine set-up applies the newest configuration, and looks again after
    // letting go; a call that finds it held leaves its change to the holder and never waits.
    hostReconfigurationPending.store (true);

    while (hostReconfigurationPending.load() && ! engineSetupBusy.exchange (true))
    {
        const bool analysisOwnsEngines = offlineAnalysisRunning.load();

        if (! analysisOwnsEngines)
        {
            hostReconfigurationPending.store (false);
            prepareEnginesForHost (EngineSetup::whatChanged, caller);
        }

        engineSetupBusy.store (false);

        // The analysis's end applies what is pending.
        if (analysisOwnsEngines)
            return;
    }
}

void TessaroAudioProcessor::prepareEnginesForHost (EngineSetup setup, SetupCaller caller)
{
    bool busChanged = false;

    if (auto bus = newestInputBus.take())
    {
        // An empty layout keeps the lists of the last one.
        if (! bus->hasLayout)
        {
            bus->automaticNames = setupInputBus.automaticNames;
            bus->automaticWeights = setupInputBus.automaticWeights;
        }

        busChanged = bus->numChannels != setupInputBus.numChannels
                     || bus->automaticNames != setupInputBus.automaticNames
                     || bus->automaticWeights != setupInputBus.automaticWeights;
        setupInputBus = std::move (*bus);
    }

    if (auto manual = newestManualWeights.take())
        setupManualWeights = std::move (*manual);

    // A processor the host has not prepared yet gets the engines' own start configuration,
    // rather than the placeholder rate and block size of a million.
    const bool prepared = hostHasPrepared.load();
    const double rate = prepared ? sampleRate.load() : 44100.0;
    const int block = prepared ? static_cast<int> (blockSize.load()) : 512;
    const int numChannels = prepared ? preparedNumChannels.load() : setupInputBus.numChannels;

    // Hosts call prepareToPlay again for every resume; only a real change of the stream
    // re-prepares.
    const bool streamChanged = setup == EngineSetup::everything
                               || wholeRate (rate) != wholeRate (lastPreparedSampleRate)
                               || numChannels != lastPreparedNumChannels || block != lastPreparedBlockSize;

    if (streamChanged)
    {
        lastPreparedSampleRate = rate;
        lastPreparedNumChannels = numChannels;
        lastPreparedBlockSize = block;

        // The host's preparation has returned and its blocks may run: they pass unmeasured until
        // the engine is sized, and one already inside it ends first. Raised before the running
        // flag is read, as a reset does (sequentially consistent).
        const bool holdBlocksOff = caller == SetupCaller::messageThread;

        if (holdBlocksOff)
        {
            messageThreadResetting.store (true);
            const auto endedBefore = audioBlocksEnded.load();

            while (audioBlockRunning.load() && audioBlocksEnded.load() == endedBefore)
                std::this_thread::yield();
        }

        loudnessMeasurement.prepare (numChannels, block, rate);

        if (holdBlocksOff)
            messageThreadResetting.store (false);
    }

    const auto& weights = weighChannelsAutomatically.load() ? setupInputBus.automaticWeights : setupManualWeights;

    if (streamChanged || weights != setupWeights)
    {
        setupWeights = weights;
        loudnessMeasurement.setChannelWeights (weights);
    }

    const int automaticExponent =
        TruePeakMeter::oversamplingExponentFor (rate, TruePeakMeter::automaticOversamplingMaximumError);
    const int requestedExponent = oversamplingForEngines.load();
    const int exponent = requestedExponent < 0 ? automaticExponent : requestedExponent;
    const bool exponentChanged = exponent != setupOversamplingExponent;

    if (streamChanged || exponentChanged)
    {
        setupOversamplingExponent = exponent;
        truePeakMeter.prepare (exponent, numChannels, block, rate);
        maxTruePeakError.store (truePeakMeter.maxTruePeakError(), std::memory_order_relaxed);
    }

    if (busChanged || streamChanged || exponentChanged)
        newestEngineConfiguration.put (
            std::make_unique<EngineConfiguration> (EngineConfiguration { setupInputBus, automaticExponent }));
}

int TessaroAudioProcessor::automaticOversamplingExponent() const noexcept
{
    const double rate = hostHasPrepared.load() ? sampleRate.load() : 44100.0;
    return TruePeakMeter::oversamplingExponentFor (rate, TruePeakMeter::automaticOversamplingMaximumError);
}

void TessaroAudioProcessor::releaseResources()
{
}

double TessaroAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool TessaroAudioProcessor::acceptsMidi() const
{
    return false;
}

bool TessaroAudioProcessor::producesMidi() const
{
    return false;
}

void TessaroAudioProcessor::reset()
{
}

juce::AudioProcessorEditor* TessaroAudioProcessor::createEditor()
{
    return new TessaroAudioProcessorEditor (*this);
}

bool TessaroAudioProcessor::hasEditor() const
{
    return true;
}

int TessaroAudioProcessor::getNumPrograms()
{
    return 1;
}

int TessaroAudioProcessor::getCurrentProgram()
{
    return 0;
}

void TessaroAudioProcessor::setCurrentProgram (int)
{
}

const juce::String TessaroAudioProcessor::getProgramName (int)
{
    return "Current program";
}

void TessaroAudioProcessor::changeProgramName (int, const juce::String&)
{
}

bool TessaroAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (build.maximumChannels <= 0)
        return true;

    const auto& input = layouts.getMainInputChannelSet();

    return input == layouts.getMainOutputChannelSet() && ! input.isDisabled() && input.size() <= build.maximumChannels;
}

//==============================================================================
juce::AudioProcessor* createOrvelonProcessor (int maximumChannels, const juce::AudioChannelSet& defaultLayout)
{
    return new TessaroAudioProcessor ({ maximumChannels, defaultLayout });
}
