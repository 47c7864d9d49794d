#include "editor/AdjustmentComponent.h"
#include "editor/GuiContainerLayout.h"
#include "tests/editor/Vst2EditorHost.h"
#include "tests/editor/XvfbDisplay.h"
#include "tests/processor/Vst2PluginPaths.h"
#include "tests/processor/Vst2TestHost.h"

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

using namespace Vst2;
using namespace Vst2EditorHost;
using namespace std::chrono_literals;

// A user at the plug-in's editor, as the host sees it: the pointer clicks and drags in the real
// X window (synthetic input on a private Xvfb), the host idles the editor, and every change the
// editor makes must reach the host's callback as audioMasterAutomate inside audioMasterBeginEdit
// and audioMasterEndEdit. The other way, a parameter the host sets shows in the editor with its
// next refresh. The plug-in carries its own JUCE, so its controls are found where the editor's
// layout puts them, computed by the same layout code in this process.

namespace
{
// Host parameter indices of the inputs used here.
constexpr int resetIndex = 0;
constexpr int pauseIndex = 1;
constexpr int gainIndex = 6;

/** The "adjustmentGain" parameter's range, in LU. */
constexpr float gainMinimum = -60.0f;
constexpr float gainMaximum = 60.0f;

float gainFromNormalised (float normalised)
{
    return gainMinimum + normalised * (gainMaximum - gainMinimum);
}

float normalisedFromGain (float gain)
{
    return (gain - gainMinimum) / (gainMaximum - gainMinimum);
}

/** What the host saw of one parameter's changes: gestures, and the values told inside and
    outside them. */
struct Gestures
{
    int completed = 0;
    /** Begin and end with no value between: hosts may still record an undo step for them. */
    int empty = 0;
    bool open = false;
    int nestedBegins = 0;
    int unmatchedEnds = 0;
    int valuesOutside = 0;
    int callsFromOtherThreads = 0;
    std::vector<float> values;
};

Gestures gesturesOf (const std::vector<Vst2TestHost::Call>& calls, int index)
{
    Gestures g;
    int valuesInThisGesture = 0;

    for (const auto& call : calls)
    {
        if (call.index != index
            || (call.opcode != audioMasterAutomate && call.opcode != audioMasterBeginEdit
                && call.opcode != audioMasterEndEdit))
            continue;

        // The editor lives on the host's thread, which is this one.
        if (call.thread != std::this_thread::get_id())
            ++g.callsFromOtherThreads;

        if (call.opcode == audioMasterBeginEdit)
        {
            g.nestedBegins += g.open ? 1 : 0;
            g.open = true;
            valuesInThisGesture = 0;
        }
        else if (call.opcode == audioMasterEndEdit)
        {
            if (! g.open)
            {
                ++g.unmatchedEnds;
                continue;
            }

            g.open = false;
            ++g.completed;
            g.empty += valuesInThisGesture == 0 ? 1 : 0;
        }
        else
        {
            g.values.push_back (call.opt);
            ++valuesInThisGesture;
            g.valuesOutside += g.open ? 0 : 1;
        }
    }

    return g;
}

/** Every value inside a gesture, every gesture closed and holding a value. */
void expectWellFormed (const Gestures& g)
{
    EXPECT_EQ (g.valuesOutside, 0);
    EXPECT_FALSE (g.open);
    EXPECT_EQ (g.nestedBegins, 0);
    EXPECT_EQ (g.unmatchedEnds, 0);
    EXPECT_EQ (g.empty, 0);
    EXPECT_EQ (g.callsFromOtherThreads, 0);
}

/** Whether any of the three calls reached the host for the parameter. */
bool hostToldAbout (const std::vector<Vst2TestHost::Call>& calls, int index)
{
    for (const auto& call : calls)
        if (call.index == index
            && (call.opcode == audioMasterAutomate || call.opcode == audioMasterBeginEdit
                || call.opcode == audioMasterEndEdit))
            return true;

    return false;
}
} // namespace

