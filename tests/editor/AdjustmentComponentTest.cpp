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
