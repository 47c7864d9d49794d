#pragma once

#include "displays/LoudnessHistory.h"

#include <array>

/** The short-term or integrated loudness line coloured by where it lies against a target and its
    two tolerances; the line is cut where it crosses a zone boundary. [message thread] */
class LoudnessHistoryMulticolour : public LoudnessHistory
{
public:
    /** Zones from the top: at or above target + upper tolerance, up to the target, down to target +
        lower tolerance, below. */
    enum Zone
    {
        overZone = 0,
        upperToleranceZone = 1,
        lowerToleranceZone = 2,
        lowZone = 3
    };

    /** Pixel rows of the three zone boundaries (rows grow downwards). */
    struct ZoneRows
    {
        float upperLimit = 50000.0f;
        float target = 50000.0f;
        float lowerLimit = 50000.0f;
    };

    /** One cut of the line at a zone boundary: the crossing point and the zone the line enters. */
    struct Cut
    {
        double x = 0.0;
        float row = 0.0f;
        int zone = overZone;
    };

    struct Cuts
    {
        std::array<Cut, 3> cut;
        int count = 0;
    };

    LoudnessHistoryMulticolour (juce::Value& rangeMinimum, juce::Value& rangeMaximum, LoudnessHistoryData& data,
                                int measurement);
    ~LoudnessHistoryMulticolour() override;

    juce::Value& getTargetValue() noexcept { return target; }
    juce::Value& getUpperToleranceValue() noexcept { return upperTolerance; }
    juce::Value& getLowerToleranceValue() noexcept { return lowerTolerance; }
    juce::Value& getOverColourValue() noexcept { return overColour; }
    juce::Value& getUpperToleranceColourValue() noexcept { return upperToleranceColour; }
    juce::Value& getLowerToleranceColourValue() noexcept { return lowerToleranceColour; }
    juce::Value& getLowColourValue() noexcept { return lowColour; }

    void updateScale() override;
    void valueChanged (juce::Value& value) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    const ZoneRows& getZoneRows() const noexcept { return rows; }

    /** The zone of a row; a row exactly on a boundary belongs to the zone above it. */
    static int zoneOf (float y, const ZoneRows& rows) noexcept;

    /** Where a line from (px, py), drawn in pathZone, is cut on its way to (x, y) in pointZone:
        one cut per boundary crossed, in order, each with the zone the line enters. */
    static Cuts cutsBetween (double px, float py, int pathZone, double x, float y, int pointZone,
                             const ZoneRows& rows) noexcept;

    /** Boundary rows for a scale, a target and its tolerances on a graph of the given height. */
    static ZoneRows rowsFor (float scaleFactor, float scaleOffset, float target, float upperTolerance,
                             float lowerTolerance, int height) noexcept;

private:
    juce::Colour colourOfZone (int zone) const;

    juce::Value target;
    juce::Value upperTolerance;
    juce::Value lowerTolerance;
    juce::Value overColour { juce::var ("ffffffff") };
    juce::Value upperToleranceColour { juce::var ("ffffffff") };
    juce::Value lowerToleranceColour { juce::var ("ffffffff") };
    juce::Value lowColour { juce::var ("ffffffff") };
    ZoneRows rows;
    juce::Path path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessHistoryMulticolour)
};
