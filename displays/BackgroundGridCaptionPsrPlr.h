#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** The numbers of the PSR/PLR scale: ten rows on every second of its 18 steps, each the distance
    in dB from the zero line (the same on both sides), with "PSR" below them. Dragging it moves
    the zero line (down: one step per step height of travel) and changes the scale (right: 1 less
    per 10 px, so the bars grow); it writes its Values, which the owner binds to the settings.
    [message thread] */
class BackgroundGridCaptionPsrPlr : public juce::Component, public juce::Value::Listener
{
public:
    BackgroundGridCaptionPsrPlr();
    ~BackgroundGridCaptionPsrPlr() override;

    /** The free pixels above the first and below the last number row (0 until set); no repaint. */
    void setMargins (int topMargin, int bottomMargin);

    /** The zero line's step (0 .. 18, 9 at first). */
    juce::Value& getZeroPositionValue() noexcept { return zeroPosition; }

    /** Twenty times the dB per step (1 .. 200, 60 at first). */
    juce::Value& getScaleValue() noexcept { return scale; }

    /** The text colour as an ARGB string (opaque white until bound). */
    juce::Value& getColourValue() noexcept { return colour; }

    struct ScaleSetting
    {
        int zeroPosition = 9, scale = 60;
        bool operator== (const ScaleSetting& other) const noexcept
        {
            return zeroPosition == other.zeroPosition && scale == other.scale;
        }
    };

    /** The setting after a drag of (dx, dy) pixels (right and down positive) that started on
        `start`, over a caption with `usableHeight` pixels between its margins: zero position
        within 0 .. 18, scale within 1 .. 200. Nothing when the caption has no usable height. */
    static std::optional<ScaleSetting> draggedSetting (ScaleSetting start, double usableHeight, int dx, int dy);

    /** The ten numbers from top to bottom and the label, as painted. */
    static juce::StringArray captionTexts (int zeroPosition, int scale);

    /** The areas its texts cover now (component coordinates): the written number rows and the
        unit. */
    std::vector<juce::Rectangle<int>> getTextAreas() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void valueChanged (juce::Value& changed) override;

private:
    int topMargin = 0, bottomMargin = 0;
    juce::Value zeroPosition { juce::var (9) }, scale { juce::var (60) };
    ScaleSetting dragStart;
    juce::Value colour { juce::Colours::white.toString() };
    static constexpr int numberOfRows = 10;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundGridCaptionPsrPlr)
};
