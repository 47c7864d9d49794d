/*
 * Gives tests a connection to an X server and, through it, opens windows, reads pixels, fakes
 * pointer and key input and looks through the window tree. The constructor uses the display in
 * $DISPLAY or forks an Xvfb and learns its name through a pipe; on failure it leaves `display`
 * null and `error` set, so callers check isAvailable() before the rest. The windows under test may
 * belong to other connections, so methods that change something finish with XSync: the server has
 * handled the request on return, though the owner still has to process the resulting events.
 */
#include "XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
::Display* asDisplay (void* d)
{
    return static_cast<::Display*> (d);
}

/** Starts Xvfb on display `number`; false when it does not come up (the number may be taken). */
bool startServerOn (int number, int& pid, std::string& displayName, std::string& error);

/** Starts Xvfb on a free display number well away from :0, which JUCE connects to in every
    process without $DISPLAY: a parallel test loading a plug-in must not find this server and
    lose it when this process ends. */
bool startServer (int& pid, std::string& displayName, std::string& error)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // Gives numbers from 200 to 899 that start at a place depending on the process id. With id
        // 1000, attempt 0 gives 7000 % 700 = 0, so 200, and attempt 1 gives 7131 % 700 = 131, so
        // 331.
        const int number = 200 + static_cast<int> ((getpid() * 7 + attempt * 131) % 700);

        // Only a quick filter: another process can take the number after this check. Xvfb then
        // ends without reporting a name, startServerOn() returns false and the next number is
        // tried.
        if (access (("/tmp/.X" + std::to_string (number) + "-lock").c_str(), F_OK) == 0)
            continue;

        if (startServerOn (number, pid, displayName, error))
            return true;
    }

    return false;
}

bool startServerOn (int number, int& pid, std::string& displayName, std::string& error)
{
    int fds[2];

    if (pipe (fds) != 0)
    {
        error = "pipe failed";
        return false;
    }

    // The child inherits the pipe's write end through fork and exec under the same descriptor
    // number, so Xvfb can be told it as text.
    const std::string fdText = std::to_string (fds[1]);
    const std::string display = ":" + std::to_string (number);
    const char* argv[] = { "Xvfb",         display.c_str(), "-displayfd", fdText.c_str(), "-screen", "0",
                           "1600x1000x24", "-nolisten",     "tcp",        "-noreset",     nullptr };

    // The plug-ins keep their connections for the life of the process, so the server must not go
    // before the process does: it gets SIGTERM when this (the main) thread ends.
    const pid_t child = fork();

    if (child == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        close (fds[0]);
        const int devNull = open ("/dev/null", O_WRONLY);

        if (devNull >= 0)
            dup2 (devNull, 2); // keep the server's chatter out of the test output

        execvp ("Xvfb", const_cast<char* const*> (argv));
        // Ends the child without running the exit handlers or flushing the buffers copied from the
        // test process. It also closes the last write end, which the parent sees as end of file.
        _exit (127);
    }

    // The parent must drop its own write end, or a server that dies early would never produce end
    // of file and poll() would sit out its timeout.
    close (fds[1]);

    if (child < 0)
    {
        close (fds[0]);
        error = "fork failed";
        return false;
    }

    pid = child;
    std::string reported;
    pollfd waitFor { fds[0], POLLIN, 0 };

    // Xvfb writes its display number and a newline once it is ready, so "345\n" leaves "345" here.
    // The 10 s limit applies to each byte; a timeout, an error or end of file also ends the loop.
    while (poll (&waitFor, 1, 10000) > 0)
    {
        char c = 0;

        if (read (fds[0], &c, 1) != 1 || c == '\n')
            break;

        reported += c;
    }

    close (fds[0]);

    if (reported.empty())
    {
        error = "Xvfb is not installed or did not start";
        waitpid (child, nullptr, 0);
        return false;
    }

    displayName = ":" + reported;
    return true;
}
} // namespace

