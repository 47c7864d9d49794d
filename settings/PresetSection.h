#pragma once

#include "editor/SettingsValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TessaroAudioProcessor;
class TooltipWithComponents;

namespace Settings
{
/** The preset row of the settings content: every preset in one list, grouped under "User
    Presets" and "Factory Presets", a plus button that asks for the save dialog and a minus button
    that asks for the delete dialog, shown only while a deletable preset is selected.

    Choosing an entry makes it the processor's current preset (its timer loads it). The list
    follows the processor's preset index and is filled again whenever the processor says its lists
    were reloaded (after a save, replace or delete in any instance of this plug-in file).

    List item ids are preset index + 1: user presets 0 ... U-1, factory presets U ... N-1.
    [message thread] */
class PresetSection : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public juce::Value::Listener
{
public:
    /** The plus and minus faces: a bar (or cross) a fifth of the button's side thick, in dark
        grey, lighter under the pointer. */
    class SaveButton : public juce::Button
    {
    public:
        SaveButton() : juce::Button ("saveButton") {}
        void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    };

    class DeleteButton : public juce::Button
    {
    public:
        DeleteButton() : juce::Button ("deleteButton") {}
        void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    };

    PresetSection (TessaroAudioProcessor& processor, SettingsValues& values, TooltipWithComponents& tooltip,
                   juce::OwnedArray<juce::Label>& helpLabels);
    ~PresetSection() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    /** A chosen entry becomes the processor's current preset. */
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void valueChanged (juce::Value& value) override;

    /** Fills the list from the processor's presets and selects the current one. */
    void updatePresetList();

    juce::ComboBox presetList;
    SaveButton saveButton;
    DeleteButton deleteButton;

private:
    void addPreset (int index);
    /** The minus button shows only for a selected preset that may be deleted. */
    void updateDeleteButton();

    TessaroAudioProcessor& processor;
    juce::Value showSavePresetDialog;
    juce::Value showDeletePresetDialog;
    juce::Value currentPresetIndex;
    juce::Value presetListChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSection)
};
} // namespace Settings
