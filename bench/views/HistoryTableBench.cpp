// The history table's sort order and the report writer, beside the targets:
// - the table's cost per second of measurement while sorted by short-term loudness (10 new steps
//   inserted into the sort order, each followed by a tick of the table's timer, plus one refresh
//   that re-reads and paints the visible cells), with 1 hour, 24 hours and 7 days of history;
//   target at most 1 % of a core at 7 days; then the history's sort order alone (10 insertions
//   and one read of 30 rows x 9 cells per second);
// - for comparison, one insertion into the plain sorted array the order used to be;
// - writing the report of one hour of history (seconds and MB/s).

#include "ViewBench.h"

#include "displays/ListViewer.h"
#include "engine/LoudnessHistoryData.h"
#include "offline/ReportFormat.h"
#include "processor/ProcessorFactory.h"
#include "processor/TessaroAudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr size_t stepsPerHour = 36000;
constexpr int visibleRows = 30;
constexpr int visibleColumns = 9;

// Keeps the reads from being optimised away.
volatile double sink = 0.0;

/** Steps with a short-term loudness around -23 LUFS in 0.01 dB steps (many equal keys). */
struct StepSource
{
    std::mt19937 random { 7 };
    std::normal_distribution<float> loudness { -23.0f, 4.0f };

    void add (LoudnessHistoryData& history, size_t steps)
    {
        for (size_t s = 0; s < steps; ++s)
        {
            const float shortTerm = std::round (loudness (random) * 100.0f) / 100.0f;
            history.addEntry (shortTerm + 1.5f, shortTerm, -23.0f, -30.0f, -20.0f);
            history.setPeaks (shortTerm + 8.0f, -1.0f, shortTerm + 7.5f, shortTerm + 9.0f, shortTerm + 9.5f);
        }
    }
};

struct FilledHistory
{
    std::atomic<float> gain { 1.0f };
    std::atomic<int> captionMode { 1 };
    std::atomic<bool> truePeak { true };
    LoudnessHistoryData history { &gain, &captionMode, &truePeak };
    StepSource source;

    void add (size_t steps) { source.add (history, steps); }
};

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

void sortOrderCost (size_t hours)
{
    FilledHistory filled;
    filled.add (hours * stepsPerHour);
    const auto steps = filled.history.getNumEntries();

    auto start = Clock::now();
    filled.history.setSortOrder (toColumnId (MeasurementId::shortTermLoudness), false); // sorts from scratch
    filled.history.getSortedEntry (0);
    const double firstSort = secondsSince (start);

    // Simulated seconds of measurement, each: ten steps, each taken into the order by the
    // table's 10 Hz timer, and one refresh of every visible cell.
    constexpr int seconds = 1000;
    double checksum = 0.0;
    start = Clock::now();

    for (int second = 0; second < seconds; ++second)
    {
        for (int tick = 0; tick < 10; ++tick)
        {
            filled.add (1);
            checksum += filled.history.getSortedEntry (0).shortTermLoudness;
        }

        for (int row = 0; row < visibleRows; ++row)
            for (int column = 0; column < visibleColumns; ++column)
                checksum += filled.history.getSortedEntry (static_cast<size_t> (row)).momentaryLoudness;
    }

    const double perSecond = secondsSince (start) / seconds;
    const bool met = hours < 168 || perSecond <= 0.01;

    std::printf ("  %4zu h (%7zu steps): first sort %7.3f s; per second of measurement %8.1f us = %6.4f %% of a core"
                 "  (target at 7 days: <= 1 %%)%s\n",
                 hours, steps, firstSort, perSecond * 1.0e6, perSecond * 100.0,
                 hours == 168 ? (met ? "  met" : "  MISSED") : "");
    sink = checksum;
}

void sortedArrayInsertion (size_t items)
{
    // What each new step cost while the order was one sorted array.
    struct Item
    {
        double key;
        juce::uint64 position;
    };

    std::vector<Item> array (items);
    std::mt19937 random (3);
    std::normal_distribution<double> key (-23.0, 4.0);

    for (size_t i = 0; i < items; ++i)
        array[i] = { key (random), i };

    std::sort (array.begin(), array.end(), [] (const Item& a, const Item& b) { return a.key < b.key; });
    array.reserve (items + 100);

    constexpr int insertions = 50;
    const auto start = Clock::now();

    for (int i = 0; i < insertions; ++i)
    {
        const Item item { key (random), items + static_cast<size_t> (i) };
        array.insert (std::upper_bound (array.begin(), array.end(), item,
                                        [] (const Item& a, const Item& b) { return a.key < b.key; }),
                      item);
    }

    const double perInsertion = secondsSince (start) / insertions;
    std::printf ("  sorted array of %zu items (the former order): %.2f ms per insertion = %.2f %% of a core at 10 per second\n",
                 items, perInsertion * 1.0e3, perInsertion * 10.0 * 100.0);
}

