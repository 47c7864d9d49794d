// Offline analysis of generated 48 kHz WAV files, stereo and 5.1 (ten minutes by default), true
// peak on and off, beside ffmpeg's ebur128 filter (peak=true) on the same file and libebur128 fed
// from the same reader as the analysis (JUCE's WAV reader as OfflineProcessor::openReader makes it,
// 100 ms blocks), with and without true peak, all in one run.
//
//   orvelon_offline_bench [--runs N] [--minutes M]
//
// Every contender reads the file from the start; the file is read once before the runs, so all
// of them find it in the page cache. The analysis measures true peak on several threads, so its
// wall-clock time is what a user waits for: the targets compare wall-clock seconds (ours against
// ffmpeg's, in the same run). CPU seconds (user + system, of all threads: of this process for the
// analysis and libebur128, of the child process for ffmpeg) are printed beside them. The best of
// N runs (by wall-clock time) counts. The machine's load average is printed before and after: on
// a busy machine the wall-clock figures say little.
#include "BenchOptions.h"
#include "BenchSignal.h"

#include "engine/ParallelTruePeakMeter.h"
#include "processor/ProcessorFactory.h"
#include "processor/TessaroAudioProcessor.h"

#include <ebur128.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double truePeakOffTarget = 2.0; // CPU time: at least twice libebur128's speed

/** Wall-clock speed against ffmpeg with true peak on that the analysis aims for, by channels. */
double truePeakOnTarget (int channels)
{
    return channels >= 6 ? 3.0 : 1.8;
}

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

/** The load average over the last minute, from /proc/loadavg; -1 where there is none. */
double loadAverage()
{
    const auto text = juce::File ("/proc/loadavg").loadFileAsString();
    return text.isEmpty() ? -1.0 : text.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
}

/** Writes the bench signal as 16-bit WAV, one generated minute after another (each minute with
    its own seed, so the file does not repeat). */
bool writeFile (const juce::File& file, int numChannels, int minutes)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();

    for (int minute = 0; minute < minutes; ++minute)
    {
        const BenchSignal signal (numChannels, sampleRate, 60.0, 0x5eed1e55u + static_cast<juce::uint64> (minute));
        std::vector<const float*> channels;

        for (int c = 0; c < numChannels; ++c)
            channels.push_back (signal.channel (c, 0));

        if (! writer->writeFromFloatArrays (channels.data(), numChannels, signal.getNumSamples()))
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
    return a.wall == 0.0 || (b.wall > 0.0 && b.wall < a.wall) ? b : a;
}

/** The offline analysis, started as the dialog starts it, timed from the start until its thread
    has ended. With oneThread, its true peak is measured on the analysis thread alone,
    as on a machine with one core. */
