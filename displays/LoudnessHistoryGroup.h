#pragma once

#include "displays/BackgroundVerticalLinesAndCaption.h"
#include "displays/HistoryPaintClipper.h"
#include "displays/HistoryViewModel.h"
#include "displays/MousePositionInfo.h"
#include "engine/LoudnessHistoryData.h"

#include <atomic>
#include <functional>

/** The area of the editor that holds the history graphs: their clipper, the time grid with
    captions, the mouse read-out and the arrow that jumps back to the newest data. It follows the
    newest data while auto-scroll is on; dragging zooms (vertically) and pans (horizontally), the
    wheel zooms around the pointer and scrolls through the past.

    The window's offset and the auto-scroll flag are the processor's, so the view survives closing
    and reopening the editor; an offline analysis sets them from its own thread, hence atomics. The
    group reads and writes them on the message thread only. [message thread] */
class LoudnessHistoryGroup : public juce::Component,
                             private juce::Timer,
                             public juce::Value::Listener,
                             public juce::Button::Listener
{
public:
    /** Registers a help text for a child (the editor turns it into a help label for its tooltip). */
    using HelpTextRegistration = std::function<void (juce::Component& client, const juce::String& helpText)>;

    static const char* const mousePositionInfoHelpText;
    static const char* const arrowButtonHelpText;

    LoudnessHistoryGroup (LoudnessHistoryData& data, std::atomic<bool>& autoScroll,
                          const std::atomic<bool>& offlineAnalysisRunning, std::atomic<float>& timeOffset,
                          const HelpTextRegistration& registerHelpText = {});
    ~LoudnessHistoryGroup() override;

    /** The graphs are added to this container. */
    HistoryPaintClipper& getClipper() noexcept { return clipper; }

    /** Visible range in whole seconds (20 until bound); a number that is no zoom range is shown
        as the nearest one and left as it is until the user zooms. */
    juce::Value& getTimeRangeValue() noexcept { return visibleRangeValue; }
    juce::Value& getTimeCaptionModeValue() noexcept { return timeCaptionMode; }
    juce::Value& getLinesColourValue() noexcept { return linesColour; }
    juce::Value& getCaptionsColourValue() noexcept { return captionsColour; }
    juce::Value& getMousePositionInfoColourValue() noexcept { return mousePositionInfoColour; }
    juce::Value& getShowMousePositionInfoValue() noexcept { return readout.getShowValue(); }

    void setMousePositionInfoVisible (bool shouldBeVisible);
    void setMousePositionInfoFontHeight (int fontHeight);
    /** Areas (in the parent's coordinates) that lie over the time captions, such as buttons: a
        caption that would stand under one is not written. */
    void setTimeCaptionObstacles (std::vector<juce::Rectangle<int>> areasInParent);

    void setLayout (int historyHeight, int graphWidth, int graphBottom, int graphTop, int x, int y, int width,
                    int height);

    /** Auto-scroll on: the view follows the newest data. */
    void startAutoScroll();
    /** After a measurement reset: auto-scroll on, the window ends at time 0. */
    void resetView();
    /** Repaints the group and so every graph (the graphs add the adjustment gain as they draw). */
    void refresh();

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueChanged (juce::Value& value) override;
    void buttonClicked (juce::Button* button) override;

    BackgroundVerticalLinesAndCaption& getTimeGrid() noexcept { return captions; }
    MousePositionInfo& getMousePositionInfo() noexcept { return readout; }
    juce::Button& getArrowButton() noexcept { return arrow; }
    /** Milliseconds of the auto-scroll timer, 0 when it is stopped. */
    int getAutoScrollPeriod() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    /** Where the arrow button goes in a group of this size. */
    static juce::Rectangle<int> arrowBoundsFor (int width, int height) noexcept;

    /** The arrow button: a right-pointing triangle that only reacts inside the triangle. */
    class ArrowButton : public juce::Button, public juce::Value::Listener
    {
    public:
        ArrowButton();
        ~ArrowButton() override;

        juce::Value& getColourValue() noexcept { return colour; }
        bool hitTest (int x, int y) override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        void valueChanged (juce::Value&) override { repaint(); }

        /** Inside the triangle (0, 0), (width, height / 2), (0, height). */
        static bool triangleContains (int x, int y, int width, int height) noexcept;

    private:
        juce::Value colour { juce::var ("ffffffff") };
    };

    /** Tells the first wheel event of a gesture from the following ones. */
    class MouseWheelXTimer : public juce::Timer
    {
    public:
        /** (Re)starts the 250 ms gesture; true when a gesture was already running. */
        bool restart();
        void timerCallback() override { stopTimer(); }
    };

private:
    void timerCallback() override;
    /** Carries the window to every time view. */
    void setWindow();
    void carryOut (const HistoryViewModel::Actions& actions);
    /** Runs a view-model operation on the processor's window state. */
    template <typename Operation>
    auto withState (Operation&& operation);
    float now() const noexcept { return history.getMeasurementDuration(); }
    void updateArrow();

    HistoryPaintClipper clipper;
    juce::Value linesColour { juce::var ("ffffffff") };
    juce::Value captionsColour { juce::var ("ffffffff") };
    juce::Value timeCaptionMode { juce::var (1) };
    juce::Value mousePositionInfoColour { juce::var ("ffffffff") };
    std::atomic<bool>& autoScrollFlag;
    const std::atomic<bool>& offlineAnalysisFlag;
    juce::Value visibleRangeValue { juce::var (20) };
    std::atomic<float>& timeOffsetSeconds;
    HistoryViewModel model;
    int historyHeight = 0;
    int graphWidth = 0;
    int graphBottom = 0;
    int graphTop = 0;
    LoudnessHistoryData& history;
    BackgroundVerticalLinesAndCaption captions;
    std::vector<juce::Rectangle<int>> timeCaptionObstacles;
    MousePositionInfo readout;
    MouseWheelXTimer wheelTimer;
    ArrowButton arrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessHistoryGroup)
};