/** The whole table over a processor's history: each simulated second ten steps, each followed by
    a tick of the table's timer (which takes the new row in), and one refresh that re-reads and
    paints the visible cells. */
void tableCost (size_t hours)
{
    auto processor = std::unique_ptr<TessaroAudioProcessor> (
        static_cast<TessaroAudioProcessor*> (createOrvelonProcessor (2, juce::AudioChannelSet::stereo())));
    auto& history = processor->getLoudnessHistoryData();
    StepSource source;
    source.add (history, hours * stepsPerHour);

    ListViewer::Settings settings;
    settings.sortColumnId = toColumnId (MeasurementId::shortTermLoudness);
    settings.sortForward = false;

    for (size_t i = 0; i < 10; ++i)
    {
        settings.visibility[i] = processor->listViewerColumnVisibility[i];
        settings.width[i] = processor->listViewerColumnWidth[i];
        settings.order[i] = processor->listViewerColumnOrder[i];
    }

    settings.timeCaptionMode = 1;
    settings.backgroundColour = "ff000000";

    ListViewer viewer (*processor, settings);
    viewer.setSize (1075, 300);
    viewer.setVisible (true);
    juce::Image image (juce::Image::ARGB, viewer.getWidth(), viewer.getHeight(), true);

    const auto refresh = [&]
    {
        viewer.updateContent();
        juce::Graphics g (image);
        viewer.paintEntireComponent (g, true);
    };

    refresh(); // the first sort

    constexpr int seconds = 100;
    const auto start = Clock::now();

    for (int second = 0; second < seconds; ++second)
    {
        for (int tick = 0; tick < 10; ++tick)
        {
            source.add (history, 1);
            viewer.timerCallback();
        }

        refresh();
    }

    const double perSecond = secondsSince (start) / seconds;
    std::printf ("  %4zu h, table 1075 x 300 px sorted by short-term: per second of measurement %8.1f us = %6.4f %% of a core%s\n",
                 hours, perSecond * 1.0e6, perSecond * 100.0,
                 hours == 168 ? (perSecond <= 0.01 ? "  (target <= 1 %: met)" : "  (target <= 1 %: MISSED)") : "");
}

void historySortOrder()
{
    // The processor reads and writes the program-wide settings file in the home folder; the
    // benchmark uses a home of its own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvelon-bench-home", "");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    for (const size_t hours : { size_t { 1 }, size_t { 24 }, size_t { 168 } })
        tableCost (hours);

    home.deleteRecursively();

    for (const size_t hours : { size_t { 1 }, size_t { 24 }, size_t { 168 } })
        sortOrderCost (hours);

    sortedArrayInsertion (168 * stepsPerHour);
}

void reportOfOneHour()
{
    FilledHistory filled;
    filled.add (stepsPerHour);

    ReportFormat::Layout layout;
    layout.header.numChannels = 2;
    layout.header.channelWeights = { 1.0, 1.0 };
    layout.columns = ReportFormat::columnsToWrite ({ true, true, true, true, true, true, true, false, true, true },
                                                   { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });

    const auto file = juce::File::createTempFile (".csv");
    double best = 1.0e9;
    juce::int64 bytes = 0;

    for (int run = 0; run < 3; ++run)
    {
        const auto start = Clock::now();
        {
            juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
            {
                juce::FileOutputStream out (temporary.getFile());
                ReportFormat::write (out, layout, filled.history, [] (double) { return true; });
            }
            temporary.overwriteTargetFileWithTemporary();
        }
        best = std::min (best, secondsSince (start));
        bytes = file.getSize();
    }

    file.deleteFile();
    std::printf ("  report of 1 hour (%zu rows, %.1f MB): %.3f s, %.1f MB/s (best of 3)\n", filled.history.getNumEntries(),
                 static_cast<double> (bytes) / 1.0e6, best, static_cast<double> (bytes) / 1.0e6 / best);
}
} // namespace

ORVELON_VIEW_BENCH ("history table sort order", historySortOrder);
ORVELON_VIEW_BENCH ("report writer", reportOfOneHour);
