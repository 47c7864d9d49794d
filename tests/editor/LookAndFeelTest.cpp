/*
 * Draws with the three look-and-feel classes into images off screen and reads single pixels back,
 * so no window is needed. Each test starts from a transparent image, lets one drawing method paint
 * into it and then asks whether chosen points are coloured, shaded or untouched. The points are
 * picked from the geometry of the shape, away from its softened edges. Where a method takes a
 * component, its size, colours and state are set first, since the drawing depends on them.
 */
#include "editor/MoveAwayForFineAdjustmentLookAndFeel.h"
#include "editor/SettingsLookAndFeel.h"
#include "editor/TessaroLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// The last argument clears the image. The helpers below rely on it, because they take an alpha of
// 0 to mean that nothing was painted there.
juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

bool isTransparent (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() == 0;
}

bool anythingDrawn (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! isTransparent (image, x, y))
                return true;

    return false;
}

/** Paints the progress bar look at 200 x 20 and tells whether the middle of the capsule is filled. */
bool progressFillShown (double progress, const juce::String& text, juce::Image* imageOut = nullptr)
{
    TessaroLookAndFeel lnf;
    // juce::ProgressBar keeps a reference to the number it shows, so it needs a variable that
    // outlives it. The fill under test comes from the progress passed to the drawing method.
    double shownProgress = progress;
    juce::ProgressBar bar (shownProgress);
    auto image = blankImage (200, 20);
    {
        // The Graphics lives only in this block, so its drawing is finished before the pixels are
        // read or the image is handed out.
        juce::Graphics g (image);
        lnf.drawProgressBar (g, bar, 200, 20, progress, text);
    }

    if (imageOut != nullptr)
        *imageOut = image;

    // Row 10 at x = 40 lies inside the capsule, clear of its 4 px outline.
    return image.getPixelAt (40, 10).getAlpha() > 200;
}
} // namespace

TEST (TessaroLookAndFeel, ProgressBarFillsOnlyWhileMeasurable)
{
    // Only a value between the ends gives a partly filled capsule. At 1.0 the work is done, and
    // -1.0 lies outside 0 to 1, which JUCE treats as progress of unknown length.
    const struct
    {
        const char* name;
        double progress;
        bool filled;
    } cases[] = { { "half way", 0.5, true }, { "finished", 1.0, false }, { "indeterminate", -1.0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (progressFillShown (c.progress, "50%"), c.filled);
    }
}

TEST (TessaroLookAndFeel, ProgressBarWithoutTextSpansTheWidthMinusFour)
{
    juce::Image withoutText, withText;
    // Progress 1.0 leaves the capsule without a fill, as the test above shows, so the pixels found
    // here belong to its outline.
    progressFillShown (1.0, {}, &withoutText);
    progressFillShown (1.0, "50%", &withText);

    // The capsule spans x = 2 ... 198 without text (its 4 px line reaches 200); a text takes
    // 1.5 x the height (30 px) off its right end. Row 1 lies on the top line, above any text.
    EXPECT_FALSE (isTransparent (withoutText, 180, 1));
    EXPECT_FALSE (isTransparent (withoutText, 198, 10));
    EXPECT_FALSE (isTransparent (withText, 150, 1));
    // With a text the capsule ends at 198 - 30 = 168 and its line at 170, so x = 180 is empty
    // while x = 150 still lies on the line.
    EXPECT_TRUE (isTransparent (withText, 180, 1));
}

TEST (TessaroLookAndFeel, ResizerBarShowsOnlyWhileHoveredOrDragged)
{
    TessaroLookAndFeel lnf;

    // The pairs are hovered and dragged. Either one is enough to show the bar; with neither, the
    // image has to stay entirely empty.
    for (const auto& [over, dragging] : { std::pair { false, false }, { true, false }, { false, true } })
    {
        auto image = blankImage (8, 30);
        {
            juce::Graphics g (image);
            lnf.drawStretchableLayoutResizerBar (g, 8, 30, true, over, dragging);
        }

        if (over || dragging)
            EXPECT_EQ (image.getPixelAt (4, 15), juce::Colour (TessaroLookAndFeel::resizerHighlightColour));
        else
            EXPECT_FALSE (anythingDrawn (image));
    }
}

TEST (MoveAwayForFineAdjustmentLookAndFeel, ThumbRadiusFollowsTheFaderWidth)
{
    MoveAwayForFineAdjustmentLookAndFeel lnf;
    const struct
    {
        const char* name;
        juce::Slider::SliderStyle style;
        int width, height, radius;
    } cases[] = {
        { "vertical 100 px", juce::Slider::LinearVertical, 100, 300, 22 },
        { "vertical 50 px", juce::Slider::LinearVertical, 50, 300, 14 },
        { "vertical 200 px: cap limited to 80", juce::Slider::LinearVertical, 200, 300, 22 },
        { "horizontal keeps the base radius", juce::Slider::LinearHorizontal, 300, 10, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        // The radius is worked out from the slider's current size, so the bounds have to be set
        // before asking for it. Widths of 100 and 200 both give 22 because the cap no longer grows
        // beyond its limit.
        slider.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (lnf.getSliderThumbRadius (slider), c.radius);
    }
}

TEST (MoveAwayForFineAdjustmentLookAndFeel, BarStyleShowsOnlyTheBackground)
{
    MoveAwayForFineAdjustmentLookAndFeel lnf;
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 100, 20);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff123456));
    // Red is there to give a thumb or a filled part away: if either were drawn, one of the points
    // below would no longer have the background's colour.
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::red);

    auto image = blankImage (100, 20);
    {
        juce::Graphics g (image);
        lnf.drawLinearSlider (g, 0, 0, 100, 20, 50.0f, 0.0f, 100.0f, juce::Slider::LinearBar, slider);
    }

    // The value's position is x = 50, so the points lie on it and on either side of it. A bar
    // filled up to the value would show at the first one.
    for (const auto& [x, y] : { std::pair { 1, 1 }, { 50, 10 }, { 98, 18 } })
        EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (0xff123456));
}

