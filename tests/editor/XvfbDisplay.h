#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** An X display for tests that open real windows: the one in $DISPLAY, or else a private Xvfb
    server on a free display number that lives as long as the test process (the plug-ins keep
    their connections until the process ends). Sets $DISPLAY for whatever opens a connection
    afterwards, and interns the window-manager atoms JUCE looks up "if they exist" and then uses,
    which a bare server without window manager lacks. Use the one instance of shared().

    Kept free of JUCE and Xlib in its interface: both define names the other uses. */
class XvfbDisplay
{
public:
    /** The process's display, opened (and the server started) on first use. */
    static XvfbDisplay& shared();

    /** shared(), but on a private server even when $DISPLAY is set, provided nothing in this
        process opened the shared display before: synthetic pointer input must never reach a
        user's desktop. Check startedOwnServer(). */
    static XvfbDisplay& sharedPrivate();
    /** True once shared() was called in this process. */
    static bool sharedIsOpen();

    XvfbDisplay();
    ~XvfbDisplay();

    bool isAvailable() const noexcept { return display != nullptr; }
    const std::string& getError() const noexcept { return error; }
    /** True when this object started the server (no $DISPLAY was set). */
    bool startedOwnServer() const noexcept { return serverPid > 0; }

    /** A mapped top-level window for a plug-in to embed into; its X id. */
    unsigned long createWindow (int width, int height);
    void destroyWindow (unsigned long window);

    /** The window's pixels (with its children) as 0xAARRGGBB, row by row; empty on failure. */
    struct Pixels
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb;
    };
    Pixels capture (unsigned long window, int width, int height);

    /** Lets the server catch up with everything sent so far. */
    void sync();

    /** True when the server takes synthetic input (the XTest extension). */
    bool canFakeInput();
    /** Moves the pointer to (x, y) in the window's coordinates, as a user's mouse would. */
    void movePointerTo (unsigned long window, int x, int y);
    /** Presses or releases the left mouse button where the pointer is. */
    void setLeftButton (bool down);

    /** A mapped window anywhere on the display whose title is `title`; 0 when there is none. */
    unsigned long findWindowByTitle (const std::string& title);
    /** The window's size and position on the screen; false when it does not exist any more. */
    bool getWindowGeometry (unsigned long window, int& x, int& y, int& width, int& height);
    /** Maps or unmaps the window, as a host shows or hides its plug-in's window. */
    void setMapped (unsigned long window, bool mapped);
    /** The screen's root window, to capture all that shows. */
    unsigned long rootWindow();
    /** Whether the window exists and shows (it and all its ancestors mapped). */
    bool isViewable (unsigned long window);
    /** Draws a filled rectangle straight into the window, behind its owner's back: pixels the
        owner knows nothing of and repaints only when it repaints that area for its own reasons. */
    void fillRectangle (unsigned long window, int x, int y, int width, int height, std::uint32_t rgb);

    /** Gives the window the keyboard focus and presses and releases Escape there. */
    void pressEscapeIn (unsigned long window);

private:
    void* display = nullptr; // ::Display*
    int serverPid = 0;
    std::string error;
};
