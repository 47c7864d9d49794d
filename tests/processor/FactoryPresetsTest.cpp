/*
 * Builds the factory presets from a hand-made settings state and checks their sorted order, their
 * values and what copies inherit, then checks how a processor lists, starts with and applies them.
 * The state goes through FactoryPresets::build into an owned list, PresetSorter orders it, and the
 * tests look presets up by full name. One table of expected names serves both the built list and
 * the processor, whose indices follow the same order after any user presets. A preset that is
 * added or renamed therefore changes that table, and the index of the startup preset may move with
 * it.
 */
#include "processor/FactoryPresets.h"
#include "processor/PresetStore.h"
#include "processor/PresetTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// The factory presets in the order the preset list shows them (sorted by name, numbers by value).
const char* const expectedOrder[] = {
    "AES AGOTTVS TD1006 Australia",
    "AES AGOTTVS TD1006 Australia, PSR",
    "AES AGOTTVS TD1006 Australia, PSR and loudness",
    "AES AGOTTVS TD1006 Australia, PSR bottom",
    "AES AGOTTVS TD1006 EU",
    "AES AGOTTVS TD1006 EU, PSR",
    "AES AGOTTVS TD1006 EU, PSR and loudness",
    "AES AGOTTVS TD1006 EU, PSR bottom",
    "AES AGOTTVS TD1006 Japan",
    "AES AGOTTVS TD1006 Japan, PSR",
    "AES AGOTTVS TD1006 Japan, PSR and loudness",
    "AES AGOTTVS TD1006 Japan, PSR bottom",
    "AES AGOTTVS TD1006 streaming",
    "AES AGOTTVS TD1006 streaming, PSR",
    "AES AGOTTVS TD1006 streaming, PSR and loudness",
    "AES AGOTTVS TD1006 streaming, PSR bottom",
    "AES AGOTTVS TD1006 US",
    "AES AGOTTVS TD1006 US, PSR",
    "AES AGOTTVS TD1006 US, PSR and loudness",
    "AES AGOTTVS TD1006 US, PSR bottom",
    "AGCOM 219/09/CSP (Italy)",
    "Apple Music (approx.)",
    "Apple Music (approx.) PSR",
    "Apple Music (approx.) PSR and loudness",
    "Apple Music (approx.) PSR bottom",
    "ARIB TR-B32 (Japan)",
    "ATSC A/85 old (2009) (US)",
    "ATSC A/85, PRSS, CALM Act (US)",
    "Big numbers",
    "EBU R 128 +9 scale, LU",
    "EBU R 128 +9 scale, LUFS",
    "EBU R 128 +9 scale, LUFS, live",
    "EBU R 128 +18 scale, LU",
    "EBU R 128 +18 scale, LUFS",
    "Faders-up mix, fader only",
    "Faders-up mix, I & S",
    "Light blue",
    "Monochrome",
    "Netflix",
    "Netflix PSR",
    "Netflix PSR and loudness",
    "Netflix PSR bottom",
    "Notebook",
    "OP-59 (Australia)",
    "PSR",
    "PSR and loudness",
    "Spotify (approx.)",
    "Spotify (approx.) PSR",
    "Spotify (approx.) PSR and loudness",
    "Spotify (approx.) PSR bottom",
    "Target I-12, LU",
    "Target I-14, LU",
    "Target I-16, LU",
    "Target I-20, LU",
    "Target S-12, LU",
    "Target S-14, LU",
    "Target S-16, LU",
    "Target S-20, LU",
    "YouTube (approx.)",
    "YouTube (approx.) PSR",
    "YouTube (approx.) PSR and loudness",
    "YouTube (approx.) PSR bottom",
};

