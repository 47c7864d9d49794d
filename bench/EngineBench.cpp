// Measures our loudness and true-peak engines against libebur128 and against JUCE's oversampler
// alone, on the same audio, in one process, and prints the speeds beside their targets.
//
//   orvelon_engine_bench [--runs N] [--minutes M]
//
// Every contender runs N times (interleaved with the others, so drift in clock speed hits all of
// them alike) and the fastest run by CPU time of the processing thread counts.

#include "BenchSignal.h"
#include "BenchOptions.h"
#include "BenchTiming.h"

#include "engine/LoudnessHistoryData.h"
#include "engine/LoudnessMeasurement.h"
#include "engine/TruePeakMeter.h"

#include <ebur128.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2; // the main comparison; a 5.1 one follows
constexpr int surroundChannels = 6;
// Size of the pointer table in forEachBlock, which passes on only the first eight channels of a
// wider signal; raise it before adding a larger layout.
constexpr int maximumChannels = 8;
constexpr int blockSize = 512;
// One tenth of sampleRate, written out by hand, so the two have to change together.
constexpr int framesPer100ms = 4800;

// libebur128's modes for the two comparisons: everything our engine delivers every 100 ms.
constexpr int ebur128LoudnessModes =
    EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM;
constexpr int ebur128TruePeakOffModes = ebur128LoudnessModes | EBUR128_MODE_SAMPLE_PEAK;
// Extends the true-peak-off set, so the two comparisons differ on libebur128's side by the
// true-peak measurement alone.
constexpr int ebur128TruePeakOnModes = ebur128TruePeakOffModes | EBUR128_MODE_TRUE_PEAK;

// NaN survives the subtraction in printReading, so a missing reading prints as nan instead of a
// plausible difference.
constexpr double noReading = std::numeric_limits<double>::quiet_NaN();

// Amplitude to decibels: 1.0 gives 0 dB and 0.5 about -6.02 dB. Zero, the peak of a silent signal,
// gives minus infinity.
double linearToDb (double linear) noexcept
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
}

/** What a contender measured in its last run; NaN where it measures nothing. */
struct Readings
{
    double integrated = noReading;
    double loudnessRange = noReading;
    double momentary = noReading;
    double shortTerm = noReading;
    double samplePeakDb = noReading;
    double truePeakDb = noReading;
};

/** Calls fn (block, start) for consecutive blocks of the signal; the blocks refer to the signal's
    samples, nothing is copied. */
template <typename Function>
void forEachBlock (const BenchSignal& signal, Function&& fn)
{
    float* channels[maximumChannels] {};
    const int count = std::min (signal.getNumChannels(), maximumChannels);

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        // The last block shrinks to what is left. Whole minutes at 48 kHz divide evenly (ten
        // minutes are 28,800,000 samples, or 56,250 blocks), but other lengths end in a shorter
        // block.
        const int length = std::min (blockSize, signal.getNumSamples() - start);

        for (int ch = 0; ch < count; ++ch)
            channels[ch] = const_cast<float*> (signal.channel (ch, start)); // the engines only read

        // The buffer and its pointer table are valid for this one call, so fn must not keep either
        // of them.
        const juce::AudioBuffer<float> block (channels, count, length);
        fn (block, start);
    }
}

//==============================================================================
struct Contender
{
    virtual ~Contender() = default;

    /** Untimed set-up before each run. */
    virtual void startRun() {}
    /** The timed part: measure the whole signal. */
    virtual void run (const BenchSignal& signal) = 0;
    /** Untimed clean-up after each run; takes the readings. */
    virtual void finishRun() {}

    std::string label;
    // Starts with zero CPU seconds, which BenchTiming::best takes as no run yet, so the first real
    // timing replaces it.
    BenchTiming best;
    // Overwritten by each finishRun, so these belong to the last run, which need not be the one
    // whose time is kept in best.
    Readings readings;
};

/** Our engines as the processor drives them: loudness first, then the peaks, both writing into an
    attached history. Oversampling exponent 0 measures the sample peak only; a negative exponent
    leaves the peak meter out. */
