/*
 * Drives the editor's content component with synthetic mouse events and direct value changes, then
 * compares the processor's state with what a listener counted on the host's side. The editor's and
 * processor's timers are stopped, so a test decides when each side looks at the other: it acts,
 * delivers the pending value notifications, checks, then ticks the editor and checks again that
 * nothing is echoed. Anything the processor does on its own tick, such as carrying out a reset,
 * shows up only after the test has called that tick. The fixture holds one processor and one
 * editor on it, and the sync group test builds its own pair of processors.
 */
#include "editor/GuiContainer.h"
#include "processor/SyncGroupTable.h"
#include "processor/TessaroAudioProcessor.h"
#include "support/MessageLoop.h"
#include "tests/editor/SyntheticMouse.h"
#include "tests/processor/PresetTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// What a user does in the editor, checked on the processor and on what the host hears: each
// parameter change inside one gesture, nothing sent back of what the editor only copied from the
// processor.

namespace
{
using namespace ProcessorTest;

/** What the host hears from one processor: value changes, gestures and display refreshes. */
struct HostEars : juce::AudioProcessorListener
{
    // Registers itself for its whole lifetime, and the destructor unregisters through the stored
    // reference, so the processor must outlive it. As a local of a test body it is gone before
    // TearDown() destroys the processor.
    explicit HostEars (TessaroAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEars() override { processor.removeListener (this); }

    // The maps are keyed by parameter index, and an index met for the first time starts at 0
    // because operator[] creates the entry. The new value itself is not kept: the tests read
    // values from the processor and use these counts only for how often the host was told.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++displayUpdates; }

    // Starts a new counting phase. Call it only while no gesture is open: a begin dropped here
    // whose end still arrives would leave 0 begins against 1 end, and balanced() would then report
    // false.
    void clear()
    {
        changes.clear();
        begins.clear();
        ends.clear();
        displayUpdates = 0;
    }

    // Adds the counts over all parameters, so {3: 2, 7: 1} gives 3. A total of 0 therefore covers
    // the measurement outputs too, not only the controls that balanced() looks at.
    static int total (const std::map<int, int>& counts)
    {
        int sum = 0;
        for (const auto& entry : counts)
            sum += entry.second;
        return sum;
    }

    // Looking up a parameter that was never heard of inserts a 0 for it, which is why these are
    // not const. The extra entry leaves total() unchanged.
    int changesOf (const juce::AudioProcessorParameter* p) { return changes[p->getParameterIndex()]; }
    int beginsOf (const juce::AudioProcessorParameter* p) { return begins[p->getParameterIndex()]; }
    int endsOf (const juce::AudioProcessorParameter* p) { return ends[p->getParameterIndex()]; }

    /** Every gesture begun on a control parameter was ended. (The measurement outputs keep a
        gesture open while they are sent as automation.) */
    bool balanced()
    {
        // The parameters have different classes, so each is cast to the common base for the list.
        // Equal counts are enough here, and 0 against 0 passes as well, so a test that expects a
        // gesture must also check beginsOf().
        for (const juce::AudioProcessorParameter* control :
             { static_cast<juce::AudioProcessorParameter*> (processor.resetParameter),
               static_cast<juce::AudioProcessorParameter*> (processor.pauseParameter),
               static_cast<juce::AudioProcessorParameter*> (processor.adjustParameter),
               static_cast<juce::AudioProcessorParameter*> (processor.adjustmentTypeParameter),
               static_cast<juce::AudioProcessorParameter*> (processor.adjustmentTargetParameter),
               static_cast<juce::AudioProcessorParameter*> (processor.enableAdjustmentParameter),
               static_cast<juce::AudioProcessorParameter*> (processor.adjustmentGainParameter),
               static_cast<juce::AudioProcessorParameter*> (processor.syncGroupParameter) })
            if (beginsOf (control) != endsOf (control))
                return false;

        return true;
    }

    TessaroAudioProcessor& processor;
    std::map<int, int> changes, begins, ends;
    int displayUpdates = 0;
};

// A juce::Value tells its listeners asynchronously, from the message loop. A test must call this
// between changing a value and checking its effect, or it would still see the old state.
void deliverValueChanges()
{
    SyntheticMouse::flush();
}

/** A press and release in the middle of a component. */
void click (juce::Component& c)
{
    // The handlers are called directly on the component, without any hit test, so even a hidden or
    // covered component would take the click. Tests for which this matters assert visibility
    // first. Press and release share one point, so no drag lies between them.
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    c.mouseDown (SyntheticMouse::event (c, centre, centre));
    c.mouseUp (SyntheticMouse::event (c, centre, centre));
}

/** A press at `from`, moves through `to` in one-pixel steps, no release. */
void pressAndDrag (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // The button stays down afterwards, so a gesture opened by the press is still open when this
    // returns. The caller ends it with release(), goes on dragging, or destroys the editor on
    // purpose.
    c.mouseDown (SyntheticMouse::event (c, from, from, mods));
    // The longer axis sets the number of steps, rounded up: a move of (30, 40) takes 40 steps of
    // (0.75, 1). The last step has the factor 1 and lands exactly on `to`. Without any distance
    // there are 0 steps, so no drag is sent and nothing is divided by zero.
    const auto steps = static_cast<int> (std::ceil (std::max (std::abs (to.x - from.x), std::abs (to.y - from.y))));

    for (int i = 1; i <= steps; ++i)
        c.mouseDrag (SyntheticMouse::event (
            c, from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps)), from, mods));
}

// `from` has to be the point of the original press, since the event carries both and a component
// may work out the distance dragged from them.
void release (juce::Component& c, juce::Point<float> at, juce::Point<float> from)
{
    c.mouseUp (SyntheticMouse::event (c, at, from));
}

