#include "processor/TessaroAudioProcessor.h"

// The processor's side of offline analysis and reports: the audio formats the analysis reads
// files with, the calls of the editor's dialogs, and the values the worker threads hand over.

void TessaroAudioProcessor::registerAudioFormats()
{
    // The dialog registers on a thread of its own; a second registration would grow the manager
    // under a reader that already trusts it, so only the first call registers.
    if (audioFormatRegistrationStarted.exchange (true, std::memory_order_acq_rel))
        return;

    audioFormatManager.registerFormat (new juce::WavAudioFormat(), true);
    audioFormatManager.registerFormat (new juce::AiffAudioFormat(), false);
    audioFormatManager.registerFormat (new juce::FlacAudioFormat(), false);
    audioFormatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);
    audioFormatManager.registerFormat (new juce::MP3AudioFormat(), false);

    // Publishes the complete list: whoever sees the flag sees all five formats.
    audioFormatsRegistered.store (true, std::memory_order_release);
}

bool TessaroAudioProcessor::areAudioFormatsRegistered() const noexcept
{
    return audioFormatsRegistered.load (std::memory_order_acquire);
}

juce::AudioFormatManager* TessaroAudioProcessor::getAudioFormatManager() noexcept
{
    return areAudioFormatsRegistered() ? &audioFormatManager : nullptr;
}

bool TessaroAudioProcessor::startOfflineAnalysis (const juce::File& file)
{
    // Analyses never overlap: the caller waits until the previous one has handed the engines back.
    if (isOfflineAnalysisBusy())
        return false;

    // The file is remembered even when it turns out to be unreadable: the dialog offers it again.
    lastOfflineMeasuredFile = file;
    settingsFile.setValue ("lastOfflineMeasuredFile", file.getFullPathName());

    offlineAnalysisCancelled.store (false, std::memory_order_relaxed);

    // Raised before the worker starts: from here on no block starts measuring, and the worker
    // waits for one that already did. The hand-back clears it.
    offlineAnalysisRunning.store (true);

    if (offlineProcessor.startOfflineAnalysis (file))
        return true;

    offlineAnalysisRunning.store (false);
    return false;
}

void TessaroAudioProcessor::handBackEnginesAfterAnalysis()
{
    // A host preparation holds the set-up only for a moment while the analysis owns the engines:
    // it finds them taken and leaves its change to us.
    while (engineSetupBusy.exchange (true))
        juce::Thread::yield();

    const bool used = offlineProcessor.usedTheEngines();
    const bool reconfigured = hostReconfigurationPending.exchange (false);

    // The analysis thread has ended and blocks still leave the meters alone: the true-peak meter
    // measures live audio again from the next block, continuing from the live blocks it kept
    // meanwhile rather than from the file's last samples. Before the preparation below starts its
    // creator.
    if (used)
        truePeakMeter.resumeLiveAudio();

    // Engines the analysis measured with are prepared anew; otherwise only what the host changed.
    if (used || reconfigured)
        // Blocks stay off the engines while the analysis flag is up: nothing to hold off.
        prepareEnginesForHost (used ? EngineSetup::everything : EngineSetup::whatChanged, SetupCaller::hostCall);

    offlineAnalysisRunning.store (false);
    engineSetupBusy.store (false);

    // A preparation that came while we held the set-up.
    if (hostReconfigurationPending.load())
        followHostConfiguration (SetupCaller::messageThread);
}

void TessaroAudioProcessor::cancelOfflineAnalysis()
{
    offlineProcessor.cancel();
    offlineAnalysisCancelled.store (true, std::memory_order_relaxed);
}

bool TessaroAudioProcessor::startWritingReport (const juce::File& file)
{
    return reportWriter.startWriting (file);
}

void TessaroAudioProcessor::cancelWritingReport()
{
    reportWriter.cancel();
}

TessaroAudioProcessor::AnalysedFile TessaroAudioProcessor::getAnalysedFile() const
{
    const juce::ScopedLock lock (offlineHandOverLock);
    return analysedFile;
}

void TessaroAudioProcessor::setAnalysedFile (const AnalysedFile& description)
{
    // Copied outside the lock, so the lock is held only for the swap.
    auto copy = description;
    const juce::ScopedLock lock (offlineHandOverLock);
    std::swap (analysedFile, copy);
}

void TessaroAudioProcessor::clearAnalysedFile()
{
    setAnalysedFile ({});
}

juce::String TessaroAudioProcessor::getReportErrorText() const
{
    const juce::ScopedLock lock (offlineHandOverLock);
    return reportErrorText;
}

void TessaroAudioProcessor::setReportErrorText (const juce::String& text)
{
    const juce::ScopedLock lock (offlineHandOverLock);
    reportErrorText = text;
}

juce::String TessaroAudioProcessor::takeReportErrorText()
{
    juce::String text;
    const juce::ScopedLock lock (offlineHandOverLock);
    std::swap (text, reportErrorText);
    return text;
}
