#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The latest PSR as a band reaching equally far above and below the zero line of the PSR/PLR
    scale (18 equal steps over the height; zero line at step `zero position` from the top; `scale`
    is twenty times the dB per step). Its colour is picked from a list by the PSR's whole dB.
    Draws nothing above 99 dB (the "no value" marker 10000), with no colours, or with a scale that
    is not above 0.  [message thread] */
class PsrBar : public juce::Component, public juce::Value::Listener
{
public:
    PsrBar();
    ~PsrBar() override;

    /** The PSR in dB (0 at first). */
    juce::Value& getPsrValue() noexcept { return psr; }

    /** The zero line's step, 0 .. 18 from the top (9 at first). */
    juce::Value& getZeroPositionValue() noexcept { return zeroPosition; }

    /** Twenty times the dB per step, 1 .. 200 (60 at first). */
    juce::Value& getScaleValue() noexcept { return scale; }

    /** Uses copies of the given Values (sharing their sources) as the colour list: element i
        colours a PSR from i dB up to below i + 1 dB, the last one every PSR above. */
    void setColourValues (const juce::Array<juce::Value>& colourValues);

    void paint (juce::Graphics& g) override;
    void valueChanged (juce::Value& changed) override;

private:
    void stopListeningToColours();

    juce::Value psr { juce::var (0) };
    juce::Value zeroPosition { juce::var (9) };
    juce::Value scale { juce::var (60) };
    juce::Array<juce::Value> colours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PsrBar)
};
