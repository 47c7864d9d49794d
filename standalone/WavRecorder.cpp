#include "standalone/WavRecorder.h"

namespace
{
/** A file stream that tells its owner, when it is closed, whether every write and the final
    flush to the disk succeeded. */
class CheckedFileStream : public juce::FileOutputStream
{
public:
    CheckedFileStream (const juce::File& target, bool& allWrittenFlag)
        : juce::FileOutputStream (target, WavRecorder::streamBufferBytes), allWritten (allWrittenFlag)
    {
    }

    ~CheckedFileStream() override
    {
        flush();
        allWritten = getStatus().wasOk();
    }

private:
    bool& allWritten;
};
} // namespace

WavRecorder::WavRecorder()
{
    backgroundThread.startThread();
}

WavRecorder::~WavRecorder()
{
    endRecording();
    backgroundThread.stopThread (-1);
}

void WavRecorder::setFormat (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = newNumChannels;
}

bool WavRecorder::beginRecording (const juce::File& file)
{
    endRecording();

    if (! (sampleRate > 0.0) || numChannels < 1)
        return false;

    auto temporary = std::make_unique<juce::TemporaryFile> (file, juce::TemporaryFile::useHiddenFile);
    auto stream = std::make_unique<CheckedFileStream> (temporary->getFile(), writtenOk);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), 24, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    writtenOk = true;
    threadedWriter =
        std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), backgroundThread, fifoSamples);
    temporaryFile = std::move (temporary);

    const juce::ScopedLock lock (writerLock);
    recordingChannels = numChannels;
    activeWriter.store (threadedWriter.get());
    return true;
}

bool WavRecorder::endRecording()
{
    return finishRecording (Keep::yes);
}

void WavRecorder::cancelRecording()
{
    finishRecording (Keep::no);
}

bool WavRecorder::finishRecording (Keep keep)
{
    {
        const juce::ScopedLock lock (writerLock);
        activeWriter.store (nullptr);
    }

    // Outside the lock: the flush may take a while, and blocks arriving meanwhile are dropped
    // instead of waiting for it.
    threadedWriter.reset();

    if (temporaryFile == nullptr)
        return true;

    const bool kept = keep == Keep::yes && writtenOk && temporaryFile->overwriteTargetFileWithTemporary();

    // Deletes the temporary file unless it was moved into place.
    temporaryFile.reset();
    return kept || keep == Keep::no;
}

void WavRecorder::writeBlock (const juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedTryLock lock (writerLock);

    if (! lock.isLocked())
        return;

    if (auto* writer = activeWriter.load())
        if (buffer.getNumChannels() >= recordingChannels)
            writer->write (buffer.getArrayOfReadPointers(), buffer.getNumSamples());
}
