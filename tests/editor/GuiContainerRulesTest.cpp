/*
 * Checks the plain rules that decide what the loudness display shows: colour zones, entries of
 * colour lists, the blinking of a number, the true-peak text, which meters are visible and what
 * the help rows say. Each rule is a function in a namespace that takes its input as arguments, so
 * neither a processor nor an editor is built here. Most tests walk a table of inputs and expected
 * results, or a few named blocks, and a SCOPED_TRACE tells which of them failed. The tests share
 * no fixture and can run in any order.
 */
#include "editor/GuiContainerHelpTexts.h"
#include "editor/GuiContainerRefreshRules.h"
#include "editor/GuiContainerVisibility.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace GuiContainerRefreshRules;

// The limits are the target plus an offset, and they divide the scale without gaps. The upper
// limit already counts as over: -23 + 0.5 = -22.5. The target itself belongs to the upper
// tolerance, and the lower limit, -23 - 0.5 = -23.5, still belongs to the lower one.
TEST (GuiContainerRefreshRules, ZonesOfTheShortTermAndIntegratedNumbers)
{
    // Short-term number: a tenth of the tolerances, in float. Maximum short-term: the whole ones.
    const struct
    {
        const char* name;
        // lower and upper are signed distances from the target, so lower is negative; passing it
        // as a positive number would put the lower limit above the target.
        float level, target, lower, upper;
        LoudnessZone zone;
    } cases[] = {
        { "just below the upper tenth", -22.6f, -23.0f, -0.5f, 0.5f, LoudnessZone::upperTolerance },
        { "at the upper tenth", -22.5f, -23.0f, -0.5f, 0.5f, LoudnessZone::over },
        { "maximum at -22.5 against +5", -22.5f, -23.0f, -5.0f, 5.0f, LoudnessZone::upperTolerance },
        { "maximum at -18 against +5", -18.0f, -23.0f, -5.0f, 5.0f, LoudnessZone::over },
        { "at the target", -23.0f, -23.0f, -0.5f, 0.5f, LoudnessZone::upperTolerance },
        { "just below the target", -23.01f, -23.0f, -0.5f, 0.5f, LoudnessZone::lowerTolerance },
        { "at the lower tenth", -23.5f, -23.0f, -0.5f, 0.5f, LoudnessZone::lowerTolerance },
        { "below the lower tenth", -23.6f, -23.0f, -0.5f, 0.5f, LoudnessZone::low },
        { "no value", -400.0f, -23.0f, -0.5f, 0.5f, LoudnessZone::low },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (loudnessZone (c.level, c.target, c.lower, c.upper), c.zone);
    }

    // Integrated: double precision, the default tenth tolerances of +-0.05.
    EXPECT_EQ (loudnessZone (-22.95, -23.0, -0.05, 0.05), LoudnessZone::over);
    // The limit is -23 + 0.05 = -22.95, so a level one hundredth lower is still inside the
    // tolerance. The check before it sits exactly on the limit, where a different order of the
    // arithmetic could tip the result through rounding.
    EXPECT_EQ (loudnessZone (-22.96, -23.0, -0.05, 0.05), LoudnessZone::upperTolerance);
}

TEST (GuiContainerRefreshRules, PsrColourEntryFollowsTheListWhateverItsLength)
{
    // The entry is the value cut down to a whole number and kept within 0 and listSize - 1. With
    // 17 entries 15.99 gives 15 and 10000 ends at 16, with 43 it ends at 42. Negative values and
    // NaN take entry 0. An empty list gives -1, which a caller has to rule out before using the
    // result as an index.
    const struct
    {
        double psr;
        int listSize;
        int entry;
    } cases[] = {
        // A list of 17 as older settings have it.
        { 16.0, 17, 16 },
        { 15.99, 17, 15 },
        { 2.5, 17, 2 },
        { 10000.0, 17, 16 },
        // The default lists of 43.
        { 16.0, 43, 16 },
        { 8.7, 43, 8 },
        { 42.0, 43, 42 },
        { 10000.0, 43, 42 },
        { -3.0, 43, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 43, 0 },
        // Short lists.
        { 5.0, 1, 0 },
        { 5.0, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.psr) + " of " + juce::String (c.listSize));
        EXPECT_EQ (psrColourIndex (c.psr, c.listSize), c.entry);
    }
}

