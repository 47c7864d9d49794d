#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints components the way a user would see them, into images, without a window. */
namespace ComponentImages
{
/** The component and its visible children over a white editor. */
inline juce::Image paint (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    component.paintEntireComponent (g, false);
    return image;
}

/** Pixels in the area (image coordinates) whose colour differs from `background` by more than a
    little in any channel: marks drawn there, such as text. */
inline int pixelsDifferingFrom (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const bool differs = std::abs (pixel.getRed() - background.getRed()) > 24
                                 || std::abs (pixel.getGreen() - background.getGreen()) > 24
                                 || std::abs (pixel.getBlue() - background.getBlue()) > 24;
            count += differs ? 1 : 0;
        }
    }

    return count;
}

/** True when the two colours differ by at most `tolerance` in each of red, green and blue. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** White under black at alpha 0.7: the dimmed editor. */
inline juce::Colour dimmedWhite()
{
    return juce::Colours::white.overlaidWith (juce::Colours::black.withAlpha (0.7f));
}

/** A left click at the point, given to the component's mouseDown. */
inline void mouseDownAt (juce::Component& component, juce::Point<float> position)
{
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), position,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &component, &component, juce::Time::getCurrentTime(), position,
                                  juce::Time::getCurrentTime(), 1, false);
    component.mouseDown (event);
}
} // namespace ComponentImages
