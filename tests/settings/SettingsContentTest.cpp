/*
 * Checks the settings content: the preset list with its plus and minus buttons, the layout around
 * it, the about tab, and the list inside a whole editor. The components share a SettingsValues
 * bundle with the tests, which play the editor's part by copying the processor's preset index into
 * it and setting requests back. Changes to the bundle reach the components as messages, so
 * deliver() must run before their effect is read. A choice in the list goes the other way,
 * straight to the processor's requestedPresetIndex.
 */
#include "settings/SettingsContent.h"
#include "editor/TooltipWithComponents.h"
#include "processor/TessaroAudioProcessor.h"
#include "support/ComponentImages.h"
#include "tests/processor/PresetTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/settings/SettingsTabTestSupport.h"

#include <gtest/gtest.h>

using namespace ComponentImages;

using SettingsTabTest::deliver;

namespace
{
/** The list's entries from the top: headings as "# name", items as "id name". */
juce::StringArray listEntries (juce::ComboBox& list)
{
    juce::StringArray entries;

    // The iterator starts ahead of the first item, so next() in the condition steps onto each item
    // before the body reads it, and an empty menu gives an empty array.
    for (juce::PopupMenu::MenuItemIterator it (*list.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader)
            entries.add ("# " + item.text);
        else if (! item.isSeparator)
            entries.add (juce::String (item.itemID) + " " + item.text);
    }

    return entries;
}

/** A processor in a home of its own and a bundle standing in for the editor's. */
class SettingsContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
        processor->timerCallback();
        // Nothing mirrors the processor here as the editor would, so the bundle's index is copied
        // by hand, here and wherever a test changes the selection.
        values.currentPresetIndex = processor->requestedPresetIndex;
        values.presetListChanged = false;
    }

    void TearDown() override { processor.reset(); }

    PresetTest::ScopedTemporaryHome home;
    std::unique_ptr<TessaroAudioProcessor> processor;
    SettingsValues values;
    // Declared before the tooltip, which is given its address: members are destroyed in reverse
    // order, so the owner outlives it.
    juce::Component owner;
    TooltipWithComponents tooltip { &owner };
    juce::OwnedArray<juce::Label> helpLabels;
};
} // namespace

TEST_F (SettingsContentTest, TheListGroupsUserAndFactoryPresetsUnderHeadings)
{
    const int factory = processor->getNumFactoryPresets();
    ASSERT_EQ (processor->getNumPresets(), factory); // a fresh home holds no user presets

    {
        Settings::PresetSection section (*processor, values, tooltip, helpLabels);
        const auto entries = listEntries (section.presetList);
        // One heading plus the factory presets: without user presets their heading is left out
        // too.
        ASSERT_EQ (entries.size(), factory + 1);
        EXPECT_EQ (entries[0], "# Factory Presets");
        // An item's id is its preset's index plus one, because a ComboBox keeps id 0 for "nothing
        // selected".
        EXPECT_EQ (entries[1], "1 " + processor->getPresetName (0));
        EXPECT_EQ (entries[factory], juce::String (factory) + " " + processor->getPresetName (factory - 1));
    }

    processor->savePreset ("Mix");
    processor->savePreset ("Podcast");
    values.currentPresetIndex = processor->requestedPresetIndex;

    Settings::PresetSection section (*processor, values, tooltip, helpLabels);
    const auto entries = listEntries (section.presetList);
    // Two headings and two user presets on top of the factory presets.
    ASSERT_EQ (entries.size(), factory + 4);
    EXPECT_EQ (entries[0], "# User Presets");
    EXPECT_EQ (entries[1], "1 Mix");
    EXPECT_EQ (entries[2], "2 Podcast");
    EXPECT_EQ (entries[3], "# Factory Presets");
    EXPECT_EQ (entries[4], "3 " + processor->getPresetName (2)); // the first factory preset: index 2, id 3
    EXPECT_EQ (section.presetList.getSelectedId(), processor->requestedPresetIndex + 1);

    // Geometry at the row's fixed size.
    section.setSize (374, 25);
    // Across the 374 px row: 7 px margin, 15 px button, 10 px gap, 310 px list up to 342, 10 px
    // gap, 15 px button up to 367 and 7 px margin. The buttons are centred in height, (25 - 15) /
    // 2 = 5.
    EXPECT_EQ (section.saveButton.getBounds(), juce::Rectangle<int> (7, 5, 15, 15));
    EXPECT_EQ (section.presetList.getBounds(), juce::Rectangle<int> (32, 0, 310, 25));
    EXPECT_EQ (section.deleteButton.getBounds(), juce::Rectangle<int> (352, 5, 15, 15));
    EXPECT_EQ (section.saveButton.getName(), "saveButton");
    EXPECT_EQ (section.deleteButton.getName(), "deleteButton");
}

