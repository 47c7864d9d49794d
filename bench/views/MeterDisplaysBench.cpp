// The bars, numbers, grids and scale captions of the meter, each painted at the size it has in
// the editor at 100 % into an image. They repaint up to 20 times a second per instance, and a
// session may hold dozens of instances.

#include "ViewBench.h"

#include "displays/BackgroundGrid.h"
#include "displays/BackgroundGridCaption.h"
#include "displays/BackgroundGridCaptionPsrPlr.h"
#include "displays/LoudnessBar.h"
#include "displays/LoudnessBarMulticolour.h"
#include "displays/LoudnessNumeric.h"
#include "displays/LoudnessRangeBar.h"
#include "displays/MultiChannelLoudnessBar.h"
#include "displays/PlrBar.h"
#include "displays/PsrBar.h"

#include <cstdio>

namespace
{
// Sizes in the default editor (1075 x 455): bars 42 px wide between the caption margins, the
// numerics below them, the captions beside them.
constexpr int barWidth = 42, barHeight = 380, numericWidth = 84, numericHeight = 41;
// A caption is 422 px high because its margins of 10 px above and 32 px below, as passed in
// gridsAndCaptions, then leave 380 px, the height of the bars beside it.
constexpr int captionWidth = 40, captionHeight = 422, gridWidth = 420;

// What a budget of one core's percent buys: 20 repaints a second in each of 50 instances.
constexpr double repaintsPerSecond = 20.0 * 50.0;

// The component must have its size before this call, since the image takes its dimensions from it.
// The percentage scales the mean time by 1000 repaints a second: 10 us per paint makes 10,000 us
// in each second, which prints as 1.00 %.
void report (const char* name, juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    // The image is allocated once, outside the timed call, and isn't cleared between calls, so
    // each paint draws over the result of the one before.
    const auto microseconds = ViewBench::microsecondsPerCall (
        [&]
        {
        // The graphics context is created inside the timed call, so its setup counts towards the
        // printed time.
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
    });

    std::printf ("  %-48s %4d x %-4d %8.2f us/paint   %5.2f %% of a core at 20 Hz x 50 instances\n", name,
                 component.getWidth(), component.getHeight(), microseconds,
                 microseconds * repaintsPerSecond / 1.0e6 * 100.0);
}

// The range and offset that a case binds its displays to. Each function creates its own, so a
// change in one case can't reach another. The span of 27 LU puts the ten caption rows exactly 3 LU
// apart: -14, -17 and so on down to -41.
struct Scale
{
    juce::Value minimum { juce::var (-41) }, maximum { juce::var (-14) }, offset { juce::var (0) };
};

void loudnessBars()
{
    Scale scale;
    juce::Value level (-20.0);

    LoudnessBar bar (level, scale.minimum, scale.maximum);
    bar.setSize (barWidth, barHeight);
    // -18 lies between the level of -20 and the scale's top of -14, so the maximum is distinct
    // from the level and within the range.
    bar.getMaximumLoudnessValue() = -18.0;
    bar.getShowMaximumValue() = true;
    report ("LoudnessBar, level and maximum line", bar);

    LoudnessBarMulticolour zones (level, scale.minimum, scale.maximum);
    zones.setSize (barWidth, barHeight);
    zones.getTargetValue() = -23.0;
    zones.getUpperToleranceValue() = 1.0;
    zones.getLowerToleranceValue() = -1.0;
    zones.getMaximumLoudnessValue() = -18.0;
    zones.getShowMaximumValue() = true;
    // JUCE delivers Value changes asynchronously and no message loop runs between these lines, so
    // the callback is called by hand before painting. The level of -20 is 3 above the target of
    // -23.
    zones.valueChanged (level); // the level lies above the target: the over-amount number shows
    report ("LoudnessBarMulticolour, four zones, over amount", zones);
}

void rangeAndChannelBars()
{
    Scale scale;
    juce::Value start (-30.0), end (-20.0);
    LoudnessRangeBar range (start, end, scale.minimum, scale.maximum);
    range.setSize (barWidth, barHeight);
    report ("LoudnessRangeBar", range);

    MultiChannelLoudnessBar channels (scale.minimum, scale.maximum);
    channels.setSize (barWidth, barHeight);
    channels.setChannelLoudnesses ({ -20.0f, -22.0f });
    report ("MultiChannelLoudnessBar, 2 channels", channels);
    // The same component at the same size now holds ten channels, so the two results differ only
    // by the channel count.
    channels.setChannelLoudnesses ({ -20.0f, -22.0f, -25.0f, -21.0f, -30.0f, -19.0f, -24.0f, -26.0f, -23.0f, -27.0f });
    report ("MultiChannelLoudnessBar, 10 channels", channels);
}

void psrAndPlrBars()
{
    PsrBar psr;
    juce::Array<juce::Value> colours;

    // Dividing by 43 spreads the hues evenly and ends at 42/43, because a hue of 1.0 would be the
    // same red as the first.
    for (int i = 0; i < 43; ++i)
        colours.add (juce::Value (juce::Colour::fromHSV ((float) i / 43.0f, 0.8f, 0.9f, 1.0f).toString()));

    psr.setColourValues (colours);
    psr.setSize (barWidth, barHeight);
    psr.getPsrValue() = 9.4;
    report ("PsrBar", psr);

    PlrBar plr;
    plr.setSize (barWidth, barHeight);
    plr.getPlrValue() = 20.0;
    report ("PlrBar, all four zones", plr);
}

void numerics()
{
    Scale scale;
    juce::Value level (-23.4), colour (juce::Colours::white.toString());

    LoudnessNumeric numeric;
    // referTo makes the numeric share the source of the local Value, so the later assignment to
    // level reaches it without another call.
    numeric.getValueObject().referTo (level);
    numeric.getRelativeScaleOffsetValue().referTo (scale.offset);
    numeric.getTextColourValue().referTo (colour);
    numeric.setCaption ("S", true);
    numeric.setSize (numericWidth, numericHeight);
    report ("LoudnessNumeric \"S\", -23.4", numeric);

    numeric.setCaption ("S_Max", false);
    report ("LoudnessNumeric \"S_Max\", caption on top", numeric);

    level = -400.0;
    // The assignment above only queues a notification. Passing true calls the listeners at once,
    // so the numeric hears of -400 before it is painted.
    numeric.getValueObject().getValueSource().sendChangeMessage (true);
    report ("LoudnessNumeric, no value (-inf)", numeric);
}

void gridsAndCaptions()
{
    Scale scale;
    BackgroundGrid grid;
    grid.setSize (gridWidth, barHeight);
    report ("BackgroundGrid", grid);

    BackgroundGridCaption caption (10, 32, scale.minimum, scale.maximum, scale.offset);
    caption.setSize (captionWidth, captionHeight);
    report ("BackgroundGridCaption", caption);

    BackgroundGridCaptionPsrPlr psrCaption;
    // The margins are 0 until set, so they must be given before painting for the rows to line up
    // as in the other caption.
    psrCaption.setMargins (10, 32);
    psrCaption.setSize (captionWidth, captionHeight);
    report ("BackgroundGridCaptionPsrPlr", psrCaption);
}
} // namespace

ORVELON_VIEW_BENCH ("meter displays: bars",
                    []
                    {
    loudnessBars();
    rangeAndChannelBars();
    psrAndPlrBars();
});
ORVELON_VIEW_BENCH ("meter displays: numerics", numerics);
ORVELON_VIEW_BENCH ("meter displays: grids and scale captions", gridsAndCaptions);
