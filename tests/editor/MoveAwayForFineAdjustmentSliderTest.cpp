/*
 * Sends made-up mouse events straight to a vertical fader's handlers and checks the value, the
 * order of listener calls and the release flag. Every test builds its own Fader, whose geometry
 * keeps the arithmetic simple: 120 units over 200 px of travel is 0.6 per pixel at full speed.
 * RecordingListener stores the callbacks as words, which the tests join into one string to
 * compare.
 */
#include "editor/MoveAwayForFineAdjustmentSlider.h"
#include "editor/MoveAwayForFineAdjustmentLookAndFeel.h"

#include "SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingListener : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { events.add ("value"); }
    void sliderDragStarted (juce::Slider*) override { events.add ("start"); }
    void sliderDragEnded (juce::Slider*) override { events.add ("end"); }
    juce::StringArray events;
};

/** The adjustment section's fader: -60 ... 60 in 0.01 steps with 200 px of thumb travel. */
struct Fader
{
    Fader()
    {
        // The travel depends on this look's thumb radius r: 264 - 20 - 2r px remain for the thumb.
        slider.setLookAndFeel (&lookAndFeel);
        slider.setRange (-60.0, 60.0, 0.01);
        slider.setValue (0.0, juce::dontSendNotification);
        // 100 px wide: thumb radius 22; text box 20 px; 200 + 20 + 44 = 264.
        slider.setBounds (0, 0, 100, 264);
        // Added last, so that nothing from the set-up lands in the recorded events.
        slider.addListener (&listener);
    }

    ~Fader()
    {
        // Both are detached while all three members still exist: the listener is destroyed first
        // and the look last, after the slider that used it.
        slider.removeListener (&listener);
        slider.setLookAndFeel (nullptr);
    }

    /** Presses at (50, 100), drags to `to` and releases there. */
    void drag (juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The press point is the same in all three events, because a drag's distance is counted
        // from it.
        const juce::Point<float> down { 50.0f, 100.0f };
        slider.mouseDown (SyntheticMouse::event (slider, down, down, mods));
        slider.mouseDrag (SyntheticMouse::event (slider, to, down, mods));
        slider.mouseUp (SyntheticMouse::event (slider, to, down, mods));
    }

    MoveAwayForFineAdjustmentLookAndFeel lookAndFeel;
    MoveAwayForFineAdjustmentSlider slider;
    RecordingListener listener;
};
} // namespace