/** The editor content on a processor whose own timers the test runs by hand. */
class EditorInteraction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.emplace(); // what the tests store stays out of the settings later tests in this process read
        processor = makeProcessor (twoChannels);
        processor->prepareToPlay (48000.0, 512);
        // One tick by hand gives the processor its first regular pass before its timer is stopped.
        // From then on it ticks only where a test calls timerCallback(), so running the message
        // loop does not slip in a tick between acting and checking.
        processor->timerCallback();
        processor->stopTimer();
        content = open (*processor);
        deliverValueChanges(); // what the constructor set arrives before the tests count
    }

    void TearDown() override
    {
        // The content holds on to the processor and must go first. The temporary home goes last,
        // so that anything stored while the other two are being destroyed still lands in it.
        content.reset();
        processor.reset();
        home.reset();
    }

    static std::unique_ptr<GuiContainer> open (TessaroAudioProcessor& p)
    {
        auto c = std::make_unique<GuiContainer> (p);
        c->stopTimer(); // the tests tick it themselves
        // Every pixel position in these tests depends on this size: a component has no extent
        // until it is set, and the fader's travel and the drawer's place over the graphs follow
        // from it.
        c->setSize (1075, 455);
        return c;
    }

    /** Where the gain fader's thumb is, in the fader's coordinates. */
    juce::Point<float> thumb()
    {
        // The result depends on the fader's present value, so it must be read again before each
        // press. A point kept from before a drag would miss the thumb.
        auto& fader = content->getAdjustmentComponent().gainSlider;
        return { fader.getWidth() * 0.5f,
                 static_cast<float> (fader.getPositionOfValue (fader.getValue()) - fader.getY()) };
    }

    /** Waits until the settings drawer stands still; whether it did in time. */
    bool waitForTheSlide()
    {
        auto& panel = content->getSettingsPanel();
        // JUCE's animator moves components from a timer, so the slide goes on only while the
        // message loop runs. Tests that need just the end position cut the slide short with
        // cancelAnimation() instead.
        return MessageLoop::pumpUntil ([&panel]
                                       { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&panel); });
    }

    /** The history's read-out (line and box) painted for the pointer at a point of the content. */
    juce::Image paintedReadout (juce::Point<int> inContent)
    {
        // Draws the read-out into its own image without a real pointer. The image starts fully
        // transparent, which is what lets readoutPixels() take any alpha above 0 as drawn. The
        // point is given in the content's coordinates and converted here. Painting also places the
        // box, so getBoxArea() is only current for a pointer position after this call.
        auto& readout = content->getHistoryGroup().getMousePositionInfo();
        juce::Image image (juce::Image::ARGB, readout.getWidth(), readout.getHeight(), true);
        {
            // The inner block ends the graphics context before the image is handed out, so that
            // drawing is complete when its pixels are read.
            juce::Graphics g (image);
            readout.paintForPointer (g, readout.getLocalPoint (content.get(), inContent));
        }
        return image;
    }

    /** How many pixels of the read-out are drawn for the pointer at a point of the content. */
    int readoutPixels (juce::Point<int> inContent)
    {
        // Counts instead of returning yes or no, but the tests only compare the result with 0: no
        // pixel means the read-out is suppressed at that point, any pixel means it shows.
        const auto image = paintedReadout (inContent);
        int drawn = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return drawn;
    }

    // The order of these three members matters if a test ends without a full TearDown(): members
    // are destroyed in reverse, so the content goes before its processor and the home last.
    std::optional<PresetTest::ScopedTemporaryHome> home;
    std::unique_ptr<TessaroAudioProcessor> processor;
    std::unique_ptr<GuiContainer> content;
};
} // namespace

