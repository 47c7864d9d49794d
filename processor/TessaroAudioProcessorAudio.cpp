#include "processor/TessaroAudioProcessor.h"

// The audio road. Everything here runs on the audio thread: no allocation, no lock of ours (the
// history takes its short peak-update lock inside the engine), no waiting.

void TessaroAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Raised before the analysis flag is read, and the flag read first of all (sequentially
    // consistent, so at least acquire): an analysis thread that starts after this block saw the
    // flag clear waits for the block to end, and a block that sees it set leaves the engines to
    // the analysis until its end, even if the flag falls meanwhile.
    audioBlockRunning.store (true);
    const bool analysisOwnsEngines = offlineAnalysisRunning.load();

    // While the message thread resets the engines this block passes unmeasured; a reset it
    // handed over happens here, before anything measures.
    const bool enginesBusy = messageThreadResetting.load();

    if (! enginesBusy && ! analysisOwnsEngines)
        carryOutRequestedReset();

    const int numSamples = buffer.getNumSamples();
    lastBlockSize.store (numSamples, std::memory_order_relaxed);
    ticksSinceLastBlock.store (0, std::memory_order_relaxed);

    applyChannelMutes (buffer);

    if (enginesBusy)
    {
        // The reset owns gainAtReset, gainRatio and lastGainRatio while it runs: this block
        // neither reads nor writes them. It passes unmeasured at the output gain the reset sets
        // up (a reset starts without a ramp). The true-peak meter keeps it as it came in (gain
        // 1), so that its filters continue the audio when it measures again.
        truePeakMeter.keepInput (buffer, 1.0f);

        if (const float outputGain = currentOutputGain(); outputGain != 1.0f && numSamples > 0)
            buffer.applyGain (outputGain);

        endAudioBlock();
        return;
    }

    gainRatio.store (currentGainRatio(), std::memory_order_relaxed);

    // The meters see the input as it was scaled at the last reset, so a gain change never
    // disturbs a running measurement.
    float inputGain = gainAtReset.load (std::memory_order_relaxed);

    if (inputGain != 1.0f && numSamples > 0)
        buffer.applyGain (inputGain);

    if (followTransport (numSamples, analysisOwnsEngines))
    {
        // A reset at the start of playback took over the adjustment gain: the meters see this
        // block at it already, and so does the output, which the reset's ratio assumes.
        const float newGain = gainAtReset.load (std::memory_order_relaxed);

        if (newGain != inputGain && numSamples > 0)
            buffer.applyGain (newGain / inputGain);

        inputGain = newGain;
    }

    const bool paused = pauseParameter != nullptr && pauseParameter->get();

    if (! paused && ! analysisOwnsEngines)
        measure (buffer, inputGain);
    else
        // Unmeasured, the block still reaches the true-peak meter's kept input, from which its
        // filters continue when it measures again.
        truePeakMeter.keepInput (buffer, inputGain);

    rampToOutputGain (buffer);

    endAudioBlock();
}

void TessaroAudioProcessor::endAudioBlock() noexcept
{
    audioBlocksEnded.fetch_add (1);
    audioBlockRunning.store (false);
}

