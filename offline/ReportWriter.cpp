#include "offline/ReportWriter.h"

#include "processor/TessaroAudioProcessor.h"
#include "processor/WholeFileWriter.h"

namespace
{
/** The smallest progress that still says "a report is running". */
constexpr double runningProgress = 0.000001;
} // namespace

ReportWriter::ReportWriter (TessaroAudioProcessor& owner) : juce::Thread ("ReportWriter"), processor (owner)
{
}

ReportWriter::~ReportWriter()
{
    stopThread (stopTimeoutMs);
}

ReportFormat::Header ReportWriter::headerFor (TessaroAudioProcessor& owner)
{
    ReportFormat::Header h;
    h.integratedLoudness = owner.getIntegratedLoudness (true);
    h.samplePeak = owner.getMaximumSamplePeak();
    h.truePeak = owner.getMaximumTruePeak (true);
    h.offlineResult = owner.offlineResultShown.load();

    if (h.offlineResult)
    {
        const auto analysed = owner.getAnalysedFile();
        h.filePath = analysed.offlineFile.getFullPathName();
        h.sampleRate = analysed.offlineFileSampleRate;
        h.numChannels = analysed.offlineFileNumChannels;
        h.channelWeights = analysed.offlineFileChannelWeights;
        h.channelLayout = analysed.offlineFileChannelNames;
        h.measurementMethod = analysed.offlineFileIntegratedMeasurementMethod;
        h.oversamplingExponent = analysed.offlineFileOversamplingExponent;
        return h;
    }

    // The weights the engine measures with.
    h.sampleRate = owner.getPreparedSampleRate();
    h.numChannels = owner.getLoudnessMeasurement().getNumChannels();
    h.channelWeights = LoudnessMeasurement::weightsInForce (owner.channelWeightsInForce(), h.numChannels);

    h.measurementMethod = owner.integratedMeasurementMethod;
    h.oversamplingExponent = owner.oversamplingExponent;
    return h;
}

bool ReportWriter::startWriting (const juce::File& target)
{
    if (isThreadRunning())
        return false;

    file = target;
    layout.header = headerFor (processor);
    layout.columns = ReportFormat::columnsToWrite (processor.listViewerColumnVisibility, processor.listViewerColumnOrder);
    layout.gainFactor = processor.getGainRatio();

    // A host time belongs to the host's timeline, not to an analysed file; without a play head
    // there is no host time at all.
    layout.measurementTime = layout.header.offlineResult || ! processor.hasHostPosition();

    // Raised before the thread runs, so the editor never sees a running report as idle.
    processor.reportProgress.store (runningProgress);

    if (startThread())
        return true;

    processor.reportProgress.store (0.0);
    return false;
}

void ReportWriter::cancel()
{
    signalThreadShouldExit();
}

void ReportWriter::fail (const juce::String& message)
{
    processor.setReportErrorText (message);
    processor.reportProgress.store (0.0);
}

void ReportWriter::run()
{
    processor.reportProgress.store (runningProgress);

    if (! file.hasWriteAccess())
    {
        fail ("Can't write the report to the file " + file.getFileName() + ", access denied.");
        return;
    }

    // Written beside the target, then moved over it in one step, only when every byte arrived.
    WholeFileWriter writer (file);
    const bool written =
        writer.openedOk()
        && ReportFormat::write (writer.getStream(), layout, processor.getLoudnessHistoryData(), [this] (double progress)
    {
        processor.reportProgress.store (std::max (runningProgress, progress));
        return ! threadShouldExit();
    });

    // Cancelled: the temporary file goes, the target stays as it was.
    if (threadShouldExit())
    {
        writer.discard();
        processor.reportProgress.store (0.0);
        return;
    }

    const auto result = written ? writer.commit() : writer.getStatus();

    if (! written || result.failed())
    {
        writer.discard();
        // A file error says why; rows that went missing (a reset) have no reason to give.
        fail ("Can't write the report to the file " + file.getFileName()
              + (result.failed() ? ": " + result.getErrorMessage() : juce::String()) + ".");
        return;
    }

    processor.reportProgress.store (1.0);
}
