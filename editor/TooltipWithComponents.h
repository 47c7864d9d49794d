#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Makes a help label for a help text: white text on a transparent background, 5 px border,
    sized to the widest of its lines. The label is added to `labels`, which owns it; the result
    points at it. [message thread] */
juce::Label* addHelpTextLabel (juce::OwnedArray<juce::Label>& labels, const juce::String& text);

/** The editor's help mode: a "help" toggle button and the pop-ups it governs. While help is on, a
    pointer resting for 700 ms over a control with a registered help component (or over a direct
    child of one) opens a call-out box with that component, pointing at the button. The pop-up
    follows the pointer from control to control while open (and for 500 ms after closing), and
    closes on a click, a wheel move, when the pointer leaves registered controls, or when help is
    switched off. The help components are not owned. [message thread]
*/
class TooltipWithComponents : public juce::Component,
                              public juce::Value::Listener,
                              public juce::Button::Listener,
                              public juce::Timer
{
public:
    /** Call-out boxes become children of callOutParent. Help starts switched on. */
    explicit TooltipWithComponents (juce::Component* callOutParent);
    ~TooltipWithComponents() override;

    /** Shows `help` for `client` (and its direct children); replaces an earlier entry of the client. */
    void setTooltipComponent (juce::Component* client, juce::Component* help);

    /** The help button's toggle state: on while help is on. */
    juce::Value& getToggleStateValue();
    /** The button's text colours while help is on and off, as ARGB hex strings. */
    juce::Value& getTextColourOnValue() { return textColourOn; }
    juce::Value& getTextColourOffValue() { return textColourOff; }

    /** The help component registered for exactly this component; null for none. */
    juce::Component* findHelpFor (juce::Component* component) const;

    /** The help component in the open pop-up; null while none is open. */
    juce::Component* getShownHelpComponent() const noexcept { return shownHelpComponent; }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void valueChanged (juce::Value&) override;
    void timerCallback() override;

    //==============================================================================
    /** What the timer remembers between its ticks. */
    struct TimerState
    {
        juce::Component* lastComponentUnderMouse = nullptr;
        juce::Component* lastHelpComponent = nullptr;
        int lastClickCount = 0;
        int lastWheelCount = 0;
        juce::Point<float> lastMousePosition;
        /** Milliseconds of the last change of target, click or fast move. */
        juce::uint32 lastChangeTime = 0;
        /** Milliseconds of the last closing of a pop-up. */
        juce::uint32 lastHideTime = 0;
    };

    /** What the pointer and the desktop's counters say at one tick. */
    struct Pointer
    {
        /** The component under a mouse pointer; null for a touch or pen source. */
        juce::Component* componentUnderMouse = nullptr;
        /** The pointer is over the open pop-up or one of its direct children. */
        bool overPopup = false;
        juce::Point<float> screenPosition;
        int clickCount = 0;
        int wheelCount = 0;
    };

    enum class Action
    {
        none,
        show,
        hide
    };

    struct Decision
    {
        Action action = Action::none;
        /** The help component to show. */
        juce::Component* help = nullptr;
    };

    /** One tick of the help timer, as a function of what it remembers, the pointer, whether a
        pop-up is open and the time: updates the state and says whether to show a help
        component, hide the pop-up, or leave it. helpFor gives the component registered for a
        component (null for none). */
    static Decision decide (TimerState& state, const Pointer& pointer, bool popupOpen, juce::uint32 now,
                            const std::function<juce::Component*(juce::Component*)>& helpFor);

    /** Rest before a pop-up opens, and the time after a closing in which the next one opens at once. */
    static constexpr juce::uint32 delayMs = 700;
    static constexpr juce::uint32 switchOverMs = 500;
    /** A pointer moving more than this many pixels in one tick counts as a change. */
    static constexpr float fastMoveDistance = 12.0f;
    static constexpr int timerIntervalMs = 123;

protected:
    /** Opens a call-out box with `help`, replacing any open one; nothing for null or while this
        component is hidden. */
    void showPopup (juce::Component* help);
    /** Closes the open call-out box, if any. */
    void hidePopup();

private:
    juce::Component* callOutParent;
    juce::TextButton helpButton { "help" };
    juce::Value textColourOn { juce::var ("ffd3d3d3") };
    juce::Value textColourOff { juce::var ("ff555555") };
    std::unique_ptr<juce::CallOutBox> callOutBox;
    juce::HashMap<juce::Component*, juce::Component*> helpComponents { 101 };
    juce::Component* shownHelpComponent = nullptr;
    TimerState timerState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipWithComponents)
};
