/*
 * Decides on every drag step whether the target is open, writes that to the shared Value, and
 * passes the step to the base class for resizing only while it is open. mouseDown has to run
 * first, as it records the size the decision is measured against.
 */
#include "editor/ResizableClosingEdgeComponent.h"

ResizableClosingEdgeComponent::ResizableClosingEdgeComponent (juce::Component* targetComponent,
                                                              juce::ComponentBoundsConstrainer* boundsConstrainer,
                                                              juce::ResizableEdgeComponent::Edge edgeToResize,
                                                              juce::Value& show)
    : juce::ResizableEdgeComponent (targetComponent, boundsConstrainer, edgeToResize),
      target (targetComponent),
      constrainer (boundsConstrainer),
      edge (edgeToResize)
{
    showValue.referTo (show);
}

ResizableClosingEdgeComponent::~ResizableClosingEdgeComponent() = default;

void ResizableClosingEdgeComponent::mouseDown (const juce::MouseEvent& e)
{
    if (target == nullptr)
        return;

    // Drag distances count from the press, so they are compared with the size at that moment, not
    // with the one the drag has since changed.
    originalBounds = target->getBounds();
    juce::ResizableEdgeComponent::mouseDown (e);
}

void ResizableClosingEdgeComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (target == nullptr)
        return;

    if (constrainer != nullptr)
    {
        // Width 300 and minimum 200: the target closes beyond 300 - 100 = 200 px to the right and
        // opens again at 200 or less.
        if (edge == leftEdge)
            showValue =
                ! (e.getDistanceFromDragStartX() > originalBounds.getWidth() - constrainer->getMinimumWidth() / 2);
        else if (edge == topEdge)
            showValue =
                ! (e.getDistanceFromDragStartY() > originalBounds.getHeight() - constrainer->getMinimumHeight() / 2);
    }

    // A closed target keeps its size; so does one that is being animated.
    if (static_cast<bool> (showValue.getValue()) && ! juce::Desktop::getInstance().getAnimator().isAnimating (target))
        juce::ResizableEdgeComponent::mouseDrag (e);
}
