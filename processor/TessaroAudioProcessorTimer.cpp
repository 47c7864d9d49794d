#include "processor/InterfaceSize.h"
#include "processor/TessaroAudioProcessor.h"

#include "processor/ParameterGestures.h"

// The processor's 50 ms tick on the message thread. Every watched item is compared with the copy
// of the value the tick last acted on ("last..."); a difference is carried to the engines, the
// sync group, the settings file or the preset store, and the copy is updated first.
//
// Resetting the engines is done here only while no block is being processed; otherwise it is
// handed to the next block (requestMeasurementReset).

namespace
{
// Above this the true-peak tolerance means "as high as the oversampling error allows".
constexpr double automaticTruePeakTolerance = -0.001;
// Ticks without a block after which the audio thread counts as stopped.
constexpr int ticksWithoutBlockForIdle = 2;

// The float parameter's assignment, which tells the host only about a real change.
void assignOutput (juce::AudioParameterFloat* parameter, float value)
{
    if (parameter != nullptr)
        *parameter = value;
}
} // namespace

//==============================================================================
void TessaroAudioProcessor::requestMeasurementReset() noexcept
{
    // A request made while an offline analysis owns the engines is dropped, not kept for later:
    // carried out after the analysis it would wipe the file's result.
    if (offlineAnalysisRunning.load())
        return;

    measurementResetRequested.store (true);

    // While another thread sets the engines up (a host preparing them on its own thread), the
    // reset is handed over as it is to a running block: the next block, or the tick that finds
    // the audio thread idle, carries it out.
    if (engineSetupBusy.exchange (true))
        return;

    messageThreadResetting.store (true);

    // A block that starts from here on sees our flag and leaves the engines alone.
    if (! audioBlockRunning.load())
        carryOutRequestedReset();

    messageThreadResetting.store (false);
    engineSetupBusy.store (false);

    // A host preparation that came meanwhile left its change to us.
    if (hostReconfigurationPending.load())
        followHostConfiguration (SetupCaller::messageThread);
}

void TessaroAudioProcessor::carryOutRequestedReset() noexcept
{
    // While an offline analysis measures with the engines they are its own: a reset asked for
    // meanwhile is dropped (the analysis starts with one anyway).
    if (measurementResetRequested.load (std::memory_order_relaxed)
        && measurementResetRequested.exchange (false, std::memory_order_relaxed) && ! offlineAnalysisRunning.load())
        resetMeasurement();
}

void TessaroAudioProcessor::refreshHostDisplay()
{
    updateHostDisplay();
}

//==============================================================================
void TessaroAudioProcessor::recomputeTruePeakLimit() noexcept
{
    truePeakLimit.store (truePeakTolerance <= automaticTruePeakTolerance
                             ? truePeakTolerance
                             : -maxTruePeakError.load (std::memory_order_relaxed),
                         std::memory_order_relaxed);
}

void TessaroAudioProcessor::updateGainRatioFromTimer()
{
    const float atReset = gainAtReset.load (std::memory_order_relaxed);

    if (enableAdjustmentParameter != nullptr && enableAdjustmentParameter->get())
    {
        const float gain = adjustmentGainParameter != nullptr ? adjustmentGainParameter->get() : 0.0f;
        const float ratio = juce::Decibels::decibelsToGain (gain, -100.0f) / atReset;
        gainRatio.store (ratio, std::memory_order_relaxed);

        // With the transport stopped the new gain applies at once, without a ramp. The ramp's
        // start belongs to the audio thread, so the next block makes the jump.
        if (! wasPlaying.load (std::memory_order_relaxed))
            gainJumpRequested.store (true, std::memory_order_relaxed);
    }
    else
    {
        gainRatio.store (1.0f / atReset, std::memory_order_relaxed);
    }
}

void TessaroAudioProcessor::followOutputGestures()
{
    const bool paused = pauseParameter != nullptr && pauseParameter->get();
    const bool wanted = sendMeasurementsAsAutomationData && ! paused;

    if (wanted == outputGesturesOpen)
        return;

    if (wanted)
        beginOutputGestures();
    else
        endOutputGestures();

    outputGesturesOpen = wanted;
}

