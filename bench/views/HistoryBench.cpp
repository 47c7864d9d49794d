// Paint cost of the history group with all six time graphs, for measurements of one minute, one
// hour and seven days at the narrowest and the widest zoom. The cost should follow the pixels,
// not the length of the measurement: target 7 days / 1 minute at most 1.5 at the same zoom.

#include "ViewBench.h"

#include "displays/LoudnessHistory.h"
#include "displays/LoudnessHistoryGroup.h"
#include "displays/LoudnessHistoryMulticolour.h"
#include "displays/LoudnessRangeHistory.h"
#include "displays/PsrHistory.h"
#include "displays/TruePeakHistory.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace
{
// The history area of the default editor (1075 x 455): 600 px wide, a 160 px graph area and the
// caption strip below it.
constexpr int groupWidth = 600;
constexpr int groupHeight = 205;
constexpr int graphHeight = 160;

struct Measurement
{
    std::atomic<float> gainFactor { 1.0f };
    std::atomic<int> timeCaptionMode { 1 };
    std::atomic<bool> measureTruePeak { true };
    LoudnessHistoryData history { &gainFactor, &timeCaptionMode, &measureTruePeak };

    explicit Measurement (size_t steps)
    {
        history.setPsrMeasurementMethod (2);

        for (size_t i = 0; i < steps; ++i)
        {
            // A slowly moving programme with a true-peak over every 37 s (times in double, so that
            // the signal looks alike at the end of seven days and at the start).
            const double t = static_cast<double> (i) * 0.1;
            const auto shortTerm = static_cast<float> (-23.0 + 6.0 * std::sin (t * 0.05));
            const float truePeak = (i % 370 == 0) ? 0.5f : shortTerm + 10.0f;
            history.addEntry (shortTerm + static_cast<float> (3.0 * std::sin (t * 0.7)), shortTerm, -23.0f, -30.0f,
                              -18.0f);
            history.setPeaks (truePeak, truePeak, truePeak - 0.5f, truePeak, truePeak);
        }

        history.setMeasurementDuration (static_cast<float> (steps) * 0.1f);
    }
};

struct Editor
{
    std::atomic<bool> autoScroll { false };
    std::atomic<bool> offlineAnalysisRunning { false };
    std::atomic<float> timeOffset { -14400.0f };
    juce::Value minimum { juce::var (-41) };
    juce::Value maximum { juce::var (-14) };
    juce::Value threshold { juce::var (-1.0) };
    juce::Array<juce::Value> psrColours;
    LoudnessHistoryGroup group;
    TruePeakHistory truePeak;
    PsrHistory psr;
    LoudnessRangeHistory range;
    LoudnessHistory momentary;
    LoudnessHistoryMulticolour shortTerm;
    LoudnessHistoryMulticolour integrated;

    Editor (LoudnessHistoryData& history, int visibleRange)
        : group (history, autoScroll, offlineAnalysisRunning, timeOffset),
          truePeak (minimum, maximum, threshold, history),
          psr (history),
          range (minimum, maximum, history),
          momentary (minimum, maximum, history, 0),
          shortTerm (minimum, maximum, history, 1),
          integrated (minimum, maximum, history, 2)
    {
        for (int i = 0; i < 43; ++i)
            psrColours.add (juce::Value (juce::var (juce::Colour::fromHSV (i / 43.0f, 0.7f, 0.9f, 1.0f).toString())));

        psr.setColourValues (psrColours);
        psr.getZeroPositionValue() = 9;
        psr.getScaleValue() = 60;
        psr.getReferenceValue() = 9.0;

        for (auto* graph :
             std::initializer_list<juce::Component*> { &truePeak, &psr, &range, &momentary, &shortTerm, &integrated })
            group.getClipper().addAndMakeVisible (graph);

        for (auto* graph :
             { static_cast<LoudnessHistory*> (&truePeak), static_cast<LoudnessHistory*> (&range), &momentary,
               static_cast<LoudnessHistory*> (&shortTerm), static_cast<LoudnessHistory*> (&integrated) })
            graph->getGainValue() = 1.0;

        // The processor's first targets: -23 LUFS, short-term +-5 LU, integrated +-0.5 LU.
        for (auto* graph : { &shortTerm, &integrated })
            graph->getTargetValue() = -23.0;

        shortTerm.getUpperToleranceValue() = 5.0;
        shortTerm.getLowerToleranceValue() = -5.0;
        integrated.getUpperToleranceValue() = 0.5;
        integrated.getLowerToleranceValue() = -0.5;

        group.setMousePositionInfoVisible (true);
        group.setLayout (graphHeight, groupWidth, graphHeight + 10, 10, 0, 0, groupWidth, groupHeight);
        group.getTimeRangeValue() = visibleRange;
        group.getTimeRangeValue().getValueSource().sendChangeMessage (true);
        group.buttonClicked (&group.getArrowButton()); // show the newest data
    }
};

double microsecondsPerPaint (LoudnessHistoryData& history, int visibleRange)
{
    Editor editor (history, visibleRange);
    juce::Image image (juce::Image::ARGB, groupWidth, groupHeight, true);

    return ViewBench::microsecondsPerCall (
        [&]
        {
        juce::Graphics g (image);
        editor.group.paintEntireComponent (g, false);
    });
}

void paintHistoryGroup()
{
    const struct
    {
        const char* name;
        size_t steps;
    } lengths[] = { { "1 minute", 600 },
                    { "1 hour", 36000 },
                    { "4 hours", 144000 },
                    { "7 days", LoudnessHistoryData::maximumEntries } };

    std::map<size_t, std::map<int, double>> microseconds;

    {
        // The first paints of the process load fonts and glyphs; keep that out of the figures.
        Measurement warmUp (600);
        microsecondsPerPaint (warmUp.history, 4);
    }

    for (const auto& length : lengths)
    {
        Measurement measurement (length.steps);

        for (const int visibleRange : { 4, 14400 })
        {
            const double us = microsecondsPerPaint (measurement.history, visibleRange);
            std::printf ("  %-9s zoom %5d s: %9.1f us per paint\n", length.name, visibleRange, us);
            microseconds[length.steps][visibleRange] = us;
        }
    }

    const auto& sevenDays = microseconds[LoudnessHistoryData::maximumEntries];

    for (const int visibleRange : { 4, 14400 })
        std::printf ("  ratio 7 days / 1 minute at zoom %5d s: %.2f (target at most 1.5)\n", visibleRange,
                     sevenDays.at (visibleRange) / microseconds[600].at (visibleRange));

    // At the widest zoom one minute fills 2.5 of 600 columns; four hours fill the window as seven
    // days do, which shows whether the cost follows the length of the measurement.
    std::printf ("  ratio 7 days / 4 hours at zoom 14400 s (both fill the window): %.2f\n",
                 sevenDays.at (14400) / microseconds[144000].at (14400));
}
} // namespace

ORVELON_VIEW_BENCH ("history group: six graphs, grid and read-out at the default editor size", paintHistoryGroup);
