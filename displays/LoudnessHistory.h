#pragma once

#include "displays/History.h"
#include "displays/HistoryPaintEntries.h"
#include "displays/HistoryTimeAxis.h"
#include "engine/LoudnessHistoryData.h"

/** One loudness field of the 100 ms history drawn as a line over time, on the shared loudness
    scale, with the adjustment gain added. Base of the zone-coloured, loudness-range and
    true-peak graphs, which reuse its level mapping and entry reading. [message thread] */
class LoudnessHistory : public History, public juce::Value::Listener
{
public:
    /** measurement: 0 momentary, 1 short-term, 2 integrated, 3 loudness-range start, 4 loudness-range
        end, 5 true peak of the 100 ms; any other number draws the momentary loudness. */
    LoudnessHistory (juce::Value& rangeMinimum, juce::Value& rangeMaximum, LoudnessHistoryData& data, int measurement);
    ~LoudnessHistory() override;

    /** Line colour (ARGB hexadecimal text), opaque white until bound. */
    juce::Value& getColourValue() noexcept { return colour; }
    /** Linear factor of the adjustment gain applied since the last reset (0.0 until bound). */
    juce::Value& getGainValue() noexcept { return gain; }

    void valueChanged (juce::Value& value) override;
    /** Recomputes the level mapping from the range Values. */
    virtual void updateScale();

    void paint (juce::Graphics& g) override;

    /** The entry field a measurement number shows. */
    static float fieldOf (const LoudnessHistoryData::Entry& entry, int measurement) noexcept;

    float getScaleFactor() const noexcept { return scaleFactor; }
    float getScaleOffset() const noexcept { return scaleOffset; }

protected:
    /** What a paint starts from: the walk over the window and the gain. */
    struct PaintStart
    {
        int width;
        int height;
        HistoryTimeAxis::Decimation decimation;
        HistoryTimeAxis::StartPoint point;
        float gainDecibels;
    };

    /** Nothing when the history has fewer entries or the window shows nothing. */
    std::optional<PaintStart> startPaint (size_t minimumEntries, HistoryTimeAxis::Start start) const;

    /** Copies the entries of the points a line or band walks from the start while x < width,
        under one hold of the history's lock; valueAt reads them. */
    void copyPaintEntries (const PaintStart& start);

    /** The gain Value in decibels, -100 for a factor of 0 or less. */
    float gainInDecibels() const;
    /** Level shown at point index i (one of the points copied by copyPaintEntries): -400 at and
        before time 0, the newest entry beyond it. */
    float valueAt (int index, float gainDecibels) const;
    /** Pixel row of a level on a graph of the given height. */
    float rowOf (float level, int height) const noexcept;

    juce::Value rangeMinimum;
    juce::Value rangeMaximum;
    juce::Value colour { juce::var ("ffffffff") };
    juce::Value gain { juce::var (0.0) };
    float scaleFactor = 1.0f;
    float scaleOffset = 0.0f;
    float lineThickness = 2.0f;
    LoudnessHistoryData& history;
    int measurement;
    HistoryPaintEntries paintEntries;

private:
    juce::Path path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessHistory)
};
