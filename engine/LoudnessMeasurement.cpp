/*
 * Measures the loudness of a stream of audio blocks. process() cuts each block into chunks,
 * measureChunk() filters and squares them and adds them up in 10 ms bins, and each full bin makes
 * completeBin() renew the momentary and short-term values from a ring of bins per channel. Every
 * binsPerUpdate bins, the same windows feed two histograms, from which the integrated loudness and
 * the loudness range are gated, and the history gets an entry if one is set. prepare() sizes all
 * per-channel storage and must have run for a channel layout before it is processed. Results are
 * published through atomics, and channel weights arrive through a small mailbox, so process()
 * takes no lock for either.
 */
#include "engine/LoudnessMeasurement.h"

#include "engine/FiniteSamples.h"
#include "engine/LoudnessHistoryData.h"
#include "engine/MeasurementTiming.h"

#include <cmath>
#include <thread>

namespace
{
constexpr int ringLength = 300;     // 3 s of 10 ms bins
// The momentary window is read from the same ring, so it must not be longer than ringLength.
constexpr int momentaryLength = 40; // 400 ms
constexpr double absoluteGate = -70.0;
// Quieter blocks get no histogram entry at all. Those between this and the absolute gate are
// entered, but add nothing to the power sums behind the relative gates.
constexpr double lowestCountedLoudness = -130.0;

/** Sum of floats in double. Four running sums keep the additions independent, so the loop is
    not bound by the latency of one chain of additions. */
double sumOf (const float* values, int count) noexcept
{
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    int i = 0;

    for (; i + 3 < count; i += 4)
    {
        a += static_cast<double> (values[i]);
        b += static_cast<double> (values[i + 1]);
        c += static_cast<double> (values[i + 2]);
        d += static_cast<double> (values[i + 3]);
    }

    for (; i < count; ++i)
        a += static_cast<double> (values[i]);

    return (a + b) + (c + d);
}

/** Power of each histogram key (loudness x 10): 10^((key / 10 + 0.691) / 10). Built when the
    library loads, so the first measurement of a process neither allocates nor waits for it. */
constexpr int lowestTableKey = -1300;
constexpr int highestTableKey = 3000;

const auto keyPowers = []
{
    std::array<double, (size_t) (highestTableKey - lowestTableKey + 1)> powers {};

    // Key -700, for example, stands for -70.0 and gives 10^(-6.9309), about 1.17e-7.
    for (int k = lowestTableKey; k <= highestTableKey; ++k)
        powers[(size_t) (k - lowestTableKey)] = std::pow (10.0, (k * 0.1 + 0.691) * 0.1);

    return powers;
}();

double powerOfKey (int key) noexcept
{
    // A key outside the table reads the nearest end instead of memory beyond the array.
    return keyPowers[(size_t) (juce::jlimit (lowestTableKey, highestTableKey, key) - lowestTableKey)];
}
} // namespace

//==============================================================================
void LoudnessMeasurement::BlockHistogram::clear() noexcept
{
    counts.fill (0);
    // A largest key below the lowest one marks the histogram as empty: the loop in firstKeyFrom
    // then has nothing to visit.
    largestKey = lowestKey - 1;
}

void LoudnessMeasurement::BlockHistogram::add (int key) noexcept
{
    // Keys out of range are counted in the outermost bins, which is why nearestKey may return one
    // step beyond either end.
    key = juce::jlimit (lowestKey, highestKey, key);
    ++counts[(size_t) (key - lowestKey)];
    largestKey = juce::jmax (largestKey, key);
}

int LoudnessMeasurement::BlockHistogram::firstKeyFrom (int key) const noexcept
{
    // The search stops at the largest key in use, not at the end of the array. If nothing is
    // found, the result lies above every valid key, so a caller's loop up to the largest key does
    // not run.
    for (key = juce::jmax (key, lowestKey); key <= largestKey; ++key)
        if (countAt (key) > 0)
            return key;

    return highestKey + 1;
}

//==============================================================================
double LoudnessMeasurement::defaultChannelWeight (int index) noexcept
{
    constexpr double firstSix[] = { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0 };
    // The two surrounds weigh more, and the LFE at index 5 has weight 0 and so adds nothing to any
    // weighted sum. Every index outside the first six counts fully.
    return index >= 0 && index < 6 ? firstSix[index] : 1.0;
}

