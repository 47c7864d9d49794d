/*
 * Exercises the surround settings tab against a real processor and editor: the static weight and
 * row rules, the table's cells, the solo buttons and the bar's drawing. A change made in a control
 * or a settings Value reaches the processor through JUCE's message loop, so the tests wait for its
 * effect, while a change sent with sendNotificationSync can be checked at once. Audio checks push
 * sine blocks through processBlock and look at the output or the measured loudness. The tab has to
 * exist, by way of build(), before cells are looked up, and its periodic work runs where a test
 * calls timerCallback.
 */
#include "settings/SurroundTab.h"
#include "support/ComponentImages.h"
#include "tests/settings/SettingsTabTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SettingsTabTest;
using Settings::PresetProtectButton;
using Settings::SurroundTab;

namespace
{
/** A six-channel instance with the Surround tab built from its editor's settings. The tab's
    timer is stopped; the tests tick it. */
class SurroundTabInEditor : public EditorTabFixture
{
protected:
    // The tab is not created here, so that a test can change the processor's lists or the settings
    // first and then see how a new tab takes them over.
    SurroundTabInEditor() : EditorTabFixture (ProcessorTest::sixChannels) {}

    /** Tall enough to show all 64 rows, so every row has its cell components. */
    SurroundTab& build (int height = 64 * 22 + 100)
    {
        tab = std::make_unique<SurroundTab> (*processor, settings(), tooltip, helpLabels);
        tab->stopTimer();
        tab->setSize (354, height);
        // Makes the table create the components of its visible rows for the new size, so that
        // cell() finds them as soon as build() returns.
        tab->getTable().updateContent();
        return *tab;
    }

    /** Switches "Set names and weights automatically" as the toggle would and lets the tab and the
        editor see it. */
    void setAutomatic (bool automatic)
    {
        // Assigning to a Value only posts a change message; nothing has reached the processor or
        // the tab until the wait below runs the message loop.
        settings().setNamesAndWeightsAutomatically = automatic;
        // Both sides are awaited because the processor's flag and the table's enablement follow
        // the setting separately. A failed ASSERT leaves just this helper, and the calling test
        // carries on.
        ASSERT_TRUE (waitFor (
            [&] {
            return processor->setNamesAndWeightsAutomatically == automatic
                   && tab->getTable().isEnabled() == ! automatic;
        }));
    }

    // The component in a cell if it is of the given kind. Null stands for a cell without a
    // component, a row scrolled out of view and a component of another class alike, so a test
    // expecting null needs the row to be in view.
    template <typename Kind>
    Kind* cell (int column, int row)
    {
        return dynamic_cast<Kind*> (tab->getTable().getCellComponent (column, row));
    }

    juce::TextButton* soloButton (int row) { return cell<juce::TextButton> (SurroundTab::soloColumn, row); }

    // Flips one solo button by a real click and returns once its state has changed. The row must
    // have a solo button, so it must belong to an existing channel.
    void clickSolo (int row)
    {
        auto* button = soloButton (row);
        ASSERT_NE (button, nullptr);
        const bool wasOn = button->getToggleState();
        // triggerClick posts the click instead of performing it, which is why the old state is
        // kept above and the change is awaited below.
        button->triggerClick();
        ASSERT_TRUE (waitFor ([&] { return button->getToggleState() != wasOn; }));
    }

    /** Runs blocks of a 1 kHz sine at -20 dBFS on the channels in `playing` (others silent) and
        returns, per channel, whether the last block's output carries sound. */
    std::vector<bool> runTone (double seconds, const std::vector<int>& playing)
    {
        // Sized from the current bus layout, so after a switch to stereo the same helper plays and
        // reports two channels.
        juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), 480);
        juce::MidiBuffer midi;

        // A block of 480 samples lasts 10 ms at 48 kHz, hence 100 blocks a second: 0.1 s runs 10
        // blocks, 3 s runs 300. The duration must be at least 0.01 s, or no block runs and the
        // buffer is never filled.
        for (int block = 0; block < static_cast<int> (seconds * 100.0); ++block)
        {
            // The buffer is refilled for each block because processBlock leaves its output in it.
            // block * 480 is the position at which this block starts.
            ProcessorTest::fillSine (buffer, 1000.0, -20.0, 48000.0, block * 480);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                if (std::find (playing.begin(), playing.end(), c) == playing.end())
                    buffer.clear (c, 0, buffer.getNumSamples());

            processor->processBlock (buffer, midi);
        }

