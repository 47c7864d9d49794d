// The X headers are needed here only; they define names that clash with the rest of the program.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "settings/EditorVisibility.h"

namespace EditorVisibility
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
bool isViewable (juce::ComponentPeer& peer)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    const auto window = reinterpret_cast<::Window> (peer.getNativeHandle());

    if (display == nullptr || window == 0)
        return true;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};

    // A window the host already destroyed answers with an error: nothing is known then, and
    // the editor goes soon after.
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0)
        return true;

    return attributes.map_state == IsViewable;
}
#else
bool isViewable (juce::ComponentPeer&)
{
    return true;
}
#endif
} // namespace

State of (const juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return State::notOnDesktop;

    if (! component.isShowing() || ! isViewable (*peer))
        return State::notShowing;

    return State::showing;
}
} // namespace EditorVisibility
