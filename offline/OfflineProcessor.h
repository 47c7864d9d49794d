#pragma once

#include "engine/LoudnessHistoryData.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class TessaroAudioProcessor;

/** The offline-analysis worker: measures an audio file with the processor's own engines on its
    thread "OfflineProcessor", as fast as the file can be read, while the processor's live
    measuring stops (the processor raises offlineAnalysisRunning before it asks for an analysis,
    and processBlock measures nothing while it is set).

    The thread opens and checks the file before it touches anything, waits until no live block
    that started before the flag rose is still inside the engines, resets the measurement,
    measures every sample of the file in 100 ms blocks (the last one shorter) and pauses the
    measurement, so live audio cannot overwrite the file's result. It then asks the message
    thread to hand the engines back (TessaroAudioProcessor::handBackEnginesAfterAnalysis), which
    prepares them for the host's newest configuration and only then clears the flag; host
    reconfiguration during the analysis waits for that.

    Hand-over: the settings the thread needs are copied on the message thread when it starts; it
    reports through the processor's atomics (offlineAnalysisProgress, offlineResultShown,
    timeCaptionMode, historyAutoScroll, historyTimeOffset), the analysed-file description (under
    the processor's hand-over lock) and the read-error text here (under this object's lock). The
    "pause" parameter changes from the thread reach the host from the processor's next timer
    tick, inside a change gesture.

    [message thread, except the analysis itself]
*/
class OfflineProcessor : private juce::Thread, private juce::AsyncUpdater
{
public:
    /** Files beyond these limits are refused before anything is reset. */
    static constexpr int maximumChannels = 64;
    static constexpr double minimumSampleRate = 8000.0;
    static constexpr double maximumSampleRate = 768000.0;

    /** Time the thread may take to stop when the processor goes. */
    static constexpr int stopTimeoutMs = 1000;

    /** Keeps the processor and remembers its current time caption mode; nothing starts. The
        processor must have built its timeCaptionMode already. */
    explicit OfflineProcessor (TessaroAudioProcessor& processor);

    /** Stops the thread, waiting at most 1000 ms. */
    ~OfflineProcessor() override;

    /** A reader for the file when it can be measured: a registered format reads it, it has 1 to
        64 channels, a rate from 8 kHz to 768 kHz and at least one sample, and (for WAV and AIFF)
        the file holds all the samples its header announces. Null otherwise, also for a missing
        file or a folder. [any thread] */
    static std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats,
                                                                const juce::File& file);

    /** Copies the settings the analysis needs and starts its thread. Returns false, and changes
        nothing, while the previous thread still runs: a new one never overlaps it. The processor
        has raised offlineAnalysisRunning before it calls this. */
    bool startOfflineAnalysis (const juce::File& file);

    /** Asks a running analysis to stop between two blocks of the file (it returns at once); one
        still waiting for the engines stops without touching them. */
    void cancel();

    /** True from startOfflineAnalysis until the thread has ended. [message thread] */
    bool isBusy() const;

    /** The last analysis reset and measured with the engines (it did not stop before). */
    bool usedTheEngines() const noexcept { return enginesUsed.load(); }

    /** The time caption mode in force before an analysis set it to 1 (the mode at construction
        while no analysis has run). [any thread] */
    int getSavedTimeCaptionMode() const noexcept { return savedTimeCaptionMode.load (std::memory_order_relaxed); }

    /** The message of the last analysis that could not read its file: "Can't read the file "
        + the file name + "."; empty after an analysis that read its file. [any thread, short lock] */
    juce::String getReadErrorText() const;

    /** Channel weights and the layout text of a file when names and weights are automatic. */
    struct ChannelSetup
    {
        std::vector<double> weights;
        juce::String layoutText;
    };

    /** From the reader's layout: one weight per channel type ("L R (Stereo)" and so on); from the
        channel count when the layout names no channels ('Left' 'Right' 'Centre' ...). */
    static ChannelSetup automaticChannelSetup (const juce::AudioChannelSet& layout, int numChannels);

    /** The layout text of manually named channels: each name in apostrophes, blank-separated, up
        to the first empty name. */
    static juce::String layoutTextFromNames (const juce::StringArray& names);

private:
    /** What the thread needs of the processor's message-thread settings, copied before it starts. */
    struct Job
    {
        juce::File file;
        juce::AudioFormatManager* formats = nullptr;
        std::vector<double> hostWeights;
        int timeRange = 30;
        bool automaticNames = true;
        juce::StringArray channelNames;
        bool automaticOversampling = true;
        int oversamplingExponent = 2;
        int integratedMeasurementMethod = 2;
    };

    enum class Ending
    {
        finished,
        cancelled,
        readFailed
    };

    void run() override;
    /** Hands the engines back, on the message thread. */
    void handleAsyncUpdate() override;
    /** The thread's last step, however it ended. */
    void finish();

    Ending measure (juce::AudioFormatReader& reader);
    void end (Ending ending);
    void setReadErrorText (const juce::String& text);

    TessaroAudioProcessor& processor;
    std::atomic<int> savedTimeCaptionMode;
    /** Set by the destructor: the engines go with the processor, so the thread does not prepare
        them for the host again. */
    std::atomic<bool> shuttingDown { false };
    std::atomic<bool> enginesUsed { false };
    Job job;

    /** The file's position at the end of the block being measured, stamped on the history's
        entries instead of the host's play head. [analysis thread] */
    LoudnessHistoryData::PositionInfo filePosition;

    mutable juce::CriticalSection readErrorLock;
    juce::String readErrorText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OfflineProcessor)
};
