#include "standalone/WavRecorder.h"

#include "processor/WholeFileWriter.h"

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

    auto save = std::make_unique<WholeFileWriter> (file);

    if (! save->openedOk())
        return false;

    auto stream = save->releaseStream();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), 24, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    threadedWriter =
        std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), backgroundThread, fifoSamples);
    fileSave = std::move (save);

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
    // instead of waiting for it. Deleting the writer writes the header and deletes the stream.
    threadedWriter.reset();

    if (fileSave == nullptr)
        return true;

    const bool kept = keep == Keep::yes && fileSave->commit().wasOk();

    // Deletes the temporary file unless it was moved into place.
    fileSave.reset();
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
