#pragma once

#include "displays/History.h"
#include "engine/LoudnessHistoryData.h"

#include <optional>
#include <vector>

/** The vertical time grid behind the history graphs with a time caption under each line: the
    measurement time, or the host's bars, beats and ticks, or the host's seconds. Lines stay at
    least about 132 px apart on whole multiples of a step that suits the zoom. [message thread] */
class BackgroundVerticalLinesAndCaption : public History, public juce::Value::Listener
{
public:
    explicit BackgroundVerticalLinesAndCaption (LoudnessHistoryData& data);
    ~BackgroundVerticalLinesAndCaption() override;

    /** 1 measurement duration, 2 host bars, beats and ticks, anything else host seconds. */
    juce::Value& getTimeCaptionModeValue() noexcept { return timeCaptionMode; }
    juce::Value& getLinesColourValue() noexcept { return linesColour; }
    juce::Value& getCaptionsColourValue() noexcept { return captionsColour; }

    /** The standalone program has no host time: the captions always show the measurement time,
        and the grid shows even before the first entry. */
    void setStandalone (bool isStandalone);

    /** Areas (own coordinates) that lie over the captions: one that would stand under them is
        not written. */
    void setCaptionObstacles (std::vector<juce::Rectangle<int>> areas);

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void valueChanged (juce::Value& value) override;

    /** Height of the caption strip below the graph area. */
    static constexpr int captionStripHeight = 32;
    static constexpr float fontHeight = 16.0f;
    static constexpr int captionWidth = 110;

    /** The step (s) the line spacing is a multiple of, by visible range. */
    static int baseStepFor (float visibleRange) noexcept;
    /** Whole seconds between lines: the smallest multiple of the base step above the time that
        132 px cover. */
    static int lineSpacingFor (float visibleRange, int width) noexcept;
    /** The first line time at or after a negative offset, at or before a positive one. */
    static int firstLineTimeFor (float timeOffset, int lineSpacing) noexcept;

    struct Caption
    {
        juce::String text;
        bool dimmed = false;
    };

    /** A time caption that wants to stand centred under its line at x. */
    struct CaptionRequest
    {
        double x = 0.0;
        int textWidth = 0;
    };

    /** Where the captions go in a view `width` wide (x and width only): each is its text's width
        (at most captionWidth) centred under its line. One that would reach past the left edge or
        closer than captionGap to the right edge (where the scale's caption stands) is moved
        inside, so it still covers its line; one that still does not fit, or that would come
        closer than captionGap to the caption before it, is left out (nothing). */
    static std::vector<std::optional<juce::Range<int>>> placeCaptions (const std::vector<CaptionRequest>& requests,
                                                                       int width);

    /** Least free space between two captions, and between a caption and the right edge. */
    static constexpr int captionGap = 6;

    /** The areas the captions written now cover (component coordinates). */
    std::vector<juce::Rectangle<int>> getCaptionAreas();

    /** The caption of the line at t whole seconds. */
    static Caption captionFor (int mode, int t, const LoudnessHistoryData& data);
    /** The same, from the host position of the entry at t (hostPositionFor). */
    static Caption captionFor (int mode, int t, const LoudnessHistoryData::HostPosition& position);
    /** The host position a caption at t shows: that of the entry at t, limited to the history.
        [with the history's lock held: readWindow] */
    static LoudnessHistoryData::HostPosition hostPositionFor (int t, const LoudnessHistoryData::Window& window);

private:
    struct Line
    {
        double x;
        int t;
        LoudnessHistoryData::HostPosition position;
    };

    struct WrittenCaption
    {
        Caption caption;
        juce::Rectangle<int> area;
    };

    int captionMode() const { return standalone ? 1 : static_cast<int> (timeCaptionMode.getValue()); }
    /** The lines of the current window into paintLines; false when nothing is drawn. */
    bool collectLines();
    /** The captions of paintLines with the areas they are written into. */
    std::vector<WrittenCaption> writtenCaptions() const;

    LoudnessHistoryData& history;
    /** The lines of one paint; their host positions are read under one hold of the lock. */
    std::vector<Line> paintLines;
    juce::Value timeCaptionMode { juce::var (1) };
    juce::Value linesColour { juce::var ("ffffffff") };
    juce::Value captionsColour { juce::var ("ffffffff") };
    bool standalone = false;
    std::vector<juce::Rectangle<int>> obstacles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundVerticalLinesAndCaption)
};