// The settings in force at build time as the state writer gives them: the constructor defaults
// of the values the presets are defined by, and a few marked values that only a copy can carry.
juce::XmlElement makeStateInForce()
{
    juce::XmlElement state ("OrvelonState");
    state.setAttribute ("presetName", FactoryPresets::basePresetName);
    // Holds 0, so the 1 that a later test finds in every preset must come from the build.
    state.setAttribute ("readOnly", 0);
    state.setAttribute ("applicationVersion", "1.0.0");
    state.setAttribute ("editorWidth", 1075);
    state.setAttribute ("editorHeight", 455);

    // Attributes are text, so the values are given as strings and reach the presets as spelled
    // here, unless a preset sets its own.
    const std::pair<const char*, const char*> defaults[] = {
        { "integratedUpperTolerance", "0.5" },
        { "integratedTarget", "-23.0" },
        { "integratedLowerTolerance", "-0.5" },
        { "shortTermUpperTolerance", "5.0" },
        { "shortTermTarget", "-23.0" },
        { "shortTermLowerTolerance", "-5.0" },
        { "maxMomentaryTarget", "-18.0" },
        { "truePeakTolerance", "0.0" },
        { "loudnessBarMinValue", "-41" },
        { "loudnessBarMaxValue", "-14" },
        { "relativeScaleOffset", "0" },
        { "plrHigh", "15.0" },
        { "plrMiddle", "13.0" },
        { "plrLow", "11.0" },
        { "psrReference", "-0.1" },
        { "psrAndPlrZeroPosition", "9" },
        { "psrAndPlrScale", "6.0" },
        { "measureTruePeak", "1" },
        { "syncGroup", "0" },
        { "adjustWhenPlaybackStops", "0" },
    };

    for (const auto& [attribute, value] : defaults)
        state.setAttribute (attribute, value);

    // "Target I-12, LU" and "Target I-20, LU" are expected to show this colour under
    // shortTermLoudnessUpperToleranceColour, which proves that a preset can take a value in force
    // from one attribute into another.
    state.setAttribute ("shortTermLoudnessLowColour", "ff123456");
    state.setAttribute ("channelName0", "Links");
    state.setAttribute ("listViewerColumnWidth.truePeak", 321);
    return state;
}

struct BuiltPresets
{
    // The true peak tolerance is passed as a number apart from the state, whose own attribute
    // stays at "0.0", so a test can tell which of the two a preset took.
    explicit BuiltPresets (double truePeakToleranceInForce = 0.0)
    {
        FactoryPresets::build (list, makeStateInForce(), truePeakToleranceInForce);
        PresetSorter sorter;
        // The second argument makes the sort stable: presets the sorter finds equal keep the order
        // they were built in.
        list.sort (sorter, true);
    }

    // Compares whole names, since some are the beginning of others, such as "PSR" and "PSR and
    // loudness". Returns nullptr when nothing matches. The pointer belongs to the list and dies
    // with this object.
    const juce::XmlElement* find (const juce::String& name) const
    {
        for (auto* preset : list)
            if (preset->getStringAttribute ("presetName") == name)
                return preset;

        return nullptr;
    }

    juce::OwnedArray<juce::XmlElement> list;
};

// Rows of the factory preset table, one per descent chain and kind of preset.
struct Row
{
    const char* name;
    // Tolerances are signed offsets from the target: -24 with 1 and -1 spans -25 to -23.
    double integratedTarget, integratedUpper, integratedLower;
    double shortTermTarget, shortTermUpper, shortTermLower;
    double maxMomentary, truePeak;
    int barMin, barMax, relativeOffset;
    double plrHigh, plrMiddle, plrLow, psrReference;
    int zero;
    double scale;
};

