/*
 * Drives a real FloatingToolWindow on the test X display and checks its placement, limits, keys
 * and the way it closes. open() builds the window, which puts itself into the unique_ptr it is
 * given, then makes it visible through the shared shown value and pumps messages until it is on
 * the screen. The state string belongs to the fixture and outlives each window, so a test can
 * close one window and have the next restored from the text it left.
 */
#include "settings/FloatingToolWindow.h"
#include "editor/XvfbDisplay.h"
#include "offline/OfflineTestSupport.h"

#include <gtest/gtest.h>

using OfflineTest::pumpUntil;

namespace
{
/** A real window on the test display: the X server must be up before JUCE first connects. */
class FloatingToolWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! XvfbDisplay::shared().isAvailable())
            GTEST_SKIP() << XvfbDisplay::shared().getError();
    }

    // Runs after a skipped SetUp too, where window is still null and the reset does nothing.
    void TearDown() override { window.reset(); }

    void open (int width = 380, int height = 700)
    {
        auto* content = new juce::Component();
        content->setSize (10, 10);
        // The pointer from new is not kept here: the window is reached through the unique_ptr
        // passed in, which is also what empties when the window closes itself.
        new FloatingToolWindow ("Settings", state, content, window, width, height, 300, 400, 1000, 1000);
        ASSERT_EQ (window.get() != nullptr, true);
        // Both Values share one source from here on, so setting shown makes the window visible,
        // and the flag can still be read once the window is deleted.
        shown.referTo (window->getWindowShownValue());
        shown = true;
        ASSERT_TRUE (pumpUntil ([this] { return window->getPeer() != nullptr && window->isShowing(); }));
    }

    void pressKey (const juce::KeyPress& key)
    {
        ASSERT_NE (window, nullptr);
        window->getPeer()->handleKeyPress (key);
    }

    juce::String state;
    juce::Value shown;
    std::unique_ptr<FloatingToolWindow> window;
};
} // namespace

TEST_F (FloatingToolWindowTest, AnEmptyStateOpensAtTheGivenSizeCentredOnTheScreen)
{
    open();

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto bounds = window->getBounds();
    EXPECT_EQ (bounds.getWidth(), 380);
    EXPECT_EQ (bounds.getHeight(), 700);
    EXPECT_NEAR (bounds.getCentreX(), screen.getCentreX(), 1);
    EXPECT_NEAR (bounds.getCentreY(), screen.getCentreY(), 1);
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xffd3d3d3));
}

TEST_F (FloatingToolWindowTest, EscapeAndTheCloseButtonClearTheShownFlagAndDeleteTheWindow)
{
    for (const bool escape : { true, false })
    {
        SCOPED_TRACE (escape ? "Escape" : "close button");
        open();
        // A SafePointer turns null when its component is deleted, which shows whether the content
        // was destroyed without touching freed memory.
        juce::Component::SafePointer<juce::Component> content (window->getContentComponent());

        if (escape)
            pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            window->closeButtonPressed();

        EXPECT_EQ (window, nullptr);
        EXPECT_EQ (content, nullptr); // the content went with the window
        EXPECT_FALSE (static_cast<bool> (shown.getValue()));
    }
}

TEST_F (FloatingToolWindowTest, TheStateTextFollowsTheWindowAndRestoresItsPlaceAndSize)
{
    open();
    const juce::Rectangle<int> moved { 120, 90, 420, 640 };
    window->setBounds (moved);
    // The text is written some time after the move, so the test waits until it matches the present
    // bounds; closing earlier could leave an older place in it.
    ASSERT_TRUE (pumpUntil ([this] { return state.isNotEmpty() && state == window->getWindowStateAsString(); }));

    window->closeButtonPressed();
    ASSERT_EQ (window, nullptr);

    // The size asked for differs from the saved 420 by 640, so getting the moved bounds back
    // proves that the state text wins over the arguments.
    open (500, 450);
    EXPECT_EQ (window->getBounds(), moved);

    // A text that cannot be read opens the window as an empty one does.
    window.reset();
    // Set only once the window is gone, since an open window writes its own state into this
    // string.
    state = "not a window state";
    open (500, 450);
    EXPECT_EQ (window->getWidth(), 500);
    EXPECT_EQ (window->getHeight(), 450);
}

TEST_F (FloatingToolWindowTest, TheContentAreaStaysWithinTheLimits)
{
    open();
    juce::BorderSize<int> frame;

    if (const auto reported = window->getPeer()->getFrameSizeIfPresent())
        frame = *reported;

    window->setBoundsConstrained ({ 10, 10, 5000, 5000 });
    EXPECT_LE (window->getWidth(), 1000 + frame.getLeftAndRight());
    EXPECT_LE (window->getHeight(), 1000);

    window->setBoundsConstrained ({ 10, 10, 50, 50 });
    // The limits hold for the content, so the frame comes on top: with borders of 4 pixels left
    // and right, the narrowest window would be 308 wide.
    EXPECT_EQ (window->getWidth(), 300 + frame.getLeftAndRight());
    EXPECT_EQ (window->getHeight(), 400 + frame.getTopAndBottom());
}

TEST_F (FloatingToolWindowTest, CtrlCommaRaisesTheAudioSettingsRequestOnlyWhenForwarded)
{
    const juce::KeyPress ctrlComma (',', juce::ModifierKeys::ctrlModifier, 0);
    juce::Value request (false);

    open();
    pressKey (ctrlComma);
    EXPECT_FALSE (static_cast<bool> (request.getValue()));

    window->forwardAudioSettingsKeyTo (request);
    // Another key with the same modifier leaves the request alone, so Ctrl by itself is not
    // enough.
    pressKey (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_FALSE (static_cast<bool> (request.getValue()));
    pressKey (ctrlComma);
    EXPECT_TRUE (static_cast<bool> (request.getValue()));
    EXPECT_NE (window, nullptr);
}
