#include "processor/TessaroAudioProcessor.h"

#include "processor/AutomaticChannelWeights.h"

#include <limits>

// The meters hold the input times gainAtReset. Adding gR (20 log10 gainRatio) gives the level at
// the output; subtracting g0 (20 log10 gainAtReset) gives the level of the input before any
// adjustment. Both offsets read -100 dB for a factor of 0. The -400 "no value" marker is shifted
// like every other value.

float TessaroAudioProcessor::gainRatioInDecibels() const noexcept
{
    return juce::Decibels::gainToDecibels (gainRatio.load (std::memory_order_relaxed), -100.0f);
}

float TessaroAudioProcessor::gainAtResetInDecibels() const noexcept
{
    return juce::Decibels::gainToDecibels (gainAtReset.load (std::memory_order_relaxed), -100.0f);
}

const std::vector<float>& TessaroAudioProcessor::getMomentaryLoudnessPerChannel()
{
    // The engine publishes each channel's value as an atomic after every 10 ms bin, so this reads
    // while blocks run, without a lock.
    const int channels = loudnessMeasurement.getNumPublishedChannels();
    const float offset = gainRatioInDecibels();

    momentaryLoudnessPerChannel.resize (static_cast<size_t> (channels));

    for (int c = 0; c < channels; ++c)
        momentaryLoudnessPerChannel[static_cast<size_t> (c)] = loudnessMeasurement.getMomentaryLoudnessOfChannel (c) + offset;

    return momentaryLoudnessPerChannel;
}

float TessaroAudioProcessor::getMomentaryLoudness() const noexcept
{
    return loudnessMeasurement.getMomentaryLoudness() + gainRatioInDecibels();
}

float TessaroAudioProcessor::getMaximumMomentaryLoudness (bool withAdjustmentGain) const noexcept
{
    const float measured = loudnessMeasurement.getMaximumMomentaryLoudness();
    return withAdjustmentGain ? measured + gainRatioInDecibels() : measured - gainAtResetInDecibels();
}

float TessaroAudioProcessor::getShortTermLoudness() const noexcept
{
    return loudnessMeasurement.getShortTermLoudness() + gainRatioInDecibels();
}

float TessaroAudioProcessor::getMaximumShortTermLoudness (bool withAdjustmentGain) const noexcept
{
    const float measured = loudnessMeasurement.getMaximumShortTermLoudness();
    return withAdjustmentGain ? measured + gainRatioInDecibels() : measured - gainAtResetInDecibels();
}

float TessaroAudioProcessor::getIntegratedLoudness (bool withAdjustmentGain) const noexcept
{
    const float atReset = gainAtResetInDecibels();
    const float input = loudnessMeasurement.getIntegratedLoudness() - atReset;

    if (! withAdjustmentGain)
        return input;

    return (input + atReset) + gainRatioInDecibels();
}

float TessaroAudioProcessor::getLoudnessRangeStart() const noexcept
{
    return loudnessMeasurement.getLoudnessRangeStart() + gainRatioInDecibels();
}

float TessaroAudioProcessor::getLoudnessRangeEnd() const noexcept
{
    return loudnessMeasurement.getLoudnessRangeEnd() + gainRatioInDecibels();
}

float TessaroAudioProcessor::getLoudnessRange() const noexcept
{
    return loudnessMeasurement.getLoudnessRange();
}

double TessaroAudioProcessor::getMaximumTruePeak (bool withAdjustmentGain) const noexcept
{
    const double measured = truePeakMeter.getMaximumTruePeak();
    return withAdjustmentGain ? measured + gainRatioInDecibels() : measured - gainAtResetInDecibels();
}

double TessaroAudioProcessor::getMaximumSamplePeak() const noexcept
{
    return truePeakMeter.getMaximumSamplePeak() + gainRatioInDecibels();
}

float TessaroAudioProcessor::getPlr() const noexcept
{
    const double enoughSamples = sampleRate.load (std::memory_order_relaxed) * 0.2;
    const double truePeak = truePeakMeter.getMaximumTruePeak();
    const float integrated = loudnessMeasurement.getIntegratedLoudness();

    // Both values carry the same gain, so their difference is gain-free.
    if (static_cast<double> (measuredSamples.load (std::memory_order_relaxed)) > enoughSamples && truePeak > -140.0
        && integrated > -140.0f)
        return static_cast<float> (truePeak) - integrated;

    return noPlr;
}

//==============================================================================
void TessaroAudioProcessor::resetMeasurement() noexcept
{
    loudnessMeasurement.reset(); // also clears the history

    if (adjustmentGainParameter != nullptr)
    {
        float atReset = juce::Decibels::decibelsToGain (adjustmentGainParameter->get(), -300.0f);

        // Never exactly 0: the gain ratio divides by it.
        if (atReset == 0.0f)
            atReset = std::numeric_limits<float>::min();

        gainAtReset.store (atReset, std::memory_order_relaxed);
    }

    const bool enabled = enableAdjustmentParameter != nullptr && enableAdjustmentParameter->get();
    const float ratio = enabled ? 1.0f : 1.0f / gainAtReset.load (std::memory_order_relaxed);

    gainRatio.store (ratio, std::memory_order_relaxed);
    lastGainRatio.store (ratio, std::memory_order_relaxed); // no ramp after a reset

    truePeakMeter.reset (true);
    measuredSamples.store (0, std::memory_order_relaxed);

    // Lets the editor show that a reset came from the sync group.
    if (syncGroupParameter != nullptr && syncGroupParameter->getIndex() != 0)
        resetIndicatorTicks.store (1, std::memory_order_relaxed);
}

