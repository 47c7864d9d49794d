/*
 * Checks how a processor's settings become an XML state document and are read back: round trips,
 * attribute names and number forms, older keys, tab locks during preset switches, the binary host
 * chunk, and damaged input. Most tests share one pattern: make a fresh processor, set fields or
 * load a document, then compare recordings of the attribute table. XML goes in through
 * loadStateXml, whole chunks through setStateInformation. A recording is a plain copy of texts in
 * table order, so the one to compare against has to be taken before the load under test.
 */
#include "processor/ProcessorTestSupport.h"
#include "processor/StateTestSupport.h"
#include "processor/StateXmlText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace
{
using StateTest::expectSameSettings;
using StateTest::record;

// Each call gives an independent two-channel instance, so a test can keep a source, a target and a
// reference side by side without one changing another.
std::unique_ptr<TessaroAudioProcessor> makeStereo()
{
    return ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
}

/** Applies a document given as text (presetMode 0 unless said otherwise). */
void load (TessaroAudioProcessor& processor, const juce::String& text, int presetMode = 0)
{
    const auto element = juce::parseXML (text);
    // ASSERT_NE returns from this helper alone, not from the calling test. On text that does not
    // parse, the failure is recorded, the processor stays as it was, and the test goes on with its
    // own checks.
    ASSERT_NE (element, nullptr) << text;
    processor.loadStateXml (element.get(), presetMode);
}

// Names in document order, repeats included. Both matter to the callers: one checks which
// attribute comes first, another turns the list into a set and compares counts.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    return names;
}

/** The recording of one settings-tab group. */
template <typename Visit>
std::vector<std::pair<std::string, std::string>> recordGroup (const TessaroAudioProcessor& processor, Visit visit)
{
    // The visit callable picks the table functions to run, and the recorder collects what they
    // report in call order. Two recordings are comparable only when made with the same sequence of
    // visits, because expectSameSettings pairs entries by position and compares the values.
    StateTest::Recorder recorder;
    visit (processor, recorder);
    return recorder.entries;
}
} // namespace

//==============================================================================
TEST (StateXml, EverySettingSurvivesTheHostStateRoundTrip)
{
    auto original = makeStereo();
    // Has to be taken before the perturbation. It is the proof that each setting left its default.
    const auto defaults = record (*original);
    StateTest::perturbEverySetting (*original);
    const auto expected = record (*original);

    // Every setting really moved, or the round trip below would prove nothing for it.
    ASSERT_EQ (expected.size(), defaults.size());
    // The size check above is an ASSERT because this loop indexes both recordings with the same i;
    // with a shorter defaults list it would read past the end.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE (expected[i].second, defaults[i].second) << expected[i].first;

    // The empty name leaves out the presetName attribute, and true asks for the host form, which
    // adds the parameters and instance flags that a preset lacks.
    const auto element = original->createStateXml ({}, true);

    // A fresh instance still holds the defaults, all of which differ from the expected values. A
    // setting that the writer drops or the reader skips therefore stays at its default and shows
    // up as a difference.
    auto restored = makeStereo();
    restored->loadStateXml (&element, 0);
    expectSameSettings (expected, record (*restored));

    // The same through the document's text, where quotes, ampersands and non-ASCII names are escaped.
    auto fromText = makeStereo();
    // Going through text adds the escaping and the parser to the path. The perturbed texts contain
    // & < > and both kinds of quotes, and the names contain a two-byte UTF-8 letter, so a mistake
    // in either direction changes a recorded value.
    load (*fromText, element.toString());
    expectSameSettings (expected, record (*fromText));
}

TEST (StateXml, APresetCarriesTheTabGroupsButNotTheHostStateAdditions)
{
    auto original = makeStereo();
    StateTest::perturbEverySetting (*original);

    auto target = makeStereo();
    // The part a preset must leave alone, recorded from the untouched target. The source has other
    // values in all of these settings, so any that leaked through the preset would differ below.
    const auto hostPartBefore = recordGroup (*target,
                                             [] (auto& p, auto& v)
                                             {
        StateAttributes::visitHostParameters (p, v);
        StateAttributes::visitInstanceFlags (p, v);
    });

    const auto preset = original->createStateXml ("Mix", false);
    EXPECT_EQ (preset.getStringAttribute ("presetName"), "Mix");
    target->loadStateXml (&preset, 0);

    // The groups that travel in a preset. The generic parameters let recordGroup pass its const
    // processor and recorder; using one lambda for source and target keeps both recordings in the
    // same order.
    const auto presetPart = [] (auto& p, auto& v)
    {
        StateAttributes::visitViewSettings (p, v);
        StateAttributes::visitAdjustmentType (p, v);
        StateAttributes::visitMiscSettings (p, v);
        StateAttributes::visitColourSettings (p, v);
        StateAttributes::visitSurroundSettings (p, v);
        StateAttributes::visitSyncSettings (p, v, true);
    };

    // Two opposite expectations: the tab groups must now equal the source, while the host part
    // must equal the target's own earlier recording. Checking just one would miss a loader that
    // applies everything or nothing.
    expectSameSettings (recordGroup (*original, presetPart), recordGroup (*target, presetPart));
    expectSameSettings (hostPartBefore, recordGroup (*target,
                                                     [] (auto& p, auto& v)
                                                     {
        StateAttributes::visitHostParameters (p, v);
        StateAttributes::visitInstanceFlags (p, v);
                        }));
}