juce::String LoudnessMeasurement::defaultChannelName (int index)
{
    static const char* const firstSix[] = { "Left", "Right", "Centre", "Left surround", "Right surround", "LFE" };
    // Numbers are shown from one, so index 6 reads "Channel 7".
    return index >= 0 && index < 6 ? juce::String (firstSix[index]) : "Channel " + juce::String (index + 1);
}

juce::StringArray LoudnessMeasurement::defaultChannelNames()
{
    juce::StringArray names;

    for (int index = 0; index < 6; ++index)
        names.add (defaultChannelName (index));

    return names;
}

double LoudnessMeasurement::weightInForce (const double* requested, size_t count, int index) noexcept
{
    // Positions the caller did not give keep their default, so no channel silently drops out.
    return index >= 0 && static_cast<size_t> (index) < count ? requested[static_cast<size_t> (index)]
                                                             : defaultChannelWeight (index);
}

std::vector<double> LoudnessMeasurement::weightsInForce (const std::vector<double>& requested, int numChannels)
{
    std::vector<double> weights;

    // Two requested weights for three channels yield those two and the default 1.0 for the third.
    for (int channel = 0; channel < numChannels; ++channel)
        weights.push_back (weightInForce (requested.data(), requested.size(), channel));

    return weights;
}

LoudnessMeasurement::LoudnessMeasurement()
    : workBuffer (2, 2048),
      preFilter (SecondOrderIIRFilter::makeKWeightingPreFilter()),
      rlbFilter (SecondOrderIIRFilter::makeKWeightingRlbFilter())
{
    // prepare() leaves the histograms alone, so they are emptied here before first use.
    integratedHistogram.clear();
    rangeHistogram.clear();
    prepare (2, 512, 44100.0);
}

LoudnessMeasurement::~LoudnessMeasurement() = default;

// Resizes vectors that process() reads and may allocate, so the two must not run at the same time.
// The weights requested earlier survive and are applied to the new channel count.
void LoudnessMeasurement::prepare (int numberOfChannels, int blockSize, double sampleRate)
{
    const auto channels = juce::jmax (0, numberOfChannels);
    const auto size = (size_t) channels;

    // At least one sample long even for a block size of 0: process() advances by this length and
    // would otherwise never get to the end of a block.
    workBuffer.setSize (juce::jmax (1, channels), juce::jmax (1, blockSize));
    preFilter.prepareToPlay (channels, sampleRate);
    rlbFilter.prepareToPlay (channels, sampleRate);
    ungatedSquareSums.assign (size, 0.0);

    ringBins = ringLength;
    samplesPerBin = MeasurementTiming::samplesPerBin (sampleRate);
    ringSamples = ringBins * samplesPerBin;
    binsPerUpdate = MeasurementTiming::binsPerUpdate;
    momentaryBins = momentaryLength;
    momentarySamples = momentaryBins * samplesPerBin;
    writeIndex = 0;
    samplesInBin = 0;
    // Counts from 1, not 0: completeBin() updates when it finds the counter equal to
    // binsPerUpdate. With 10 bins per update, nine bins raise it to 10 and the tenth triggers the
    // update.
    binsSinceUpdate = 1;
    filledBins = 0;

    binRing.assign (size, std::vector<double> ((size_t) ringBins, 0.0));
    ringRunningSums.assign (size, std::vector<double> ((size_t) ringBins, 0.0));
    firstStaleSum = 0;
    shortTermMeanSquares.assign (size, 0.0);
    momentaryMeanSquares.assign (size, 0.0);
    channelWeights.assign (size, 0.0);
    // Returns without touching channelWeights when no new weights are waiting, so the zeros
    // assigned above still have to be filled by the explicit call that follows.
    applyPendingWeights();
    fillChannelWeights();
    clearChannelMomentaryLoudness (channels);
}