TEST (MoveAwayForFineAdjustmentSlider, DragGetsFinerTheFurtherThePointerMovesSideways)
{
    const struct
    {
        const char* name;
        juce::Point<float> to;
        juce::ModifierKeys mods;
        double expected;
    } cases[] = {
        { "10 px straight up", { 50.0f, 90.0f }, juce::ModifierKeys::leftButtonModifier, 6.0 },
        { "10 px up, 20 px aside: still full speed", { 70.0f, 90.0f }, juce::ModifierKeys::leftButtonModifier, 6.0 },
        { "10 px up, 70 px aside: a sixth", { 120.0f, 90.0f }, juce::ModifierKeys::leftButtonModifier, 1.0 },
        { "10 px up with Ctrl",
          { 50.0f, 90.0f },
          juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
          0.05 },
        { "10 px down", { 50.0f, 110.0f }, juce::ModifierKeys::leftButtonModifier, -6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fader fader;
        // The expected values rest on this travel: 10 px of 200 is a twentieth of 120 units, so
        // 6.0.
        ASSERT_EQ (fader.slider.getSliderRegionSize(), 200);
        fader.drag (c.to, c.mods);
        EXPECT_NEAR (fader.slider.getValue(), c.expected, 1e-9);
    }

    // 20 px is the last distance at full speed. Just beyond it the factor has to drop below 1 but
    // stay above 0.9, so the speed does not jump at the border.
    EXPECT_FLOAT_EQ (MoveAwayForFineAdjustmentSlider::speedFactor (20.0f), 1.0f);
    EXPECT_LT (MoveAwayForFineAdjustmentSlider::speedFactor (20.5f), 1.0f);
    EXPECT_GT (MoveAwayForFineAdjustmentSlider::speedFactor (20.5f), 0.9f);
}

TEST (MoveAwayForFineAdjustmentSlider, ReversingBeyondAnEndMovesAtOnce)
{
    Fader fader;
    const juce::Point<float> down { 50.0f, 100.0f };
    fader.slider.mouseDown (SyntheticMouse::event (fader.slider, down, down));
    fader.slider.mouseDrag (SyntheticMouse::event (fader.slider, { 50.0f, -1000.0f }, down));
    EXPECT_DOUBLE_EQ (fader.slider.getValue(), 60.0);

    // The pointer overshot the top by far, yet 10 px back give 60 - 6 = 54 at once. If the
    // overshoot were kept, it would take 1000 px back before the value left 60.
    fader.slider.mouseDrag (SyntheticMouse::event (fader.slider, { 50.0f, -990.0f }, down));
    EXPECT_NEAR (fader.slider.getValue(), 54.0, 1e-9);
    fader.slider.mouseUp (SyntheticMouse::event (fader.slider, { 50.0f, -990.0f }, down));
}

TEST (MoveAwayForFineAdjustmentSlider, ListenersHearStartValuesEndAndTheReleaseValue)
{
    Fader fader;
    // Taken before the drag: a copied juce::Value shares its source, so the release shows up in it
    // later.
    auto released = fader.slider.getMouseUpValue();
    fader.drag ({ 50.0f, 90.0f });

    // Compared without a flush, so the callbacks have to arrive during the mouse handlers
    // themselves.
    EXPECT_EQ (fader.listener.events.joinIntoString (" "), "start value end");
    EXPECT_TRUE (static_cast<bool> (released.getValue()));

    // No range: no drag start on mouse-down.
    Fader empty;
    empty.slider.setRange (0.0, 0.0);
    empty.listener.events.clear();
    const juce::Point<float> at { 50.0f, 100.0f };
    empty.slider.mouseDown (SyntheticMouse::event (empty.slider, at, at));
    EXPECT_FALSE (empty.listener.events.contains ("start"));
    empty.slider.mouseUp (SyntheticMouse::event (empty.slider, at, at));
}

TEST (MoveAwayForFineAdjustmentSlider, AltAndDoubleClickReturnToZeroBetweenDragStartAndEnd)
{
    // The owner turns drag start and end into the host's gesture: the change to 0 must come
    // between them, not later.
    const juce::Point<float> at { 50.0f, 100.0f };
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

    const struct
    {
        const char* how;
        const char* events;
    } cases[] = {
        { "alt-click", "start value end" },
        // The drag's own step, then 0 again.
        { "alt-drag", "start value value value end" },
        { "double click", "start value end" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        Fader fader;
        fader.slider.setValue (12.0, juce::dontSendNotification);
        const juce::String kind (c.how);

        if (kind == "alt-click")
        {
            fader.slider.mouseDown (SyntheticMouse::event (fader.slider, at, at, alt));
            fader.slider.mouseUp (SyntheticMouse::event (fader.slider, at, at, alt));
        }
        else if (kind == "alt-drag")
        {
            fader.drag ({ 50.0f, 80.0f }, alt);
        }
        else
        {
            fader.slider.mouseDoubleClick (SyntheticMouse::event (fader.slider, at, at));
        }

        EXPECT_DOUBLE_EQ (fader.slider.getValue(), 0.0);
        // Delivers anything still posted, so a change to 0 reported late would appear after "end"
        // and fail the case.
        SyntheticMouse::flush();
        EXPECT_EQ (fader.listener.events.joinIntoString (" "), c.events);
    }
}

TEST (MoveAwayForFineAdjustmentSlider, DisabledFaderOnlyReportsTheRelease)
{
    Fader fader;
    // 12 is away from 0, so a double click that still reset the fader would be noticed.
    fader.slider.setValue (12.0, juce::dontSendNotification);
    fader.slider.setEnabled (false);
    auto released = fader.slider.getMouseUpValue();
    fader.drag ({ 50.0f, 50.0f });
    fader.slider.mouseDoubleClick (SyntheticMouse::event (fader.slider, { 50.0f, 50.0f }, { 50.0f, 50.0f }));

    EXPECT_DOUBLE_EQ (fader.slider.getValue(), 12.0);
    EXPECT_TRUE (fader.listener.events.isEmpty());
    EXPECT_TRUE (static_cast<bool> (released.getValue()));
}
