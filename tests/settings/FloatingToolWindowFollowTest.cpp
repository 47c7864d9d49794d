#include "settings/FloatingToolWindow.h"
#include "tests/editor/XvfbDisplay.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

using MessageLoop::pumpUntil;

// A tool window that follows an editor: hidden while the editor does not show, whether its own
// window is hidden or a host's window around it is unmapped (which JUCE itself never learns of),
// and back at its place when the editor shows again.

namespace
{
struct Case
{
    const char* name;
    /** Embedded in a window of the test, as a host embeds a plug-in's editor. */
    bool embedded;
};

class FloatingToolWindowFollow : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        if (! XvfbDisplay::shared().isAvailable())
            GTEST_SKIP() << XvfbDisplay::shared().getError();

        editor.setSize (200, 100);
    }

    void TearDown() override
    {
        window.reset();
        editor.removeFromDesktop();

        if (hostWindow != 0)
            XvfbDisplay::shared().destroyWindow (hostWindow);
    }

    void openWindow()
    {
        auto* content = new juce::Component();
        content->setSize (10, 10);
        new FloatingToolWindow ("Settings", state, content, window, 380, 500, 300, 50, 1000, 1000);
        window->followVisibilityOf (editor);
    }

    /** Hides or shows the editor the way the case does. */
    void showEditor (bool show)
    {
        if (GetParam().embedded)
            XvfbDisplay::shared().setMapped (hostWindow, show);
        else
            editor.setVisible (show);
    }

    juce::Component editor;
    unsigned long hostWindow = 0;
    juce::String state;
    std::unique_ptr<FloatingToolWindow> window;
};
} // namespace

TEST_P (FloatingToolWindowFollow, HidesWhileTheEditorDoesNotShowAndComesBackAtItsPlace)
{
    if (GetParam().embedded)
    {
        hostWindow = XvfbDisplay::shared().createWindow (200, 100);
        editor.setVisible (true);
        editor.addToDesktop (0, reinterpret_cast<void*> (hostWindow));
    }
    else
    {
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);
    }

    openWindow();
    ASSERT_TRUE (pumpUntil ([&] { return window->isShowing(); }));
    window->setTopLeftPosition (123, 234);
    const auto place = window->getBounds();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        showEditor (false);
        ASSERT_TRUE (pumpUntil ([&] { return ! window->isVisible(); })) << "stayed on the screen";

        showEditor (true);
        ASSERT_TRUE (pumpUntil ([&] { return window->isVisible(); })) << "did not come back";
        EXPECT_EQ (window->getBounds(), place);
    }
}

INSTANTIATE_TEST_SUITE_P (EditorWindows, FloatingToolWindowFollow,
                          ::testing::Values (Case { "ownWindowHidden", false }, Case { "hostWindowUnmapped", true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// An editor not on the desktop yet (a plug-in's editor before its host embeds it) says nothing
// about the screen: the window stays.
TEST (FloatingToolWindowFollowing, AnEditorNotOnTheDesktopLeavesTheWindowShown)
{
    if (! XvfbDisplay::shared().isAvailable())
        GTEST_SKIP() << XvfbDisplay::shared().getError();

    juce::Component editor;
    editor.setSize (200, 100);
    juce::String state;
    std::unique_ptr<FloatingToolWindow> window;
    new FloatingToolWindow ("Settings", state, new juce::Component(), window, 380, 500, 300, 50, 1000, 1000);
    window->followVisibilityOf (editor);

    // The state timer checks the editor before it writes the state text.
    ASSERT_TRUE (pumpUntil ([&] { return state.isNotEmpty(); }));
    EXPECT_TRUE (window->isVisible());
}
