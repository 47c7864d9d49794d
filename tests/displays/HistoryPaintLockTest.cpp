/*
 * Paints six kinds of graph at three time windows over one shared history, and checks for each
 * pairing that the paint raises the history's count of reader lock holds by exactly one and leaves
 * visible pixels. A table of factories supplies the graphs, so one loop can build, size, paint and
 * measure them all through their common base. Each pairing gets a new component, so no state kept
 * inside a graph carries over from an earlier paint.
 */
#include "displays/BackgroundVerticalLinesAndCaption.h"
#include "displays/LoudnessHistory.h"
#include "displays/LoudnessHistoryMulticolour.h"
#include "displays/LoudnessRangeHistory.h"
#include "displays/PsrHistory.h"
#include "displays/TruePeakHistory.h"
#include "tests/displays/HistoryViewTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The audio thread takes the history's storage lock for every peak update: a graph copies what it
// draws under one hold of that lock per paint, never one hold per plotted point.

namespace
{
using namespace HistoryViewTest;

struct Graph
{
    const char* name;
    // The lambdas stored here capture the test's local Values by reference, so they must not be
    // called after the test body ends.
    std::function<std::unique_ptr<History> (LoudnessHistoryData&)> make;
};

struct Window
{
    const char* name;
    float offset;
    float range;
};
} // namespace

TEST (HistoryPaintLock, EveryGraphReadsTheHistoryOnceAPaint)
{
    TestHistory history;
    history.timeCaptionMode = 2; // the grid's captions read host positions

    // At 100 ms a step this is 600 s, enough to fill the longest window. Every 50th step peaks at
    // 1.0, above the -1.0 threshold.
    for (int i = 0; i < 6000; ++i)
        history.add (-20.0f + static_cast<float> (i % 7), -23.0f, -23.0f, -30.0f, -20.0f, i % 50 == 0 ? 1.0f : -20.0f);

    juce::Value minimum (juce::var (-41)), maximum (juce::var (-14)), overThreshold (juce::var (-1.0));
    juce::Array<juce::Value> psrColours;

    for (int i = 0; i < 43; ++i)
        psrColours.add (juce::Value (juce::var ("ff00ff00")));

    const Graph graphs[] = {
        { "momentary line", [&] (LoudnessHistoryData& d) { return std::make_unique<LoudnessHistory> (minimum, maximum, d, 0); } },
        { "zoned line", [&] (LoudnessHistoryData& d) { return std::make_unique<LoudnessHistoryMulticolour> (minimum, maximum, d, 1); } },
        { "range band", [&] (LoudnessHistoryData& d) { return std::make_unique<LoudnessRangeHistory> (minimum, maximum, d); } },
        { "true-peak marks", [&] (LoudnessHistoryData& d) { return std::make_unique<TruePeakHistory> (minimum, maximum, overThreshold, d); } },
        { "PSR band",
          [&] (LoudnessHistoryData& d)
          {
              auto graph = std::make_unique<PsrHistory> (d);
              graph->getZeroPositionValue() = 9;
              graph->getScaleValue() = 60;
              graph->setColourValues (psrColours);
              return graph;
          } },
        { "time grid",
          [&] (LoudnessHistoryData& d)
          {
              auto grid = std::make_unique<BackgroundVerticalLinesAndCaption> (d);
              grid->getTimeCaptionModeValue() = 2;
              return grid;
          } },
    };

    // Decimated (many entries a pixel), single steps, and wide steps.
    const Window windows[] = { { "ten minutes", 0.0f, 600.0f },
                               { "ten seconds", 300.0f, 10.0f },
                               { "four seconds", 590.0f, 4.0f } };

    for (const auto& graph : graphs)
    {
        for (const auto& window : windows)
        {
            SCOPED_TRACE (std::string (graph.name) + ", " + window.name);
            auto component = graph.make (history.data);
            // At 400 px the windows give 6000 / 400 = 15 entries a pixel, then 4 px and 10 px an
            // entry.
            component->setSize (400, 180);
            component->setTimeRange (window.offset, window.range);

            if (auto* line = dynamic_cast<LoudnessHistory*> (component.get()))
                line->getGainValue() = 1.0;

            // The count runs on across all pairings, so only the difference matters; reading it
            // here leaves out holds taken during setup.
            const auto before = history.data.getReaderLockHolds();
            const auto image = paintToImage (*component);
            EXPECT_EQ (history.data.getReaderLockHolds() - before, 1u);
            // Without this, a graph that took the lock once but drew nothing would pass.
            EXPECT_FALSE (isBlank (image));
        }
    }
}