        std::vector<bool> sounding;

        // Only the last block is judged, so a mute or unmute that fades over the earlier blocks
        // has time to finish.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            sounding.push_back (buffer.getMagnitude (c, 0, buffer.getNumSamples()) > 0.01f);

        return sounding;
    }

    /** A name list as one text, which a failing comparison prints readably. */
    static juce::String joined (const juce::StringArray& names) { return names.joinIntoString (" | "); }

    // Declared in the derived class, so it is destroyed before the editor, processor and tooltip
    // in the base class, to which it was given references.
    std::unique_ptr<SurroundTab> tab;
};
} // namespace

// The choice goes by bands, not by plain distance: above 1.01 is + 1.5 dB, 0.99 to 1.01 inclusive
// is 0 dB, and the rest is minus infinity. So 0.9899 already counts as minus infinity although it
// lies close to 1. NaN falls into that last band too.
TEST (SurroundTabWeights, StoredWeightsShowAsTheNearestOfTheThreeChoices)
{
    struct Case
    {
        double weight;
        int item;
        const char* text;
    };

    // The text has a non-ASCII character, which a juce::String must not take from a plain char
    // pointer. The cases therefore carry nullptr for it, and the loop substitutes this string.
    const auto minusInfinity = juce::String::fromUTF8 ("- \xe2\x88\x9e dB");
    const Case cases[] = {
        { 1.2, SurroundTab::plusOneAndAHalfDecibels, "+ 1.5 dB" },
        { 1.41, SurroundTab::plusOneAndAHalfDecibels, "+ 1.5 dB" },
        { 1.0101, SurroundTab::plusOneAndAHalfDecibels, "+ 1.5 dB" },
        { 1.01, SurroundTab::zeroDecibels, "0 dB" },
        { 0.995, SurroundTab::zeroDecibels, "0 dB" },
        { 0.99, SurroundTab::zeroDecibels, "0 dB" },
        { 0.9899, SurroundTab::minusInfinity, nullptr },
        { 0.5, SurroundTab::minusInfinity, nullptr },
        { 0.0, SurroundTab::minusInfinity, nullptr },
        { std::nan (""), SurroundTab::minusInfinity, nullptr },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SurroundTab::weightItemFor (c.weight), c.item) << c.weight;
        EXPECT_EQ (SurroundTab::weightText (c.item), c.text != nullptr ? juce::String (c.text) : minusInfinity);
    }

    // Going from factor to item and back is not lossless: 1.2 becomes item 1, which stands for
    // 1.41. The ids start at 1 because a ComboBox uses 0 for no selection.
    EXPECT_EQ (SurroundTab::weightOfItem (1), 1.41);
    EXPECT_EQ (SurroundTab::weightOfItem (2), 1.0);
    EXPECT_EQ (SurroundTab::weightOfItem (3), 0.0);
    EXPECT_EQ (SurroundTab::weightOfItem (0), 0.0); // nothing selected
}

// The row count equals the channel count except when names are set by hand and idle channels are
// shown; then it is 64 whatever the channel count. In automatic mode the idle setting has no
// effect.
TEST (SurroundTabRows, AllSixtyFourRowsOnlyWhenSetByHandWithIdleChannelsShown)
{
    struct Case
    {
        bool automatic, showIdle;
        int channels, rows;
    };

    for (const auto& c : { Case { true, false, 6, 6 }, Case { true, true, 6, 6 }, Case { false, false, 2, 2 },
                           Case { false, true, 2, 64 }, Case { false, true, 10, 64 } })
        EXPECT_EQ (SurroundTab::rowsFor (c.automatic, c.showIdle, c.channels), c.rows);
}