void TessaroAudioProcessor::triggerReset()
{
    boolParameterBumpGenerator.bumpParameter (resetParameter);

    if (! offlineResultShown.load())
        return;

    if (pauseParameter != nullptr && pauseParameter->get())
        setParameterValue (*pauseParameter, 0.0f, CallingThread::message);

    timeCaptionMode.store (offlineProcessor.getSavedTimeCaptionMode());
    offlineResultShown.store (false);
}

void TessaroAudioProcessor::triggerAdjust()
{
    boolParameterBumpGenerator.bumpParameter (adjustParameter);
}

void TessaroAudioProcessor::adjustToTarget()
{
    adjustToTarget (CallingThread::message);
}

void TessaroAudioProcessor::adjustToTarget (CallingThread thread) noexcept
{
    if (adjustmentGainParameter == nullptr || adjustmentTypeParameter == nullptr
        || adjustmentTargetParameter == nullptr)
        return;

    const int type = adjustmentTypeParameter->getIndex();

    // Levels of the unadjusted input.
    float measured = getIntegratedLoudness (false);

    if (type == 1)
        measured = getMaximumShortTermLoudness (false);
    else if (type == 2)
        measured = getMaximumMomentaryLoudness (false);
    else if (type == 3)
        measured = static_cast<float> (getMaximumTruePeak (false));

    // Silence and missing values (-400) leave the gain alone.
    if (! (measured > static_cast<float> (adjustmentThreshold.load (std::memory_order_relaxed))))
        return;

    float target = adjustmentTargetParameter->get();

    if (type == 3)
    {
        // A 0 dB TP target aims below full scale by what the true-peak meter may read low.
        if (target > -0.001f)
            target = static_cast<float> (-truePeakMeter.maxTruePeakError());

        target -= 0.0001f;
    }

    setParameterValue (*adjustmentGainParameter, target - measured, thread);
}

void TessaroAudioProcessor::updateAdjustmentTarget()
{
    if (adjustmentTypeParameter == nullptr || adjustmentTargetParameter == nullptr)
        return;

    double target = integratedTarget;

    switch (adjustmentTypeParameter->getIndex())
    {
        case 1:
            target = shortTermTarget + shortTermUpperTolerance;
            break;
        case 2:
            target = maxMomentaryTarget;
            break;
        case 3:
            target = truePeakTolerance;
            break;
        default:
            break;
    }

    setParameterValue (*adjustmentTargetParameter, static_cast<float> (target), CallingThread::message);
    lastAdjustmentTarget = static_cast<float> (target);
}

void TessaroAudioProcessor::takeAutomaticChannelLists()
{
    // The automatic lists of a document describe the layout of the instance that wrote it; this
    // instance names and weighs the channels of its own layout. Without a layout (no bus) the
    // lists in force are the best there is.
    if (! setNamesAndWeightsAutomatically || ! inputBus.hasLayout)
        return;

    automaticChannelNames = inputBus.automaticNames;
    automaticChannelWeights = inputBus.automaticWeights;
}

void TessaroAudioProcessor::updateAutomaticChannelNamesAndWeights()
{
    takeAutomaticChannelLists();
    handChannelWeightsToEngine();
}

void TessaroAudioProcessor::handChannelWeightsToEngine()
{
    // Recomputed weights that never reach the engine would leave it weighing channels by
    // position, whatever the layout says.
    if (publishEngineSettings())
        followHostConfiguration (SetupCaller::messageThread);
}

bool TessaroAudioProcessor::publishEngineSettings()
{
    bool changed = false;

    if (setNamesAndWeightsAutomatically != weighChannelsAutomatically.load())
    {
        weighChannelsAutomatically.store (setNamesAndWeightsAutomatically);
        changed = true;
    }

    if (manualChannelWeights != lastPublishedManualWeights)
    {
        lastPublishedManualWeights = manualChannelWeights;
        newestManualWeights.put (std::make_unique<std::vector<double>> (manualChannelWeights));
        changed = true;
    }

    const int request = automaticOversampling ? -1 : juce::jlimit (0, 4, oversamplingExponent);

    if (request != lastOversamplingRequest)
    {
        lastOversamplingRequest = request;
        oversamplingForEngines.store (request);
        changed = true;
    }

    return changed;
}

void TessaroAudioProcessor::takeEngineConfiguration()
{
    auto configuration = newestEngineConfiguration.take();

    if (configuration == nullptr)
        return;

    inputBus = std::move (configuration->inputBus);
    takeAutomaticChannelLists();

    if (automaticOversampling)
        oversamplingExponent = configuration->automaticOversamplingExponent;

    // The worst-case error may have changed with the rate or the exponent.
    recomputeTruePeakLimit();
}

const std::vector<double>& TessaroAudioProcessor::channelWeightsInForce() const noexcept
{
    return setNamesAndWeightsAutomatically ? automaticChannelWeights : manualChannelWeights;
}

void TessaroAudioProcessor::setMutedChannels (const juce::BigInteger& channels)
{
    juce::uint64 mask = 0;

    for (int channel = channels.findNextSetBit (0); channel >= 0 && channel < 64;
         channel = channels.findNextSetBit (channel + 1))
        mask |= juce::uint64 { 1 } << channel;

    mutedChannels.store (mask, std::memory_order_relaxed);
}