//==============================================================================
TEST_F (EditorInteraction, SettingChangesDoWhatTheirRowSays)
{
    auto& c = *content;
    auto& s = c.getSettings();
    auto& p = *processor;

    struct Row
    {
        const char* change;
        std::function<void()> before; // processor state the row starts from
        std::function<void()> act;    // what the user changes in the editor
        std::function<void()> check;
        // Whether the change causes at least one audioProcessorChanged() call. The number of calls
        // is not checked, only whether it is above 0.
        bool toldToHost;
    };

    const auto grey = juce::Colours::lightgrey;
    // The rows run in order on the same processor and editor, and what one row changes is still
    // there for the next. A row must therefore set in before() whatever its check depends on. The
    // lambdas capture by reference, which is fine because they run within this function.
    const Row rows[] = {
        { "true peak off hides PSR, PLR and the true-peak displays whatever their flags",
          [&]
          {
              // All five flags are on, so if a display is hidden the reason can only be that true
              // peak is off. The short-term bar in the check is the counterpart: it has nothing to
              // do with true peak and must stay.
              for (auto* flag : { &p.showPsrBar, &p.showPlrBar, &p.showPsrHistory, &p.showTruePeak, &p.showMinimumPsr })
                  *flag = true;
              p.measureTruePeak = true;
          },
          [&] { s.measureTruePeak = false; },
          [&]
          {
              EXPECT_FALSE (p.measureTruePeak);
              for (juce::Component* d : { static_cast<juce::Component*> (&c.getPsrBar()), static_cast<juce::Component*> (&c.getPsrNumeric()),
                                          static_cast<juce::Component*> (&c.getMinimumPsrNumeric()),
                                          static_cast<juce::Component*> (&c.getPlrBar()), static_cast<juce::Component*> (&c.getPlrNumeric()),
                                          static_cast<juce::Component*> (&c.getPsrHistory()),
                                          static_cast<juce::Component*> (&c.getTruePeakCaptionLabel()),
                                          static_cast<juce::Component*> (&c.getTruePeakValueLabel()) })
                  EXPECT_FALSE (d->isVisible()) << d->getName();
              EXPECT_TRUE (c.getShortTermBar().isVisible());
          },
          true },
        { "true peak on shows exactly those whose flags are on",
          [&]
          {
              // A mix of on and off: a display that appeared merely because true peak came back
              // would fail on the PLR bar, and one that stayed hidden would fail on the PSR bar.
              // The PSR number has no flag here and goes with its bar.
              p.measureTruePeak = false;
              p.showPsrBar = true;
              p.showMinimumPsr = false;
              p.showPlrBar = false;
              p.showPsrHistory = true;
              p.showTruePeak = false;
          },
          [&] { s.measureTruePeak = true; },
          [&]
          {
              EXPECT_TRUE (c.getPsrBar().isVisible());
              EXPECT_TRUE (c.getPsrNumeric().isVisible());
              EXPECT_FALSE (c.getMinimumPsrNumeric().isVisible());
              EXPECT_FALSE (c.getPlrBar().isVisible());
              EXPECT_TRUE (c.getPsrHistory().isVisible());
              EXPECT_FALSE (c.getTruePeakCaptionLabel().isVisible());
          },
          true },
        { "S_Max needs the short-term bar as well",
          [&] { p.showMaximumShortTermLoudness = true, p.showShortTermLoudnessBar = true; },
          [&] { s.showShortTermLoudnessBar = false; },
          [&]
          {
              EXPECT_FALSE (c.getMaximumShortTermNumeric().isVisible());
              EXPECT_FALSE (c.getShortTermNumeric().isVisible());
          },
          true },
        { "M_Max follows its flag only with the momentary bar shown",
          [&] { p.showMomentaryLoudnessBar = true, p.showMaximumMomentaryLoudness = false; },
          [&] { s.showMaximumMomentaryLoudness = true; },
          [&] { EXPECT_TRUE (c.getMaximumMomentaryNumeric().isVisible()); },
          true },
        { "PSR_Min needs the PSR bar and true peak",
          [&] { p.showPsrBar = false, p.measureTruePeak = true, p.showMinimumPsr = false; },
          [&] { s.showMinimumPsr = true; },
          [&] { EXPECT_FALSE (c.getMinimumPsrNumeric().isVisible()); },
          true },
        { "Sync off sets the parameter to index 0 and the off colours",
          [&] { setPlainValue (*p.syncGroupParameter, 7.0f); },
          [&] { s.syncGroup = -1; },
          [&]
          {
              // "Off" is -1 in the editor's settings and index 0 in the parameter. A real group
              // has the same number in both, as the next row shows with 12. The parameter starts
              // at 7 here so that switching off is a real change.
              EXPECT_EQ (p.syncGroupParameter->getIndex(), 0);
              EXPECT_EQ (c.getResetButton().findColour (juce::TextButton::textColourOffId), grey);
              EXPECT_EQ (c.getAdjustmentComponent().adjustToButton.findColour (juce::TextButton::textColourOffId), grey);
              EXPECT_EQ (c.getAdjustmentComponent().powerButton.getOnColour(), juce::Colour (0xff0000bc));
          },
          true },
        { "a group turns the sync colours gold",
          [&] { setPlainValue (*p.syncGroupParameter, 0.0f); },
          [&] { s.syncGroup = 12; },
          [&]
          {
              EXPECT_EQ (p.syncGroupParameter->getIndex(), 12);
              EXPECT_EQ (c.getResetButton().findColour (juce::TextButton::textColourOffId), juce::Colours::gold);
              EXPECT_EQ (c.getAdjustmentComponent().powerButton.getOnColour(), juce::Colours::gold);
          },
          true },
        { "automatic oversampling (-1) stores exponent 0",
          [&] { p.oversamplingExponent = 2; },
          [&] { s.oversamplingExponent = -1; },
          [&] { EXPECT_EQ (p.oversamplingExponent, 0); },
          true },
        { "a chosen time caption mode ends the shown file result's hold on it",
          [&] { p.offlineResultShown = true, p.timeCaptionMode = 1; },
          [&] { s.timeCaptionMode = 3; },
          [&]
          {
              // Only a choice made by the user ends the hold. When the editor copies a mode from
              // the processor on its tick, offlineResultShown has to stay true, which
              // WhatTheEditorCopiesFromTheProcessorIsNeverSentBack checks.
              EXPECT_EQ (p.timeCaptionMode.load(), 3);
              EXPECT_FALSE (p.offlineResultShown.load());
          },
          true },
        { "the true-peak tolerance recolours the label and tells the host nothing",
          [&] { p.truePeakTolerance = -1.0; },
          [&] { s.truePeakTolerance = -3.0; },
          [&] { EXPECT_DOUBLE_EQ (p.truePeakTolerance, -3.0); },
          false },
        { "the interface size is stored, limited, and shown as stored",
          [&] { p.interfaceSizeInPercent = 100.0f; },
          [&] { s.interfaceSizeInPercent = 1000.0; },
          [&]
          {
              // 1000 is cut to 400 on the way into the processor, and the limited number is
              // written back to the setting, so the field does not go on showing a size that is
              // not in use.
              EXPECT_FLOAT_EQ (p.interfaceSizeInPercent, 400.0f);
              EXPECT_DOUBLE_EQ (static_cast<double> (s.interfaceSizeInPercent.getValue()), 400.0);
          },
          false },
        { "the pause colour colours the pause button",
          [] {},
          [&] { s.pauseColour = "ff112233"; },
          [&]
          {
              // One stored colour has two uses on the button: its text while it is off and its
              // background while it is on. The text while paused comes from the background colour
              // instead, in a row further down.
              EXPECT_EQ (p.pauseColour, "ff112233");
              EXPECT_EQ (c.getPauseButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff112233));
              EXPECT_EQ (c.getPauseButton().findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff112233));
          },
          true },
        { "the help colours colour list, file and report",
          [] {},
          [&]
          {
              s.helpOffColour = "ff445566";
              s.helpOnColour = "ff778899";
          },
          [&]
          {
              for (auto* b : { &c.getListButton(), &c.getFileButton(), &c.getReportButton() })
                  EXPECT_EQ (b->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff445566));
              EXPECT_EQ (c.getListButton().findColour (juce::TextButton::textColourOnId), juce::Colour (0xff778899));
          },
          true },
        { "the background colour is the pause button's text while paused",
          [] {},
          [&] { s.backgroundColour = "ff010203"; },
          [&] { EXPECT_EQ (c.getPauseButton().findColour (juce::TextButton::textColourOnId), juce::Colour (0xff010203)); },
          true },
        { "a PSR colour is not written while the lists differ in length",
          [&] { p.psrColours.removeRange (10, 100); },
          [&] { s.psrColours.getReference (2) = "ff00ff00"; },
          [&] { EXPECT_NE (p.psrColours[2], "ff00ff00"); },
          false },
        { "a preset chosen is requested from the processor's timer",
          [&] { p.requestedPresetIndex = 0; },
          [&] { s.currentPresetIndex = 3; },
          [&] { EXPECT_EQ (p.requestedPresetIndex, 3); },
          true },
        { "the preset list's reload flag fills the settings panel's list again, which clears it, quietly",
          [&] { p.presetsReloaded = false; },
          [&] { s.presetListChanged = true; },
          [&]
          {
              EXPECT_FALSE (static_cast<bool> (s.presetListChanged.getValue()));
              EXPECT_FALSE (p.presetsReloaded);
          },
          false },
        { "the list viewer slides in, quietly",
          [&] { p.showListViewer = false; },
          [&] { c.getShowListViewer() = true; },
          [&]
          {
              EXPECT_TRUE (p.showListViewer);
              EXPECT_TRUE (c.getListViewer().isVisible());
          },
          false },
        { "the copyright notice opens the message dialog once",
          [] {},
          [&] { s.showTrademarkNotice = true; },
          [&]
          {
              EXPECT_TRUE (c.getMessageDialog().isVisible());
              EXPECT_EQ (c.getMessageDialog().getMessageComponent().title.getText(), "Copyright notice");
              EXPECT_EQ (c.getMessageDialog().getMessageComponent().text.getText().upToFirstOccurrenceOf (" ", false, false),
                         "AAX");
              // The flag has to fall back to false by itself. Setting a juce::Value to what it
              // already holds notifies nobody, so a flag left at true could not open the notice a
              // second time.
              EXPECT_FALSE (static_cast<bool> (s.showTrademarkNotice.getValue()));
          },
          false },
        { "a bar width lays the editor out again",
          [&] { p.loudnessBarWidth = -60, p.showShortTermLoudnessBar = true; },
          [&] { s.loudnessBarWidth = -30; },
          [&]
          {
              // The width is stored as a negative number and its magnitude is the width in pixels:
              // -30 makes a bar 30 pixels wide.
              EXPECT_EQ (p.loudnessBarWidth, -30);
              EXPECT_EQ (c.getShortTermBar().getWidth(), 30);
          },
          true },
        { "a target or tolerance field is stored",
          [&] { p.integratedTarget = -23.0, p.shortTermUpperTolerance = 5.0; },
          [&]
          {
              s.integratedTarget = -16.0;
              s.shortTermUpperTolerance = 2.5;
          },
          [&]
          {
              EXPECT_DOUBLE_EQ (p.integratedTarget, -16.0);
              EXPECT_DOUBLE_EQ (p.shortTermUpperTolerance, 2.5);
              EXPECT_DOUBLE_EQ (static_cast<double> (c.getIntegratedBar().getTargetValue().getValue()), -16.0);
          },
          true },
    };

    HostEars host (p);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.change);
        row.before();
        c.timerCallback(); // the editor takes the starting state over from the processor
        deliverValueChanges();
        // Cleared only after the starting state has been delivered, so the changes made by
        // before() are not counted as the user's. The tick before it is needed too: if the editor
        // still held an older value, the act might set what is already there and no notification
        // would follow.
        host.clear();

        row.act();
        deliverValueChanges();
        row.check();
        EXPECT_EQ (host.displayUpdates > 0, row.toldToHost);
        EXPECT_TRUE (host.balanced());

        // Nothing of it comes back on the next tick.
        host.clear();
        // On this tick the editor reads back the state it has just written. If it took that for a
        // new change, it would send it again and the counts would rise above 0.
        c.timerCallback();
        deliverValueChanges();
        EXPECT_EQ (HostEars::total (host.changes), 0);
        EXPECT_EQ (host.displayUpdates, 0);
    }
}