TEST_F (SurroundTabInEditor, AutomaticModeShowsTheLayoutsNamesAndWeightsAndLocksTheTable)
{
    auto& t = build();
    ASSERT_TRUE (t.getAutomaticToggle().getToggleState());
    EXPECT_FALSE (t.getTable().isEnabled());
    EXPECT_FALSE (t.getShowIdleChannelsToggle().isEnabled());
    EXPECT_EQ (t.getNumRows(), 6);

    // 5.1 in the host's order: L R C LFE Ls Rs.
    const double expectedWeights[] = { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41 };

    for (int row = 0; row < 6; ++row)
    {
        auto* name = cell<juce::Label> (SurroundTab::nameColumn, row);
        auto* weight = cell<SurroundTab::WeightComboBox> (SurroundTab::weightColumn, row);
        ASSERT_NE (name, nullptr);
        ASSERT_NE (weight, nullptr);
        EXPECT_EQ (name->getText(), processor->automaticChannelNames[row]);
        // The expected factor goes through the same mapping as the box: the LFE's 0.0 gives minus
        // infinity and a surround's 1.41 gives + 1.5 dB.
        EXPECT_EQ (weight->getSelectedId(), SurroundTab::weightItemFor (expectedWeights[row])) << row;
        EXPECT_NE (soloButton (row), nullptr);
        EXPECT_NE (cell<SurroundTab::HorizontalLoudnessBar> (SurroundTab::loudnessColumn, row), nullptr);
    }

    // A choice arriving while automatic is ignored.
    auto* weight = cell<SurroundTab::WeightComboBox> (SurroundTab::weightColumn, 0);
    // The synchronous notification runs the box's handler before the next line. Had the choice
    // been accepted, one of the two lists would now hold 0.0 for this channel.
    weight->setSelectedId (SurroundTab::minusInfinity, juce::sendNotificationSync);
    EXPECT_EQ (processor->automaticChannelWeights[0], 1.0);
    EXPECT_EQ (processor->manualChannelWeights[0], 1.0);
}

TEST_F (SurroundTabInEditor, SetByHandTheBoxesShowTheManualWeightsAndWriteTheirExactValuesBack)
{
    // New boxes always take their weight over; the tab is opened while set by hand.
    processor->manualChannelWeights = { 1.2, 0.995, 0.5, 1.0, 1.41, 0.0 };
    // The switch must have arrived before build(), so that the new tab starts in manual mode and
    // its boxes read the list set above.
    settings().setNamesAndWeightsAutomatically = false;
    ASSERT_TRUE (waitFor ([&] { return ! processor->setNamesAndWeightsAutomatically; }));
    auto& t = build();
    EXPECT_TRUE (t.getTable().isEnabled());

    const int expectedItems[] = { 1, 2, 3, 2, 1, 3 };

    for (int row = 0; row < 6; ++row)
        EXPECT_EQ (cell<SurroundTab::WeightComboBox> (SurroundTab::weightColumn, row)->getSelectedId(),
                   expectedItems[row])
            << row;

    // Each box the refresh set writes its factor back.
    const std::vector<double> exact { 1.41, 1.0, 0.0, 1.0, 1.41, 0.0 };
    // Opening the tab thus changes the stored list: 1.2 shows as item 1 and comes back as 1.41,
    // 0.995 as 1.0 and 0.5 as 0.0. Exact comparison works because the boxes write the fixed
    // factors of their items.
    EXPECT_TRUE (waitFor ([&] { return processor->manualChannelWeights == exact; }));
}

TEST_F (SurroundTabInEditor, IdleChannelsGiveSixtyFourRowsWithoutSoloOrBarBeyondTheChannels)
{
    auto& t = build();
    setAutomatic (false);
    settings().showIdleChannels = true;
    // The last row's label is awaited as well as the count, because the number of rows can change
    // before the table has made the components.
    ASSERT_TRUE (waitFor ([&] { return t.getNumRows() == 64 && cell<juce::Label> (SurroundTab::nameColumn, 63); }));

    // The last real channel, the first idle row and the last possible row.
    for (const int row : { 5, 6, 63 })
    {
        EXPECT_NE (cell<juce::Label> (SurroundTab::nameColumn, row), nullptr) << row;
        EXPECT_NE (cell<SurroundTab::WeightComboBox> (SurroundTab::weightColumn, row), nullptr) << row;
        EXPECT_EQ (soloButton (row) != nullptr, row < 6) << row;
        EXPECT_EQ (cell<SurroundTab::HorizontalLoudnessBar> (SurroundTab::loudnessColumn, row) != nullptr, row < 6)
            << row;
    }

    // Showing them prepared a name and a weight for every channel.
    EXPECT_EQ (processor->channelNames.size(), 64);
    // A StringArray returns an empty string for an index out of range too, so this says something
    // only together with the size check before it.
    EXPECT_EQ (processor->channelNames[63], "");
    // Has to stop the test on failure, since indexing the vector past its end would be undefined.
    ASSERT_EQ (processor->manualChannelWeights.size(), 64u);
    EXPECT_EQ (processor->manualChannelWeights[63], 1.0);

    // With automatic names and weights the idle rows go.
    setAutomatic (true);
    EXPECT_EQ (t.getNumRows(), 6);
}