struct OurEngine : Contender
{
    OurEngine (const char* name, int oversamplingExponent, int channels = numChannels)
    {
        label = name;
        // The exponent picks one of three set-ups: 2 measures true peak at 4x, 0 keeps the meter
        // but for sample peaks only, and -1 clears withPeaks so that run() skips the meter.
        measureTruePeak.store (oversamplingExponent > 0);
        withPeaks = oversamplingExponent >= 0;

        loudness.prepare (channels, blockSize, sampleRate);
        loudness.setLoudnessHistoryData (&history);
        // The meter is prepared even when run() will skip it; the clamp keeps the marker value -1
        // from reaching it as an exponent.
        peaks.prepare (std::max (0, oversamplingExponent), channels, blockSize, sampleRate);
        peaks.setLoudnessHistoryData (&history);

        // The oversampler is made on another thread. Waiting here, before the first run, keeps a
        // timed run from starting while it is still being built.
        if (! peaks.waitUntilReady (10000))
        {
            std::fprintf (stderr, "The true-peak meter's oversampler was not ready after 10 s\n");
            std::exit (1);
        }
    }

    void startRun() override
    {
        loudness.reset();
        peaks.reset (true);
        history.growStorage(); // as the growth timer would have done since the last run
    }

    void run (const BenchSignal& signal) override
    {
        // Flushes denormals to zero on this thread until run() returns, since arithmetic on them
        // can be very slow. All three kinds of contender do this, so none of them gains an
        // advantage by it.
        juce::ScopedNoDenormals noDenormals;

        forEachBlock (signal,
                      [this] (const juce::AudioBuffer<float>& block, int)
                      {
            // Loudness has to come before the peaks for each block, as both write into the same
            // history and this is the order the processor uses.
            loudness.process (block);

            if (withPeaks)
                peaks.process (block);
        });
    }

    void finishRun() override
    {
        readings.integrated = loudness.getIntegratedLoudness();
        readings.loudnessRange = loudness.getLoudnessRange();
        readings.momentary = loudness.getMomentaryLoudness();
        readings.shortTerm = loudness.getShortTermLoudness();
        readings.samplePeakDb = peaks.getMaximumSamplePeak();
        // With true peak off the reading stays NaN, so a sample-peak-only engine cannot be
        // mistaken for one that found a true peak.
        readings.truePeakDb = measureTruePeak.load() ? peaks.getMaximumTruePeak() : noReading;
        historyEntries = history.getNumEntries();
    }

    // Declared before history, whose initialiser takes its address; the flag must also outlive it.
    std::atomic<bool> measureTruePeak { false };
    // Declared before loudness and peaks, which are given its address. Members are destroyed in
    // reverse order, so both are gone before the history is.
    LoudnessHistoryData history { nullptr, nullptr, &measureTruePeak };
    LoudnessMeasurement loudness;
    TruePeakMeter peaks;
    bool withPeaks = true;
    size_t historyEntries = 0;
};

/** libebur128 fed with the interleaved copy of the same audio. With readEvery100ms it reads the
    momentary, short-term and integrated loudness and the loudness range every 100 ms and the peak
    of every block, as a meter must to show what our engine delivers; without it, it only reads
    its results once at the end. */
struct Ebur128 : Contender
{
    // The default needs the leading :: because the member numChannels hides the constant of the
    // same name inside this struct.
    Ebur128 (const char* name, int modesToUse, bool shouldReadEvery100ms, unsigned int channels = ::numChannels)
        : modes (modesToUse), readEvery100ms (shouldReadEvery100ms), numChannels (channels)
    {
        label = name;
    }

    // Needed only if a run was started but not finished; finishRun leaves state null, which makes
    // this a no-op.
    ~Ebur128() override
    {
        if (state != nullptr)
            ebur128_destroy (&state);
    }

