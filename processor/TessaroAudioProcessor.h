#pragma once

#include "engine/LoudnessHistoryData.h"
#include "engine/LoudnessMeasurement.h"
#include "engine/TruePeakMeter.h"
#include "processor/PendingParameterNotifications.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** The meter's audio processor: one per plug-in instance, and one in the standalone program.

    It owns the measurement engine (loudness, true peak, history) and the 17 host parameters,
    passes the audio through with the per-channel mutes and the adjustment gain, measures what
    passes, follows the host transport, and answers the measurement queries of the editor, the
    automation outputs and the report.

    Gain model: the meters measure the input times gainAtReset (the adjustment gain in force at the
    last reset); after measuring, the block is ramped to gainRatio (adjustment gain / gainAtReset
    while adjustment is enabled, else 1 / gainAtReset), so the output is the input times the
    adjustment gain, or the plain input. The getters add 20 log10 gainRatio (the level at the
    output), or with withAdjustmentGain = false subtract 20 log10 gainAtReset (the input's level).

    Loudness values are LUFS, peaks dB; -400 (shifted by the same offsets) means no value yet.

    Threads: construction, destruction, prepareToPlay, the state calls, the timer and the getters
    run on the message thread; processBlock on the audio thread, where it takes no lock (except
    the history's short peak-update lock inside the engine), allocates nothing and never waits.
    The parameters that the transport rules change on the audio thread ("pause", and
    "adjustmentGain" through adjustToTarget) take their new value at once; the host hears of it
    from the next timer tick, because JUCE's notification path takes locks.
*/
class TessaroAudioProcessor : public juce::AudioProcessor, public juce::Timer
{
public:
    /** What differs between the builds, handed over by each build's createPluginFilter. */
    struct BuildSettings
    {
        /** Largest channel count of the (equal) input and output layout; 0 accepts every layout
            (the standalone program). */
        int maximumChannels = 0;
        /** The layout both buses start with. */
        juce::AudioChannelSet defaultLayout = juce::AudioChannelSet::stereo();
    };

    explicit TessaroAudioProcessor (const BuildSettings& build);
    ~TessaroAudioProcessor() override;

    //==============================================================================
    // juce::AudioProcessor

    /** "Orvelon" in every build. */
    const juce::String getName() const override;

    /** Prepares the engines when the rate (as an integer), the input channel count or the block
        size changed since the last preparation; a repeat with the same values does nothing. */
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Mutes, input gain, transport rules, measurement, output ramp. [audio thread] */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;

    /** No editor yet: hasEditor is false and createEditor returns nullptr. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** One host program, "Current program"; presets are not host programs. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** The host state (the "OrvelonState" element) comes with the settings model; until then the
        processor stores nothing and ignores what it is given. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Input set equal to the output set, not disabled, and at most the build's channel count;
        the standalone build accepts every layout. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** A new bus layout recomputes the automatic channel names and weights. */
    void processorLayoutsChanged() override;

    //==============================================================================
    // juce::Timer, every 50 ms [message thread]

    void timerCallback() override;

    //==============================================================================
    // Measurement getters [message thread; values of the moment, a block may be half-way]

    /** Per-channel momentary loudness with the adjustment gain; the reference stays valid until
        the next call. */
    const std::vector<float>& getMomentaryLoudnessPerChannel();
    float getMomentaryLoudness() const noexcept;
    float getMaximumMomentaryLoudness (bool withAdjustmentGain) const noexcept;
    float getShortTermLoudness() const noexcept;
    float getMaximumShortTermLoudness (bool withAdjustmentGain) const noexcept;
    float getIntegratedLoudness (bool withAdjustmentGain) const noexcept;
    float getLoudnessRangeStart() const noexcept;
    float getLoudnessRangeEnd() const noexcept;
    /** Upper minus lower end; gain-free. */
    float getLoudnessRange() const noexcept;
    double getMaximumTruePeak (bool withAdjustmentGain) const noexcept;
    double getMaximumSamplePeak() const noexcept;
    /** Maximum true peak minus integrated loudness; 10000 until more than 0.2 s were measured
        and both exist (above -140). Gain-free. */
    float getPlr() const noexcept;
    static constexpr float noPlr = 10000.0f;

    //==============================================================================
    // Reset, adjustment, channels

    /** Starts a new measurement and takes over the current adjustment gain as gainAtReset.
        [audio thread, or any thread while no block is being processed] */
    void resetMeasurement() noexcept;

    /** Sets "adjustmentGain" so that the measurement chosen by "adjustmentType" meets
        "adjustmentTarget"; nothing when that measurement is at or below adjustmentThreshold.
        [message thread] */
    void adjustToTarget();

    /** Sets "adjustmentTarget" to the target setting of the current adjustment type. [message thread] */
    void updateAdjustmentTarget();

    /** Fills the automatic channel names and weights from the input bus layout (an empty layout
        changes nothing) and, while setNamesAndWeightsAutomatically is on, hands the weights to
        the loudness engine. [message thread] */
    void updateAutomaticChannelNamesAndWeights();

    /** Bit i set = channel i is silenced from the next block on, after one fade block. Channels
        from 64 on cannot be muted. [message thread] */
    void setMutedChannels (const juce::BigInteger& channels);

    //==============================================================================
    // State of the audio road [any thread]

    float getGainAtReset() const noexcept { return gainAtReset.load (std::memory_order_relaxed); }
    float getGainRatio() const noexcept { return gainRatio.load (std::memory_order_relaxed); }
    juce::int64 getMeasuredSamples() const noexcept { return measuredSamples.load (std::memory_order_relaxed); }
    /** The host transport was playing at the last block that had a position. */
    bool isHostPlaying() const noexcept { return wasPlaying.load (std::memory_order_relaxed); }
    int getLastBlockSize() const noexcept { return lastBlockSize.load (std::memory_order_relaxed); }
    int getResetIndicatorTicks() const noexcept { return resetIndicatorTicks.load (std::memory_order_relaxed); }
    /** The rate of the last prepareToPlay; 1000000 before the first. */
    double getPreparedSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    /** Worst-case under-reading of the true-peak meter at the prepared rate and oversampling, dB. */
    double getMaxTruePeakError() const noexcept { return maxTruePeakError.load (std::memory_order_relaxed); }
    const BuildSettings& getBuildSettings() const noexcept { return build; }

    /** True while a parameter change made on the audio thread waits for the timer to tell the host. */
    bool isHostNotificationPending (int parameterIndex) const noexcept
    {
        return pendingNotifications.isPending (parameterIndex);
    }

    LoudnessMeasurement& getLoudnessMeasurement() noexcept { return loudnessMeasurement; }
    TruePeakMeter& getTruePeakMeter() noexcept { return truePeakMeter; }
    LoudnessHistoryData& getLoudnessHistoryData() noexcept { return loudnessHistoryData; }

    //==============================================================================
    // Host parameters, in host order (owned by the juce::AudioProcessor base)

    juce::AudioParameterBool* resetParameter = nullptr;
    juce::AudioParameterBool* pauseParameter = nullptr;
    juce::AudioParameterBool* adjustParameter = nullptr;
    juce::AudioParameterChoice* adjustmentTypeParameter = nullptr;
    juce::AudioParameterFloat* adjustmentTargetParameter = nullptr;
    juce::AudioParameterBool* enableAdjustmentParameter = nullptr;
    juce::AudioParameterFloat* adjustmentGainParameter = nullptr;
    juce::AudioParameterChoice* syncGroupParameter = nullptr;
    juce::AudioParameterFloat* outputIntegratedLoudnessParameter = nullptr;
    juce::AudioParameterFloat* outputLoudnessRangeParameter = nullptr;
    juce::AudioParameterFloat* outputShortTermLoudnessParameter = nullptr;
    juce::AudioParameterFloat* outputMomentaryLoudnessParameter = nullptr;
    juce::AudioParameterFloat* outputPeak100msParameter = nullptr;
    juce::AudioParameterFloat* outputTruePeak100msParameter = nullptr;
    juce::AudioParameterFloat* outputTruePeakParameter = nullptr;
    juce::AudioParameterFloat* outputPsrParameter = nullptr;
    juce::AudioParameterFloat* outputPlrParameter = nullptr;

    //==============================================================================
    // Settings, named after their "OrvelonState" attributes. Those the audio thread reads are
    // atomics; the others belong to the message thread.

    // Targets and tolerances (LUFS, LU, dB TP)
    double integratedUpperTolerance = 0.5;
    double integratedTarget = -23.0;
    double integratedLowerTolerance = -0.5;
    double shortTermUpperTolerance = 5.0;
    double shortTermTarget = -23.0;
    double shortTermLowerTolerance = -5.0;
    double maxMomentaryTarget = -18.0;
    /** True-peak target; above -0.001 means the largest level the oversampling error allows. */
    double truePeakTolerance = 0.0;

    /** Time caption of the history: 1 measurement duration, 2 host bars/beats, 3 host seconds. */
    std::atomic<int> timeCaptionMode { 1 };

    // Misc tab
    std::atomic<bool> measureTruePeak { true };
    bool automaticOversampling = true;
    /** True-peak oversampling 2^n, n = 0 ... 4. */
    int oversamplingExponent = 2;
    /** 1 = BS.1770-1 (ungated), 2 = BS.1770-2 to -4 (gated). */
    int integratedMeasurementMethod = 2;
    /** 1 to 4, see LoudnessHistoryData (method - 1). */
    int psrMeasurementMethod = 3;
    bool freezeLraOnSilence = true;
    /** adjustToTarget changes the gain only above this level (LUFS / dB TP). */
    std::atomic<int> adjustmentThreshold { -70 };
    bool sendMeasurementsAsAutomationData = false;

    // Surround tab
    bool setNamesAndWeightsAutomatically = true;
    juce::StringArray channelNames { "Left", "Right", "Centre", "Left surround", "Right surround", "LFE" };
    juce::StringArray automaticChannelNames { "Left", "Right", "Centre", "Left surround", "Right surround", "LFE" };
    std::vector<double> manualChannelWeights { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0 };
    std::vector<double> automaticChannelWeights { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0 };

    // Sync tab: transport rules
    std::atomic<bool> resetWhenPlaybackStarts { false };
    /** Reset at playback start only when the play head is at the start of the timeline. */
    std::atomic<bool> resetOnlyAtStart { false };
    std::atomic<bool> turnPauseOffWhenPlaybackStarts { false };
    std::atomic<bool> pauseWhenPlaybackStops { false };
    std::atomic<bool> adjustWhenPlaybackStops { false };

    /** Set while an offline analysis measures a file with this processor's engines; live blocks
        then pass unmeasured. */
    std::atomic<bool> offlineAnalysisRunning { false };

    // Still to come: the remaining settings of the "OrvelonState" vocabulary (views, colours,
    // list viewer) and the last-seen copies the timer compares them with, the program-wide
    // settings file and its fields, the preset lists and preset state, the Synchroniser, the
    // bool-parameter bump generator with triggerReset and triggerAdjust, the processor's
    // multi-timer, the offline analysis and report workers with their progress and result fields,
    // the audio format manager and the host type.

private:
    enum class CallingThread
    {
        message,
        audio
    };

    static BusesProperties busesFor (const BuildSettings& buildSettings);
    void createHostParameters();
    juce::Array<juce::AudioParameterFloat*> getOutputParameters() const;
    void beginOutputGestures();
    void endOutputGestures();

    void applyChannelMutes (juce::AudioBuffer<float>& buffer) noexcept;
    float currentGainRatio() const noexcept;
    void followTransport (int numSamples) noexcept;
    void measure (const juce::AudioBuffer<float>& buffer) noexcept;
    void rampToOutputGain (juce::AudioBuffer<float>& buffer) noexcept;

    void adjustToTarget (CallingThread thread) noexcept;
    void setParameterValue (juce::RangedAudioParameter& parameter, float value, CallingThread thread) noexcept;
    float gainRatioInDecibels() const noexcept;
    float gainAtResetInDecibels() const noexcept;

    const BuildSettings build;

    // Shared between the audio thread and the others.
    std::atomic<float> gainAtReset { 1.0f };
    std::atomic<float> gainRatio { 1.0f };
    std::atomic<float> lastGainRatio { 1.0f };
    std::atomic<juce::uint64> mutedChannels { 0 };
    std::atomic<bool> wasPlaying { false };
    std::atomic<int> ticksSinceLastBlock { 0 };
    std::atomic<int> resetIndicatorTicks { 0 };
    std::atomic<juce::int64> measuredSamples { 0 };
    std::atomic<int> lastBlockSize { 256 };
    std::atomic<double> sampleRate { 1000000.0 };
    std::atomic<double> blockSize { 1000000.0 };
    std::atomic<double> maxTruePeakError { 1.0 };

    // Audio thread only.
    juce::uint64 previouslyMutedChannels = 0;
    bool truePeakAligned = false; // audio thread: the meter measured the last block, aligned
    LoudnessHistoryData::PositionInfo positionInfo;

    // Values the processor timer compares with to see a change.
    float lastAdjustmentTarget = -16.0f;
    int lastOversamplingExponent = 0;

    // Message thread only.
    double lastPreparedSampleRate = 0.0;
    int lastPreparedNumChannels = 0;
    int lastPreparedBlockSize = 0;
    std::vector<float> momentaryLoudnessPerChannel;

    PendingParameterNotifications pendingNotifications;

    LoudnessHistoryData loudnessHistoryData { &gainRatio, &timeCaptionMode, &measureTruePeak };
    LoudnessMeasurement loudnessMeasurement;
    TruePeakMeter truePeakMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroAudioProcessor)
};