// Hands weights to the processing thread without a lock. The caller claims the mailbox by moving
// it to writing, copies, then marks it ready; applyPendingWeights() moves it through reading back
// to idle. Only the side that made the last claim may touch pendingWeights.
void LoudnessMeasurement::setChannelWeights (const std::vector<double>& weights)
{
    for (;;)
    {
        auto expected = static_cast<int> (idle);

        if (weightsMailbox.compare_exchange_strong (expected, writing, std::memory_order_acquire))
            break;

        // Weights that were posted but not yet collected may be overwritten: only the latest
        // request matters.
        expected = ready;

        if (weightsMailbox.compare_exchange_strong (expected, writing, std::memory_order_acquire))
            break;

        // The processing thread is copying the previous weights out; that takes a moment.
        std::this_thread::yield();
    }

    // Weights beyond the fixed array are dropped. The count travels with them, so that channels
    // without a weight fall back to their default.
    pendingWeightCount = juce::jmin ((int) weights.size(), maximumWeightedChannels);
    std::copy (weights.begin(), weights.begin() + pendingWeightCount, pendingWeights.begin());
    // Pairs with the acquire in applyPendingWeights(): a thread that sees ready also sees the
    // weights and the count written before it.
    weightsMailbox.store (ready, std::memory_order_release);
}

void LoudnessMeasurement::applyPendingWeights() noexcept
{
    auto expected = static_cast<int> (ready);

    // The plain load spares each block an atomic exchange when nothing is waiting. If a writer
    // reclaims the mailbox in between, the exchange fails and the old weights stay in force until
    // a later call; the processing thread never waits.
    if (weightsMailbox.load (std::memory_order_relaxed) != ready
        || ! weightsMailbox.compare_exchange_strong (expected, reading, std::memory_order_acquire))
        return;

    requestedWeights = pendingWeights;
    requestedWeightCount = pendingWeightCount;
    weightsMailbox.store (idle, std::memory_order_release);
    fillChannelWeights();
}

void LoudnessMeasurement::fillChannelWeights() noexcept
{
    for (size_t c = 0; c < channelWeights.size(); ++c)
    {
        // A negative count is treated as none. Converted to size_t as it is, it would become huge
        // and let every index pass the range check.
        const auto weight = weightInForce (
            requestedWeights.data(), static_cast<size_t> (std::max (0, requestedWeightCount)), static_cast<int> (c));
        // A weight that is no finite number would make every sum of the measurement one.
        channelWeights[c] = std::isfinite (weight) ? weight : 0.0;
    }
}

//==============================================================================
void LoudnessMeasurement::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    applyPendingWeights();

    const auto numSamples = buffer.getNumSamples();

    // Settled for the whole incoming block before any chunk is measured, because
    // updateLoudnessRange() reads the flag while the chunks are being processed.
    if (freezeLraOnSilence.load (std::memory_order_relaxed))
    {
        float largest = 0.0f;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            largest = juce::jmax (largest, FiniteSamples::largestMagnitude (buffer.getReadPointer (c), numSamples));

        // The threshold is a magnitude of about -240 dB relative to full scale. One channel that
        // reaches it is enough to make the block count as sound.
        silent = largest < 1.0e-12f;
    }

    // Blocks longer than the work buffer are measured in pieces, so the copy never reallocates.
    const auto capacity = workBuffer.getNumSamples();

    for (int start = 0; start < numSamples; start += capacity)
        measureChunk (buffer, start, juce::jmin (capacity, numSamples - start));
}

