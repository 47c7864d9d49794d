/*
 * Drives the scrolling history view through its life as an editor component: opening, dragging,
 * zooming, resetting, closing and reopening. The view keeps its state in atomics owned by the
 * fixture or the processor, so a new group continues where the last one stopped. Most expected
 * offsets follow one rule: while the view follows the data, its left edge is the measured duration
 * minus the visible range. Tests that change a setting or wait for the timer must deliver
 * notifications or pump the message loop before they look at the result.
 */
#include "displays/LoudnessHistoryGroup.h"
#include "../processor/ProcessorTestSupport.h"
#include "HistoryViewTestSupport.h"
#include "displays/LoudnessHistory.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

using namespace HistoryViewTest;

namespace
{
/** The processor's side of the view: history and the three flags the group keeps its state in. */
struct HistoryGroupTest : ::testing::Test
{
    // The history, flags and Values are declared before the group because it works on them by
    // reference and must be destroyed first.
    TestHistory history;
    std::atomic<bool> autoScroll { false };
    std::atomic<bool> offlineAnalysisRunning { false };
    // This start value marks a view that has not been opened yet, and the processor test below
    // expects the same value from a new processor.
    std::atomic<float> timeOffset { -14400.0f };
    juce::Value rangeSetting { juce::var (30) };
    juce::Value minimum { juce::var (-41) };
    juce::Value maximum { juce::var (-14) };

    std::unique_ptr<LoudnessHistoryGroup> group;
    // Owned by the fixture although it is a raw pointer: a JUCE parent does not delete a child
    // added with addAndMakeVisible, so closeEditor must do it.
    LoudnessHistory* momentary = nullptr;

    /** Builds the group as the editor does: graphs in the clipper, Values bound, laid out. */
    void openEditor()
    {
        // The graph and the range are in place before setLayout, so the layout already applies to
        // the graph and the offset is worked out for the 30 s range.
        group = std::make_unique<LoudnessHistoryGroup> (history.data, autoScroll, offlineAnalysisRunning, timeOffset);
        auto graph = std::make_unique<LoudnessHistory> (minimum, maximum, history.data, 0);
        momentary = graph.get();
        group->getClipper().addAndMakeVisible (graph.release());
        group->getTimeRangeValue().referTo (rangeSetting);
        group->setLayout (200, 600, 190, 10, 0, 0, 650, 240);
    }

    void closeEditor()
    {
        // Takes the graph back before the group goes. The group is destroyed first and the graph
        // at the end of the scope, when it no longer has a parent. With both pointers null a
        // second call does nothing, so TearDown may follow a test that closed the editor itself.
        std::unique_ptr<juce::Component> graph (momentary);
        momentary = nullptr;
        group.reset();
    }

    void TearDown() override { closeEditor(); }

    // Fills the history up to a total length, not by an amount, at ten entries per second. After
    // measure (100) there are 1000 entries, and measure (110) adds only 100 more. A length shorter
    // than the present one adds nothing but still sets the duration.
    void measure (float seconds)
    {
        const int steps = static_cast<int> (seconds * 10.0f + 0.5f) - static_cast<int> (history.data.getNumEntries());

        for (int i = 0; i < steps; ++i)
            history.add (-20.0f);

        history.data.setMeasurementDuration (seconds);
    }
};
} // namespace

TEST_F (HistoryGroupTest, OpeningMovesAFreshViewToTheNewestDataAndFollowsIt)
{
    // Measuring before opening makes the group find existing data, so following has to start from
    // the constructor and layout and not from new entries. The offset is 100 - 30 = 70.
    measure (100.0f);
    openEditor();

    EXPECT_TRUE (autoScroll.load());
    EXPECT_FLOAT_EQ (timeOffset.load(), 70.0f);
    EXPECT_FLOAT_EQ (momentary->getTimeOffset(), 70.0f);
    EXPECT_FLOAT_EQ (momentary->getVisibleRange(), 30.0f);
    EXPECT_FALSE (group->getArrowButton().isVisible());
    // The period is the time one pixel stands for: 30000 ms / 650 = 46.15, cut to 46.
    EXPECT_EQ (group->getAutoScrollPeriod(), 46); // 30 s on 650 px
}

