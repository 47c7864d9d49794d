#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether a component on the desktop shows on the screen, as the user sees it.

    juce::Component::isShowing() ends at the component's native window: it knows neither that a
    host hid its own window around an embedded editor (a plug-in window closed without closing the
    editor) nor, for an embedded window, anything the window manager did. On X11 the server is
    asked whether the native window is viewable, which it is not while any of its ancestors, the
    host's windows included, is unmapped. JUCE gets no event for that, so it must be asked.

    [message thread] */
namespace EditorVisibility
{
enum class State
{
    /** Not on the desktop (yet): a plug-in's editor before its host embedded it. */
    notOnDesktop,
    showing,
    /** Hidden, minimised, or inside a window that is not mapped. */
    notShowing
};

/** One round trip to the X server when the component's own state says it shows. */
State of (const juce::Component& component);
} // namespace EditorVisibility