void LoudnessMeasurement::measureChunk (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    // The smallest count wins: surplus channels of the buffer are ignored, and prepared channels
    // that the buffer lacks are left out of the sums.
    measuredChannels = juce::jmin (buffer.getNumChannels(), getNumChannels(), (int) channelWeights.size());

    // With an empty bin length the loop below would take 0 samples per pass and never end.
    if (measuredChannels <= 0 || samplesPerBin <= 0)
        return;

    // The K-weighting reads the block where it is and writes into the work buffer, so the block
    // needs no copy of its own.
    auto* const* squares = workBuffer.getArrayOfWritePointers();
    // start applies to the input only. The filtered samples are read from index 0 of the work
    // buffer, whichever chunk this is.
    SecondOrderIIRFilter::processCascade (preFilter, rlbFilter, buffer.getArrayOfReadPointers(), start, squares,
                                          measuredChannels, numSamples);

    for (int c = 0; c < measuredChannels; ++c)
        juce::FloatVectorOperations::multiply (squares[c], squares[c], numSamples);

    ungatedSampleCount += (juce::uint64) numSamples;

    // Walk the block through the 10 ms bins; a bin that fills up completes the windows.
    for (int position = 0;;)
    {
        const auto space = samplesPerBin - samplesInBin;
        const auto remaining = numSamples - position;
        // Strictly greater, so a bin that is filled exactly is completed now and not in the next
        // block; one more pass then takes 0 samples and leaves. With 441 samples per bin and a
        // chunk of 512 starting on an empty bin, the first pass takes 441 and completes it, and
        // the second leaves 71 in the next.
        const auto lastPass = space > remaining;
        const auto take = lastPass ? remaining : space;

        for (int c = 0; c < measuredChannels; ++c)
        {
            const auto sum = sumOf (squares[c] + position, take);
            // Added, not assigned, since a bin can be filled over several chunks. It must
            // therefore be zero when it becomes the current one, which completeBin(), prepare()
            // and reset() see to.
            binRing[(size_t) c][(size_t) writeIndex] += sum;
            ungatedSquareSums[(size_t) c] += sum;
        }

        samplesInBin += take;

        if (lastPass)
            break;

        position += take;
        completeBin();
    }
}

// Yields a power, not a loudness; the conversion is left to the callers because gating adds up
// powers.
double LoudnessMeasurement::weightedSum (const std::vector<double>& meanSquares) const noexcept
{
    double power = 0.0;

    for (int c = 0; c < measuredChannels; ++c)
        power += channelWeights[(size_t) c] * meanSquares[(size_t) c];

    return power;
}

// Renews both window means for Count neighbouring channels, all of which must lie below
// measuredChannels. Only running sums from firstStaleSum on are recomputed: when bin 250 has just
// been filled, the sum stored for bin 249 is still right and 50 additions replace 300.
template <int Count>
void LoudnessMeasurement::sumWindows (int firstChannel) noexcept
{
    const double* rings[Count];
    double* runningSums[Count];
    double total[Count];
    double recent[Count];

    for (int k = 0; k < Count; ++k)
    {
        rings[k] = binRing[(size_t) (firstChannel + k)].data();
        runningSums[k] = ringRunningSums[(size_t) (firstChannel + k)].data();
        // Picks up the chain just before the first changed bin, or starts at zero when no running
        // sum can be relied on.
        total[k] = firstStaleSum > 0 ? runningSums[k][firstStaleSum - 1] : 0.0;
        recent[k] = 0.0;
    }

    // Each channel's sum is one chain of additions in bin order, as if summed from bin 0; the
    // channels' chains run side by side.
    for (int i = firstStaleSum; i < ringBins; ++i)
    {
        for (int k = 0; k < Count; ++k)
        {
            total[k] += rings[k][i];
            runningSums[k][i] = total[k];
        }
    }

    // The 40 bins ending at the one just completed, newest first.
    for (int i = 0, bin = writeIndex; i < momentaryBins; ++i, bin = (bin == 0 ? ringBins : bin) - 1)
        for (int k = 0; k < Count; ++k)
            recent[k] += rings[k][bin];

    for (int k = 0; k < Count; ++k)
    {
        // The divisor is the full window even while the ring is still filling, so bins not yet
        // measured count as silence. After 100 of 300 bins, a steady signal reads a third of its
        // power, about 4.8 dB too low; this is why the gated statistics wait for filledBins.
        shortTermMeanSquares[(size_t) (firstChannel + k)] = total[k] / ringSamples;
        momentaryMeanSquares[(size_t) (firstChannel + k)] = recent[k] / momentarySamples;
    }
}

