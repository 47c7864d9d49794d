// Offline analysis of a generated stereo 48 kHz WAV file (one hour by default), true peak on and
// off, beside ffmpeg's ebur128 filter (peak=true) on the same file and libebur128 fed from the
// same reader as the analysis (JUCE's WAV reader as OfflineProcessor::openReader makes it, 100 ms
// blocks), with and without true peak.
//
//   orvelon_offline_bench [--runs N] [--minutes M]
//
// Every contender reads the file from the start; the file is read once before the runs, so all
// of them find it in the page cache. The ratios compare CPU seconds (user + system) of all
// threads of the work: of this process for the analysis and libebur128 (the analysis runs on its
// own thread), of the child process for ffmpeg; so a busy machine changes them little. Wall-clock
// seconds are printed beside them. The best of N runs (by CPU time) counts.

#include "BenchOptions.h"
#include "BenchSignal.h"

#include "processor/ProcessorFactory.h"
#include "processor/TessaroAudioProcessor.h"

#include <ebur128.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double truePeakOnTarget = 1.0;  // at least ffmpeg's speed
constexpr double truePeakOffTarget = 2.0; // at least twice libebur128's

double now()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

/** User + system CPU seconds of this process (RUSAGE_SELF) or of its waited-for children. */
double cpuSeconds (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + t.tv_usec / 1.0e6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Writes the bench signal as 16-bit WAV, one generated minute after another (each minute with
    its own seed, so the file does not repeat). */
bool writeFile (const juce::File& file, int minutes)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();

    for (int minute = 0; minute < minutes; ++minute)
    {
        const BenchSignal signal (2, sampleRate, 60.0, 0x5eed1e55u + static_cast<juce::uint64> (minute));
        const float* channels[] = { signal.channel (0, 0), signal.channel (1, 0) };

        if (! writer->writeFromFloatArrays (channels, 2, signal.getNumSamples()))
            return false;
    }

    return true;
}

struct Result
{
    double cpu = 0.0;
    double wall = 0.0;
    double integrated = -400.0;
    double truePeak = -400.0;
};

Result best (const Result& a, const Result& b)
{
    return a.cpu == 0.0 || (b.cpu > 0.0 && b.cpu < a.cpu) ? b : a;
}

/** The offline analysis, started as the dialog starts it, timed from the start to the end of its
    thread (the 3-block start delay included). */
Result runAnalysis (const juce::File& file, bool truePeak)
{
    std::unique_ptr<TessaroAudioProcessor> processor (
        static_cast<TessaroAudioProcessor*> (createOrvelonProcessor (2, juce::AudioChannelSet::stereo())));
    processor->prepareToPlay (sampleRate, 512);
    processor->registerAudioFormats();
    processor->measureTruePeak.store (truePeak);

    const double start = now();
    const double cpuStart = cpuSeconds (RUSAGE_SELF);

    if (! processor->startOfflineAnalysis (file))
        return {};

    while (processor->isOfflineAnalysisBusy())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return { cpuSeconds (RUSAGE_SELF) - cpuStart, now() - start, processor->getIntegratedLoudness (false),
             processor->getMaximumTruePeak (false) };
}

/** Reads the file with the reader the analysis opens, 100 ms at a time: `first` gets the reader
    before the first block, `each` every block and its length. False when no reader opens it. */
template <typename First, typename Each>
bool readIn100MsBlocks (const juce::File& file, First&& first, Each&& each)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto reader = OfflineProcessor::openReader (formats, file);

    if (reader == nullptr)
        return false;

    first (*reader);
    const int block = static_cast<int> (reader->sampleRate / 10.0);
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), block);

    for (juce::int64 position = 0; position < reader->lengthInSamples; position += block)
    {
        const int n =
            static_cast<int> (juce::jmin (static_cast<juce::int64> (block), reader->lengthInSamples - position));
        reader->read (&buffer, 0, n, position, true, true);
        each (buffer, n);
    }

    return true;
}

/** libebur128 fed in 100 ms blocks (interleaved for it) from the reader the analysis uses. */
Result runLibebur128 (const juce::File& file, bool truePeak)
{
    const double start = now();
    const double cpuStart = cpuSeconds (RUSAGE_SELF);

    const int mode = EBUR128_MODE_I | EBUR128_MODE_LRA | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);
    ebur128_state* state = nullptr;
    std::vector<float> interleaved;

    const auto opened = readIn100MsBlocks (
        file,
        [&] (const juce::AudioFormatReader& reader)
        {
            state = ebur128_init (2, static_cast<unsigned long> (reader.sampleRate), mode);
            interleaved.resize (static_cast<size_t> (2 * (reader.sampleRate / 10.0)));
        },
        [&] (const juce::AudioBuffer<float>& buffer, int n)
        {
            const float* left = buffer.getReadPointer (0);
            const float* right = buffer.getReadPointer (1);
            float* out = interleaved.data();

            for (int i = 0; i < n; ++i)
            {
                out[2 * i] = left[i];
                out[2 * i + 1] = right[i];
            }

            ebur128_add_frames_float (state, out, static_cast<size_t> (n));
        });

    if (! opened)
        return {};

    Result result;
    ebur128_loudness_global (state, &result.integrated);

    if (truePeak)
    {
        double left = 0.0, right = 0.0;
        ebur128_true_peak (state, 0, &left);
        ebur128_true_peak (state, 1, &right);
        result.truePeak = 20.0 * std::log10 (juce::jmax (left, right, 1.0e-20));
    }

    ebur128_destroy (&state);
    result.cpu = cpuSeconds (RUSAGE_SELF) - cpuStart;
    result.wall = now() - start;
    return result;
}