bool TessaroAudioProcessor::waitUntilEnginesAreFree (const std::function<bool()>& stopRequested) const
{
    // Called with offlineAnalysisRunning set: every block that starts from here on leaves the
    // engines alone, so only a block already running can be inside them; its end (or a moment
    // without a block) is enough. A host that renders block after block without a pause is
    // seen through the count of ended blocks.
    const auto endedBefore = audioBlocksEnded.load();

    while (audioBlockRunning.load() && audioBlocksEnded.load() == endedBefore)
    {
        if (stopRequested())
            return false;

        juce::Thread::sleep (1);
    }

    // A host preparation that began before the flag rose finishes first.
    while (engineSetupBusy.load())
    {
        if (stopRequested())
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

void TessaroAudioProcessor::applyChannelMutes (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::uint64 muted = mutedChannels.load (std::memory_order_relaxed);

    if (muted == 0 && previouslyMutedChannels == 0)
        return;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (buffer.getNumChannels(), 64);

    for (int channel = 0; channel < numChannels && numSamples > 0; ++channel)
    {
        const juce::uint64 bit = juce::uint64 { 1 } << channel;
        const bool mutedNow = (muted & bit) != 0;
        const bool mutedBefore = (previouslyMutedChannels & bit) != 0;

        if (mutedNow && mutedBefore)
            buffer.clear (channel, 0, numSamples);
        else if (mutedNow)
            buffer.applyGainRamp (channel, 0, numSamples, 1.0f, 0.0f);
        else if (mutedBefore)
            buffer.applyGainRamp (channel, 0, numSamples, 0.0f, 1.0f);
    }

    previouslyMutedChannels = muted;
}

float TessaroAudioProcessor::currentOutputGain() const noexcept
{
    if (adjustmentGainParameter != nullptr && enableAdjustmentParameter != nullptr && enableAdjustmentParameter->get())
        return juce::Decibels::decibelsToGain (adjustmentGainParameter->get(), -100.0f);

    return 1.0f;
}

float TessaroAudioProcessor::currentGainRatio() const noexcept
{
    return currentOutputGain() / gainAtReset.load (std::memory_order_relaxed);
}

bool TessaroAudioProcessor::followTransport (int numSamples, bool analysisOwnsEngines) noexcept
{
    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return false;

    const auto position = hostPlayHead->getPosition();

    if (! position.hasValue())
        return false;

    // The history stamps its entries with this record while it appends on this thread.
    positionInfo.timeInSeconds = position->getTimeInSeconds().orFallback (0.0);
    positionInfo.ppqPosition = position->getPpqPosition().orFallback (0.0);
    const auto timeSignature = position->getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {});
    positionInfo.timeSigNumerator = timeSignature.numerator;
    positionInfo.timeSigDenominator = timeSignature.denominator;
    hostPositionReceived.store (true, std::memory_order_relaxed);

    const bool playing = position->getIsPlaying();
    const bool playingBefore = wasPlaying.load (std::memory_order_relaxed);
    bool reset = false;

    if (playing && ! playingBefore)
    {
        lastGainRatio.store (gainRatio.load (std::memory_order_relaxed), std::memory_order_relaxed);

        if (resetWhenPlaybackStarts.load (std::memory_order_relaxed))
        {
            // "At the start" means this block begins at (or before) the timeline's origin.
            const bool atStart = position->getTimeInSamples().orFallback (0) <= numSamples;

            // Never under a running offline analysis, which owns the engines.
            if ((! resetOnlyAtStart.load (std::memory_order_relaxed) || atStart) && ! analysisOwnsEngines)
            {
                resetMeasurement();
                reset = true;
            }
        }

        if (pauseParameter != nullptr && turnPauseOffWhenPlaybackStarts.load (std::memory_order_relaxed))
            setParameterValue (*pauseParameter, 0.0f, CallingThread::audio);

        wasPlaying.store (true, std::memory_order_relaxed);
    }
    else if (! playing && playingBefore)
    {
        if (pauseParameter != nullptr && pauseWhenPlaybackStops.load (std::memory_order_relaxed))
            setParameterValue (*pauseParameter, 1.0f, CallingThread::audio);

        if (adjustWhenPlaybackStops.load (std::memory_order_relaxed))
            adjustToTarget (CallingThread::audio);

        wasPlaying.store (false, std::memory_order_relaxed);
    }

    return reset;
}

void TessaroAudioProcessor::measure (const juce::AudioBuffer<float>& buffer, float inputGain) noexcept
{
    const bool truePeakOn = measureTruePeak.load (std::memory_order_relaxed);

    // Whenever the true-peak meter starts measuring (switched on, or ready after a new
    // configuration), its windows start where the loudness engine's next 100 ms step ends and the
    // next peaks go to the next entry, so that each entry gets the peaks of its own 100 ms.
    const bool truePeakMeasuring = truePeakOn && truePeakMeter.isReady();

    if (truePeakMeasuring && ! truePeakAligned)
    {
        truePeakMeter.setWindowPosition (loudnessMeasurement.getSamplesSinceLastUpdate());
        loudnessHistoryData.resetPeakUpdatePosition();
    }

    truePeakAligned = truePeakMeasuring;

    const int numSamples = buffer.getNumSamples();

    if (numSamples > 0)
    {
        loudnessMeasurement.process (buffer);

        if (truePeakOn)
            truePeakMeter.process (buffer, inputGain);
        else
            truePeakMeter.keepInput (buffer, inputGain);
    }

    const auto measured = measuredSamples.fetch_add (numSamples, std::memory_order_relaxed) + numSamples;
    const double rate = sampleRate.load (std::memory_order_relaxed);

    if (rate != 0.0)
        loudnessHistoryData.setMeasurementDuration (static_cast<float> (static_cast<double> (measured) / rate));
}

void TessaroAudioProcessor::rampToOutputGain (juce::AudioBuffer<float>& buffer) noexcept
{
    const float target = gainRatio.load (std::memory_order_relaxed);

    // The timer asks for a change with the transport stopped to apply at once, without a ramp.
    const float start = gainJumpRequested.exchange (false, std::memory_order_relaxed)
                            ? target
                            : lastGainRatio.load (std::memory_order_relaxed);

    if (target == 1.0f && start == 1.0f)
        return;

    const int numSamples = buffer.getNumSamples();

    // JUCE's ramp: linear in gain, the first sample at the start gain.
    if (numSamples > 0)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp (channel, 0, numSamples, start, target);

    lastGainRatio.store (target, std::memory_order_relaxed);
}
