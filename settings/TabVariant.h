#pragma once

namespace Settings
{
/** Which program a settings tab is built for: the plug-in, or the standalone program, whose tabs
    leave out what only a host provides (host time, automation outputs) and add its audio settings. */
enum class TabVariant
{
    plugin,
    standalone
};
} // namespace Settings
