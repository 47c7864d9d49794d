#pragma once

#include <juce_core/juce_core.h>

class TessaroAudioProcessor;

/** The report worker: writes the measurement report of the processor's history to a file on its
    thread "ReportWriter".

    Not built yet: this version has the worker's shape but writes no report. startWriting refuses
    every file, creates nothing and leaves the processor's reportProgress at 0 (idle), so nothing
    claims that a report was written.

    What the writing version has to do, on its thread: read the history rows in sorted order, the
    processor's getIntegratedLoudness and getMaximumTruePeak (both with the adjustment gain),
    getMaximumSamplePeak and the analysed-file description (TessaroAudioProcessor::getAnalysedFile),
    write the report to exactly the given file while raising reportProgress (between 0 and 1 while
    writing, 1 or more when done), check threadShouldExit between rows and then stop without
    writing the file, and when the file cannot be written hand the processor "Can't write the
    report to the file " + the file name + ", access denied." (setReportErrorText) and end.

    [message thread, except the writing itself]
*/
class ReportWriter : private juce::Thread
{
public:
    /** Keeps the processor; the thread is created, not started. */
    explicit ReportWriter (TessaroAudioProcessor& processor);

    /** Stops the thread, waiting at most 1000 ms. */
    ~ReportWriter() override;

    /** Asks for a report in exactly this file. Returns true when the report thread was started;
        false, changing nothing, when no report can be written.

        This version cannot write reports and always returns false. */
    bool startWriting (const juce::File& file);

    /** Asks the report thread to stop between two table rows, without writing the file. Nothing
        when no report is being written. */
    void cancel();

    /** Time the thread may take to stop when the processor goes. */
    static constexpr int stopTimeoutMs = 1000;

private:
    void run() override;

    TessaroAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReportWriter)
};
