/*
 * Checks the view tab's rules on a bundle of settings values, and its link to a processor beside
 * an editor. In the first group, open() builds the tab over the values as they stand, and later
 * changes go in through a value or a control, with deliver() before the result is read. These
 * tests cover coupled numbers, enablement, texts, colours and layout. In the second group,
 * editor.tick() carries changes between the tab, the processor and the displays.
 */
#include "settings/ViewTab.h"
#include "displays/HistoryViewModel.h"
#include "editor/GuiContainer.h"
#include "processor/TessaroAudioProcessor.h"
#include "tests/settings/SettingsTabTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Settings;
using namespace SettingsTabTest;

double number (const juce::Value& v)
{
    return static_cast<double> (v.getValue());
}

class ViewTabTest : public ::testing::Test
{
protected:
    // Builds a new tab over the same settings and delivers the pending changes. A second call
    // destroys the earlier tab, so references returned by the first call dangle. Tests that check
    // the initial display write and deliver their values before calling this.
    ViewTab& open (TabVariant variant = TabVariant::plugin)
    {
        tab = std::make_unique<ViewTab> (settings.values, settings.tooltip, settings.helpLabels, variant);
        deliver();
        return *tab;
    }

    /** Every control a user can change or read, by name. */
    static std::vector<NamedControl> controlsOf (ViewTab& t)
    {
        // The order counts: the result of disabledControls() is compared with other lists without
        // sorting. The pointers refer to members of t, so the list must not outlive the tab.
        return {
            { "bar size", &t.barSizeSlider },
            { "loudness range", &t.loudnessRangeSlider },
            { "adjustment section", &t.adjustmentSectionSlider },
            { "history I", &t.historyIntegrated },
            { "history LRA", &t.historyLoudnessRange },
            { "history S", &t.historyShortTerm },
            { "history M", &t.historyMomentary },
            { "history PSR", &t.historyPsr },
            { "history TPeak", &t.historyTruePeak },
            { "time caption", &t.timeCaptionBox },
            { "time range", &t.timeRangeBox },
            { "bar I", &t.barIntegrated },
            { "bar LRA", &t.barLoudnessRange },
            { "bar S", &t.barShortTerm },
            { "bar M", &t.barMomentary },
            { "bar PSR", &t.barPsr },
            { "bar PLR", &t.barPlr },
            { "True Peak", &t.truePeakButton },
            { "tolerance label", &t.truePeakTolerance.label },
            { "tolerance", &t.truePeakTolerance.value },
            { "max S", &t.maximumShortTermButton },
            { "max M", &t.maximumMomentaryButton },
            { "min PSR", &t.minimumPsrButton },
            { "PSR and PLR first", &t.psrAndPlrFirstButton },
            { "I upper", &t.integratedUpperTolerance.value },
            { "I target", &t.integratedTarget.value },
            { "I lower", &t.integratedLowerTolerance.value },
            { "S upper", &t.shortTermUpperTolerance.value },
            { "S target", &t.shortTermTarget.value },
            { "S lower", &t.shortTermLowerTolerance.value },
            { "relative scale", &t.relativeScale.value },
            { "up icon", &t.zeroUpIcon },
            { "down icon", &t.zeroDownIcon },
            { "scale icon", &t.psrPlrScaleIcon },
            { "zero position", &t.zeroPositionSlider },
            { "PSR/PLR range", &t.psrPlrScaleSlider },
            { "reference label", &t.psrReference.label },
            { "reference", &t.psrReference.value },
            { "PLR high label", &t.plrHigh.label },
            { "PLR high", &t.plrHigh.value },
            { "PLR middle label", &t.plrMiddle.label },
            { "PLR middle", &t.plrMiddle.value },
            { "PLR low label", &t.plrLow.label },
            { "PLR low", &t.plrLow.value },
            { "interface size", &t.interfaceSize.value },
            { "lock", &t.lockButton },
        };
    }

    LinkedSettings settings;
    std::unique_ptr<ViewTab> tab;
};

// The controls that must be disabled while true peak is not measured, in the order of
// controlsOf(). PSR and PLR controls are among them. The up, down and scale icons are absent, so
// they have to stay enabled.
const juce::StringArray needTruePeak { "history PSR",       "history TPeak",   "bar PSR",       "bar PLR",
                                       "True Peak",         "tolerance label", "tolerance",     "min PSR",
                                       "PSR and PLR first", "zero position",   "PSR/PLR range", "reference label",
                                       "reference",         "PLR high label",  "PLR high",      "PLR middle label",
                                       "PLR middle",        "PLR low label",   "PLR low" };
} // namespace

