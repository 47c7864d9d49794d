/*
 * Exercises three small controls without a window: the switcher that steps through items with two
 * arrows, the arrow button itself and the banner that names a file. The switcher's state is one
 * Value holding the index of the selected item, or -1 for none. An arrow changes that Value and
 * the caption follows through an asynchronous message, so the tests flush the message queue before
 * reading the caption. The drawn controls are checked through their path or through the pixels of
 * a snapshot.
 */
#include "editor/ItemSwitcher.h"
#include "editor/FileNameBanner.h"
#include "editor/LightArrowButton.h"

#include "SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
int selectedOf (ItemSwitcher& switcher)
{
    return static_cast<int> (switcher.getValueObject().getValue());
}

// triggerClick only posts the click, so without the flush the test would look at the switcher
// before the button had acted. The same flush delivers the change of the Value to the caption.
void click (juce::Button& button)
{
    button.triggerClick();
    SyntheticMouse::flush();
}
} // namespace

TEST (ItemSwitcher, ArrowsWrapAroundFourItems)
{
    ItemSwitcher adjustment;
    const juce::StringArray items { "I", "S_Max", "M_Max", "T.Peak" };

    for (int i = 0; i < items.size(); ++i)
    {
        adjustment.addItem (items[i], i);
        EXPECT_EQ (selectedOf (adjustment), 0) << "adding keeps the first item selected";
    }

    // The caption is set by the Value's change message, so it can't be read straight after
    // addItem.
    SyntheticMouse::flush();
    EXPECT_EQ (adjustment.getCaption().getText(), "I");

    const struct
    {
        const char* name;
        int from;
        bool right;
        int to;
    } cases[] = { { "left from the first", 0, false, 3 },
                  { "right from the last", 3, true, 0 },
                  { "right in the middle", 1, true, 2 },
                  { "left in the middle", 2, false, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The start index is stored at once, so the click steps from it although its own message
        // is still waiting. With four items, left from 0 wraps to 3 and right from 3 wraps to 0.
        adjustment.getValueObject() = c.from;
        click (c.right ? static_cast<juce::Button&> (adjustment.getRightArrow()) : adjustment.getLeftArrow());
        EXPECT_EQ (selectedOf (adjustment), c.to);
        EXPECT_EQ (adjustment.getCaption().getText(), items[c.to]);
    }

    // An out-of-range index leaves the caption as it was.
    adjustment.getValueObject() = 7;
    SyntheticMouse::flush();
    // Item 1 is where the last row of the table ended, so its text is the one that must survive
    // the index 7.
    EXPECT_EQ (adjustment.getCaption().getText(), items[1]);
}

TEST (ItemSwitcher, WithoutItemsOrSelectionTheArrowsDoNothing)
{
    ItemSwitcher empty;
    click (empty.getRightArrow());
    EXPECT_EQ (selectedOf (empty), -1);

    ItemSwitcher unselected;
    unselected.addItem ("I", 0);
    unselected.addItem ("S_Max", 1);
    // Items exist but none is selected. Plain stepping from -1 would make the right arrow choose
    // item 0, and the test demands that it stays at -1.
    unselected.getValueObject() = -1;
    click (unselected.getLeftArrow());
    click (unselected.getRightArrow());
    EXPECT_EQ (selectedOf (unselected), -1);
}

TEST (ItemSwitcher, CaptionAndArrowsShareTheBoundsAsTheHeightSays)
{
    ItemSwitcher switcher;
    switcher.setBounds (0, 0, 120, 30);
    // Each arrow is half as wide as the switcher is high, 30 / 2 = 15, and the caption gets the
    // rest: 120 - 2 x 15 = 90.
    EXPECT_EQ (switcher.getLeftArrow().getBounds(), juce::Rectangle<int> (0, 0, 15, 30));
    EXPECT_EQ (switcher.getRightArrow().getBounds(), juce::Rectangle<int> (105, 0, 15, 30));
    EXPECT_EQ (switcher.getCaption().getBounds(), juce::Rectangle<int> (15, 0, 90, 30));
    EXPECT_EQ (switcher.getCaption().getColourValue().toString(), "ffc4c4c4");
}

TEST (LightArrowButton, RightArrowMirrorsTheLeftAndAPressedArrowIsOnePixelLower)
{
    LightArrowButton left (0), right (1);
    left.setBounds (0, 0, 20, 30);
    right.setBounds (0, 0, 20, 30);

    const auto leftPath = left.getArrowPath (false);
    const auto rightPath = right.getArrowPath (false);
    const auto leftBounds = leftPath.getBounds();
    const auto rightBounds = rightPath.getBounds();
    // Mirroring about the middle of the button keeps the bounds, so these can't tell the two
    // arrows apart; the points checked below do.
    EXPECT_NEAR (leftBounds.getX(), rightBounds.getX(), 1e-4f);
    EXPECT_NEAR (leftBounds.getY(), rightBounds.getY(), 1e-4f);
    EXPECT_NEAR (leftBounds.getWidth(), rightBounds.getWidth(), 1e-4f);
    EXPECT_NEAR (leftBounds.getCentreX(), 10.0f, 1e-4f);
    EXPECT_NEAR (leftBounds.getCentreY(), 15.0f, 1e-4f);
    // 92.5 x 150 fitted into 18 x 27: the height limits, scale 0.18.
    EXPECT_NEAR (leftBounds.getWidth(), 16.65f, 1e-3f);
    // The fit takes the smaller of 18 / 92.5 = 0.195 and 27 / 150 = 0.18, so the shape is not
    // distorted and the width comes to 92.5 x 0.18 = 16.65.
    EXPECT_NEAR (leftBounds.getHeight(), 27.0f, 1e-3f);

    // Each point is compared with its mirror image across the 20 px width, so x = 3 in the left
    // arrow belongs to x = 17 in the right one.
    for (const auto& [x, y] : { std::pair { 3.0f, 15.0f }, { 8.0f, 8.0f }, { 12.0f, 15.0f }, { 8.0f, 22.0f } })
    {
        SCOPED_TRACE (juce::String (x) + ", " + juce::String (y));
        EXPECT_EQ (leftPath.contains (x, y), rightPath.contains (20.0f - x, y));
    }

    const auto pressed = left.getArrowPath (true).getBounds();
    EXPECT_NEAR (pressed.getX(), leftBounds.getX(), 1e-4f);
    EXPECT_NEAR (pressed.getY(), leftBounds.getY() + 1.0f, 1e-4f);

    // Painted in its colour: half transparent while disabled.
    left.setArrowColour (juce::Colours::red);
    left.setEnabled (false);
    const auto image = left.createComponentSnapshot (left.getLocalBounds());
    // Half of 255 is 127.5, rounded to 128. The point lies well inside the arrow, so no softened
    // edge lowers its alpha.
    EXPECT_EQ (image.getPixelAt (3, 15).getAlpha(), 128);
}

TEST (FileNameBanner, NamesTheFileAndCutsALongNameInside)
{
    FileNameBanner banner;
    banner.setBounds (0, 0, 200, 30);
    banner.setFileName ("mix.wav");
    EXPECT_EQ (banner.getText(), "File: mix.wav");

    // 15 characters repeated 40 times make 600, far more than 200 px can hold.
    banner.setFileName (juce::String::repeatedString ("very long name ", 40));
    const auto image = banner.createComponentSnapshot (banner.getLocalBounds());

    // Orange everywhere outside the text, to both ends; the text ends before the edge.
    EXPECT_EQ (image.getPixelAt (0, 2), juce::Colour (FileNameBanner::backgroundColour));
    EXPECT_EQ (image.getPixelAt (199, 1), juce::Colour (FileNameBanner::backgroundColour));
    bool textDrawn = false;

    // Row 15 is the middle of the 30 px height. The background is bright, so a dark pixel there
    // can only belong to the text.
    for (int x = 0; x < 200; ++x)
        textDrawn = textDrawn || image.getPixelAt (x, 15).getBrightness() < 0.3f;

    EXPECT_TRUE (textDrawn);
}
