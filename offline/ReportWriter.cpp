#include "offline/ReportWriter.h"

#include "processor/TessaroAudioProcessor.h"

ReportWriter::ReportWriter (TessaroAudioProcessor& owner) : juce::Thread ("ReportWriter"), processor (owner)
{
}

ReportWriter::~ReportWriter()
{
    stopThread (stopTimeoutMs);
}

bool ReportWriter::startWriting (const juce::File&)
{
    // No report writing exists yet. Starting anyway would raise reportProgress and tell the user
    // a report was written that does not exist.
    return false;
}

void ReportWriter::cancel()
{
    signalThreadShouldExit();
}

void ReportWriter::run()
{
    // Never started while startWriting refuses every file.
    jassertfalse;
}