// For the short-term numbers, target plus upper tolerance must not pass 0. The number just changed
// wins and the other gives way. Target -3 with tolerance 5 would reach 2, so the tolerance drops
// to 3; tolerance 8 with target -3 would reach 5, so the target drops to -8. The integrated pair
// has no such link: target -1 with tolerance 8 stands.
TEST_F (ViewTabTest, ShortTermTargetAndUpperToleranceStayCoupledTheIntegratedOnesDoNot)
{
    auto& values = settings.values;
    values.shortTermTarget = -23.0;
    values.shortTermUpperTolerance = 5.0;
    values.integratedTarget = -3.0;
    values.integratedUpperTolerance = 0.5;
    deliver();
    open();

    struct Step
    {
        const char* what;
        juce::Value SettingsValues::*changed;
        double to;
        double shortTermTarget, shortTermUpper, integratedTarget, integratedUpper;
    };

    // The steps build on one another and must stay in this order. Each row expects all four
    // numbers, with the untouched ones carried over from the row before: the two integrated rows
    // still expect the short-term -10 and 10 left by the step ahead of them.
    const Step steps[] = {
        { "target -3 lowers tolerance 5 to 3", &SettingsValues::shortTermTarget, -3.0, -3.0, 3.0, -3.0, 0.5 },
        { "tolerance 8 with target -3 moves the target to -8", &SettingsValues::shortTermUpperTolerance, 8.0, -8.0, 8.0,
          -3.0, 0.5 },
        { "target -2 makes the tolerance 2", &SettingsValues::shortTermTarget, -2.0, -2.0, 2.0, -3.0, 0.5 },
        { "tolerance 5 moves the target to -5", &SettingsValues::shortTermUpperTolerance, 5.0, -5.0, 5.0, -3.0, 0.5 },
        { "target -30 leaves 5 (the limit is min (30, 20))", &SettingsValues::shortTermTarget, -30.0, -30.0, 5.0, -3.0,
          0.5 },
        { "tolerance 12 under target -30 leaves the target", &SettingsValues::shortTermUpperTolerance, 12.0, -30.0,
          12.0, -3.0, 0.5 },
        { "target -10 makes the tolerance 10", &SettingsValues::shortTermTarget, -10.0, -10.0, 10.0, -3.0, 0.5 },
        { "integrated: tolerance 8 with target -3 stays", &SettingsValues::integratedUpperTolerance, 8.0, -10.0, 10.0,
          -3.0, 8.0 },
        { "integrated: target -1 keeps tolerance 8", &SettingsValues::integratedTarget, -1.0, -10.0, 10.0, -1.0, 8.0 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        values.*step.changed = step.to;
        deliver();
        EXPECT_DOUBLE_EQ (number (values.shortTermTarget), step.shortTermTarget);
        EXPECT_DOUBLE_EQ (number (values.shortTermUpperTolerance), step.shortTermUpper);
        EXPECT_DOUBLE_EQ (number (values.integratedTarget), step.integratedTarget);
        EXPECT_DOUBLE_EQ (number (values.integratedUpperTolerance), step.integratedUpper);
    }

    // The controls show the corrected values.
    EXPECT_EQ (tab->shortTermTarget.value.getLabel().getText(), "-10.0 LUFS");
    EXPECT_EQ (tab->shortTermUpperTolerance.value.getLabel().getText(), "+10.0 LU");
}

// The thresholds keep at least 0.1 between them, and only one that the middle runs into is pushed.
// From 15 / 13 / 11, a middle of 20 pushes high to 20.1 and leaves low at 11; a middle of 5 then
// pushes low to 4.9 and leaves high at 20.1. Returning the middle to 13 pulls neither back.
TEST_F (ViewTabTest, PlrThresholdsStayInOrderAroundTheMiddle)
{
    auto& values = settings.values;
    values.plrHigh = 15.0;
    values.plrMiddle = 13.0;
    values.plrLow = 11.0;
    deliver();
    auto& t = open();

    const struct
    {
        double middle, high, low;
    } cases[] = {
        { 20.0, 20.1, 11.0 }, // high moves up to the middle + 0.1
        { 5.0, 20.1, 4.9 },   // low moves down to the middle - 0.1
        { 13.0, 20.1, 4.9 },  // nothing moves back
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.middle);
        values.plrMiddle = c.middle;
        deliver();
        EXPECT_NEAR (number (values.plrHigh), c.high, 1e-9);
        EXPECT_NEAR (number (values.plrLow), c.low, 1e-9);
        // The allowed range of the neighbours moves with the middle even when their values do not:
        // at 13, the high slider's minimum is 13.1 while its value stays 20.1.
        EXPECT_NEAR (t.plrHigh.value.getMinimum(), c.middle + 0.1, 1e-9);
        EXPECT_NEAR (t.plrLow.value.getMaximum(), c.middle - 0.1, 1e-9);
    }
}