    void startRun() override
    {
        // Each run gets a new state, so no loudness or peak carries over from the last one. The
        // old pointer is overwritten, so every startRun needs its finishRun first.
        state = ebur128_init (numChannels, static_cast<unsigned long> (sampleRate), modes);

        if (state == nullptr)
        {
            std::fprintf (stderr, "ebur128_init failed\n");
            std::exit (1);
        }
    }

    void run (const BenchSignal& signal) override
    {
        juce::ScopedNoDenormals noDenormals;
        // EBUR128_MODE_TRUE_PEAK is several bits, including those of the sample-peak mode. Testing
        // for a non-zero result would also be true with true peak off, so all of its bits must be
        // present.
        const bool truePeak = (modes & EBUR128_MODE_TRUE_PEAK) == EBUR128_MODE_TRUE_PEAK;
        int framesSinceRead = 0;
        double peak = 0.0;
        double values[4] {};

        forEachBlock (signal,
                      [&] (const juce::AudioBuffer<float>& block, int start)
                      {
            const auto frames = static_cast<size_t> (block.getNumSamples());
            // The length counts frames, not floats: a full stereo block is 512 frames and 1024
            // floats.
            ebur128_add_frames_float (state, signal.interleavedFrame (start), frames);

            // The fed-only variants stop here, so their time holds just the feeding; their results
            // are read in finishRun, outside the timing.
            if (! readEvery100ms)
                return;

            for (unsigned int ch = 0; ch < numChannels; ++ch)
            {
                double channelPeak = 0.0;

                // The prev functions give the peak of the last add_frames call only, so they have
                // to be called after every block or a peak would be missed.
                if (truePeak)
                    ebur128_prev_true_peak (state, ch, &channelPeak);
                else
                    ebur128_prev_sample_peak (state, ch, &channelPeak);

                peak = std::max (peak, channelPeak);
            }

            framesSinceRead += block.getNumSamples();

            if (framesSinceRead >= framesPer100ms)
            {
                // Subtracting keeps the remainder, so reads average one per 4800 frames. Ten
                // blocks make 5120 frames, a read follows and 320 carry over; nine more blocks
                // reach 4928 and trigger the next. Resetting to zero would read only every 5120
                // frames, making this contender's work lighter.
                framesSinceRead -= framesPer100ms;
                ebur128_loudness_momentary (state, &values[0]);
                ebur128_loudness_shortterm (state, &values[1]);
                ebur128_loudness_global (state, &values[2]);
                ebur128_loudness_range (state, &values[3]);
                sink += values[0] + values[1] + values[2] + values[3];
            }
        });

        sink += peak;
    }

    void finishRun() override
    {
        ebur128_loudness_global (state, &readings.integrated);
        ebur128_loudness_range (state, &readings.loudnessRange);
        ebur128_loudness_momentary (state, &readings.momentary);
        ebur128_loudness_shortterm (state, &readings.shortTerm);

        double samplePeak = 0.0;
        double truePeak = 0.0;

        for (unsigned int ch = 0; ch < numChannels; ++ch)
        {
            double value = 0.0;
            // Unlike the prev functions, this gives the channel's maximum over everything fed
            // since ebur128_init. The loudest channel becomes the reading, still linear until
            // linearToDb below.
            ebur128_sample_peak (state, ch, &value);
            samplePeak = std::max (samplePeak, value);

            if ((modes & EBUR128_MODE_TRUE_PEAK) == EBUR128_MODE_TRUE_PEAK)
            {
                ebur128_true_peak (state, ch, &value);
                truePeak = std::max (truePeak, value);
            }
        }

        readings.samplePeakDb = linearToDb (samplePeak);
        readings.truePeakDb =
            (modes & EBUR128_MODE_TRUE_PEAK) == EBUR128_MODE_TRUE_PEAK ? linearToDb (truePeak) : noReading;
        // Must come after all the reads above, which use the state.
        ebur128_destroy (&state);
        state = nullptr;
    }

    int modes;
    bool readEvery100ms;
    unsigned int numChannels;
    ebur128_state* state = nullptr;
    volatile double sink = 0.0; // keeps the reads from being optimised away
};

