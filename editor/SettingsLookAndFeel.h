#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the settings panel: thin slider tracks, round thumbs, pointer-shaped thumbs for the
    two-value range slider, and flat-topped tabs. It sets no colours of its own. Owned by the
    settings panel. [message thread] */
class SettingsLookAndFeel : public juce::LookAndFeel_V3
{
public:
    SettingsLookAndFeel() = default;
    ~SettingsLookAndFeel() override;

    /** A 2 px track along the slider. */
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;

    /** Round thumbs for the one-value linear styles; a bar between two pointers for the two- and
        three-value horizontal styles; JUCE's V2 thumb otherwise. */
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;

    /** Selected tabs plain, the others shaded; the text as JUCE's V3 tabs place it. */
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    /** Nothing behind the tabs. */
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    /** A filled circle of the given diameter with a black outline inside it and a faint shadow. */
    void drawRoundThumb (juce::Graphics&, float x, float y, float diameter, juce::Colour colour,
                         float outlineThickness);

    /** A house-shaped pointer in the square (x, y, size, size), pointing up for direction 0 and
        turned by a quarter clockwise per step; nothing when size <= outlineThickness. */
    void drawPointer (juce::Graphics&, float x, float y, float size, juce::Colour colour, float outlineThickness,
                      int direction);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsLookAndFeel)
};