TEST (MoveAwayForFineAdjustmentLookAndFeel, VerticalCapIsCentredOnTheThumbWithABlackCentreLine)
{
    MoveAwayForFineAdjustmentLookAndFeel lnf;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 100, 300);
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff3080ff));

    auto image = blankImage (100, 300);
    {
        juce::Graphics g (image);
        lnf.drawLinearSliderThumb (g, 0, 0, 100, 300, 150.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    }

    // Cap 80 x 36 centred at (50, 150.5): the centre line is black, the cap coloured above and
    // below it, and nothing beyond its width.
    EXPECT_EQ (image.getPixelAt (50, 150).getBrightness(), 0.0f);
    // Half of 36 is 18, so the cap reaches from 132.5 to 168.5 and both 141 and 160 are inside it,
    // while 125 is above it. Sideways it reaches from 10 to 90, which leaves x = 95 outside.
    EXPECT_GT (image.getPixelAt (50, 141).getSaturation(), 0.3f);
    EXPECT_GT (image.getPixelAt (50, 160).getSaturation(), 0.3f);
    EXPECT_LT (image.getPixelAt (50, 125).getAlpha(), 128);
    EXPECT_TRUE (image.getPixelAt (95, 150).getAlpha() < 128);
}

TEST (SettingsLookAndFeel, PointerNoLargerThanItsOutlineDrawsNothing)
{
    SettingsLookAndFeel lnf;
    // The outline passed below is 0.8 wide. A pointer of exactly that size has no room left inside
    // it, so the limit itself draws nothing, just like 0.5.
    const struct
    {
        float size;
        bool drawn;
    } cases[] = { { 0.8f, false }, { 0.5f, false }, { 10.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        auto image = blankImage (20, 20);
        {
            juce::Graphics g (image);
            lnf.drawPointer (g, 5.0f, 5.0f, c.size, juce::Colours::red, 0.8f, 0);
        }
        EXPECT_EQ (anythingDrawn (image), c.drawn);
    }
}

TEST (SettingsLookAndFeel, PointerTurnsAQuarterPerDirectionStep)
{
    SettingsLookAndFeel lnf;
    const auto redAt = [&lnf] (int direction, int x, int y)
    {
        auto image = blankImage (20, 20);
        {
            juce::Graphics g (image);
            lnf.drawPointer (g, 0.0f, 0.0f, 20.0f, juce::Colours::red, 0.5f, direction);
        }
        // A pixel counts as red only with a high red and a low green part, which leaves out the
        // outline and the transparent ground.
        return image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 60;
    };

    // The tip's corners: up (direction 0) leaves the top corners empty; down (2) the bottom ones.
    EXPECT_FALSE (redAt (0, 1, 1));
    // The pointer fills a 20 x 20 square, so x = 1 is close to its left edge: near the broad end
    // that column is red, near the tip it is empty. Two steps make half a turn and swap the two
    // results.
    EXPECT_TRUE (redAt (0, 1, 18));
    EXPECT_TRUE (redAt (2, 1, 1));
    EXPECT_FALSE (redAt (2, 1, 18));
}

TEST (SettingsLookAndFeel, OnlyTabsNotSelectedAreShaded)
{
    SettingsLookAndFeel lnf;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lnf);
    bar.addTab ("View", juce::Colour (0xff808080), -1);
    bar.addTab ("Misc", juce::Colour (0xff808080), -1);
    bar.setBounds (0, 0, 200, 30);
    bar.setCurrentTabIndex (0);

    const auto topAndBottom = [&lnf] (juce::TabBarButton& button)
    {
        auto image = blankImage (button.getWidth(), button.getHeight());
        {
            juce::Graphics g (image);
            lnf.drawTabButton (button, g, false, false);
        }
        const auto area = button.getActiveArea();
        // Both points lie 3 px from the left edge, clear of the centred tab name, one near the top
        // and one near the bottom. Equal colours mean a plain tab, different ones a shaded tab.
        return std::pair { image.getPixelAt (area.getX() + 3, area.getY() + 2),
                           image.getPixelAt (area.getX() + 3, area.getBottom() - 3) };
    };

    const auto [frontTop, frontBottom] = topAndBottom (*bar.getTabButton (0));
    const auto [otherTop, otherBottom] = topAndBottom (*bar.getTabButton (1));
    EXPECT_EQ (frontTop, frontBottom);
    EXPECT_EQ (frontTop, juce::Colour (0xff808080));
    // The margin of 0.1 asks for a visible fall in brightness from top to bottom, not just a
    // rounding difference.
    EXPECT_GT (otherTop.getBrightness(), otherBottom.getBrightness() + 0.1f);

    // Detached before the end of the test because JUCE expects that no component still uses a
    // LookAndFeel when it is destroyed.
    bar.setLookAndFeel (nullptr);
}