void LoudnessMeasurement::completeBin() noexcept
{
    // Each sum is one chain of additions, bin after bin; up to four channels at a time let the
    // processor run their chains side by side (each channel's sum keeps its order, and so its
    // rounding). Channels that were not summed last time have no running sums to build on.
    if (measuredChannels != summedChannels)
    {
        firstStaleSum = 0;
        summedChannels = measuredChannels;
    }

    // Groups of four come first, which leaves three channels at most: seven channels are summed as
    // 4 + 2 + 1.
    int group = 0;

    for (; group + 3 < measuredChannels; group += 4)
        sumWindows<4> (group);

    if (group + 1 < measuredChannels)
    {
        sumWindows<2> (group);
        group += 2;
    }

    if (group < measuredChannels)
        sumWindows<1> (group);

    const auto shortTerm = (float) MeasurementTiming::powerToFlooredLoudness (weightedSum (shortTermMeanSquares));
    shortTermLoudness.store (shortTerm, std::memory_order_relaxed);

    if (shortTerm > maximumShortTermLoudness.load (std::memory_order_relaxed))
        maximumShortTermLoudness.store (shortTerm, std::memory_order_relaxed);

    const auto momentary = (float) MeasurementTiming::powerToFlooredLoudness (weightedSum (momentaryMeanSquares));
    momentaryLoudness.store (momentary, std::memory_order_relaxed);
    publishChannelMomentaryLoudness();

    if (momentary > maximumMomentaryLoudness.load (std::memory_order_relaxed))
        maximumMomentaryLoudness.store (momentary, std::memory_order_relaxed);

    // Raised before the statistics run, so the update on the 40th bin already sees a whole
    // momentary window. It stops at the ring length, as more than a full ring makes no difference.
    filledBins = juce::jmin (filledBins + 1, ringBins);

    if (binsSinceUpdate != binsPerUpdate)
    {
        ++binsSinceUpdate;
    }
    else
    {
        binsSinceUpdate = 1;
        updateCount.fetch_add (1, std::memory_order_relaxed);
        updateGatedStatistics();
    }

    // Moves on only after the sums, because sumWindows() takes writeIndex as the newest bin and
    // walks back from it.
    writeIndex = (writeIndex + 1) % ringBins;

    // The bin about to be reused is the oldest in the ring. Clearing it drops it from the 3 s
    // window and lets measureChunk() add to it from zero.
    for (int c = 0; c < measuredChannels; ++c)
        binRing[(size_t) c][(size_t) writeIndex] = 0.0;

    // The bin that fills next is the only one to change before the next sums.
    firstStaleSum = writeIndex;

    samplesInBin = 0;
}

//==============================================================================
int LoudnessMeasurement::nearestKey (double loudnessTimesTen) noexcept
{
    // Limited before the conversion, which is undefined for values beyond int (and for NaN).
    if (! (loudnessTimesTen > BlockHistogram::lowestKey - 1))
        return BlockHistogram::lowestKey - 1;

    if (! (loudnessTimesTen < BlockHistogram::highestKey + 1))
        return BlockHistogram::highestKey + 1;

    // The cast cuts off the fraction, so half a step is added away from zero first: -234.6 becomes
    // -235.1 and then -235, while -234.4 becomes -234.9 and then -234.
    return loudnessTimesTen > 0.0 ? (int) (loudnessTimesTen + 0.5) : (int) (loudnessTimesTen - 0.5);
}

// Gives the histogram key at which gated counting starts. The fraction is cut off rather than
// rounded, so for a negative gate the first bin centre is not below it: -33.47 gives -334, and the
// bin at -33.5 stays out.
int LoudnessMeasurement::gateKey (double gateLoudness) noexcept
{
    const auto timesTen = gateLoudness * 10.0;

    if (! (timesTen > BlockHistogram::lowestKey - 1))
        return BlockHistogram::lowestKey - 1;

    if (! (timesTen < BlockHistogram::highestKey + 1))
        return BlockHistogram::highestKey + 1;

    return (int) timesTen;
}

void LoudnessMeasurement::updateGatedStatistics() noexcept
{
    // A window that still reaches back before the ring was cleared holds silence that was never
    // measured: such blocks are shown, but not counted into the gated statistics.
    updateIntegratedLoudness (weightedSum (momentaryMeanSquares), filledBins >= momentaryBins);
    updateLoudnessRange (weightedSum (shortTermMeanSquares), filledBins >= ringBins);

    // Comes last, so that the entry carries the statistics this update has just stored.
    if (history != nullptr)
        history->addEntry (getMomentaryLoudness(),
                           getShortTermLoudness(),
                           getIntegratedLoudness(),
                           getLoudnessRangeStart(),
                           getLoudnessRangeEnd());
}

