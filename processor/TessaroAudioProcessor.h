#pragma once

#include "engine/LoudnessHistoryData.h"
#include "engine/LoudnessMeasurement.h"
#include "engine/TruePeakMeter.h"
#include "offline/OfflineProcessor.h"
#include "offline/ReportWriter.h"
#include "processor/HostStateHandOver.h"
#include "processor/NewestValue.h"
#include "processor/PendingParameterNotifications.h"
#include "processor/PresetStore.h"
#include "processor/ProgramSettingsFile.h"
#include "processor/Synchroniser.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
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

    Threads: construction, destruction, the timer and the getters run on the message thread; a
    host may call prepareToPlay, the layout and the state methods on any other thread, and they
    never wait for the message thread (HostStateHandOver, NewestValue). processBlock runs on the audio thread, where it never
    waits, starts no thread and takes no lock and allocates nothing, with exactly two exceptions:
    the history's short storage lock for each 100 ms peak update (inside the engine), and a
    rebuild of the true-peak oversampler (an allocation) when the host exceeds the block size or
    channel count it announced. The parameters that the transport rules change on the audio thread ("pause", and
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
        size changed since the last preparation; a repeat with the same values does nothing.
        While an offline analysis owns the engines the new configuration is only recorded; the
        analysis's end applies it. The automatic oversampling exponent and the automatic channel
        lists reach the settings from the message thread (at once when called there). Never
        waits for another thread and touches no setting. [any thread] */
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Mutes, input gain, transport rules, measurement, output ramp. [audio thread] */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;

    /** A new TessaroAudioProcessorEditor, owned by the caller. [message thread] */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** One host program, "Current program"; presets are not host programs. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** The host state: the host-mode "OrvelonState" element in JUCE's XML-to-binary wrapper. A
        block that holds no such element (another root, random bytes, a document beyond the
        limits of StateXmlText) changes nothing. [any thread, never waiting for another: a state
        set on another thread is applied on the message thread soon after, and read back as set
        until then; see HostStateHandOver] */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The "OrvelonState" element of a host state block, as setStateInformation reads it: null for
        any block it would refuse. JUCE's parser sees only text within the limits of StateXmlText,
        so a hostile block (deep nesting, entities, megabytes) is refused before it is parsed.
        [any thread] */
    static std::unique_ptr<juce::XmlElement> parseHostState (const void* data, int sizeInBytes);

    /** Input set equal to the output set, not disabled, and at most the build's channel count;
        the standalone build accepts every layout. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** A new bus layout recomputes the automatic channel names and weights: the engine gets
        them at once, the settings from the message thread (at once when called there). Touches
        no setting. [any thread] */
    void processorLayoutsChanged() override;

    //==============================================================================
    // juce::Timer, every 50 ms [message thread]

    void timerCallback() override;

    //==============================================================================
    // Measurement getters [message thread; values of the moment, a block may be half-way]

    /** Per-channel momentary loudness with the adjustment gain (at most 64 channels), read from
        the engine's atomics without a lock; the reference stays valid until the next call. */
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

    /** The editor's reset action: pulses "reset" for 125 ms (the timer resets and tells the sync
        group); a shown offline result is dismissed (pause off, time caption restored). [message thread] */
    void triggerReset();

    /** The editor's "adjust" action: pulses "adjust" for 125 ms; the timer runs the synchronised
        adjustment. [message thread] */
    void triggerAdjust();

    /** Fills the automatic channel names and weights from the input bus as the host's calls last
        gave it (an empty layout changes nothing) and hands the weights in force to the loudness
        engine (after an offline analysis, when one owns the engines). [message thread] */
    void updateAutomaticChannelNamesAndWeights();

    /** Hands the weights the settings put in force (setNamesAndWeightsAutomatically,
        manualChannelWeights) to the loudness engine, after an offline analysis when one owns
        the engines. [message thread] */
    void handChannelWeightsToEngine();

    /** The input bus's channel count as the host's calls last gave it. [message thread] */
    int getInputChannelCount() const noexcept { return inputBus.numChannels; }

    /** The weights the settings put in force: the automatic ones while channels are named and
        weighted automatically, else the manual ones. [message thread] */
    const std::vector<double>& channelWeightsInForce() const noexcept;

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
    /** True once the host's play head has given a position. Before that (and in the standalone
        program, which has no play head) the host times of the history entries mean nothing. */
    bool hasHostPosition() const noexcept { return hostPositionReceived.load (std::memory_order_relaxed); }
    /** The rate of the last prepareToPlay; 1000000 before the first. */
    double getPreparedSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    /** Worst-case under-reading of the true-peak meter at the prepared rate and oversampling, dB. */
    double getMaxTruePeakError() const noexcept { return maxTruePeakError.load (std::memory_order_relaxed); }
    const BuildSettings& getBuildSettings() const noexcept { return build; }
    /** The standalone program's processor: every layout, no sync groups, no host time. */
    bool isStandaloneBuild() const noexcept { return build.maximumChannels <= 0; }

    /** True while a parameter change made on the audio thread waits for the timer to tell the host. */
    bool isHostNotificationPending (int parameterIndex) const noexcept
    {
        return pendingNotifications.isPending (parameterIndex);
    }

    LoudnessMeasurement& getLoudnessMeasurement() noexcept { return loudnessMeasurement; }
    TruePeakMeter& getTruePeakMeter() noexcept { return truePeakMeter; }
    LoudnessHistoryData& getLoudnessHistoryData() noexcept { return loudnessHistoryData; }

    //==============================================================================
    // Sync group [message thread] ------------------------------------------------- begin

    /** This instance's sync-group membership and adjustment-gain history (undo and redo). The
        destructor leaves the group whatever the "syncGroup" parameter says by then. */
    Synchroniser synchroniser { *this };

    // Sync group ------------------------------------------------------------------ end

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

    // View tab
    /** Size of the editor content in content pixels (the window is this times the interface size). */
    int editorWidth = 1075;
    int editorHeight = 455;
    /** Bar width and adjustment-section width in pixels, both stored negated. */
    int loudnessBarWidth = -42;
    int adjustmentSectionWidth = -89;
    /** Bottom and top of the visible loudness range, LUFS. */
    int loudnessBarMinValue = -41;
    int loudnessBarMaxValue = -14;
    bool showIntegratedLoudnessHistory = true;
    bool showLoudnessRangeHistory = true;
    bool showShortTermLoudnessHistory = true;
    bool showMomentaryLoudnessHistory = true;
    bool showPsrHistory = false;
    bool showTruePeakOverHistory = true;
    bool showIntegratedLoudnessBar = true;
    bool showLoudnessRangeBar = true;
    bool showShortTermLoudnessBar = true;
    bool showMomentaryLoudnessBar = true;
    bool showPsrBar = false;
    bool showPlrBar = false;
    bool showMinimumPsr = true;
    bool psrAndPlrFirst = false;
    /** Row (0 ... 18) of the PSR/PLR zero line. */
    int psrAndPlrZeroPosition = 9;
    /** PSR/PLR scale in tenths; the state stores it divided by 10. */
    int psrAndPlrScale = 60;
    /** PSR reference line in LU; -0.1 means no line. */
    double psrReference = -0.1;
    /** PLR colour thresholds, LU. */
    double plrHigh = 15.0;
    double plrMiddle = 13.0;
    double plrLow = 11.0;
    bool showListViewer = false;
    int listViewerHeight = 200;
    /** A MeasurementId. */
    int listViewerSortColumnId = 1;
    bool listViewerSortForward = false;
    /** Per list-viewer column, in the order of StateAttributes::listViewerColumns. */
    std::array<bool, 10> listViewerColumnVisibility { true, true, true, true, true, true, true, false, true, true };
    std::array<int, 10> listViewerColumnWidth { 103, 87, 87, 87, 87, 151, 199, 126, 87, 87 };
    std::array<int, 10> listViewerColumnOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    /** Visible time range of the history graph, seconds. */
    int loudnessHistoryTimeRange = 30;
    bool showTruePeak = true;
    bool showMaximumShortTermLoudness = true;
    bool showMaximumMomentaryLoudness = false;
    /** LUFS level shown as 0 LU; 0 = absolute scale. */
    int relativeScaleOffset = 0;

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
    juce::StringArray channelNames = LoudnessMeasurement::defaultChannelNames();
    juce::StringArray automaticChannelNames = LoudnessMeasurement::defaultChannelNames();
    std::vector<double> manualChannelWeights { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0 };
    std::vector<double> automaticChannelWeights { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0 };
    /** The Surround settings show all 64 channels instead of the active ones. */
    bool showIdleChannels = false;

    // Sync tab ("syncGroup" is a host parameter)
    bool showSyncInMainWindow = true;
    // Transport rules
    std::atomic<bool> resetWhenPlaybackStarts { false };
    /** Reset at playback start only when the play head is at the start of the timeline. */
    std::atomic<bool> resetOnlyAtStart { false };
    std::atomic<bool> turnPauseOffWhenPlaybackStarts { false };
    std::atomic<bool> pauseWhenPlaybackStops { false };
    std::atomic<bool> adjustWhenPlaybackStops { false };

    /** Set from the start of an offline analysis until it has handed the engines back to the
        host; live blocks then pass unmeasured. */
    std::atomic<bool> offlineAnalysisRunning { false };

    /** View state of the history graphs, kept here so that it survives closing the editor: the
        time at the window's left edge (seconds) and whether the window follows the newest data.
        An offline analysis sets both from its own thread; the history group reads and writes
        them on the message thread. */
    std::atomic<bool> historyAutoScroll { false };
    std::atomic<float> historyTimeOffset { -14400.0f };

    // Colours tab: texts as written (JUCE's Colour::toString form, or a literal's own case)
    juce::String integratedLoudnessOverColour { "ffff0000" };
    juce::String integratedLoudnessUpperToleranceColour { "ff008000" };
    juce::String integratedLoudnessLowerToleranceColour { "ff008000" };
    juce::String integratedLoudnessLowColour { "ffffc800" };
    juce::String integratedLoudnessRelativeTextColour { "ff000000" };
    juce::String integratedLoudnessOverTextColour { "ffff0000" };
    juce::String integratedLoudnessUpperToleranceTextColour { "ff008000" };
    juce::String integratedLoudnessLowerToleranceTextColour { "ff008000" };
    juce::String integratedLoudnessLowTextColour { "ffffc800" };
    /** JUCE's blue, darker (0.4f), with alpha 0.3f. */
    juce::String loudnessRangeColour { "4c0000b6" };
    juce::String loudnessRangeTextColour { "ffd3d3d3" };
    juce::String shortTermLoudnessOverColour { "ff770035" };
    juce::String shortTermLoudnessUpperToleranceColour { "ff007754" };
    juce::String shortTermLoudnessLowerToleranceColour { "ff007754" };
    juce::String shortTermLoudnessLowColour { "ff004977" };
    juce::String shortTermLoudnessOverTextColour { "ffff0000" };
    juce::String shortTermLoudnessUpperToleranceTextColour { "ffd3d3d3" };
    juce::String shortTermLoudnessLowerToleranceTextColour { "ffd3d3d3" };
    juce::String shortTermLoudnessLowTextColour { "ffd3d3d3" };
    juce::String momentaryLoudnessColour { "ff211e80" };
    juce::String momentaryLoudnessSumColour { "ff181658" };
    juce::String momentaryLoudnessTextColour { "ffd3d3d3" };
    juce::String truePeakColour { "ffd3d3d3" };
    juce::String truePeakOverColour { "ffff0000" };
    /** Bar and text colour for a PSR of i dB, 43 entries each. */
    juce::StringArray psrColours;
    juce::StringArray psrTextColours;
    juce::String psrReferenceColour { "a4ffc800" };
    juce::String plrHighColour { "ff008d1c" };
    juce::String plrHighTextColour { "ffd3d3d3" };
    juce::String plrMidHighColour { "ff04bd04" };
    juce::String plrMidHighTextColour { "ffd3d3d3" };
    juce::String plrMidLowColour { "ffffc800" };
    juce::String plrMidLowTextColour { "ffd3d3d3" };
    juce::String plrLowColour { "ffff7900" };
    juce::String plrLowTextColour { "ffd3d3d3" };
    juce::String mousePositionInfoColour { "80d3d3d3" };
    juce::String linesColour { "ff373737" };
    juce::String captionsColour { "ff7d7d7d" };
    juce::String pauseColour { "ff5f9ea0" };
    juce::String helpOnColour { "ffd3d3d3" };
    juce::String helpOffColour { "ff555555" };
    juce::String backgroundColour { "ff000000" };

    // Tab locks: a locked tab keeps its settings when a preset is loaded. Kept in the host state
    // and in the settings file.
    bool lockViewTab = false;
    bool lockColoursTab = false;
    bool lockSurroundTab = false;
    bool lockSyncTab = false;
    bool lockMiscTab = false;

    // Window and help flags of the host state
    bool showFloatingSettingsWindow = false;
    /** Position and size of the floating settings window (juce::ResizableWindow's state text). */
    juce::String floatingSettingsWindowState;
    bool showMousePositionInfo = true;

    // Program-wide settings, kept only in the settings file
    /** The standalone program's floating settings window is open. Its own key, so a loaded
        state (with its "showFloatingSettingsWindow") never opens or closes the program's window. */
    bool showFloatingSettingsWindowInStandalone = false;
    float interfaceSizeInPercent = 100.0f;
    bool showOfflineAnalysisConfirmation = true;
    bool automaticallyCheckForUpdates = true;
    bool checkForBetaVersions = false;
    bool showTooltip = true;
    /** The file last handed to the offline analysis. */
    juce::File lastOfflineMeasuredFile;

    //==============================================================================
    // State and settings file [message thread]

    /** The "OrvelonState" element of every setting: with "presetName" when the name is not empty;
        in host mode also the pause, enable-adjustment and gain parameters, the tab locks and the
        window flags. */
    juce::XmlElement createStateXml (const juce::String& presetName, bool hostMode) const;

    /** Applies an "OrvelonState" element; null or another tag changes nothing. presetMode 0
        applies every group; presetMode 1 (a preset chosen while running) skips the groups of
        locked tabs. Values that are missing, not numbers or not finite keep the current setting;
        numbers are clamped to their ranges and list counts to 64. */
    void loadStateXml (const juce::XmlElement* state, int presetMode);

    /** Publishes the settings in force as the host state that other threads read, when they
        changed. The timer does so every tick. [message thread] */
    void publishHostState();

    /** The program-wide settings file, read at construction. Every change goes through its
        setValue or removeValue, which save at once and write only that change onto the file as
        it is then, so other instances' changes survive. Beside it lies the user preset folder
        (settingsFile.getUserPresetFolder(), a null File when there is no settings file). */
    ProgramSettingsFile settingsFile;

    //==============================================================================
    // Presets [message thread] ------------------------------------------------------ begin
    //
    // User presets are "OrvelonState" files in the user preset folder (and its subfolders);
    // factory presets are built in memory. One index space covers both: 0 ... U-1 the user
    // presets, U ... U+F-1 the factory presets, each list sorted by name (PresetSorter).

    /** U + F. */
    int getNumPresets() const;
    /** F: 62 once the factory presets are built. */
    int getNumFactoryPresets() const;
    /** The preset element at an index of the preset index space; null outside it. */
    const juce::XmlElement* getPreset (int index) const;
    /** max (0, requestedPresetIndex). */
    int getCurrentPresetIndex() const;
    /** Asks for the preset at index (the timer applies it); an index outside the list is ignored. */
    void setCurrentPresetIndex (int index);
    /** "presetName" of the preset at index; empty outside the list or for another tag. */
    juce::String getPresetName (int index) const;
    /** "readOnly" of the preset at requestedPresetIndex; true when that names no preset. */
    bool isCurrentPresetReadOnly() const;

    /** The identity of the preset at index (its file for a user preset, its name for a factory
        preset); Kind::none outside the lists. */
    PresetStore::PresetIdentity getPresetIdentity (int index) const;
    /** Where that preset is listed now; -1 when it is not listed (any more). */
    int findPreset (const PresetStore::PresetIdentity& preset) const;

    /** Saves the settings in force as a new user preset, in a new file directly in the user
        preset folder named after the preset (made safe as a file name; " copy", " copy 2" ...
        when taken), and selects it. The name stays as typed in "presetName". A failure (also: no
        user preset folder) sets cantSavePreset; the preset then stays listed until the next
        reload. */
    void savePreset (const juce::String& name);
    /** Writes the settings in force into the current user preset and the file it came from.
        Nothing for a factory or read-only preset or without a selection. */
    void replaceCurrentPreset();
    /** Deletes the current user preset's file (the one it came from) and the preset; the
        settings in force stay and nothing is selected. Nothing for a factory or read-only preset. */
    void deleteCurrentPreset();
    /** The same for the preset a dialog named, wherever it is listed now; nothing when it is no
        longer listed, so a reload behind the dialog never makes it act on another preset. */
    void replacePreset (const PresetStore::PresetIdentity& preset);
    void deletePreset (const PresetStore::PresetIdentity& preset);
    /** Deletes every user preset named exactly "startup", with its file. */
    void deleteStartupPresets();
    /** Replaces the user presets named "startup" by the settings in force. They are looked for
        in the folder on disk, not only in the list; when the folder cannot be read nothing is
        saved (cantSavePreset). The new one is written first (over "startup.xml" when that is a
        startup preset, else into a new file); the others go only once it is in place, so a
        failed save keeps them. */
    void saveAsStartupPreset();

    /** Full path of the user preset folder beside the settings file; empty without a settings file. */
    juce::String userPresetFolder() const;
    /** The file a user preset was read from or saved to; a null juce::File for other indices. */
    juce::File getUserPresetFile (int index) const;

    /** Reads the user presets again (readUserPresets) and builds the factory presets the first
        time (buildFactoryPresetList). */
    void buildFactoryPresets();
    /** Reads the user presets again (the whole folder tree, within the scan limits). The requested
        and the loaded preset stay selected by identity (at their new numbers); one that is gone
        is selected no more (-1). */
    void readUserPresets();
    /** Builds the factory presets from the settings in force, unless they are built already. */
    void buildFactoryPresetList();
    /** Applies the user preset "startup", else the factory preset "AES AGOTTVS TD1006 streaming,
        PSR and loudness", and selects it. Construction only. */
    void selectStartupPreset();
    /** When another preset was asked for than the one loaded, applies it in preset mode (locked
        tabs keep their values) and marks it loaded. Returns whether it did. For the timer. */
    bool applyRequestedPreset();

    juce::OwnedArray<juce::XmlElement> userPresets;
    juce::OwnedArray<juce::XmlElement> factoryPresets;
    /** The preset asked for and the one last applied, in the preset index space; -1 for none. */
    int requestedPresetIndex = -1;
    int loadedPresetIndex = -1;
    /** Set by the timer after a reload another instance caused; the editor clears it. */
    bool presetsReloaded = false;
    /** Writing or deleting a preset file failed; the editor shows cantSavePresetPath and clears it. */
    bool cantSavePreset = false;
    juce::String cantSavePresetPath;

private:
    juce::File userPresetFolderFile() const;
    bool deleteUserPresetFile (int index);
    /** savePreset over fileToReplace, or for a null one into a new file in `folder` (a free name,
        the next one when another program takes it meanwhile). True when written. */
    bool savePresetTo (const juce::String& name, const juce::File& folder, const juce::File& fileToReplace);
    void replaceUserPresetAt (int index);
    void deleteUserPresetAt (int index);

    /** The requested and the loaded preset by identity, across changes of the lists. */
    struct PresetSelection
    {
        PresetStore::PresetIdentity requested, loaded;
    };

    PresetSelection rememberSelection() const;
    void restoreSelection (const PresetSelection& selection);
    void reportPresetFileFailure (const juce::File& file, const juce::String& fileName);
    void markPresetsChanged();

    PresetStore::UserPresetFiles userPresetFiles;

public:
    // Presets ------------------------------------------------------------------------ end

    //==============================================================================
    // Processor timer [message thread] ---------------------------------------------- begin

    /** Tells the host that the plug-in's display data changed. */
    void refreshHostDisplay();

    /** A measurement reset from the message thread: done at once when no block is being
        processed and no other thread sets the engines up, else handed to the next block, which
        does it before it measures (or to the tick that finds the audio thread idle). The engines
        are never reset while a block measures or a host prepares them. [message thread] */
    void requestMeasurementReset() noexcept;
    bool isMeasurementResetPending() const noexcept
    {
        return measurementResetRequested.load (std::memory_order_relaxed);
    }

    /** The true-peak limit in force, dB TP: truePeakTolerance when that is at most -0.001, else
        minus the meter's worst-case under-reading. */
    double getTruePeakLimit() const noexcept { return truePeakLimit.load (std::memory_order_relaxed); }

    /** The standalone program's request to open its audio settings window: the editor sets
        openAudioSettings; the timer then raises audioSettingsRequest once, which the program's
        holder listens to and lowers when the window is open; the timer then clears the flag. */
    bool openAudioSettings = false;
    juce::Value audioSettingsRequest { juce::var (false) };

    /** Turns a button press into a 125 ms pulse of a bool parameter (the "reset" and "adjust"
        actions), so the timer sees a rising edge and a host can record the press. */
    class BoolParameterBumpGenerator : public juce::MultiTimer
    {
    public:
        static constexpr int pulseMs = 125;

        ~BoolParameterBumpGenerator() override;
        /** Sets the parameter to true with a gesture and back to false after pulseMs; a second
            bump during a pulse lengthens it. Nothing for null. */
        void bumpParameter (juce::AudioParameterBool* parameter);
        /** Ends the pulse of the parameter with this index. */
        void timerCallback (int timerId) override;

    private:
        /** Indexed by the parameter's index in the processor; not owned. */
        std::vector<juce::AudioParameterBool*> parameters = std::vector<juce::AudioParameterBool*> (5, nullptr);
    };

    BoolParameterBumpGenerator boolParameterBumpGenerator;

private:
    // The timer's steps, in the order it takes them.
    void followResetAndPause();
    void followAdjustmentParameters();
    /** The weighting mode, the manual weights and the oversampling reach the engines. */
    void followEngineSettings();
    void followSyncGroupParameter();
    void followTargets();
    void followTruePeakSettings();
    void followMeasurementSettings();
    /** The tab locks and the program-wide settings that changed go to the settings file. */
    void storeProgramWideSettings();
    void followPresets();
    /** The stop actions and a handed-over reset when the host has stopped calling processBlock. */
    void watchAudioThread();

    /** Saves one key in the settings file (nothing when it is unavailable). */
    void storeSetting (const char* key, const juce::var& value);
    void storeSettingIfChanged (const char* key, bool field, bool& last);

    void carryOutRequestedReset() noexcept;
    void updateGainRatioFromTimer();
    void recomputeTruePeakLimit() noexcept;
    void sendMeasurementsToHost();
    void followAudioSettingsRequest();

    std::atomic<bool> measurementResetRequested { false };
    // The hand-over of message-thread resets: each side raises its flag before it looks at the
    // other's (sequentially consistent), so the two never work on the engines at the same time.
    std::atomic<bool> audioBlockRunning { false };
    std::atomic<bool> messageThreadResetting { false };
    /** Blocks that have ended, so the analysis can tell that the block it saw running is over. */
    std::atomic<juce::uint32> audioBlocksEnded { 0 };
    std::atomic<bool> hostReconfigurationPending { false };
    /** Held (by exchange, never waited for by a host call) while the engines are prepared. */
    std::atomic<bool> engineSetupBusy { false };
    std::atomic<bool> hostHasPrepared { false };
    /** The nine output parameters hold a change gesture open (automation output on, not paused). */
    bool outputGesturesOpen = false;
    void followOutputGestures();
    std::atomic<double> truePeakLimit { -1.0 };

    // What the timer last acted on, per watched item.
    bool lastReset = false;
    bool lastPause = false;
    bool lastAdjust = false;
    int lastAdjustmentType = 0;
    bool lastEnableAdjustment = false;
    float lastAdjustmentGain = 0.0f;
    int lastSyncGroup = 0;
    double lastIntegratedTarget = -24.0;
    double lastShortTermUpperTolerance = 5.0;
    double lastShortTermTarget = -24.0;
    double lastTruePeakTolerance = -1.0;
    bool lastSetNamesAndWeightsAutomatically = true;
    bool lastAutomaticOversampling = true;
    int lastIntegratedMeasurementMethod = 2;
    int lastPsrMeasurementMethod = 3;
    bool lastFreezeLraOnSilence = true;
    bool lastSendMeasurementsAsAutomationData = false;
    bool lastOpenAudioSettings = false;
    juce::uint64 lastPresetChangeCount = synchroniser.getPresetChangeCount();
    // Values last sent to the two 100 ms peak outputs, before clamping.
    float lastPeak100msSent = -120.0f;
    float lastTruePeak100msSent = -120.0f;

public:
    // Processor timer ------------------------------------------------------------------ end

    // Still to come: triggerReset and triggerAdjust, the host type.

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
    /** Counts the block as ended and lowers audioBlockRunning. */
    void endAudioBlock() noexcept;
    /** The gain from input to output: the adjustment gain while adjustment is enabled, else 1. */
    float currentOutputGain() const noexcept;
    float currentGainRatio() const noexcept;
    /** The transport rules; true when a reset at the start of playback took place. */
    bool followTransport (int numSamples, bool analysisOwnsEngines) noexcept;
    /** `inputGain`: the gain the block carries (gainAtReset when it was scaled). */
    void measure (const juce::AudioBuffer<float>& buffer, float inputGain) noexcept;
    void rampToOutputGain (juce::AudioBuffer<float>& buffer) noexcept;

    void adjustToTarget (CallingThread thread) noexcept;

    /** While channels are named and weighted automatically, the automatic lists are those of the
        input bus (when the host gave a layout). [message thread] */
    void takeAutomaticChannelLists();

    // Fields have one owner each. The settings and the values the timer compares with belong to
    // the message thread; the set-up values below belong to whoever holds engineSetupBusy; the
    // host's calls touch neither. Values cross by atomics and NewestValue hand-overs:
    //   host's calls -> set-up: the rate, block size and channel count of prepareToPlay (atomics),
    //     the input bus (newestInputBus);
    //   message thread -> set-up: the weighting mode, the manual weights and the oversampling
    //     asked for (publishEngineSettings);
    //   set-up -> message thread: the input bus and the automatic oversampling exponent it
    //     worked with (newestEngineConfiguration, taken by takeEngineConfiguration).

    /** The input bus as a host call saw it. */
    struct InputBus
    {
        int numChannels = 0;
        /** False for an empty layout, which leaves the automatic lists as they were. */
        bool hasLayout = false;
        juce::StringArray automaticNames;
        std::vector<double> automaticWeights;
    };

    /** What the engine set-up worked with, for the settings. */
    struct EngineConfiguration
    {
        InputBus inputBus;
        int automaticOversamplingExponent = 2;
    };

    /** The bus layout of JUCE's input bus now, with its automatic names and weights. [the
        thread of the host's call, or construction] */
    InputBus readInputBus() const;
    /** Hands the input bus of the host's call to the engine set-up and runs it. On the message
        thread (or with its lock held) the settings reach the set-up first and its results the
        settings at once, as single-threaded code expects. [host's call] */
    void followInputBus();
    /** Copies the settings the engine set-up needs into its atomics and hand-overs; true when one
        of them changed. [message thread] */
    bool publishEngineSettings();
    /** Writes what the engine set-up last reported into the settings (the newest wins).
        [message thread] */
    void takeEngineConfiguration();
    /** The automatic exponent at the rate the set-up works with. [any thread] */
    int automaticOversamplingExponent() const noexcept;

    // The engines belong to the host or, from its start to its hand-back, to an offline analysis.
    // Host reconfiguration meanwhile is recorded in hostReconfigurationPending and applied by the
    // hand-back, so the analysis never measures with engines the host re-prepared.

    /** Who runs a set-up. The message thread may apply a host's new stream that found the set-up
        taken, while the host already processes: it holds blocks off the engines for that (they
        pass unmeasured) and waits for a block already inside them. A host's call never waits. */
    enum class SetupCaller
    {
        hostCall,
        messageThread
    };

    /** Applies the newest configuration (the host's stream and input bus, the settings' weights
        and oversampling) to the engines unless an analysis owns them; the thread that finds the
        set-up taken leaves its change to the one holding it, which looks again after letting go,
        so no host call waits. [any thread but the audio thread] */
    void followHostConfiguration (SetupCaller caller) noexcept;
    enum class EngineSetup
    {
        /** The stream, the weights in force and the oversampling where they changed. */
        whatChanged,
        /** Both engines prepared anew, whatever changed. */
        everything
    };

    /** Hands both engines the host's newest rate, block size and channel count, the weights and
        the oversampling in force, as far as `setup` says, and reports what it worked with to the
        message thread. [the holder of engineSetupBusy] */
    void prepareEnginesForHost (EngineSetup setup, SetupCaller caller);
    /** After the analysis thread has ended: the engines as the host has them now, then live
        measuring again. [message thread] */
    void handBackEnginesAfterAnalysis();
    /** Waits until no live block that could have missed offlineAnalysisRunning is inside the
        engines and no host preparation is running; false when stopRequested answers true first.
        [analysis thread, with offlineAnalysisRunning set] */
    bool waitUntilEnginesAreFree (const std::function<bool()>& stopRequested) const;
    /** Applies an "OrvelonState" element left in the settings file by older versions, keeps it as
        the user preset "startup" (as saveAsStartupPreset does, replacing one already there) and
        removes it from the file. After the first read of the user presets. */
    void migrateLegacyStartupSetting();
    /** Reads the program-wide settings into their fields and last-seen copies. While the
        settings file has not been read, the fields keep what they hold (the defaults or the
        start-up preset's), and the interface size follows the one the process's editors share
        instead of setting it: nothing held only because the file could not be read is passed on. */
    void readProgramWideSettings();
    /** While the settings file has not been read: tries again about once a second (a save tries
        too), and once it is read takes the file's program-wide values as at construction. */
    void followSettingsFileRead();
    void setParameterValue (juce::RangedAudioParameter& parameter, float value, CallingThread thread) noexcept;
    float gainRatioInDecibels() const noexcept;
    float gainAtResetInDecibels() const noexcept;

    const BuildSettings build;

    // Shared between the audio thread and the others.
    std::atomic<float> gainAtReset { 1.0f };
    std::atomic<float> gainRatio { 1.0f };
    std::atomic<float> lastGainRatio { 1.0f };
    /** The next block starts its ramp at its target (a gain change with the transport stopped). */
    std::atomic<bool> gainJumpRequested { false };
    std::atomic<juce::uint64> mutedChannels { 0 };
    std::atomic<bool> wasPlaying { false };
    std::atomic<bool> hostPositionReceived { false };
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
    // ... of the program-wide settings: what the settings file held at construction.
    float lastInterfaceSizeInPercent = 100.0f;
    bool lastLockViewTab = false;
    bool lastLockColoursTab = false;
    bool lastLockSurroundTab = false;
    bool lastLockSyncTab = false;
    bool lastLockMiscTab = false;
    bool lastShowOfflineAnalysisConfirmation = true;
    bool lastAutomaticallyCheckForUpdates = true;
    bool lastCheckForBetaVersions = false;
    bool lastShowFloatingSettingsWindowInStandalone = false;
    juce::String lastFloatingSettingsWindowState;
    bool lastShowTooltip = true;
    bool lastShowMousePositionInfo = true;
    /** The program-wide fields hold what the settings file says (or it has nothing to read). */
    bool programWideSettingsRead = false;
    /** Timer ticks since the last try at reading an unread settings file. */
    int ticksSinceSettingsFileReadTry = 0;

    // Message thread only.
    std::vector<float> momentaryLoudnessPerChannel;
    /** The input bus as the engine set-up last reported it. */
    InputBus inputBus;
    /** The engine settings last published (publishEngineSettings); -2 = none yet. */
    int lastOversamplingRequest = -2;
    std::vector<double> lastPublishedManualWeights;

    // Host's calls -> engine set-up.
    std::atomic<int> preparedNumChannels { 0 };
    NewestValue<InputBus> newestInputBus;
    // Message thread -> engine set-up.
    std::atomic<bool> weighChannelsAutomatically { true };
    /** The exponent asked for; -1 = automatic. */
    std::atomic<int> oversamplingForEngines { -1 };
    NewestValue<std::vector<double>> newestManualWeights;
    // Engine set-up -> message thread.
    NewestValue<EngineConfiguration> newestEngineConfiguration;

    // The holder of engineSetupBusy only: what the engines were last given.
    double lastPreparedSampleRate = 0.0;
    int lastPreparedNumChannels = 0;
    int lastPreparedBlockSize = 0;
    InputBus setupInputBus;
    std::vector<double> setupManualWeights;
    std::vector<double> setupWeights;
    int setupOversamplingExponent = -1;

    PendingParameterNotifications pendingNotifications;

    LoudnessHistoryData loudnessHistoryData { &gainRatio, &timeCaptionMode, &measureTruePeak };
    LoudnessMeasurement loudnessMeasurement;
    TruePeakMeter truePeakMeter;

    //==============================================================================
    // Offline analysis and reports ---------------------------------------------------- begin
    //
    // Declared after the engines, so the two workers are destroyed first: their destructors stop
    // their threads (waiting up to 1000 ms each) while everything those threads use still exists.
    //

public:
    /** Registers the formats the offline analysis reads, in this order: WAV (the default format),
        AIFF, FLAC, Ogg Vorbis, MP3. Only the first call registers; any later one returns at once,
        also while the first is still running, so wait for areAudioFormatsRegistered.
        [any thread; the offline-analysis dialog calls it on a thread of its own] */
    void registerAudioFormats();

    /** True once registerAudioFormats has added the last format, never before. [any thread] */
    bool areAudioFormatsRegistered() const noexcept;

    /** The registered formats, to make file readers with; null until areAudioFormatsRegistered is
        true, so no one reads the manager while it is being filled. [any thread] */
    juce::AudioFormatManager* getAudioFormatManager() noexcept;

    /** Remembers the file in lastOfflineMeasuredFile (where the next file chooser starts) and in
        the settings file (saved at once, before anything else happens), clears offlineAnalysisCancelled and asks the offline worker
        to analyse the file. Returns true when the analysis will run: offlineAnalysisRunning is
        then true until the worker's thread ends (a file that turns out unreadable ends it at once,
        leaving the measurement alone). Returns false, changing nothing at all, while the previous
        analysis has not ended yet (isOfflineAnalysisBusy). [message thread] */
    bool startOfflineAnalysis (const juce::File& file);

    /** Asks a running analysis to stop and sets offlineAnalysisCancelled at once;
        offlineAnalysisRunning falls when the thread has stopped. Without a running analysis only
        offlineAnalysisCancelled changes. [message thread] */
    void cancelOfflineAnalysis();

    /** Asks the report worker to write the report to exactly this file, taking the report's
        header, columns and gain from the settings in force now. Returns true when it started;
        false, with reportProgress left as it was, while another report is still being written.
        [message thread] */
    bool startWritingReport (const juce::File& file);

    /** Asks the report worker to stop without writing the file; nothing when no report is being
        written. [message thread] */
    void cancelWritingReport();

    /** True from startWritingReport until the report thread has ended. [any thread] */
    bool isWritingReport() const { return reportWriter.isWriting(); }

    /** What the offline analysis measured a file with, for the report. */
    struct AnalysedFile
    {
        /** The file, for the report's header and the banner. */
        juce::File offlineFile;
        double offlineFileSampleRate = 0.0;
        int offlineFileNumChannels = 0;
        /** The channel weights in force for the file. */
        std::vector<double> offlineFileChannelWeights;
        /** The channel names in force for the file, as one text. */
        juce::String offlineFileChannelNames;
        /** integratedMeasurementMethod in force for the file. */
        int offlineFileIntegratedMeasurementMethod = 0;
        int offlineFileOversamplingExponent = 2;
    };

    /** A consistent copy of the analysed-file description; the initial values while no file was
        analysed. [any thread, short lock] */
    AnalysedFile getAnalysedFile() const;
    /** Set by the analysis thread when it starts measuring a readable file. [any thread, short lock] */
    void setAnalysedFile (const AnalysedFile& description);
    /** Back to the initial values, when measuring live resumes. [any thread, short lock] */
    void clearAnalysedFile();

    /** The message of the last failed report write; empty when none waits. [any thread, short lock] */
    juce::String getReportErrorText() const;
    /** Set by the report thread when it cannot write its file. [any thread, short lock] */
    void setReportErrorText (const juce::String& text);
    /** The waiting message, which is cleared in the same step, so it is shown once. [any thread,
        short lock] */
    juce::String takeReportErrorText();

    /** True from startOfflineAnalysis until the analysis has handed the engines back; a new
        analysis can start only after that. [message thread] */
    bool isOfflineAnalysisBusy() const { return offlineAnalysisRunning.load() || offlineProcessor.isBusy(); }

    /** "Can't read the file " + name + "." after an analysis that could not read its file;
        empty otherwise. [any thread, short lock] */
    juce::String getOfflineAnalysisErrorText() const { return offlineProcessor.getReadErrorText(); }

    /** The running analysis was cancelled by the user; cleared by the next start. */
    std::atomic<bool> offlineAnalysisCancelled { false };
    /** 0 ... 1, written by the analysis thread. */
    std::atomic<double> offlineAnalysisProgress { 0.0 };
    /** The history holds the result of an analysed file rather than live audio; set by the
        analysis thread when it measured a whole file. */
    std::atomic<bool> offlineResultShown { false };
    /** 0 idle, between 0 and 1 while a report is written, 1 or more when it is done. */
    std::atomic<double> reportProgress { 0.0 };

private:
    juce::AudioFormatManager audioFormatManager;
    std::atomic<bool> audioFormatRegistrationStarted { false };
    std::atomic<bool> audioFormatsRegistered { false };

    // Guards the hand-over of the analysed-file description and the report error text between
    // the worker threads and the message thread. Never taken by the audio thread.
    mutable juce::CriticalSection offlineHandOverLock;
    AnalysedFile analysedFile;
    juce::String reportErrorText;

    OfflineProcessor offlineProcessor { *this };
    // The analysis thread measures with the engines and sets "pause" the audio thread's way.
    friend class OfflineProcessor;
    ReportWriter reportWriter { *this };

    // Offline analysis and reports ------------------------------------------------------ end

    //==============================================================================
    // Host state. Declared last, so no state message is applied while the members go.
    juce::MemoryBlock captureHostState() const;
    /** A hash of every setting of the host state, for publishHostState. */
    std::uint64_t hostStateFingerprint() const;
    /** Sets the host parameters a state holds ("adjustmentType", "syncGroup", pause, enable
        adjustment and gain), leaving every other setting alone. [any thread] */
    void loadHostParameters (const juce::XmlElement& state);
    /** Applies a state the host (or the program's state file) set; its settings are no preset's,
        so no preset is selected afterwards. [message thread] */
    void applyHostState (const juce::XmlElement& state);
    HostStateHandOver hostState { [this] (const juce::XmlElement& state) { applyHostState (state); },
                                  [this] { return captureHostState(); }, [this] { return hostStateFingerprint(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroAudioProcessor)
};
