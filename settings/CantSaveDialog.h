#pragma once

#include "settings/DialogBackdrop.h"

/** Tells the user that a preset file could not be written or deleted, with its path. The editor
    fills it with setFilePath and shows it; only "Ok" (or Escape) hides it, a click on the dimmed
    area does not, so the message is not lost by a stray click. [message thread] */
class CantSaveDialog : public DialogBackdrop, public juce::Button::Listener
{
public:
    /** The light grey 400 x 200 box: the title, the message and "Ok". */
    class CantSaveComponent : public juce::Component
    {
    public:
        static constexpr int width = 400;
        static constexpr int height = 200;

        CantSaveComponent();

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::TextButton okButton { "Ok" };
        juce::Label title { {}, "Can't save or delete the preset file" };
        juce::Label message;
    };

    CantSaveDialog();
    ~CantSaveDialog() override;

    /** The message names the file that failed. */
    void setFilePath (const juce::String& path);

    CantSaveComponent& getCantSaveComponent() noexcept { return cantSaveComponent; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    CantSaveComponent cantSaveComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CantSaveDialog)
};
