#pragma once

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

/** Helpers for testing displays by what a user sees: paint a component into an image, read
    the rows of one column that show a colour, deliver Value changes, count repaints. */
namespace displaytest
{
/** The component and its children painted into an image of its size (no display server needed). */
inline juce::Image paint (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** Sets a Value and delivers the change to its listeners at once, as the message loop would later. */
inline void set (juce::Value& value, const juce::var& newValue)
{
    value = newValue;
    value.getValueSource().sendChangeMessage (true);
}

/** Delivers the asynchronous Value notifications posted so far. */
inline void deliverPendingChanges()
{
    MessageLoop::flush();
}

/** True when the pixel shows `colour` over at least half of its area (an opaque colour painted on
    the transparent snapshot keeps its RGB, up to the rounding of premultiplied pixels, and takes
    the covered share as alpha). */
inline bool shows (const juce::Image& image, int x, int y, juce::Colour colour)
{
    const auto pixel = image.getPixelAt (x, y);
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 3; };
    return pixel.getAlpha() >= 128 && near (pixel.getRed(), colour.getRed())
           && near (pixel.getGreen(), colour.getGreen()) && near (pixel.getBlue(), colour.getBlue());
}

/** The rows of column x that show `colour`, as runs "first-last" joined by commas ("" for none). */
inline std::string rowsShowing (const juce::Image& image, int x, juce::Colour colour)
{
    std::string runs;
    int start = -1;

    for (int y = 0; y <= image.getHeight(); ++y)
    {
        const auto inside = y < image.getHeight() && shows (image, x, y, colour);

        if (inside && start < 0)
            start = y;

        if (! inside && start >= 0)
        {
            runs += (runs.empty() ? "" : ",") + std::to_string (start) + "-" + std::to_string (y - 1);
            start = -1;
        }
    }

    return runs;
}

/** The columns of row y that show `colour`, as runs like rowsShowing. */
inline std::string columnsShowing (const juce::Image& image, int y, juce::Colour colour)
{
    juce::Image transposed (juce::Image::ARGB, image.getHeight(), image.getWidth(), true);

    for (int x = 0; x < image.getWidth(); ++x)
        for (int row = 0; row < image.getHeight(); ++row)
            transposed.setPixelAt (row, x, image.getPixelAt (x, row));

    return rowsShowing (transposed, y, colour);
}

/** The smallest rectangle holding every pixel with some ink (alpha above 0); empty for none. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

/** Counts the repaints a (visible, non-empty) component asks for. The component owns the counter
    object and stops painting its own content, so use it only to count. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static void attach (juce::Component& component, int& counter)
    {
        component.setCachedComponentImage (new RepaintCounter (counter));
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}

private:
    explicit RepaintCounter (int& counter) : count (counter) {}
    int& count;
};
} // namespace displaytest