// Gates in two stages. The exact powers of blocks above the absolute gate set the relative gate,
// and the histogram then supplies the mean of the blocks above that. Since the relative gate moves
// with every such block, earlier blocks have to be judged again each time; the histogram allows
// this without keeping them one by one.
void LoudnessMeasurement::updateIntegratedLoudness (double blockPower, bool wholeBlock) noexcept
{
    const auto blockLoudness = MeasurementTiming::powerToLoudness (blockPower);

    if (wholeBlock && blockLoudness > absoluteGate)
    {
        ++gatedBlockCount;
        gatedPowerSum += blockPower;
        // The 10.691 combines the loudness offset of 0.691 with a gate 10 LU below the mean. A
        // mean power of 0.01 gives -20 - 10.691 = -30.691; the result is never lower than the
        // absolute gate.
        relativeGate = juce::jmax (10.0 * std::log10 (gatedPowerSum / gatedBlockCount) - 10.691, absoluteGate);
    }

    if (wholeBlock && blockLoudness > lowestCountedLoudness)
        integratedHistogram.add (nearestKey (blockLoudness * 10.0));

    // The gate and the histogram are updated before this branch, so the gated result has its full
    // past to draw on when the setting changes back. The ungated value is the weighted mean square
    // of the samples measured, with no gate applied.
    if (! gatedMeasurement.load (std::memory_order_relaxed))
    {
        if (ungatedSampleCount > 0)
            integratedLoudness.store ((float) MeasurementTiming::powerToLoudness (
                                          weightedSum (ungatedSquareSums) / (double) ungatedSampleCount),
                                      std::memory_order_relaxed);
        return;
    }

    // Without a bin above the gate nothing is stored, and the value published before stays.
    if (integratedHistogram.isEmpty() || ! (integratedHistogram.getLargestKey() * 0.1 > relativeGate))
        return;

    // The mean power of the gated blocks, each taken at its 0.1 LU bin centre.
    juce::int64 count = 0;
    double energy = 0.0;

    for (int key = integratedHistogram.firstKeyFrom (gateKey (relativeGate));
         key <= integratedHistogram.getLargestKey();
         ++key)
    {
        if (const auto blocks = integratedHistogram.countAt (key); blocks > 0)
        {
            count += blocks;
            // Powers are averaged, not loudness values: two blocks at key -230 and one at -200
            // give a mean power of about 0.0078, or -21.76, where averaging the loudness would
            // give -22.
            energy += blocks * powerOfKey (key);
        }
    }

    integratedLoudness.store (count > 0 ? (float) MeasurementTiming::powerToLoudness (energy / (double) count) : noValue,
                              std::memory_order_relaxed);
}

// Follows the same scheme as the integrated loudness, but on the 3 s windows and with its own
// histogram and sums. The result is the distance between two percentiles of the gated blocks
// instead of their mean.
void LoudnessMeasurement::updateLoudnessRange (double blockPower, bool wholeBlock) noexcept
{
    const auto blockLoudness = MeasurementTiming::powerToLoudness (blockPower);

    if (wholeBlock && blockLoudness > absoluteGate)
    {
        ++rangeBlockCount;
        rangePowerSum += blockPower;
        // Here the gate lies 20 LU below the mean, plus the same 0.691 offset, so quiet passages
        // still widen the range.
        rangeRelativeGate = juce::jmax (10.0 * std::log10 (rangePowerSum / rangeBlockCount) - 20.691, absoluteGate);
    }

    if (wholeBlock && blockLoudness > lowestCountedLoudness)
        rangeHistogram.add (nearestKey (blockLoudness * 10.0));

    if (rangeHistogram.isEmpty() || ! (rangeHistogram.getLargestKey() * 0.1 > rangeRelativeGate))
        return;

    // The check above guarantees a filled bin at or above the gate, so firstKey is at most
    // largestKey and both walks below begin on a counted bin.
    const auto firstKey = rangeHistogram.firstKeyFrom (gateKey (rangeRelativeGate));
    const auto largestKey = rangeHistogram.getLargestKey();
    juce::int64 total = 0;

    for (int key = firstKey; key <= largestKey; ++key)
        total += rangeHistogram.countAt (key);

    // 10 % point from below, 95 % point from above.
    auto lowerKey = firstKey;
    juce::int64 running = rangeHistogram.countAt (lowerKey);

    // With 100 blocks in all, 4 at key -250 and 8 at -240, the count goes from 4 to 12, passes 10
    // and stops at -240, so the range starts at -24.0.
    while (0.1 * (double) total > (double) running && lowerKey < largestKey)
        running += rangeHistogram.countAt (++lowerKey);

    auto upperKey = largestKey;
    running = rangeHistogram.countAt (upperKey);

    // The same walk downwards from the loudest bin, until 5 % is reached: with 100 blocks, 3 at
    // key -180 and 4 at -185, it stops at -185. The limit at firstKey keeps it within the gated
    // bins.
    while (0.05 * (double) total > (double) running && upperKey > firstKey)
        running += rangeHistogram.countAt (--upperKey);

    // Only publishing is held back. The histogram has already counted this block, so the range may
    // jump once sound returns.
    if (freezeLraOnSilence.load (std::memory_order_relaxed) && silent)
        return;

    loudnessRangeStart.store ((float) lowerKey * 0.1f, std::memory_order_relaxed);
    loudnessRangeEnd.store ((float) upperKey * 0.1f, std::memory_order_relaxed);
}

