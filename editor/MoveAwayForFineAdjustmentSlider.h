#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The adjustment section's vertical gain fader. A drag up or down changes the value, the full
    range over the thumb's travel; the further the pointer has moved sideways from where the drag
    began (beyond 20 px), the smaller the change per pixel, so a user can move away to fine-tune.
    Ctrl gives a fixed fine step (0.005 per pixel); Alt or a double click returns to 0.

    It handles the mouse itself instead of juce::Slider's dragging and therefore reports drag
    start and end to its own listeners. [message thread]
*/
class MoveAwayForFineAdjustmentSlider : public juce::Slider
{
public:
    /** Linear vertical, text box below. */
    MoveAwayForFineAdjustmentSlider();
    ~MoveAwayForFineAdjustmentSlider() override;

    /** Value changes, drag start and drag end. */
    void addListener (juce::Slider::Listener* listener);
    void removeListener (juce::Slider::Listener* listener);

    /** Turns true at every mouse release (bool); the owner sets it back to false. */
    juce::Value getMouseUpValue() { return mouseUpValue; }

    /** Pixels of thumb travel, at least 1 (0 until the first layout). */
    int getSliderRegionSize() const noexcept { return sliderRegionSize; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

    /** Sideways distance within which the fader follows the pointer one to one. */
    static constexpr float fullSpeedDistance = 20.0f;
    /** Value change per pixel while Ctrl is held. */
    static constexpr double fineStepPerPixel = 0.005;

    /** How much of the full speed a drag keeps at this sideways distance from its start. */
    static float speedFactor (float sidewaysDistance) noexcept;

private:
    /** Brackets a drag: reports its start on construction and its end on destruction. */
    class DragNotification
    {
    public:
        explicit DragNotification (MoveAwayForFineAdjustmentSlider& slider);
        ~DragNotification();

    private:
        MoveAwayForFineAdjustmentSlider& owner;
        JUCE_DECLARE_NON_COPYABLE (DragNotification)
    };

    void dragStep (const juce::MouseEvent& e);

    std::unique_ptr<DragNotification> dragNotification;
    juce::ListenerList<juce::Slider::Listener> dragListeners;
    double valueBeingDragged = 0.0;
    juce::Point<float> mouseDownPosition;
    float lastMouseY = 0.0f;
    int sliderRegionSize = 0;
    juce::Value mouseUpValue { juce::var (false) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoveAwayForFineAdjustmentSlider)
};
