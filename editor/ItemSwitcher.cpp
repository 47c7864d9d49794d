/*
 * Steps through a list of texts, with selectedIndex as the single source of the selection. The
 * arrows only write the index; the switcher listens to that Value and sets the caption when it
 * changes, so a change made by the owner through the Value takes the same path.
 */
#include "editor/ItemSwitcher.h"

ItemSwitcher::ItemSwitcher()
{
    selectedIndex.addListener (this);

    caption.getColourValue() = juce::Colour (127, 127, 127).brighter (1.2f).toString();
    caption.setInterceptsMouseClicks (false, false);
    caption.setTextHeightProportion (0.84f);
    addAndMakeVisible (caption);

    for (auto* arrow : { &leftArrow, &rightArrow })
    {
        arrow->setArrowColour (juce::Colour (127, 127, 127));
        arrow->addListener (this);
        addAndMakeVisible (arrow);
    }
}

ItemSwitcher::~ItemSwitcher()
{
    leftArrow.removeListener (this);
    rightArrow.removeListener (this);
    selectedIndex.removeListener (this);
}

void ItemSwitcher::addItem (const juce::String& text, int index)
{
    if (index == items.size())
        items.add (text);
    else if (index >= 0 && index < items.size())
        items.set (index, text);
    else
        return;

    if (items.size() == 1)
        selectedIndex = 0;

    // A replaced text of the item on show appears at once.
    const int selected = static_cast<int> (selectedIndex.getValue());

    // Replacing a text leaves the index as it was, so valueChanged would not run and the caption
    // has to be set here.
    if (selected == index)
        caption.setText (items[index]);
}

void ItemSwitcher::resized()
{
    auto area = getLocalBounds();
    // Each arrow is half as wide as the switcher is high: at 200 x 20 the arrows take 10 px each
    // and the caption 180.
    leftArrow.setBounds (area.removeFromLeft (getHeight() / 2));
    rightArrow.setBounds (area.removeFromRight (getHeight() / 2));
    caption.setBounds (area);
}

void ItemSwitcher::buttonClicked (juce::Button* button)
{
    int index = static_cast<int> (selectedIndex.getValue());

    if (index == -1 || items.isEmpty())
        return;

    // With three items, left from 0 leads to 2 and right from 2 leads to 0.
    if (button == &leftArrow)
        index = index == 0 ? items.size() - 1 : index - 1;
    else if (button == &rightArrow)
        index = index + 1 == items.size() ? 0 : index + 1;

    selectedIndex = index;
}

void ItemSwitcher::valueChanged (juce::Value&)
{
    const int index = static_cast<int> (selectedIndex.getValue());

    // An index outside the list, such as -1, leaves the previous caption in place.
    if (juce::isPositiveAndBelow (index, items.size()))
        caption.setText (items[index]);
}