void TessaroAudioProcessor::sendMeasurementsToHost()
{
    assignOutput (outputIntegratedLoudnessParameter, juce::jlimit (-120.0f, 0.0f, getIntegratedLoudness (true)));
    assignOutput (outputLoudnessRangeParameter, juce::jlimit (0.0f, 60.0f, getLoudnessRange()));
    assignOutput (outputShortTermLoudnessParameter, juce::jlimit (-120.0f, 0.0f, getShortTermLoudness()));
    assignOutput (outputMomentaryLoudnessParameter, juce::jlimit (-120.0f, 0.0f, getMomentaryLoudness()));

    // A 100 ms window without a value (silence, or an entry whose peaks are not written yet)
    // holds the output at what it showed last.
    const auto latest = loudnessHistoryData.getLatestEntry();

    if (latest.samplePeak >= -120.0f)
        lastPeak100msSent = latest.samplePeak;

    if (latest.truePeak >= -120.0f)
        lastTruePeak100msSent = latest.truePeak;

    assignOutput (outputPeak100msParameter, juce::jlimit (-120.0f, 20.0f, lastPeak100msSent));
    assignOutput (outputTruePeak100msParameter, juce::jlimit (-120.0f, 20.0f, lastTruePeak100msSent));
    assignOutput (outputTruePeakParameter,
                  juce::jlimit (-120.0f, 20.0f, static_cast<float> (getMaximumTruePeak (true))));
    assignOutput (outputPsrParameter, juce::jlimit (0.0f, 60.0f, loudnessHistoryData.getLatestPsr()));
    assignOutput (outputPlrParameter, juce::jlimit (0.0f, 60.0f, getPlr()));
}

//==============================================================================
void TessaroAudioProcessor::timerCallback()
{
    // The audio thread's parameter changes reach the host from here, and what the host's calls
    // changed reaches the settings.
    pendingNotifications.notifyHost (getParameters());
    takeEngineConfiguration();

    followResetAndPause();
    followAdjustmentParameters();
    followEngineSettings();
    followSyncGroupParameter();
    followTargets();
    followTruePeakSettings();
    followMeasurementSettings();
    storeProgramWideSettings();
    followPresets();
    watchAudioThread();

    if (isStandaloneBuild())
        followAudioSettingsRequest();

    if (sendMeasurementsAsAutomationData && pauseParameter != nullptr && ! pauseParameter->get())
        sendMeasurementsToHost();

    // Hosts may read the state on any thread without waiting for this one.
    publishHostState();
}

void TessaroAudioProcessor::storeSetting (const char* key, const juce::var& value)
{
    // An unavailable file stores nothing, and the change is not tried again.
    if (settingsFile.isAvailable())
        settingsFile.setValue (key, value);
}

void TessaroAudioProcessor::storeSettingIfChanged (const char* key, bool field, bool& last)
{
    if (field == last)
        return;

    last = field;
    storeSetting (key, field);
}

void TessaroAudioProcessor::followResetAndPause()
{
    // Reset: the rising edge only, so a lane that holds "reset" on resets once.
    if (resetParameter != nullptr && resetParameter->get() != lastReset)
    {
        lastReset = resetParameter->get();

        if (lastReset)
        {
            synchroniser.resetAndPublish();
            requestMeasurementReset();

            // A reset always resumes a paused measurement; the pause below acts on it.
            if (pauseParameter != nullptr && pauseParameter->get())
                ParameterGestures::setWithGesture (pauseParameter, 0.0f);
        }
    }

    // The editor lights its reset button for four ticks after a reset in a sync group.
    if (const int ticks = resetIndicatorTicks.load (std::memory_order_relaxed); ticks > 0)
        resetIndicatorTicks.store (ticks + 1 > 4 ? 0 : ticks + 1, std::memory_order_relaxed);

    if (pauseParameter != nullptr && pauseParameter->get() != lastPause)
    {
        const bool paused = pauseParameter->get();
        lastPause = paused;

        synchroniser.publishPause (paused);
        loudnessHistoryData.setPaused (paused);
        followOutputGestures();

        if (! paused && ! offlineAnalysisRunning.load (std::memory_order_relaxed))
        {
            // Measuring live again: the history no longer describes an analysed file.
            if (offlineResultShown.load (std::memory_order_relaxed))
            {
                timeCaptionMode.store (offlineProcessor.getSavedTimeCaptionMode(), std::memory_order_relaxed);
                offlineResultShown.store (false, std::memory_order_relaxed);
            }

            clearAnalysedFile();
        }
    }
}

