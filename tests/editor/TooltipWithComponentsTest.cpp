/*
 * Tests the help pop-ups at two levels. The timing rules are checked through Tooltip::decide
 * alone: a Ticker feeds it invented times and pointer states over a Scene of plain components, and
 * applies each decision to its own record of the open pop-up, which goes into the next tick. The
 * later tests use a real tooltip inside an editor component and open its pop-up by hand, so none
 * of them waits for a clock. The last one checks how help labels are measured.
 */
#include "editor/TooltipWithComponents.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Tooltip = TooltipWithComponents;

/** Two registered controls (one with a child and a grandchild) and their help labels. */
struct Scene
{
    // Only first and second have help. The child and grandchild hang below first, while elsewhere
    // stays outside the tree.
    Scene()
    {
        parent.addAndMakeVisible (first);
        parent.addAndMakeVisible (second);
        first.addAndMakeVisible (child);
        child.addAndMakeVisible (grandchild);
    }

    // Gives null for the child and grandchild as well, so the step from a child up to its control
    // has to be made by Tooltip::decide, not here.
    juce::Component* helpFor (juce::Component* c) const
    {
        if (c == &first)
            return &firstHelp;
        if (c == &second)
            return &secondHelp;
        return nullptr;
    }

    // The parent is declared before the components inside it, so it is destroyed after them and
    // they can still detach from it.
    juce::Component parent, first, second, child, grandchild, elsewhere;
    // Mutable because the const helpFor hands out non-const pointers to these labels.
    mutable juce::Label firstHelp, secondHelp;
};

/** Drives Tooltip::decide tick by tick, tracking whether a pop-up is open. */
struct Ticker
{
    explicit Ticker (const Scene& s) : scene (s) {}

    // Runs one timer tick at the given time. The position and counters come from the fields, which
    // a test changes between ticks to imitate a move, click or wheel turn.
    Tooltip::Decision tick (juce::uint32 now, juce::Component* under, bool overPopup = false)
    {
        Tooltip::Pointer pointer;
        pointer.componentUnderMouse = under;
        pointer.overPopup = overPopup;
        pointer.screenPosition = position;
        pointer.clickCount = clicks;
        pointer.wheelCount = wheels;

        // The state goes in again on each tick, so what decide remembers there carries over.
        // Whether a pop-up is open is passed separately, from the result of earlier ticks.
        const auto decision = Tooltip::decide (state, pointer, shown != nullptr, now,
                                               [this] (juce::Component* c) { return scene.helpFor (c); });

        // A show may arrive while another help is open and then simply replaces it. The action
        // none leaves the record as it is.
        if (decision.action == Tooltip::Action::show)
            shown = decision.help;
        else if (decision.action == Tooltip::Action::hide)
            shown = nullptr;

        return decision;
    }

    // Held by reference, so the scene has to outlive the ticker.
    const Scene& scene;
    Tooltip::TimerState state;
    juce::Component* shown = nullptr;
    juce::Point<float> position { 100.0f, 100.0f };
    // Running totals: tests only raise them, and a tick whose total differs from the one before
    // means that something was clicked or turned.
    int clicks = 0, wheels = 0;
};

constexpr juce::uint32 start = 100000;
} // namespace

TEST (TooltipWithComponents, PopupOpensAfterRestingLongerThanTheDelay)
{
    Scene scene;
    Ticker ticker (scene);

    ticker.tick (start, &scene.first);
    ticker.tick (start + 123, &scene.first);
    // Exactly 700 ms of rest is not yet enough; the pop-up opens at 701.
    ticker.tick (start + 700, &scene.first);
    EXPECT_EQ (ticker.shown, nullptr);
    ticker.tick (start + 701, &scene.first);
    EXPECT_EQ (ticker.shown, &scene.firstHelp);
}

