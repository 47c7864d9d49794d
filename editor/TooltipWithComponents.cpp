/*
 * Runs a help mode in which a timer watches the pointer and opens call-out boxes with registered
 * help components. The toggle button starts and stops the timer; each tick gathers a snapshot of
 * the pointer, passes it with the remembered state to decide, and carries out the answer through
 * showPopup or hidePopup. Keeping decide static and free of desktop calls lets its timing rules
 * run on supplied values alone. The registered components are held as plain pointers, so they must
 * stay alive while they are registered.
 */
#include "editor/TooltipWithComponents.h"

juce::Label* addHelpTextLabel (juce::OwnedArray<juce::Label>& labels, const juce::String& text)
{
    auto label = std::make_unique<juce::Label> (juce::String(), juce::String());
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setText (text, juce::dontSendNotification);
    // A scale of 1 stops the label from squeezing text horizontally, so the size computed below
    // has to fit it.
    label->setMinimumHorizontalScale (1.0f);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setBorderSize (juce::BorderSize<int> (5));

    // Measured line by line because the width of the whole text would ignore its line breaks.
    juce::StringArray lines;
    lines.addLines (text);
    const auto font = label->getFont();
    int widest = 0;

    for (const auto& line : lines)
        widest = juce::jmax (widest, font.getStringWidth (line));

    const auto border = label->getBorderSize();
    // The extra 10 px is slack beyond the borders: a widest line of 120 px gives 120 + 10 + 10 =
    // 140.
    label->setSize (widest + border.getLeftAndRight() + 10,
                    border.getTopAndBottom() + static_cast<int> (font.getHeight() * static_cast<float> (lines.size())));

    return labels.add (label.release());
}

TooltipWithComponents::TooltipWithComponents (juce::Component* parentOfCallOuts) : callOutParent (parentOfCallOuts)
{
    helpButton.setButtonText ("help");
    helpButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    helpButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    helpButton.setColour (juce::TextButton::textColourOnId, juce::Colour::fromString (textColourOn.toString()));
    helpButton.setColour (juce::TextButton::textColourOffId, juce::Colour::fromString (textColourOff.toString()));
    helpButton.setClickingTogglesState (true);
    helpButton.addListener (this);
    // Must follow addListener: the synchronous notification reaches buttonClicked, which starts
    // the timer if the pointer can hover.
    helpButton.setToggleState (true, juce::sendNotificationSync);
    addAndMakeVisible (helpButton);

    textColourOn.addListener (this);
    textColourOff.addListener (this);
}

TooltipWithComponents::~TooltipWithComponents()
{
    // The timer stops first so that no later tick can open another box; the box then goes while
    // the rest of the object still exists.
    stopTimer();
    hidePopup();
    helpButton.removeListener (this);
}

void TooltipWithComponents::setTooltipComponent (juce::Component* client, juce::Component* help)
{
    helpComponents.set (client, help);
}

juce::Value& TooltipWithComponents::getToggleStateValue()
{
    return helpButton.getToggleStateValue();
}

void TooltipWithComponents::resized()
{
    helpButton.setBounds (getLocalBounds());
}

void TooltipWithComponents::valueChanged (juce::Value& value)
{
    // Compares the underlying sources, because the Value passed to a listener need not be the same
    // object as the member.
    if (value.refersToSameSourceAs (textColourOn))
        helpButton.setColour (juce::TextButton::textColourOnId, juce::Colour::fromString (textColourOn.toString()));
    else if (value.refersToSameSourceAs (textColourOff))
        helpButton.setColour (juce::TextButton::textColourOffId, juce::Colour::fromString (textColourOff.toString()));
}

void TooltipWithComponents::buttonClicked (juce::Button* button)
{
    if (button != &helpButton)
        return;

    if (helpButton.getToggleState())
    {
        // A touch-only pointer cannot rest over a control: help stays idle there.
        if (juce::Desktop::getInstance().getMainMouseSource().canHover())
            startTimer (timerIntervalMs);
    }
    else
    {
        stopTimer();
        hidePopup();
    }
}

juce::Component* TooltipWithComponents::findHelpFor (juce::Component* component) const
{
    // For a key without an entry the map returns a default-constructed value, here a null pointer.
    return helpComponents[component];
}