class Vst2EditorInput : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (const auto problem = openPrivateDisplayForInput (display); ! problem.empty())
            GTEST_SKIP() << problem;

        ASSERT_TRUE (display->canFakeInput()) << "Xvfb without the XTEST extension";

        host = std::make_unique<Vst2TestHost> (ORVELON_PLUGIN_2CH);
        ASSERT_TRUE (host->isLoaded()) << host->getError();
        startPlugin (*host);

        editor = std::make_unique<EditorWindow> (*host, *display);
        ASSERT_TRUE (editor->opened);
        ASSERT_GT (editor->width, 0);

        GuiContainerLayout::Input input;
        input.numberOfChannels = 2;
        layout = GuiContainerLayout::compute (input);
        scale = static_cast<float> (editor->width) / static_cast<float> (input.width);

        // The gain fader's place inside the section comes from the section's own layout code (the
        // sync-group box is shown by default).
        juce::Value showSyncGroupBox (true), resetAndPauseInside (false);
        AdjustmentComponent section (showSyncGroupBox, resetAndPauseInside);
        section.setBounds (layout.adjustmentSection);
        fader = section.gainSlider.getBounds() + layout.adjustmentSection.getPosition();
        faderZeroY = fader.getY() + static_cast<int> (section.gainSlider.getPositionOfValue (0.0));
        faderTravel = section.gainSlider.getSliderRegionSize();

        // The pointer rests on the empty strip at the bottom, where it changes nothing.
        parkPointer();
        ASSERT_TRUE (waitUntilSteady()) << "the editor did not settle";
    }

    void TearDown() override { closePlugin(); }

    void pointerTo (juce::Point<int> contentPoint)
    {
        const auto p = toWindow (contentPoint);
        display->movePointerTo (editor->getWindow(), p.x, p.y);
        editor->idleFor (30ms);
    }

    void parkPointer() { pointerTo ({ 600, layout.adjustmentSection.getBottom() + 15 }); }

    void click (juce::Point<int> contentPoint)
    {
        pointerTo (contentPoint);
        display->setLeftButton (true);
        editor->idleFor (30ms);
        display->setLeftButton (false);
        editor->idleFor (30ms);
    }

    /** Idles until the pause button and the fader look the same in two captures 150 ms apart. */
    bool waitUntilSteady()
    {
        auto last = editor->capture();

        return editor->idleUntil (
            [&]
            {
                editor->idleFor (150ms);
                const auto now = editor->capture();
                const bool steady = differingPixels (last, now, toWindow (layout.pauseButton)) == 0
                                    && differingPixels (last, now, toWindow (fader)) == 0
                                    && now.getPixelAt (5, editor->height - 15) != juce::Colour (0xffffffff);
                last = now;
                return steady;
            },
            10s);
    }

    std::vector<Vst2TestHost::Call> callsSince (size_t mark) const { return host->getCallsSince (mark); }

    /** The parameter's gestures since the mark, once `count` of them have ended and a few more
        refreshes have passed (in which the editor must not send the values back). */
    Gestures settledGestures (size_t mark, int index, int count)
    {
        EXPECT_TRUE (editor->idleUntil (
            [&]
            {
                const auto g = gesturesOf (callsSince (mark), index);
                return g.completed >= count && ! g.open;
            },
            5s))
            << count << " gestures expected";
        editor->idleFor (300ms);
        return gesturesOf (callsSince (mark), index);
    }

    /** Clicks there and returns the parameter's gestures once `count` of them have settled. */
    Gestures clickAndWatch (juce::Point<int> contentPoint, int index, int count)
    {
        const auto mark = host->getNumCalls();
        click (contentPoint);
        parkPointer();
        return settledGestures (mark, index, count);
    }

    void saveScreenshot (const juce::Image& image, const char* name) const
    {
        writePng (image, screenshotFile (juce::String ("Orvelon-input-") + name + ".png"));
    }

    GuiContainerLayout::Result layout;
    juce::Rectangle<int> fader;
    int faderZeroY = 0;
    int faderTravel = 1;
};