// The thresholds are passed from high to low, and a value equal to one falls into the zone beneath
// it: 15.1 is high, but 15.0 is midHigh.
TEST (GuiContainerRefreshRules, PlrZonesUseStrictComparisons)
{
    EXPECT_EQ (plrZone (15.1, 15.0, 13.0, 11.0), PlrZone::high);
    EXPECT_EQ (plrZone (15.0, 15.0, 13.0, 11.0), PlrZone::midHigh);
    EXPECT_EQ (plrZone (13.0, 15.0, 13.0, 11.0), PlrZone::midLow);
    EXPECT_EQ (plrZone (11.0, 15.0, 13.0, 11.0), PlrZone::low);
}

TEST (GuiContainerRefreshRules, TheLraNumberBlinksDuringTheFirstMinuteUnlessPaused)
{
    // The number is hidden only if the elapsed time lies below 60 s, falls into a dark phase and
    // measuring is not paused. At 1.3 s it is dark, yet pausing at the same moment shows it, and
    // so does the lack of a pause altogether. At 61.3 s it is steady because the minute is over.
    const struct
    {
        float elapsed;
        bool pauseExists, paused;
        float alpha;
    } cases[] = {
        { 0.0f, true, false, 1.0f },  { 1.1f, true, false, 1.0f },  { 1.3f, true, false, 0.0f },
        { 1.8f, true, false, 1.0f },  { 3.2f, true, false, 0.0f },  { 58.9f, true, false, 0.0f },
        { 1.3f, true, true, 1.0f },   { 60.0f, true, false, 1.0f }, { 61.3f, true, false, 1.0f },
        { 1.3f, false, false, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.elapsed);
        EXPECT_EQ (loudnessRangeNumberAlpha (c.elapsed, c.pauseExists, c.paused), c.alpha);
    }
}

