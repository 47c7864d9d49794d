/*
 * Turns pointer movement into value changes step by step, without juce::Slider's own drag code.
 * mouseDown opens a DragNotification and seeds an accumulator, mouseDrag lets dragStep move it and
 * passes the snapped result to setValue, and mouseUp closes the notification.
 */
#include "editor/MoveAwayForFineAdjustmentSlider.h"

#include <cmath>

MoveAwayForFineAdjustmentSlider::DragNotification::DragNotification (MoveAwayForFineAdjustmentSlider& slider)
    : owner (slider)
{
    owner.startedDragging();
    const juce::Component::BailOutChecker checker (&owner);
    owner.dragListeners.callChecked (checker, [this] (juce::Slider::Listener& l) { l.sliderDragStarted (&owner); });
}

MoveAwayForFineAdjustmentSlider::DragNotification::~DragNotification()
{
    owner.stoppedDragging();
    owner.dragListeners.call ([this] (juce::Slider::Listener& l) { l.sliderDragEnded (&owner); });
}

MoveAwayForFineAdjustmentSlider::MoveAwayForFineAdjustmentSlider()
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow)
{
}

MoveAwayForFineAdjustmentSlider::~MoveAwayForFineAdjustmentSlider()
{
    // dragListeners is declared after dragNotification and would be destroyed first, so an open
    // drag must report its end here, while the list still exists.
    dragNotification.reset();
}

void MoveAwayForFineAdjustmentSlider::addListener (juce::Slider::Listener* listener)
{
    // The base list delivers value changes, dragListeners the drag start and end, so a listener
    // has to be in both.
    juce::Slider::addListener (listener);
    dragListeners.add (listener);
}

void MoveAwayForFineAdjustmentSlider::removeListener (juce::Slider::Listener* listener)
{
    juce::Slider::removeListener (listener);
    dragListeners.remove (listener);
}

float MoveAwayForFineAdjustmentSlider::speedFactor (float sidewaysDistance) noexcept
{
    if (sidewaysDistance < fullSpeedDistance)
        return 1.0f;

    // Begins at 1 for 20 px, so the speed does not jump: 30 px gives 1 / (1 + 1) = 0.5.
    return 1.0f / ((sidewaysDistance - fullSpeedDistance) * 0.1f + 1.0f);
}

void MoveAwayForFineAdjustmentSlider::resized()
{
    juce::Slider::resized();

    const int textBoxHeight = juce::jlimit (0, getHeight(), getTextBoxHeight());
    const int thumbRadius = getLookAndFeel().getSliderThumbRadius (*this);
    // The thumb radius is lost at both ends: 300 px with a 20 px text box and radius 22 leaves
    // 236. dragStep divides by this, hence the minimum of 1.
    sliderRegionSize = juce::jmax (1, getHeight() - textBoxHeight - 2 * thumbRadius);
}

void MoveAwayForFineAdjustmentSlider::mouseDown (const juce::MouseEvent& e)
{
    // The assignment below would report the new start before destroying an old notification, so
    // one left open is ended first.
    dragNotification.reset();

    if (! isEnabled())
        return;

    mouseDownPosition = e.position;

    if (getMaximum() > getMinimum())
    {
        valueBeingDragged = getValue();
        lastMouseY = e.position.y;
        dragNotification = std::make_unique<DragNotification> (*this);
        mouseDrag (e);
    }

    if (e.mods.isAltDown())
        setValue (0.0, juce::sendNotificationSync);
}

void MoveAwayForFineAdjustmentSlider::dragStep (const juce::MouseEvent& e)
{
    const float y = e.position.y;
    const auto up = -static_cast<double> (y - lastMouseY);

    if (e.mods.isCommandDown())
    {
        valueBeingDragged += up * fineStepPerPixel;
    }
    else
    {
        const float factor = speedFactor (std::abs (e.position.x - mouseDownPosition.x));
        // With a range of 24 over 200 px, 10 px up adds 1.2, or 0.6 when the pointer is 30 px to
        // the side.
        valueBeingDragged += (getMaximum() - getMinimum()) * (factor * up / sliderRegionSize);
    }

    valueBeingDragged = juce::jlimit (getMinimum(), getMaximum(), valueBeingDragged);
    lastMouseY = y;
}

void MoveAwayForFineAdjustmentSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    dragStep (e);
    // The accumulator itself stays within the range, so reversing at an end moves at once.
    valueBeingDragged = juce::jlimit (getMinimum(), getMaximum(), valueBeingDragged);
    // The accumulator keeps its unsnapped value, so small steps add up: at an interval of 0.1,
    // twenty fine pixels of 0.005 make one step.
    setValue (snapValue (valueBeingDragged, juce::Slider::absoluteDrag), juce::sendNotificationSync);

    if (e.mods.isAltDown())
        setValue (0.0, juce::sendNotificationSync);
}

void MoveAwayForFineAdjustmentSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    mouseUpValue = true;
    // Does not depend on isEnabled(), so a slider disabled during a drag still reports its end.
    dragNotification.reset();
}

void MoveAwayForFineAdjustmentSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // Told at once, so that the listeners hear the change between the start and the end they
    // turn into the host's gesture; told later it would arrive after the end, outside any gesture.
    const DragNotification gesture (*this);
    setValue (0.0, juce::sendNotificationSync);
}