void TessaroAudioProcessor::followAdjustmentParameters()
{
    if (adjustParameter != nullptr && adjustParameter->get() != lastAdjust)
    {
        lastAdjust = adjustParameter->get();

        if (lastAdjust)
            synchroniser.adjustAndPublish (Synchroniser::now());
    }

    if (adjustmentTypeParameter != nullptr && adjustmentTypeParameter->getIndex() != lastAdjustmentType)
    {
        lastAdjustmentType = adjustmentTypeParameter->getIndex();
        updateAdjustmentTarget(); // also updates the target's copy, so followTargets stays quiet
        synchroniser.publishAdjustmentType (lastAdjustmentType);
    }

    bool gainChanged = false;

    if (enableAdjustmentParameter != nullptr && enableAdjustmentParameter->get() != lastEnableAdjustment)
    {
        lastEnableAdjustment = enableAdjustmentParameter->get();
        synchroniser.publishEnableAdjustment (lastEnableAdjustment);
        gainChanged = true;
    }

    if (adjustmentGainParameter != nullptr && adjustmentGainParameter->get() != lastAdjustmentGain)
    {
        lastAdjustmentGain = adjustmentGainParameter->get();
        gainChanged = true;
    }

    if (gainChanged)
        updateGainRatioFromTimer();
}

void TessaroAudioProcessor::followEngineSettings()
{
    // Switched back to automatic: the lists of the host's layout return.
    if (setNamesAndWeightsAutomatically != lastSetNamesAndWeightsAutomatically)
    {
        lastSetNamesAndWeightsAutomatically = setNamesAndWeightsAutomatically;
        takeAutomaticChannelLists();
    }

    if (automaticOversampling != lastAutomaticOversampling)
    {
        lastAutomaticOversampling = automaticOversampling;

        // Shown at once; the set-up reports the same exponent for the rate it works with.
        if (automaticOversampling)
            oversamplingExponent = automaticOversamplingExponent();
    }

    // While an offline analysis owns the engines the change waits for the hand-back.
    if (publishEngineSettings())
    {
        followHostConfiguration (SetupCaller::messageThread);
        takeEngineConfiguration();
    }
}

void TessaroAudioProcessor::followSyncGroupParameter()
{
    if (syncGroupParameter == nullptr || syncGroupParameter->getIndex() == lastSyncGroup)
        return;

    const int group = syncGroupParameter->getIndex();

    if (group == 0)
        synchroniser.leaveSyncGroup();
    else
        synchroniser.joinSyncGroup (group);

    lastSyncGroup = group;
}

void TessaroAudioProcessor::followTargets()
{
    // The adjustment target and the target setting of the chosen type follow each other.
    const int type = adjustmentTypeParameter != nullptr ? adjustmentTypeParameter->getIndex() : 0;

    if (integratedTarget != lastIntegratedTarget)
    {
        lastIntegratedTarget = integratedTarget;

        if (type == 0)
            ParameterGestures::setWithGesture (adjustmentTargetParameter, static_cast<float> (integratedTarget));
    }

    if (shortTermUpperTolerance != lastShortTermUpperTolerance || shortTermTarget != lastShortTermTarget)
    {
        lastShortTermUpperTolerance = shortTermUpperTolerance;
        lastShortTermTarget = shortTermTarget;

        if (type == 1)
            ParameterGestures::setWithGesture (
                adjustmentTargetParameter,
                static_cast<float> (juce::jmin (shortTermTarget + shortTermUpperTolerance, 0.0)));
    }

    if (truePeakTolerance != lastTruePeakTolerance)
    {
        lastTruePeakTolerance = truePeakTolerance;

        if (type == 3)
            ParameterGestures::setWithGesture (adjustmentTargetParameter, static_cast<float> (truePeakTolerance));

        recomputeTruePeakLimit();
    }

    if (adjustmentTargetParameter == nullptr || adjustmentTargetParameter->get() == lastAdjustmentTarget)
        return;

    const float target = adjustmentTargetParameter->get();
    lastAdjustmentTarget = target;
    synchroniser.publishAdjustmentTarget (target);

    switch (type)
    {
        case 1:
            shortTermTarget = static_cast<double> (target) - shortTermUpperTolerance;
            lastShortTermTarget = shortTermTarget;
            break;
        case 2:
            maxMomentaryTarget = static_cast<double> (target);
            break;
        case 3:
            truePeakTolerance = static_cast<double> (target);
            lastTruePeakTolerance = truePeakTolerance;
            recomputeTruePeakLimit();
            break;
        default:
            integratedTarget = static_cast<double> (target);
            lastIntegratedTarget = integratedTarget;
            break;
    }
}