/** JUCE's 4x oversampler alone with a peak search over each up-sampled block: what any true-peak
    meter built on it costs at least. */
struct OversamplerAlone : Contender
{
    OversamplerAlone()
    {
        label = "JUCE 4x oversampler + peak search";
        // Sets the largest block the oversampler will be given and allocates its buffers, so that
        // this is not part of the timed run.
        oversampler.initProcessing (blockSize);
    }

    void startRun() override
    {
        oversampler.reset();
        // The search only ever raises the peak, so without this a run would start from the
        // previous run's maximum.
        peak = 0.0f;
    }

    void run (const BenchSignal& signal) override
    {
        juce::ScopedNoDenormals noDenormals;

        forEachBlock (signal,
                      [this] (const juce::AudioBuffer<float>& block, int)
                      {
            // Takes the channel count from the constant, not from the block, so this contender
            // fits only the stereo signal.
            const juce::dsp::AudioBlock<const float> input (block.getArrayOfReadPointers(),
                                                            static_cast<size_t> (numChannels),
                                                            static_cast<size_t> (block.getNumSamples()));
            // The result refers to the oversampler's own buffer, which the next call overwrites;
            // the search has to finish within this block.
            const auto up = oversampler.processSamplesUp (input);

            for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
            {
                const auto range = juce::FloatVectorOperations::findMinAndMax (up.getChannelPointer (ch),
                                                                               static_cast<int> (up.getNumSamples()));
                // The absolute peak is the larger of the negated minimum and the maximum: a range
                // of -0.8 to 0.5 gives 0.8.
                peak = std::max (peak, std::max (-range.getStart(), range.getEnd()));
            }
        });
    }

    void finishRun() override { readings.truePeakDb = linearToDb (peak); }

    // The second argument is an exponent, not the factor: 2 means two stages of 2x, hence 4x.
    juce::dsp::Oversampling<float> oversampler { static_cast<size_t> (numChannels), 2,
                                                 juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false };
    float peak = 0.0f;
};

//==============================================================================
/** Runs every contender `runs` times, one after another in each turn, keeping each one's best. */
void runInTurns (const BenchSignal& signal, const std::vector<Contender*>& contenders, int runs)
{
    for (int r = 0; r < runs; ++r)
    {
        for (auto* c : contenders)
        {
            c->startRun();
            // Only run() is inside the measured function. With CPU times of 1.2, 1.0 and 1.1 s
            // over three runs, best ends as the 1.0 s run.
            c->best = BenchTiming::best (c->best, BenchTiming::measure ([&] { c->run (signal); }));
            c->finishRun();
        }
    }
}

// How many times faster than real time on one thread: 600 s of audio in 0.5 s of CPU gives 1200.
// Valid only after runInTurns has filled in best.
double audioPerCpuSecond (const BenchSignal& signal, const Contender& c)
{
    return signal.getSeconds() / c.best.cpuSeconds;
}

void printTimings (const BenchSignal& signal, const std::vector<Contender*>& contenders)
{
    std::printf ("\n%-58s %9s %9s %16s\n", "", "wall s", "CPU s", "audio s / CPU s");

    for (const auto* c : contenders)
        std::printf ("%-58s %9.3f %9.3f %16.1f\n", c->label.c_str(), c->best.wallSeconds, c->best.cpuSeconds,
                     audioPerCpuSecond (signal, *c));
}

void printRatio (const char* what, double value, const char* comparison, double target)
{
    // The comparison text is both printed and used to choose the test; anything other than ">=" is
    // treated as an upper limit.
    const bool atLeast = std::strcmp (comparison, ">=") == 0;
    // Tests the unrounded value, so 2.499 prints as 2.50x and still misses a target of 2.50x.
    const bool met = atLeast ? value >= target : value <= target;
    std::printf ("%-66s %7.2fx   target %s %.2fx   %s\n", what, value, comparison, target, met ? "met" : "MISSED");
}