TEST (StateXml, WritesTheAttributesOfTheFormatAndNoOthers)
{
    auto processor = makeStereo();

    // Written out by hand from the format, so that a wrong attribute table is caught.
    const char* const fixedNames[] = { "readOnly",
                                       "applicationVersion",
                                       "editorWidth",
                                       "editorHeight",
                                       "loudnessBarWidth",
                                       "adjustmentSectionWidth",
                                       "loudnessBarMinValue",
                                       "loudnessBarMaxValue",
                                       "showIntegratedLoudnessHistory",
                                       "showLoudnessRangeHistory",
                                       "showShortTermLoudnessHistory",
                                       "showMomentaryLoudnessHistory",
                                       "showPsrHistory",
                                       "showTruePeakOverHistory",
                                       "showIntegratedLoudnessBar",
                                       "showLoudnessRangeBar",
                                       "showShortTermLoudnessBar",
                                       "showMomentaryLoudnessBar",
                                       "showPsrBar",
                                       "showPlrBar",
                                       "showMinimumPsr",
                                       "psrAndPlrFirst",
                                       "psrAndPlrZeroPosition",
                                       "psrAndPlrScale",
                                       "psrReference",
                                       "plrHigh",
                                       "plrMiddle",
                                       "plrLow",
                                       "showListViewer",
                                       "listViewerHeight",
                                       "listViewerSortColumnId",
                                       "listViewerSortForward",
                                       "loudnessHistoryTimeRange",
                                       "timeCaptionMode",
                                       "showTruePeak",
                                       "truePeakTolerance",
                                       "showMaximumShortTermLoudness",
                                       "showMaximumMomentaryLoudness",
                                       "integratedUpperTolerance",
                                       "integratedTarget",
                                       "integratedLowerTolerance",
                                       "shortTermUpperTolerance",
                                       "shortTermTarget",
                                       "shortTermLowerTolerance",
                                       "maxMomentaryTarget",
                                       "adjustmentType",
                                       "relativeScaleOffset",
                                       "measureTruePeak",
                                       "automaticOversampling",
                                       "oversamplingExponent",
                                       "integratedMeasurementMethod",
                                       "psrMeasurementMethod",
                                       "sendMeasurementsAsAutomationData",
                                       "freezeLraOnSilence",
                                       "adjustmentThreshold",
                                       "integratedLoudnessOverColour",
                                       "integratedLoudnessUpperToleranceColour",
                                       "integratedLoudnessLowerToleranceColour",
                                       "integratedLoudnessLowColour",
                                       "integratedLoudnessRelativeTextColour",
                                       "integratedLoudnessOverTextColour",
                                       "integratedLoudnessUpperToleranceTextColour",
                                       "integratedLoudnessLowerToleranceTextColour",
                                       "integratedLoudnessLowTextColour",
                                       "loudnessRangeColour",
                                       "loudnessRangeTextColour",
                                       "shortTermLoudnessOverColour",
                                       "shortTermLoudnessUpperToleranceColour",
                                       "shortTermLoudnessLowerToleranceColour",
                                       "shortTermLoudnessLowColour",
                                       "shortTermLoudnessOverTextColour",
                                       "shortTermLoudnessUpperToleranceTextColour",
                                       "shortTermLoudnessLowerToleranceTextColour",
                                       "shortTermLoudnessLowTextColour",
                                       "momentaryLoudnessColour",
                                       "momentaryLoudnessSumColour",
                                       "momentaryLoudnessTextColour",
                                       "truePeakColour",
                                       "truePeakOverColour",
                                       "psrReferenceColour",
                                       "plrHighColour",
                                       "plrHighTextColour",
                                       "plrMidHighColour",
                                       "plrMidHighTextColour",
                                       "plrMidLowColour",
                                       "plrMidLowTextColour",
                                       "plrLowColour",
                                       "plrLowTextColour",
                                       "mousePositionInfoColour",
                                       "linesColour",
                                       "captionsColour",
                                       "pauseColour",
                                       "helpOnColour",
                                       "helpOffColour",
                                       "backgroundColour",
                                       "setNamesAndWeightsAutomatically",
                                       "showIdleChannels",
                                       "nrOfManualChannelWeights",
                                       "nrOfAutomaticChannelWeights",
                                       "nrOfChannelNames",
                                       "nrOfAutomaticChannelNames",
                                       "syncGroup",
                                       "showSyncInMainWindow",
                                       "resetWhenPlaybackStarts",
                                       "resetOnlyAtStart",
                                       "turnPauseOffWhenPlaybackStarts",
                                       "pauseWhenPlaybackStops",
                                       "adjustWhenPlaybackStops" };
    // The eleven names that separate the host form from a preset. A new host-only setting has to
    // be added here, a new preset setting to the list above; otherwise the set comparisons below
    // fail.
    const char* const hostOnlyNames[] = { "pauseLoudnessMeasurement",
                                          "enableLoudnessAdjustment",
                                          "adjustmentGain",
                                          "lockViewTab",
                                          "lockColoursTab",
                                          "lockSurroundTab",
                                          "lockSyncTab",
                                          "lockMiscTab",
                                          "showFloatingSettingsWindow",
                                          "floatingSettingsWindowState",
                                          "showMousePositionInfo" };
    const char* const columns[] = { "measurementTime",     "integratedLoudness", "loudnessRange",
                                    "shortTermLoudness",   "momentaryLoudness",  "peakOfLast100ms",
                                    "truePeakOfLast100ms", "truePeak",           "peakToShortTermRatio",
                                    "peakToLoudnessRatio" };

    std::set<juce::String> presetNames (std::begin (fixedNames), std::end (fixedNames));

    // Three attributes for each of the ten list columns, 30 names in all, such as
    // listViewerColumnWidth.truePeak.
    for (const char* column : columns)
        for (const char* prefix : { "listViewerColumnVisibility.", "listViewerColumnWidth.", "listViewerColumnOrder." })
            presetNames.insert (juce::String (prefix) + column);

    // Both PSR colour lists have a fixed length of 43 and no count attribute, so they add 86
    // names, psrColours0 to psrColours42 and the matching psrTextColours.
    for (int i = 0; i < 43; ++i)
    {
        presetNames.insert ("psrColours" + juce::String (i));
        presetNames.insert ("psrTextColours" + juce::String (i));
    }

    // The length of these four lists is data, not format, so the names come from the processor's
    // current lists. A list of two weights, for instance, adds manualChannelWeight0 and
    // manualChannelWeight1; the nrOf... counts are already among the fixed names.
    const auto addIndexed = [&presetNames] (const char* prefix, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            presetNames.insert (prefix + juce::String (static_cast<int> (i)));
    };
    addIndexed ("manualChannelWeight", processor->manualChannelWeights.size());
    addIndexed ("automaticChannelWeight", processor->automaticChannelWeights.size());
    addIndexed ("channelName", static_cast<size_t> (processor->channelNames.size()));
    addIndexed ("automaticChannelName", static_cast<size_t> (processor->automaticChannelNames.size()));

    // The host form is a strict superset: all preset names plus the host-only ones.
    std::set<juce::String> hostNames (presetNames);
    hostNames.insert (std::begin (hostOnlyNames), std::end (hostOnlyNames));

    const auto preset = processor->createStateXml ({}, false);
    const auto host = processor->createStateXml ({}, true);
    const auto named = processor->createStateXml ("Mix", false);

    // Compares names without regard to order. A set also swallows repeats, which is why the number
    // of attributes is checked separately below.
    const auto asSet = [] (const juce::XmlElement& element)
    {
        const auto names = attributeNames (element);
        return std::set<juce::String> (names.begin(), names.end());
    };

    EXPECT_TRUE (preset.hasTagName ("OrvelonState"));
    EXPECT_EQ (asSet (preset), presetNames);
    EXPECT_EQ (asSet (host), hostNames);
    EXPECT_EQ (preset.getNumAttributes(), static_cast<int> (presetNames.size())); // no name twice

    EXPECT_FALSE (preset.hasAttribute ("presetName"));
    EXPECT_EQ (named.getStringAttribute ("presetName"), "Mix");
    // Position matters here, so this looks at the ordered list instead of the set.
    EXPECT_EQ (attributeNames (named)[0], "presetName");
    EXPECT_EQ (preset.getStringAttribute ("readOnly"), "0");
    EXPECT_EQ (preset.getStringAttribute ("applicationVersion"), "1.0.0");
    EXPECT_EQ (preset.getNumChildElements(), 0);
}