/** The decoder alone: JUCE's reader (as the analysis opens it) into one buffer, 100 ms at a time. */
Result runReaderAlone (const juce::File& file)
{
    const double start = now();
    const double cpuStart = cpuSeconds (RUSAGE_SELF);
    float peak = 0.0f;

    const auto opened = readIn100MsBlocks (
        file,
        [] (const juce::AudioFormatReader&) {},
        [&] (const juce::AudioBuffer<float>& buffer, int n) { peak = juce::jmax (peak, buffer.getMagnitude (0, n)); });

    if (! opened)
        return {};

    Result result;
    result.cpu = cpuSeconds (RUSAGE_SELF) - cpuStart;
    result.wall = now() - start;
    result.truePeak = juce::Decibels::gainToDecibels (peak, -400.0f); // the sample peak here
    return result;
}

/** ffmpeg -i file -af ebur128=peak=true -f null -; nothing when ffmpeg cannot be started. */
Result runFfmpeg (const juce::File& file)
{
    juce::ChildProcess ffmpeg;
    const double start = now();
    const double cpuStart = cpuSeconds (RUSAGE_CHILDREN);

    if (! ffmpeg.start (juce::StringArray { "ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-i",
                                            file.getFullPathName(), "-af", "ebur128=peak=true", "-f", "null", "-" }))
        return {};

    const auto output = ffmpeg.readAllProcessOutput();
    ffmpeg.waitForProcessToFinish (600000);

    if (ffmpeg.getExitCode() != 0)
        return {};

    Result result;
    result.cpu = cpuSeconds (RUSAGE_CHILDREN) - cpuStart;
    result.wall = now() - start;

    // The summary at the end: "I:  -23.0 LUFS" ... "Peak:  -1.2 dBFS".
    const auto summary = output.fromLastOccurrenceOf ("Summary:", false, false);
    result.integrated = summary.fromFirstOccurrenceOf ("I:", false, false).trim().getDoubleValue();
    result.truePeak = summary.fromFirstOccurrenceOf ("Peak:", false, false).trim().getDoubleValue();
    return result;
}

void printRow (const char* name, const Result& r, double audioSeconds)
{
    std::printf ("%-44s %7.2f s CPU %6.0fx real time  %7.2f s wall   I %7.2f LUFS   TP %7.2f dB\n", name, r.cpu,
                 audioSeconds / r.cpu, r.wall, r.integrated, r.truePeak);
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 1;
    int minutes = 60;
    parseBenchOptions (argc, argv, runs, "minutes", minutes);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvelon-offline-bench-" + juce::String (minutes) + "min.wav");
    const double audioSeconds = 60.0 * minutes;

    std::printf ("Orvelon offline-analysis benchmark: %d min of stereo 48 kHz level-varying noise, 16-bit WAV, best "
                 "of %d runs\n",
                 minutes, runs);

    std::printf ("writing %s ...\n", file.getFullPathName().toRawUTF8());

    {
        if (! writeFile (file, minutes))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 2;
        }
    }

    // Into the page cache, for every contender alike.
    {
        juce::FileInputStream in (file);
        juce::HeapBlock<char> chunk (1 << 20);

        while (in.read (chunk.getData(), 1 << 20) > 0)
        {
        }
    }

    Result oursOn, oursOff, libOn, libOff, ffmpeg, readerAlone;

    for (int run = 0; run < runs; ++run)
    {
        oursOn = best (oursOn, runAnalysis (file, true));
        oursOff = best (oursOff, runAnalysis (file, false));
        libOn = best (libOn, runLibebur128 (file, true));
        libOff = best (libOff, runLibebur128 (file, false));
        ffmpeg = best (ffmpeg, runFfmpeg (file));
        readerAlone = best (readerAlone, runReaderAlone (file));
    }

    std::printf ("\n");
    printRow ("offline analysis, true peak on (4x)", oursOn, audioSeconds);
    printRow ("offline analysis, true peak off", oursOff, audioSeconds);
    printRow ("libebur128 from JUCE's reader, true peak on", libOn, audioSeconds);
    printRow ("libebur128 from JUCE's reader, true peak off", libOff, audioSeconds);

    printRow ("reading alone (sample peak in the TP column)", readerAlone, audioSeconds);

    const bool haveFfmpeg = ffmpeg.cpu > 0.0;

    if (haveFfmpeg)
        printRow ("ffmpeg ebur128=peak=true", ffmpeg, audioSeconds);
    else
        std::printf ("%-44s not run: ffmpeg could not be started\n", "ffmpeg ebur128=peak=true");

    std::printf ("\nTargets (speed ratio = their CPU seconds / ours)\n");
    bool met = true;

    if (haveFfmpeg)
    {
        const double ratio = ffmpeg.cpu / oursOn.cpu;
        std::printf ("  true peak on:  %.2fx ffmpeg's speed            target >= %.1fx   %s\n", ratio, truePeakOnTarget,
                     ratio >= truePeakOnTarget ? "met" : "MISSED");
        met = ratio >= truePeakOnTarget;
    }

    const double offRatio = libOff.cpu / oursOff.cpu;
    std::printf ("  true peak off: %.2fx libebur128's speed        target >= %.1fx   %s\n", offRatio, truePeakOffTarget,
                 offRatio >= truePeakOffTarget ? "met" : "MISSED");
    std::printf ("  (true peak on: %.2fx libebur128's speed, no target)\n", libOn.cpu / oursOn.cpu);

    met = met && offRatio >= truePeakOffTarget;
    file.deleteFile();
    return met ? 0 : 1;
}
