/*
 * Checks a bundle of juce::Values and the links that tie it to the processor's settings. Copies of
 * the bundle share their sources, so a control bound to one copy is heard in the others.
 * SettingsValueLinks carries the contents across: copyAllFromProcessor fills the bundle, and
 * writeToProcessor stores one changed Value, limited to its range. Listeners are called by posted
 * messages, so the tests flush the message loop before they count calls.
 */
#include "editor/SettingsValues.h"
#include "editor/SettingsValueLinks.h"
#include "processor/TessaroAudioProcessor.h"

#include "processor/ProcessorTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace
{
// Counts notifications, not changes: several changes to one Value before a flush arrive as a
// single call.
struct CountingListener : juce::Value::Listener
{
    void valueChanged (juce::Value&) override { ++calls; }
    int calls = 0;
};

void flushValueMessages()
{
    MessageLoop::flush();
}
} // namespace

TEST (SettingsValues, EveryMemberIsNamedOnceInDeclarationOrder)
{
    const auto& members = SettingsValues::members();
    std::set<juce::String> names;

    // insert gives false for a name already in the set, so a duplicate fails and prints its name.
    for (const auto& member : members)
        EXPECT_TRUE (names.insert (member.name).second) << member.name;

    // 114 Values of every build plus the audio-settings request and the floating-window switch of
    // the standalone program.
    EXPECT_EQ (members.size(), 116u);
    // The order is checked at its two ends only; the count above catches a member missing in
    // between.
    EXPECT_STREQ (members.front().name, "interfaceSizeInPercent");
    EXPECT_STREQ (members.back().name, "sampleRate");

    SettingsValues values;
    // Compares addresses: the result has to be the member of this very bundle, so that writing
    // through it reaches the shared source.
    EXPECT_EQ (values.findValue ("loudnessBarWidth"), &values.loudnessBarWidth);
    EXPECT_EQ (values.findValue ("psrAndPlrScale"), &values.psrAndPlrScale);
    EXPECT_EQ (values.findValue ("noSuchSetting"), nullptr);
}

TEST (SettingsValues, AChangeThroughOneCopyReachesEveryCopyAndItsListeners)
{
    // The editor's own Values, as GuiContainer keeps them, and the listener it registers.
    SettingsValues editorValues;
    editorValues.psrColours.add (juce::Value (juce::var ("ff000000")));
    CountingListener editorListener;
    editorValues.showPsrBar.addListener (&editorListener);
    editorValues.psrColours.getReference (0).addListener (&editorListener);

    // The second copy is made from the first, so the sharing has to hold along a chain of copies.
    auto docked = std::make_unique<SettingsValues> (editorValues);
    auto floating = std::make_unique<SettingsValues> (*docked);

    // A copy carries no listeners: binding a control is done on the control's own Value.
    juce::Value floatingControl;
    floatingControl.referTo (floating->showPsrBar);
    CountingListener floatingListener;
    floatingControl.addListener (&floatingListener);

    docked->showPsrBar = true;
    flushValueMessages();
    EXPECT_TRUE (static_cast<bool> (editorValues.showPsrBar.getValue()));
    EXPECT_TRUE (static_cast<bool> (floatingControl.getValue()));
    EXPECT_EQ (editorListener.calls, 1);
    EXPECT_EQ (floatingListener.calls, 1);

    // Destroying a copy leaves the others working, the arrays included.
    docked.reset();
    // Two sources change here, so editorListener gets two more calls (1 + 2 = 3), while
    // floatingListener hears only showPsrBar (1 + 1 = 2).
    floating->psrColours.getReference (0) = "ffff0000";
    editorValues.showPsrBar = false;
    flushValueMessages();
    EXPECT_EQ (editorValues.psrColours[0].toString(), "ffff0000");
    EXPECT_EQ (floating->psrColours.size(), 1);
    EXPECT_FALSE (static_cast<bool> (floatingControl.getValue()));
    EXPECT_EQ (editorListener.calls, 3);
    EXPECT_EQ (floatingListener.calls, 2);

    editorValues.showPsrBar.removeListener (&editorListener);
    editorValues.psrColours.getReference (0).removeListener (&editorListener);
}

TEST (SettingsValues, ARequestSetAgainAfterBeingClearedIsAgainAChange)
{
    SettingsValues editorValues;
    EXPECT_FALSE (static_cast<bool> (editorValues.showSavePresetDialog.getValue())) << "requests start false";
    CountingListener listener;
    editorValues.showSavePresetDialog.addListener (&listener);
    SettingsValues panel (editorValues);

    // Each round makes two changes, to true and back to false, so the presses are calls 1 and 3.
    // Without the reset, the second press would set true on true, which is no change and calls
    // nobody.
    for (int press = 1; press <= 2; ++press)
    {
        panel.showSavePresetDialog = true;
        flushValueMessages();
        EXPECT_EQ (listener.calls, 2 * press - 1);
        editorValues.showSavePresetDialog = false; // the dialog carried it out
        // Flushed separately, because true and false within one flush would merge into a single
        // call.
        flushValueMessages();
    }

    editorValues.showSavePresetDialog.removeListener (&listener);
}