// At most one channel is soloed at a time, and -1 means none. The output is checked beside the
// tab's own state, since the buttons could look right while the processor mutes the wrong
// channels.
TEST_F (SurroundTabInEditor, SoloingChannelThreeOfSixMutesTheOthersUntilItIsSwitchedOff)
{
    auto& t = build();
    setAutomatic (false);

    clickSolo (2);
    EXPECT_EQ (t.getSoloChannel(), 2);
    EXPECT_EQ (runTone (0.1, { 0, 1, 2, 3, 4, 5 }), (std::vector<bool> { false, false, true, false, false, false }));

    // Hovering over or pressing another solo button changes nothing.
    soloButton (4)->setState (juce::Button::buttonOver);
    // setState tells a button's state listeners about the change without a click, so a solo that
    // reacted to state changes instead of clicks would show up here.
    soloButton (4)->setState (juce::Button::buttonDown);
    soloButton (4)->setState (juce::Button::buttonNormal);
    EXPECT_EQ (t.getSoloChannel(), 2);

    // Soloing another channel switches the first one's button off.
    clickSolo (4);
    EXPECT_EQ (t.getSoloChannel(), 4);
    EXPECT_FALSE (soloButton (2)->getToggleState());
    EXPECT_EQ (runTone (0.1, { 0, 1, 2, 3, 4, 5 }), (std::vector<bool> { false, false, false, false, true, false }));

    clickSolo (4);
    EXPECT_EQ (t.getSoloChannel(), -1);
    EXPECT_EQ (runTone (0.1, { 0, 1, 2, 3, 4, 5 }), std::vector<bool> (6, true));
}

TEST_F (SurroundTabInEditor, ClosingTheEditorEndsItsSolo)
{
    build();
    setAutomatic (false);
    clickSolo (3);
    EXPECT_EQ (runTone (0.1, { 0, 1, 2, 3, 4, 5 }), (std::vector<bool> { false, false, false, true, false, false }));

    // No messages are dispatched between this and the tone, so the destructor itself has to lift
    // the mutes. Otherwise five channels would stay silent with no button left to free them.
    tab.reset();
    EXPECT_EQ (runTone (0.1, { 0, 1, 2, 3, 4, 5 }), std::vector<bool> (6, true));
}