XvfbDisplay::XvfbDisplay()
{
    const char* existing = std::getenv ("DISPLAY");
    std::string name = existing != nullptr ? existing : "";

    // An empty $DISPLAY counts as unset, which is why the setenv() below has to overwrite.
    if (name.empty())
    {
        if (! startServer (serverPid, name, error))
            return;

        setenv ("DISPLAY", name.c_str(), 1);
    }

    display = XOpenDisplay (name.c_str());

    if (display == nullptr)
    {
        error = "cannot open display " + name;
        return;
    }

    const char* atoms[] = { "WM_PROTOCOLS",      "WM_STATE",      "WM_DELETE_WINDOW",    "WM_TAKE_FOCUS",
                            "_NET_WM_PING",      "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                            "_NET_WM_NAME",      "_NET_WM_ICON",  "_NET_WM_PID",         "_NET_WM_STATE_SKIP_TASKBAR",
                            "_NET_WM_USER_TIME", "UTF8_STRING" };

    // False makes the server create an atom that does not exist yet. On a private server, -noreset
    // keeps them after the last client disconnects.
    for (const char* atom : atoms)
        XInternAtom (asDisplay (display), atom, False);

    XSync (asDisplay (display), False);
}

// Closes this connection only; a server started here runs on until the parent-death signal set in
// startServerOn() reaches it.
XvfbDisplay::~XvfbDisplay()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

unsigned long XvfbDisplay::createWindow (int width, int height)
{
    auto* d = asDisplay (display);
    const int screen = DefaultScreen (d);
    const Window window =
        XCreateSimpleWindow (d, RootWindow (d, screen), 0, 0, static_cast<unsigned> (width),
                             static_cast<unsigned> (height), 0, BlackPixel (d, screen), WhitePixel (d, screen));
    XMapWindow (d, window);
    XSync (d, False);
    return window;
}

void XvfbDisplay::destroyWindow (unsigned long window)
{
    XDestroyWindow (asDisplay (display), window);
    XSync (asDisplay (display), False);
}

void XvfbDisplay::sync()
{
    XSync (asDisplay (display), False);
}

XvfbDisplay::Pixels XvfbDisplay::capture (unsigned long window, int width, int height)
{
    Pixels pixels;
    auto* d = asDisplay (display);
    XSync (d, False);

    // The window must be viewable and the rectangle must lie inside it and on the screen, or the
    // server answers with BadMatch.
    XImage* image =
        XGetImage (d, window, 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);

    if (image == nullptr)
        return pixels;

    pixels.width = width;
    pixels.height = height;
    pixels.argb.resize (static_cast<size_t> (width) * static_cast<size_t> (height));

    // XGetPixel hides the image's row padding and byte order. The top byte is forced to opaque:
    // 0xff00ff becomes 0xffff00ff.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.argb[static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)] =
                0xff000000u | static_cast<std::uint32_t> (XGetPixel (image, x, y) & 0xffffff);

    XDestroyImage (image);
    return pixels;
}

namespace
{
// Kept outside shared() so that sharedIsOpen() can answer without constructing the display.
bool sharedDisplayOpened = false;
}

XvfbDisplay& XvfbDisplay::shared()
{
    static XvfbDisplay instance;
    sharedDisplayOpened = true;
    return instance;
}

XvfbDisplay& XvfbDisplay::sharedPrivate()
{
    // With the variable gone, the constructor takes the path that starts a server. Once the shared
    // display is open this must not happen, since later connections would no longer find the
    // display in use.
    if (! sharedDisplayOpened)
        unsetenv ("DISPLAY");

    return shared();
}

bool XvfbDisplay::sharedIsOpen()
{
    return sharedDisplayOpened;
}

bool XvfbDisplay::canFakeInput()
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return display != nullptr && XTestQueryExtension (asDisplay (display), &eventBase, &errorBase, &major, &minor);
}

