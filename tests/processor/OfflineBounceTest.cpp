#include "processor/ProcessorTestSupport.h"
#include "support/TestSignals.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

// An offline bounce: a host renders three hours as fast as it can. The growth timer lives on the
// message thread, which is busy reading here and never pumps its loop, so the storage has to grow
// on the appending thread while readers copy entries out.

namespace
{
using Entry = LoudnessHistoryData::Entry;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr double pieceSeconds = 10.0;
constexpr int poolSize = 8;
constexpr int numPieces = 1080; // three hours
constexpr size_t expectedEntries = 108000;

/** libebur128 with only the modes this test compares: no true peak, which would cost more than the
    whole bounce, and exact gating (every block kept) rather than its histogram. */
class LoudnessPeer
{
public:
    LoudnessPeer()
        : state (ebur128_init (numChannels, static_cast<unsigned long> (sampleRate),
                               EBUR128_MODE_I | EBUR128_MODE_LRA))
    {
    }

    ~LoudnessPeer() { ebur128_destroy (&state); }

    bool isValid() const noexcept { return state != nullptr; }

    void add (const juce::AudioBuffer<float>& audio)
    {
        const int frames = audio.getNumSamples();
        interleaved.resize (static_cast<size_t> (frames * numChannels));

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* in = audio.getReadPointer (channel);

            for (int i = 0; i < frames; ++i)
                interleaved[static_cast<size_t> (i * numChannels + channel)] = in[i];
        }

        ok = ok && ebur128_add_frames_float (state, interleaved.data(), static_cast<size_t> (frames)) == EBUR128_SUCCESS;
    }

    double integrated() const
    {
        double value = 0.0;
        return ebur128_loudness_global (state, &value) == EBUR128_SUCCESS ? value : std::nan ("");
    }

    double loudnessRange() const
    {
        double value = 0.0;
        return ebur128_loudness_range (state, &value) == EBUR128_SUCCESS ? value : std::nan ("");
    }

    bool addedEverything() const noexcept { return ok; }

private:
    ebur128_state* state;
    std::vector<float> interleaved;
    bool ok = true;
};

/** Whether an entry copied out of the history is the step `step` (1 = the first 100 ms) and holds
    values the engine can have written, not a torn or freed copy. */
bool isStep (const Entry& entry, std::uint64_t step)
{
    const auto inRange = [] (float value) { return std::isfinite (value) && value >= -400.0f && value <= 20.0f; };

    return std::abs (entry.measurementTime - static_cast<double> (step) * 0.1) < 1.0e-6
           && inRange (entry.momentaryLoudness) && inRange (entry.shortTermLoudness)
           && inRange (entry.integratedLoudness);
}

/** measurementTime x 10 as a whole step number, or -1 when it is not one. */
long long stepOf (const Entry& entry)
{
    const double scaled = entry.measurementTime * 10.0;
    const double rounded = std::round (scaled);
    return std::abs (scaled - rounded) < 1.0e-5 ? static_cast<long long> (rounded) : -1;
}

struct ReaderFaults
{
    size_t count = 0;
    std::string first;

    void add (const std::string& what)
    {
        if (count++ == 0)
            first = what;
    }
};
} // namespace