TEST_F (ViewTabTest, WithoutTruePeakExactlyItsControlsAreDisabledFromTheStart)
{
    auto& values = settings.values;
    values.measureTruePeak = false;
    // The maximum and minimum buttons also depend on their bars. With the bars on, a button
    // disabled here can only be due to true peak.
    values.showShortTermLoudnessBar = true;
    values.showMomentaryLoudnessBar = true;
    values.showPsrBar = true;
    deliver();
    auto& t = open();
    EXPECT_EQ (disabledControls (controlsOf (t)), needTruePeak);

    values.measureTruePeak = true;
    deliver();
    EXPECT_EQ (disabledControls (controlsOf (t)), juce::StringArray());

    // Each maximum or minimum number follows its bar, without changing its own setting.
    values.showShortTermLoudnessBar = false;
    values.showPsrBar = false;
    deliver();
    EXPECT_EQ (disabledControls (controlsOf (t)), juce::StringArray ({ "max S", "min PSR" }));
    EXPECT_TRUE (static_cast<bool> (values.showMaximumShortTermLoudness.getValue()));

    // With true peak off, switching the PSR bar on (a loaded preset does) leaves "Minimum PSR" off.
    values.measureTruePeak = false;
    deliver();
    // "min PSR" needs both the bar and true peak. Switching the bar on meets one condition and
    // must not undo the disabling caused by the other.
    values.showPsrBar = true;
    deliver();
    auto expected = needTruePeak;
    // The short-term bar is still off from above, so "max S" joins the list. Appending puts it out
    // of the order of controlsOf(), so both lists are sorted before they are compared.
    expected.add ("max S");
    expected.sort (false);
    auto disabled = disabledControls (controlsOf (t));
    disabled.sort (false);
    EXPECT_EQ (disabled, expected);
}

TEST_F (ViewTabTest, TimeRangeBoxOffersTheZoomStepsAndShowsOthersAsTheNearest)
{
    settings.values.loudnessHistoryTimeRange = 30;
    deliver();
    auto& t = open();

    // There are 22 steps. The ID of an item is its range in seconds, so "2m" has the ID 120 and
    // "2h" has 7200, and a selected ID can be stored as it is.
    const juce::StringArray texts { "4s", "6s", "8s",  "10s", "20s", "30s", "40s", "50s", "1m", "2m", "3m",
                                    "4m", "5m", "10m", "20m", "30m", "40m", "50m", "1h",  "2h", "3h", "4h" };
    ASSERT_EQ (t.timeRangeBox.getNumItems(), HistoryViewModel::numZoomSteps);

    for (int i = 0; i < t.timeRangeBox.getNumItems(); ++i)
    {
        EXPECT_EQ (t.timeRangeBox.getItemText (i), texts[i]);
        EXPECT_EQ (t.timeRangeBox.getItemId (i), HistoryViewModel::zoomRanges[(size_t) i]);
    }

    EXPECT_EQ (t.timeRangeBox.getText(), "30s");

    // The user picks "2m": 120 s are stored.
    t.timeRangeBox.setSelectedId (120);
    deliver();
    EXPECT_EQ (static_cast<int> (settings.values.loudnessHistoryTimeRange.getValue()), 120);

    // 37 s from elsewhere: "40s" is shown, 37 stays stored.
    settings.values.loudnessHistoryTimeRange = 37;
    deliver();
    EXPECT_EQ (t.timeRangeBox.getText(), "40s");
    // 37 is 7 away from 30 but 3 away from 40, hence "40s". Showing the nearest step must not
    // store it, or opening the tab would change a loaded setting.
    EXPECT_EQ (static_cast<int> (settings.values.loudnessHistoryTimeRange.getValue()), 37);

    settings.values.loudnessHistoryTimeRange = 7200;
    deliver();
    EXPECT_EQ (t.timeRangeBox.getText(), "2h");
}