void printHistoryMemory()
{
    // One hour of 100 ms entries, appended with the growth timer's 10 s ticks emulated.
    std::atomic<bool> measureTruePeak { true };
    LoudnessHistoryData history (nullptr, nullptr, &measureTruePeak);
    constexpr size_t entriesPerHour = 36000;

    for (size_t i = 0; i < entriesPerHour; ++i)
    {
        // A hundred entries of 100 ms are 10 s. The first tick falls at entry 0, so storage is
        // grown before anything is added, and 360 ticks cover the hour.
        if (i % 100 == 0)
            history.growStorage();

        history.addEntry (-23.0f, -23.0f, -23.0f, -30.0f, -20.0f);
        history.setPeaks (-1.0f, -1.0f, -1.0f, -1.0f, -1.0f);
    }

    constexpr double megabyte = 1.0e6;
    const double entryBytes = static_cast<double> (sizeof (LoudnessHistoryData::Entry) * entriesPerHour);
    // Worked out from the types, a double and a 64-bit integer per entry, or 576,000 bytes (0.58
    // MB) for the hour. It is not asked of the history, so it must be kept in step with it by
    // hand.
    const double sortBytes = static_cast<double> ((sizeof (double) + sizeof (juce::uint64)) * entriesPerHour);

    std::printf ("\nHistory memory for one hour (%zu entries of %zu bytes):\n", history.getNumEntries(),
                 sizeof (LoudnessHistoryData::Entry));
    std::printf ("  entries %.2f MB + sort order %.2f MB = %.2f MB\n", entryBytes / megabyte, sortBytes / megabyte,
                 (entryBytes + sortBytes) / megabyte);
    // The history's own figure, which includes room not yet used, so it need not match the sum
    // above.
    std::printf ("  storage held after one hour (getStorageBytes, incl. the next hour grown ahead): %.2f MB\n",
                 static_cast<double> (history.getStorageBytes()) / megabyte);
}

void printReading (const char* what, double ours, double theirs, const char* unit)
{
    std::printf ("  %-28s %10.2f %12.2f   %+.2f %s\n", what, ours, theirs, ours - theirs, unit);
}

