/*
 * Builds, lays out and paints a narrow strip of gain controls whose proportions follow its width,
 * at 90 units across. The constructor sets up the children and then binds two settings; a change
 * of either arrives in valueChanged, which updates contentOffset where needed, lays out again and
 * repaints. resized stacks rows from the top, places the sync box and the undo pair from the
 * bottom, gives the fader the space between, and finally hides what does not fit. paint and
 * resized both derive their positions from contentOffset and showSyncGroupBox, so a change to
 * one's geometry usually needs the same change in the other.
 */
#include "editor/AdjustmentComponent.h"

#include <cmath>

namespace
{
/** The section is designed 90 units wide. */
constexpr double designUnits = 90.0;
const juce::Colour sectionGrey (127, 127, 127);
} // namespace

AdjustmentComponent::AdjustmentComponent (juce::Value& showSyncGroupBoxSetting, juce::Value& resetAndPauseInsideSetting)
{
    adjustToButton.setButtonText ("adjust to");
    adjustToButton.setColour (juce::TextButton::buttonColourId, juce::Colours::darkred);
    adjustToButton.setColour (juce::TextButton::textColourOffId, juce::Colours::lightgrey);

    adjustmentTypeSwitcher.addItem ("I", 0);
    adjustmentTypeSwitcher.addItem ("S_Max", 1);
    adjustmentTypeSwitcher.addItem ("M_Max", 2);
    adjustmentTypeSwitcher.addItem ("T.Peak", 3);

    adjustmentTargetSlider.setOnlyNegativeValues (true);

    powerButton.addListener (this);

    fineAdjustmentLookAndFeel.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::darkgrey);
    gainSlider.setLookAndFeel (&fineAdjustmentLookAndFeel);
    gainSlider.setRange (-60.0, 60.0, 0.01);
    gainSlider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    gainSlider.setColour (juce::Slider::textBoxBackgroundColourId, sectionGrey);
    gainSlider.setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::white);
    gainSlider.setColour (juce::Slider::trackColourId, juce::Colours::black.brighter (0.4f));
    gainSlider.setTextValueSuffix (" LU");
    gainSlider.setWantsKeyboardFocus (false);

    undoButton.addListener (this);
    redoButton.addListener (this);

    // JUCE reserves item ID 0 for no selection, so the off entry uses -1 and the groups use their
    // own numbers.
    syncGroupBox.addItem ("Sync off", -1);

    for (int group = 1; group <= 32; ++group)
        syncGroupBox.addItem ("Group " + juce::String (group), group);

    syncGroupBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::lightgrey);

    addAndMakeVisible (adjustToButton);
    addAndMakeVisible (adjustmentTypeSwitcher);
    addAndMakeVisible (adjustmentTargetSlider);
    addAndMakeVisible (powerButton);
    addAndMakeVisible (gainSlider);
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    addAndMakeVisible (syncGroupBox);

    // Listening first makes the two referTo calls apply their settings at once.
    showSyncGroupBox.addListener (this);
    showSyncGroupBox.referTo (showSyncGroupBoxSetting);
    resetAndPauseInside.addListener (this);
    resetAndPauseInside.referTo (resetAndPauseInsideSetting);
}

AdjustmentComponent::~AdjustmentComponent()
{
    showSyncGroupBox.removeListener (this);
    resetAndPauseInside.removeListener (this);
    powerButton.removeListener (this);
    undoButton.removeListener (this);
    redoButton.removeListener (this);
    // The slider refers to a look-and-feel owned by this component, so the link is cut before the
    // members are destroyed.
    gainSlider.setLookAndFeel (nullptr);
}

void AdjustmentComponent::paint (juce::Graphics& g)
{
    const float W = static_cast<float> (getWidth());
    const float E = W / static_cast<float> (designUnits);
    const float offset = static_cast<float> (contentOffset);
    // The border between the dark upper part and the grey below. At 180 px wide a unit is 2 px, so
    // the border lies at 190, or at 310 with the offset of 60.
    const float y0 = (offset + 95.0f) * E;
    const auto dark = sectionGrey.darker (0.8f);

    g.setColour (sectionGrey);
    g.fillRect (juce::Rectangle<float> (0.0f, y0, W, static_cast<float> (getHeight()) - y0));

    // The upper part: a notch pointing in from the left edge, a small triangle hanging below it.
    juce::Path upper;
    upper.startNewSubPath (0.0f, 0.0f);
    upper.lineTo (0.0f, (offset + 7.5f) * E);
    // The tip at 17.5 units is level with the middle of the "adjust to" button, which spans 5 to
    // 30 units.
    upper.lineTo (10.0f * E, (offset + 17.5f) * E);
    upper.lineTo (0.0f, (offset + 27.5f) * E);
    upper.lineTo (0.0f, y0);
    // The triangle hangs 10 units below the border, down to where resized starts the power button.
    upper.lineTo (W - 12.5f * E - 20.0f * E, y0);
    upper.lineTo (W - 12.5f * E - 10.0f * E, y0 + 10.0f * E);
    upper.lineTo (W - 12.5f * E, y0);
    upper.lineTo (W, y0);
    upper.lineTo (W, 0.0f);
    upper.closeSubPath();
    g.setColour (dark);
    g.fillPath (upper);

    // At 180 px wide a strip is 56 px high, which holds a 45 px undo button and its 10 px margin.
    // The second strip makes room for the sync-group box.
    const int strip = static_cast<int> (std::ceil (W * 28.0f / 90.0f));
    const int h = static_cast<bool> (showSyncGroupBox.getValue()) ? 2 * strip : strip;
    g.fillRect (0, getHeight() - h, getWidth(), h);
}