TEST (StateXml, NumbersAndColoursAreWrittenInTheirForms)
{
    auto processor = makeStereo();
    processor->integratedTarget = -23.0;
    // 0.04 is 0.4 tenths and rounds to 0, so the sign has to go too: the text is "0.0", not
    // "-0.0".
    processor->shortTermTarget = -0.04;
    processor->plrLow = 2.25;               // half away from zero
    processor->maxMomentaryTarget = -18.05; // -180.5 tenths: "-18.1"
    // This field is an integer holding tenths, so 23 stands for 2.3 and needs no rounding on the
    // way out.
    processor->psrAndPlrScale = 23;
    processor->psrColours.set (2, "FF636363");
    processor->backgroundColour = "FF0A0B0C";
    processor->helpOffColour = "555555";
    processor->setNamesAndWeightsAutomatically = false;
    processor->manualChannelWeights = { 1.0, 1.41, 0.0, 0.1, 2.0 / 3.0 };
    processor->showTruePeak = false;
    ProcessorTest::setPlainValue (*processor->adjustmentGainParameter, -12.3f);

    const auto xml = processor->createStateXml ({}, true);
    // A missing attribute reads as an empty string, so each comparison below also fails when the
    // attribute was not written at all.
    const auto text = [&xml] (const char* name) { return xml.getStringAttribute (name).toStdString(); };

    // One decimal: the magnitude rounded half away from zero, "-" before every negative value
    // that does not round to zero.
    EXPECT_EQ (text ("integratedTarget"), "-23.0");
    EXPECT_EQ (text ("shortTermTarget"), "0.0");
    EXPECT_EQ (text ("plrLow"), "2.3");
    EXPECT_EQ (text ("maxMomentaryTarget"), "-18.1");
    EXPECT_EQ (text ("psrAndPlrScale"), "2.3");

    // 20 significant digits, as C's "%.20g".
    EXPECT_EQ (text ("manualChannelWeight0"), "1");
    // 1.41 has no exact binary form. Seventeen digits would already identify the double; twenty
    // print the start of its true expansion, one digit before the point and nineteen after.
    EXPECT_EQ (text ("manualChannelWeight1"), "1.4099999999999999201");
    EXPECT_EQ (text ("manualChannelWeight2"), "0");
    EXPECT_EQ (text ("manualChannelWeight3"), "0.10000000000000000555");
    EXPECT_EQ (text ("manualChannelWeight4"), "0.66666666666666662966");
    char gain[40];
    // The expected text comes from what the parameter reports, not from the literal -12.3f, as a
    // parameter may map a value through its range and return a slightly different float. Widening
    // that float to double is what brings out the long tail of digits.
    std::snprintf (gain, sizeof (gain), "%.20g", static_cast<double> (processor->adjustmentGainParameter->get()));
    EXPECT_EQ (text ("adjustmentGain"), gain);
    // The %g form drops trailing zeros, so 22 characters appear only if all 20 digits were needed.
    // As a float near -12.3 is not a short decimal, that holds: two digits before the point,
    // eighteen after, plus sign and point.
    EXPECT_EQ (text ("adjustmentGain").size(), 22u); // -12.xxx: 20 digits, sign and point
    EXPECT_EQ (text ("nrOfManualChannelWeights"), "5");

    // Colours exactly as held, upper case and short forms included.
    EXPECT_EQ (text ("psrColours2"), "FF636363");
    EXPECT_EQ (text ("backgroundColour"), "FF0A0B0C");
    EXPECT_EQ (text ("helpOffColour"), "555555");
    EXPECT_EQ (text ("loudnessRangeColour"), "4c0000b6");

    EXPECT_EQ (text ("showTruePeak"), "0");
    EXPECT_EQ (text ("setNamesAndWeightsAutomatically"), "0");
    EXPECT_EQ (text ("editorWidth"), std::to_string (processor->editorWidth));
}

