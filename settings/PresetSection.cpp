/*
 * Lists the presets in a combo box and passes on what the user does: a choice sets the processor's
 * preset index, while the plus and minus buttons only raise shared flags. Changes come back
 * through two Values, one holding the current index and one asking for a refill. A refill selects
 * with a notification, so it reaches comboBoxChanged() as a user's choice would; a change of the
 * index Value selects silently, so it does not set the index again. On either route
 * updateDeleteButton() then matches the minus button to the selection.
 */
#include "settings/PresetSection.h"

#include "editor/TooltipWithComponents.h"
#include "processor/TessaroAudioProcessor.h"

namespace Settings
{
namespace
{
void paintBars (juce::Button& button, juce::Graphics& g, bool isMouseOverButton, bool withUpright)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    // A fifth of the shorter side, rounded down: a 15-pixel button gets a 3-pixel bar on rows 6 to
    // 8.
    const int c = static_cast<int> (0.2 * juce::jmin (w, h));

    g.setColour (juce::Colours::black.brighter (isMouseOverButton ? 0.4f : 0.2f));
    g.fillRect (0, (h - c) / 2, w, c);

    if (withUpright)
        g.fillRect ((w - c) / 2, 0, c, h);
}
} // namespace

void PresetSection::SaveButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool)
{
    paintBars (*this, g, isMouseOverButton, true);
}

void PresetSection::DeleteButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool)
{
    paintBars (*this, g, isMouseOverButton, false);
}

PresetSection::PresetSection (TessaroAudioProcessor& p, SettingsValues& values, TooltipWithComponents& tooltip,
                              juce::OwnedArray<juce::Label>& helpLabels)
    : processor (p),
      showSavePresetDialog (values.showSavePresetDialog),
      showDeletePresetDialog (values.showDeletePresetDialog),
      currentPresetIndex (values.currentPresetIndex),
      presetListChanged (values.presetListChanged)
{
    // The list is filled before the listener is added, but its notification is asynchronous, so
    // comboBoxChanged() still hears of the first selection and can reveal the minus button, which
    // starts hidden.
    updatePresetList();

    presetList.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffd3d3d3));
    presetList.addListener (this);
    addAndMakeVisible (presetList);
    saveButton.addListener (this);
    addAndMakeVisible (saveButton);
    deleteButton.addListener (this);
    addChildComponent (deleteButton);
    currentPresetIndex.addListener (this);
    presetListChanged.addListener (this);

    tooltip.setTooltipComponent (
        &presetList,
        addHelpTextLabel (helpLabels, "The list of available presets.\nSelect one to load it.\n\nA preset "
                                      "is a snapshot of settings. It also stores the\nsize of the plugin "
                                      "window. There are no additional\nhidden settings stored in a preset."));
    tooltip.setTooltipComponent (
        &saveButton, addHelpTextLabel (helpLabels, "Save preset\n\nPush this to save the current settings.\nA dialog "
                                                   "will open where you can choose to\n- save a new preset.\n- replace "
                                                   "the current preset.\n- use the current settings at startup."));
    tooltip.setTooltipComponent (
        &deleteButton, addHelpTextLabel (helpLabels, "Delete preset\n\nTo remove a preset, push this button.\nA dialog "
                                                     "will pop up where you have to\nconfirm the deletion.\n\nFactory "
                                                     "presets can't be deleted."));
}

PresetSection::~PresetSection()
{
    presetListChanged.removeListener (this);
    currentPresetIndex.removeListener (this);
    deleteButton.removeListener (this);
    saveButton.removeListener (this);
    presetList.removeListener (this);
}

void PresetSection::resized()
{
    const int h = getHeight();
    const int s = h - 10;
    saveButton.setBounds (7, 5, s, s);
    // Takes what the buttons and gaps leave. In a row 374 wide and 25 high, s is 15: the plus
    // button spans 7 to 22, the list 32 to 342 and the minus button 352 to 367, so both ends keep
    // a margin of 7.
    presetList.setBounds (saveButton.getRight() + 10, 0, getWidth() - 2 * h - 14, h);
    deleteButton.setBounds (presetList.getRight() + 10, 5, s, s);
}

void PresetSection::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        showSavePresetDialog = true;
    else if (button == &deleteButton)
        showDeletePresetDialog = true;
}

void PresetSection::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox != &presetList)
        return;

    // The processor keeps its index for an id outside its lists (0: nothing selected).
    processor.setCurrentPresetIndex (presetList.getSelectedId() - 1);
    updateDeleteButton();
}

void PresetSection::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (currentPresetIndex))
    {
        // Follows a selection made elsewhere (the other copy of the panel, a host state, a
        // delete) without asking for a load of its own.
        presetList.setSelectedId (static_cast<int> (currentPresetIndex.getValue()) + 1, juce::dontSendNotification);
        // The silent selection above does not reach comboBoxChanged(), so the button has to be
        // updated here.
        updateDeleteButton();
    }
    else if (value.refersToSameSourceAs (presetListChanged) && static_cast<bool> (value.getValue()))
    {
        updatePresetList();
        // Lowering the flag lets the next reload count as a change, since a Value set to what it
        // already holds notifies nobody. The callback this causes fails the bool test above.
        presetListChanged = false;
    }
}

void PresetSection::updatePresetList()
{
    presetList.clear (juce::sendNotificationAsync);

    // The counts are read again at every step: nothing here may run past a list that shrank.
    if (processor.getNumFactoryPresets() < processor.getNumPresets())
    {
        presetList.addSectionHeading ("User Presets");

        for (int i = 0; i < processor.getNumPresets() - processor.getNumFactoryPresets(); ++i)
            addPreset (i);
    }

    presetList.addSectionHeading ("Factory Presets");

    // With 5 presets, 3 of them factory ones, the user loop covers 0 and 1 and this one 2 to 4.
    for (int i = processor.getNumPresets() - processor.getNumFactoryPresets(); i < processor.getNumPresets(); ++i)
        addPreset (i);

    presetList.setSelectedId (static_cast<int> (currentPresetIndex.getValue()) + 1, juce::sendNotificationAsync);
}

void PresetSection::addPreset (int index)
{
    // A list item needs a text: a preset without a name is left out.
    const auto name = processor.getPresetName (index);

    // ComboBox reserves id 0 for "nothing selected", hence the offset. A skipped preset leaves a
    // gap in the ids, so the others still map back to their own index.
    if (name.isNotEmpty())
        presetList.addItem (name, index + 1);
}

void PresetSection::updateDeleteButton()
{
    deleteButton.setVisible (presetList.getSelectedItemIndex() >= 0 && ! processor.isCurrentPresetReadOnly());
}
} // namespace Settings
