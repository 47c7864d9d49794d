#include "offline/OfflineProcessor.h"

#include "processor/TessaroAudioProcessor.h"

OfflineProcessor::OfflineProcessor (TessaroAudioProcessor& owner)
    : juce::Thread ("OfflineProcessor"),
      processor (owner),
      savedTimeCaptionMode (owner.timeCaptionMode.load (std::memory_order_relaxed))
{
}

OfflineProcessor::~OfflineProcessor()
{
    stopTimer();
    stopThread (stopTimeoutMs);
}

bool OfflineProcessor::startOfflineAnalysis (const juce::File&)
{
    // No file measuring exists yet. Accepting the file would stop the live measurement and leave
    // a history that claims to describe a file nobody measured.
    return false;
}

void OfflineProcessor::cancel()
{
    stopTimer();
    signalThreadShouldExit();
}

void OfflineProcessor::run()
{
    // Never started while startOfflineAnalysis refuses every file.
    jassertfalse;
}

void OfflineProcessor::timerCallback()
{
    // The one-shot start delay of an accepted analysis; never started in this version.
    stopTimer();
}