TEST (StateXml, DoubleTextsHaveTwentySignificantDigits)
{
    // Expected texts: C's printf ("%.20g").
    const std::pair<double, const char*> cases[] = {
        { 1.41, "1.4099999999999999201" },
        { 1.0, "1" },
        { 0.0, "0" },
        { -23.0, "-23" },
        { 0.5, "0.5" },
        { 1e21, "1e+21" },
        { 1e-7, "9.9999999999999995475e-08" },
        { 2.0 / 3.0, "0.66666666666666662966" },
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (StateXmlText::formatDouble (value), expected) << value;
}

TEST (StateXml, ReadsTheOldAndTheNewNumberForms)
{
    // JUCE 7 writes "1.41" and "1.0" where this program writes 20 digits; both read the same.
    const std::pair<const char*, const char*> forms[] = {
        { "1.41", "1.4099999999999999201" }, { "1.0", "1" }, { "0.0", "0" }, { "-12.5", "-12.5" }
    };

    for (const auto& [juce7, twentyDigits] : forms)
    {
        SCOPED_TRACE (juce7);
        auto a = makeStereo();
        auto b = makeStereo();
        // Puts the same text into a channel weight and into the gain, so both reading paths see
        // each form. The automatic flag is off so that the manual weight counts. For "-12.5" the
        // gain is the telling one: negative weights end at 0, so the two weight lists would agree
        // there in any case.
        const auto document = [] (const char* weight)
        {
            return juce::String ("<OrvelonState applicationVersion=\"1.0.0\" setNamesAndWeightsAutomatically=\"0\" "
                                 "nrOfManualChannelWeights=\"1\" manualChannelWeight0=\"")
                   + weight + "\" adjustmentGain=\"" + weight + "\"/>";
        };
        load (*a, document (juce7));
        load (*b, document (twentyDigits));
        // Without this check two lists that both ignored the document would compare equal and
        // prove nothing.
        ASSERT_EQ (a->manualChannelWeights.size(), 1u);
        EXPECT_EQ (a->manualChannelWeights, b->manualChannelWeights);
        EXPECT_EQ (a->adjustmentGainParameter->get(), b->adjustmentGainParameter->get());
    }
}

TEST (StateXml, TheDefaultPsrColoursFollowTheGradient)
{
    const auto colours = StateAttributes::defaultPsrColours();
    const auto textColours = StateAttributes::defaultPsrTextColours();

    ASSERT_EQ (colours.size(), 43);
    ASSERT_EQ (textColours.size(), 43);

    EXPECT_EQ (colours[0], "ff494949");
    EXPECT_EQ (colours[2], "FF636363");
    EXPECT_EQ (colours[6], "FFC42A0E");
    EXPECT_EQ (colours[9], "ffffc800");
    // The gradient's ends and the stops at 0.25 and 0.5, as Colour::toString writes them.
    EXPECT_EQ (colours[10], "ff01ff01");
    // The gradient covers entries 10 to 42, which are 32 steps. The stop at 0.25 therefore falls
    // on 10 + 8 = 18 and the one at 0.5 on 10 + 16 = 26. Entries before 10 have fixed colours,
    // kept in the letter case in which they are held.
    EXPECT_EQ (colours[18], "ff3c01cb");
    EXPECT_EQ (colours[26], "ff0093ff");
    EXPECT_EQ (colours[42], "ffa60095");

    for (int i = 0; i < 43; ++i)
        EXPECT_EQ (textColours[i], i <= 5 ? "ffff0000" : "ffd3d3d3") << i;
}

//==============================================================================
TEST (StateXml, AnElementWithAnotherTagOrNoElementChangesNothing)
{
    auto processor = makeStereo();
    const auto before = record (*processor);

    // The attributes are ones a document with the right root would apply, so an unchanged
    // recording shows that the tag name alone decides. A null element has to be accepted just as
    // quietly.
    load (*processor,
          "<State editorWidth=\"500\" integratedTarget=\"-16.0\" nrOfChannelNames=\"1\" channelName0=\"x\"/>");
    processor->loadStateXml (nullptr, 0);

    expectSameSettings (before, record (*processor));
}

TEST (StateXml, ReaderRulesOfSingleAttributes)
{
    // One attribute fragment and what must hold after it was read. The check gets the processor as
    // const, so it can inspect the result but not alter it.
    struct Case
    {
        const char* attributes;
        std::function<void (const TessaroAudioProcessor&)> check;
    };

    // Integers are cut, not rounded: "2.9" gives 2, and "2.35" gives 23.5 tenths, kept as 23.
    // Values past a limit end at that limit: gain -80 becomes -60, weight 1e9 becomes 10, a list
    // of 65 gets 64 entries. A list is read only when its count attribute is present and above
    // zero; with a count of 2 and one name given, the second name is empty.
    const Case cases[] = {
        { "relativeScaleOffset=\"5\"", [] (auto& p) { EXPECT_EQ (p.relativeScaleOffset, 0); } },
        { "relativeScaleOffset=\"-23\"", [] (auto& p) { EXPECT_EQ (p.relativeScaleOffset, -23); } },
        { "oversamplingExponent=\"7\"", [] (auto& p) { EXPECT_EQ (p.oversamplingExponent, 4); } },
        { "oversamplingExponent=\"-1\"", [] (auto& p) { EXPECT_EQ (p.oversamplingExponent, 0); } },
        { "oversamplingExponent=\"3\"", [] (auto& p) { EXPECT_EQ (p.oversamplingExponent, 3); } },
        { "psrAndPlrScale=\"2.35\"",
          [] (auto& p)
          {
              EXPECT_EQ (p.psrAndPlrScale, 23);
              // Writing the cut value gives a text that reads back as the same 23, so further
              // saves and loads do not drift.
              EXPECT_EQ (p.createStateXml ({}, false).getStringAttribute ("psrAndPlrScale"), "2.3");
          } },
        { "psrAndPlrScale=\"-0.05\"", [] (auto& p) { EXPECT_EQ (p.psrAndPlrScale, 1); } },
        { "editorWidth=\"2.9\"", [] (auto& p) { EXPECT_EQ (p.editorWidth, 2); } },
        { "timeCaptionMode=\"0\"", [] (auto& p) { EXPECT_EQ (p.timeCaptionMode.load(), 1); } },
        { "integratedTarget=\"-75.0\" plrHigh=\"100\"",
          [] (auto& p)
          {
              EXPECT_EQ (p.integratedTarget, -60.0);
              EXPECT_EQ (p.plrHigh, 30.0);
          } },
        { "adjustmentType=\"9\" syncGroup=\"40\"",
          [] (auto& p)
          {
              EXPECT_EQ (p.adjustmentTypeParameter->getIndex(), 3);
              EXPECT_EQ (p.syncGroupParameter->getIndex(), 32);
          } },
        { "adjustmentGain=\"-80\" pauseLoudnessMeasurement=\"true\" enableLoudnessAdjustment=\"no\"",
          [] (auto& p)
          {
              EXPECT_EQ (p.adjustmentGainParameter->get(), -60.0f);
              EXPECT_TRUE (p.pauseParameter->get());
              EXPECT_FALSE (p.enableAdjustmentParameter->get());
          } },
        { "nrOfChannelNames=\"0\" channelName0=\"x\"", [] (auto& p) { EXPECT_EQ (p.channelNames[0], "Left"); } },
        { "channelName0=\"x\"", [] (auto& p) { EXPECT_EQ (p.channelNames[0], "Left"); } },
        { "nrOfChannelNames=\"2\" channelName0=\"x\"",
          [] (auto& p) {
              EXPECT_EQ (p.channelNames, juce::StringArray ({ "x", "" }));
          } },
        { "nrOfManualChannelWeights=\"3\" manualChannelWeight1=\"0.5\"",
          [] (auto& p) {
              EXPECT_EQ (p.manualChannelWeights, (std::vector<double> { 1.0, 0.5, 1.0 }));
          } },
        { "nrOfManualChannelWeights=\"2\" manualChannelWeight0=\"-1\" manualChannelWeight1=\"1e9\"",
          [] (auto& p) {
              EXPECT_EQ (p.manualChannelWeights, (std::vector<double> { 0.0, 10.0 }));
          } },
        // A weight that is no number keeps the weight that channel had.
        { "nrOfManualChannelWeights=\"5\" manualChannelWeight3=\"nan\" manualChannelWeight4=\"x\"",
          [] (auto& p) {
              // The manual list already has 1.41 at positions 3 and 4, so an unreadable text there
              // leaves 1.41. Had it been taken as zero or as 1.0, these two entries would show it.
              EXPECT_EQ (p.manualChannelWeights, (std::vector<double> { 1.0, 1.0, 1.0, 1.41, 1.41 }));
          } },
        { "setNamesAndWeightsAutomatically=\"0\" nrOfAutomaticChannelNames=\"1000000000\"",
          [] (auto& p) { EXPECT_EQ (p.automaticChannelNames.size(), 64); } },
        { "nrOfManualChannelWeights=\"65\"", [] (auto& p) { EXPECT_EQ (p.manualChannelWeights.size(), 64u); } },
    };

    // A new processor for each case, since many expectations depend on the defaults and a value
    // left over from an earlier case could hide a failure.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto processor = makeStereo();
        // The version attribute marks a current document. Without it the reader applies the rules
        // for older documents, which the legacy tests cover.
        load (*processor, juce::String ("<OrvelonState applicationVersion=\"1.0.0\" ") + c.attributes + "/>");
        c.check (*processor);
    }
}

TEST (StateXml, PsrColourListsKeepTheirLength)
{
    // One count above the fixed 43 and one below it: surplus entries must be dropped, missing ones
    // must keep their colours.
    for (const int entries : { 50, 10 })
    {
        SCOPED_TRACE (entries);
        auto processor = makeStereo();
        const auto before = processor->psrColours;

        juce::XmlElement element ("OrvelonState");
        element.setAttribute ("applicationVersion", "1.0.0");

        for (int i = 0; i < entries; ++i)
        {
            // Adding 16 keeps the hex part at two digits, so each text has eight characters and is
            // unique: entry 0 is ff000010, entry 9 is ff000019, entry 42 is ff00003a.
            element.setAttribute ("psrColours" + juce::String (i), "ff0000" + juce::String::toHexString (i + 16));
            element.setAttribute ("psrTextColours" + juce::String (i), "ff00ff00");
        }

        processor->loadStateXml (&element, 0);

        ASSERT_EQ (processor->psrColours.size(), 43);
        ASSERT_EQ (processor->psrTextColours.size(), 43);

        // With 10 entries, indices 0 to 9 must hold the new colours and 10 to 42 the ones copied
        // before the load; with 50, all 43 are new and the last seven of the document go nowhere.
        for (int i = 0; i < 43; ++i)
            EXPECT_EQ (processor->psrColours[i],
                       i < entries ? "ff0000" + juce::String::toHexString (i + 16) : before[i])
                << i;
    }
}

