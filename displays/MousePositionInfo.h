#pragma once

#include "displays/History.h"
#include "engine/LoudnessHistoryData.h"

#include <functional>

/** Read-out over the time graphs: a vertical line at the pointer's time and a box in the lower
    right corner with the seven values of the history at that time, while the pointer is over a
    part of the graphs that is not covered. Where something covers that corner (the settings
    drawer, a button) the box opens beside the pointer, or in one column, wherever it shows
    whole. A close button hides it (with
    a short shrinking animation); while hidden an "i" button brings it back. [message thread] */
class MousePositionInfo : public History, public juce::Value::Listener, private juce::Timer
{
public:
    explicit MousePositionInfo (LoudnessHistoryData& data);
    ~MousePositionInfo() override;

    void setFontHeight (int newFontHeight);
    /** How far the vertical line reaches down from the top: the height of the graph area. */
    void setLineLength (int newLineLength) noexcept { lineLength = newLineLength; }

    /** Shown (bool), true until bound. */
    juce::Value& getShowValue() noexcept { return show; }
    juce::Value& getColourValue() noexcept { return colour; }
    /** 1 measurement duration, 2 host bars, beats and ticks, 3 host seconds. */
    juce::Value& getTimeCaptionModeValue() noexcept { return timeCaptionMode; }

    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    /** Paints for the pointer where it is now. */
    void paint (juce::Graphics& g) override;
    /** Paints as if the pointer were at this position (relative to the component). */
    void paintForPointer (juce::Graphics& g, juce::Point<int> pointer);
    /** True where the point (relative to the component) lies in it and shows it: no other
        component lies over it there, neither a sibling of the graphs (the settings drawer, a
        button) nor another window (a menu, the floating settings). The read-out follows the
        pointer only there. */
    bool isVisibleAt (juce::Point<int> point);
    void valueChanged (juce::Value& value) override;

    /** The seven values under the pointer, as the box writes them. */
    struct Texts
    {
        juce::String integrated, shortTerm, momentary, time, truePeak, loudnessRange, psr;
    };

    /** Where the box goes and how its lines stand. */
    struct BoxPlace
    {
        juce::Rectangle<int> box;
        /** Two columns of four and three lines; else one column of seven. */
        bool twoColumns = true;
    };

    /** The first of the box's places that lies wholly in `bounds` and that `visible` accepts: the
        lower right corner, then right of the pointer's line, then left of it, each 10 pixels from
        the bottom edge, first at the size of two columns and then of one. The corner at two
        columns when none does (the box is partly covered then, as it would be anyway). */
    static BoxPlace placeBox (juce::Rectangle<int> bounds, juce::Point<int> pointer, juce::Point<int> twoColumnSize,
                              juce::Point<int> oneColumnSize,
                              const std::function<bool (juce::Rectangle<int>)>& visible);

    /** True where every part of the area (relative to the component) shows, as isVisibleAt tells
        for each point of a grid finer than any button. */
    bool isAreaVisible (juce::Rectangle<int> area);

    /** Texts for time t on a window of secondsPerPixel, in a time caption mode. */
    static Texts textsAt (const LoudnessHistoryData& data, float t, float secondsPerPixel, int mode);

    /** The overshooting ease of the hide and show animation: 1 at 0, 1.2 at 0.4, 0 at 1. */
    static float ease (float x) noexcept;

    /** Corner region the animated box can cover, for the animation's repaints. */
    juce::Rectangle<int> getAnimationArea() const noexcept;
    /** Where the box was last drawn. */
    juce::Rectangle<int> getBoxArea() const noexcept { return box; }
    juce::Rectangle<float> getCloseButtonArea() const noexcept { return closeButton; }
    juce::Rectangle<float> getInfoButtonArea() const noexcept { return infoButton; }
    bool isAnimating() const noexcept { return animating; }

    static constexpr float animationSeconds = 0.3f;

private:
    void timerCallback() override;
    int margin() const noexcept { return static_cast<int> (fontHeight * 0.4); }
    int boxWidth() const noexcept { return textWidth + 2 * margin(); }
    int boxHeight() const noexcept { return 4 * fontHeight + 2 * margin(); }
    void paintBox (juce::Graphics& g, juce::Rectangle<int> area) const;
    void paintRoundButton (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintReadout (juce::Graphics& g, juce::Point<int> pointer);
    bool isShown() const { return static_cast<bool> (show.getValue()); }

    LoudnessHistoryData& history;
    int fontHeight = 20;
    int lineLength = 40;
    juce::Rectangle<int> box;
    juce::Value show { juce::var (true) };
    juce::Rectangle<float> closeButton;
    juce::Rectangle<float> infoButton;
    bool drawn = false;
    juce::Value colour { juce::var ("ffffffff") };
    juce::Value timeCaptionMode { juce::var (1) };
    int widestTimeText = 0;
    int textWidth = 0;
    bool animating = false;
    juce::int64 animationStart = juce::Time::currentTimeMillis();
    float animationTime = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MousePositionInfo)
};
