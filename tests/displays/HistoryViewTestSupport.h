#pragma once

#include "engine/LoudnessHistoryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace HistoryViewTest
{
/** A history with its own settings, filled step by step with known values. */
struct TestHistory
{
    std::atomic<float> gainFactor { 1.0f };
    std::atomic<int> timeCaptionMode { 1 };
    std::atomic<bool> measureTruePeak { true };
    LoudnessHistoryData data { &gainFactor, &timeCaptionMode, &measureTruePeak };

    TestHistory() { data.setPsrMeasurementMethod (2); }

    /** One 100 ms step: loudness values, the true peak of the step and (through a decaying sample
        peak of shortTerm + psr) the PSR. */
    void add (float momentary, float shortTerm = -23.0f, float integrated = -23.0f, float lraStart = -30.0f,
              float lraEnd = -20.0f, float truePeak = -20.0f, float psr = 8.0f)
    {
        data.addEntry (momentary, shortTerm, integrated, lraStart, lraEnd);
        data.setPeaks (truePeak, truePeak, truePeak, shortTerm + psr, shortTerm + psr);
    }

    void addConstant (int steps, float level)
    {
        for (int i = 0; i < steps; ++i)
            add (level, level, level);
    }
};

/** Paints a component (and its children) into a transparent image of its size. */
inline juce::Image paintToImage (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

inline bool isColour (juce::Colour pixel, juce::Colour expected, int tolerance = 8)
{
    return std::abs (pixel.getRed() - expected.getRed()) <= tolerance
           && std::abs (pixel.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (pixel.getBlue() - expected.getBlue()) <= tolerance
           && std::abs (pixel.getAlpha() - expected.getAlpha()) <= tolerance;
}

/** Rows of a column whose pixel is (nearly) the colour. */
inline std::vector<int> rowsWithColour (const juce::Image& image, int x, juce::Colour colour)
{
    std::vector<int> rows;

    for (int y = 0; y < image.getHeight(); ++y)
        if (isColour (image.getPixelAt (x, y), colour))
            rows.push_back (y);

    return rows;
}

/** Columns of a row whose pixel is (nearly) the colour. */
inline std::vector<int> columnsWithColour (const juce::Image& image, int y, juce::Colour colour)
{
    std::vector<int> columns;

    for (int x = 0; x < image.getWidth(); ++x)
        if (isColour (image.getPixelAt (x, y), colour))
            columns.push_back (x);

    return columns;
}

/** True when nothing at all was drawn. */
inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}
} // namespace HistoryViewTest

namespace HistoryViewTest
{
/** A mouse event on a component at (x, y), dragged from (downX, downY). */
inline juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y, float downX, float downY)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &component, &component, now, { downX, downY }, now, 1, x != downX || y != downY);
}

/** Delivers a Value's pending change to its listeners at once. */
inline void notifyNow (juce::Value& value)
{
    value.getValueSource().sendChangeMessage (true);
}
} // namespace HistoryViewTest