TooltipWithComponents::Decision
TooltipWithComponents::decide (TimerState& state, const Pointer& pointer, bool popupOpen, juce::uint32 now,
                               const std::function<juce::Component*(juce::Component*)>& helpFor)
{
    auto* newComp = pointer.componentUnderMouse;

    // Moving onto the pop-up does not count as leaving the control it explains.
    if (popupOpen && pointer.overPopup)
        newComp = state.lastComponentUnderMouse;

    // A direct child of a registered control shows the control's help; one level only.
    auto* help = newComp != nullptr ? helpFor (newComp) : nullptr;

    if (help == nullptr && newComp != nullptr && newComp->getParentComponent() != nullptr)
        help = helpFor (newComp->getParentComponent());

    // Moving between two children of one control counts as a change even though the help stays the
    // same.
    const bool changed = help != state.lastHelpComponent || newComp != state.lastComponentUnderMouse;
    state.lastHelpComponent = help;
    state.lastComponentUnderMouse = newComp;

    // The counters are compared with those of the previous tick, so a click made and released
    // between two ticks is still noticed.
    const bool clicked = pointer.clickCount > state.lastClickCount || pointer.wheelCount > state.lastWheelCount;
    state.lastClickCount = pointer.clickCount;
    state.lastWheelCount = pointer.wheelCount;

    // Distance is measured per tick, not from where the rest began, so slow drifting within a
    // control does not restart the delay.
    const bool moved = state.lastMousePosition.getDistanceFrom (pointer.screenPosition) > fastMoveDistance;
    state.lastMousePosition = pointer.screenPosition;

    if (changed || clicked || moved)
        state.lastChangeTime = now;

    // Differences of the wrapping millisecond counter, so the comparisons survive its wrap.
    if (popupOpen || now - state.lastHideTime < switchOverMs)
    {
        // With a box open or just closed, a new target shows its help without the rest delay. An
        // unchanged one yields no action, so a box closed by a click does not reopen at once under
        // a still pointer.
        if (newComp != nullptr && ! clicked && help != nullptr)
            return changed ? Decision { Action::show, help } : Decision {};

        if (popupOpen)
        {
            // Starts the switch-over period. Closings made directly through hidePopup do not set
            // this time.
            state.lastHideTime = now;
            return { Action::hide, nullptr };
        }

        return {};
    }

    // With ticks 123 ms apart, a resting pointer passes the 700 ms delay on the sixth tick after
    // the last change, at about 738 ms.
    if (help != nullptr && now - state.lastChangeTime > delayMs)
        return { Action::show, help };

    return {};
}

void TooltipWithComponents::timerCallback()
{
    // Catches a toggle state that was switched off without a call to buttonClicked.
    if (! helpButton.getToggleState())
    {
        stopTimer();
        hidePopup();
        return;
    }

    auto& desktop = juce::Desktop::getInstance();
    const auto source = desktop.getMainMouseSource();

    Pointer pointer;
    pointer.componentUnderMouse = source.isMouse() ? source.getComponentUnderMouse() : nullptr;
    // The help component sits inside the box as its child, so both the box and its direct children
    // count as the pop-up.
    pointer.overPopup = callOutBox != nullptr && pointer.componentUnderMouse != nullptr
                        && (pointer.componentUnderMouse == callOutBox.get()
                            || pointer.componentUnderMouse->getParentComponent() == callOutBox.get());
    pointer.screenPosition = source.getScreenPosition();
    pointer.clickCount = desktop.getMouseButtonClickCounter();
    pointer.wheelCount = desktop.getMouseWheelMoveCounter();

    const auto decision =
        decide (timerState, pointer, callOutBox != nullptr, juce::Time::getApproximateMillisecondCounter(),
                [this] (juce::Component* c) { return findHelpFor (c); });

    if (decision.action == Action::show)
        showPopup (decision.help);
    else if (decision.action == Action::hide)
        hidePopup();
}

void TooltipWithComponents::showPopup (juce::Component* help)
{
    // While this component is hidden the request is dropped, but decide repeats it on later ticks
    // as long as the pointer keeps resting.
    if (help == nullptr || ! isVisible())
        return;

    // The new box replaces the old one, which takes itself off its parent as it goes.
    callOutBox.reset();
    // The box refers to the help component without owning it, so that component must outlive the
    // box and should already have its size.
    callOutBox = std::make_unique<juce::CallOutBox> (*help, getBoundsInParent(), callOutParent);
    shownHelpComponent = help;
}

void TooltipWithComponents::hidePopup()
{
    callOutBox.reset();
    shownHelpComponent = nullptr;
}
