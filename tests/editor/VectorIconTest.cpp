/*
 * Paints a VectorIcon into an image without opening a window and checks single pixels against
 * positions worked out from the icon's size. The tests go through paintIcon, which sets the colour
 * and bounds, and then probe the picture with covered or count with drawnPixels. The probes lie on
 * the lines and just beside them, so a shape that is shifted, stretched or filled wrongly is
 * noticed.
 */
#include "editor/VectorIcon.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::uint32 iconColour = 0xff2060c0;

juce::Image paintIcon (int type, int width, int height)
{
    VectorIcon icon (type);
    icon.setColour (juce::Colour (iconColour));
    icon.setBounds (0, 0, width, height);
    // The snapshot has one pixel for each unit of the bounds and keeps alpha, so places without
    // paint stay transparent.
    return icon.createComponentSnapshot (icon.getLocalBounds());
}

bool covered (const juce::Image& image, float x, float y)
{
    // The casts cut to the pixel that holds the point: (8.0, 1.6) reads pixel (8, 1). The limit of
    // 100 lets partly covered edge pixels count as drawn but not a faint fringe.
    return image.getPixelAt (static_cast<int> (x), static_cast<int> (y)).getAlpha() > 100;
}

int drawnPixels (const juce::Image& image)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    return count;
}
} // namespace

TEST (VectorIcon, HorizontalDoubleArrowRunsThroughItsKeyPoints)
{
    // 40 x 14, thickness 2: shaft at y = 7, left head (8.41, 1.41) -> (1.41, 7) -> (8.41, 12.59).
    const auto image = paintIcon (0, 40, 14);

    // The middle of the shaft, then the ends and tip of the left head, the same for the right
    // head, and last a point about halfway along the upper left stroke.
    for (const auto& [x, y] : { std::pair { 20.0f, 7.0f },
                                { 8.0f, 1.6f },
                                { 1.6f, 7.0f },
                                { 8.0f, 12.3f },
                                { 31.6f, 1.6f },
                                { 38.4f, 7.0f },
                                { 5.0f, 4.3f } })
    {
        SCOPED_TRACE (juce::String (x) + ", " + juce::String (y));
        EXPECT_TRUE (covered (image, x, y));
    }

    // Clear of the lines: above and below the shaft in the middle, beyond the heads.
    EXPECT_FALSE (covered (image, 20.0f, 3.0f));
    EXPECT_FALSE (covered (image, 20.0f, 11.0f));
    EXPECT_FALSE (covered (image, 12.0f, 1.0f));
}

TEST (VectorIcon, ArrowheadsAreCentredAcrossANarrowIcon)
{
    // 30 x 40: heads 20 px wide from x = 5 to 25 around the shaft at x = 15.
    const auto image = paintIcon (1, 30, 40);
    EXPECT_TRUE (covered (image, 15.0f, 20.0f));
    EXPECT_TRUE (covered (image, 6.8f, 11.0f));
    EXPECT_TRUE (covered (image, 23.2f, 11.0f));
    EXPECT_TRUE (covered (image, 6.8f, 29.0f));
    // Columns 3 and 27 lie just outside the heads, which would reach them if they were stretched
    // to the icon's width.
    EXPECT_FALSE (covered (image, 3.0f, 11.0f));
    EXPECT_FALSE (covered (image, 27.0f, 11.0f));

    // The one-headed arrows keep only their own end's head.
    const auto up = paintIcon (2, 30, 40);
    const auto down = paintIcon (3, 30, 40);
    EXPECT_TRUE (covered (up, 6.8f, 11.0f));
    EXPECT_FALSE (covered (up, 6.8f, 29.0f));
    EXPECT_FALSE (covered (down, 6.8f, 11.0f));
    EXPECT_TRUE (covered (down, 6.8f, 29.0f));
}

TEST (VectorIcon, BarsStandFlushRightOnTheBottomEdge)
{
    // 40 x 20: bars 12 px wide at x = 2, 15 and 28; 14, 20 and 10 px tall.
    const auto image = paintIcon (4, 40, 20);
    // The top is the height minus the bar: 20 - 14 = 6. The last bar ends at 28 + 12 = 40, the
    // right edge.
    const struct
    {
        int x, top;
    } bars[] = { { 2, 6 }, { 15, 0 }, { 28, 10 } };

    for (const auto& bar : bars)
    {
        SCOPED_TRACE (bar.x);
        EXPECT_TRUE (covered (image, static_cast<float> (bar.x), static_cast<float> (bar.top)));
        EXPECT_TRUE (covered (image, static_cast<float> (bar.x + 11), 19.0f));
        // The column before each bar is empty; between bars it is the 1 px gap, as 2 + 12 = 14 and
        // the next bar starts at 15.
        EXPECT_FALSE (covered (image, static_cast<float> (bar.x - 1), 19.0f));
        // The bar of full height has no row above it to check.
        if (bar.top > 0)
        {
            EXPECT_FALSE (covered (image, static_cast<float> (bar.x + 5), static_cast<float> (bar.top - 1)));
        }
    }
}

TEST (VectorIcon, EveryTypeDrawsInItsColourAndOtherTypesDrawNothing)
{
    for (int type = 0; type <= 7; ++type)
    {
        SCOPED_TRACE (type);
        const auto image = paintIcon (type, 32, 24);
        EXPECT_GT (drawnPixels (image), 0);

        // Only fully opaque pixels are compared, because smoothed edge pixels have lower alpha and
        // may not give back the exact colour.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                {
                    ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (iconColour));
                }
    }

    for (const int type : { -1, 8, 100 })
        EXPECT_EQ (drawnPixels (paintIcon (type, 32, 24)), 0) << type;

    // The framed box fills exactly its right 30 %.
    const auto box = paintIcon (5, 40, 20);
    // 30 % of 40 px is 12, so the filling starts at x = 28: 30 is inside and 26 is not.
    EXPECT_TRUE (covered (box, 30.0f, 10.0f));
    EXPECT_FALSE (covered (box, 26.0f, 10.0f));
    EXPECT_FALSE (covered (paintIcon (6, 40, 20), 30.0f, 10.0f));
}
