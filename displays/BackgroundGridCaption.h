#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** The numbers of the loudness scale, from the range maximum at the top row to the minimum at the
    bottom row (ten rows between the margins), with the unit "LUFS" below them, or "LU" while a
    relative scale offset is set (the numbers are then relative to it). Dragging it moves the
    scale (down raises both ends one LU per LU-height of travel) and stretches it (right raises
    the minimum one LU per 12 px); it writes the range Values, which the owner binds to the
    settings.  [message thread] */
class BackgroundGridCaption : public juce::Component, public juce::Value::Listener
{
public:
    /** Margins are the free pixels above the first and below the last number row. The range
        (whole LUFS) and the relative scale offset (whole LU, 0 = absolute) are referred to the
        arguments. */
    BackgroundGridCaption (int topMargin, int bottomMargin, juce::Value& rangeMinimum, juce::Value& rangeMaximum,
                           juce::Value& relativeScaleOffset);
    ~BackgroundGridCaption() override;

    /** The text colour as an ARGB string (opaque white until bound). */
    juce::Value& getColourValue() noexcept { return colour; }

    struct Range
    {
        int minimum = 0, maximum = 0;
        bool operator== (const Range& other) const noexcept
        {
            return minimum == other.minimum && maximum == other.maximum;
        }
    };

    /** The range after a drag of (dx, dy) pixels (right and down positive) that started on
        `start`, over a caption with `usableHeight` pixels between its margins: within -200 .. 200,
        at least 1 LU wide. Nothing when the caption has no usable height. */
    static std::optional<Range> draggedRange (Range start, double usableHeight, int dx, int dy);

    /** The ten numbers from top to bottom and the unit, as painted. */
    static juce::StringArray captionTexts (double rangeMinimum, double rangeMaximum, int relativeScaleOffset);

    /** The areas its texts cover now (component coordinates): the written number rows and the
        unit. */
    std::vector<juce::Rectangle<int>> getTextAreas() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void valueChanged (juce::Value& changed) override;

private:
    int usableHeight() const noexcept { return getHeight() - topMargin - bottomMargin; }

    const int topMargin, bottomMargin;
    juce::Value rangeMinimum, rangeMaximum;
    Range dragStart;
    juce::Value relativeScaleOffset;
    juce::Value colour { juce::Colours::white.toString() };
    static constexpr int numberOfRows = 10;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundGridCaption)
};
