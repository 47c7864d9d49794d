/*
 * Drives two mouse-operated components with made-up events and compares the numbers they leave
 * behind. The first half slides a two-ended range, presses near its thumbs and lets its ends meet;
 * the second drags the top edge of a panel until it closes and opens again. Small fixtures with
 * fixed pixel sizes let the expected values be worked out by hand. A press has to be sent before
 * its drags, because distances count from the press point.
 */
#include "editor/LoudnessBarRangeSlider.h"
#include "editor/ResizableClosingEdgeComponent.h"

#include "SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
/** -100 ... 0 in whole units over 300 px, showing -60 ... -20; JUCE's default look gives a thumb
    radius of 10 at this height. */
struct RangeSlider
{
    RangeSlider()
    {
        // The range comes first, because JUCE limits values to the range in force when they are
        // set.
        slider.setRange (-100.0, 0.0, 1.0);
        slider.setMinAndMaxValues (-60.0, -20.0, juce::dontSendNotification);
        slider.setBounds (0, 0, 300, 20);
    }

    LoudnessBarRangeSlider slider;
};
} // namespace

TEST (LoudnessBarRangeSlider, SlidingTheBandMovesBothEnds)
{
    RangeSlider range;
    // At 3 px a unit, -60 lies at 120 px and -20 at 240, so 180 is the middle of the band.
    const juce::Point<float> down { 180.0f, 10.0f };
    range.slider.mouseDown (SyntheticMouse::event (range.slider, down, down));
    ASSERT_TRUE (range.slider.isDraggingRange());

    // 30 px to the right are 10 units, added to both ends.
    range.slider.mouseDrag (SyntheticMouse::event (range.slider, { 210.0f, 10.0f }, down));
    EXPECT_DOUBLE_EQ (range.slider.getMinValue(), -50.0);
    EXPECT_DOUBLE_EQ (range.slider.getMaxValue(), -10.0);

    // Pushed against the top, the band narrows there.
    range.slider.mouseDrag (SyntheticMouse::event (range.slider, { 300.0f, 10.0f }, down));
    // 120 px from the press are 40 units: -60 + 40 = -20, while -20 + 40 = 20 is cut to 0.
    EXPECT_DOUBLE_EQ (range.slider.getMinValue(), -20.0);
    EXPECT_DOUBLE_EQ (range.slider.getMaxValue(), 0.0);
    range.slider.mouseUp (SyntheticMouse::event (range.slider, { 300.0f, 10.0f }, down));
}

TEST (LoudnessBarRangeSlider, APressOnOrNearAThumbIsLeftToTheThumbs)
{
    // Thumbs at 120 and 240; clear of them means more than a radius (10 px) inside.
    const struct
    {
        float x;
        bool band;
    } cases[] = { { 130.0f, false }, { 131.0f, true }, { 229.0f, true }, { 230.0f, false }, { 60.0f, false } };

    // 130 is exactly a radius inside the lower thumb and still belongs to it; 131 is the first
    // pixel of the band. 60 lies outside the band altogether.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        RangeSlider range;
        const juce::Point<float> down { c.x, 10.0f };
        range.slider.mouseDown (SyntheticMouse::event (range.slider, down, down));
        EXPECT_EQ (range.slider.isDraggingRange(), c.band);
        range.slider.mouseUp (SyntheticMouse::event (range.slider, down, down));
    }
}