//==============================================================================
TEST (StateXmlLegacy, OlderDocumentsReadAsTheirKeysSay)
{
    // Unlike the single-attribute cases, each of these carries its whole document, because the
    // presence and text of the version is part of what is tested.
    struct Case
    {
        const char* document;
        std::function<void (const TessaroAudioProcessor&)> check;
    };

    // Old tolerances are integers in tenths of a dB: "-20" reads as -2.0, while "1" would be +0.1
    // and ends at the upper limit 0.0. Older keys stand in for newer names and give way as soon as
    // the newer name is present, which is why syncGroup 0 beats syncResetAndPause 1.
    const Case cases[] = {
        // No version: a 1.x document. Its "showTruePeak" and "truePeakTolerance" are not read; the
        // tolerance falls back to -1 dB.
        { "<OrvelonState showTruePeak=\"0\" truePeakTolerance=\"-3.0\"/>",
          [] (auto& p)
          {
              EXPECT_TRUE (p.showTruePeak);
              EXPECT_EQ (p.truePeakTolerance, -1.0);
          } },
        { "<OrvelonState applicationVersion=\"1.x.x\" maxTruePeakTolerance=\"1\"/>",
          [] (auto& p) { EXPECT_EQ (p.truePeakTolerance, 0.0); } },
        { "<OrvelonState maxTruePeakTolerance=\"-20\"/>", [] (auto& p) { EXPECT_EQ (p.truePeakTolerance, -2.0); } },
        { "<OrvelonState measureTruePeak=\"0\"/>",
          [] (auto& p)
          {
              // In an older document one switch governed both, so turning the measurement off also
              // hides the display.
              EXPECT_FALSE (p.showTruePeak);
              EXPECT_FALSE (p.measureTruePeak.load());
          } },
        // A current document keeps its true-peak settings as written.
        { "<OrvelonState applicationVersion=\"1.0.0\" showTruePeak=\"0\" truePeakTolerance=\"-3.0\" "
          "measureTruePeak=\"1\" maxTruePeakTolerance=\"-20\"/>",
          [] (auto& p)
          {
              // The same two attributes that an older document has ignored are honoured here. The
              // old tolerance key is ignored in turn; it would have given -2.0.
              EXPECT_FALSE (p.showTruePeak);
              EXPECT_EQ (p.truePeakTolerance, -3.0);
          } },
        { "<OrvelonState upperTolerance=\"2.0\" adjustToValue=\"-16.0\" lowerTolerance=\"-2.0\" "
          "shortTermAdjustToValue=\"-18.0\"/>",
          [] (auto& p)
          {
              EXPECT_EQ (p.integratedUpperTolerance, 2.0);
              EXPECT_EQ (p.integratedTarget, -16.0);
              EXPECT_EQ (p.integratedLowerTolerance, -2.0);
              EXPECT_EQ (p.shortTermTarget, -18.0);
          } },
        // The new names win where both are present, in every document.
        { "<OrvelonState applicationVersion=\"1.0.0\" adjustToValue=\"-16.0\" integratedTarget=\"-24.0\" "
          "shortTermAdjustToValue=\"-18.0\" shortTermTarget=\"-20.0\"/>",
          [] (auto& p)
          {
              EXPECT_EQ (p.integratedTarget, -24.0);
              EXPECT_EQ (p.shortTermTarget, -20.0);
          } },
        { "<OrvelonState integratedLoudnessCloseColour=\"ff123456\" integratedLoudnessCloseTextColour=\"FF654321\"/>",
          [] (auto& p)
          {
              // The older format had one "close" colour where there are now two, one per side of
              // the target, so the single value has to reach both, and likewise for the text
              // colours.
              EXPECT_EQ (p.integratedLoudnessUpperToleranceColour, "ff123456");
              EXPECT_EQ (p.integratedLoudnessLowerToleranceColour, "ff123456");
              EXPECT_EQ (p.integratedLoudnessUpperToleranceTextColour, "FF654321");
              EXPECT_EQ (p.integratedLoudnessLowerToleranceTextColour, "FF654321");
          } },
        { "<OrvelonState integratedLoudnessCloseColour=\"ff123456\" integratedLoudnessUpperToleranceColour=\"ff111111\" "
          "integratedLoudnessLowerToleranceColour=\"ff222222\"/>",
          [] (auto& p)
          {
              EXPECT_EQ (p.integratedLoudnessUpperToleranceColour, "ff111111");
              EXPECT_EQ (p.integratedLoudnessLowerToleranceColour, "ff222222");
          } },
        { "<OrvelonState syncResetAndPause=\"1\"/>",
          [] (auto& p) { EXPECT_EQ (p.syncGroupParameter->getIndex(), 1); } },
        { "<OrvelonState syncAdjustTo=\"1\"/>", [] (auto& p) { EXPECT_EQ (p.syncGroupParameter->getIndex(), 1); } },
        { "<OrvelonState syncResetAndPause=\"1\" syncGroup=\"0\"/>",
          [] (auto& p) { EXPECT_EQ (p.syncGroupParameter->getIndex(), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        auto processor = makeStereo();
        processor->showTruePeak = true;
        // A start value that no case expects. If the reader left the tolerance alone where it
        // should fall back to -1, the check would see -4. The flag above is set to true for the
        // same reason: a false afterwards must come from the document.
        processor->truePeakTolerance = -4.0;
        load (*processor, c.document);
        c.check (*processor);
    }
}

TEST (StateXmlLegacy, TheStandaloneProgramReadsNoSyncGroupSettings)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::standalone);
    load (*processor, "<OrvelonState applicationVersion=\"1.0.0\" syncGroup=\"5\" showSyncInMainWindow=\"0\" "
                      "resetWhenPlaybackStarts=\"1\"/>");
    // The older key must not get around the rule either: in a plug-in it would select group 1, as
    // the case table above shows.
    load (*processor, "<OrvelonState syncResetAndPause=\"1\"/>");

    EXPECT_EQ (processor->syncGroupParameter->getIndex(), 0);
    EXPECT_TRUE (processor->showSyncInMainWindow);
    // Sits in the same tab as the sync group but is not about groups, so the standalone program
    // does read it. This shows that the tab is filtered setting by setting, not skipped as a
    // whole.
    EXPECT_TRUE (processor->resetWhenPlaybackStarts.load());

    // Its writer is the plug-ins' writer.
    EXPECT_TRUE (processor->createStateXml ({}, false).hasAttribute ("syncGroup"));
}

//==============================================================================
namespace
{
// Ties a tab's lock to the recording of the settings it protects, so that the tests can loop over
// the tabs without a branch for each one.
struct LockedGroup
{
    const char* name;
    // A pointer to member: it names the flag without an instance, and each test applies it to its
    // own processor.
    bool TessaroAudioProcessor::*lock;
    std::function<std::vector<std::pair<std::string, std::string>> (const TessaroAudioProcessor&)> recordIt;
};

// A new lockable tab needs an entry here to be covered. Keep View first, because a later test uses
// index 0 for it. The adjustment type and the host parameters are absent, as no lock in this table
// stands for them.
const LockedGroup lockedGroups[] = {
    { "View", &TessaroAudioProcessor::lockViewTab,
      [] (auto& p) { return recordGroup (p, [] (auto& q, auto& v) { StateAttributes::visitViewSettings (q, v); }); } },
    { "Colours", &TessaroAudioProcessor::lockColoursTab,
      [] (auto& p)
      { return recordGroup (p, [] (auto& q, auto& v) { StateAttributes::visitColourSettings (q, v); }); } },
    { "Surround", &TessaroAudioProcessor::lockSurroundTab,
      [] (auto& p)
      { return recordGroup (p, [] (auto& q, auto& v) { StateAttributes::visitSurroundSettings (q, v); }); } },
    { "Sync", &TessaroAudioProcessor::lockSyncTab,
      [] (auto& p)
      { return recordGroup (p, [] (auto& q, auto& v) { StateAttributes::visitSyncSettings (q, v, true); }); } },
    { "Misc", &TessaroAudioProcessor::lockMiscTab,
      [] (auto& p) { return recordGroup (p, [] (auto& q, auto& v) { StateAttributes::visitMiscSettings (q, v); }); } },
};
} // namespace

TEST (StateXmlPresetMode, ALockedTabKeepsItsGroupAndOnlyThat)
{
    auto source = makeStereo();
    StateTest::perturbEverySetting (*source);
    // Taken from a source with all settings moved, so each group differs from a fresh processor's
    // defaults and both "kept" and "replaced" can be told apart.
    const auto preset = source->createStateXml ("Changed", false);

    for (const auto& locked : lockedGroups)
    {
        SCOPED_TRACE (locked.name);
        auto processor = makeStereo();
        (*processor).*(locked.lock) = true;
        // Recorded after setting the lock and before the load; this is the state the locked group
        // has to keep.
        const auto before = locked.recordIt (*processor);

        // Mode 1 is preset switching, the mode in which locks count. With 0 the locked group would
        // be overwritten as well.
        processor->loadStateXml (&preset, 1);

        expectSameSettings (before, locked.recordIt (*processor));

        // The other four groups must have taken the source's values, which catches a lock that
        // shields too much. Entries are told apart by address, as both loops run over the same
        // array.
        for (const auto& other : lockedGroups)
            if (&other != &locked)
                expectSameSettings (other.recordIt (*source), other.recordIt (*processor));

        // The locks themselves belong to the host state; a preset changes none of them.
        EXPECT_TRUE ((*processor).*(locked.lock));
    }
}

TEST (StateXmlPresetMode, LocksAreIgnoredOutsidePresetSwitchingAndTheDocumentsLocksComeLast)
{
    auto source = makeStereo();
    StateTest::perturbEverySetting (*source); // also switches every lock on
    const auto host = source->createStateXml ({}, true);

    auto processor = makeStereo();
    // Two locks are set on the target beforehand. In mode 0 they must have no effect, so the whole
    // recording, View and Misc included, has to match the source.
    processor->lockViewTab = true;
    processor->lockMiscTab = true;
    processor->loadStateXml (&host, 0);
    expectSameSettings (record (*source), record (*processor));

    // In preset mode the locks in force before the document decide, not those it carries.
    auto unlocked = makeStereo();
    // Stays at the defaults and serves as the picture of a View group that was not loaded.
    auto reference = makeStereo();
    // This instance starts with its locks off while the document carries them switched on. If the
    // reader applied the document's locks first, it would then skip the View group and leave it
    // equal to the reference. A changed group together with a set lock proves the order: settings
    // first, locks last.
    unlocked->loadStateXml (&host, 1);
    EXPECT_NE (lockedGroups[0].recordIt (*unlocked), lockedGroups[0].recordIt (*reference));
    EXPECT_TRUE (unlocked->lockViewTab);
}

//==============================================================================
TEST (StateXml, TheEngineWeighsChannelsWithTheWeightsInForce)
{
    // 5.1 in JUCE's order: L R C LFE Ls Rs. BS.1770: surrounds 1.41, LFE excluded.
    const std::vector<double> layoutWeights { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41 };

    auto processor = ProcessorTest::makeProcessor (ProcessorTest::sixChannels);
    // The block length matches the 480-sample, six-channel buffer below, which is 10 ms at 48 kHz.
    processor->prepareToPlay (48000.0, 480);

    juce::AudioBuffer<float> block (6, 480);
    block.clear();
    juce::MidiBuffer midi;
    // Reads the weights from the measurement itself, not from the processor's settings. A block
    // has to run first, so reading straight after a load would return the previous weights.
    const auto weightsInUse = [&]
    {
        processor->processBlock (block, midi); // new weights take effect with the next block
        return processor->getLoudnessMeasurement().getChannelWeights();
    };

    // The values differ from the layout's own in all positions but the last, so the result cannot
    // be mistaken for the automatic weights.
    load (*processor, "<OrvelonState applicationVersion=\"1.0.0\" setNamesAndWeightsAutomatically=\"0\" "
                      "nrOfManualChannelWeights=\"6\" manualChannelWeight0=\"0.5\" manualChannelWeight1=\"2\" "
                      "manualChannelWeight2=\"0\" manualChannelWeight3=\"1\" manualChannelWeight4=\"1\" "
                      "manualChannelWeight5=\"1.41\"/>");
    EXPECT_EQ (weightsInUse(), (std::vector<double> { 0.5, 2.0, 0.0, 1.0, 1.0, 1.41 }));

    // A stereo instance's automatic list describes its own layout; this instance weighs its own.
    load (*processor,
          "<OrvelonState applicationVersion=\"1.0.0\" setNamesAndWeightsAutomatically=\"1\" "
          "nrOfAutomaticChannelWeights=\"2\" automaticChannelWeight0=\"1\" automaticChannelWeight1=\"1\" "
          "nrOfAutomaticChannelNames=\"2\" automaticChannelName0=\"Left\" automaticChannelName1=\"Right\"/>");
    // The document offers two automatic weights, yet six are expected, derived from this
    // instance's 5.1 layout. Taking over the stereo list would leave four channels without a
    // weight and the LFE counted nowhere.
    EXPECT_EQ (weightsInUse(), layoutWeights);
    EXPECT_EQ (processor->automaticChannelWeights, layoutWeights);
    EXPECT_EQ (processor->automaticChannelNames.size(), 6);

    // A preset switch with the Surround tab locked leaves the weights alone.
    processor->lockSurroundTab = true;
    // Unlocked, this preset would switch to manual weighting with 3 on the first channel. Since
    // the flag and the weights belong to the Surround group, both must be ignored in mode 1.
    load (*processor,
          "<OrvelonState applicationVersion=\"1.0.0\" setNamesAndWeightsAutomatically=\"0\" "
          "nrOfManualChannelWeights=\"1\" manualChannelWeight0=\"3\"/>",
          1);
    EXPECT_EQ (weightsInUse(), layoutWeights);
}

//==============================================================================
TEST (StateXmlHostChunk, TheHostChunkRestoresEverySettingInAFreshInstance)
{
    auto original = makeStereo();
    StateTest::perturbEverySetting (*original);

    juce::MemoryBlock chunk;
    original->getStateInformation (chunk);

    // JUCE's wrapper: magic 0x21324356 little-endian, text length (size - 9), one-line text, zero.
    ASSERT_GT (chunk.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The nine bytes not counted are four of magic, four of length and the closing zero. The
    // length is that of the UTF-8 text in bytes, not in characters, which differ here because the
    // names contain non-ASCII letters.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), static_cast<juce::uint32> (chunk.getSize() - 9));
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);
    // The text starts behind the eight header bytes and is read up to the zero byte checked above.
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->hasTagName ("OrvelonState"));

    auto restored = makeStereo();
    restored->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    expectSameSettings (record (*original), record (*restored));

    juce::MemoryBlock again;
    restored->getStateInformation (again);
    // Compares byte for byte, which is stricter than the recordings: it also needs the same
    // attribute order and number texts that no longer change once they have been read and written.
    EXPECT_EQ (again, chunk);
}