//==============================================================================
void LoudnessMeasurement::publishChannelMomentaryLoudness() noexcept
{
    // Channels beyond the published maximum still count in the overall loudness; they just have no
    // value of their own to read.
    const auto count = juce::jmin ((int) momentaryMeanSquares.size(), maximumPublishedChannels);

    for (int c = 0; c < count; ++c)
    {
        // The weight is included, so each value is the channel's share of the total and a channel
        // of weight 0 shows as silent.
        const auto power = channelWeights[(size_t) c] * momentaryMeanSquares[(size_t) c];
        channelMomentaryLoudness[(size_t) c].store ((float) MeasurementTiming::powerToFlooredLoudness (power),
                                                    std::memory_order_relaxed);
    }
}

void LoudnessMeasurement::clearChannelMomentaryLoudness (int channels) noexcept
{
    // Clears every slot, not just those in use, so that a channel which no longer exists leaves no
    // old reading behind.
    for (auto& value : channelMomentaryLoudness)
        value.store (noValue, std::memory_order_relaxed);

    publishedChannels.store (juce::jlimit (0, maximumPublishedChannels, channels), std::memory_order_relaxed);
}

float LoudnessMeasurement::getMomentaryLoudnessOfChannel (int channel) const noexcept
{
    return channel >= 0 && channel < maximumPublishedChannels
               ? channelMomentaryLoudness[(size_t) channel].load (std::memory_order_relaxed)
               : noValue;
}

// Starts a new measurement with the current layout: sizes, bin length and channel weights stay,
// and the vectors are refilled in place without being resized.
void LoudnessMeasurement::reset() noexcept
{
    preFilter.reset();
    rlbFilter.reset();
    std::fill (ungatedSquareSums.begin(), ungatedSquareSums.end(), 0.0);
    ungatedSampleCount = 0;

    for (auto& ring : binRing)
        std::fill (ring.begin(), ring.end(), 0.0);

    // The bins were just zeroed, so every stored running sum is out of date.
    firstStaleSum = 0;

    writeIndex = 0;
    samplesInBin = 0;
    filledBins = 0;
    std::fill (shortTermMeanSquares.begin(), shortTermMeanSquares.end(), 0.0);
    std::fill (momentaryMeanSquares.begin(), momentaryMeanSquares.end(), 0.0);
    updateCount.store (0, std::memory_order_relaxed);
    clearChannelMomentaryLoudness (getNumChannels());
    binsSinceUpdate = 1;

    gatedBlockCount = 0;
    gatedPowerSum = 0.0;
    // Back to the lowest value a relative gate can take, as there are no blocks yet to derive one
    // from.
    relativeGate = absoluteGate;
    rangeBlockCount = 0;
    rangePowerSum = 0.0;
    rangeRelativeGate = absoluteGate;
    integratedHistogram.clear();
    rangeHistogram.clear();

    for (auto* value : { &integratedLoudness, &loudnessRangeStart, &loudnessRangeEnd, &shortTermLoudness,
                         &maximumShortTermLoudness, &momentaryLoudness, &maximumMomentaryLoudness })
        value->store (noValue, std::memory_order_relaxed);

    if (history != nullptr)
        history->reset();
}