TEST_F (ViewTabTest, TimeCaptionBoxOffersHostTimeOnlyInThePlugin)
{
    settings.values.timeCaptionMode = 3;
    deliver();
    {
        // The block ends the use of this reference before open() below replaces the tab. The item
        // ID equals the stored mode: 3 shows the host's seconds, and choosing ID 2 stores 2.
        auto& t = open();
        EXPECT_EQ (t.timeCaptionBox.getNumItems(), 3);
        EXPECT_EQ (t.timeCaptionBox.getText(), "time from host: seconds");
        t.timeCaptionBox.setSelectedId (2);
        deliver();
        EXPECT_EQ (static_cast<int> (settings.values.timeCaptionMode.getValue()), 2);
    }

    auto& t = open (TabVariant::standalone);
    EXPECT_EQ (t.timeCaptionBox.getNumItems(), 1);
    EXPECT_EQ (t.timeCaptionBox.getItemText (0), "measurement duration");
}

TEST_F (ViewTabTest, MeasurementButtonsTakeTheirColoursAsTheyChange)
{
    auto& t = open();
    const auto onColour = [] (juce::Button& b) { return b.findColour (juce::TextButton::buttonOnColourId); };

    EXPECT_EQ (onColour (t.historyMomentary),
               juce::Colour::fromString (settings.values.momentaryLoudnessColour.toString()));
    // Where a measurement has several colours, its button takes one of them: the last entry of the
    // PSR list, the over colour for true peak, the high colour for PLR.
    EXPECT_EQ (onColour (t.barPsr), juce::Colour::fromString (settings.values.psrColours.getLast().toString()));
    EXPECT_EQ (onColour (t.historyTruePeak), juce::Colour::fromString (settings.values.truePeakOverColour.toString()));

    // Colours are stored as ARGB hex text: "ff" is full opacity, the rest is red, green and blue.
    // The momentary colour feeds both the history button and the bar button.
    settings.values.momentaryLoudnessColour = "ff123456";
    settings.values.plrHighColour = "ff654321";
    deliver();
    EXPECT_EQ (onColour (t.historyMomentary), juce::Colour (0xff123456));
    EXPECT_EQ (onColour (t.barMomentary), juce::Colour (0xff123456));
    EXPECT_EQ (onColour (t.barPlr), juce::Colour (0xff654321));

    // An "M" button that is on shows that colour.
    settings.values.showMomentaryLoudnessBar = true;
    deliver();
    t.setBounds (0, 0, ViewTab::builtWidth, ViewTab::builtHeight);
    const auto image = ComponentImages::paint (t);
    // The button's bounds are relative to the group that contains it, so the group's position is
    // added to get a point in the image of the tab.
    const auto centre = t.barMomentary.getBounds().translated (t.barsGroup.getX(), t.barsGroup.getY()).getCentre();
    // Samples 8 px left of and 6 px above the centre, away from the letter in the middle, and
    // accepts a near match.
    EXPECT_TRUE (ComponentImages::near (image.getPixelAt (centre.x - 8, centre.y - 6), juce::Colour (0xff123456), 24));
}

// Some stored values are shown as a word: a PSR reference of -0.1 reads "off" and a true peak
// tolerance of 0 reads "auto". Typed text goes in through the label with a synchronous
// notification, as when a user finishes editing. The bar-size slider runs on negative values, so
// 200 px is looked up as -200.
TEST_F (ViewTabTest, TextsAndFormatsOfTheNumbers)
{
    auto& values = settings.values;
    values.truePeakTolerance = -3.0;
    values.psrReference = -0.1;
    values.interfaceSizeInPercent = 150.0;
    values.relativeScaleOffset = -23.0;
    deliver();
    auto& t = open();

    EXPECT_EQ (t.truePeakTolerance.value.getLabel().getText(), "-3.0 dB(TP)");
    EXPECT_EQ (t.psrReference.value.getLabel().getText(), "off");
    EXPECT_EQ (t.interfaceSize.value.getLabel().getText(), "150%");
    EXPECT_EQ (t.relativeScale.value.getLabel().getText(), "-23 LUFS");

    values.truePeakTolerance = 0.0;
    deliver();
    EXPECT_EQ (t.truePeakTolerance.value.getLabel().getText(), "auto");

    // Typed 3 is stored as -3; the interface size stays within what the processor accepts.
    t.truePeakTolerance.value.getLabel().setText ("3", juce::sendNotificationSync);
    t.interfaceSize.value.getLabel().setText ("1000", juce::sendNotificationSync);
    deliver();
    EXPECT_DOUBLE_EQ (number (values.truePeakTolerance), -3.0);
    // 1000 is limited to 400, not rejected.
    EXPECT_DOUBLE_EQ (number (values.interfaceSizeInPercent), 400.0);

    // The bar-size slider puts 200 px in the middle of its track.
    EXPECT_NEAR (t.barSizeSlider.valueToProportionOfLength (-200.0), 0.5, 1e-9);
}