TEST_F (EditorInteraction, TheAdjustmentTypeSetsTheTargetFieldAndTheTypesOwnTarget)
{
    auto& c = *content;
    auto& p = *processor;
    auto& field = c.getAdjustmentComponent().adjustmentTargetSlider;
    // Tolerance and target are far apart, so the source of the new target can be told: -2.0 comes
    // from the tolerance, -5.0 would be the old -23.0 clamped to the new range.
    p.truePeakTolerance = -2.0;
    p.integratedTarget = -23.0;
    setPlainValue (*p.adjustmentTargetParameter, -23.0f);
    c.timerCallback();
    deliverValueChanges();
    HostEars host (p);

    // True peak: the field's range shrinks to -5 ... 0 with "auto" at 0, and the target becomes
    // the true-peak tolerance, never the old target clamped to -5.
    c.getAdjustmentComponent().adjustmentTypeSwitcher.getValueObject() = 3;
    deliverValueChanges();
    EXPECT_EQ (p.adjustmentTypeParameter->getIndex(), 3);
    EXPECT_EQ (field.getMinimum(), -5.0);
    EXPECT_EQ (field.getMaximum(), 0.0);
    EXPECT_EQ (field.getTextForValue (0.0), "auto");
    EXPECT_EQ (field.getTextForValue (-1.0), "-1.0 dB(TP)");
    EXPECT_EQ (c.getSettings().adjustmentTargetUnit.toString(), " dB(TP)");
    EXPECT_FLOAT_EQ (p.adjustmentTargetParameter->get(), -2.0f);
    // Exactly one change also rules out a detour, where the host would first hear the clamped -5.0
    // and then the right -2.0.
    EXPECT_EQ (host.changesOf (p.adjustmentTargetParameter), 1);

    // The processor now sees the new type and its target together. The tolerance must come through
    // this tick as it was, which it would not if a target meant for another type had been written
    // into it.
    p.timerCallback();
    EXPECT_DOUBLE_EQ (p.truePeakTolerance, -2.0);

    // Back to a loudness type.
    c.getAdjustmentComponent().adjustmentTypeSwitcher.getValueObject() = 0;
    deliverValueChanges();
    EXPECT_EQ (field.getMinimum(), -60.0);
    EXPECT_EQ (field.getTextForValue (0.0), "0.0 LUFS");
    EXPECT_EQ (c.getSettings().adjustmentTargetUnit.toString(), " LUFS");
    // The loudness type gets -23.0, the integrated target, and does not keep the -2.0 of the
    // true-peak type, although -2.0 would fit the wider range.
    EXPECT_FLOAT_EQ (p.adjustmentTargetParameter->get(), -23.0f);
    EXPECT_TRUE (host.balanced());
    EXPECT_EQ (host.beginsOf (p.adjustmentTypeParameter), 2);
}

//==============================================================================
TEST_F (EditorInteraction, ResetButtonAndTheMainNumbersResetTheMaximaAndMinimumDoNot)
{
    auto& c = *content;
    auto& p = *processor;
    // Each control in the table has to be visible for its click to mean anything, and these flags
    // bring up the ones that depend on a setting. The loop asserts it for each case.
    p.showPsrBar = true;
    p.showPlrBar = true;
    p.measureTruePeak = true;
    p.showMaximumMomentaryLoudness = true;
    c.timerCallback();
    deliverValueChanges();

    struct Case
    {
        const char* name;
        juce::Component& control;
        bool resets;
    };
    const Case cases[] = {
        { "reset", c.getResetButton(), true },
        { "M", c.getMomentaryNumeric(), true },
        { "S", c.getShortTermNumeric(), true },
        { "LRA", c.getLoudnessRangeNumeric(), true },
        { "I", c.getIntegratedNumeric(), true },
        { "PSR", c.getPsrNumeric(), true },
        { "PLR", c.getPlrNumeric(), true },
        { "M_Max", c.getMaximumMomentaryNumeric(), false },
        { "S_Max", c.getMaximumShortTermNumeric(), false },
        { "PSR_Min", c.getMinimumPsrNumeric(), false },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        ASSERT_TRUE (test.control.isVisible());
        // Measuring anew for each case makes the check meaningful: without samples beforehand, a
        // count of 0 would look like a reset even when the click did nothing.
        runSine (p, 0.5, -20.0);
        ASSERT_GT (p.getMeasuredSamples(), 0);

        HostEars host (p);
        click (test.control);
        // The click only sets the reset parameter. The measurement is cleared when the processor's
        // tick sees it, so checking before this call would find the old sample count.
        p.timerCallback();

        EXPECT_EQ (p.getMeasuredSamples() == 0, test.resets);
        EXPECT_EQ (host.beginsOf (p.resetParameter), test.resets ? 1 : 0);
        EXPECT_TRUE (host.balanced());

        // The pulse ends as its timer would end it.
        ParameterGestures::setWithGesture (p.resetParameter, 0.0f);
        // Lets the processor see the parameter back at 0, so that the press in the next case is
        // again a step from 0 to 1.
        p.timerCallback();
    }
}

TEST_F (EditorInteraction, PausePowerAndHelpButtonsSetTheirParameterOnceAndStay)
{
    auto& c = *content;
    auto& p = *processor;
    auto& section = c.getAdjustmentComponent();
    // The help button is reached as the first child of the tooltip component. The cast gives null
    // if that child is missing or is not a button, and the assertion then stops the test before
    // the pointer is used.
    auto* help = dynamic_cast<juce::Button*> (c.getTooltip().getChildComponent (0));
    ASSERT_NE (help, nullptr);
    HostEars host (p);

    runSine (p, 0.3, -20.0);
    click (c.getPauseButton());
    EXPECT_TRUE (p.pauseParameter->get());
    EXPECT_EQ (host.beginsOf (p.pauseParameter), 1);
    p.timerCallback();
    // Read only after the tick, when the pause has taken effect. The next 0.3 s of signal must
    // leave this number as it is.
    const auto measured = p.getMeasuredSamples();
    runSine (p, 0.3, -20.0);
    EXPECT_EQ (p.getMeasuredSamples(), measured);

    // The expectations are written against the state found here, so the test holds whether
    // adjustment starts switched on or off. The same goes for the help button below.
    const bool powered = p.enableAdjustmentParameter->get();
    click (section.powerButton);
    EXPECT_EQ (p.enableAdjustmentParameter->get(), ! powered);
    EXPECT_EQ (section.gainSlider.isEnabled(), ! powered);
    EXPECT_EQ (host.beginsOf (p.enableAdjustmentParameter), 1);

    const bool helpOn = p.showTooltip;
    click (*help);
    // The help button works through a juce::Value and needs the delivery. Pause and power above
    // reach their parameters within the click and are checked at once.
    deliverValueChanges();
    EXPECT_EQ (p.showTooltip, ! helpOn);

    // The ticks that follow leave every control as clicked and send nothing.
    host.clear();
    // The first tick copies the processor's state into the controls, the delivery passes on what
    // this set off, and the second tick would show a control that had been flipped back by it.
    c.timerCallback();
    deliverValueChanges();
    c.timerCallback();
    EXPECT_TRUE (c.getPauseButton().getToggleState());
    EXPECT_EQ (section.powerButton.getToggleState(), ! powered);
    EXPECT_EQ (help->getToggleState(), ! helpOn);
    EXPECT_EQ (HostEars::total (host.changes), 0);
    EXPECT_EQ (host.displayUpdates, 0);

    click (c.getPauseButton());
    EXPECT_FALSE (p.pauseParameter->get());
    EXPECT_TRUE (host.balanced());
}