TEST_F (Vst2EditorInput, ResetButtonAndNumbersPulseResetInsideGestures)
{
    // "reset" is a pulse: true, then false 125 ms later, each value in a gesture of its own.
    ASSERT_TRUE (layout.integratedBar.has_value() && layout.shortTermBar.has_value());
    const struct
    {
        const char* name;
        juce::Rectangle<int> control;
    } controls[] = {
        { "reset button", layout.resetButton },
        { "I number", layout.integratedBar->numeric },
        { "S number", layout.shortTermBar->numeric },
    };

    for (const auto& control : controls)
    {
        SCOPED_TRACE (control.name);
        const auto g = clickAndWatch (control.control.getCentre(), resetIndex, 2);
        expectWellFormed (g);
        EXPECT_EQ (g.completed, 2);
        EXPECT_EQ (g.values, (std::vector<float> { 1.0f, 0.0f }));
        EXPECT_EQ (host->getParameter (resetIndex), 0.0f);
    }
}

TEST_F (Vst2EditorInput, PauseButtonClicksAreOneGestureEachAndTheButtonShowsTheState)
{
    const auto pauseArea = toWindow (layout.pauseButton);
    const auto before = editor->capture();

    for (const float expected : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (expected);
        const auto g = clickAndWatch (layout.pauseButton.getCentre(), pauseIndex, 1);
        expectWellFormed (g);
        EXPECT_EQ (g.completed, 1);
        EXPECT_EQ (g.values, std::vector<float> { expected });
        EXPECT_EQ (host->getParameter (pauseIndex), expected);

        // On, the button looks pressed; off again, it looks as it did before the first click.
        const bool shown = editor->idleUntil (
            [&]
            {
                const int changed = differingPixels (before, editor->capture(), pauseArea);
                return expected > 0.5f ? changed > 100 : changed == 0;
            },
            5s);

        if (! shown)
            saveScreenshot (editor->capture(), expected > 0.5f ? "pause-on" : "pause-off");

        EXPECT_TRUE (shown);
    }
}

TEST_F (Vst2EditorInput, DraggingTheFaderIsOneGestureAroundEveryValue)
{
    const auto mark = host->getNumCalls();
    const juce::Point<int> start (fader.getCentreX(), faderZeroY);
    constexpr int steps = 12;
    constexpr int stepPixels = 5;

    pointerTo (start);
    display->setLeftButton (true);
    editor->idleFor (30ms);

    for (int step = 1; step <= steps; ++step)
        pointerTo (start.translated (0, -step * stepPixels));

    display->setLeftButton (false);
    parkPointer();

    const auto g = settledGestures (mark, gainIndex, 1);
    expectWellFormed (g);
    EXPECT_EQ (g.completed, 1);

    // The parameter followed the pointer up, step by step, within the one gesture.
    ASSERT_GE (g.values.size(), static_cast<size_t> (steps / 2));

    for (size_t i = 1; i < g.values.size(); ++i)
        EXPECT_GT (g.values[i], g.values[i - 1]) << "value " << i;

    // Full range over the thumb's travel, one to one while the pointer stays in line.
    const float expectedGain =
        (gainMaximum - gainMinimum) * static_cast<float> (steps * stepPixels) / static_cast<float> (faderTravel);
    EXPECT_NEAR (gainFromNormalised (host->getParameter (gainIndex)), expectedGain, 1.0f);
    EXPECT_EQ (g.values.back(), host->getParameter (gainIndex));
}