TEST (BounceFasterThanRealTime, ThreeHoursMatchThePeerAndKeepEveryStepWhileTheMessageThreadReads)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    // Read by the audio road on every block, so no timer tick is needed for it to take effect.
    processor->measureTruePeak.store (false);
    processor->prepareToPlay (sampleRate, blockSize);

    auto& history = processor->getLoudnessHistoryData();
    LoudnessPeer peer;
    ASSERT_TRUE (peer.isValid());

    // Three hours of programme, played from a pool of distinct pieces of level-varying noise in a
    // seeded order, so that memory stays small and making the noise costs little. The peer measures
    // the same sequence on its own thread, at the same time as the bounce.
    std::vector<testsignals::Signal> pool;

    for (int piece = 0; piece < poolSize; ++piece)
        pool.push_back (testsignals::levelVaryingPinkNoise (sampleRate, numChannels, pieceSeconds,
                                                            static_cast<std::uint64_t> (piece + 1)));

    // Each piece plays at its own gain, so that the loudness of the gating blocks spreads
    // continuously instead of repeating a few values that sit on a gate.
    struct Play
    {
        int piece;
        float gain;
    };

    std::vector<Play> order (numPieces);
    std::mt19937 shuffle (3);
    std::uniform_real_distribution<float> gainInDecibels (-8.0f, 8.0f);

    for (auto& play : order)
    {
        play.piece = static_cast<int> (shuffle() % poolSize);
        play.gain = juce::Decibels::decibelsToGain (gainInDecibels (shuffle));
    }

    std::thread peerThread ([&]
    {
        juce::AudioBuffer<float> scaled (numChannels, pool.front().getNumSamples());

        for (const auto& play : order)
        {
            const auto& audio = pool[(size_t) play.piece].audio;

            for (int channel = 0; channel < numChannels; ++channel)
                scaled.copyFrom (channel, 0, audio.getReadPointer (channel), audio.getNumSamples(), play.gain);

            peer.add (scaled);
        }
    });

    std::atomic<bool> bounceDone { false };
    double bounceSeconds = 0.0;

    std::thread bounce ([&]
    {
        using Clock = std::chrono::steady_clock;
        const auto started = Clock::now();
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (const auto& play : order)
        {
            const auto& audio = pool[(size_t) play.piece].audio;

            for (int start = 0; start < audio.getNumSamples(); start += blockSize)
            {
                const int length = std::min (blockSize, audio.getNumSamples() - start);
                block.setSize (numChannels, length, false, false, true);

                for (int channel = 0; channel < numChannels; ++channel)
                    block.copyFrom (channel, 0, audio.getReadPointer (channel, start), length, play.gain);

                processor->processBlock (block, midi);
            }
        }

        bounceSeconds = std::chrono::duration<double> (Clock::now() - started).count();
        bounceDone.store (true);
    });

    // The message thread meanwhile: what the history table does, as often as it can, and a growth
    // step now and then.
    ReaderFaults faults;
    std::mt19937_64 random (5);
    size_t reads = 0;
    size_t growthSteps = 0;
    auto lastGrowth = std::chrono::steady_clock::now();

    while (! bounceDone.load())
    {
        const size_t before = history.getNumEntries();

        const auto latest = history.getLatestEntry();
        const auto sorted = history.getSortedEntry (0);
        const auto sortedRow = before > 0 ? static_cast<size_t> (random() % before) : 0;
        const auto sortedAtRow = history.getSortedEntry (sortedRow);

        Entry entry;
        size_t index = 0;

        if (before > 0)
        {
            index = static_cast<size_t> (random() % before);
            entry = history.getEntry (index);
        }

        const size_t after = history.getNumEntries();

        if (after < before)
            faults.add ("entry count fell from " + std::to_string (before) + " to " + std::to_string (after));

        if (before > 0)
        {
            if (! isStep (entry, index + 1))
                faults.add ("getEntry (" + std::to_string (index) + ") has time " + std::to_string (entry.measurementTime));

            // The newest entry at the moment of the read.
            const auto step = stepOf (latest);

            if (step < static_cast<long long> (before) || step > static_cast<long long> (after)
                || ! isStep (latest, static_cast<std::uint64_t> (step)))
                faults.add ("getLatestEntry has time " + std::to_string (latest.measurementTime) + " with "
                            + std::to_string (before) + ".." + std::to_string (after) + " entries");

            // Sorted by time, newest first: row r is step (entries at the sort) - r.
            const auto sortedStep = stepOf (sorted);

            if (sortedStep < static_cast<long long> (before) || sortedStep > static_cast<long long> (after)
                || ! isStep (sorted, static_cast<std::uint64_t> (sortedStep)))
                faults.add ("getSortedEntry (0) has time " + std::to_string (sorted.measurementTime));

            const auto rowStep = stepOf (sortedAtRow);
            const auto sortedSize = rowStep + static_cast<long long> (sortedRow);

            if (rowStep < 1 || sortedSize < static_cast<long long> (before) || sortedSize > static_cast<long long> (after)
                || ! isStep (sortedAtRow, static_cast<std::uint64_t> (rowStep)))
                faults.add ("getSortedEntry (" + std::to_string (sortedRow) + ") has time "
                            + std::to_string (sortedAtRow.measurementTime));
        }

        ++reads;

        // Far less often than hours of entries arrive, so most of the storage is taken by the
        // appending thread.
        if (const auto now = std::chrono::steady_clock::now(); now - lastGrowth > std::chrono::seconds (2))
        {
            history.growStorage();
            ++growthSteps;
            lastGrowth = now;
        }
    }

    bounce.join();
    peerThread.join();

    EXPECT_EQ (faults.count, 0u) << "first: " << faults.first;
    EXPECT_GT (reads, 100u) << "the readers hardly ran while the bounce did";

    std::cout << "[ bounce   ] 3 h in " << bounceSeconds << " s (" << 3.0 * 3600.0 / bounceSeconds
              << " x real time); " << reads << " reader rounds, "
              << growthSteps << " growth steps" << std::endl;

    // The same programme loudness as the peer.
    ASSERT_TRUE (peer.addedEverything());
    const double peerIntegrated = peer.integrated();
    const double peerRange = peer.loudnessRange();
    ASSERT_TRUE (std::isfinite (peerIntegrated));
    std::cout << "[ bounce   ] integrated " << processor->getIntegratedLoudness (false) << " LUFS (peer "
              << peerIntegrated << "), loudness range " << processor->getLoudnessRange() << " LU (peer " << peerRange
              << ")" << std::endl;
    EXPECT_NEAR (processor->getIntegratedLoudness (false), peerIntegrated, 0.1);
    EXPECT_NEAR (processor->getLoudnessRange(), peerRange, 1.0);

    // Every 100 ms step, in order.
    ASSERT_EQ (history.getNumEntries(), expectedEntries);

    size_t misplaced = 0;
    size_t firstMisplaced = 0;

    for (size_t i = 0; i < expectedEntries; ++i)
    {
        if (! isStep (history.getEntry (i), i + 1) && misplaced++ == 0)
            firstMisplaced = i;
    }

    EXPECT_EQ (misplaced, 0u) << "first at index " << firstMisplaced << ", time "
                              << history.getEntry (firstMisplaced).measurementTime;

    // The history's own newest step reads what the processor reports.
    const auto last = history.getLatestEntry();
    EXPECT_NEAR (last.measurementTime, 10800.0, 1.0e-6);
    EXPECT_NEAR (last.integratedLoudness, processor->getIntegratedLoudness (false), 0.05);
}