TEST_F (EditorInteraction, TheTablesEdgeClosesTheTableWhenDraggedFarEnoughAndOpensItAgain)
{
    auto& c = *content;
    auto& p = *processor;
    p.listViewerHeight = 200;
    c.getListButton().triggerClick();
    deliverValueChanges();
    // Passing true puts the table in its final position at once, so the edge is dragged from its
    // full height and not from somewhere along the slide.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&c.getListViewer(), true);
    c.timerCallback();
    ASSERT_TRUE (p.showListViewer);

    auto& edge = *c.getListViewerEdge();
    const juce::Point<float> grip (20.0f, 1.0f);

    // 200 pixels high, 50 at least: beyond 175 pixels down the table closes.
    pressAndDrag (edge, grip, grip + juce::Point<float> (0.0f, 180.0f));
    // At 175 pixels down the table would be 25 high, half of its least height of 50. The drag of
    // 180 pixels goes beyond that.
    deliverValueChanges();
    EXPECT_FALSE (p.showListViewer);
    EXPECT_FALSE (c.getListButton().getToggleState());

    // The button is still held from pressAndDrag(), so this continues the same drag. At 100 pixels
    // below the grip the table would be 100 high, well above its least height, and it opens again
    // without a new press.
    edge.mouseDrag (SyntheticMouse::event (edge, grip + juce::Point<float> (0.0f, 100.0f), grip));
    deliverValueChanges();
    EXPECT_TRUE (p.showListViewer);
    release (edge, grip + juce::Point<float> (0.0f, 100.0f), grip);
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&c.getListViewer(), true);
}

//==============================================================================
TEST_F (EditorInteraction, ADragOfTheFaderIsOneGestureAndOneUndoStep)
{
    auto& c = *content;
    auto& p = *processor;
    auto& fader = c.getAdjustmentComponent().gainSlider;
    // Conditions for the numbers below: a disabled fader would ignore the drag, and a fader
    // without enough travel could not take 10 pixels. The gain must start at 0 so that its value
    // after the drag equals the distance moved.
    ASSERT_TRUE (fader.isEnabled());
    ASSERT_GT (fader.getSliderRegionSize(), 10);
    ASSERT_FLOAT_EQ (p.adjustmentGainParameter->get(), 0.0f);
    const auto historyBefore = p.synchroniser.getGainHistory().size();
    HostEars host (p);

    const auto start = thumb();
    pressAndDrag (fader, start, start - juce::Point<float> (0.0f, 10.0f));
    // The fader's 120 LU are spread over its travel. With a travel of 240 pixels, for example, a
    // pixel would be 0.5 LU and the 10 pixels upwards would give +5 LU.
    const float lu = 120.0f / static_cast<float> (fader.getSliderRegionSize());
    EXPECT_NEAR (p.adjustmentGainParameter->get(), 10.0f * lu, 0.011f);
    EXPECT_EQ (host.beginsOf (p.adjustmentGainParameter), 1);
    EXPECT_EQ (host.endsOf (p.adjustmentGainParameter), 0);
    EXPECT_GE (host.changesOf (p.adjustmentGainParameter), 10);

    // Automation meanwhile does not move the fader under the user's hand.
    c.timerCallback();
    EXPECT_NEAR (fader.getValue(), p.adjustmentGainParameter->get(), 1.0e-4);

    release (fader, start - juce::Point<float> (0.0f, 10.0f), start);
    deliverValueChanges();
    EXPECT_EQ (host.endsOf (p.adjustmentGainParameter), 1);
    EXPECT_NEAR (p.adjustmentGainParameter->get(), fader.getValue(), 1.0e-4);
    // The ten or more parameter changes of the drag add a single entry to the gain history, made
    // on release, so one undo takes back the whole drag.
    ASSERT_EQ (p.synchroniser.getGainHistory().size(), historyBefore + 1);
    EXPECT_FLOAT_EQ (p.synchroniser.getGainHistory().back().gain, static_cast<float> (fader.getValue()));
    EXPECT_TRUE (c.getAdjustmentComponent().undoButton.isEnabled());
    EXPECT_FALSE (c.getAdjustmentComponent().redoButton.isEnabled());

    // Fine: 70 pixels to the side a pixel moves a sixth as far; with Ctrl 0.005 LU.
    struct Fine
    {
        const char* name;
        float sideways;
        juce::ModifierKeys mods;
        float perPixel;
    };
    const Fine fine[] = {
        { "moved away", 70.0f, juce::ModifierKeys::leftButtonModifier, lu / 6.0f },
        { "ctrl", 0.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
          0.005f },
    };

    for (const auto& mode : fine)
    {
        SCOPED_TRACE (mode.name);
        const float before = p.adjustmentGainParameter->get();
        const auto from = thumb();
        fader.mouseDown (SyntheticMouse::event (fader, from, from, mode.mods));
        const auto away = from + juce::Point<float> (mode.sideways, 0.0f);
        // Moves sideways first, at the height of the press, so that the fine mode is in force
        // before any vertical distance counts. Only the 12 pixels of the next event change the
        // gain: with Ctrl that is 12 x 0.005 = 0.06 LU.
        fader.mouseDrag (SyntheticMouse::event (fader, away, from, mode.mods));
        fader.mouseDrag (SyntheticMouse::event (fader, away - juce::Point<float> (0.0f, 12.0f), from, mode.mods));
        release (fader, away - juce::Point<float> (0.0f, 12.0f), from);
        EXPECT_NEAR (p.adjustmentGainParameter->get() - before, 12.0f * mode.perPixel, 0.011f);
    }

    // A double click returns to 0 dB, again as one gesture; so does a value typed into the box.
    host.clear();
    fader.mouseDoubleClick (SyntheticMouse::event (fader, thumb(), thumb()));
    deliverValueChanges();
    EXPECT_FLOAT_EQ (p.adjustmentGainParameter->get(), 0.0f);
    EXPECT_EQ (host.beginsOf (p.adjustmentGainParameter), 1);

    // A synchronous notification runs the listeners before setValue() returns, so the parameter
    // can be checked without a delivery. The second begin adds to the one from the double click.
    fader.setValue (-4.5, juce::sendNotificationSync);
    EXPECT_NEAR (p.adjustmentGainParameter->get(), -4.5f, 1.0e-4f);
    EXPECT_EQ (host.beginsOf (p.adjustmentGainParameter), 2);
    EXPECT_TRUE (host.balanced());
}

