/*
 * Tests the miscellaneous settings tab at two levels. MiscTabTest links a tab to plain setting
 * values and checks enabling, texts, choices, layout and painting for the plug-in and the
 * standalone variant. MiscTabInEditor puts a tab beside an editor with a live processor and
 * follows changes both ways, from control to processor and host state and back. Value changes
 * arrive asynchronously, so a test calls deliver() or editor.tick() between changing something and
 * reading its effect on the other side.
 */
#include "settings/MiscTab.h"
#include "tests/settings/SettingsTabTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Settings;
using namespace SettingsTabTest;

class MiscTabTest : public ::testing::Test
{
protected:
    // Each call replaces the tab, so a reference from an earlier call dangles afterwards. The new
    // tab is built before the old one is destroyed, and both are linked to the same settings for
    // that moment. The deliver() lets pending value changes reach the new tab before a test looks
    // at it.
    MiscTab& open (TabVariant variant = TabVariant::plugin)
    {
        tab = std::make_unique<MiscTab> (settings.values, settings.tooltip, settings.helpLabels, variant);
        deliver();
        return *tab;
    }

    // Pairs each control with a short name so that a failed comparison reads as a list of names.
    // StringArray compares by position, so the expected lists in the tests keep the order used
    // here.
    static std::vector<NamedControl> controlsOf (MiscTab& t)
    {
        return {
            { "measure", &t.measureTruePeakButton },
            { "automatic", &t.automaticOversamplingButton },
            { "factor label", &t.oversamplingFactorLabel },
            { "factor", &t.oversamplingFactorBox },
            { "deviation", &t.truePeakDeviationLabel },
            { "sample rate", &t.sampleRateLabel },
            { "integrated method", &t.integratedMethodBox },
            { "PSR method", &t.psrMethodBox },
            { "freeze", &t.freezeLraButton },
            { "threshold", &t.adjustmentThresholdSlider },
            { "confirmation", &t.offlineConfirmationButton },
            { "automation", &t.automationOutputButton },
            { "lock", &t.lockButton },
        };
    }

    // Declared before the tab, so it is destroyed after it: the tab is built on these values,
    // tooltip and help labels.
    LinkedSettings settings;
    std::unique_ptr<MiscTab> tab;
};
} // namespace

TEST_F (MiscTabTest, OversamplingControlsFollowTruePeakAndTheAutomaticSwitch)
{
    // With true peak off all five controls are disabled, whatever the automatic switch says. With
    // it on, the switch itself is usable, and the factor with its label only when automatic is
    // off. The deviation and the sample rate are disabled in all four cases, as they only report
    // facts.
    const struct
    {
        bool truePeak, automatic;
        juce::StringArray disabled;
    } cases[] = {
        { false, true, { "automatic", "factor label", "factor", "deviation", "sample rate" } },
        { false, false, { "automatic", "factor label", "factor", "deviation", "sample rate" } },
        { true, true, { "factor label", "factor", "deviation", "sample rate" } },
        { true, false, { "deviation", "sample rate" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.truePeak ? "true peak" : "no true peak")
                      + (c.automatic ? ", automatic" : ", chosen"));
        // Set before open() so that the first check sees what the constructor makes of the values,
        // without a later change to help it.
        settings.values.measureTruePeak = c.truePeak;
        settings.values.automaticOversampling = c.automatic;
        deliver();

        // Right after construction and after a change alike.
        auto& t = open();
        EXPECT_EQ (disabledControls (controlsOf (t)), c.disabled);
        // Going to the opposite value and back tests the change handling. Each step has its own
        // deliver(), because two changes before one delivery could reach the tab as no change at
        // all.
        settings.values.measureTruePeak = ! c.truePeak;
        deliver();
        settings.values.measureTruePeak = c.truePeak;
        deliver();
        EXPECT_EQ (disabledControls (controlsOf (t)), c.disabled);
    }
}

