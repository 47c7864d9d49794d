/*
 * Checks where the message box lands in its dialog, what it shows and how it is dismissed. The
 * placement arithmetic is tested on its own through a static function, then dialogs of fixed size
 * are shown, painted and closed. showMessage both fills the texts and makes the dialog visible,
 * and its last argument decides whether a message already on display may be replaced.
 */
#include "settings/MessageDialog.h"
#include "support/ComponentImages.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace ComponentImages;

TEST (DialogBackdrop, TheBoxIsCentredButItsBottomStaysInTheDialog)
{
    struct Case
    {
        int width, height, boxWidth, boxHeight;
        juce::Rectangle<int> expected;
    };

    // Centring halves the free space and drops the fraction: (1075 - 500) / 2 gives x = 287 and
    // (455 - 300) / 2 gives y = 77. In the second case centring would give y = -50 and a bottom at
    // 250, below the dialog's 200, so the box moves up to y = 200 - 300 = -100. Sideways there is
    // no such rule: a box that is too wide overhangs equally, as x = -50 shows.
    const Case cases[] = {
        { 1075, 455, 500, 300, { 287, 77, 500, 300 } },
        { 800, 200, 500, 300, { 150, -100, 500, 300 } }, // lower than the box: the top is cut off
        { 400, 300, 500, 300, { -50, 0, 500, 300 } },
        { 1075, 455, 450, 130, { 312, 162, 450, 130 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DialogBackdrop::boxBounds (c.width, c.height, c.boxWidth, c.boxHeight), c.expected);
}

TEST (MessageDialog, ShowsItsMessageInALightGreyBoxOverTheDimmedEditor)
{
    MessageDialog dialog;
    EXPECT_FALSE (dialog.isVisible());
    dialog.setBounds (0, 0, 1075, 455);

    dialog.showMessage ("Can't write the file", "Can't write the report to the file report.csv, access denied.", true);
    ASSERT_TRUE (dialog.isVisible());

    auto& box = dialog.getMessageComponent();
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (287, 77, 500, 300));
    EXPECT_EQ (box.title.getText(), "Can't write the file");
    EXPECT_EQ (box.text.getText(), "Can't write the report to the file report.csv, access denied.");
    EXPECT_EQ (box.title.getBounds(), juce::Rectangle<int> (24, 10, 452, 24));
    EXPECT_EQ (box.closeButton.getY(), 266);
    EXPECT_EQ (box.closeButton.getX(), (500 - box.closeButton.getWidth()) / 2);
    // The text fills what title and button leave, with gaps of 10: it starts at 10 + 24 + 10 = 44
    // and is 212 high, so it ends at 256, 10 above the button at 266.
    EXPECT_EQ (box.text.getBounds(), juce::Rectangle<int> (24, 44, 452, 266 - 34 - 20));

    const auto image = paint (dialog);
    // The point (5, 5) lies outside the box and shows the dimmed backdrop; the next one is 3
    // pixels inside the box corner, clear of the title that begins at (24, 10).
    EXPECT_TRUE (near (image.getPixelAt (5, 5), dimmedWhite()));
    EXPECT_TRUE (near (image.getPixelAt (287 + 3, 77 + 3), juce::Colours::lightgrey));
    // Title, text and the button are drawn into the box.
    EXPECT_GT (pixelsDifferingFrom (image, { 287 + 24, 77 + 10, 452, 24 }, juce::Colours::lightgrey), 50);
    EXPECT_GT (pixelsDifferingFrom (image, { 287 + 24, 77 + 44, 452, 40 }, juce::Colours::lightgrey), 50);
    // The button's bounds are relative to the box, so the box position is added to find them in
    // the image of the whole dialog.
    EXPECT_GT (pixelsDifferingFrom (image, box.closeButton.getBounds() + box.getPosition(), juce::Colours::lightgrey),
               50);
}

TEST (MessageDialog, ASecondMessageReplacesTheFirstOnlyWhenAskedTo)
{
    MessageDialog dialog;
    dialog.setBounds (0, 0, 800, 400);
    dialog.showMessage ("First", "first text", false);

    dialog.showMessage ("Second", "second text", false);
    EXPECT_EQ (dialog.getMessageComponent().title.getText(), "First");
    EXPECT_EQ (dialog.getMessageComponent().text.getText(), "first text");

    dialog.showMessage ("Third", "third text", true);
    EXPECT_EQ (dialog.getMessageComponent().title.getText(), "Third");

    // Hidden, the next message is shown whatever the flag says.
    dialog.setVisible (false);
    dialog.showMessage ("Fourth", "fourth text", false);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getMessageComponent().title.getText(), "Fourth");
}

TEST (MessageDialog, CloseReturnEscapeAndTheDimmedAreaHideIt)
{
    MessageDialog dialog;
    dialog.setBounds (0, 0, 800, 200);
    auto& close = dialog.getMessageComponent().closeButton;

    EXPECT_TRUE (close.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (close.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

    // An editor lower than the box: the close button stays inside it, at its bottom.
    dialog.showMessage ("Title", "Text", true);
    // The box's top is cut off at y = -100 here, so the button at 266 in the box lies at 166 in
    // the dialog and ends at 190.
    const auto closeInDialog = close.getBounds() + dialog.getMessageComponent().getPosition();
    EXPECT_EQ (closeInDialog.getBottom(), 200 - 10);
    EXPECT_GE (closeInDialog.getY(), 0);

    close.triggerClick();
    // triggerClick only posts a message, so the dialog hides once the loop has run. The mouse
    // press further down acts at once and needs no pumping.
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return ! dialog.isVisible(); }));

    dialog.showMessage ("Title", "Text", true);
    // The box starts at x = (800 - 500) / 2 = 150, so this press lands on the dimmed area to its
    // left.
    mouseDownAt (dialog, { 5.0f, 5.0f });
    EXPECT_FALSE (dialog.isVisible());
    // The texts stay until the next message.
    EXPECT_EQ (dialog.getMessageComponent().title.getText(), "Title");
}
