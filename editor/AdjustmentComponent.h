#pragma once

#include "editor/ItemSwitcher.h"
#include "editor/MoveAwayForFineAdjustmentLookAndFeel.h"
#include "editor/MoveAwayForFineAdjustmentSlider.h"
#include "editor/PowerButton.h"
#include "editor/TextSlider.h"
#include "editor/UndoRedoButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The adjustment section: the narrow strip with every control of the adjustment gain stage
    ("adjust to", adjustment type and target, power button, gain fader, undo, redo and the sync
    group). It draws its background, lays its children out on a grid of width / 90 units and
    follows two Values; what the controls change is decided by the editor content, which reaches
    the members directly. [message thread]
*/
class AdjustmentComponent : public juce::Component, public juce::Button::Listener, public juce::Value::Listener
{
public:
    /** showSyncGroupBox: the sync-group box is shown; resetAndPauseInside: the content makes room
        for the reset and pause buttons at the top (60 units). Both are applied at once. */
    AdjustmentComponent (juce::Value& showSyncGroupBox, juce::Value& resetAndPauseInside);
    ~AdjustmentComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The power button enables the fader while on. */
    void buttonClicked (juce::Button* button) override;
    void valueChanged (juce::Value& value) override;

    /** Content offset in units: 60 while reset and pause sit inside, else 0. */
    int getContentOffset() const noexcept { return contentOffset; }

    juce::TextButton adjustToButton;
    ItemSwitcher adjustmentTypeSwitcher;
    TextSlider adjustmentTargetSlider;
    PowerButton powerButton;
    MoveAwayForFineAdjustmentLookAndFeel fineAdjustmentLookAndFeel;
    MoveAwayForFineAdjustmentSlider gainSlider;
    UndoRedoButton undoButton { UndoRedoButton::undo };
    UndoRedoButton redoButton { UndoRedoButton::redo };
    juce::ComboBox syncGroupBox;
    juce::Value showSyncGroupBox;
    juce::Value resetAndPauseInside;

    static constexpr int resetAndPauseOffset = 60;

private:
    int contentOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdjustmentComponent)
};
