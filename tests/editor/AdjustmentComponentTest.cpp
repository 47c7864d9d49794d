#include "editor/AdjustmentComponent.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
void deliverValueChanges()
{
    MessageLoop::flush();
}
} // namespace

TEST (AdjustmentComponent, SyncBoxAndResetRowMoveTheControls)
{
    juce::Value showSync (false), resetAndPauseInside (false);
    AdjustmentComponent section (showSync, resetAndPauseInside);
    section.setBounds (0, 0, 90, 400); // one unit per pixel

    EXPECT_FALSE (section.syncGroupBox.isVisible());
    EXPECT_EQ (section.adjustToButton.getBounds(), juce::Rectangle<int> (12, 5, 73, 25));
    EXPECT_EQ (section.adjustmentTypeSwitcher.getBounds(), juce::Rectangle<int> (5, 35, 80, 25));
    EXPECT_EQ (section.adjustmentTargetSlider.getBounds(), juce::Rectangle<int> (5, 65, 80, 25));
    EXPECT_EQ (section.powerButton.getBounds(), juce::Rectangle<int> (0, 105, 90, 25));
    // Undo and redo (22 px, 90 % of a row) sit 5 px above the bottom.
    EXPECT_EQ (section.undoButton.getBounds(), juce::Rectangle<int> (20, 373, 22, 22));
    EXPECT_EQ (section.redoButton.getBounds(), juce::Rectangle<int> (47, 373, 22, 22));
    EXPECT_EQ (section.gainSlider.getBounds(), juce::Rectangle<int> (11, 130, 68, 373 - 5 - 130 - 2));

    // The sync box lifts them above itself.
    showSync = true;
    deliverValueChanges();
    EXPECT_TRUE (section.syncGroupBox.isVisible());
    EXPECT_EQ (section.syncGroupBox.getBounds(), juce::Rectangle<int> (5, 370, 80, 25));
    EXPECT_EQ (section.undoButton.getY(), 370 - 22 - 5);

    // Reset and pause inside: everything above the fader moves down 60 units, the fader shrinks.
    resetAndPauseInside = true;
    deliverValueChanges();
    EXPECT_EQ (section.getContentOffset(), 60);
    EXPECT_EQ (section.adjustToButton.getY(), 65);
    EXPECT_EQ (section.powerButton.getY(), 165);
    EXPECT_EQ (section.gainSlider.getY(), 190);
    EXPECT_EQ (section.syncGroupBox.getY(), 370);
    EXPECT_EQ (section.undoButton.getY(), 343);
}

TEST (AdjustmentComponent, ThePowerButtonEnablesTheFaderAndTheSyncBoxOffersEveryGroup)
{
    juce::Value showSync (true), inside (false);
    AdjustmentComponent section (showSync, inside);

    section.powerButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (section.gainSlider.isEnabled());
    section.powerButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (section.gainSlider.isEnabled());

    EXPECT_EQ (section.syncGroupBox.getNumItems(), 33);
    EXPECT_EQ (section.syncGroupBox.getItemText (0), "Sync off");
    EXPECT_EQ (section.syncGroupBox.getItemId (0), -1);
    EXPECT_EQ (section.syncGroupBox.getItemText (32), "Group 32");
    EXPECT_EQ (section.syncGroupBox.getItemId (32), 32);
}

TEST (AdjustmentComponent, ALowSectionLeavesOutWhatHasNoRoomTheFaderFirst)
{
    juce::Value showSync (false), resetAndPauseInside (false);
    AdjustmentComponent section (showSync, resetAndPauseInside);

    // One unit per pixel: rows end at 30, 60, 90 and 130 (power); undo and redo stand 27 px
    // above the bottom, 57 with the sync box, which stands 30 above it.
    const struct
    {
        int height;
        bool sync;
        bool adjustTo, type, target, power, fader, undoRedo, syncBox;
    } cases[] = {
        { 245, false, true, true, true, true, true, true, false },  // the fader 81 px high: box, cap, a row of travel
        { 244, false, true, true, true, true, false, true, false }, // 80 px: left out
        { 189, false, true, true, true, true, false, true, false }, // 25 px: a cap cut in half, left out
        { 157, false, true, true, true, true, false, true, false }, // undo and redo just below power
        { 156, false, true, true, true, true, false, false, false },
        { 129, false, true, true, true, false, false, true, false }, // power ends at 130; undo below the target
        { 89, false, true, true, false, false, false, true, false },
        { 29, false, false, false, false, false, false, true, false },
        { 275, true, true, true, true, true, true, true, true },
        { 274, true, true, true, true, true, false, true, true },
        { 186, true, true, true, true, true, false, false, true },
        { 159, true, true, true, true, true, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + (c.sync ? " px with the sync box" : " px"));
        showSync = c.sync;
        deliverValueChanges();
        section.setBounds (0, 0, 90, c.height);

        EXPECT_EQ (section.adjustToButton.isVisible(), c.adjustTo);
        EXPECT_EQ (section.adjustmentTypeSwitcher.isVisible(), c.type);
        EXPECT_EQ (section.adjustmentTargetSlider.isVisible(), c.target);
        EXPECT_EQ (section.powerButton.isVisible(), c.power);
        EXPECT_EQ (section.gainSlider.isVisible(), c.fader);
        EXPECT_EQ (section.undoButton.isVisible(), c.undoRedo);
        EXPECT_EQ (section.redoButton.isVisible(), c.undoRedo);
        EXPECT_EQ (section.syncGroupBox.isVisible(), c.syncBox);
    }

    // Room again: all of it back.
    showSync = false;
    deliverValueChanges();
    section.setBounds (0, 0, 90, 400);
    EXPECT_TRUE (section.gainSlider.isVisible() && section.undoButton.isVisible() && section.powerButton.isVisible());
}