TEST_F (SurroundTabInEditor, AChannelCountChangeTheAutomaticToggleOrAnUnlockedPresetEndTheSolo)
{
    auto& t = build();
    setAutomatic (false);

    // Fewer channels: the tab follows with its next tick.
    clickSolo (1);
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor->setBusesLayout (stereo));
    // The processor is prepared again for the new layout before the tab's tick looks at the
    // channel count.
    processor->prepareToPlay (48000.0, 512);
    // The first tick must already end the solo and adopt two channel values; the rows may follow
    // later, with the two ticks below.
    t.timerCallback();
    EXPECT_EQ (t.getNumChannelValues(), 2);
    EXPECT_EQ (t.getSoloChannel(), -1);
    EXPECT_FALSE (soloButton (1)->getToggleState());
    EXPECT_EQ (runTone (0.1, { 0, 1 }), std::vector<bool> (2, true));
    t.timerCallback();
    t.timerCallback(); // the delayed refresh
    EXPECT_EQ (t.getNumRows(), 2);
    EXPECT_EQ (soloButton (2), nullptr);

    // Another preset ends it while the surround settings are not locked, and keeps it while they are.
    clickSolo (0);
    settings().lockSurroundTab = true;
    // Adding one makes sure the setting really changes: a Value assigned what it already holds
    // posts no message, and the locked case would then prove nothing.
    settings().numberOfPresets = static_cast<int> (settings().numberOfPresets.getValue()) + 1;
    ASSERT_TRUE (waitFor ([&] { return processor->lockSurroundTab; }));
    EXPECT_EQ (t.getSoloChannel(), 0);
    settings().lockSurroundTab = false;
    settings().currentPresetIndex = 1;
    ASSERT_TRUE (waitFor ([&] { return t.getSoloChannel() == -1; }));

    // The preset change has just ended the solo, so a new one is needed for the automatic toggle
    // to end.
    clickSolo (0);
    setAutomatic (true);
    EXPECT_EQ (t.getSoloChannel(), -1);
    EXPECT_FALSE (soloButton (0)->getToggleState());
}

TEST_F (SurroundTabInEditor, ANameEditedByHandIsStoredInTheManualList)
{
    build();
    setAutomatic (false);

    auto* name = cell<juce::Label> (SurroundTab::nameColumn, 4);
    ASSERT_NE (name, nullptr);
    EXPECT_TRUE (name->isEditableOnDoubleClick());
    EXPECT_FALSE (name->isEditableOnSingleClick());

    name->showEditor();
    ASSERT_NE (name->getCurrentTextEditor(), nullptr);
    // The false suppresses the editor's own change message, so the name is stored when the label's
    // editor closes.
    name->getCurrentTextEditor()->setText ("Rear left", false);
    // False means the typed text is kept; true would discard it.
    name->hideEditor (false);
    EXPECT_EQ (processor->channelNames[4], "Rear left");
    EXPECT_NE (processor->automaticChannelNames[4], "Rear left");
}

// Left and right carry the same tone with weight 1.0, so muting one halves the summed power: the
// loudness must drop by 10 * log10 (2), about 3.01 dB.
TEST_F (SurroundTabInEditor, ThroughProcessBlockAMutedChannelLeavesTheIntegratedLoudness)
{
    auto& t = build();
    setAutomatic (false);
    processor->resetMeasurement();
    runTone (3.0, { 0, 1 });
    const double both = processor->getIntegratedLoudness (false);

    clickSolo (0);
    runTone (0.1, { 0, 1 }); // the mute fades in
    // Starting afresh after the fade keeps the right channel's dying sound out of the second
    // reading.
    processor->resetMeasurement();
    runTone (3.0, { 0, 1 });
    const double soloed = processor->getIntegratedLoudness (false);

    EXPECT_NEAR (both - soloed, 10.0 * std::log10 (2.0), 0.02);
    t.clearSolo (true);
}

TEST_F (SurroundTabInEditor, ThroughProcessBlockPlusOneAndAHalfDecibelsRaisesASingleChannelTone)
{
    build();
    setAutomatic (false);
    auto* weight = cell<SurroundTab::WeightComboBox> (SurroundTab::weightColumn, 0);
    ASSERT_NE (weight, nullptr);
    weight->setSelectedId (SurroundTab::zeroDecibels, juce::sendNotificationSync);

    processor->resetMeasurement();
    runTone (3.0, { 0 });
    const double plain = processor->getIntegratedLoudness (false);

    weight->setSelectedId (SurroundTab::plusOneAndAHalfDecibels, juce::sendNotificationSync);
    EXPECT_EQ (processor->manualChannelWeights[0], 1.41);
    processor->resetMeasurement();
    runTone (3.0, { 0 });
    const double weighted = processor->getIntegratedLoudness (false);

    // The weight multiplies power, hence 10 and not 20 before the logarithm. 10 * log10 (1.41) is
    // about 1.492 dB, which is also why the next line can ask for 1.5 within 0.02.
    EXPECT_NEAR (weighted - plain, 10.0 * std::log10 (1.41), 0.01);
    EXPECT_NEAR (weighted - plain, 1.5, 0.02);
}