// clang-format off
const Row rows[] = {
    { "AES AGOTTVS TD1006 Australia", -24, 1, -1, -24, 5, -5, -15, -2, -60, -6, 0, 22, 15, 8, -0.1, 9, 6 },
    { "AES AGOTTVS TD1006 Japan, PSR bottom", -24, 1, -1, -24, 5, -5, -15, -1, -28, -1, 0, 23, 16, 9, 23, 18, 4 },
    { "AES AGOTTVS TD1006 streaming, PSR and loudness", -16, 1, -1, -16, 1, -1, -15, -1, -65, -2, 0, 15, 13, 11, 15, 14, 9 },
    { "ATSC A/85 old (2009) (US)", -24, 2, -2, -24, 6, -6, -18, -2, -39, -12, 0, 15, 13, 11, -0.1, 9, 6 },
    { "Big numbers", 0, 0.5, -0.5, 0, 5, -5, -18, 0, -36, 0, 0, 15, 13, 11, -0.1, 9, 6 },
    { "EBU R 128 +9 scale, LUFS", -23, 0.5, -0.5, -23, 5, -5, -18, -1, -41, -14, 0, 15, 13, 11, -0.1, 9, 6 },
    { "EBU R 128 +18 scale, LUFS", -23, 0.5, -0.5, -23, 5, -5, -18, -1, -59, -5, 0, 15, 13, 11, -0.1, 9, 6 },
    { "Faders-up mix, fader only", -30, 1, -1, -30, 6, -6, -24, 0, -45, -18, 0, 15, 13, 11, -0.1, 9, 6 },
    { "Netflix PSR and loudness", -27, 2, -2, -27, 2, -2, -15, -2, -69, -15, 0, 25, 20, 15, 25, 14, 14 },
    { "PSR", -23, 0.5, -0.5, -23, 5, -5, -18, -1, -41, -14, 0, 15, 13, 11, 12, 9, 6 },
    { "Target I-16, LU", -16, 3, -3, -23, 5, -5, -18, 0, -36, 0, -16, 15, 13, 11, -0.1, 9, 6 },
    { "Target S-20, LU", -20, 0.5, -0.5, -20, 3, -3, -18, 0, -36, 0, -20, 15, 13, 11, -0.1, 9, 6 },
    { "YouTube (approx.) PSR bottom", -13, 1, -1, -13, 1, -1, -15, -1, -28, -1, 0, 12, 11, 10, 12, 18, 2 },
};
// clang-format on
} // namespace

TEST (FactoryPresets, SixtyTwoPresetsInTheListOrder)
{
    BuiltPresets presets;

    // Both sizes are pinned before the loops, which index expectedOrder by the size of the list; a
    // longer list would read past its end.
    ASSERT_EQ (presets.list.size(), FactoryPresets::numberOfPresets);
    ASSERT_EQ (std::size (expectedOrder), static_cast<size_t> (FactoryPresets::numberOfPresets));

    for (int i = 0; i < presets.list.size(); ++i)
        EXPECT_EQ (presets.list[i]->getStringAttribute ("presetName"), juce::String (expectedOrder[i]))
            << "position " << i;

    // The order comes from the sorter, not from the order of building.
    juce::OwnedArray<juce::XmlElement> reversed;

    // Deep copies are needed because both arrays delete their elements; shared pointers would be
    // freed twice.
    for (int i = presets.list.size(); --i >= 0;)
        reversed.add (new juce::XmlElement (*presets.list[i]));

    PresetSorter sorter;
    // This sort is stable too, so a sorter that took two different names for equal would leave
    // them in reverse here and fail, even if the build order had hidden it above.
    reversed.sort (sorter, true);

    for (int i = 0; i < reversed.size(); ++i)
        EXPECT_EQ (reversed[i]->getStringAttribute ("presetName"), juce::String (expectedOrder[i]));
}

TEST (FactoryPresets, TableValues)
{
    BuiltPresets presets;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto* preset = presets.find (row.name);
        ASSERT_NE (preset, nullptr);

        // Attributes are parsed from their text, so a preset may spell a value "15" or "15.0" and
        // still match its row. EXPECT_DOUBLE_EQ also allows a few units in the last place.
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("integratedTarget"), row.integratedTarget);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("integratedUpperTolerance"), row.integratedUpper);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("integratedLowerTolerance"), row.integratedLower);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("shortTermTarget"), row.shortTermTarget);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("shortTermUpperTolerance"), row.shortTermUpper);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("shortTermLowerTolerance"), row.shortTermLower);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("maxMomentaryTarget"), row.maxMomentary);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("truePeakTolerance"), row.truePeak);
        EXPECT_EQ (preset->getIntAttribute ("loudnessBarMinValue"), row.barMin);
        EXPECT_EQ (preset->getIntAttribute ("loudnessBarMaxValue"), row.barMax);
        EXPECT_EQ (preset->getIntAttribute ("relativeScaleOffset"), row.relativeOffset);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("plrHigh"), row.plrHigh);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("plrMiddle"), row.plrMiddle);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("plrLow"), row.plrLow);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("psrReference"), row.psrReference);
        EXPECT_EQ (preset->getIntAttribute ("psrAndPlrZeroPosition"), row.zero);
        EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("psrAndPlrScale"), row.scale);
    }
}