// The rectangles are positions within the tab, also for controls inside a group: "bar I" at y 249
// is 18 px below the top of the bars group at 231. Sections follow one another with a gap of 3 px:
// the history group ends at 116 + 112 = 228 and the bars group starts at 231. Making one section
// taller while keeping the gaps therefore means new numbers for those below it.
TEST_F (ViewTabTest, LaidOutAsBuilt)
{
    auto& t = open();
    t.setBounds (0, 0, ViewTab::builtWidth, ViewTab::builtHeight);

    expectLaidOut (t, {
                          { "bar size", t.barSizeSlider, { 43, 6, 296, 40 } },
                          { "range", t.loudnessRangeSlider, { 17, 49, 337, 40 } },
                          { "section", t.adjustmentSectionSlider, { 33, 95, 288, 18 } },
                          { "history group", t.historyGroup, { 3, 116, 348, 112 } },
                          { "history TPeak", t.historyTruePeak, { 280, 134, 48, 24 } },
                          { "time caption", t.timeCaptionBox, { 58, 164, 270, 24 } },
                          { "time range", t.timeRangeBox, { 224, 194, 104, 24 } },
                          { "bars group", t.barsGroup, { 3, 231, 348, 232 } },
                          { "bar I", t.barIntegrated, { 28, 249, 28, 24 } },
                          { "bar PLR", t.barPlr, { 280, 249, 48, 24 } },
                          { "True Peak", t.truePeakButton, { 28, 279, 317, 24 } },
                          { "tolerance label", t.truePeakTolerance.label, { 44, 309, 140, 24 } },
                          { "tolerance", t.truePeakTolerance.value, { 190, 309, 100, 24 } },
                          { "PSR and PLR first", t.psrAndPlrFirstButton, { 28, 429, 317, 24 } },
                          { "integrated group", t.integratedGroup, { 3, 466, 348, 112 } },
                          { "integrated lower", t.integratedLowerTolerance.value, { 182, 544, 95, 24 } },
                          { "short-term group", t.shortTermGroup, { 3, 581, 348, 112 } },
                          { "relative scale label", t.relativeScale.label, { 6, 696, 170, 24 } },
                          { "relative scale", t.relativeScale.value, { 182, 696, 72, 24 } },
                          { "PSR and PLR group", t.psrPlrGroup, { 3, 723, 348, 198 } },
                          { "zero position", t.zeroPositionSlider, { 27, 741, 300, 25 } },
                          { "PLR low", t.plrLow.value, { 182, 887, 95, 24 } },
                          { "global group", t.globalGroup, { 3, 924, 348, 52 } },
                          { "interface size", t.interfaceSize.value, { 182, 942, 95, 24 } },
                          { "lock", t.lockButton, { 327, 979, 24, 24 } },
                      });

    // The padlock ends at 979 + 24 = 1003 and must not be cut off by the tab's height.
    EXPECT_LE (t.lockButton.getBottom(), ViewTab::builtHeight);
}

TEST_F (ViewTabTest, PaintedAtItsBuiltSize)
{
    settings.values.measureTruePeak = false;
    deliver();
    auto& t = open();
    t.setBounds (0, 0, ViewTab::builtWidth, ViewTab::builtHeight);
    const auto image = paintAndSave (t, "settings-view-tab.png");

    // The groups' titles and rows are drawn: text marks in each group's area.
    for (auto* group :
         { &t.historyGroup, &t.barsGroup, &t.integratedGroup, &t.shortTermGroup, &t.psrPlrGroup, &t.globalGroup })
    {
        SCOPED_TRACE (group->getText());
        // The top 12 px of a group hold its title. A strip of nothing but this grey would count 0.
        EXPECT_GT (ComponentImages::pixelsDifferingFrom (image, group->getBounds().withHeight (12),
                                                         juce::Colour (127, 127, 127)),
                   50);
    }

    EXPECT_EQ (settings.helpLabels.size(), 38);
    EXPECT_EQ (settings.helpLabels.getLast()->getText(),
               "Preset load protection.\n\nIf engaged, all parameters in this view section as\nwell as the size of the "
               "Orvelon won't be\nchanged when a preset is loaded.");
}