TEST_F (HistoryGroupTest, TheViewStateSurvivesClosingAndReopeningTheEditor)
{
    measure (100.0f);
    openEditor();

    // Drag the view 5 s into the past.
    group->mouseDown (mouseEventAt (*group, 300.0f, 50.0f, 300.0f, 50.0f));
    // The second pair of coordinates is where the button went down. Moving 100 px to the right
    // shifts the window back by 100 * 30 / 650 = 4.6 s and ends the following.
    group->mouseDrag (mouseEventAt (*group, 400.0f, 50.0f, 300.0f, 50.0f));
    group->mouseUp (mouseEventAt (*group, 400.0f, 50.0f, 300.0f, 50.0f));
    const float offset = timeOffset.load();
    EXPECT_NEAR (offset, 70.0f - 100.0f * 30.0f / 650.0f, 1.0e-3f);
    EXPECT_FALSE (autoScroll.load());
    EXPECT_TRUE (group->getArrowButton().isVisible());

    closeEditor();
    // The data grows while no editor is open. A reopened view that had stopped following must keep
    // its old offset and not jump to 170.
    measure (200.0f);
    openEditor();

    EXPECT_FLOAT_EQ (timeOffset.load(), offset);
    EXPECT_FLOAT_EQ (momentary->getTimeOffset(), offset);
    EXPECT_FALSE (autoScroll.load());
    EXPECT_TRUE (group->getArrowButton().isVisible());

    // The arrow jumps to the newest data and follows it.
    group->buttonClicked (&group->getArrowButton());
    EXPECT_TRUE (autoScroll.load());
    // The jump uses the present duration: 200 - 30 = 170.
    EXPECT_FLOAT_EQ (timeOffset.load(), 170.0f);
    EXPECT_FALSE (group->getArrowButton().isVisible());
}

TEST_F (HistoryGroupTest, RangesThatAreNoZoomStepShowAsTheNearestStepAndStayStored)
{
    measure (100.0f);
    openEditor();

    // 25 lies midway between the steps 20 and 30 and shows as the lower one. Zero, negative and
    // non-numeric settings end at the smallest step, 4, and oversized ones at the largest, 14400.
    const struct
    {
        juce::var setting;
        int range;
    } cases[] = { { 25, 20 }, { 0, 4 }, { -60, 4 }, { 100000, 14400 }, { 45.0, 40 }, { "nonsense", 4 }, { 600, 600 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting.toString());
        rangeSetting = c.setting;
        // Value listeners are normally told asynchronously, so the notification is forced before
        // the graph is checked.
        notifyNow (rangeSetting);
        // Showing a range writes nothing back: the setting changes only when the user zooms.
        EXPECT_TRUE (rangeSetting.getValue() == c.setting);
        EXPECT_FLOAT_EQ (momentary->getVisibleRange(), static_cast<float> (c.range));
        // The period feeds a timer, so it has to stay positive even for a setting of 0 or -60.
        EXPECT_GT (group->getAutoScrollPeriod(), 0);
    }
}

TEST_F (HistoryGroupTest, AResetShowsTheWindowEndingAtTimeZero)
{
    measure (100.0f);
    openEditor();
    group->mouseDown (mouseEventAt (*group, 300.0f, 50.0f, 300.0f, 50.0f));
    // A press and release without any movement is already enough to stop the following, which
    // gives resetView something to restore.
    group->mouseUp (mouseEventAt (*group, 300.0f, 50.0f, 300.0f, 50.0f));
    EXPECT_FALSE (autoScroll.load());

    history.data.reset();
    // The duration has to be zero before resetView, because the new offset is derived from it: 0 -
    // 30 = -30.
    history.data.setMeasurementDuration (0.0f);
    group->resetView();
    EXPECT_TRUE (autoScroll.load());
    EXPECT_FLOAT_EQ (timeOffset.load(), -30.0f);
    EXPECT_FLOAT_EQ (momentary->getTimeOffset(), -30.0f);
}

TEST_F (HistoryGroupTest, AnOfflineAnalysisScrollsAtTheShortestPeriod)
{
    measure (100.0f);
    openEditor();
    rangeSetting = 14400;
    notifyNow (rangeSetting);
    // 14400000 ms / 650 = 22153.8, cut to a whole millisecond.
    EXPECT_EQ (group->getAutoScrollPeriod(), 22153); // 14400 s on 650 px

    offlineAnalysisRunning = true;
    // Setting the flag alone does not alter the running period. It is read when the scrolling is
    // started again.
    group->startAutoScroll();
    EXPECT_EQ (group->getAutoScrollPeriod(), 33);
}

TEST_F (HistoryGroupTest, LayoutOfTheChildren)
{
    openEditor();

    EXPECT_EQ (group->getBounds(), juce::Rectangle<int> (0, 0, 650, 240));
    EXPECT_EQ (group->getTimeGrid().getBounds(), juce::Rectangle<int> (0, 0, 600, 212));
    EXPECT_EQ (group->getClipper().getBounds(), juce::Rectangle<int> (0, 0, 650, 200));
    EXPECT_EQ (momentary->getBounds(), juce::Rectangle<int> (0, 0, 650, 200));
    EXPECT_EQ (group->getMousePositionInfo().getBounds(), juce::Rectangle<int> (0, 0, 600, 240));
    // Both arrow checks fit x = width - 20 and y = height / 2 - 35: 650 x 240 gives (630, 85), and
    // 300 x 100 gives (280, 15). The height is that of the whole group, not of the clipper.
    EXPECT_EQ (group->getArrowButton().getBounds(), juce::Rectangle<int> (630, 85, 17, 34));
    EXPECT_EQ (LoudnessHistoryGroup::arrowBoundsFor (300, 100), juce::Rectangle<int> (280, 15, 17, 34));

    EXPECT_FALSE (group->getMousePositionInfo().isVisible());
    group->setMousePositionInfoVisible (true);
    EXPECT_TRUE (group->getMousePositionInfo().isVisible());
}