void printSanityCheck (const OurEngine& off, const OurEngine& on, const Ebur128& ebur)
{
    std::printf ("\nSanity check at the end of the signal (true peak on rows)  %10s %12s   %s\n", "ours", "libebur128",
                 "difference");
    printReading ("integrated loudness LUFS", on.readings.integrated, ebur.readings.integrated, "LU");
    printReading ("loudness range LU", on.readings.loudnessRange, ebur.readings.loudnessRange, "LU");
    printReading ("momentary loudness LUFS", on.readings.momentary, ebur.readings.momentary, "LU");
    printReading ("short-term loudness LUFS", on.readings.shortTerm, ebur.readings.shortTerm, "LU");
    // The one row taken from the engine with true peak off, set against the same libebur128
    // contender as the other rows; its true-peak mode includes the sample peak.
    printReading ("maximum sample peak dBFS", off.readings.samplePeakDb, ebur.readings.samplePeakDb, "dB");
    printReading ("maximum true peak dBTP", on.readings.truePeakDb, ebur.readings.truePeakDb, "dB");
    std::printf ("  history entries: %zu (true peak off), %zu (true peak on)\n", off.historyEntries, on.historyEntries);
}

} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    int runs = 3;
    int minutes = 10;

    parseBenchOptions (argc, argv, runs, "minutes", minutes);

    // The history's growth timer needs a message manager; its ticks are emulated by hand here.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Held in memory twice, planar and interleaved, as floats: ten stereo minutes take about 461
    // MB, and the six-channel signal further down about 1.38 GB on top.
    const BenchSignal signal (numChannels, sampleRate, 60.0 * minutes);
    std::printf ("Orvelon engine benchmark: %.0f s of stereo 48 kHz level-varying noise in %d-sample blocks,"
                 " best of %d runs\n",
                 signal.getSeconds(), blockSize, runs);

    OurEngine oursOff ("a  ours, true peak off (sample peak only)", 0);
    Ebur128 eburOff ("a  libebur128 M|S|I|LRA|SAMPLE_PEAK|HISTOGRAM, fed only", ebur128TruePeakOffModes, false);
    Ebur128 eburOffRead ("a  libebur128, same modes, read every 100 ms", ebur128TruePeakOffModes, true);
    OurEngine oursOn ("b  ours, true peak on (4x)", 2);
    Ebur128 eburOn ("b  libebur128 ... + TRUE_PEAK, fed only", ebur128TruePeakOnModes, false);
    Ebur128 eburOnRead ("b  libebur128 ... + TRUE_PEAK, read every 100 ms", ebur128TruePeakOnModes, true);
    OversamplerAlone oversampler;
    oversampler.label = "c  " + oversampler.label;
    OurEngine oursLoudnessOnly ("   for reference: ours, loudness and history only", -1);

    // Plain pointers to the locals above, which must outlive every use of the list. Its order is
    // both the running order within a turn and the row order of the table.
    const std::vector<Contender*> contenders { &oursOff, &eburOff,    &eburOffRead, &oursOn,
                                               &eburOn,  &eburOnRead, &oversampler, &oursLoudnessOnly };

    runInTurns (signal, contenders, runs);

    printTimings (signal, contenders);

    std::printf ("\nd  Ratios (CPU time)\n");
    // A speed ratio is the inverse of the time ratio, so libebur128's time goes on top: 2.0 s
    // against our 0.4 s gives 5.00x.
    printRatio ("true peak off: our speed / libebur128's (fed only)", eburOff.best.cpuSeconds / oursOff.best.cpuSeconds,
                ">=", 5.0);
    printRatio ("true peak off: our speed / libebur128's (read every 100 ms)",
                eburOffRead.best.cpuSeconds / oursOff.best.cpuSeconds, ">=", 5.0);
    printRatio ("true peak on:  our speed / libebur128's (fed only)", eburOn.best.cpuSeconds / oursOn.best.cpuSeconds,
                ">=", 2.5);
    printRatio ("true peak on:  our speed / libebur128's (read every 100 ms)",
                eburOnRead.best.cpuSeconds / oursOn.best.cpuSeconds, ">=", 2.5);
    // Here both sides are times and ours is on top, so smaller is better: 1.25 allows everything
    // beyond the bare oversampling and peak search a quarter of their cost.
    printRatio ("true peak on:  our time / the oversampler alone's time",
                oursOn.best.cpuSeconds / oversampler.best.cpuSeconds, "<=", 1.25);

    // 5.1: the same signal generator with six channels, true peak off, fed only.
    const BenchSignal surround (surroundChannels, sampleRate, 60.0 * minutes);
    // The channel count must match the surround signal, as the engine is prepared for it before
    // any block arrives; the same holds for libebur128 below.
    OurEngine oursSurround ("e  5.1: ours, true peak off (sample peak only)", 0, surroundChannels);
    Ebur128 eburSurround ("e  5.1: libebur128 M|S|I|LRA|SAMPLE_PEAK|HISTOGRAM, fed only", ebur128TruePeakOffModes,
                          false, surroundChannels);
    const std::vector<Contender*> surroundContenders { &oursSurround, &eburSurround };

    runInTurns (surround, surroundContenders, runs);

    printTimings (surround, surroundContenders);
    std::printf ("%-66s %7.2fx   (no target)\n", "5.1 true peak off: our speed / libebur128's (fed only)",
                 eburSurround.best.cpuSeconds / oursSurround.best.cpuSeconds);

    printHistoryMemory();
    // Uses the readings left by the last turn, so it has to follow runInTurns.
    printSanityCheck (oursOff, oursOn, eburOn);
    std::printf ("  JUCE oversampler alone: maximum true peak %.2f dBTP\n", oversampler.readings.truePeakDb);

    return 0;
}
