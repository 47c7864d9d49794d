/*
 * Holds the time window of the history graphs and keeps the graphs, the time grid and the mouse
 * read-out on it. Mouse gestures, the scroll timer and changes of the range Value run operations
 * of the view model through withState(), which loads the shared offset and auto-scroll flag,
 * applies the operation and stores the result. It does not move the views: setWindow() has to
 * follow wherever the window may have changed. A zoom chosen by the model is written to the range
 * Value and comes back through valueChanged().
 */
#include "displays/LoudnessHistoryGroup.h"

namespace
{
constexpr int captionStrip = BackgroundVerticalLinesAndCaption::captionStripHeight;
constexpr int wheelGestureMilliseconds = 250;
} // namespace

const char* const LoudnessHistoryGroup::mousePositionInfoHelpText =
    "Mouse position info\n\nDisplays the measurement values\ncorresponding to the mouse cursor\nover the history graphs.";
const char* const LoudnessHistoryGroup::arrowButtonHelpText =
    "Jumps forward to the latest measurement\ndata and re-enables auto-scrolling.";

//==============================================================================
LoudnessHistoryGroup::LoudnessHistoryGroup (LoudnessHistoryData& data, std::atomic<bool>& autoScroll,
                                            const std::atomic<bool>& offlineAnalysisRunning,
                                            std::atomic<float>& timeOffset,
                                            const HelpTextRegistration& registerHelpText)
    : autoScrollFlag (autoScroll),
      offlineAnalysisFlag (offlineAnalysisRunning),
      timeOffsetSeconds (timeOffset),
      history (data),
      captions (data),
      readout (data)
{
    for (auto* value :
         { &linesColour, &captionsColour, &timeCaptionMode, &mousePositionInfoColour, &visibleRangeValue })
        value->addListener (this);

    // The order of adding is the stacking order: grid at the back, then graphs, read-out and
    // arrow. The last two start hidden; the arrow's visibility follows the auto-scroll flag, the
    // read-out's is set from outside.
    addAndMakeVisible (captions);
    addAndMakeVisible (clipper);
    addChildComponent (readout);
    addChildComponent (arrow);
    arrow.addListener (this);

    if (registerHelpText)
    {
        registerHelpText (readout, mousePositionInfoHelpText);
        registerHelpText (arrow, arrowButtonHelpText);
    }

    updateArrow();
}

LoudnessHistoryGroup::~LoudnessHistoryGroup()
{
    stopTimer();
    arrow.removeListener (this);

    for (auto* value :
         { &linesColour, &captionsColour, &timeCaptionMode, &mousePositionInfoColour, &visibleRangeValue })
        value->removeListener (this);
}

//==============================================================================
template <typename Operation>
auto LoudnessHistoryGroup::withState (Operation&& operation)
{
    // The model works on its own copy of the window, so it is refreshed before each operation. The
    // range goes in as the nearest zoom range and is not written back here, which leaves an odd
    // stored number untouched.
    model.timeOffset = timeOffsetSeconds.load();
    model.autoScroll = autoScrollFlag.load();
    model.visibleRange = static_cast<float> (HistoryViewModel::nearestZoomRange (visibleRangeValue.getValue()));

    const HistoryViewModel::Actions actions = operation();

    // Stored before carryOut(), because updateArrow() reads the shared flag and would otherwise
    // show the arrow for the old state.
    timeOffsetSeconds.store (model.timeOffset);
    autoScrollFlag.store (model.autoScroll);
    carryOut (actions);
    return actions;
}

void LoudnessHistoryGroup::carryOut (const HistoryViewModel::Actions& actions)
{
    // Zero means that no zoom was asked for. A changed number notifies this group as a listener of
    // the Value, and valueChanged() then tells the model about the new range.
    if (actions.newRange > 0)
        visibleRangeValue = actions.newRange;

    if (actions.startAutoScroll)
    {
        // The period depends on the range, the size of the group and whether an offline analysis
        // runs, so it is worked out at each start. A period of 0 stops the timer. When auto-scroll
        // goes off the timer may keep running; timerCallback() then returns early.
        const int period = HistoryViewModel::autoScrollPeriodFor (model.visibleRange, getWidth(), getHeight(),
                                                                  offlineAnalysisFlag.load());
        if (period > 0)
            startTimer (period);
        else
            stopTimer();
    }

    updateArrow();
}

void LoudnessHistoryGroup::updateArrow()
{
    arrow.setVisible (! autoScrollFlag.load());
}

