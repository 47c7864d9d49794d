#pragma once

#include "settings/DialogBackdrop.h"

/** The editor's general message dialog: a title, a longer text and a "close" button in a light
    grey 500 x 300 box over the dimmed editor. It starts hidden; showMessage fills and shows it.
    "close", Escape, Return and a click on the dimmed area hide it. [message thread] */
class MessageDialog : public DialogBackdrop, public juce::Button::Listener
{
public:
    class MessageDialogComponent : public juce::Component
    {
    public:
        static constexpr int width = 500;
        static constexpr int height = 300;

        MessageDialogComponent();

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::TextButton closeButton { "close" };
        juce::TextEditor title;
        juce::TextEditor text;
    };

    MessageDialog();
    ~MessageDialog() override;

    /** Shows the title and the text, unless a message is shown already and evenIfShown is false
        (the message shown then stays). */
    void showMessage (const juce::String& title, const juce::String& text, bool evenIfShown);

    MessageDialogComponent& getMessageComponent() noexcept { return messageComponent; }

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;

private:
    MessageDialogComponent messageComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageDialog)
};