TEST_F (SurroundTabInEditor, TheBarsShowEachChannelsMomentaryLoudness)
{
    auto& t = build();
    runTone (1.0, { 0 });
    // The bars get their values from the tab's tick, not from processBlock, so without this call
    // they would still show the state before the tone.
    t.timerCallback();

    auto* loud = cell<SurroundTab::HorizontalLoudnessBar> (SurroundTab::loudnessColumn, 0);
    auto* silent = cell<SurroundTab::HorizontalLoudnessBar> (SurroundTab::loudnessColumn, 1);
    ASSERT_NE (loud, nullptr);
    ASSERT_NE (silent, nullptr);
    EXPECT_NEAR (static_cast<double> (loud->getLoudnessValue().getValue()),
                 static_cast<double> (processor->getMomentaryLoudnessPerChannel()[0]), 1e-6);
    // Far below the scale, which makes the bar empty. A reading of 0 or NaN for silence would fail
    // here.
    EXPECT_LT (static_cast<double> (silent->getLoudnessValue().getValue()), -300.0);
}

TEST (SurroundTabBar, GrowsFromTheLeftAcrossTheCell)
{
    // The bar follows these Values: the later assignments to loudness show in the next painting
    // without being handed to it again. -40 lies halfway between -80 and 0.
    juce::Value loudness (-40.0), minimum (-80.0), maximum (0.0);
    SurroundTab::HorizontalLoudnessBar bar (loudness, minimum, maximum);
    bar.getColourValue() = juce::Colours::darkblue.toString();
    bar.setSize (110, 22);

    // Half of the scale: the left half of the cell (less 1 px around) is filled.
    auto image = ComponentImages::paint (bar);
    EXPECT_EQ (image.getPixelAt (0, 11), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (2, 11), juce::Colours::darkblue);
    // The cell is 110 px wide, 108 without the border, so half the scale fills 54 px from x = 1.
    // Pixel 50 is inside and pixel 60 is beyond the end. Row 0 belongs to the border and stays
    // white.
    EXPECT_EQ (image.getPixelAt (50, 1), juce::Colours::darkblue);
    EXPECT_EQ (image.getPixelAt (50, 0), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (60, 11), juce::Colours::white);

    // Laid out again at another size, with no turn left over from before.
    bar.setSize (80, 20);
    loudness = 0.0;
    image = ComponentImages::paint (bar);
    // At full scale the 78 px between the borders are filled, x = 1 to 78, and x = 79 is border
    // again.
    EXPECT_EQ (image.getPixelAt (1, 10), juce::Colours::darkblue);
    EXPECT_EQ (image.getPixelAt (78, 10), juce::Colours::darkblue);
    EXPECT_EQ (image.getPixelAt (79, 10), juce::Colours::white);

    // Below the range (a channel weighted 0 reads -400): empty.
    loudness = -400.0;
    image = ComponentImages::paint (bar);
    // The value is far under the minimum, so the length must be held at zero; a negative width
    // must leave no stray pixel anywhere in the cell.
    EXPECT_EQ (ComponentImages::pixelsDifferingFrom (image, image.getBounds(), juce::Colours::white), 0);
}

TEST_F (SurroundTabInEditor, PaintedAtItsDefaultSize)
{
    auto& t = build (300);
    runTone (1.0, { 0, 1, 2, 4, 5 });
    t.timerCallback();
    t.resized();

    const auto image = paintAndSave (t, "settings-surround-tab.png");

    // With a margin of 3 px the width of 354 leaves 348. The bottom row starts at 300 - 3 - 24 =
    // 273, where the idle toggle gives up 24 px on the right to the padlock. The table lies
    // between, from y = 33 to 270.
    EXPECT_EQ (t.getAutomaticToggle().getBounds(), juce::Rectangle<int> (3, 3, 348, 24));
    EXPECT_EQ (t.getShowIdleChannelsToggle().getBounds(), juce::Rectangle<int> (3, 273, 324, 24));
    EXPECT_EQ (t.getTable().getBounds(), juce::Rectangle<int> (3, 33, 348, 237));
    // The rows are drawn: channel numbers and the bars of the sounding channels.
    EXPECT_GT (ComponentImages::pixelsDifferingFrom (image, { 3, 33, 348, 150 }, juce::Colours::lightgrey), 1000);

    // Set by hand with idle channels and a solo: every row's controls, the solo in its "on" colour.
    setAutomatic (false);
    settings().showIdleChannels = true;
    ASSERT_TRUE (waitFor ([&] { return t.getNumRows() == 64 && soloButton (1) != nullptr; }));
    clickSolo (1);
    const auto manual = paintAndSave (t, "settings-surround-tab-manual.png");
    const auto solo = t.getLocalArea (soloButton (1), soloButton (1)->getLocalBounds()).getCentre();
    // The image covers the whole tab, so the button's centre was converted to the tab's
    // coordinates first. The limits on red and blue are loose, so shading does not matter as long
    // as the colour is clearly a warm one.
    const auto soloColour = manual.getPixelAt (solo.x + 8, solo.y);
    EXPECT_GT (soloColour.getRed(), 150) << soloColour.toString();
    EXPECT_LT (soloColour.getBlue(), 100) << soloColour.toString();
    t.clearSolo (true);
}

