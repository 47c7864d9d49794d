#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The two-value slider of the visible loudness range. Besides moving either thumb, the user can
    grab the band between them and slide the whole range; the two values never become equal (the
    range stays at least one unit wide). [message thread] */
class LoudnessBarRangeSlider : public juce::Slider
{
public:
    /** A default slider of style TwoValueHorizontal; the owner sets range and interval and binds
        the minimum and maximum values. */
    LoudnessBarRangeSlider();
    ~LoudnessBarRangeSlider() override;

    /** Grabs the band when pressed strictly between the thumbs, clear of both; otherwise the
        slider's own thumb handling. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** Slides both values by the horizontal drag while the band is grabbed. */
    void mouseDrag (const juce::MouseEvent& e) override;
    /** Pulls equal values one unit apart: the maximum up, or the minimum down at the top. */
    void valueChanged() override;

    /** True while the current drag moves the whole range. */
    bool isDraggingRange() const noexcept { return draggingRange; }

private:
    bool draggingRange = false;
    float minThumbX = 0.0f;
    float maxThumbX = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessBarRangeSlider)
};
