#pragma once

#include "offline/ReportFormat.h"

#include <juce_core/juce_core.h>

#include <vector>

class TessaroAudioProcessor;

/** The report worker: writes the measurement report of the processor's history to a file on its
    thread "ReportWriter".

    startWriting takes everything the report needs besides the rows from the processor on the
    message thread (results, signal, weights, columns, gain), so the thread reads no plain
    processor field; the thread then reads the rows one by one in the history's sort order.

    The report is saved with WholeFileWriter: it replaces the target only when every byte was
    written, so a cancelled or failed report (a full disk included) leaves an existing file as it
    was and no partial file behind; a failure's text names the file and the reason. Progress and errors reach the editor through the processor's
    reportProgress (0 idle, between 0 and 1 while writing, 1 when written; 0 after a failure or a
    cancel) and setReportErrorText.

    [message thread, except the writing itself]
*/
class ReportWriter : private juce::Thread
{
public:
    /** Keeps the processor; the thread is created, not started. */
    explicit ReportWriter (TessaroAudioProcessor& processor);

    /** Stops the thread, waiting at most 1000 ms. */
    ~ReportWriter() override;

    /** Starts a report in exactly this file. Returns false, changing nothing, while a report is
        still being written. */
    bool startWriting (const juce::File& file);

    /** Asks the report thread to stop between two table rows, without touching the file. Nothing
        when no report is being written. */
    void cancel();

    /** Whether a report is being written. [any thread] */
    bool isWriting() const { return isThreadRunning(); }

    /** Time the thread may take to stop when the processor goes. */
    static constexpr int stopTimeoutMs = 1000;

    /** The header of the report the processor would get now, live or for its analysed file.
        [message thread] */
    static ReportFormat::Header headerFor (TessaroAudioProcessor& processor);

private:
    void run() override;
    void fail (const juce::String& message);

    TessaroAudioProcessor& processor;

    // Taken by startWriting before the thread starts; read only by the thread after that.
    juce::File file;
    ReportFormat::Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReportWriter)
};