TEST_F (Vst2EditorInput, HostChangesShowWithTheNextRefreshAndAreNotSentBack)
{
    // The editor's message loop runs only in the host's idle calls, and one refresh paints all it
    // changed at once. The fader moves with the refresh that first sees the new gain; the pause
    // button, set by the host at the same moment, must change in that same picture, not a tick
    // later. Wall-clock time is only printed: a loaded machine may delay every tick.
    const auto pauseArea = toWindow (layout.pauseButton);
    const auto faderArea = toWindow (fader);
    const auto before = editor->capture();
    const auto mark = host->getNumCalls();

    host->setParameter (pauseIndex, 1.0f);
    host->setParameter (gainIndex, normalisedFromGain (12.0f));
    const auto changed = std::chrono::steady_clock::now();

    int frame = 0, pauseFrame = -1, faderFrame = -1;
    juce::Image last;

    editor->idleUntil (
        [&]
        {
            last = editor->capture();

            if (pauseFrame < 0 && differingPixels (before, last, pauseArea) > 100)
                pauseFrame = frame;
            if (faderFrame < 0 && differingPixels (before, last, faderArea) > 20)
                faderFrame = frame;

            ++frame;
            return pauseFrame >= 0 && faderFrame >= 0;
        },
        5s);

    const auto latency =
        std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - changed);
    std::cout << "[          ] host change shown after " << latency.count() << " ms, " << frame << " pictures\n";

    if (pauseFrame < 0 || faderFrame < 0 || pauseFrame != faderFrame)
        saveScreenshot (last, "host-change");

    EXPECT_GE (pauseFrame, 0) << "the pause button never showed the host's change";
    EXPECT_GE (faderFrame, 0) << "the fader never showed the host's change";
    EXPECT_EQ (pauseFrame, faderFrame);

    // Back off: the button returns to its look; the mirror echoes nothing to the host.
    host->setParameter (pauseIndex, 0.0f);
    EXPECT_TRUE (editor->idleUntil ([&] { return differingPixels (before, editor->capture(), pauseArea) == 0; }, 5s));
    editor->idleFor (300ms);

    const auto calls = callsSince (mark);
    EXPECT_FALSE (hostToldAbout (calls, pauseIndex));
    EXPECT_FALSE (hostToldAbout (calls, gainIndex));
    EXPECT_EQ (host->getParameter (pauseIndex), 0.0f);
    EXPECT_NEAR (gainFromNormalised (host->getParameter (gainIndex)), 12.0f, 0.01f);
}

TEST_F (Vst2EditorInput, ADoubleClickOnTheFaderReturnsItToZeroInsideAGesture)
{
    const auto faderArea = toWindow (fader);
    const auto atZero = editor->capture();
    host->setParameter (gainIndex, normalisedFromGain (12.0f));
    ASSERT_TRUE (editor->idleUntil ([&] { return differingPixels (atZero, editor->capture(), faderArea) > 20; }, 5s));

    const auto mark = host->getNumCalls();
    const auto backAtZero = [&]
    {
        const auto g = gesturesOf (callsSince (mark), gainIndex);
        return ! g.values.empty() && g.values.back() == normalisedFromGain (0.0f) && ! g.open;
    };

    // A loaded machine may stretch the two clicks beyond the double-click time; then try again.
    bool atZeroAgain = false;

    for (int attempt = 0; attempt < 3 && ! atZeroAgain; ++attempt)
    {
        pointerTo ({ fader.getCentreX(), faderZeroY });

        for (const bool down : { true, false, true, false })
        {
            display->setLeftButton (down);
            editor->idleFor (20ms);
        }

        parkPointer();
        atZeroAgain = editor->idleUntil (backAtZero, 2s);
    }

    EXPECT_TRUE (atZeroAgain);
    editor->idleFor (300ms);

    // The first click of the two holds no change; that gesture may stay empty.
    const auto g = gesturesOf (callsSince (mark), gainIndex);
    EXPECT_EQ (g.valuesOutside, 0);
    EXPECT_FALSE (g.open);
    EXPECT_EQ (g.nestedBegins, 0);
    EXPECT_EQ (g.unmatchedEnds, 0);
    EXPECT_EQ (g.values, std::vector<float> { normalisedFromGain (0.0f) });
    EXPECT_EQ (host->getParameter (gainIndex), normalisedFromGain (0.0f));
}

TEST_F (Vst2EditorInput, ClosingTheEditorInTheMiddleOfAFaderDragEndsTheGesture)
{
    const auto mark = host->getNumCalls();
    const juce::Point<int> start (fader.getCentreX(), faderZeroY);

    pointerTo (start);
    display->setLeftButton (true);
    editor->idleFor (30ms);

    for (int step = 1; step <= 4; ++step)
        pointerTo (start.translated (0, -5 * step));

    ASSERT_TRUE (editor->idleUntil ([&] { return ! gesturesOf (callsSince (mark), gainIndex).values.empty(); }, 5s));
    ASSERT_TRUE (gesturesOf (callsSince (mark), gainIndex).open);

    // The host closes the editor while the button is still down.
    editor.reset();
    display->setLeftButton (false);

    const auto g = gesturesOf (callsSince (mark), gainIndex);
    expectWellFormed (g);
    EXPECT_EQ (g.completed, 1);
    ASSERT_FALSE (g.values.empty());
    EXPECT_EQ (g.values.back(), host->getParameter (gainIndex));
}