TEST_F (MiscTabTest, ReadOnlyFactsAndTheThresholdUnitFollowTheirValues)
{
    settings.values.maxTruePeakError = 0.123;
    settings.values.sampleRate = 48000.0;
    settings.values.adjustmentTargetUnit = " LUFS";
    settings.values.adjustmentThreshold = -70;
    deliver();
    auto& t = open();

    EXPECT_EQ (t.truePeakDeviationLabel.getText(), "Maximum true peak deviation: 0.123 dB");
    EXPECT_EQ (t.sampleRateLabel.getText(), "Sample rate: 48000 Hz");
    EXPECT_EQ (t.adjustmentThresholdSlider.getLabel().getText(), "-70 LUFS");

    settings.values.maxTruePeakError = 0.5;
    settings.values.sampleRate = 44100.0;
    // Only the unit changes while the threshold stays at -70, so the slider's label has to be
    // rebuilt for a new unit as well as for a new value.
    settings.values.adjustmentTargetUnit = " dB(TP)";
    deliver();
    EXPECT_EQ (t.truePeakDeviationLabel.getText(), "Maximum true peak deviation: 0.500 dB");
    EXPECT_EQ (t.sampleRateLabel.getText(), "Sample rate: 44100 Hz");
    EXPECT_EQ (t.adjustmentThresholdSlider.getLabel().getText(), "-70 dB(TP)");

    // A typed magnitude is a level below full scale; an empty entry is the lowest threshold.
    auto& typed = t.adjustmentThresholdSlider.getLabel();
    // A plain "30" is stored as -30, while a minus sign that is typed is not turned round again.
    // "-100" lies below the range and ends at its lowest value, -70.
    const struct
    {
        const char* text;
        int stored;
    } entries[] = { { "30", -30 }, { "", -70 }, { "-100", -70 }, { "5", -5 } };

    for (const auto& e : entries)
    {
        SCOPED_TRACE (e.text);
        // The synchronous notification makes the label's listeners run at once, as when a user
        // finishes typing; deliver() then carries the number into the setting.
        typed.setText (e.text, juce::sendNotificationSync);
        deliver();
        EXPECT_EQ (static_cast<int> (settings.values.adjustmentThreshold.getValue()), e.stored);
    }
}

TEST_F (MiscTabTest, ComboBoxesOfferTheMethodsAndFactors)
{
    auto& t = open();
    // From 2x on, the id is the exponent of the factor: id 3 is 2 to the power of 3, or 8x. 1x
    // would have exponent 0, but a ComboBox reserves id 0 for no selection, so it uses -1.
    const struct
    {
        juce::ComboBox& box;
        juce::StringArray texts;
        std::vector<int> ids;
    } boxes[] = {
        { t.oversamplingFactorBox, { "1x", "2x", "4x", "8x", "16x" }, { -1, 1, 2, 3, 4 } },
        { t.integratedMethodBox, { "ITU-R BS.1770 Rev 1", "ITU-R BS.1770 Rev 2 to 4" }, { 1, 2 } },
        { t.psrMethodBox,
          { "Sample peak of the last 3s", "True peak of the last 3s", "Sample peak, 0.5dB/s decay (AES e-Brief 373)",
            "True peak, 0.5dB/s decay" },
          { 1, 2, 3, 4 } },
    };

    for (const auto& b : boxes)
    {
        // Stops the test on a wrong count, as the loop below indexes texts and ids by item number.
        ASSERT_EQ (b.box.getNumItems(), b.texts.size());

        for (int i = 0; i < b.texts.size(); ++i)
        {
            EXPECT_EQ (b.box.getItemText (i), b.texts[i]);
            EXPECT_EQ (b.box.getItemId (i), b.ids[(size_t) i]);
        }
    }

    // In the linked setting 1x is -1, the same as the item's id. The tests with a processor below
    // show where it becomes 0.
    settings.values.oversamplingExponent = -1;
    deliver();
    EXPECT_EQ (t.oversamplingFactorBox.getText(), "1x");
}

