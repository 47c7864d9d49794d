#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the adjustment section's gain fader: a wide, flat cap with a centre line on a thin
    shaded track. Owned by the adjustment section and set on the fader only. [message thread] */
class MoveAwayForFineAdjustmentLookAndFeel : public juce::LookAndFeel_V3
{
public:
    MoveAwayForFineAdjustmentLookAndFeel() = default;
    ~MoveAwayForFineAdjustmentLookAndFeel() override;

    /** Fills the slider with its background colour, then draws track and thumb; the bar styles
        show the background fill only. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** A track at most 7 px thick, shaded across its width. */
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;

    /** The fader cap for vertical sliders; JUCE's V2 thumb for any other style. */
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;

    /** Half the cap height plus 4 px for vertical sliders (22 for 100 px, 14 for 50 px wide);
        JUCE's radius otherwise. */
    int getSliderThumbRadius (juce::Slider&) override;

    /** Cap width for a vertical fader of this width: 92 % of it, at most 80 px. */
    static float capWidth (int sliderWidth) noexcept;
    /** Cap height: 45 % of its width. */
    static constexpr float capHeightProportion = 0.45f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoveAwayForFineAdjustmentLookAndFeel)
};