TEST_F (SurroundTabInEditor, ThePadlockSitsAtTheBottomRightAndProtectsTheSurroundSettings)
{
    auto& t = build (300);
    auto& lock = t.getLockButton();
    EXPECT_EQ (lock.getBounds(), juce::Rectangle<int> (354 - 27, 273, 24, 24));

    click (lock);
    // The first click's effect is awaited before the second click. Two clicks in a row would put
    // the setting back before any message was delivered, and the locked state would never be seen.
    EXPECT_TRUE (waitFor ([&] { return processor->lockSurroundTab; }));
    click (lock);
    EXPECT_TRUE (waitFor ([&] { return ! processor->lockSurroundTab; }));
}

TEST_F (SurroundTabInEditor, SwitchedToManualByTheToggleEveryChannelReadsAsInAutomaticMode)
{
    auto& t = build();
    ASSERT_TRUE (t.getAutomaticToggle().getToggleState());

    // 5.1 in the host's order: L R C LFE Ls Rs. A tone in one channel only.
    const struct
    {
        const char* name;
        int channel;
    } cases[] = { { "left", 0 }, { "LFE", 3 }, { "left surround", 4 }, { "right surround", 5 } };

    // Each reading starts with a reset, so the integrated loudness covers one channel's tone and
    // nothing from the case before.
    const auto readingWithToneIn = [&] (int channel)
    {
        processor->resetMeasurement();
        runTone (1.0, { channel });
        return processor->getIntegratedLoudness (false);
    };

    // Indexed by position in cases, not by channel: 0 is left, 1 the LFE, 2 and 3 the surrounds.
    std::vector<double> automatic;

    for (const auto& c : cases)
        automatic.push_back (readingWithToneIn (c.channel));

    // The weights the layout gives: the surrounds 1.5 dB up, the LFE left out.
    EXPECT_NEAR (automatic[3] - automatic[0], 10.0 * std::log10 (1.41), 0.02);
    EXPECT_NEAR (automatic[2], automatic[3], 0.01);
    EXPECT_LT (automatic[1], -100.0);

    // Copies taken before the switch, so that the manual lists are compared with what automatic
    // mode used and not with lists that the switch may have altered.
    const auto automaticNames = processor->automaticChannelNames;
    const auto automaticWeights = processor->automaticChannelWeights;
    t.getAutomaticToggle().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return ! processor->setNamesAndWeightsAutomatically && t.getTable().isEnabled(); }));
    processor->timerCallback();

    EXPECT_EQ (joined (processor->channelNames), joined (automaticNames));
    EXPECT_EQ (processor->manualChannelWeights, automaticWeights);
    EXPECT_EQ (cell<juce::Label> (SurroundTab::nameColumn, 3)->getText(), automaticNames[3]);
    // Guards against the unset manual lists showing through: they give index 3 the surround factor
    // 1.41, while in the host's order index 3 is the LFE with 0.0.
    EXPECT_NE (automaticNames[3], "Left surround");
    EXPECT_EQ (cell<SurroundTab::WeightComboBox> (SurroundTab::weightColumn, 3)->getSelectedId(),
               SurroundTab::minusInfinity);
    EXPECT_EQ (cell<SurroundTab::WeightComboBox> (SurroundTab::weightColumn, 5)->getSelectedId(),
               SurroundTab::plusOneAndAHalfDecibels);

    // Equal lists alone would not show that the measurement uses them, so the same tones are
    // measured again in manual mode and must read the same to within 0.01.
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_NEAR (readingWithToneIn (cases[i].channel), automatic[i], 0.01) << cases[i].name;
}

