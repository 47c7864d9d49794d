/*
 * Converts editor sizes between content pixels and window pixels through the sanitised interface
 * size, rounding down towards the window and up towards the content so that a round trip tends to
 * return to the same content size.
 */
#include "editor/EditorSizing.h"

#include "processor/InterfaceSize.h"

#include <cmath>

namespace EditorSizing
{
// At 90 % a content side of 333 gives 299.7, so 299, provided both inputs pass sanitising
// unchanged.
juce::Point<int> windowSizeFor (int contentWidth, int contentHeight, float interfaceSizeInPercent) noexcept
{
    const float percent = InterfaceSize::sanitisePercent (interfaceSizeInPercent);
    const auto side = [percent] (int content)
    { return static_cast<int> (std::floor (percent * static_cast<float> (InterfaceSize::sanitiseEditorSide (content)) / 100.0f)); };

    return { side (contentWidth), side (contentHeight) };
}

// The way back: 299 / 0.9 is about 332.2, rounded up to 333. The limit is applied after rounding.
juce::Point<int> contentSizeFor (int windowWidth, int windowHeight, float interfaceSizeInPercent) noexcept
{
    const float scale = InterfaceSize::sanitisePercent (interfaceSizeInPercent) / 100.0f;
    const auto side = [scale] (int window)
    { return InterfaceSize::sanitiseEditorSide (static_cast<int> (std::ceil (static_cast<float> (window) / scale))); };

    return { side (windowWidth), side (windowHeight) };
}

int cornerWindowSide (float interfaceSizeInPercent) noexcept
{
    return static_cast<int> (InterfaceSize::sanitisePercent (interfaceSizeInPercent) * static_cast<float> (cornerContentSide)
                             / 100.0f);
}

juce::AffineTransform contentTransform (float interfaceSizeInPercent) noexcept
{
    const float scale = InterfaceSize::sanitisePercent (interfaceSizeInPercent) / 100.0f;
    return juce::AffineTransform::scale (scale);
}
} // namespace EditorSizing
