#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>

class TessaroAudioProcessor;

/** The offline-analysis worker: measures an audio file with the processor's own engines on its
    thread "OfflineProcessor", while the processor's live measuring stops.

    Not built yet: this version has the worker's shape (thread, start timer, cancel, saved time
    caption mode) but no file measuring. startOfflineAnalysis refuses every file and changes
    nothing, so the processor never shows a measurement that was not made.

    What the measuring version has to do, on its thread: reset the measurement, switch "pause" off
    (with a gesture), make a reader from the processor's registered audio formats (none: clear
    offlineAnalysisRunning and end), save timeCaptionMode (unless a result is shown) and set it to
    1, hand the processor the analysed-file description (TessaroAudioProcessor::setAnalysedFile),
    measure the file in 100 ms blocks with the processor's loudness and true-peak engines while
    raising offlineAnalysisProgress from 0 to 1 and checking threadShouldExit between blocks, set
    historyAutoScroll and historyTimeOffset, prepare the engines for the host again, and finally
    clear offlineAnalysisRunning and, when the whole file was measured, set offlineResultShown.

    [message thread, except the analysis itself]
*/
class OfflineProcessor : private juce::Thread, private juce::Timer
{
public:
    /** Keeps the processor and remembers its current time caption mode; the thread is created,
        not started. The processor must have built its timeCaptionMode already. */
    explicit OfflineProcessor (TessaroAudioProcessor& processor);

    /** Stops the thread, waiting at most 1000 ms. */
    ~OfflineProcessor() override;

    /** Asks for an analysis of the file. Returns true when the analysis will run; the processor
        then raises offlineAnalysisRunning, and the thread, which must not start before this call
        has returned, clears it when it ends. Returns false, changing nothing, when the analysis
        cannot run.

        This version cannot analyse files and always returns false. */
    bool startOfflineAnalysis (const juce::File& file);

    /** Asks a running analysis to stop between two blocks of the file, and drops an analysis
        that waits for its start. Nothing when none runs or waits. */
    void cancel();

    /** The time caption mode in force before an analysis set it to 1 (the mode at construction
        while no analysis has run). [any thread] */
    int getSavedTimeCaptionMode() const noexcept { return savedTimeCaptionMode.load (std::memory_order_relaxed); }

    /** Time the thread may take to stop when the processor goes. */
    static constexpr int stopTimeoutMs = 1000;

private:
    void run() override;
    void timerCallback() override;

    TessaroAudioProcessor& processor;
    std::atomic<int> savedTimeCaptionMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OfflineProcessor)
};