TEST (FactoryPresets, EveryPresetIsReadOnlyAndCarriesTheStateInForce)
{
    BuiltPresets presets;

    for (auto* preset : presets.list)
    {
        SCOPED_TRACE (preset->getStringAttribute ("presetName"));
        EXPECT_TRUE (preset->hasTagName ("OrvelonState"));
        EXPECT_EQ (preset->getStringAttribute ("readOnly"), "1");
        EXPECT_EQ (preset->getStringAttribute ("applicationVersion"), "1.0.0");
        // What no preset sets comes from the settings in force.
        EXPECT_EQ (preset->getStringAttribute ("channelName0"), "Links");
        EXPECT_EQ (preset->getIntAttribute ("listViewerColumnWidth.truePeak"), 321);
    }
}

TEST (FactoryPresets, ListedSettingsAndWhatCopiesInherit)
{
    BuiltPresets presets;

    const auto* startup = presets.find (FactoryPresets::startupPresetName);
    ASSERT_NE (startup, nullptr);
    EXPECT_EQ (startup->getIntAttribute ("editorWidth"), 1075);
    EXPECT_EQ (startup->getIntAttribute ("editorHeight"), 455);
    // Compared as text, which fixes the spelling as well as the value: "15" here, but "9.0" on the
    // next line.
    EXPECT_EQ (startup->getStringAttribute ("psrReference"), "15");
    EXPECT_EQ (startup->getStringAttribute ("psrAndPlrScale"), "9.0");
    // Copied from "AES AGOTTVS TD1006 streaming": its colour theme.
    EXPECT_EQ (startup->getStringAttribute ("backgroundColour"), "ff080028");

    const auto* faders = presets.find ("Faders-up mix, I & S");
    ASSERT_NE (faders, nullptr);
    // The state in force has syncGroup 0, adjustWhenPlaybackStops 0 and measureTruePeak 1, so
    // these three checks fail if the preset merely inherited them.
    EXPECT_EQ (faders->getIntAttribute ("syncGroup"), 1);
    EXPECT_TRUE (faders->getBoolAttribute ("adjustWhenPlaybackStops"));
    // The default of true makes a missing attribute fail the check; without it getBoolAttribute
    // would return false and pass.
    EXPECT_FALSE (faders->getBoolAttribute ("measureTruePeak", true));
    EXPECT_EQ (faders->getStringAttribute ("helpOffColour"), "555555");

    // "Faders-up mix, fader only" is a copy of it with a narrower window.
    const auto* faderOnly = presets.find ("Faders-up mix, fader only");
    ASSERT_NE (faderOnly, nullptr);
    EXPECT_EQ (faderOnly->getIntAttribute ("editorWidth"), 87);
    EXPECT_EQ (faderOnly->getIntAttribute ("adjustmentSectionWidth"), -87);
    EXPECT_FALSE (faderOnly->getBoolAttribute ("showIntegratedLoudnessBar", true));
    // The state in force has 0 here; the 1 is the value of the preset this one was copied from.
    EXPECT_EQ (faderOnly->getIntAttribute ("syncGroup"), 1);

    // A missing attribute reads as an empty string, so comparing with the text "0" also proves
    // that the attribute is there. Read as a number, both would give 0.
    for (const char* name : { "EBU R 128 +9 scale, LU", "EBU R 128 +18 scale, LU", "EBU R 128 +18 scale, LUFS" })
        EXPECT_EQ (presets.find (name)->getStringAttribute ("integratedLoudnessRelativeTextColour"), "0") << name;

    EXPECT_EQ (presets.find ("ATSC A/85, PRSS, CALM Act (US)")->getStringAttribute ("truePeakTolerance"), "-2");
    EXPECT_EQ (presets.find ("Netflix PSR and loudness")->getIntAttribute ("integratedMeasurementMethod"), 1);
    EXPECT_EQ (presets.find ("Netflix PSR and loudness")->getIntAttribute ("editorWidth"), 1075);
    EXPECT_FALSE (presets.find ("Target S-20, LU")->getBoolAttribute ("showIntegratedLoudnessBar", true));
    EXPECT_EQ (presets.find ("AES AGOTTVS TD1006 Australia")->getIntAttribute ("editorWidth"), 862);
    EXPECT_FALSE (
        presets.find ("AES AGOTTVS TD1006 Australia")->getBoolAttribute ("showMaximumShortTermLoudness", true));

    // "Target I-12, LU" paints the short-term bar in the low colour in force, for all its copies.
    for (const char* name : { "Target I-12, LU", "Target I-20, LU" })
        EXPECT_EQ (presets.find (name)->getStringAttribute ("shortTermLoudnessUpperToleranceColour"), "ff123456")
            << name;
}