TEST_F (EditorInteraction, WhileTheFaderMovesGraphsAndTableAreRefreshedAtMostOnceIn50Ms)
{
    auto& c = *content;
    auto& p = *processor;
    auto& fader = c.getAdjustmentComponent().gainSlider;
    auto& table = c.getListViewer().getTable();
    // The rows the table last read: its content grows only when it is refreshed.
    const auto rowsShown = [&table]
    { return table.getViewport()->getViewedComponent()->getHeight() / table.getRowHeight(); };
    // The entries the processor holds now, as opposed to the rows the table last read. As long as
    // the two differ, the table has not been refreshed.
    const auto historyRows = [&p] { return static_cast<int> (p.getLoudnessHistoryData().getNumEntries()); };
    HostEars host (p);

    const auto start = thumb();
    // Pressed and moved by hand instead of with pressAndDrag(), because audio has to be processed
    // between single moves to make the history grow.
    fader.mouseDown (SyntheticMouse::event (fader, start, start));
    int moves = 0;
    const auto moveTo = [&] (float dy)
    {
        fader.mouseDrag (SyntheticMouse::event (fader, start - juce::Point<float> (0.0f, dy), start));
        ++moves;
    };

    runSine (p, 0.3, -20.0);
    moveTo (1.0f);
    // The first move refreshes straight away, so table and history agree here. It also opens the
    // 50 ms window in which further moves must not refresh.
    const int firstRead = historyRows();
    EXPECT_EQ (rowsShown(), firstRead);

    // Within the 50 ms window the parameter follows every move, the displays do not re-read.
    for (int i = 2; i <= 6; ++i)
    {
        // Each pass adds 0.2 s of history first, so a table that was read again would show more
        // rows than firstRead. The window ends by a timer, and the test itself runs the message
        // loop only further down.
        runSine (p, 0.2, -20.0);
        moveTo (static_cast<float> (i));
        EXPECT_EQ (rowsShown(), firstRead);
        EXPECT_NEAR (p.adjustmentGainParameter->get(), fader.getValue(), 1.0e-4);
    }

    EXPECT_EQ (host.changesOf (p.adjustmentGainParameter), moves);

    // After the window the next move refreshes at once. JUCE calls timers in the order they fall
    // due, so once a 50 ms timer started now has run, the editor's earlier one has ended the window.
    auto windowOver = std::make_shared<bool> (false);
    // The flag is shared with the callback, so it still exists if the wait below fails and the
    // test returns before the timer fires.
    juce::Timer::callAfterDelay (50, [windowOver] { *windowOver = true; });
    ASSERT_TRUE (MessageLoop::pumpUntil ([&windowOver] { return *windowOver; }));
    runSine (p, 0.2, -20.0);
    moveTo (7.0f);
    EXPECT_EQ (rowsShown(), historyRows());
    EXPECT_GT (historyRows(), firstRead);

    release (fader, start - juce::Point<float> (0.0f, 7.0f), start);
    EXPECT_EQ (host.beginsOf (p.adjustmentGainParameter), 1);
    EXPECT_EQ (host.endsOf (p.adjustmentGainParameter), 1);
}

TEST_F (EditorInteraction, TheTargetFieldsDragIsOneGesture)
{
    auto& c = *content;
    auto& p = *processor;
    auto& field = c.getAdjustmentComponent().adjustmentTargetSlider;
    setPlainValue (*p.adjustmentTargetParameter, -16.0f);
    c.timerCallback();
    deliverValueChanges();
    HostEars host (p);

    // Press, let the press arrive, drag 8 pixels up in steps, release.
    const juce::Point<float> at (10.0f, 5.0f);
    field.mouseDown (SyntheticMouse::event (field, at, at));
    // The field reports its press asynchronously. Delivering it here opens the gesture before the
    // first move, as happens when a user drags at normal speed.
    deliverValueChanges();

    for (float dy = 1.0f; dy <= 8.0f; dy += 1.0f)
    {
        field.mouseDrag (SyntheticMouse::event (field, at - juce::Point<float> (0.0f, dy), at));
        deliverValueChanges();
    }

    EXPECT_EQ (host.beginsOf (p.adjustmentTargetParameter), 1);
    EXPECT_EQ (host.endsOf (p.adjustmentTargetParameter), 0);
    field.mouseUp (SyntheticMouse::event (field, at - juce::Point<float> (0.0f, 8.0f), at));
    deliverValueChanges();
    // Four pixels make one step of 0.1: 8 pixels up take -16.0 to -15.8, and the 4 pixels of the
    // second drag take that to -15.7.
    EXPECT_NEAR (p.adjustmentTargetParameter->get(), -15.8f, 1.0e-4f);
    EXPECT_EQ (host.beginsOf (p.adjustmentTargetParameter), 1);
    EXPECT_EQ (host.endsOf (p.adjustmentTargetParameter), 1);

    // Press, drag and release before the message loop runs: the press's notice is overtaken by
    // the release, and the change still comes in one whole gesture.
    host.clear();
    field.mouseDown (SyntheticMouse::event (field, at, at));
    field.mouseDrag (SyntheticMouse::event (field, at - juce::Point<float> (0.0f, 4.0f), at));
    field.mouseUp (SyntheticMouse::event (field, at - juce::Point<float> (0.0f, 4.0f), at));
    deliverValueChanges();
    EXPECT_NEAR (p.adjustmentTargetParameter->get(), -15.7f, 1.0e-4f);
    EXPECT_EQ (host.beginsOf (p.adjustmentTargetParameter), 1);
    EXPECT_TRUE (host.balanced());
}

TEST_F (EditorInteraction, ClosingTheEditorInTheMiddleOfADragEndsItsGesture)
{
    auto& p = *processor;
    HostEars host (p);

    auto& fader = content->getAdjustmentComponent().gainSlider;
    const auto start = thumb();
    pressAndDrag (fader, start, start - juce::Point<float> (0.0f, 5.0f));

    // Holds a second control at the same time, so two gestures are open when the editor goes. The
    // press is delivered before the move because the field opens its gesture from that notice.
    auto& field = content->getAdjustmentComponent().adjustmentTargetSlider;
    const juce::Point<float> at (10.0f, 5.0f);
    field.mouseDown (SyntheticMouse::event (field, at, at));
    deliverValueChanges();
    field.mouseDrag (SyntheticMouse::event (field, at - juce::Point<float> (0.0f, 8.0f), at));
    deliverValueChanges();

    ASSERT_EQ (host.beginsOf (p.adjustmentGainParameter), 1);
    ASSERT_EQ (host.beginsOf (p.adjustmentTargetParameter), 1);
    ASSERT_FALSE (host.balanced());

    // Neither control gets a release. The editor's destruction has to end both gestures, or the
    // host would be left believing that the user still holds the parameters.
    content.reset();
    EXPECT_TRUE (host.balanced());
    EXPECT_EQ (host.endsOf (p.adjustmentGainParameter), 1);
    EXPECT_EQ (host.endsOf (p.adjustmentTargetParameter), 1);

    // A new editor starts without a gesture, a change or a display refresh of its own.
    host.clear();
    content = open (p);
    deliverValueChanges();
    content->timerCallback();
    deliverValueChanges();
    EXPECT_EQ (HostEars::total (host.begins), 0);
    EXPECT_EQ (HostEars::total (host.changes), 0);
    EXPECT_EQ (host.displayUpdates, 0);
}

TEST_F (EditorInteraction, ATimeRangeThatIsNoZoomStepStaysStoredUntilTheUserZooms)
{
    // A host state or preset may hold any range; opening the editor must not change the project.
    auto& p = *processor;
    content.reset();
    p.loudnessHistoryTimeRange = 37;
    // Attached after the old editor has gone and the range is set, so that everything counted
    // comes from opening the new one.
    HostEars host (p);
    content = open (p);
    deliverValueChanges();
    content->timerCallback();
    deliverValueChanges();

    EXPECT_EQ (HostEars::total (host.changes), 0);
    EXPECT_EQ (host.displayUpdates, 0);
    EXPECT_EQ (p.loudnessHistoryTimeRange, 37);

    // Shown as the nearest step, 40 s; one zoom step in (40 px down) from there is 30 s.
    auto& group = content->getHistoryGroup();
    const juce::Point<float> from (200.0f, 60.0f);
    pressAndDrag (group, from, from + juce::Point<float> (0.0f, 40.0f));
    release (group, from + juce::Point<float> (0.0f, 40.0f), from);
    deliverValueChanges();
    content->timerCallback();
    // The step is taken from the 40 s on show and not from the stored 37. This is the first time
    // that the editor writes the range, and it does so because the user asked for it.
    EXPECT_EQ (p.loudnessHistoryTimeRange, 30);
}

