#include "processor/TessaroAudioProcessor.h"

#include "processor/ProcessorFactory.h"

namespace
{
// Worst-case true-peak under-reading that the automatic oversampling choice allows, dB.
constexpr double automaticOversamplingMaximumError = 0.564;
} // namespace

TessaroAudioProcessor::TessaroAudioProcessor (const BuildSettings& buildSettings)
    : juce::AudioProcessor (busesFor (buildSettings)), build (buildSettings)
{
    setLatencySamples (0);

    createHostParameters();

    // The settings file, the legacy start-up state and the start-up preset are applied here
    // once the settings model and the preset store exist.

    loudnessMeasurement.setGatedMeasurement (integratedMeasurementMethod != 1);
    loudnessMeasurement.setFreezeLraOnSilence (freezeLraOnSilence);

    if (psrMeasurementMethod >= 1 && psrMeasurementMethod <= 4)
        loudnessHistoryData.setPsrMeasurementMethod (static_cast<juce::uint8> (psrMeasurementMethod - 1));

    loudnessMeasurement.setLoudnessHistoryData (&loudnessHistoryData);
    truePeakMeter.setLoudnessHistoryData (&loudnessHistoryData);
    loudnessHistoryData.setPositionInfo (&positionInfo);

    // The engine's own defaults weigh channels by position (1, 1, 1, 1.41, 1.41, 0), which only
    // fits layouts that happen to put the surrounds fourth and fifth; the build's default layout
    // is known now, so the engine starts with the weights of its channel types.
    if (setNamesAndWeightsAutomatically)
        updateAutomaticChannelNamesAndWeights();

    if (sendMeasurementsAsAutomationData && ! pauseParameter->get())
        beginOutputGestures();

    startTimer (50);
}

TessaroAudioProcessor::~TessaroAudioProcessor()
{
    stopTimer();

    // Leaving the sync group belongs here once sync groups exist.

    if (sendMeasurementsAsAutomationData && pauseParameter != nullptr && ! pauseParameter->get())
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
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    blockSize.store (static_cast<double> (maximumExpectedSamplesPerBlock), std::memory_order_relaxed);

    const int numChannels = getTotalNumInputChannels();

    // Hosts call this again for every resume; only a real change of the stream re-prepares.
    if (static_cast<int> (newSampleRate) == static_cast<int> (lastPreparedSampleRate)
        && numChannels == lastPreparedNumChannels && maximumExpectedSamplesPerBlock == lastPreparedBlockSize)
        return;

    lastPreparedSampleRate = newSampleRate;
    lastPreparedNumChannels = numChannels;
    lastPreparedBlockSize = maximumExpectedSamplesPerBlock;

    loudnessMeasurement.prepare (numChannels, maximumExpectedSamplesPerBlock, newSampleRate);

    if (setNamesAndWeightsAutomatically)
        updateAutomaticChannelNamesAndWeights();

    if (automaticOversampling)
    {
        oversamplingExponent =
            TruePeakMeter::oversamplingExponentFor (newSampleRate, automaticOversamplingMaximumError);
        lastOversamplingExponent = oversamplingExponent;
    }

    truePeakMeter.prepare (oversamplingExponent, numChannels, maximumExpectedSamplesPerBlock, newSampleRate);
    maxTruePeakError.store (truePeakMeter.maxTruePeakError(), std::memory_order_relaxed);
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
    return nullptr;
}

bool TessaroAudioProcessor::hasEditor() const
{
    return false;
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

void TessaroAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void TessaroAudioProcessor::setStateInformation (const void*, int)
{
}

bool TessaroAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (build.maximumChannels <= 0)
        return true;

    const auto& input = layouts.getMainInputChannelSet();

    return input == layouts.getMainOutputChannelSet() && ! input.isDisabled() && input.size() <= build.maximumChannels;
}

void TessaroAudioProcessor::processorLayoutsChanged()
{
    // prepareToPlay re-prepares only for a new channel count; a new layout with the same count
    // (5.1 to 6.0, say) changes the weights all the same.
    if (setNamesAndWeightsAutomatically)
        updateAutomaticChannelNamesAndWeights();
}

//==============================================================================
void TessaroAudioProcessor::timerCallback()
{
    // The audio thread's parameter changes reach the host from here. The reactions to parameter
    // and setting changes, the sync group and the automation outputs are still to come.
    pendingNotifications.notifyHost (getParameters());
}

//==============================================================================
juce::AudioProcessor* createOrvelonProcessor (int maximumChannels, const juce::AudioChannelSet& defaultLayout)
{
    return new TessaroAudioProcessor ({ maximumChannels, defaultLayout });
}
