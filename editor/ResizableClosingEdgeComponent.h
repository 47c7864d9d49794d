#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A draggable edge that resizes its target and, dragged far enough to squeeze the target below
    half its minimum size, closes it through a shared "show" Value; dragging back opens it again.
    Only the left and top edges close. [message thread] */
class ResizableClosingEdgeComponent : public juce::ResizableEdgeComponent
{
public:
    /** showValue's source is shared; the constrainer may be null (the edge then never closes). */
    ResizableClosingEdgeComponent (juce::Component* target, juce::ComponentBoundsConstrainer* constrainer,
                                   juce::ResizableEdgeComponent::Edge edge, juce::Value& showValue);
    ~ResizableClosingEdgeComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    juce::Component::SafePointer<juce::Component> target;
    juce::ComponentBoundsConstrainer* constrainer;
    juce::Rectangle<int> originalBounds;
    juce::ResizableEdgeComponent::Edge edge;
    juce::Value showValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizableClosingEdgeComponent)
};