void TessaroAudioProcessor::followTruePeakSettings()
{
    // The oversampling itself follows with the other engine settings (followEngineSettings).

    // A configuration that met a running block, or a block that found the meter not ready, left
    // the start of the oversampler's creator thread to us: the audio thread never starts one.
    truePeakMeter.startRequestedCreator();
}

void TessaroAudioProcessor::followMeasurementSettings()
{
    if (integratedMeasurementMethod != lastIntegratedMeasurementMethod)
    {
        lastIntegratedMeasurementMethod = integratedMeasurementMethod;
        loudnessMeasurement.setGatedMeasurement (integratedMeasurementMethod != 1);
    }

    if (psrMeasurementMethod != lastPsrMeasurementMethod)
    {
        lastPsrMeasurementMethod = psrMeasurementMethod;

        if (psrMeasurementMethod >= 1 && psrMeasurementMethod <= 4)
            loudnessHistoryData.setPsrMeasurementMethod (static_cast<juce::uint8> (psrMeasurementMethod - 1));
    }

    if (freezeLraOnSilence != lastFreezeLraOnSilence)
    {
        lastFreezeLraOnSilence = freezeLraOnSilence;
        loudnessMeasurement.setFreezeLraOnSilence (freezeLraOnSilence);
    }

    if (sendMeasurementsAsAutomationData != lastSendMeasurementsAsAutomationData)
    {
        lastSendMeasurementsAsAutomationData = sendMeasurementsAsAutomationData;
        followOutputGestures();
    }
}

void TessaroAudioProcessor::storeProgramWideSettings()
{
    storeSettingIfChanged ("lockViewTab", lockViewTab, lastLockViewTab);
    storeSettingIfChanged ("lockColoursTab", lockColoursTab, lastLockColoursTab);
    storeSettingIfChanged ("lockSurroundTab", lockSurroundTab, lastLockSurroundTab);
    storeSettingIfChanged ("lockSyncTab", lockSyncTab, lastLockSyncTab);
    storeSettingIfChanged ("lockMiscTab", lockMiscTab, lastLockMiscTab);

    // One interface size for every editor of the process.
    float& sharedInterfaceSize = synchroniser.getSharedInterfaceSize();

    // A size of 0, a negative one or NaN would reach a division in every editor of the process.
    interfaceSizeInPercent = InterfaceSize::sanitisePercent (interfaceSizeInPercent);

    if (interfaceSizeInPercent != lastInterfaceSizeInPercent)
    {
        lastInterfaceSizeInPercent = interfaceSizeInPercent;
        storeSetting ("interfaceSizeInPercent", static_cast<double> (interfaceSizeInPercent));
        sharedInterfaceSize = interfaceSizeInPercent;
    }
    else if (sharedInterfaceSize != interfaceSizeInPercent)
    {
        // Adopted; the next tick stores it as this instance's own change.
        interfaceSizeInPercent = InterfaceSize::sanitisePercent (sharedInterfaceSize);
    }

    storeSettingIfChanged ("showOfflineAnalysisConfirmation", showOfflineAnalysisConfirmation,
                           lastShowOfflineAnalysisConfirmation);
    storeSettingIfChanged ("automaticallyCheckForUpdates", automaticallyCheckForUpdates,
                           lastAutomaticallyCheckForUpdates);
    storeSettingIfChanged ("checkForBetaVersions", checkForBetaVersions, lastCheckForBetaVersions);

    if (isStandaloneBuild())
        storeSettingIfChanged ("showFloatingSettingsWindowInStandalone", showFloatingSettingsWindowInStandalone,
                               lastShowFloatingSettingsWindowInStandalone);

    if (floatingSettingsWindowState != lastFloatingSettingsWindowState)
    {
        lastFloatingSettingsWindowState = floatingSettingsWindowState;
        storeSetting ("floatingSettingsWindowState", floatingSettingsWindowState);
        refreshHostDisplay();
    }

    storeSettingIfChanged ("showTooltip", showTooltip, lastShowTooltip);
    storeSettingIfChanged ("showMousePositionInfo", showMousePositionInfo, lastShowMousePositionInfo);

    // After the stores: a change made this tick is in the copy before a read takes the file's.
    followSettingsFileRead();
}

