/*
 * Turns the colour settings into rows of a square and a label, from two fixed tables with a
 * variable number of PSR pairs between them. addRow binds each square to the Value of its setting,
 * so an edit needs no copying back here. A row's position follows from its index in the list,
 * which makes the order of building the order on screen. The lock Value drives both the padlock's
 * toggle and, through valueChanged, the mark on the tab.
 */
#include "settings/ColoursTab.h"

#include "settings/TabControls.h"

namespace Settings
{
namespace
{
// The setting is a pointer to member, so the tables belong to no particular bundle; the
// constructor applies each entry to its own one with settings.*row.setting.
struct FixedRow
{
    const char* label;
    juce::Value SettingsValues::*setting;
    /** Only the background stays opaque: nothing lies behind it to show through. */
    bool alphaChannelEditable = true;
};

// These entries take rows 0 to 23, so the first PSR row has index 24 and its top at 3 + 24 * 33 =
// 795.
const FixedRow rowsBeforePsr[] = {
    { "Integrated Loudness over", &SettingsValues::integratedLoudnessOverColour },
    { "Integrated Loudness over text", &SettingsValues::integratedLoudnessOverTextColour },
    { "Integrated Loudness upper tolerance", &SettingsValues::integratedLoudnessUpperToleranceColour },
    { "Integrated Loudness upper tolerance text", &SettingsValues::integratedLoudnessUpperToleranceTextColour },
    { "Integrated Loudness lower tolerance", &SettingsValues::integratedLoudnessLowerToleranceColour },
    { "Integrated Loudness lower tolerance text", &SettingsValues::integratedLoudnessLowerToleranceTextColour },
    { "Integrated Loudness low", &SettingsValues::integratedLoudnessLowColour },
    { "Integrated Loudness low text", &SettingsValues::integratedLoudnessLowTextColour },
    { "Integrated Loudness relative text", &SettingsValues::integratedLoudnessRelativeTextColour },
    { "Loudness range", &SettingsValues::loudnessRangeColour },
    { "Loudness range text", &SettingsValues::loudnessRangeTextColour },
    { "Short-Term Loudness over", &SettingsValues::shortTermLoudnessOverColour },
    { "Short-Term Loudness over text", &SettingsValues::shortTermLoudnessOverTextColour },
    { "Short-Term Loudness upper tolerance", &SettingsValues::shortTermLoudnessUpperToleranceColour },
    { "Short-Term Loudness upper tolerance text", &SettingsValues::shortTermLoudnessUpperToleranceTextColour },
    { "Short-Term Loudness lower tolerance", &SettingsValues::shortTermLoudnessLowerToleranceColour },
    { "Short-Term Loudness lower tolerance text", &SettingsValues::shortTermLoudnessLowerToleranceTextColour },
    { "Short-Term Loudness low", &SettingsValues::shortTermLoudnessLowColour },
    { "Short-Term Loudness low text", &SettingsValues::shortTermLoudnessLowTextColour },
    { "Momentary Loudness", &SettingsValues::momentaryLoudnessColour },
    { "Momentary Loudness sum", &SettingsValues::momentaryLoudnessSumColour },
    { "Momentary Loudness text", &SettingsValues::momentaryLoudnessTextColour },
    { "True Peak", &SettingsValues::truePeakColour },
    { "True Peak over", &SettingsValues::truePeakOverColour },
};

// These follow the PSR pairs, starting at row 24 + 2 * psrPairs. Whatever stands last here is the
// row that resized() aligns the padlock with.
const FixedRow rowsAfterPsr[] = {
    { "PSR reference", &SettingsValues::psrReferenceColour },
    { "PLR high", &SettingsValues::plrHighColour },
    { "PLR high text", &SettingsValues::plrHighTextColour },
    { "PLR mid high", &SettingsValues::plrMidHighColour },
    { "PLR mid high text", &SettingsValues::plrMidHighTextColour },
    { "PLR mid low", &SettingsValues::plrMidLowColour },
    { "PLR mid low text", &SettingsValues::plrMidLowTextColour },
    { "PLR low", &SettingsValues::plrLowColour },
    { "PLR low text", &SettingsValues::plrLowTextColour },
    { "Pause button", &SettingsValues::pauseColour },
    { "Help button on", &SettingsValues::helpOnColour },
    { "Help button off and bottom buttons", &SettingsValues::helpOffColour },
    { "Mouse position info, line and border", &SettingsValues::mousePositionInfoColour },
    { "Lines", &SettingsValues::linesColour },
    { "Captions", &SettingsValues::captionsColour },
    { "Background", &SettingsValues::backgroundColour, false },
};

// The height comes from fixedRows, not from the rows really built. An entry added to a table
// without raising the constant would lie below the tab's bottom edge; now 24 + 16 = 40.
static_assert (std::size (rowsBeforePsr) + std::size (rowsAfterPsr) == ColoursTab::fixedRows);
} // namespace

ColoursTab::ColoursTab (const SettingsValues& values, juce::Component* callOutParent, TooltipWithComponents& tooltip,
                        juce::OwnedArray<juce::Label>& helpLabels)
    : settings (values)
{
    for (const auto& row : rowsBeforePsr)
        addRow (settings.*row.setting, row.label, row.alphaChannelEditable, callOutParent);

    // A state whose two lists differ in length (stored states always have equal ones) shows the
    // pairs both lists have, so no row reaches past the end of either.
    const int psrPairs = juce::jmin (settings.psrColours.size(), settings.psrTextColours.size());

    for (int i = 0; i < psrPairs; ++i)
    {
        // The count passed is the number of pairs shown, so the last visible pair gets the
        // open-ended label even when one list is longer. Pair i fills rows 24 + 2i (colour) and 25
        // + 2i (text).
        const auto label = psrRowLabel (i, psrPairs);
        addRow (settings.psrColours.getReference (i), label, true, callOutParent);
        addRow (settings.psrTextColours.getReference (i), label + " text", true, callOutParent);
    }

    for (const auto& row : rowsAfterPsr)
        addRow (settings.*row.setting, row.label, row.alphaChannelEditable, callOutParent);

    // The listener goes on before referTo, which calls listeners at once when the source changes.
    // That way valueChanged also sees the stored lock state, not just later toggles.
    lock.addListener (this);
    lock.referTo (settings.lockColoursTab);
    // The toggle state now shares the source of the setting, so a click on the padlock writes the
    // setting directly.
    lockButton.getToggleStateValue().referTo (lock);
    addAndMakeVisible (lockButton);
    TabControls::HelpTexts (tooltip, helpLabels)
        .add ({ &lockButton }, "Preset load protection.\n\nIf engaged, the colours won't be changed\nwhen a preset "
                               "is loaded.");

    // Triggers resized(), which uses the index of the last row, so every row must exist by now.
    // With 4 PSR pairs the height is 3 + 48 * 33 = 1587.
    setSize (width, heightFor (psrPairs));
}

ColoursTab::~ColoursTab()
{
    lock.removeListener (this);
}

void ColoursTab::addRow (juce::Value& setting, const juce::String& text, bool alphaChannelEditable,
                         juce::Component* callOutParent)
{
    auto* row = rows.add (new Row (alphaChannelEditable));
    // Replaces the square's initial white with the setting's own source; from here on a change on
    // either side is seen by the other.
    row->rectangle.getColourValue().referTo (setting);
    row->rectangle.setCallOutParent (callOutParent);
    // Row is no component itself, so its two parts become direct children of the tab, while the
    // list keeps owning them.
    addAndMakeVisible (row->rectangle);
    addAndMakeVisible (row->label);
    row->label.setText (text, juce::dontSendNotification);
}

juce::String ColoursTab::psrRowLabel (int index, int count)
{
    // With a count of 3 the labels are "PSR 0 to 1", "PSR 1 to 2" and "PSR 2 and higher"; a single
    // pair reads "PSR 0 and higher".
    if (index == count - 1)
        return "PSR " + juce::String (index) + " and higher";

    return "PSR " + juce::String (index) + " to " + juce::String (index + 1);
}

int ColoursTab::findRow (const juce::String& text) const
{
    // Compares the whole label text, case included, and the first match wins.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->label.getText() == text)
            return i;

    return -1;
}

void ColoursTab::resized()
{
    for (int i = 0; i < rows.size(); ++i)
    {
        const int y = rowTop (i);
        rows[i]->rectangle.setBounds (rowGap, y, rowHeight, rowHeight);
        rows[i]->label.setBounds (rowGap + rowHeight, y, 250, rowHeight);
    }

    // Level with the bottom of the last row ("Background").
    lockButton.placeInTab (getWidth(), rowTop (rows.size() - 1) + rowHeight - PresetProtectButton::size);
}

void ColoursTab::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (lock))
        lockButton.showLockOnTab (tabName, value.getValue());
}
} // namespace Settings
