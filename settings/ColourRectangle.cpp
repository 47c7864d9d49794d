#include "settings/ColoursTab.h"

namespace Settings
{
ColoursTab::ColourRectangle::ColourRectangle (bool alphaChannelIsEditable)
    : alphaChannelEditable (alphaChannelIsEditable)
{
    selectorOpened->value.addListener (this);
    colour.addListener (this);
}

ColoursTab::ColourRectangle::~ColourRectangle()
{
    // An open selector lives on in its call-out box; it must not call back into a square that is gone.
    for (auto& selector : selectors)
        if (selector != nullptr)
            selector->removeChangeListener (this);

    colour.removeListener (this);
    selectorOpened->value.removeListener (this);
}

void ColoursTab::ColourRectangle::setColour (juce::Colour newColour)
{
    colour = newColour.toString();
}

juce::Colour ColoursTab::ColourRectangle::getColour() const
{
    return juce::Colour::fromString (colour.toString());
}

void ColoursTab::ColourRectangle::paint (juce::Graphics& g)
{
    g.fillAll (getColour());

    if (dragHighlight)
    {
        g.setColour (juce::Colours::red);
        g.drawRect (getLocalBounds(), 2);
    }
}

void ColoursTab::ColourRectangle::mouseUp (const juce::MouseEvent& event)
{
    if (event.mouseWasClicked() && armed)
        openSelector();
    else
        armed = true;
}

void ColoursTab::ColourRectangle::openSelector()
{
    int selectorFlags = juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders
                        | juce::ColourSelector::showColourspace;

    if (alphaChannelEditable)
        selectorFlags |= juce::ColourSelector::showAlphaChannel;

    auto selector = std::make_unique<juce::ColourSelector> (selectorFlags, 4, 7);
    selector->setCurrentColour (getColour(), juce::sendNotification);
    selector->addChangeListener (this);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector->setColour (juce::ColourSelector::labelTextColourId, juce::Colours::white.darker (0.2f));
    selector->setSize (280, 350);

    selectors.removeIf ([] (const auto& s) { return s == nullptr; });
    selectors.add (selector.get());

    // The area in the parent's own coordinates, so the box points at the square also while the
    // editor's content is scaled.
    if (callOutParent != nullptr)
        juce::CallOutBox::launchAsynchronously (std::move (selector),
                                                callOutParent->getLocalArea (this, getLocalBounds()), callOutParent);
    else
        juce::CallOutBox::launchAsynchronously (std::move (selector), getScreenBounds(), nullptr);

    // One asynchronous notification, which reaches every square after this click has been handled.
    selectorOpened->value = false;
    selectorOpened->value = true;
    openedSelector = true;
}

void ColoursTab::ColourRectangle::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging ("a colour", this, juce::ScaledImage(), false);

    // Near the top or bottom edge of the scrolled tab, the tab scrolls with the drag.
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
    {
        beginDragAutoRepeat (50);
        const auto position = viewport->getLocalPoint (this, event.getPosition());
        viewport->autoScroll (position.x, position.y, 20, 10);
    }
}

void ColoursTab::ColourRectangle::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
    {
        setColour (selector->getCurrentColour());
        repaint();
    }
}

void ColoursTab::ColourRectangle::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (selectorOpened->value))
    {
        // The square whose selector opened last waits for one more click; all others open at once.
        armed = ! openedSelector;
        openedSelector = false;
    }
    else
    {
        repaint();
    }
}

bool ColoursTab::ColourRectangle::isInterestedInDragSource (const SourceDetails&)
{
    return true;
}

void ColoursTab::ColourRectangle::itemDragEnter (const SourceDetails& details)
{
    if (details.sourceComponent.get() != this)
    {
        dragHighlight = true;
        repaint();
    }
}

void ColoursTab::ColourRectangle::itemDragExit (const SourceDetails&)
{
    dragHighlight = false;
    repaint();
}

void ColoursTab::ColourRectangle::itemDropped (const SourceDetails& details)
{
    auto* source = dynamic_cast<ColourRectangle*> (details.sourceComponent.get());

    if (source != nullptr && source != this)
    {
        auto dropped = source->getColour();

        if (! alphaChannelEditable)
            dropped = dropped.withAlpha (1.0f);

        setColour (dropped);
    }

    dragHighlight = false;
    repaint();
}
} // namespace Settings