TEST (SettingsLookAndFeel, DisabledTabTextIsFainter)
{
    SettingsLookAndFeel lnf;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lnf);
    const juce::Colour background (0xff808080);
    bar.addTab ("View", background, -1);
    bar.setBounds (0, 0, 120, 30);
    bar.setCurrentTabIndex (0);
    auto& tab = *bar.getTabButton (0);

    // The strongest departure from the plain (front-tab) background inside the text area.
    const auto strongestText = [&lnf, &tab, background]
    {
        auto image = blankImage (tab.getWidth(), tab.getHeight());
        {
            juce::Graphics g (image);
            lnf.drawTabButton (tab, g, false, false);
        }
        int strongest = 0;
        // Two pixels are taken off each side so that the edge of the tab is not mistaken for text.
        const auto area = tab.getTextArea().reduced (2);

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                strongest = juce::jmax (strongest, std::abs (image.getPixelAt (x, y).getRed() - background.getRed()));

        return strongest;
    };

    const int enabled = strongestText();
    tab.setEnabled (false);
    const int disabled = strongestText();

    // Text alpha 0.8 enabled, 0.3 disabled.
    ASSERT_GT (enabled, 60);
    // If the text colour differs from the background by D, the departures are 0.8 D and 0.3 D, so
    // their ratio is 0.375 whatever D is. The tolerance accepts about 0.295 to 0.455. The
    // assertion before it keeps the divisor away from zero and large enough for rounding not to
    // matter.
    EXPECT_NEAR (static_cast<double> (disabled) / enabled, 0.3 / 0.8, 0.08);

    bar.setLookAndFeel (nullptr);
}
