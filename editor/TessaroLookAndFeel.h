#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's default look-and-feel: JUCE's V3 look with its own progress bars, resizer bars
    and help call-outs. One instance is shared by every open editor of the process. [message thread] */
class TessaroLookAndFeel : public juce::LookAndFeel_V3
{
public:
    TessaroLookAndFeel() = default;
    ~TessaroLookAndFeel() override;

    /** A black outlined capsule with the text at its right; the fill grows with progress and is
        left out for an indeterminate (negative) or finished (1 or more) bar. */
    void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                          const juce::String& textToShow) override;

    /** Orange while hovered or dragged, otherwise invisible. */
    void drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;

    /** Dark translucent box with a white edge and a drop shadow that is drawn once into the
        box's cached image. */
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                   juce::Image& cachedImage) override;

    /** Colour of the resizer bar while hovered or dragged. */
    static constexpr juce::uint32 resizerHighlightColour = 0xffffc800;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroLookAndFeel)
};