void AdjustmentComponent::resized()
{
    const double E = getWidth() / designUnits;
    // Truncates to whole pixels. The upper rows start from the previous row's actual bottom plus a
    // truncated gap, so rounding cannot make them overlap.
    const auto u = [E] (double units) { return static_cast<int> (units * E); };
    const double offset = contentOffset;

    adjustToButton.setBounds (u (12.0), u (offset + 5.0), u (73.0), u (25.0));
    const int rowHeight = adjustToButton.getHeight();
    adjustmentTypeSwitcher.setBounds (u (5.0), adjustToButton.getBottom() + u (5.0), u (80.0), rowHeight);
    adjustmentTargetSlider.setBounds (u (5.0), adjustmentTypeSwitcher.getBottom() + u (5.0), u (80.0), rowHeight);
    powerButton.setBounds (0, u (offset + 95.0) + u (10.0), getWidth(), u (25.0));

    const int m = u (5.0);
    syncGroupBox.setBounds (adjustmentTargetSlider.getX(), getHeight() - rowHeight - m, adjustmentTargetSlider.getWidth(),
                            rowHeight);

    const int s = static_cast<int> (rowHeight * 0.9);
    // Without the sync-group box the undo and redo buttons move down to the bottom margin in its
    // place.
    const int rowY = static_cast<bool> (showSyncGroupBox.getValue()) ? syncGroupBox.getY() - s - m : getHeight() - s - m;
    undoButton.setBounds ((getWidth() - m) / 2 - s, rowY, s, s);
    redoButton.setBounds (undoButton.getRight() + m, rowY, s, s);

    const int faderWidth = getWidth() * 68 / 90;
    // The fader fills what the two stacks leave. At 180 x 600 with the box shown and no offset,
    // the power button ends at 260 and the undo button starts at 485, so the height is 485 - 10 -
    // 260 - 2 = 213. In a low section the result can be negative; the visibility test at the end
    // then hides the fader.
    gainSlider.setBounds ((getWidth() - faderWidth) / 2, powerButton.getBottom(), faderWidth,
                          undoButton.getY() - m - powerButton.getBottom() - 2);

    // A section too low for all of it leaves out what has no room: the rows from the top stay
    // while they end within it, the row at the bottom while it stands below them, and the fader
    // while its cap fits whole above its value box with at least a row of travel (a cap cut off
    // by its own bounds looks broken and has nowhere to move).
    int upperBottom = 0;
    bool allUpperRowsShown = true;

    for (auto* row :
         { static_cast<juce::Component*> (&adjustToButton), static_cast<juce::Component*> (&adjustmentTypeSwitcher),
           static_cast<juce::Component*> (&adjustmentTargetSlider), static_cast<juce::Component*> (&powerButton) })
    {
        // Once one row does not fit, the rows after it are hidden as well, and upperBottom stays
        // at the last visible one. At 180 x 200 without offset the target row ends at 180 and
        // stays, while the power button would end at 260 and goes.
        allUpperRowsShown = allUpperRowsShown && row->getBottom() <= getHeight();
        row->setVisible (allUpperRowsShown);

        if (allUpperRowsShown)
            upperBottom = row->getBottom();
    }

    syncGroupBox.setVisible (static_cast<bool> (showSyncGroupBox.getValue()) && syncGroupBox.getY() >= upperBottom);

    for (auto* button : { &undoButton, &redoButton })
        button->setVisible (undoButton.getY() >= upperBottom);

    const int faderRoom =
        gainSlider.getTextBoxHeight() + 2 * fineAdjustmentLookAndFeel.getSliderThumbRadius (gainSlider) + rowHeight;
    // The fader's lower end is measured from the undo button, so it is shown only together with
    // that button.
    gainSlider.setVisible (allUpperRowsShown && undoButton.isVisible() && gainSlider.getHeight() >= faderRoom);
}

// Clicks on undo and redo arrive here too, as this object listens to them, but they change nothing
// in this class.
void AdjustmentComponent::buttonClicked (juce::Button* button)
{
    if (button == &powerButton)
        gainSlider.setEnabled (powerButton.getToggleState());
}

// JUCE may hand listeners a copy of the Value, so the settings are recognised by their shared
// source and not by address. The offset must be updated before resized reads it.
void AdjustmentComponent::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (resetAndPauseInside))
        contentOffset = static_cast<bool> (resetAndPauseInside.getValue()) ? resetAndPauseOffset : 0;
    else if (! value.refersToSameSourceAs (showSyncGroupBox))
        return;

    // Laying out again also shows the sync-group box by its setting, where it has room.

    resized();
    // The component's own size has not changed, so the background, which depends on both settings,
    // has to be invalidated explicitly.
    repaint();
}
