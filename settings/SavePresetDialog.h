#pragma once

#include "processor/PresetStore.h"
#include "settings/DialogBackdrop.h"

class TessaroAudioProcessor;

/** Saves the settings in force as a user preset: under a new name, over the current preset, or
    as the start-up preset. It shows itself when its request Value (the editor's
    showSavePresetDialog, raised by the preset section's plus button) turns true, and sets the
    request back at once, so the next click raises it again. Any of its four buttons and a click
    on the dimmed area hide it.

    "Replace current preset" replaces the preset the dialog was opened on, wherever a reload
    (another instance's save or delete) has moved it since; once that preset is gone, the button
    is disabled. [message thread] */
class SavePresetDialog : public DialogBackdrop, public juce::Button::Listener
{
public:
    /** The light grey 400 x 140 box: the three save buttons, the name field and "cancel". */
    class SavePresetComponent : public juce::Component,
                                public juce::Button::Listener,
                                public juce::Value::Listener,
                                public juce::TextEditor::Listener,
                                private juce::Timer
    {
    public:
        static constexpr int width = 400;
        static constexpr int height = 140;

        SavePresetComponent (TessaroAudioProcessor& processor, juce::Value& showRequest);
        ~SavePresetComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void buttonClicked (juce::Button* button) override;
        void valueChanged (juce::Value& value) override;
        /** "Create new preset" is enabled exactly while a name is typed. */
        void textEditorTextChanged (juce::TextEditor& editor) override;
        /** Return clicks "Create new preset" (nothing while it is disabled). */
        void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
        /** Escape clicks "cancel". */
        void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
        /** Disables "Replace current preset" when the preset it names is no longer listed. The
            dialog asks ten times a second while it is shown. */
        void followPresetList();

        juce::TextButton createButton { "Create new preset" };
        juce::TextButton replaceButton { "Replace current preset" };
        juce::TextButton startupButton { "Save as startup preset" };
        juce::TextButton cancelButton { "cancel" };
        juce::TextEditor nameEditor;

    private:
        TessaroAudioProcessor& processor;
        juce::Value showRequest;
        juce::String currentPresetName;
        PresetStore::PresetIdentity shownPreset;

        void timerCallback() override;
    };

    SavePresetDialog (TessaroAudioProcessor& processor, juce::Value& showRequest);
    ~SavePresetDialog() override;

    SavePresetComponent& getSaveComponent() noexcept { return saveComponent; }

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;

private:
    SavePresetComponent saveComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetDialog)
};