// Switching to manual copies the automatic lists only over manual lists that are still unset.
// Lists that came with a state or were edited survive the switch, and loading a state never
// triggers the copy by itself.
TEST_F (SurroundTabInEditor, ManualListsThatAStateOrTheUserSetStayWhenTheToggleIsSwitchedOff)
{
    auto& t = build();
    auto& toggle = t.getAutomaticToggle();
    // Clicks the toggle as a user does. A click flips the mode, so the argument must be the
    // opposite of the current one.
    const auto switchTo = [&] (bool automatic)
    {
        toggle.triggerClick();
        ASSERT_TRUE (waitFor (
            [&] {
            return processor->setNamesAndWeightsAutomatically == automatic && t.getTable().isEnabled() == ! automatic;
        }));
    };

    // Loads a state with the given mode and manual lists. The weights must be at least as many as
    // the names, because one index runs over both.
    const auto loadState = [&] (bool automatic, const juce::StringArray& names, const std::vector<double>& weights)
    {
        editor.loadHostState (
            [&] (juce::XmlElement& state)
            {
            state.setAttribute ("setNamesAndWeightsAutomatically", automatic ? 1 : 0);
            state.setAttribute ("nrOfChannelNames", names.size());
            state.setAttribute ("nrOfManualChannelWeights", static_cast<int> (weights.size()));

            for (int i = 0; i < names.size(); ++i)
            {
                state.setAttribute ("channelName" + juce::String (i), names[i]);
                state.setAttribute ("manualChannelWeight" + juce::String (i), weights[static_cast<size_t> (i)]);
            }
        });
        editor.tick();
        ASSERT_TRUE (waitFor ([&] { return toggle.getToggleState() == automatic; }));
    };

    // A state with manual lists of its own: switching to manual shows them as they are.
    const juce::StringArray ownNames { "Front L", "Front R", "Mid", "Sub", "Rear L", "Rear R" };
    const std::vector<double> ownWeights { 1.0, 1.0, 0.0, 0.0, 1.41, 1.0 };
    // Loaded as automatic, so that the next line really switches and the copy would have its
    // chance to overwrite these lists.
    loadState (true, ownNames, ownWeights);
    switchTo (false);
    EXPECT_EQ (joined (processor->channelNames), joined (ownNames));
    EXPECT_EQ (processor->manualChannelWeights, ownWeights);

    // A state that is manual already loads unchanged, even with the unset lists.
    const auto unsetNames = LoudnessMeasurement::defaultChannelNames();
    const std::vector<double> unsetWeights { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0 };
    loadState (false, unsetNames, unsetWeights);
    EXPECT_EQ (joined (processor->channelNames), joined (unsetNames));
    EXPECT_EQ (processor->manualChannelWeights, unsetWeights);

    // Lists the user changed after they were copied stay as they are on the next switch.
    loadState (true, unsetNames, unsetWeights);
    switchTo (false);
    // Proves that the unset lists were replaced by the copy; without that, the edit below would
    // not be an edit of copied lists.
    ASSERT_EQ (joined (processor->channelNames), joined (processor->automaticChannelNames));
    auto* name = cell<juce::Label> (SurroundTab::nameColumn, 4);
    ASSERT_NE (name, nullptr);
    // The synchronous notification stores the name in the manual list before the next line copies
    // that list.
    name->setText ("Rear left", juce::sendNotificationSync);
    const auto edited = processor->channelNames;
    ASSERT_EQ (edited[4], "Rear left");
    // One edited name is enough to make the list no longer the unset one, so going to automatic
    // and back must not copy over it.
    switchTo (true);
    switchTo (false);
    EXPECT_EQ (joined (processor->channelNames), joined (edited));
}