void LoudnessHistoryGroup::setWindow()
{
    const float offset = timeOffsetSeconds.load();
    const auto range = static_cast<float> (HistoryViewModel::nearestZoomRange (visibleRangeValue.getValue()));
    // All three views get the same pair of numbers, read once, so grid, graphs and read-out cannot
    // differ in the time they show for a pixel.
    captions.setTimeRange (offset, range);
    clipper.setTimeRange (offset, range);
    readout.setTimeRange (offset, range);
}

//==============================================================================
void LoudnessHistoryGroup::startAutoScroll()
{
    // Leaves the views where they are; the next timer tick that is not paused moves them.
    withState ([this] { return model.startAutoScroll(); });
}

void LoudnessHistoryGroup::resetView()
{
    withState ([this] { return model.resetView(); });
    // Moves the views at once, since timerCallback() does nothing while the history is paused.
    setWindow();
}

void LoudnessHistoryGroup::refresh()
{
    repaint();
}

void LoudnessHistoryGroup::timerCallback()
{
    // While the view stands still (paused, or not following) nothing needs repainting.
    if (! autoScrollFlag.load() || history.isPaused())
        return;

    withState (
        [this]
        {
        model.tick (now(), history.isPaused());
        // A tick only advances the window. Asking for an auto-scroll start here would restart the
        // timer at every tick.
        return HistoryViewModel::Actions {};
    });
    setWindow();
}

void LoudnessHistoryGroup::buttonClicked (juce::Button* button)
{
    if (button != &arrow)
        return;

    withState ([this] { return model.jumpToLatest (now()); });
    setWindow();
}

void LoudnessHistoryGroup::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (visibleRangeValue))
    {
        // Only the zoom ranges enter the arithmetic; anything else a preset or a host brings is
        // shown as the nearest one and stays stored as it is until the user zooms (opening the
        // editor must not change the host's project).
        const int range = HistoryViewModel::nearestZoomRange (visibleRangeValue.getValue());

        withState ([this, range] { return model.rangeChanged (range, now()); });
    }
    else
    {
        // Referring a Value to another source also notifies its listeners, so this runs when the
        // owner binds one of the group's Values and passes the new source on to the children.
        // Until then they keep their own defaults. All are bound again whichever one changed,
        // because referring to the same source twice has no effect.
        captions.getLinesColourValue().referTo (linesColour);
        captions.getTimeCaptionModeValue().referTo (timeCaptionMode);
        readout.getTimeCaptionModeValue().referTo (timeCaptionMode);
        readout.getColourValue().referTo (mousePositionInfoColour);
        captions.getCaptionsColourValue().referTo (captionsColour);
        arrow.getColourValue().referTo (captionsColour);
    }

    setWindow();
}

//==============================================================================
void LoudnessHistoryGroup::setMousePositionInfoVisible (bool shouldBeVisible)
{
    readout.setVisible (shouldBeVisible);
}

void LoudnessHistoryGroup::setMousePositionInfoFontHeight (int fontHeight)
{
    readout.setFontHeight (fontHeight);
}

void LoudnessHistoryGroup::setLayout (int newHistoryHeight, int newGraphWidth, int newGraphBottom, int newGraphTop,
                                      int x, int y, int width, int height)
{
    // The measures are stored before setBounds(), which can call resized() straight away, and
    // resized() lays out the children from them.
    historyHeight = newHistoryHeight;
    graphWidth = newGraphWidth;
    graphBottom = newGraphBottom;
    graphTop = newGraphTop;
    readout.setLineLength (graphBottom - graphTop);
    setBounds (x, y, width, height);
}

juce::Rectangle<int> LoudnessHistoryGroup::arrowBoundsFor (int width, int height) noexcept
{
    // Keeps 3 px free at the right edge and sits a little above the middle: a group of 600 x 269
    // gives x = 580 and y = 100 for the 17 x 34 button.
    return { width - 20, (height - 69) / 2, 17, 34 };
}

void LoudnessHistoryGroup::setTimeCaptionObstacles (std::vector<juce::Rectangle<int>> areasInParent)
{
    timeCaptionObstacles = std::move (areasInParent);
    // Runs the layout directly, because the conversion of the areas to the grid's coordinates
    // happens there and the size has not changed.
    resized();
}