//==============================================================================
// Beside a real editor content: the tab edits the editor's own bundle, which carries every change
// to the processor and back.
namespace
{
class ViewTabInEditor : public ::testing::Test
{
protected:
    EditorBeside editor;
    ViewTab tab { editor.values(), editor.content->getTooltip(), editor.helpLabels };
};
} // namespace

TEST_F (ViewTabInEditor, AClickOnASwitchShowsOrHidesItsDisplayAndTheHostStateFollows)
{
    deliver();
    ASSERT_TRUE (editor.content->getMomentaryBar().isVisible());
    // The clicks below toggle, so the test has to start from a bar that is on, both on screen and
    // in the host state.
    ASSERT_TRUE (editor.hostState()->getBoolAttribute ("showMomentaryLoudnessBar"));

    click (tab.barMomentary);
    editor.tick();
    EXPECT_FALSE (editor.content->getMomentaryBar().isVisible());
    EXPECT_FALSE (editor.content->getMomentaryNumeric().isVisible());
    EXPECT_FALSE (editor.hostState()->getBoolAttribute ("showMomentaryLoudnessBar"));

    click (tab.historyIntegrated);
    editor.tick();
    EXPECT_FALSE (editor.hostState()->getBoolAttribute ("showIntegratedLoudnessHistory"));

    click (tab.barMomentary);
    editor.tick();
    EXPECT_TRUE (editor.content->getMomentaryBar().isVisible());
    EXPECT_TRUE (editor.hostState()->getBoolAttribute ("showMomentaryLoudnessBar"));
}

TEST_F (ViewTabInEditor, AStateLoadShowsInTheTabWithinOneTickAndIsNotSentBack)
{
    deliver();
    editor.loadHostState (
        [] (juce::XmlElement& state)
        {
        state.setAttribute ("measureTruePeak", 0);
        state.setAttribute ("loudnessHistoryTimeRange", 37);
        // -18 + 4 = -14 stays below 0, so the short-term coupling has nothing to correct and the
        // processor must end with exactly these numbers.
        state.setAttribute ("shortTermTarget", -18.0);
        state.setAttribute ("shortTermUpperTolerance", 4.0);
    });
    editor.tick();

    EXPECT_FALSE (tab.truePeakButton.isEnabled());
    EXPECT_FALSE (tab.plrMiddle.value.isEnabled());
    EXPECT_TRUE (tab.barMomentary.isEnabled());
    EXPECT_EQ (tab.timeRangeBox.getText(), "40s");
    EXPECT_EQ (tab.shortTermTarget.value.getLabel().getText(), "-18.0 LUFS");

    // Nothing the tab shows is written back. (The history graph itself settles on the nearest
    // zoom step, which the box then shows unchanged.)
    editor.tick();
    EXPECT_EQ (tab.timeRangeBox.getText(), "40s");
    // A second tick has passed by now, giving a value sent back by the tab the chance to show up
    // in the processor.
    EXPECT_DOUBLE_EQ (editor.processor->shortTermTarget, -18.0);
    EXPECT_DOUBLE_EQ (editor.processor->shortTermUpperTolerance, 4.0);
}

TEST_F (ViewTabInEditor, ALockedTabKeepsItsSettingsThroughAPresetLoad)
{
    deliver();
    const int preset = editor.processor->getNumPresets() - 1;
    tab.integratedTarget.value.getValueObject() = -37.0;
    editor.tick();
    ASSERT_DOUBLE_EQ (editor.processor->integratedTarget, -37.0);

    click (tab.lockButton);
    editor.tick();
    ASSERT_TRUE (editor.processor->lockViewTab);
    // Both halves load the same preset. Since the unlocked load further down does change the
    // target, the unchanged -37 here is the work of the lock and not of a preset that happens to
    // hold -37.
    editor.loadPreset (preset);
    EXPECT_DOUBLE_EQ (editor.processor->integratedTarget, -37.0);
    EXPECT_EQ (tab.integratedTarget.value.getLabel().getText(), "-37.0 LUFS");

    // Unlocked, the same preset replaces it.
    click (tab.lockButton);
    editor.tick();
    // Makes sure that the unlocking has reached the processor before the second load.
    ASSERT_FALSE (editor.processor->lockViewTab);
    editor.loadPreset (preset);
    EXPECT_NE (editor.processor->integratedTarget, -37.0);
    EXPECT_NE (tab.integratedTarget.value.getLabel().getText(), "-37.0 LUFS");
}
