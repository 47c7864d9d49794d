#pragma once

// The paths of the four built plug-ins come from CMake.
#if ! defined(ORVELON_PLUGIN_1CH) || ! defined(ORVELON_PLUGIN_2CH) || ! defined(ORVELON_PLUGIN_6CH) \
    || ! defined(ORVELON_PLUGIN_10CH)
#error "The plug-in paths must be defined"
#endif

/** The four VST2 builds the host-level tests load. */
namespace Vst2PluginPaths
{
struct Build
{
    const char* path;
    const char* name;
    int channels;
};

inline const Build builds[] = {
    { ORVELON_PLUGIN_1CH, "Orvelon 1ch", 1 },
    { ORVELON_PLUGIN_2CH, "Orvelon 2ch", 2 },
    { ORVELON_PLUGIN_6CH, "Orvelon 6ch", 6 },
    { ORVELON_PLUGIN_10CH, "Orvelon 10ch", 10 },
};
} // namespace Vst2PluginPaths