void XvfbDisplay::movePointerTo (unsigned long window, int x, int y)
{
    auto* d = asDisplay (display);
    int rootX = x, rootY = y;
    Window child = 0;
    // XTest takes screen coordinates: for a window at (100, 50), the point (10, 20) becomes (110,
    // 70). The -1 below means the screen the pointer is on.
    XTranslateCoordinates (d, window, DefaultRootWindow (d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent (d, -1, rootX, rootY, CurrentTime);
    XSync (d, False);
}

void XvfbDisplay::setLeftButton (bool down)
{
    auto* d = asDisplay (display);
    // The event names no window; it goes where the pointer is, so movePointerTo() comes first. A
    // press holds until a matching release is sent.
    XTestFakeButtonEvent (d, 1, down ? True : False, CurrentTime);
    XSync (d, False);
}

namespace
{
/** Depth-first search below `parent` for a mapped window titled `title`. */
Window findTitled (Display* d, Window parent, const std::string& title)
{
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (d, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;

    Window found = 0;

    // Each child is tested before its descendants, and the first match ends the search. XQueryTree
    // lists siblings from bottom to top, so of two with the same title the lower one is found.
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};
        XTextProperty name {};

        // JUCE names its windows in UTF-8, which XFetchName does not return.
        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && XGetWMName (d, children[i], &name) != 0 && name.value != nullptr)
        {
            if (title == std::string (reinterpret_cast<const char*> (name.value), name.nitems))
                found = children[i];

            XFree (name.value);
        }

        if (found == 0)
            found = findTitled (d, children[i], title);
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

// Xlib ignores the return value; what matters is that this returns at all, as the default handler
// ends the process.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

/** Windows may go while they are looked at (a closing tool window): such errors are ignored
    instead of ending the process. */
struct ScopedIgnoredXErrors
{
    // The handler is global to Xlib, not tied to this display, so errors of other connections are
    // swallowed too while the object lives. Keep its scope short.
    explicit ScopedIgnoredXErrors (Display* d) : display (d), previous (XSetErrorHandler (ignoreXError)) {}
    ~ScopedIgnoredXErrors()
    {
        // Errors arrive asynchronously. Waiting for them before the old handler returns keeps a
        // late one from reaching it.
        XSync (display, False);
        XSetErrorHandler (previous);
    }

    Display* display;
    XErrorHandler previous;
};
} // namespace

unsigned long XvfbDisplay::findWindowByTitle (const std::string& title)
{
    auto* d = asDisplay (display);
    // Done before the handler is swapped, so errors of earlier requests still meet the usual one.
    XSync (d, False);
    const ScopedIgnoredXErrors ignored (d);
    return findTitled (d, DefaultRootWindow (d), title);
}

bool XvfbDisplay::getWindowGeometry (unsigned long window, int& x, int& y, int& width, int& height)
{
    auto* d = asDisplay (display);
    const ScopedIgnoredXErrors ignored (d);
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (d, window, &attributes) == 0)
        return false;

    Window child = 0;
    // The attributes give a position relative to the parent, so the window's origin is translated
    // to the root instead. When the window is gone, the outputs stay untouched.
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    return true;
}

void XvfbDisplay::setMapped (unsigned long window, bool mapped)
{
    auto* d = asDisplay (display);

    if (mapped)
        XMapWindow (d, window);
    else
        XUnmapWindow (d, window);

    XSync (d, False);
}

unsigned long XvfbDisplay::rootWindow()
{
    return DefaultRootWindow (asDisplay (display));
}

bool XvfbDisplay::isViewable (unsigned long window)
{
    auto* d = asDisplay (display);
    const ScopedIgnoredXErrors ignored (d);
    XWindowAttributes attributes {};
    return XGetWindowAttributes (d, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

void XvfbDisplay::fillRectangle (unsigned long window, int x, int y, int width, int height, std::uint32_t rgb)
{
    auto* d = asDisplay (display);
    GC gc = XCreateGC (d, window, 0, nullptr);
    // The colour is used directly as a pixel value, which fits a 24-bit RGB screen and lets
    // capture() read back the same value. Child windows are not drawn over, as a new GC clips by
    // them.
    XSetForeground (d, gc, rgb);
    XFillRectangle (d, window, gc, x, y, static_cast<unsigned> (width), static_cast<unsigned> (height));
    XFreeGC (d, gc);
    XSync (d, False);
}

void XvfbDisplay::pressEscapeIn (unsigned long window)
{
    auto* d = asDisplay (display);
    {
        const ScopedIgnoredXErrors ignored (d);
        // Key events follow the focus, so it must be set first. The server refuses a window that
        // is not viewable, an error ignored here; the end of this block waits until the request is
        // handled.
        XSetInputFocus (d, window, RevertToParent, CurrentTime);
    }
    // XTest takes keycodes, which depend on the server's keyboard map, so the keysym is looked up
    // there.
    const auto code = XKeysymToKeycode (d, XK_Escape);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XSync (d, False);
}
