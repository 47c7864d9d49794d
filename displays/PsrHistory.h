#pragma once

#include "displays/History.h"
#include "displays/HistoryPaintEntries.h"
#include "engine/LoudnessHistoryData.h"

/** The PSR over time as a band about the zero line of the PSR/PLR scale, coloured by its value,
    with an optional pair of reference lines. [message thread] */
class PsrHistory : public History, public juce::Value::Listener
{
public:
    explicit PsrHistory (LoudnessHistoryData& data);
    ~PsrHistory() override;

    /** Row 0..18 of the zero line from the top. */
    juce::Value& getZeroPositionValue() noexcept { return zeroPosition; }
    /** Twenty times the dB per row. */
    juce::Value& getScaleValue() noexcept { return scale; }
    /** dB; -0.1 (anything up to -0.01) draws no reference lines. */
    juce::Value& getReferenceValue() noexcept { return reference; }
    juce::Value& getReferenceColourValue() noexcept { return referenceColour; }

    /** One colour per whole dB of PSR; the copies share the sources of the given Values. */
    void setColourValues (const juce::Array<juce::Value>& colours);

    void valueChanged (juce::Value& value) override;
    void paint (juce::Graphics& g) override;

    /** Index of the colour of a PSR in a list of `count` colours; -1 (transparent) above 99 dB,
        which also hides the no-PSR marker. */
    static int colourIndexFor (float psr, int count) noexcept;

    /** Top and bottom of the band of a PSR as shares of the height, limited to the graph. */
    static juce::Range<float> bandFor (float psr, float zeroShare, float rowScale) noexcept;

    /** The zero line's share of the height for a zero row. */
    static float zeroShareFor (int zeroRow) noexcept;

private:
    float psrAt (int index) const;

    LoudnessHistoryData& history;
    HistoryPaintEntries paintEntries;
    juce::Value zeroPosition;
    juce::Value scale;
    juce::Value reference;
    juce::Array<juce::Value> colourValues;
    juce::Value referenceColour { juce::var ("ffffffff") };
    juce::Array<juce::Point<float>> upper;
    juce::Array<juce::Point<float>> lower;
    juce::Path polygon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PsrHistory)
};