//==============================================================================
namespace
{
// Builds a host chunk by hand around any text, so that the damage tests can pair a correct wrapper
// with content the processor would never write itself. writeInt stores the low byte first, as the
// wrapper requires.
juce::MemoryBlock wrap (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out << text;
    out.writeByte (0);
    return block;
}

// Takes the block by value, so the caller's copy keeps its length. Bytes 4 to 7 are replaced, low
// byte first: 0xfffffff0 becomes f0 ff ff ff, which is -16 when read as a signed integer. The
// block must hold at least eight bytes.
juce::MemoryBlock withLengthField (juce::MemoryBlock block, juce::uint32 length)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<juce::uint8> (length >> (8 * i));
    return block;
}

// The generator comes in by reference, so that successive calls draw different bytes while the
// whole sequence still follows from the seed.
juce::MemoryBlock randomBytes (juce::Random& random, int size)
{
    juce::MemoryBlock block (static_cast<size_t> (size));
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

/** Every attribute of the table and its kind (number, bool or text), read off the table. */
struct AttributeKinds
{
    // The damage test picks its broken texts by kind: what is unusable for a number can be fine
    // for a text. Filling the lists from the table means that new settings are covered without a
    // change here.
    std::vector<juce::String> numbers, flags, texts;

    template <typename Field>
    void integer (const juce::String& name, const Field&, int, int)
    {
        numbers.push_back (name);
    }
    template <typename Field>
    void boolean (const juce::String& name, const Field&)
    {
        flags.push_back (name);
    }
    void decimal (const juce::String& name, double, double, double, const char*) { numbers.push_back (name); }
    void tenths (const juce::String& name, int, int, int) { numbers.push_back (name); }
    void colour (const juce::String& name, const juce::String&, const char*) { texts.push_back (name); }
    void text (const juce::String& name, const juce::String&) { texts.push_back (name); }
    void truePeakDisplay (const juce::String& showName, bool, const juce::String& toleranceName, double, double, double)
    {
        flags.push_back (showName);
        numbers.push_back (toleranceName);
    }
    // Adds no names: colours are held as free text, so the number and flag damage does not apply
    // to them.
    void colourLists (const char*, const juce::StringArray&, const char*, const juce::StringArray&) {}
    void weightList (const char* prefix, const char* countName, const std::vector<double>& weights)
    {
        // Both the count and the entries are numbers that can be damaged. A list of five weights
        // adds six names, the count plus the indices 0 to 4.
        numbers.push_back (countName);
        for (size_t i = 0; i < weights.size(); ++i)
            numbers.push_back (prefix + juce::String (static_cast<int> (i)));
    }
    // Just the count is a number; the names themselves may be any text.
    void nameList (const char* countName, const char*, const juce::StringArray&) { numbers.push_back (countName); }
    void choiceParameter (const char* name, const juce::AudioParameterChoice*) { numbers.push_back (name); }
    void boolParameter (const char* name, const juce::AudioParameterBool*) { flags.push_back (name); }
    void gainParameter (const char* name, const juce::AudioParameterFloat*) { numbers.push_back (name); }
};
} // namespace