TEST (SettingsValueLinks, EverySettingMemberIsLinkedAndOnlyTheOthersAreNot)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    SettingsValues values;
    // The constructor alone makes the links and fills the colour lists; nothing has to be copied
    // first.
    SettingsValueLinks links (*processor, values);

    std::set<juce::String> linked;

    for (const auto& link : links.getLinks())
        linked.insert (link.name);

    std::set<juce::String> unlinked;

    for (const auto& member : SettingsValues::members())
        if (linked.count (member.name) == 0)
            unlinked.insert (member.name);

    // Every member outside this list needs a link: 116 less these 11 leaves 105. A new member
    // without one shows up as a difference here until it is linked or listed.
    const std::set<juce::String> notSettings {
        "maxTruePeakError",       "adjustmentTargetUnit", "openAudioSettings",   "showSavePresetDialog",
        "showDeletePresetDialog", "checkForUpdatesNow",   "showTrademarkNotice", "currentPresetIndex",
        "numberOfPresets",        "presetListChanged",    "sampleRate"
    };
    EXPECT_EQ (unlinked, notSettings);

    // One Value per entry of the PSR colour lists, linked like the other settings.
    EXPECT_EQ (values.psrColours.size(), processor->psrColours.size());
    EXPECT_EQ (values.psrTextColours.size(), processor->psrTextColours.size());
    // A list entry is linked under the list's name followed directly by its index. The window
    // state is a pointer to the processor's own object, so the processor has to outlive any use of
    // it.
    EXPECT_EQ (linked.count ("psrColours42"), 1u);
    EXPECT_EQ (values.floatingSettingsWindowState, &processor->floatingSettingsWindowState);
}

TEST (SettingsValueLinks, ValuesHoldTheSettingsAsTheControlsShowThem)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    processor->oversamplingExponent = 0;
    processor->psrAndPlrScale = 75;
    processor->interfaceSizeInPercent = 150.0f;
    processor->loudnessRangeColour = "4c0000b6";
    // A parameter takes its value normalised to 0 ... 1, so group 5 is converted first.
    processor->syncGroupParameter->setValueNotifyingHost (processor->syncGroupParameter->convertTo0to1 (5.0f));

    SettingsValues values;
    SettingsValueLinks links (*processor, values);
    links.copyAllFromProcessor();

    // The field holds 0 but the Value -1; the sync group is translated in the same way below.
    EXPECT_EQ (static_cast<int> (values.oversamplingExponent.getValue()), -1);
    EXPECT_EQ (static_cast<int> (values.psrAndPlrScale.getValue()), 75);
    EXPECT_DOUBLE_EQ (static_cast<double> (values.interfaceSizeInPercent.getValue()), 150.0);
    EXPECT_EQ (values.loudnessRangeColour.toString(), "4c0000b6");
    EXPECT_EQ (static_cast<int> (values.syncGroup.getValue()), 5);
    // Checks the type held by the var, since a cast would accept an int as well. JUCE also
    // compares the type when it decides whether a Value has changed.
    EXPECT_TRUE (values.measureTruePeak.getValue().isBool());
    EXPECT_TRUE (values.integratedTarget.getValue().isDouble());
    EXPECT_EQ (values.psrColours[3].toString(), processor->psrColours[3]);

    processor->syncGroupParameter->setValueNotifyingHost (0.0f);
    links.copyAllFromProcessor();
    EXPECT_EQ (static_cast<int> (values.syncGroup.getValue()), -1);
}

TEST (SettingsValueLinks, WritingBackStoresIntoTheProcessorWithinTheTableRanges)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    SettingsValues values;
    SettingsValueLinks links (*processor, values);
    links.copyAllFromProcessor();

    // A control bound to a copy of the bundle writes through the shared source.
    SettingsValues panel (values);
    // The cases run in order on one processor, and some build on the one before: NaN has to leave
    // the 0.0 stored by the clamped 12.0, and switching the sync group off starts from group 3.
    const struct
    {
        const char* name;
        juce::Value& value;
        juce::var written;
        std::function<bool()> holds;
    } cases[] = {
        { "integer", panel.loudnessBarMinValue, -30, [&] { return processor->loudnessBarMinValue == -30; } },
        { "integer clamped", panel.loudnessBarMaxValue, 500, [&] { return processor->loudnessBarMaxValue == 200; } },
        { "decimal clamped", panel.integratedTarget, 12.0, [&] { return processor->integratedTarget == 0.0; } },
        { "not a number kept out", panel.integratedTarget, std::nan (""),
          [&] { return processor->integratedTarget == 0.0; } },
        { "atomic bool", panel.measureTruePeak, false, [&] { return ! processor->measureTruePeak.load(); } },
        { "oversampling id -1", panel.oversamplingExponent, -1, [&] { return processor->oversamplingExponent == 0; } },
        { "colour", panel.backgroundColour, "ff102030", [&] { return processor->backgroundColour == "ff102030"; } },
        { "psr colour entry", panel.psrTextColours.getReference (7), "ff00ff00",
          [&] { return processor->psrTextColours[7] == "ff00ff00"; } },
        { "program-wide key", panel.interfaceSizeInPercent, 1000.0,
          [&] { return processor->interfaceSizeInPercent == 400.0f; } },
        { "sync group id", panel.syncGroup, 3, [&] { return processor->syncGroupParameter->getIndex() == 3; } },
        { "sync group off", panel.syncGroup, -1, [&] { return processor->syncGroupParameter->getIndex() == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.value = c.written;
        // The links were made for `values`, but this is the panel's Value, so it has to be
        // recognised by its shared source and not by its address.
        EXPECT_TRUE (links.writeToProcessor (c.value));
        EXPECT_TRUE (c.holds());
    }

    // A request has no link, so nothing is stored and the answer is false.
    EXPECT_FALSE (links.writeToProcessor (panel.showSavePresetDialog));
}