TEST_F (MiscTabTest, LaidOutAsBuiltInBothPrograms)
{
    {
        auto& t = open();
        EXPECT_EQ (t.getHeight(), MiscTab::builtHeight);
        t.setBounds (0, 0, MiscTab::builtWidth, MiscTab::builtHeight);
        // Rectangles are x, y, width and height within the tab. Rows inside the true peak group
        // are 27 apart (27, 54, 81, 108, 135); those from the integrated method down to the
        // automation button are 36 apart (180 to 324).
        expectLaidOut (t, {
                              { "group", t.truePeakGroup, { 3, 9, 348, 162 } },
                              { "measure", t.measureTruePeakButton, { 9, 27, 342, 24 } },
                              { "automatic", t.automaticOversamplingButton, { 9, 54, 342, 24 } },
                              { "factor label", t.oversamplingFactorLabel, { 25, 81, 141, 24 } },
                              { "factor", t.oversamplingFactorBox, { 166, 81, 80, 24 } },
                              { "deviation", t.truePeakDeviationLabel, { 25, 108, 342, 24 } },
                              { "sample rate", t.sampleRateLabel, { 25, 135, 342, 24 } },
                              { "integrated label", t.integratedMethodLabel, { 3, 180, 160, 24 } },
                              { "integrated", t.integratedMethodBox, { 166, 180, 182, 24 } },
                              { "PSR", t.psrMethodBox, { 126, 216, 222, 24 } },
                              { "freeze", t.freezeLraButton, { 3, 252, 345, 24 } },
                              { "threshold", t.adjustmentThresholdSlider, { 156, 288, 80, 24 } },
                              { "automation", t.automationOutputButton, { 3, 324, 345, 24 } },
                              { "global", t.globalGroup, { 3, 357, 348, 46 } },
                              { "confirmation", t.offlineConfirmationButton, { 9, 372, 339, 24 } },
                              { "lock", t.lockButton, { 327, 406, 24, 24 } },
                          });

        // The plug-in variant never adds this button to the tab, so it has no parent, which is
        // stronger than being hidden.
        EXPECT_FALSE (t.audioSettingsButton.isShowing() || t.audioSettingsButton.getParentComponent() != nullptr);
    }

    // The block above has ended, so no reference to the plug-in tab is left in scope when open()
    // destroys that tab.
    auto& t = open (TabVariant::standalone);
    EXPECT_EQ (t.getHeight(), MiscTab::builtHeightStandalone);
    t.setBounds (0, 0, MiscTab::builtWidth, MiscTab::builtHeightStandalone);
    EXPECT_EQ (t.automationOutputButton.getParentComponent(), nullptr);
    // Without the automation button its row is free, and the global group moves up from 357 to
    // 324. The audio settings button then takes the space from 388 to 412, which puts the lock
    // button at 415 instead of 406.
    EXPECT_EQ (t.globalGroup.getBounds(), juce::Rectangle<int> (3, 324, 348, 46));
    EXPECT_EQ (t.audioSettingsButton.getPosition(), juce::Point<int> (10, 388));
    EXPECT_EQ (t.audioSettingsButton.getHeight(), 24);
    EXPECT_EQ (t.lockButton.getBounds(), juce::Rectangle<int> (327, 415, 24, 24));
}

TEST_F (MiscTabTest, AudioSettingsButtonAsksForTheWindowInTheStandaloneProgram)
{
    auto& t = open (TabVariant::standalone);
    // The request has to be false at first, or the check after the click would prove nothing.
    ASSERT_FALSE (static_cast<bool> (settings.values.openAudioSettings.getValue()));
    click (t.audioSettingsButton);
    deliver();
    EXPECT_TRUE (static_cast<bool> (settings.values.openAudioSettings.getValue()));
}

TEST_F (MiscTabTest, PaintedAtItsBuiltSize)
{
    settings.values.maxTruePeakError = 0.123;
    settings.values.sampleRate = 48000.0;
    deliver();
    auto& t = open();
    t.setBounds (0, 0, MiscTab::builtWidth, MiscTab::builtHeight);
    const auto image = paintAndSave (t, "settings-misc-tab.png");
    // Looks only at the top 12 pixels of the group, where its title and upper edge are drawn; more
    // than 50 pixels unlike the grey background mean that something was painted there.
    EXPECT_GT (ComponentImages::pixelsDifferingFrom (image, t.truePeakGroup.getBounds().withHeight (12),
                                                     juce::Colour (127, 127, 127)),
               50);
    // Counted before the standalone tab is opened, because both tabs are given the same collection
    // of help labels.
    EXPECT_EQ (settings.helpLabels.size(), 12); // the standalone tab swaps one text for another

    auto& s = open (TabVariant::standalone);
    s.setBounds (0, 0, MiscTab::builtWidth, MiscTab::builtHeightStandalone);
    paintAndSave (s, "settings-misc-tab-standalone.png");
}

//==============================================================================
namespace
{
// The tab is linked to the values of a real editor, so what a click changes goes through the
// editor to its processor on a tick. The editor is declared first because the tab's constructor
// takes its values, tooltip and help labels.
class MiscTabInEditor : public ::testing::Test
{
protected:
    EditorBeside editor;
    MiscTab tab { editor.values(), editor.content->getTooltip(), editor.helpLabels };
};
} // namespace