TEST (StateXmlDamage, NumbersThatCannotBeUsedKeepTheSettingAndExtremesAreClamped)
{
    auto reference = makeStereo();
    reference->setNamesAndWeightsAutomatically = false; // so the weight lists are read as written
    const auto document = reference->createStateXml ({}, true);
    const auto before = record (*reference);

    AttributeKinds kinds;
    StateAttributes::visitAll (*reference, kinds, true);
    // Guards against an empty visit: with no names collected, the loops below would pass without
    // testing anything.
    ASSERT_GT (kinds.numbers.size(), 60u);

    // Empty, signs without digits, words, the special values of floating point, and numbers such
    // as 1e400 that overflow a double. None of them may be read as 0 or as a limit; the old
    // setting has to stay.
    const char* const unusableNumbers[] = { "",  "abc", "nan", "NaN", "inf", "-inf", "1e400",    "-1e999",      "--5",
                                            "+", ".",   "e5",  "x1",  "\t",  "-",    "\xc3\x9c", "1e9999999999" };
    // "2" and "-1" are numbers but not flags, so they must not count as true.
    const char* const unusableFlags[] = { "", "2", "abc", "-1", "?", "\xc3\x9c" };
    // These do parse, but lie beyond int or at the edge of double. 2147483648 is one more than the
    // largest 32-bit int, and 4294967296 is 2 to the 32nd, which a plain 32-bit wrap would turn
    // into 0. Which value results is left open; it just has to lie within the setting's range.
    const char* const extremes[] = { "99999999999999999999",
                                     "-99999999999999999999",
                                     "1e300",
                                     "-1e300",
                                     "2147483648",
                                     "-2147483649",
                                     "4294967296",
                                     "1e-320",
                                     "0.0000001",
                                     "-0.0" };

    // One processor for every case: the intact document first puts every setting back.
    auto processor = makeStereo();
    const auto loadWith = [&document, &processor ](const juce::String& name, const char* value) -> auto&
    {
        // Undoes the previous case. Without it an extreme value that was accepted would remain,
        // and the next comparison with the initial recording would blame the wrong attribute.
        processor->loadStateXml (&document, 0);
        // A deep copy, so that the intact document can be used again for the next case.
        auto damaged = document;
        damaged.setAttribute (name, juce::String::fromUTF8 (value));
        processor->loadStateXml (&damaged, 0);
        return *processor;
    };

    for (const auto& name : kinds.numbers)
    {
        SCOPED_TRACE (name);

        for (const char* value : unusableNumbers)
        {
            SCOPED_TRACE (value);
            // Compares all settings, not just the damaged one, so a bad number that made the
            // reader drop the rest of the document, or upset a neighbouring setting, would be
            // noticed too.
            expectSameSettings (before, record (loadWith (name, value)));
        }

        for (const char* value : extremes)
        {
            SCOPED_TRACE (value);
            // Equality cannot be asked for here, as a limit is a legitimate result.
            StateTest::expectEverySettingInRange (loadWith (name, value));
        }
    }

    for (const auto& name : kinds.flags)
        for (const char* value : unusableFlags)
        {
            SCOPED_TRACE (name + " = " + value);
            expectSameSettings (before, record (loadWith (name, value)));
        }
}