TEST (FactoryPresets, SpotifyPresetsDifferFromAppleMusicOnlyInTheirNames)
{
    BuiltPresets presets;

    for (const juce::String suffix : { "", " PSR", " PSR and loudness", " PSR bottom" })
    {
        auto spotify = std::make_unique<juce::XmlElement> (*presets.find ("Spotify (approx.)" + suffix));
        spotify->setAttribute ("presetName", "Apple Music (approx.)" + suffix);
        // With false the attributes must also come in the same order. The renaming does not
        // disturb that, since setting an existing attribute changes its value in place.
        EXPECT_TRUE (spotify->isEquivalentTo (presets.find ("Apple Music (approx.)" + suffix), false)) << suffix;
    }
}

TEST (FactoryPresets, TheTruePeakTargetInForceIsTakenUnrounded)
{
    // The state still says "0.0", so a -0.35 in these presets can come only from the number handed
    // to the build.
    BuiltPresets presets (-0.35);

    for (const char* name : { "Big numbers", "Light blue", "Faders-up mix, fader only", "Target S-14, LU" })
    {
        EXPECT_EQ (presets.find (name)->getDoubleAttribute ("truePeakTolerance"), -0.35) << name;
        // The double nearest to -0.35 is slightly smaller in magnitude. Nineteen significant
        // digits show that, and reading them back yields the same double, as the exact comparison
        // above requires.
        EXPECT_EQ (presets.find (name)->getStringAttribute ("truePeakTolerance"), "-0.3499999999999999778") << name;
    }

    // The base sets its own value, whatever is in force.
    EXPECT_EQ (presets.find (FactoryPresets::basePresetName)->getStringAttribute ("truePeakTolerance"), "-1.0");
}

//==============================================================================
namespace
{
struct FactoryPresetsInProcessor : public ::testing::Test
{
    // Members are built in this order and destroyed in reverse, so the temporary home is there
    // before the processor is made and outlives it. Swapping them would let the processor start
    // without it.
    PresetTest::ScopedTemporaryHome home;
    std::unique_ptr<TessaroAudioProcessor> processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);

    // Searches the whole list, user presets included, and returns the first match, or -1. An index
    // holds only until a preset is saved, since a user preset pushes the factory presets back.
    int factoryIndexOf (const juce::String& name) const
    {
        for (int i = 0; i < processor->getNumPresets(); ++i)
            if (processor->getPresetName (i) == name)
                return i;

        return -1;
    }
};
} // namespace