TEST_F (MiscTabInEditor, OneTimesOversamplingIsExponentZeroBothWays)
{
    deliver();
    // Automatic oversampling is on at the start, so one click turns it off and frees the factor
    // box for the choices below.
    click (tab.automaticOversamplingButton);
    editor.tick();
    ASSERT_FALSE (editor.processor->automaticOversampling);
    ASSERT_TRUE (tab.oversamplingFactorBox.isEnabled());

    // The box's id -1 must arrive as exponent 0 in the processor and in the saved state; the other
    // ids pass unchanged, as 4 does below.
    tab.oversamplingFactorBox.setSelectedId (-1);
    editor.tick();
    EXPECT_EQ (editor.processor->oversamplingExponent, 0);
    EXPECT_EQ (editor.hostState()->getIntAttribute ("oversamplingExponent"), 0);

    tab.oversamplingFactorBox.setSelectedId (4);
    editor.tick();
    EXPECT_EQ (editor.processor->oversamplingExponent, 4);

    // The way back: an exponent of 0 from the host has to select 1x. Passed on unchanged, it would
    // be the ComboBox's id for no selection and leave the box blank.
    editor.loadHostState ([] (juce::XmlElement& state) { state.setAttribute ("oversamplingExponent", 0); });
    editor.tick();
    EXPECT_EQ (tab.oversamplingFactorBox.getText(), "1x");
    EXPECT_EQ (tab.truePeakDeviationLabel.getText(), MiscTab::deviationText (editor.processor->getMaxTruePeakError()));
}

TEST_F (MiscTabInEditor, WithAutomaticOversamplingTheBoxShowsTheFactorChosenForTheRate)
{
    deliver();
    ASSERT_TRUE (editor.processor->automaticOversampling);

    // The higher the rate, the smaller the factor needed: 44100 Hz times 4 is 176400 Hz, 96000 Hz
    // times 2 is 192000 Hz, and 192000 Hz is left as it is.
    const struct
    {
        double sampleRate;
        const char* factor;
    } rates[] = { { 44100.0, "4x" }, { 96000.0, "2x" }, { 192000.0, "1x" } };

    for (const auto& r : rates)
    {
        SCOPED_TRACE (r.sampleRate);
        editor.processor->prepareToPlay (r.sampleRate, 512);
        editor.tick();
        EXPECT_EQ (tab.oversamplingFactorBox.getText(), r.factor);
        // The box shows the chosen factor but stays disabled, since automatic oversampling is
        // still on.
        EXPECT_FALSE (tab.oversamplingFactorBox.isEnabled());
        EXPECT_EQ (tab.sampleRateLabel.getText(), MiscTab::sampleRateText (r.sampleRate));
    }
}

TEST_F (MiscTabInEditor, TruePeakOffAfterAStateLoadDisablesTheOversamplingControls)
{
    deliver();
    // Both switches are turned off in one load. With automatic off the factor box would be usable
    // if true peak were on, so finding it disabled shows that the true peak setting takes
    // precedence.
    editor.loadHostState (
        [] (juce::XmlElement& state)
        {
        state.setAttribute ("measureTruePeak", 0);
        state.setAttribute ("automaticOversampling", 0);
    });
    editor.tick();
    EXPECT_FALSE (tab.measureTruePeakButton.getToggleState());
    EXPECT_FALSE (tab.automaticOversamplingButton.isEnabled());
    EXPECT_FALSE (tab.oversamplingFactorBox.isEnabled());
    EXPECT_FALSE (editor.processor->measureTruePeak.load()); // the load is not undone
}

TEST_F (MiscTabInEditor, ALockedTabKeepsItsSettingsThroughAPresetLoad)
{
    deliver();
    const int preset = editor.processor->getNumPresets() - 1;
    click (tab.lockButton);
    // Clicked after the lock on purpose: locking guards the tab against preset loads, but its
    // controls still take changes from the user.
    click (tab.freezeLraButton);
    editor.tick();
    ASSERT_TRUE (editor.processor->lockMiscTab);
    // Read from the processor after the tick, so it holds the clicked state, which the preset load
    // must leave alone.
    const bool freeze = editor.processor->freezeLraOnSilence;
    tab.adjustmentThresholdSlider.getValueObject() = -41.0;
    editor.tick();

    // Both sides are compared afterwards, as the processor could keep its values while the tab's
    // buttons showed those of the preset.
    editor.loadPreset (preset);
    EXPECT_EQ (editor.processor->freezeLraOnSilence, freeze);
    EXPECT_EQ (editor.processor->adjustmentThreshold.load(), -41);
    EXPECT_EQ (tab.freezeLraButton.getToggleState(), freeze);
    EXPECT_TRUE (tab.lockButton.getToggleState());
}