TEST_F (SettingsContentTest, TheMinusButtonShowsOnlyForADeletablePreset)
{
    // A read-only preset comes from its file, so a reload by the processor's timer keeps it so.
    processor->savePreset ("Mix");
    PresetTest::writePresetFile (home.getUserPresetFolder().getChildFile ("Fixed.xml"), "Fixed",
                                 { { "readOnly", "1" } });
    // The file was written without the processor's help, so the list has to be built again before
    // "Fixed" can be found in it.
    processor->buildFactoryPresets();
    const int fixed = 0, mix = 1; // sorted by name
    ASSERT_EQ (processor->getPresetName (mix), "Mix");
    ASSERT_EQ (processor->getPresetName (fixed), "Fixed");
    const int factory = processor->getNumPresets() - 1;
    values.currentPresetIndex = -1;
    processor->requestedPresetIndex = -1;

    Settings::PresetSection section (*processor, values, tooltip, helpLabels);
    deliver();
    EXPECT_EQ (section.presetList.getSelectedId(), 0);
    EXPECT_FALSE (section.deleteButton.isVisible()); // no preset

    // Each case picks another preset than the one before it, since choosing the id already
    // selected would notify nobody. The last returns to the user preset to show that a hidden
    // minus button comes back.
    const struct
    {
        const char* name;
        int index;
        bool minusShown;
    } cases[] = {
        { "user preset", mix, true },
        { "factory preset", factory, false },
        { "read-only user preset", fixed, false },
        { "user preset again", mix, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Chosen in the list: the processor is asked for it.
        section.presetList.setSelectedId (c.index + 1, juce::sendNotificationSync);
        // The notification above is synchronous, so the request and the button can be checked
        // without delivering messages.
        EXPECT_EQ (processor->requestedPresetIndex, c.index);
        EXPECT_EQ (section.deleteButton.isVisible(), c.minusShown);
    }

    // A selection from elsewhere (the processor's index mirrored by the editor) moves the list
    // without asking for a load, and the minus button follows it.
    processor->requestedPresetIndex = factory;
    values.currentPresetIndex = factory;
    deliver();
    EXPECT_EQ (section.presetList.getSelectedId(), factory + 1);
    EXPECT_FALSE (section.deleteButton.isVisible());

    processor->requestedPresetIndex = -1;
    values.currentPresetIndex = -1;
    deliver();
    EXPECT_EQ (section.presetList.getSelectedId(), 0);
    EXPECT_FALSE (section.deleteButton.isVisible());

    // Plus and minus raise the dialogs' requests.
    section.saveButton.triggerClick();
    // The minus button is hidden at this point, but triggerClick() needs it only to be enabled, so
    // its request is still raised.
    section.deleteButton.triggerClick();
    deliver();
    EXPECT_TRUE (static_cast<bool> (values.showSavePresetDialog.getValue()));
    EXPECT_TRUE (static_cast<bool> (values.showDeletePresetDialog.getValue()));
}

TEST_F (SettingsContentTest, TheListIsFilledAgainWhenTheProcessorReloadedItsPresets)
{
    Settings::PresetSection section (*processor, values, tooltip, helpLabels);
    const int before = section.presetList.getNumItems();

    processor->savePreset ("Mix");
    deliver();
    EXPECT_EQ (section.presetList.getNumItems(), before); // not until the processor says so

    // The flag works as a handshake: set to true it asks for the list to be filled again, and the
    // section sets it back to false, so that a later true counts as a change again.
    values.presetListChanged = true;
    deliver();
    EXPECT_EQ (section.presetList.getNumItems(), before + 1);
    // Entry 0 is the "User Presets" heading, which appears together with the first user preset.
    EXPECT_EQ (listEntries (section.presetList)[1], "1 Mix");
    EXPECT_FALSE (static_cast<bool> (values.presetListChanged.getValue())); // handed back as done
}

TEST_F (SettingsContentTest, PlusAndMinusFacesAreBarsAFifthOfTheSideThick)
{
    Settings::PresetSection::SaveButton plus;
    Settings::PresetSection::DeleteButton minus;
    const auto grey = juce::Colours::black.brighter (0.2f);

    for (juce::Button* button : { static_cast<juce::Button*> (&plus), static_cast<juce::Button*> (&minus) })
    {
        button->setSize (15, 15);
        const auto image = paint (*button);
        // c = 3: the horizontal bar spans rows 6 to 8, the upright (plus only) columns 6 to 8.
        EXPECT_TRUE (near (image.getPixelAt (1, 7), grey));
        // Row 4 lies above the horizontal bar, so it is blank on both faces. The point (7, 1)
        // below is above that bar too but within the upright's columns, so it is grey only on the
        // plus.
        EXPECT_TRUE (near (image.getPixelAt (1, 4), juce::Colours::white));
        EXPECT_EQ (near (image.getPixelAt (7, 1), grey), button == &plus);
    }
}

TEST_F (SettingsContentTest, ContentLaysOutThePresetRowAboveTheTabs)
{
    Settings::Content content (*processor, &owner, values, tooltip, helpLabels);
    content.setSize (380, 500);

    EXPECT_EQ (content.getPresetSection().getBounds(), juce::Rectangle<int> (3, 3, 374, 25));
    // The tabs start 3 px below the row, which ends at 28, and are 466 px high, so they end at 497
    // and leave the same 3 px margin at the bottom.
    EXPECT_EQ (content.getTabs().getBounds(), juce::Rectangle<int> (3, 31, 374, 500 - 28 - 6));
    EXPECT_EQ (content.getTabs().getOrientation(), juce::TabbedButtonBar::TabsAtTop);

    // Its request for the audio settings is the bundle's.
    content.getAudioSettingsRequest() = true;
    EXPECT_TRUE (static_cast<bool> (values.openAudioSettings.getValue()));
}

TEST_F (SettingsContentTest, AboutTabNamesProductVersionAndMakerAndAsksForTheNotice)
{
    Settings::AboutTab about (values, tooltip, helpLabels);
    EXPECT_EQ (about.getWidth(), 354);
    EXPECT_EQ (about.getHeight(), 181);
    EXPECT_EQ (about.versionLabel.getText(), "Orvelon 1.0.0");
    EXPECT_FLOAT_EQ (about.versionLabel.getFont().getHeight(), 18.0f);
    EXPECT_EQ (about.versionLabel.getBounds(), juce::Rectangle<int> (6, 16, 342, 30));
    EXPECT_EQ (about.noticeButton.getButtonText(), "Copyright notice...");
    EXPECT_EQ (about.noticeButton.getY(), 154);
    EXPECT_EQ (about.noticeButton.getHeight(), 24);
    EXPECT_EQ (about.noticeButton.getX(), (354 - 12 - about.noticeButton.getWidth() - 10) / 2 + 25);

    // No address is configured by default: the maker is named, without a link.
    EXPECT_TRUE (Settings::AboutTab::configuredMakerAddress().isEmpty());
    EXPECT_FALSE (about.makerLink.isVisible());
    EXPECT_TRUE (about.makerName.isVisible());
    EXPECT_EQ (about.makerName.getText(), "by Brevanto");
    EXPECT_EQ (about.makerName.getPosition(), juce::Point<int> (8, 46));

    // With an address passed in, the link takes the plain label's place, with the same text at the
    // same position.
    Settings::AboutTab linked (values, tooltip, helpLabels, "https://example.org/");
    EXPECT_TRUE (linked.makerLink.isVisible());
    EXPECT_FALSE (linked.makerName.isVisible());
    EXPECT_EQ (linked.makerLink.getButtonText(), "by Brevanto");
    EXPECT_EQ (linked.makerLink.getURL().toString (false), "https://example.org/");
    EXPECT_EQ (linked.makerLink.getBounds().getTopLeft(), juce::Point<int> (8, 46));

    // The button asks; whoever shows the notice sets the request back, and the next click asks again.
    for (int click = 0; click < 2; ++click)
    {
        about.noticeButton.triggerClick();
        deliver();
        EXPECT_TRUE (static_cast<bool> (values.showTrademarkNotice.getValue()));
        // Without this reset the second round would find the true left by the first and pass even
        // if its click did nothing.
        values.showTrademarkNotice = false;
    }

    const auto image = SettingsTabTest::paintAndSave (about, "Orvelon-about-tab.png");
    // The colour given is the tab's grey background, so the pixels counted are those of drawn text
    // or button.
    EXPECT_GT (pixelsDifferingFrom (image, about.versionLabel.getBounds(), juce::Colour (127, 127, 127)), 50);
    EXPECT_GT (pixelsDifferingFrom (image, about.makerName.getBounds(), juce::Colour (127, 127, 127)), 20);
    EXPECT_GT (pixelsDifferingFrom (image, about.noticeButton.getBounds(), juce::Colour (127, 127, 127)), 50);
}

TEST (PresetListInTheEditor, AHostStateLeavesNoPresetNamedUntilOneIsPicked)
{
    SettingsTabTest::EditorBeside editor;
    auto& processor = *editor.processor;
    auto& list = editor.content->getSettingsPanel().getDockedContent().getPresetSection().presetList;
    const juce::String startupName ("AES AGOTTVS TD1006 streaming, PSR and loudness");
    // Read before the host state is loaded, because afterwards no preset is selected and the index
    // could not be found this way.
    const int startup = processor.requestedPresetIndex;
    // Ticks the editor on each try, since the list learns of the processor's selection only
    // through the editor's tick.
    const auto shows = [&] (const juce::String& name)
    {
        return SettingsTabTest::waitFor (
            [&]
            {
            editor.tick();
            return list.getText() == name;
        });
    };

    ASSERT_TRUE (shows (startupName));

    // The settings a host (or a state file) brings are no preset's.
    editor.loadHostState ([] (juce::XmlElement& state) { state.setAttribute ("integratedTarget", "-20.0"); });
    EXPECT_TRUE (shows (""));
    EXPECT_EQ (list.getSelectedId(), 0);
    EXPECT_DOUBLE_EQ (processor.integratedTarget, -20.0);

    // Picked again, the preset is applied and named.
    list.setSelectedId (startup + 1, juce::sendNotificationSync);
    EXPECT_TRUE (shows (startupName));
    // The preset's own target replaces the -20 from the host state, so picking it loaded its
    // settings and did not merely show its name.
    EXPECT_DOUBLE_EQ (processor.integratedTarget, -16.0);
}