TEST (HistoryGroupArrow, OnlyTheTriangleReactsToTheMouse)
{
    using Arrow = LoudnessHistoryGroup::ArrowButton;
    // The triangle has its base on the left edge and its tip at the middle of the right edge. On
    // 17 x 34 the inside points satisfy x < y and x + y < 34: (15, 17) is just within the tip,
    // while (10, 30) adds up to 40 and falls outside.
    const struct
    {
        int x, y;
        bool inside;
    } cases[] = { { 16, 0, false }, { 1, 2, true }, { 15, 17, true }, { 16, 16, false }, { 0, 33, true }, { 10, 30, false } };

    for (const auto& c : cases)
        EXPECT_EQ (Arrow::triangleContains (c.x, c.y, 17, 34), c.inside) << c.x << ", " << c.y;
}

TEST_F (HistoryGroupTest, TheGroupsValuesReachTheGridAndTheReadout)
{
    measure (100.0f);
    openEditor();
    juce::Value linesSetting (juce::var ("ff112233"));
    juce::Value modeSetting (juce::var (3));
    // The Values are bound after the group was built, so the group's children must pick up a
    // source that replaces the one they started with.
    group->getLinesColourValue().referTo (linesSetting);
    group->getTimeCaptionModeValue().referTo (modeSetting);

    EXPECT_EQ (group->getTimeGrid().getLinesColourValue().toString(), "ff112233");
    EXPECT_EQ (static_cast<int> (group->getTimeGrid().getTimeCaptionModeValue().getValue()), 3);
    EXPECT_EQ (static_cast<int> (group->getMousePositionInfo().getTimeCaptionModeValue().getValue()), 3);

    // Later changes travel directly.
    modeSetting = 2;
    // Read at once, without delivering any notification, which works only if the grid shares the
    // source and does not copy it from a listener.
    EXPECT_EQ (static_cast<int> (group->getTimeGrid().getTimeCaptionModeValue().getValue()), 2);
}


TEST (HistoryGroupWithProcessor, TheProcessorKeepsTheViewAcrossEditors)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    EXPECT_FALSE (processor->historyAutoScroll.load());
    EXPECT_FLOAT_EQ (processor->historyTimeOffset.load(), -14400.0f);

    auto& history = processor->getLoudnessHistoryData();
    // No entries are added here: the offset depends on the duration alone.
    history.setMeasurementDuration (50.0f);

    {
        // The inner scope destroys the group before the final checks, so what they read can only
        // come from the processor. The range is bound after the layout, the reverse of openEditor,
        // and must still give 50 - 20 = 30.
        LoudnessHistoryGroup group (history, processor->historyAutoScroll, processor->offlineAnalysisRunning,
                                    processor->historyTimeOffset);
        group.setLayout (200, 600, 190, 10, 0, 0, 650, 240);
        juce::Value range (juce::var (20));
        group.getTimeRangeValue().referTo (range);
    }

    EXPECT_TRUE (processor->historyAutoScroll.load());
    EXPECT_FLOAT_EQ (processor->historyTimeOffset.load(), 30.0f);
}

TEST_F (HistoryGroupTest, TheTimerMovesTheWindowOnlyWhileFollowingAndNotPaused)
{
    measure (100.0f);
    openEditor();
    // The data grows with the editor open and nothing calls the group, so only a timer tick can
    // move the window to 110 - 30 = 80.
    measure (110.0f);

    // The group's own timer moves the window.
    EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return momentary->getTimeOffset() == 80.0f; }));
    EXPECT_FLOAT_EQ (momentary->getTimeOffset(), 80.0f);

    // Paused, its ticks leave the window where it is (a slow machine can only make this pass);
    // resumed, it follows again.
    history.data.setPaused (true);
    measure (120.0f);
    // The condition is never true, so the loop runs for the whole waiting time and gives the ticks
    // a chance to move the window wrongly.
    MessageLoop::pumpUntil ([] { return false; }, 120);
    EXPECT_FLOAT_EQ (momentary->getTimeOffset(), 80.0f);
    history.data.setPaused (false);
    EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return momentary->getTimeOffset() == 90.0f; }));
}