TEST_F (EditorInteraction, WhatTheEditorCopiesFromTheProcessorIsNeverSentBack)
{
    auto& c = *content;
    auto& p = *processor;
    auto& s = c.getSettings();
    HostEars host (p);

    // The host (automation, another member of the sync group) and a loaded preset change things.
    setPlainValue (*p.pauseParameter, 1.0f);
    // Flipped from whatever it is, so that the editor really has something to copy.
    setPlainValue (*p.enableAdjustmentParameter, p.enableAdjustmentParameter->get() ? 0.0f : 1.0f);
    setPlainValue (*p.adjustmentGainParameter, 3.5f);
    setPlainValue (*p.syncGroupParameter, 0.0f);
    setPlainValue (*p.adjustmentTargetParameter, -23.0f);
    // True peak chosen by the host: the processor's tick has not yet moved the target into the
    // true-peak range when the editor copies the type.
    setPlainValue (*p.adjustmentTypeParameter, 3.0f);
    p.loudnessBarWidth = -44;
    p.measureTruePeak = false;
    p.pauseColour = "ff0a0b0c";
    p.interfaceSizeInPercent = 125.0f;
    p.showListViewer = true;
    p.oversamplingExponent = 0;
    p.timeCaptionMode = 1;
    p.offlineResultShown = true;
    // The values set above may have reached the listener already. From here only what the editor
    // sends is counted.
    host.clear();

    // Several rounds, because an echo takes more than one: a tick copies a value, the delivery
    // notifies its listeners, and what these write back could set off the next tick.
    for (int tick = 0; tick < 3; ++tick)
    {
        c.timerCallback();
        deliverValueChanges();
    }

    // The editor shows all of it ...
    EXPECT_TRUE (c.getPauseButton().getToggleState());
    EXPECT_FLOAT_EQ (static_cast<float> (c.getAdjustmentComponent().gainSlider.getValue()), 3.5f);
    EXPECT_EQ (static_cast<int> (s.syncGroup.getValue()), -1);
    // The field already has the true-peak range, where -23.0 does not fit, while the parameter
    // must still hold -23.0. A field that sent its own clamped value would change the host's
    // project to -5.0.
    EXPECT_EQ (c.getAdjustmentComponent().adjustmentTargetSlider.getMinimum(), -5.0);
    EXPECT_EQ (c.getShortTermBar().getWidth(), 44);
    EXPECT_FALSE (c.getPsrBar().isVisible());
    EXPECT_EQ (c.getPauseButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff0a0b0c));
    EXPECT_TRUE (c.getListViewer().isVisible());

    // ... and sends nothing back: no parameter change, no gesture, no display refresh.
    EXPECT_EQ (HostEars::total (host.changes), 0);
    EXPECT_EQ (HostEars::total (host.begins), 0);
    EXPECT_EQ (host.displayUpdates, 0);
    EXPECT_FLOAT_EQ (p.adjustmentTargetParameter->get(), -23.0f);
    EXPECT_TRUE (p.offlineResultShown.load());
    EXPECT_EQ (p.oversamplingExponent, 0);

    // The processor's own tick then gives the true-peak type its target; the editor follows.
    p.timerCallback();
    // Comes after the processor's tick, which has just replaced the target; the other way round
    // the editor would still copy -23.0.
    c.timerCallback();
    deliverValueChanges();
    EXPECT_FLOAT_EQ (p.adjustmentTargetParameter->get(), static_cast<float> (p.truePeakTolerance));
    EXPECT_DOUBLE_EQ (
        static_cast<double> (c.getAdjustmentComponent().adjustmentTargetSlider.getValueObject().getValue()),
        static_cast<double> (p.adjustmentTargetParameter->get()));
    // Stops the slide that showing the table began, without moving it to its end, so that no
    // animation is still running when the fixture destroys the editor.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&c.getListViewer(), false);
}

//==============================================================================
TEST (EditorSyncGroup, AdjustUndoAndRedoClickedInOneEditorMoveBothMembers)
{
    constexpr int group = 31;
    // The table is shared by the whole process, so a member left over from elsewhere would join in
    // the exchange and upset the count of 2 below.
    ASSERT_EQ (SyncGroupTable::getInstance().getNumberOfMembers (group), 0);
    PresetTest::ScopedTemporaryHome home;

    auto a = makeProcessor (twoChannels), b = makeProcessor (twoChannels);

    for (auto* p : { a.get(), b.get() })
    {
        p->prepareToPlay (48000.0, 512);
        p->timerCallback();
        p->stopTimer();
        setPlainValue (*p->adjustmentTargetParameter, -16.0f);
    }

    // Only A has an editor. Whatever happens to B's gain after the clicks must have travelled
    // through the sync group.
    auto editor = std::make_unique<GuiContainer> (*a);
    editor->stopTimer();
    editor->setSize (1075, 455);
    deliverValueChanges();

    // A joins through its editor, B through its host.
    editor->getSettings().syncGroup = group;
    deliverValueChanges();
    setPlainValue (*b->syncGroupParameter, static_cast<float> (group));

    // Each processor tick also runs the sync exchange that its Synchroniser timer would run.
    const auto tickAll = [&] (int times)
    {
        // Both processors tick in every round, so something A sends can reach B and be answered
        // within a few of them. The editor ticks once at the end and then shows the final state,
        // including whether undo and redo are enabled.
        for (int i = 0; i < times; ++i)
            for (auto* p : { a.get(), b.get() })
            {
                p->timerCallback();
                // The exchange runs only if the synchroniser has started its timer, so the test
                // does not drive it in a state where it would be idle.
                if (p->synchroniser.isTimerRunning())
                    p->synchroniser.timerCallback();
            }
        editor->timerCallback();
    };

    // One tick more than the warm-up, after which both must be in the group. Clicking earlier
    // could find B not yet taking part.
    tickAll (Synchroniser::warmUpTickCount + 1);
    ASSERT_EQ (SyncGroupTable::getInstance().getNumberOfMembers (group), 2);

    runSine (*a, 4.0, -30.0);
    runSine (*b, 4.0, -26.0);
    // Kept for both members, since undo has to give each its own former gain back.
    const float gainA = a->adjustmentGainParameter->get(), gainB = b->adjustmentGainParameter->get();

    click (editor->getAdjustmentComponent().adjustToButton);
    tickAll (3);
    const float adjustedA = a->adjustmentGainParameter->get(), adjustedB = b->adjustmentGainParameter->get();
    // Each member adjusts from its own loudness: A goes from -30 to -16, which is +14, and B from
    // -26, which is +10. If A's gain were merely copied, B would be 4 dB out.
    EXPECT_NEAR (adjustedA, -16.0f + 30.0f, 0.3f);
    EXPECT_NEAR (adjustedB, -16.0f + 26.0f, 0.3f);

    auto& undo = editor->getAdjustmentComponent().undoButton;
    auto& redo = editor->getAdjustmentComponent().redoButton;
    ASSERT_TRUE (undo.isEnabled());
    click (undo);
    tickAll (3);
    EXPECT_FLOAT_EQ (a->adjustmentGainParameter->get(), gainA);
    EXPECT_FLOAT_EQ (b->adjustmentGainParameter->get(), gainB);
    EXPECT_FLOAT_EQ (static_cast<float> (editor->getAdjustmentComponent().gainSlider.getValue()), gainA);

    ASSERT_TRUE (redo.isEnabled());
    click (redo);
    tickAll (3);
    EXPECT_FLOAT_EQ (a->adjustmentGainParameter->get(), adjustedA);
    EXPECT_FLOAT_EQ (b->adjustmentGainParameter->get(), adjustedB);
    EXPECT_FALSE (redo.isEnabled());

    editor.reset();
    a.reset();
    b.reset();
}