Result runAnalysis (const juce::File& file, bool truePeak, bool oneThread = false)
{
    ParallelTruePeakMeter::limitWorkers (oneThread ? 0 : -1);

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

    ParallelTruePeakMeter::limitWorkers (-1);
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
    int channels = 0;

    const auto opened = readIn100MsBlocks (
        file,
        [&] (const juce::AudioFormatReader& reader)
        {
            channels = static_cast<int> (reader.numChannels);
            state = ebur128_init (reader.numChannels, static_cast<unsigned long> (reader.sampleRate), mode);
            interleaved.resize (static_cast<size_t> (channels * (reader.sampleRate / 10.0)));
        },
        [&] (const juce::AudioBuffer<float>& buffer, int n)
        {
            float* out = interleaved.data();

            for (int c = 0; c < channels; ++c)
            {
                const float* in = buffer.getReadPointer (c);

                for (int i = 0; i < n; ++i)
                    out[channels * i + c] = in[i];
            }

            ebur128_add_frames_float (state, out, static_cast<size_t> (n));
        });

    if (! opened)
        return {};

    Result result;
    ebur128_loudness_global (state, &result.integrated);

    if (truePeak)
    {
        double largest = 1.0e-20;

        for (int c = 0; c < channels; ++c)
        {
            double peak = 0.0;
            ebur128_true_peak (state, static_cast<unsigned int> (c), &peak);
            largest = juce::jmax (largest, peak);
        }

        result.truePeak = 20.0 * std::log10 (largest);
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
    std::printf ("%-44s %7.2f s wall %6.0fx real time  %7.2f s CPU   I %7.2f LUFS   TP %7.2f dB\n", name, r.wall,
                 audioSeconds / r.wall, r.cpu, r.integrated, r.truePeak);
}
/** Writes a file of `numChannels` channels, runs every contender on it `runs` times and prints
    the figures and the targets. False when a target is missed. */
bool benchmark (int numChannels, int minutes, int runs)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvelon-offline-bench-" + juce::String (numChannels) + "ch-"
                                         + juce::String (minutes) + "min.wav");
    const double audioSeconds = 60.0 * minutes;
    const char* layout = numChannels == 2 ? "stereo" : (numChannels == 6 ? "5.1" : "multichannel");

    std::printf ("\n== %d min of %s (%d channels) 48 kHz level-varying noise, 16-bit WAV, best of %d runs\n",
                 minutes, layout, numChannels, runs);

    if (! writeFile (file, numChannels, minutes))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }

    // Into the page cache, for every contender alike.
    {
        juce::FileInputStream in (file);
        juce::HeapBlock<char> chunk (1 << 20);

        while (in.read (chunk.getData(), 1 << 20) > 0)
        {
        }
    }

    std::printf ("true-peak threads of the analysis: %d (one per core)\n", ParallelTruePeakMeter::workersFor (numChannels));

    Result oursOn, oursOnOneThread, oursOff, libOn, libOff, ffmpeg, readerAlone;

    for (int run = 0; run < runs; ++run)
    {
        oursOn = best (oursOn, runAnalysis (file, true));
        oursOnOneThread = best (oursOnOneThread, runAnalysis (file, true, true));
        oursOff = best (oursOff, runAnalysis (file, false));
        libOn = best (libOn, runLibebur128 (file, true));
        libOff = best (libOff, runLibebur128 (file, false));
        ffmpeg = best (ffmpeg, runFfmpeg (file));
        readerAlone = best (readerAlone, runReaderAlone (file));
    }

    file.deleteFile();

    printRow ("offline analysis, true peak on (4x)", oursOn, audioSeconds);
    printRow ("  the same on one thread", oursOnOneThread, audioSeconds);
    printRow ("offline analysis, true peak off", oursOff, audioSeconds);
    printRow ("libebur128 from JUCE's reader, true peak on", libOn, audioSeconds);
    printRow ("libebur128 from JUCE's reader, true peak off", libOff, audioSeconds);
    printRow ("reading alone (sample peak in the TP column)", readerAlone, audioSeconds);

    const bool haveFfmpeg = ffmpeg.wall > 0.0;

    if (haveFfmpeg)
        printRow ("ffmpeg ebur128=peak=true", ffmpeg, audioSeconds);
    else
        std::printf ("%-44s not run: ffmpeg could not be started\n", "ffmpeg ebur128=peak=true");

    std::printf ("Targets (%s)\n", layout);
    bool met = true;

    if (haveFfmpeg)
    {
        const double ratio = ffmpeg.wall / oursOn.wall;
        const double target = truePeakOnTarget (numChannels);
        std::printf ("  true peak on:  %.2fx ffmpeg's wall-clock speed   target >= %.1fx   %s\n", ratio, target,
                     ratio >= target ? "met" : "MISSED");
        std::printf ("  (true peak on: %.2fx ffmpeg's CPU time; %.2fx faster than on one thread; no targets)\n",
                     ffmpeg.cpu / oursOn.cpu, oursOnOneThread.wall / oursOn.wall);
        met = ratio >= target;
    }

    const double offRatio = libOff.cpu / oursOff.cpu;
    std::printf ("  true peak off: %.2fx libebur128's CPU speed      target >= %.1fx   %s\n", offRatio,
                 truePeakOffTarget, offRatio >= truePeakOffTarget ? "met" : "MISSED");
    std::printf ("  (true peak on: %.2fx libebur128's CPU speed, no target)\n", libOn.cpu / oursOn.cpu);

    return met && offRatio >= truePeakOffTarget;
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 1;
    int minutes = 10;
    parseBenchOptions (argc, argv, runs, "minutes", minutes);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    std::printf ("Orvelon offline-analysis benchmark: %u cores, load average %.2f at the start\n",
                 std::thread::hardware_concurrency(), loadAverage());

    bool met = true;

    for (const int channels : { 2, 6 })
        met = benchmark (channels, minutes, runs) && met;

    std::printf ("\nload average %.2f at the end\n", loadAverage());
    return met ? 0 : 1;
}
