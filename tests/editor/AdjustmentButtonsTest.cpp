/*
 * Checks the click area and the drawn pixels of the power and undo/redo buttons without a window.
 * The helper calls paintButton directly, so hover and press are plain arguments, and it paints on
 * a cleared transparent image, where alpha above 0 marks what the button drew. Single pixels then
 * stand for a part of the icon, and the highest alpha for the opacity of the whole button.
 */
#include "editor/PowerButton.h"
#include "editor/UndoRedoButton.h"

#include <gtest/gtest.h>

namespace
{
template <typename ButtonType>
juce::Image paintButton (ButtonType& button, bool mouseOver, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintButton (g, mouseOver, down);
    return image;
}

int highestAlpha (const juce::Image& image)
{
    int highest = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            highest = std::max (highest, static_cast<int> (image.getPixelAt (x, y).getAlpha()));

    return highest;
}
} // namespace

TEST (PowerButton, OnlyClicksInsideTheCircleCountAndItsColourFollowsTheState)
{
    PowerButton button;
    button.setBounds (0, 0, 60, 40); // radius 20 about (30, 20)

    // The edge itself is outside: (10, 20) is exactly 20 from the centre, (11, 20) only 19. Off
    // the axes, (45, 33) gives 15 * 15 + 13 * 13 = 394, below 400, and (46, 34) gives 452.
    const struct
    {
        int x, y;
        bool inside;
    } points[] = { { 30, 20, true }, { 11, 20, true }, { 10, 20, false }, { 30, 1, true }, { 0, 0, false },
                   { 59, 39, false }, { 45, 33, true }, { 46, 34, false } };

    for (const auto& p : points)
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        EXPECT_EQ (button.hitTest (p.x, p.y), p.inside);
    }

    // The bar of the icon crosses the middle of the upper half.
    button.setOnColour (juce::Colour (0xff0000bc));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paintButton (button, false, false).getPixelAt (30, 12), juce::Colour (0xff0000bc));
    button.setToggleState (false, juce::dontSendNotification);
    // Hover and press are both set here, and the off state must still show plain black.
    EXPECT_EQ (paintButton (button, true, true).getPixelAt (30, 12), juce::Colour (0xff000000));
}

TEST (UndoRedoButton, RedoIsTheMirrorOfUndoAndADisabledButtonIsHalfOpaque)
{
    UndoRedoButton undo (UndoRedoButton::undo), redo (UndoRedoButton::redo);
    undo.setBounds (0, 0, 50, 40);
    redo.setBounds (0, 0, 50, 40);

    const auto undoImage = paintButton (undo, false, false);
    const auto redoImage = paintButton (redo, false, false);
    int drawn = 0;

    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 50; ++x)
        {
            const int a = undoImage.getPixelAt (x, y).getAlpha();
            // In a 50 px wide image the mirror of column x is 49 - x, so 13 pairs with the 36 used
            // below.
            const int b = redoImage.getPixelAt (49 - x, y).getAlpha();
            ASSERT_NEAR (a, b, 3) << x << ", " << y;
            drawn += a > 128 ? 1 : 0;
        }
    }

    // Two blank images would mirror each other too, so enough solid pixels must have been counted.
    EXPECT_GT (drawn, 200);
    // The head points left: the undo arrow's left quarter holds its tip, the redo's right one.
    EXPECT_GT (undoImage.getPixelAt (13, 13).getAlpha(), 128);
    EXPECT_GT (redoImage.getPixelAt (36, 13).getAlpha(), 128);

    // Mid grey leaves room to brighten under the mouse, which white would not.
    undo.setArrowColour (juce::Colour (127, 127, 127));
    EXPECT_EQ (highestAlpha (paintButton (undo, true, false)), 255);
    EXPECT_GT (paintButton (undo, true, false).getPixelAt (13, 13).getBrightness(),
               paintButton (undo, false, false).getPixelAt (13, 13).getBrightness());

    undo.setEnabled (false);
    const auto disabled = paintButton (undo, true, false);
    EXPECT_NEAR (highestAlpha (disabled), 128, 1);
    // getPixelAt undoes the alpha premultiplication, so the red of a half-opaque pixel still reads
    // about 127; the tolerance takes up the rounding.
    EXPECT_NEAR (disabled.getPixelAt (13, 13).getRed(), 127, 3); // not brightened under the mouse
}