TEST (StateXmlDamage, HostChunksThatAreNotOurStateChangeNothing)
{
    auto valid = makeStereo();
    valid->editorWidth = 500; // what a state that got through would change
    juce::MemoryBlock validChunk;
    valid->getStateInformation (validChunk);
    // One line and no XML header, the form of text that a host chunk carries, so the chunks built
    // from it differ from a real one just in the intended damage.
    const auto validText =
        valid->createStateXml ({}, true).toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    // Built in one go: appending to a juce::String copies it each time, which took minutes.
    const auto nested = juce::String::repeatedString ("<a>", 200000);

    juce::String manyAttributes ("<OrvelonState applicationVersion=\"1.0.0\" editorWidth=\"500\"");
    // Ten more than the limit, besides the two attributes written above. Each is well formed, so
    // it is their number alone that has to cause the refusal.
    for (int i = 0; i < StateXmlText::maximumAttributes + 10; ++i)
        manyAttributes << " x" << i << "=\"1\"";
    manyAttributes << "/>";

    juce::Random random (1234);

    // Wherever a chunk holds readable settings they include editorWidth 500, so one that slipped
    // through would leave a visible trace. The oversized document puts a text of the full
    // permitted length inside an element, which takes the whole over the limit.
    const std::pair<const char*, juce::MemoryBlock> chunks[] = {
        { "nothing", juce::MemoryBlock() },
        { "four bytes", randomBytes (random, 4) },
        { "random bytes", randomBytes (random, 5000) },
        { "another root element", wrap ("<State editorWidth=\"500\"/>") },
        { "the text without the wrapper", juce::MemoryBlock (validText.toRawUTF8(), validText.getNumBytesAsUTF8()) },
        { "a negative length", withLengthField (wrap (validText), 0xfffffff0) },
        { "a length of zero", withLengthField (wrap (validText), 0) },
        { "a cut document", wrap (validText.substring (0, validText.length() / 2)) },
        { "200000 nested elements", wrap (nested) },
        { "a self-referencing entity",
          wrap (
              "<!DOCTYPE OrvelonState [<!ENTITY a \"&a;&a;\">]><OrvelonState editorWidth=\"500\" channelName0=\"&a;\"/>") },
        { "more attributes than a state has", wrap (manyAttributes) },
        { "a document beyond the size limit",
          wrap ("<OrvelonState editorWidth=\"500\" floatingSettingsWindowState=\""
                + juce::String::repeatedString ("x", StateXmlText::maximumDocumentBytes) + "\"/>") },
    };

    for (const auto& [name, chunk] : chunks)
    {
        SCOPED_TRACE (name);
        auto processor = makeStereo();
        const auto before = record (*processor);
        // The size handed over is the real size of the block, as a host would pass it, even where
        // the length field inside the chunk claims something else.
        processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        expectSameSettings (before, record (*processor));
        // Adds to the comparison above: had the default width been 500 already, an accepted chunk
        // could go unnoticed, and this line would fail.
        EXPECT_NE (processor->editorWidth, 500);
    }

    // The valid chunk itself does get through.
    auto processor = makeStereo();
    // The counter-check. It shows that a width of 500 in a proper chunk does arrive, so the
    // unchanged settings above come from refusal and not from a loader that ignores everything.
    processor->setStateInformation (validChunk.getData(), static_cast<int> (validChunk.getSize()));
    EXPECT_EQ (processor->editorWidth, 500);
}

TEST (StateXmlDamage, RandomlyDamagedChunksLeaveEverySettingInRange)
{
    auto source = makeStereo();
    StateTest::perturbEverySetting (*source);
    juce::MemoryBlock chunk;
    source->getStateInformation (chunk);

    // The same instance takes all rounds, so each one starts from whatever the previous ones left
    // behind. A failing round may therefore need the earlier ones to reproduce.
    auto processor = makeStereo();
    // The fixed seed makes the damage the same on each run.
    juce::Random random (20240611);

    // Stops at the first failing round, since an out-of-range value could persist and repeat the
    // same message thousands of times. The four kinds of damage take turns, 750 rounds each.
    for (int round = 0; round < 3000 && ! ::testing::Test::HasFailure(); ++round)
    {
        juce::MemoryBlock damaged (chunk);
        auto* bytes = static_cast<char*> (damaged.getData());
        const int size = static_cast<int> (damaged.getSize());

        switch (round % 4)
        {
            case 0: // a few bytes of the text changed
                // The upper end of a juce range is exclusive, so this changes 1 to 8 bytes.
                // Positions start at 8, which leaves the magic and the length intact and lets the
                // damage reach the parser.
                for (int i = random.nextInt ({ 1, 9 }); --i >= 0;)
                    bytes[random.nextInt ({ 8, size })] = static_cast<char> (random.nextInt (256));
                break;
            case 1: // digits and signs swapped for other number characters
                // Each digit has a 1 in 20 chance of being replaced by one of the 15 characters
                // listed, which often leaves well-formed XML with odd numbers in it. The scan
                // begins at byte 0, so the header can be hit as well: the 0x32 of the magic is the
                // character '2'.
                for (int i = 0; i < size; ++i)
                    if (juce::CharacterFunctions::isDigit (bytes[i]) && random.nextInt (20) == 0)
                        bytes[i] = "0123456789-+.eE"[random.nextInt (15)];
                break;
            case 2: // cut anywhere
                // The new size is at least 1 and at most one byte short of the original, so
                // something is missing in each such round, at times part of the header.
                damaged.setSize (static_cast<size_t> (random.nextInt ({ 1, size })));
                break;
            default: // random bytes behind a valid header
                // At least 9 bytes, so the eight header bytes copied next always fit. The length
                // field is the one of the undamaged chunk and need not match the random size.
                damaged = randomBytes (random, random.nextInt ({ 9, 4000 }));
                std::memcpy (damaged.getData(), chunk.getData(), 8);
                break;
        }

        SCOPED_TRACE (round);
        processor->setStateInformation (damaged.getData(), static_cast<int> (damaged.getSize()));
        // Ranges are checked instead of equality because damaged text can still be a valid
        // document with other valid values. What must hold is that no round leaves a number
        // outside its limits or a list too long.
        StateTest::expectEverySettingInRange (*processor);
    }
}