TEST (LoudnessBarRangeSlider, EqualEndsArePulledOneUnitApart)
{
    const struct
    {
        const char* name;
        double minimum, maximum;
        double expectedMinimum, expectedMaximum;
    } cases[] = { { "middle: the maximum rises", -40.0, -40.0, -40.0, -39.0 },
                  { "top: the minimum falls", 0.0, 0.0, -1.0, 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RangeSlider range;
        range.slider.setMinAndMaxValues (c.minimum, c.maximum, juce::sendNotificationSync);
        // Delivers what the change has posted, so the ends are read once they have settled. At the
        // top the maximum cannot rise to 1, so the minimum gives way.
        SyntheticMouse::flush();
        EXPECT_DOUBLE_EQ (range.slider.getMinValue(), c.expectedMinimum);
        EXPECT_DOUBLE_EQ (range.slider.getMaxValue(), c.expectedMaximum);
    }
}

TEST (LoudnessBarRangeSlider, AThumbDraggedOntoTheOtherEndsOneUnitAway)
{
    RangeSlider range;
    // The maximum's thumb, dragged with the slider's own handling far past the minimum.
    const juce::Point<float> down { 240.0f, 10.0f };
    range.slider.mouseDown (SyntheticMouse::event (range.slider, down, down));
    // A press on the thumb's centre must not count as a band press, or the drag would shift both
    // ends together.
    ASSERT_FALSE (range.slider.isDraggingRange());
    range.slider.mouseDrag (SyntheticMouse::event (range.slider, { 20.0f, 10.0f }, down));
    range.slider.mouseUp (SyntheticMouse::event (range.slider, { 20.0f, 10.0f }, down));
    SyntheticMouse::flush();

    // JUCE's thumb drag pushes the other thumb ahead of it down to the bottom; the two then meet
    // and are pulled one unit apart.
    EXPECT_DOUBLE_EQ (range.slider.getMinValue(), -100.0);
    EXPECT_DOUBLE_EQ (range.slider.getMaxValue(), -99.0);
}

namespace
{
/** A list viewer 200 px high at the bottom of a 600 px editor, minimum height 50, with its top edge. */
struct ListViewerEdge
{
    ListViewerEdge()
    {
        editor.setBounds (0, 0, 800, 600);
        editor.addAndMakeVisible (viewer);
        viewer.setBounds (0, 400, 800, 200);
        constrainer.setMinimumHeight (50);
        showListViewer = true;
        editor.addAndMakeVisible (edge);
        edge.setBounds (0, 400, 800, 4);
    }

    // dy counts from the one press point, not from the previous drag. Positive is downwards, which
    // shrinks the viewer.
    void drag (float dy) { edge.mouseDrag (SyntheticMouse::event (edge, { 10.0f, 2.0f + dy }, { 10.0f, 2.0f })); }

    juce::Component editor, viewer;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Value showListViewer;
    // Declared last, because its initializer uses the three members before it; it is also
    // destroyed before them.
    ResizableClosingEdgeComponent edge { &viewer, &constrainer, juce::ResizableEdgeComponent::topEdge, showListViewer };
};
} // namespace

TEST (ResizableClosingEdgeComponent, DraggingBeyondHalfTheMinimumClosesAndDraggingBackReopens)
{
    ListViewerEdge list;
    list.edge.mouseDown (SyntheticMouse::event (list.edge, { 10.0f, 2.0f }, { 10.0f, 2.0f }));

    list.drag (100.0f);
    EXPECT_EQ (list.viewer.getHeight(), 100);
    EXPECT_TRUE (static_cast<bool> (list.showListViewer.getValue()));

    // 25 px would remain, exactly half the minimum of 50: still open, with the height held at 50.
    // One pixel more leaves 24 and closes it.
    list.drag (175.0f);
    EXPECT_TRUE (static_cast<bool> (list.showListViewer.getValue()));
    EXPECT_EQ (list.viewer.getHeight(), 50); // the constrainer's minimum

    list.drag (176.0f);
    EXPECT_FALSE (static_cast<bool> (list.showListViewer.getValue()));
    list.drag (190.0f);
    EXPECT_EQ (list.viewer.getHeight(), 50); // closed: the size stays

    // Still the same drag: 200 - 60 = 140, counted from the height at the press and not from the
    // 50 px it closed with.
    list.drag (60.0f);
    EXPECT_TRUE (static_cast<bool> (list.showListViewer.getValue()));
    EXPECT_EQ (list.viewer.getHeight(), 140);
}

TEST (ResizableClosingEdgeComponent, ADragWhileTheTargetIsAnimatedLeavesItsSize)
{
    ListViewerEdge list;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Animating towards the bounds it already has keeps the viewer in animation without moving it,
    // so another height could only come from the drag.
    animator.animateComponent (&list.viewer, list.viewer.getBounds(), 1.0f, 10000, false, 1.0, 1.0);

    list.edge.mouseDown (SyntheticMouse::event (list.edge, { 10.0f, 2.0f }, { 10.0f, 2.0f }));
    list.drag (100.0f);
    EXPECT_EQ (list.viewer.getHeight(), 200);

    // The animator belongs to the whole desktop, so the animation is ended before the viewer goes.
    animator.cancelAnimation (&list.viewer, false);
}