TEST (GuiContainerRefreshRules, TruePeakText)
{
    // The bytes are the infinity sign in UTF-8. They go through CharPointer_UTF8 because
    // juce::String takes a plain char pointer as ASCII. The level -400 stands for no value and
    // gets this text, while -300 further down is still written as a number.
    EXPECT_EQ (truePeakValueText (-400.0), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e dB")));
    EXPECT_EQ (truePeakValueText (-1.5), "-1.50 dB");
    EXPECT_EQ (truePeakValueText (0.125), "0.13 dB");
    EXPECT_EQ (truePeakValueText (-300.0), "-300.00 dB");
    EXPECT_TRUE (truePeakIsOver (-0.5, -1.0));
    // A peak exactly at the limit is not over; it has to exceed it.
    EXPECT_FALSE (truePeakIsOver (-1.0, -1.0));
}

TEST (GuiContainerVisibility, ShowFlagCombinations)
{
    using GuiContainerVisibility::ShowSettings;
    // Raises just the four flags that are off by default. The others, measureTruePeak among them,
    // keep their defaults, so changing a default in ShowSettings also changes what these blocks
    // start from.
    const auto allOn = []
    {
        ShowSettings s;
        s.showMaximumMomentaryLoudness = s.showPsrBar = s.showPlrBar = s.showPsrHistory = true;
        return s;
    };

    {
        SCOPED_TRACE ("all on");
        const auto v = GuiContainerVisibility::compute (allOn());
        EXPECT_TRUE (v.momentary && v.maximumMomentaryNumeric && v.shortTerm && v.maximumShortTermNumeric);
        EXPECT_TRUE (v.psr && v.minimumPsrNumeric && v.plr && v.psrHistory && v.truePeakLabels);
    }
    {
        SCOPED_TRACE ("true peak off hides PSR, PLR and the true-peak labels whatever their flags");
        auto s = allOn();
        s.measureTruePeak = false;
        const auto v = GuiContainerVisibility::compute (s);
        EXPECT_FALSE (v.psr || v.minimumPsrNumeric || v.plr || v.psrHistory || v.truePeakLabels);
        // The true-peak history is not tied to measureTruePeak, unlike the labels, so it stays
        // visible here.
        EXPECT_TRUE (v.momentary && v.shortTerm && v.loudnessRange && v.integrated && v.truePeakHistory);
    }
    {
        SCOPED_TRACE ("the numbers over the bars need their bar");
        auto s = allOn();
        // A number needs both its bar's flag and its own. Here the numbers' own flags stay on and
        // the bars go; the next block does the reverse. The PLR bar keeps its flag and must not
        // disappear along with PSR.
        s.showMomentaryLoudnessBar = s.showShortTermLoudnessBar = s.showPsrBar = false;
        const auto v = GuiContainerVisibility::compute (s);
        EXPECT_FALSE (v.momentary || v.maximumMomentaryNumeric || v.shortTerm || v.maximumShortTermNumeric);
        EXPECT_FALSE (v.psr || v.minimumPsrNumeric);
        EXPECT_TRUE (v.plr);
    }
    {
        SCOPED_TRACE ("and their own flag");
        auto s = allOn();
        s.showMaximumMomentaryLoudness = s.showMaximumShortTermLoudness = s.showMinimumPsr = false;
        const auto v = GuiContainerVisibility::compute (s);
        EXPECT_TRUE (v.momentary && v.shortTerm && v.psr);
        EXPECT_FALSE (v.maximumMomentaryNumeric || v.maximumShortTermNumeric || v.minimumPsrNumeric);
    }
    {
        SCOPED_TRACE ("true-peak labels follow showTruePeak");
        auto s = allOn();
        s.showTruePeak = false;
        EXPECT_FALSE (GuiContainerVisibility::compute (s).truePeakLabels);
    }
    {
        SCOPED_TRACE ("defaults");
        const auto v = GuiContainerVisibility::compute (ShowSettings {});
        EXPECT_TRUE (v.momentary && v.shortTerm && v.loudnessRange && v.integrated && v.maximumShortTermNumeric);
        EXPECT_FALSE (v.psr || v.plr || v.psrHistory || v.maximumMomentaryNumeric);
    }
}

TEST (GuiContainerHelpTexts, ComposedRowsReadExactly)
{
    using GuiContainerHelpTexts::Target;
    const auto& rows = GuiContainerHelpTexts::rows();
    // An assertion that stops the test, because front() and back() need a list with entries. A new
    // help row means raising this count.
    ASSERT_EQ (rows.size(), 34u);
    EXPECT_EQ (rows.front().target, Target::helpButton);
    EXPECT_EQ (rows.back().target, Target::historyGroup);

    // A "+ name" row.
    EXPECT_EQ (GuiContainerHelpTexts::textFor (Target::resetButton),
               "Reset button\n\nStarts a new loudness measurement.\n\nA golden 'reset' text indicates that this Orvelon\n"
               "belongs to a sync group. Pushing reset will also\nreset all other Orvelons in the same sync group.\n"
               "The sync group can be set at the bottom right or in\nthe settings.");

    // A "+ reset" row, and its bar without the line.
    const juce::String plr ("Peak to loudness ratio (PLR)\n\nPLR = true peak - integrated loudness.\n\n"
                            "Indicates if transients are well preserved in the measured material.\n"
                            "A small PLR is a sign that the material might have been\n"
                            "optimized for maximum loudness compared to it's peak value,\n"
                            "which shouldn't be a criterium in modern production anymore.");
    EXPECT_EQ (GuiContainerHelpTexts::textFor (Target::plrBar), plr);
    // The number's text is the bar's text plus one line, so rewording the bar's row must change
    // both.
    EXPECT_EQ (GuiContainerHelpTexts::textFor (Target::plrNumeric), plr + "\n\nClick to reset the measurement.");

    // A "+ colours" row with its reset twin.
    const juce::String shortTerm ("Short-term loudness\n\nThe loudness of the past 3 seconds.\n\n"
                                  "Up to four different colours indicate different\nloudness intervals.");
    EXPECT_EQ (GuiContainerHelpTexts::textFor (Target::shortTermBar), shortTerm);
    EXPECT_EQ (GuiContainerHelpTexts::textFor (Target::shortTermNumeric), shortTerm + "\n\nClick to reset the measurement.");

    // Only the six clickable numbers carry the reset line; every target has one row.
    std::set<int> targets;
    int withReset = 0;

    for (const auto& row : rows)
    {
        // A set drops duplicates, so two rows for the same target would leave it smaller than the
        // list of rows when the sizes are compared below.
        targets.insert (static_cast<int> (row.target));
        withReset += row.text.endsWith ("Click to reset the measurement.") ? 1 : 0;
        // A row may be built from directives such as "+ reset". One that was not replaced would
        // still show its plus sign after two spaces.
        EXPECT_FALSE (row.text.contains ("  +")) << row.text;
    }

    EXPECT_EQ (targets.size(), rows.size());
    EXPECT_EQ (withReset, 6);
}
