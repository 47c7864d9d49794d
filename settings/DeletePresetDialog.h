#pragma once

#include "processor/PresetStore.h"
#include "settings/DialogBackdrop.h"

class TessaroAudioProcessor;

/** Asks before the current user preset is deleted. It shows itself when its request Value (the
    editor's showDeletePresetDialog, raised by the preset section's minus button) turns true,
    naming the preset, and sets the request back at once. Both buttons and a click on the dimmed
    area hide it.

    It deletes only the preset it names, wherever a reload (another instance's save or delete)
    has moved it since, and closes by itself once that preset is gone. [message thread] */
class DeletePresetDialog : public DialogBackdrop, public juce::Button::Listener
{
public:
    /** The dark red 450 x 130 box: "Confirm deletion", the warning, "Delete <name>" and "cancel". */
    class DeletePresetComponent : public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::Value::Listener,
                                  private juce::Timer
    {
    public:
        static constexpr int width = 450;
        static constexpr int height = 130;

        DeletePresetComponent (TessaroAudioProcessor& processor, juce::Value& showRequest);
        ~DeletePresetComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void buttonClicked (juce::Button* button) override;
        void valueChanged (juce::Value& value) override;
        /** Closes the dialog when the preset it names is no longer listed. The dialog asks ten
            times a second while it is shown. */
        void followPresetList();

        juce::TextButton deleteButton;
        juce::TextButton cancelButton { "cancel" };
        juce::Label title { {}, "Confirm deletion" };
        juce::Label message;

    private:
        TessaroAudioProcessor& processor;
        juce::Value showRequest;
        PresetStore::PresetIdentity shownPreset;

        void timerCallback() override;
    };

    DeletePresetDialog (TessaroAudioProcessor& processor, juce::Value& showRequest);
    ~DeletePresetDialog() override;

    DeletePresetComponent& getDeleteComponent() noexcept { return deleteComponent; }

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;

private:
    DeletePresetComponent deleteComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeletePresetDialog)
};