void TessaroAudioProcessor::followPresets()
{
    // A preset changes parameter values and what they mean: hosts re-read their display.
    if (applyRequestedPreset())
        refreshHostDisplay();

    // Another instance (or this one) added, replaced or deleted a user preset file: one reload
    // takes in every change made since the last.
    const auto changeCount = synchroniser.getPresetChangeCount();

    if (changeCount == lastPresetChangeCount)
        return;

    lastPresetChangeCount = changeCount;
    buildFactoryPresets();
    presetsReloaded = true;
}

void TessaroAudioProcessor::watchAudioThread()
{
    // Playback-stop watchdog: a host that stops calling processBlock while playing gets the stop
    // actions here, on the third tick without a block.
    const int ticksWithoutBlock = ticksSinceLastBlock.fetch_add (1, std::memory_order_relaxed) + 1;
    const bool audioThreadIdle = ticksWithoutBlock > ticksWithoutBlockForIdle;

    if (audioThreadIdle && wasPlaying.load (std::memory_order_relaxed))
    {
        if (pauseParameter != nullptr && pauseWhenPlaybackStops.load (std::memory_order_relaxed))
            ParameterGestures::setWithGesture (pauseParameter, 1.0f);

        if (adjustWhenPlaybackStops.load (std::memory_order_relaxed))
            adjustToTarget();

        wasPlaying.store (false, std::memory_order_relaxed);
    }

    // No block will come to carry out a reset that was handed over.
    if (audioThreadIdle && isMeasurementResetPending())
        requestMeasurementReset();
}

//==============================================================================
TessaroAudioProcessor::BoolParameterBumpGenerator::~BoolParameterBumpGenerator()
{
    for (int id = 0; id < static_cast<int> (parameters.size()); ++id)
        stopTimer (id);
}

void TessaroAudioProcessor::followAudioSettingsRequest()
{
    // One raised request per press; the program lowers it once its window is open, and only then
    // is the press done with, so a request is never lost between the editor and the program.
    if (openAudioSettings && ! lastOpenAudioSettings)
    {
        lastOpenAudioSettings = true;
        audioSettingsRequest = true;
    }

    if (openAudioSettings && ! static_cast<bool> (audioSettingsRequest.getValue()))
    {
        openAudioSettings = false;
        lastOpenAudioSettings = false;
    }
}

void TessaroAudioProcessor::BoolParameterBumpGenerator::bumpParameter (juce::AudioParameterBool* parameter)
{
    if (parameter == nullptr)
        return;

    const int index = parameter->getParameterIndex();

    if (index < 0)
        return;

    if (static_cast<int> (parameters.size()) <= index)
        parameters.resize (static_cast<size_t> (index) + 1, nullptr);

    parameters[static_cast<size_t> (index)] = parameter;

    ParameterGestures::setWithGesture (parameter, 1.0f); // a bump during a pulse only lengthens it
    startTimer (index, pulseMs);
}

void TessaroAudioProcessor::BoolParameterBumpGenerator::timerCallback (int timerId)
{
    if (timerId >= 0 && timerId < static_cast<int> (parameters.size()))
    {
        ParameterGestures::setWithGesture (parameters[static_cast<size_t> (timerId)], 0.0f);
    }

    stopTimer (timerId);
}