TEST_F (FactoryPresetsInProcessor, ListedAfterTheUserPresetsAndBuiltOnce)
{
    ASSERT_EQ (processor->getNumFactoryPresets(), 62);
    ASSERT_EQ (processor->getNumPresets(), 62);

    for (int i = 0; i < 62; ++i)
        EXPECT_EQ (processor->getPresetName (i), juce::String (expectedOrder[i]));

    // Keeps the address of the first preset. A rebuild would create new elements, so the same
    // address after the second buildFactoryPresets call shows that the call left them alone.
    const auto* first = processor->factoryPresets[0];
    processor->savePreset ("A user preset");
    processor->buildFactoryPresets();

    EXPECT_EQ (processor->getNumFactoryPresets(), 62);
    EXPECT_EQ (processor->getNumPresets(), 63);
    EXPECT_EQ (processor->factoryPresets[0], first);
    // The user preset takes index 0 and moves the first factory preset from 0 to 1.
    EXPECT_EQ (processor->getPresetName (1), juce::String (expectedOrder[0]));
}

TEST_F (FactoryPresetsInProcessor, ANewInstanceStartsWithTheStreamingPreset)
{
    // Four presets each for Australia, EU and Japan fill 0 to 11; streaming is 12, its PSR version
    // 13 and "PSR and loudness" 14. Equal requested and loaded indices mean that the preset was
    // already loaded, not merely chosen.
    EXPECT_EQ (processor->requestedPresetIndex, 14);
    EXPECT_EQ (processor->loadedPresetIndex, 14);
    EXPECT_EQ (processor->getPresetName (14), FactoryPresets::startupPresetName);

    EXPECT_EQ (processor->editorWidth, 1075);
    EXPECT_EQ (processor->editorHeight, 455);
    EXPECT_DOUBLE_EQ (processor->integratedTarget, -16.0);
    EXPECT_DOUBLE_EQ (processor->integratedUpperTolerance, 1.0);
    EXPECT_DOUBLE_EQ (processor->integratedLowerTolerance, -1.0);
    EXPECT_DOUBLE_EQ (processor->shortTermTarget, -16.0);
    EXPECT_DOUBLE_EQ (processor->psrReference, 15.0);
    EXPECT_EQ (processor->psrAndPlrZeroPosition, 14);
    // Ten times the attribute: the preset says "9.0" and the processor holds the whole number 90.
    EXPECT_EQ (processor->psrAndPlrScale, 90);
    EXPECT_EQ (processor->backgroundColour, "ff080028");
}

TEST_F (FactoryPresetsInProcessor, EveryFactoryPresetIsReadOnly)
{
    for (int i = 0; i < processor->getNumPresets(); ++i)
    {
        processor->setCurrentPresetIndex (i);
        EXPECT_TRUE (processor->isCurrentPresetReadOnly()) << processor->getPresetName (i);
    }
}

TEST_F (FactoryPresetsInProcessor, ChoosingAPresetAppliesItsSettings)
{
    // Two steps: setCurrentPresetIndex names the preset wanted, and applyRequestedPreset carries
    // its settings over. The assertion ends the test if that fails, as the checks below would then
    // read the wrong settings.
    processor->setCurrentPresetIndex (factoryIndexOf ("Faders-up mix, I & S"));
    ASSERT_TRUE (processor->applyRequestedPreset());

    EXPECT_EQ (processor->syncGroupParameter->getIndex(), 1);
    EXPECT_TRUE (processor->adjustWhenPlaybackStops.load());
    EXPECT_FALSE (processor->measureTruePeak.load());
    EXPECT_EQ (processor->editorWidth, 208);

    // Applied on top of the first choice to show that a later preset replaces earlier values. The
    // startup preset had set both targets to -16; here they must end at 0.
    processor->setCurrentPresetIndex (factoryIndexOf ("Big numbers"));
    ASSERT_TRUE (processor->applyRequestedPreset());

    EXPECT_DOUBLE_EQ (processor->integratedTarget, 0.0);
    EXPECT_DOUBLE_EQ (processor->shortTermTarget, 0.0);
    // Leave the group the preset joined.
    processor->synchroniser.leaveSyncGroup();
}
