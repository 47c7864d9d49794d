#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

class WholeFileWriter;

/** Records audio blocks to a 24-bit WAV file; a background thread ("Audio Recorder Thread") does
    the disk writing, so the thread that delivers the blocks never waits for the disk.

    A recording is saved with WholeFileWriter: it replaces the target only when it ends complete
    (every byte written), so a file that exists already stays as it was when a recording fails to
    start, fails while writing (a full disk included) or is cancelled.

    beginRecording, endRecording and cancelRecording are called from one control thread;
    writeBlock from the audio thread. */
class WavRecorder
{
public:
    /** Samples per channel that the recorder buffers between the audio and the disk thread. */
    static constexpr int fifoSamples = 32768;

    WavRecorder();

    /** Ends a running recording (keeping it), then stops the background thread. */
    ~WavRecorder();

    /** The format of the next recording; a running recording keeps its own. [control thread] */
    void setFormat (double sampleRate, int numChannels);

    /** Ends a running recording, then starts one for file in the format set last. Returns false,
        with nothing recording and the file untouched, when no format was set (sample rate 0),
        the channel count is below 1 or the temporary file or the writer cannot be created.
        [control thread] */
    bool beginRecording (const juce::File& file);

    /** Ends the running recording: the buffered samples are written and the file moved into
        place. Returns false when that failed (a write to the disk or the move): the recording is
        then discarded and the target left as it was. True when nothing was recording.
        [control thread] */
    bool endRecording();

    /** Ends the running recording and discards it; the target stays as it was. [control thread] */
    void cancelRecording();

    /** True while a recording is running. [any thread] */
    bool isActive() const noexcept { return activeWriter.load() != nullptr; }

    /** Hands the block's first channels to the running recording. Dropped when nothing records,
        when the block has fewer channels than the recording, when the buffer towards the disk is
        full, or while a recording is starting or ending. Never waits and never allocates.
        [audio thread] */
    void writeBlock (const juce::AudioBuffer<float>& buffer) noexcept;

private:
    enum class Keep
    {
        no,
        yes
    };

    bool finishRecording (Keep keep);

    juce::TimeSliceThread backgroundThread { "Audio Recorder Thread" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;
    std::unique_ptr<WholeFileWriter> fileSave;
    double sampleRate = 0.0;
    int numChannels = 2;

    // Guards the hand-over of the running writer; the audio thread only tries it.
    juce::CriticalSection writerLock;
    std::atomic<juce::AudioFormatWriter::ThreadedWriter*> activeWriter { nullptr };
    int recordingChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavRecorder)
};
