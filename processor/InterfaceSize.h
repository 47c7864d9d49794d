#pragma once

#include <cmath>

/** The interface size (the editor's scale, in percent) and the editor's stored content size, as
    every reader must see them: a size from the settings file, another instance or a host project
    may be anything, and the editor divides by the scale. */
namespace InterfaceSize
{
/** The range the View tab offers for the interface size, percent. */
inline constexpr float minimumPercent = 50.0f;
inline constexpr float maximumPercent = 400.0f;
inline constexpr float defaultPercent = 100.0f;

/** The range of the stored editor width and height, content pixels. */
inline constexpr int minimumEditorSide = 1;
inline constexpr int maximumEditorSide = 8192;

/** A size that is not a number gives the default; others are limited to the offered range. */
inline float sanitisePercent (float percent) noexcept
{
    if (std::isnan (percent))
        return defaultPercent;

    return percent < minimumPercent ? minimumPercent : (percent > maximumPercent ? maximumPercent : percent);
}

inline int sanitiseEditorSide (int side) noexcept
{
    return side < minimumEditorSide ? minimumEditorSide : (side > maximumEditorSide ? maximumEditorSide : side);
}
} // namespace InterfaceSize