TEST (TooltipWithComponents, MovesAndClicksRestartTheWait)
{
    // Each disturbance happens after the first tick and is noticed at start + 500, where the wait
    // begins again. At start + 1100 only 600 ms have passed since then, though 1100 since the
    // first tick, so nothing may open. At start + 1201 it is 701 ms.
    const struct
    {
        const char* name;
        std::function<void (Ticker&)> disturb;
    } cases[] = {
        { "fast move", [] (Ticker& t) { t.position += { 13.0f, 0.0f }; } },
        { "click", [] (Ticker& t) { ++t.clicks; } },
        { "wheel", [] (Ticker& t) { ++t.wheels; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Scene scene;
        Ticker ticker (scene);
        ticker.tick (start, &scene.first);
        c.disturb (ticker);
        ticker.tick (start + 500, &scene.first);
        ticker.tick (start + 1100, &scene.first);
        EXPECT_EQ (ticker.shown, nullptr);
        ticker.tick (start + 1201, &scene.first);
        EXPECT_EQ (ticker.shown, &scene.firstHelp);
    }

    // A slow drift (12 px a tick) is rest.
    Scene scene;
    Ticker ticker (scene);
    ticker.tick (start, &scene.first);
    ticker.position += { 12.0f, 0.0f };
    ticker.tick (start + 500, &scene.first);
    // Opening here proves that the drift did not restart the wait: it is 701 ms after the first
    // tick but only 201 after the move.
    ticker.tick (start + 701, &scene.first);
    EXPECT_EQ (ticker.shown, &scene.firstHelp);
}

TEST (TooltipWithComponents, OpenPopupClosesOnClickWheelOrLeavingAndFollowsToTheNextControl)
{
    // Each case starts with the pop-up of the first control open (opened at start + 800).
    const struct
    {
        const char* name;
        std::function<void (Ticker&, Scene&)> then;
    } cases[] = {
        { "click closes",
          [] (Ticker& ticker, Scene& scene)
          {
              ++ticker.clicks;
              EXPECT_EQ (ticker.tick (start + 900, &scene.first).action, Tooltip::Action::hide);
              // Within 500 ms of closing, resting on the same control does not reopen it...
              ticker.tick (start + 1300, &scene.first);
              EXPECT_EQ (ticker.shown, nullptr);
              // ... but afterwards, once it has rested for the delay since the click, it does.
              ticker.tick (start + 1700, &scene.first);
              EXPECT_EQ (ticker.shown, &scene.firstHelp);
          } },
        { "wheel closes",
          [] (Ticker& ticker, Scene& scene)
          {
              ++ticker.wheels;
              EXPECT_EQ (ticker.tick (start + 900, &scene.first).action, Tooltip::Action::hide);
          } },
        { "leaving the registered controls closes",
          [] (Ticker& ticker, Scene& scene)
          {
              EXPECT_EQ (ticker.tick (start + 900, &scene.elsewhere).action, Tooltip::Action::hide);
              // With nothing open any more there is nothing to hide, and a null component under
              // the mouse has to be accepted.
              EXPECT_EQ (ticker.tick (start + 1000, nullptr).action, Tooltip::Action::none);
          } },
        { "switching to another control shows its help at once",
          [] (Ticker& ticker, Scene& scene)
          {
              // The mouse has only just reached the second control, so the 700 ms of rest are not
              // asked for while a pop-up is open.
              ticker.tick (start + 900, &scene.second);
              EXPECT_EQ (ticker.shown, &scene.secondHelp);
              // Closed a moment ago: the next control still opens at once.
              ticker.tick (start + 1000, &scene.elsewhere);
              EXPECT_EQ (ticker.shown, nullptr);
              // Only 123 ms after closing, and over a different control from the one whose help
              // was last open.
              ticker.tick (start + 1123, &scene.first);
              EXPECT_EQ (ticker.shown, &scene.firstHelp);
          } },
        { "moving onto the pop-up keeps it open",
          [] (Ticker& ticker, Scene& scene)
          {
              // The help label under the mouse is not a registered control, so without the
              // overPopup flag this would look like leaving.
              EXPECT_EQ (ticker.tick (start + 900, &scene.firstHelp, true).action, Tooltip::Action::none);
              EXPECT_EQ (ticker.shown, &scene.firstHelp);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Scene scene;
        Ticker ticker (scene);
        ticker.tick (start, &scene.first);
        ticker.tick (start + 800, &scene.first);
        // The cases only make sense with an open pop-up, so a failure here ends the test.
        ASSERT_EQ (ticker.shown, &scene.firstHelp);
        c.then (ticker, scene);
    }
}

TEST (TooltipWithComponents, DirectChildShowsTheControlsHelpAGrandchildNothing)
{
    Scene scene;
    Ticker child (scene);
    // The child has no help of its own and gets that of its parent, first. The search goes up one
    // level only: the grandchild's parent is the child, which has none.
    child.tick (start, &scene.child);
    child.tick (start + 800, &scene.child);
    EXPECT_EQ (child.shown, &scene.firstHelp);

    Ticker grandchild (scene);
    // A second ticker has its own state, so the pop-up opened above cannot influence this result.
    grandchild.tick (start, &scene.grandchild);
    grandchild.tick (start + 800, &scene.grandchild);
    EXPECT_EQ (grandchild.shown, nullptr);
}

namespace
{
/** Opens pop-ups on demand, as the timer would. */
struct OpenableTooltip : TooltipWithComponents
{
    using TooltipWithComponents::showPopup;
    using TooltipWithComponents::TooltipWithComponents;
};
} // namespace

TEST (TooltipWithComponents, HelpStartsOnAndSwitchingItOffClosesThePopupAtOnce)
{
    juce::Component editor;
    editor.setBounds (0, 0, 600, 400);
    OpenableTooltip tooltip (&editor);
    editor.addAndMakeVisible (tooltip);
    tooltip.setBounds (500, 10, 60, 24);

    EXPECT_TRUE (static_cast<bool> (tooltip.getToggleStateValue().getValue()));
    // The timer runs only where the main mouse can hover, so the expected value depends on the
    // machine.
    EXPECT_EQ (tooltip.isTimerRunning(), juce::Desktop::getInstance().getMainMouseSource().canHover());

    juce::OwnedArray<juce::Label> labels;
    auto* help = addHelpTextLabel (labels, "Resets the measurement.");
    // Opens the pop-up directly, without hovering or waiting for the timer.
    tooltip.showPopup (help);
    ASSERT_EQ (tooltip.getShownHelpComponent(), help);
    ASSERT_NE (help->getParentComponent(), nullptr);
    // The label is placed inside a pop-up component, and that one is a child of the editor, not of
    // the tooltip.
    EXPECT_EQ (help->getParentComponent()->getParentComponent(), &editor);

    // A click on the button closes it at once.
    auto* button = dynamic_cast<juce::TextButton*> (tooltip.getChildComponent (0));
    ASSERT_NE (button, nullptr);
    // The synchronous notification runs the button's handler before the checks below.
    button->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (tooltip.getShownHelpComponent(), nullptr);
    EXPECT_EQ (help->getParentComponent(), nullptr);
    EXPECT_FALSE (tooltip.isTimerRunning());
    // Closing only takes the label out of the pop-up. It still belongs to the array and can be
    // shown again, as happens below.
    EXPECT_EQ (labels.size(), 1);

    // The setting switched off from outside closes it at the next tick.
    button->setToggleState (true, juce::sendNotificationSync);
    tooltip.showPopup (help);
    tooltip.getToggleStateValue() = false;
    // Stands in for the timer tick, which has to notice the changed setting, close the pop-up and
    // stop the timer.
    tooltip.timerCallback();
    EXPECT_EQ (tooltip.getShownHelpComponent(), nullptr);
    EXPECT_FALSE (tooltip.isTimerRunning());
}

TEST (TooltipWithComponents, ButtonColoursFollowTheirValues)
{
    juce::Component editor;
    TooltipWithComponents tooltip (&editor);
    // The colour is held as hexadecimal text with alpha first, so "ff112233" is the opaque colour
    // 0xff112233.
    tooltip.getTextColourOnValue() = "ff112233";
    // Tells the listeners at once; the assignment alone would reach the button only through the
    // message loop.
    tooltip.getTextColourOnValue().getValueSource().sendChangeMessage (true);
    tooltip.getTextColourOffValue() = "ff445566";
    tooltip.getTextColourOffValue().getValueSource().sendChangeMessage (true);

    auto* button = dynamic_cast<juce::TextButton*> (tooltip.getChildComponent (0));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour (0xff112233));
    EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff445566));
}

TEST (AddHelpTextLabel, SizesTheLabelToItsWidestLine)
{
    juce::OwnedArray<juce::Label> labels;
    // The widest line is in the middle, so measuring only the first or last line would fail.
    const juce::String text ("Short\nThe longest line of the three\nMiddle line");
    auto* label = addHelpTextLabel (labels, text);

    ASSERT_EQ (labels.size(), 1);
    EXPECT_EQ (labels[0], label);
    EXPECT_EQ (label->getText(), text);
    // Measuring with the label's own font keeps the expected size right whichever font the machine
    // provides.
    const auto font = label->getFont();
    EXPECT_EQ (label->getWidth(), font.getStringWidth ("The longest line of the three") + 5 + 5 + 10);
    // Three lines of text plus 10 px; the cast drops any fraction of the text height.
    EXPECT_EQ (label->getHeight(), 10 + static_cast<int> (font.getHeight() * 3.0f));
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getAlpha(), 0);
}