TEST_F (EditorInteraction, AClickOnTheFaderAfterAnUndoKeepsTheStepToRedo)
{
    auto& c = *content;
    auto& p = *processor;
    auto& fader = c.getAdjustmentComponent().gainSlider;

    // Two steps up.
    for (int step = 0; step < 2; ++step)
    {
        // The first drag has moved the thumb, so the second one starts from its new place.
        const auto start = thumb();
        pressAndDrag (fader, start, start - juce::Point<float> (0.0f, 10.0f));
        release (fader, start - juce::Point<float> (0.0f, 10.0f), start);
        deliverValueChanges();
    }

    const float raised = p.adjustmentGainParameter->get();
    ASSERT_GT (raised, 1.0f);
    // An undo moves back within the history without dropping the undone step, so this size is
    // still the right one afterwards.
    const auto steps = p.synchroniser.getGainHistory().size();

    click (c.getAdjustmentComponent().undoButton);
    // Brings the fader to the undone gain. Otherwise it would still show the raised value when it
    // is clicked.
    c.timerCallback();
    ASSERT_TRUE (p.synchroniser.canRedoGainChange());
    ASSERT_LT (p.adjustmentGainParameter->get(), raised);

    // A press and release without a move leaves the value alone and must add no history entry. A
    // new entry after an undo would take the place of the step that can still be redone.
    click (fader);
    deliverValueChanges();
    EXPECT_EQ (p.synchroniser.getGainHistory().size(), steps);
    EXPECT_TRUE (p.synchroniser.canRedoGainChange());

    c.timerCallback();
    click (c.getAdjustmentComponent().redoButton);
    EXPECT_FLOAT_EQ (p.adjustmentGainParameter->get(), raised);
}

TEST_F (EditorInteraction, TheReadoutShowsOnlyWhereTheGraphsAreNotCoveredByTheDrawer)
{
    auto& c = *content;
    auto& panel = c.getSettingsPanel();
    auto& readout = c.getHistoryGroup().getMousePositionInfo();
    ASSERT_FALSE (panel.isFloating());
    ASSERT_TRUE (readout.isVisible());

    // Collapsed: the drawer's tab lies over the graphs at the left edge.
    const auto tab = c.getLocalArea (&panel.getShowOrHideButton(), panel.getShowOrHideButton().getLocalBounds())
                         .getIntersection (c.getLocalBounds());
    const auto graphs = c.getLocalArea (&readout, readout.getLocalBounds());
    // Makes sure that the tab does lie over the graphs. If it did not, finding no pixels there
    // would prove nothing.
    ASSERT_TRUE (graphs.contains (tab.getCentre())) << tab.toString() << " " << graphs.toString();
    EXPECT_EQ (readoutPixels (tab.getCentre()), 0);
    EXPECT_GT (readoutPixels (tab.getCentre().translated (0, 60)), 0); // below the tab: the graphs

    panel.setExpanded (true);
    ASSERT_TRUE (waitForTheSlide());
    // Its content; the strip right of it, below the tab, lets the graphs show through.
    const auto drawer = panel.getBounds().withWidth (panel.getCollapsibleWidth()).getIntersection (c.getLocalBounds());
    // Well below the tab, at a height where the open drawer and the graphs lie side by side. The
    // assertion after it makes sure that a point 40 pixels right of the drawer is still over the
    // graphs.
    const int y = c.getHistoryGroup().getY() + 150;
    ASSERT_LT (drawer.getRight() + 40, c.getHistoryGroup().getRight());

    // Near both edges and in the middle, so that a read-out hidden over only part of the drawer
    // would be noticed.
    for (const int x : { drawer.getX() + 10, drawer.getCentreX(), drawer.getRight() - 5 })
        EXPECT_EQ (readoutPixels ({ x, y }), 0) << "over the drawer at x " << x;

    EXPECT_GT (readoutPixels ({ drawer.getRight() + 40, y }), 0) << "over the graphs beside it";

    panel.setExpanded (false);
    ASSERT_TRUE (waitForTheSlide());
    // The same point that gave no pixels while the drawer was open, so it was the drawer and not
    // the place that hid the read-out.
    EXPECT_GT (readoutPixels ({ drawer.getCentreX(), y }), 0) << "where the drawer was";
}

TEST_F (EditorInteraction, TheReadoutBoxOpensWhereItShowsWholeBesideTheOpenDrawer)
{
    auto& c = *content;
    auto& panel = c.getSettingsPanel();
    auto& readout = c.getHistoryGroup().getMousePositionInfo();
    ASSERT_FALSE (panel.isFloating());

    panel.setExpanded (true);
    ASSERT_TRUE (waitForTheSlide());
    const auto drawer = panel.getBounds().withWidth (panel.getCollapsibleWidth()).getIntersection (c.getLocalBounds());
    const auto graphs = c.getLocalArea (&readout, readout.getLocalBounds());

    // Puts the pointer 1, 9 and 41 pixels right of the drawer's edge, from almost touching it to
    // clear of it.
    for (const int right : { 0, 8, 40 })
    {
        // The pointer just right of the drawer's edge, half way down the graphs.
        const juce::Point<int> pointer (drawer.getRight() + 1 + right, graphs.getCentreY());
        SCOPED_TRACE ("pointer at " + pointer.toString() + ", drawer " + drawer.toString() + ", graphs "
                      + graphs.toString());
        // Has to come before getBoxArea(), which otherwise returns the place found for the
        // previous pointer position.
        const auto image = paintedReadout (pointer);

        const auto box = readout.getBoxArea();
        ASSERT_FALSE (box.isEmpty());
        EXPECT_TRUE (readout.getLocalBounds().contains (box)) << box.toString();
        // The box is in the read-out's coordinates and the drawer in the content's, so one is
        // converted before the two are compared.
        EXPECT_FALSE (c.getLocalArea (&readout, box).intersects (drawer)) << box.toString();

        // Every pixel of it shows: nothing lies over any part of it.
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (! readout.isVisibleAt ({ x, y }))
                    FAIL() << "covered at " << x << ", " << y << " of " << box.toString();

        // The area alone could be right with nothing drawn in it. A visible pixel in its middle
        // shows that the box was painted there.
        EXPECT_GT (image.getPixelAt (box.getCentreX(), box.getCentreY()).getAlpha(), 0);
    }

    // Closed again: the box is back in its corner.
    panel.setExpanded (false);
    ASSERT_TRUE (waitForTheSlide());
    paintedReadout (drawer.getCentre()); // the box is placed as it is drawn
    // With the drawer closed the box sits at the bottom right again, 10 pixels from both edges of
    // the read-out.
    EXPECT_EQ (readout.getBoxArea().getRight(), readout.getWidth() - 10);
    EXPECT_EQ (readout.getBoxArea().getBottom(), readout.getHeight() - 10);
}