void LoudnessHistoryGroup::resized()
{
    // The grid is taller than the graphs by the caption strip, so the captions stand below them. A
    // negative graph width counts as 0.
    captions.setBounds (0, 0, std::max (graphWidth, 0), graphBottom + captionStrip - graphTop);

    std::vector<juce::Rectangle<int>> obstacles;

    // From the parent's coordinates to the group's, then to the grid's: an area at x = 150 with
    // the group at 100 and the grid at 0 becomes x = 50. The subtraction uses the grid's position,
    // so its bounds must be set first. The stored areas stay in parent coordinates and can be
    // converted again after a move.
    for (const auto& area : timeCaptionObstacles)
        obstacles.push_back (area - getPosition() - captions.getPosition());

    captions.setCaptionObstacles (std::move (obstacles));
    clipper.setBounds (0, 0, getWidth(), historyHeight);
    readout.setBounds (0, 0, std::max (graphWidth, 0), getHeight());
    arrow.setBounds (arrowBoundsFor (getWidth(), getHeight()));

    // The timer period depends on the size and has to be renewed. With auto-scroll off this is
    // skipped, as starting it would pull the user away from the past they are looking at.
    if (autoScrollFlag.load())
        startAutoScroll();
}

//==============================================================================
void LoudnessHistoryGroup::mouseMove (const juce::MouseEvent&)
{
    readout.repaint();
}

void LoudnessHistoryGroup::mouseExit (const juce::MouseEvent&)
{
    // The pointer went onto something else (the settings drawer, a button over the graphs): the
    // read-out goes with it.
    readout.repaint();
}

void LoudnessHistoryGroup::mouseDown (const juce::MouseEvent& event)
{
    // Goes through withState() so that the model sees the current offset and range at the moment
    // the gesture begins.
    withState (
        [this, &event]
        {
        model.mouseDown (event.position.x, getWidth(), now());
        return HistoryViewModel::Actions {};
    });
}

void LoudnessHistoryGroup::mouseDrag (const juce::MouseEvent& event)
{
    withState (
        [this, &event]
        {
        // The two distances are signed and count from where the button went down, not from the
        // previous event. Both axes go to the model together, which returns the zoom, if any, as
        // an action.
        return model.mouseDrag (event.position.x, event.getDistanceFromDragStartX(), event.getDistanceFromDragStartY(),
                                getWidth(), now());
    });
    setWindow();
}

void LoudnessHistoryGroup::mouseUp (const juce::MouseEvent&)
{
    // Ending the gesture needs neither the shared offset nor the flag, so this calls the model
    // directly.
    model.mouseUp();
}

void LoudnessHistoryGroup::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    withState (
        [this, &event, &wheel]
        {
        // The model receives the gesture timer as a callback and decides itself whether to use it.
        // Each call has a side effect: it extends the running gesture as well as reporting it.
        return model.mouseWheel (event.position.x, getWidth(), now(), wheel.deltaX, wheel.deltaY, wheel.isInertial,
                                 [this] { return wheelTimer.restart(); });
    });
    setWindow();
}

//==============================================================================
bool LoudnessHistoryGroup::MouseWheelXTimer::restart()
{
    // Must be read before startTimer(), after which the answer would always be true. Each event
    // extends the gesture: events at 0, 200 and 400 ms form one, while the next at 700 ms begins a
    // new one, as the timer ran out at 650 ms.
    const bool wasRunning = isTimerRunning();
    startTimer (wheelGestureMilliseconds);
    return wasRunning;
}

//==============================================================================
LoudnessHistoryGroup::ArrowButton::ArrowButton() : juce::Button ("arrowButton")
{
    colour.addListener (this);
}

LoudnessHistoryGroup::ArrowButton::~ArrowButton()
{
    colour.removeListener (this);
}

bool LoudnessHistoryGroup::ArrowButton::triangleContains (int x, int y, int width, int height) noexcept
{
    // Rules out the divisions by zero below and a height too small to have two halves.
    if (width <= 0 || height <= 1)
        return false;

    // Scales x to 0..1 across and y to 0..2 down, so the slanted edges become simple comparisons.
    // In a 17 x 34 button, (8, 10) gives 0.47 across and 0.59 down and is inside, while (8, 5)
    // gives 0.29 down and is outside. The lower half is mirrored by 2 - down. Points exactly on a
    // slanted edge count as outside.
    const int half = height / 2;
    const float across = static_cast<float> (x) / static_cast<float> (width);
    const float down = static_cast<float> (y) / (static_cast<float> (height) / 2.0f);
    return y < half ? down > across : 2.0f - down > across;
}

bool LoudnessHistoryGroup::ArrowButton::hitTest (int x, int y)
{
    // A click in the corners beside the triangle passes through to the component behind the
    // button.
    return triangleContains (x, y, getWidth(), getHeight());
}

void LoudnessHistoryGroup::ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    juce::Path triangle;
    // These corners must match triangleContains(), or the clickable area would differ from the
    // drawn one.
    triangle.addTriangle (0.0f, 0.0f, width, height / 2.0f, 0.0f, height);

    const auto base = colourFromValue (colour);
    g.setColour (highlighted ? base.brighter (0.4f) : base);
    g.fillPath (triangle);
}
