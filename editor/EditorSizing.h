#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's two coordinate systems. The content (GuiContainer) is laid out in content pixels,
    editorWidth x editorHeight as stored by the processor; the window shows it scaled by the
    interface size. These functions convert between the two as the editor does; every interface
    size passes through InterfaceSize::sanitisePercent first, so none of them divides by zero. */
namespace EditorSizing
{
/** Side of the resize corner in content pixels. */
inline constexpr int cornerContentSide = 16;
/** The smallest window the corner can drag to, window pixels. */
inline constexpr int minimumWindowWidth = 10;
inline constexpr int minimumWindowHeight = 250;

/** Window size for a content size: floor (percent x side / 100) in single precision. */
juce::Point<int> windowSizeFor (int contentWidth, int contentHeight, float interfaceSizeInPercent) noexcept;

/** Content size for a window size: ceil (side / scale) with scale = percent / 100 in single
    precision, limited to the stored range of the editor size. */
juce::Point<int> contentSizeFor (int windowWidth, int windowHeight, float interfaceSizeInPercent) noexcept;

/** Side of the resize corner in window pixels: int (percent x 16 / 100). */
int cornerWindowSide (float interfaceSizeInPercent) noexcept;

/** The content's scale transform; the identity at exactly 100 %. */
juce::AffineTransform contentTransform (float interfaceSizeInPercent) noexcept;
} // namespace EditorSizing
