/*
 * Shows the channels as a table with name, weight, solo button and loudness bar, and writes edits
 * back to the processor's lists. The mode toggle picks the automatic or the manual lists; the
 * table reads them cell by cell in refreshComponentForCell, which names each control after its row
 * so that the listener callbacks can find the row again with rowOf. Solo is done by muting the
 * other rows in the processor, with soloChannel as the tab's record of it. A timer copies the
 * loudness into Values the bars follow, adapts to a new channel count and runs postponed table
 * refreshes.
 */
#include "settings/SurroundTab.h"

#include "editor/GuiContainerHelpTexts.h"
#include "processor/AutomaticChannelWeights.h"
#include "processor/TessaroAudioProcessor.h"
#include "settings/TabControls.h"

namespace Settings
{
namespace
{
const juce::Colour oddRowColour { 0xffeeeeee };
const juce::Colour evenRowColour = TabControls::lightGrey;
const juce::Colour soloOnColour { 0xffffc800 };

juce::String infinity()
{
    // Made from the code point, so the sign does not depend on the encoding of the source file.
    return juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));
}

juce::Colour rowColour (int row)
{
    // Rows count from 0 while the Ch column shows row + 1, so channel 1 has the even colour.
    return row % 2 == 1 ? oddRowColour : evenRowColour;
}

const char* const automaticHelp =
    "Enabling this option will set up the surround configuration automatically.\n\nIf used as a plugin, the channel "
    "names provided by the host are used.\nWhen measuring a file, the channel names provided in the file header\nare "
    "used - if available.\n\nThe channel weights are set based on the channel names.";
const char* const tableHelp =
    "Surround channel table\n\nTo set the weight for each channel.\n\nCh: The channel number.\nName: An adjustable "
    "name to describe the position of this channel.\nWeight: The gain that is applied to the channel.\nSolo: To "
    "listen to this channel exclusively.\nMomentary loud.: The current momentary loudness.\n";
juce::String showIdleChannelsHelp()
{
    return juce::String ("To display all 64 channels the ") + GuiContainerHelpTexts::productName
           + " can handle.\n\nThis is useful to prepare the channel naming and weighting for an\nupcoming file "
             "measurement - if a manual set up is preferred over the\nautomatic one.\n\nCan't be changed if 'Set "
             "names and weights automatically' is enabled.";
}
const char* const lockHelp =
    "Preset load protection.\n\nIf engaged, the surround settings won't be changed\nwhen a preset is loaded.";
const char* const nameHelp =
    "Channel name\n\nAn adjustable name to describe the position or function\nof this channel.\n\nDouble click to "
    "edit.\n\nIf 'Set names and weights automatically' is enabled, the\nchannel name can't be changed.";
const char* const soloHelp =
    "Channel solo\n\nTo listen to a channel in isolation. Especially useful with large speaker\narrays, to figure out "
    "which channel belongs to which speaker.\n\nOnly available if 'Set names and weights automatically' is "
    "disabled.\n\nBe aware that using the channel solo alters the loudness measurement.\nDON'T USE SOLO WHILE A "
    "MEASUREMENT IS RUNNING!\n";
const char* const loudnessHelp = "Momentary loudness\n\nThe momentary loudness of the channel.\n";

juce::String weightHelp()
{
    return "Channel weight\n\nAn internal factor to increase (+1.5dB) the influence of a channel\nto the overall "
           "loudness measurement or to omit it entirely (-"
           + infinity()
           + "dB).\n\nAudio behind the head of a human appears to be louder than audio\nin front of it (To be more "
             "sensitive if an enemy is approaching\nfrom behind). To cope with this perceptive phenomena, channels\n"
             "for rear speakers should have a bigger influence on the loudness\nmeasurement, according to ITU-R "
             "BS.1770.\n\nIn practice, set the weight for channels for front facing speakers\nto 0dB, for channels "
             "for rear speakers to 1.5dB and for low\nfrequency channels to -"
           + infinity()
           + "dB.\n\nIf 'Set names and weights automatically' is enabled, the channel\nweight can't be "
             "changed.";
}

template <typename Element>
void growTo (std::vector<Element>& list, int size, Element filler)
{
    // Only ever lengthens: a list of 2 grown to 5 gets three fillers at its end, and a longer list
    // keeps all its entries.
    if (static_cast<int> (list.size()) < size)
        list.resize (static_cast<size_t> (size), filler);
}

void growTo (juce::StringArray& list, int size)
{
    // New entries are empty names; existing ones stay as they are.
    while (list.size() < size)
        list.add ({});
}
} // namespace

//==============================================================================
SurroundTab::WeightComboBox::WeightComboBox (const juce::String& boxName) : juce::ComboBox (boxName)
{
    // The item ids are the enumerators that weightItemFor and weightOfItem translate, so a
    // selection can be turned into a weight without looking at its text.
    for (const int id : { plusOneAndAHalfDecibels, zeroDecibels, minusInfinity })
        addItem (weightText (id), id);

    setColour (juce::ComboBox::backgroundColourId, evenRowColour);
    setJustificationType (juce::Justification::right);
}

SurroundTab::HorizontalLoudnessBar::HorizontalLoudnessBar (juce::Value& loudness, juce::Value& rangeMinimum,
                                                           juce::Value& rangeMaximum)
    : bar (loudness, rangeMinimum, rangeMaximum)
{
    addAndMakeVisible (bar);
}

void SurroundTab::HorizontalLoudnessBar::resized()
{
    bar.setTransform ({});

    // Upright with width and height exchanged, centred on the cell, then turned clockwise about
    // the centre: its bottom (the range minimum) comes to the left.
    const int w = getWidth();
    const int h = getHeight();
    // The 2 px leave a margin of one pixel on each side; jmax keeps a tiny cell from giving a
    // negative size.
    const int length = juce::jmax (0, w - 2);
    const int thickness = juce::jmax (0, h - 2);
    // For a cell of 110 x 22 the bar is 20 wide and 108 long, placed at (45, -43) with its centre
    // at (55, 11). The quarter turn about that centre makes it cover x 1 to 109 and y 1 to 21,
    // which lies inside the cell.
    bar.setBounds ((w - thickness) / 2, (h - length) / 2, thickness, length);
    bar.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi,
                                                       static_cast<float> (bar.getBounds().getCentreX()),
                                                       static_cast<float> (bar.getBounds().getCentreY())));
}

//==============================================================================
int SurroundTab::weightItemFor (double weight) noexcept
{
    // Sorts any weight into one of the three items. The bands around the exact values absorb
    // rounding: 1.41 gives + 1.5 dB and 0.995 gives 0 dB, while 0.5, like everything else below
    // 0.99, counts as minus infinity.
    if (weight > 1.01)
        return plusOneAndAHalfDecibels;

    if (weight >= 0.99 && weight <= 1.01)
        return zeroDecibels;

    return minusInfinity;
}

double SurroundTab::weightOfItem (int itemId) noexcept
{
    switch (itemId)
    {
        case plusOneAndAHalfDecibels:
            // The weight is a factor on power, not amplitude: 10 * log10 (1.41) is about 1.5 dB.
            return 1.41;
        case zeroDecibels:
            return 1.0;
        default:
            // Covers minus infinity and also id 0, which a combo box reports when nothing is
            // selected.
            return 0.0;
    }
}

juce::String SurroundTab::weightText (int itemId)
{
    switch (itemId)
    {
        case plusOneAndAHalfDecibels:
            return "+ 1.5 dB";
        case zeroDecibels:
            return "0 dB";
        default:
            return "- " + infinity() + " dB";
    }
}

// Automatic mode overrides the idle channels switch: with 6 channels and the switch on, it still
// gives 6 rows, and only manual mode gives maximumRows.
int SurroundTab::rowsFor (bool automatic, bool showIdleChannels, int channelCount) noexcept
{
    return ! automatic && showIdleChannels ? maximumRows : channelCount;
}

//==============================================================================
SurroundTab::SurroundTab (TessaroAudioProcessor& processorToUse, const SettingsValues& values,
                          TooltipWithComponents& tooltipToUse, juce::OwnedArray<juce::Label>& helpLabelList)
    : processor (processorToUse), settings (values), tooltip (tooltipToUse), helpLabels (helpLabelList)
{
    // Referring first and listening afterwards keeps this hookup from calling valueChanged, which
    // would clear the solo while the tab is still being built.
    presetIndex.referTo (settings.currentPresetIndex);
    numberOfPresets.referTo (settings.numberOfPresets);
    presetIndex.addListener (this);
    numberOfPresets.addListener (this);

    automaticToggle.addListener (this);
    TabControls::bindToggle (automaticToggle, settings.setNamesAndWeightsAutomatically, *this);
    // Read after the binding, so that buttonStateChanged later compares with the state the setting
    // really has.
    lastAutomatic = automaticToggle.getToggleState();
    table.setEnabled (! lastAutomatic);
    showIdleChannelsToggle.setEnabled (! lastAutomatic);

    // One Value per channel, at -100 until the first timer tick writes the measured loudness.
    for (size_t i = 0; i < processor.getMomentaryLoudnessPerChannel().size(); ++i)
        channelLoudnessValues.add (new juce::Value (-100.0));

    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::lightgrey);
    // Without the sortable and draggable flags the rows stay in channel order and the columns in
    // the order given here.
    const int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    auto& header = table.getHeader();
    header.addColumn ("Ch", channelColumn, 35, 20, 100, columnFlags);
    header.addColumn ("Name", nameColumn, 88, 30, 200, columnFlags);
    header.addColumn ("Weight", weightColumn, 80, 30, 200, columnFlags);
    header.addColumn ("Solo", soloColumn, 35, 20, 100, columnFlags);
    header.addColumn ("Momentary loud.", loudnessColumn, 110, 30, 200, columnFlags);
    table.setAutoSizeMenuOptionShown (false);
    addAndMakeVisible (table);

    showIdleChannelsToggle.addListener (this);
    TabControls::bindToggle (showIdleChannelsToggle, settings.showIdleChannels, *this);
    lastShowIdleChannels = showIdleChannelsToggle.getToggleState();

    // Here the listener comes first on purpose of effect: referTo calls valueChanged at once when
    // the source changes, which passes the current lock state to showLockOnTab.
    lock.addListener (this);
    lock.referTo (settings.lockSurroundTab);
    // Button and lock share one source, so a click changes the setting and a change of the setting
    // moves the button.
    lockButton.getToggleStateValue().referTo (lock);
    addAndMakeVisible (lockButton);

    // Every 50 ms; the postponed refresh started by clearSolo is counted in these ticks too.
    startTimerHz (20);

    TabControls::HelpTexts help (tooltip, helpLabels);
    help.add ({ &automaticToggle }, automaticHelp);
    help.add ({ &table.getHeader() }, tableHelp);
    help.add ({ &showIdleChannelsToggle }, showIdleChannelsHelp());
    help.add ({ &lockButton }, lockHelp);
}

// The muting is lifted only if a solo of this tab is in force; otherwise the processor's muted
// channels are left alone.
SurroundTab::~SurroundTab()
{
    stopTimer();

    // Closing the editor must not leave channels silenced with no button left to show it.
    if (soloChannel >= 0)
        processor.setMutedChannels ({});

    automaticToggle.removeListener (this);
    showIdleChannelsToggle.removeListener (this);
}

//==============================================================================
int SurroundTab::getNumRows()
{
    // The table asks for this in updateContent, so whatever changes the mode, the idle switch or
    // the channel count has to be followed by that call.
    return rowsFor (isAutomatic(), showIdleChannelsToggle.getToggleState(), channelCount());
}

void SurroundTab::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool)
{
    // Even rows are not painted and show the table's own background.
    if (rowNumber % 2 == 1)
        g.fillAll (oddRowColour);
}

void SurroundTab::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    if (columnId == channelColumn)
    {
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (14.0f));
        g.drawText (juce::String (rowNumber + 1), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
    else if (columnId == nameColumn || columnId == weightColumn)
    {
        // A white ground for the label or box that lies on top. Solo and loudness cells get no
        // paint here, so those of idle channels show just the row.
        g.fillAll (juce::Colours::white);
    }
}

// The table passes in the component it holds for the cell, or null, and takes over the one
// returned; an existing component that is not returned must be deleted here. Since a component can
// come back for another row, everything that depends on the row (name, text, colour, state) is set
// on every call, while listeners and help texts are added only on creation.
juce::Component* SurroundTab::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    // A component made for another kind of cell is replaced.
    const auto reuse = [&existing] (auto* kind)
    {
        using Kind = std::remove_pointer_t<decltype (kind)>;
        // The argument is a null pointer that only carries the wanted type. The cast gives null
        // for a missing component as well as for one of another type, and deleting null does
        // nothing, so in both cases the caller makes a new one.
        auto* component = dynamic_cast<Kind*> (existing);

        if (component == nullptr)
            delete existing;

        existing = nullptr;
        return component;
    };

    const auto rowName = juce::String (row);

    if (columnId == nameColumn)
    {
        auto* label = reuse (static_cast<juce::Label*> (nullptr));

        if (label == nullptr)
        {
            label = new juce::Label();
            // A double click starts editing, a single click does not, and losing the focus keeps
            // the typed text.
            label->setEditable (false, true, false);
            label->setColour (juce::Label::textColourId, juce::Colours::black);
            label->addListener (this);
            TabControls::HelpTexts (tooltip, helpLabels).add ({ label }, nameHelp);
        }

        label->setName (rowName);
        // The same cell shows a different list in each mode, so a change of mode needs a table
        // refresh to become visible.
        auto& names = isAutomatic() ? processor.automaticChannelNames : processor.channelNames;
        growTo (names, row + 1);
        // A notification would run labelTextChanged and copy the displayed name, even an automatic
        // one, into the manual list.
        label->setText (names[row], juce::dontSendNotification);
        return label;
    }

    if (columnId == weightColumn)
    {
        auto* box = reuse (static_cast<WeightComboBox*> (nullptr));

        if (box == nullptr)
        {
            box = new WeightComboBox ({});
            box->setWantsKeyboardFocus (false);
            box->addListener (this);
            TabControls::HelpTexts (tooltip, helpLabels).add ({ box }, weightHelp());
        }

        box->setName (rowName);
        box->setColour (juce::ComboBox::backgroundColourId, rowColour (row));

        // The engine gets the whole list of the mode in force, so the weight shown is the one it
        // measures with from its next block.
        auto& weights = isAutomatic() ? processor.automaticChannelWeights : processor.manualChannelWeights;
        // Channels without an entry start at 1.0, shown as 0 dB. Growing first also makes the
        // index below valid.
        growTo (weights, row + 1, 1.0);
        handWeightsToEngine();
        // Asynchronous, so in manual mode comboBoxChanged writes the item's exact weight back.
        box->setSelectedId (weightItemFor (weights[static_cast<size_t> (row)]), juce::sendNotificationAsync);
        return box;
    }

    if (columnId == soloColumn || columnId == loudnessColumn)
    {
        // Idle channels have no audio: nothing to solo, nothing to show.
        if (row >= channelCount())
        {
            // With 6 channels and the idle ones shown, this applies from row 6 on. A component
            // left from a time with more channels has to be deleted, since null is returned in its
            // place.
            delete existing;
            return nullptr;
        }

        if (columnId == soloColumn)
        {
            auto* button = reuse (static_cast<juce::TextButton*> (nullptr));

            if (button == nullptr)
            {
                button = new juce::TextButton ("S");
                // The button flips its own state on a click, and buttonStateChanged then compares
                // that state with soloChannel.
                button->setClickingTogglesState (true);
                button->addListener (this);
                TabControls::HelpTexts (tooltip, helpLabels).add ({ button }, soloHelp);
            }

            button->setName (rowName);
            // The state comes from soloChannel, so a soloed row that was scrolled out of view
            // shows its solo again. No notification, as nothing has been switched.
            button->setToggleState (row == soloChannel, juce::dontSendNotification);
            button->setColour (juce::TextButton::buttonColourId, rowColour (row));
            button->setColour (juce::TextButton::buttonOnColourId, soloOnColour);
            return button;
        }

        // Needs a Value for this row; the constructor and timerCallback keep the list as long as
        // the processor's loudness list.
        auto& loudness = *channelLoudnessValues[row];
        auto* bar = reuse (static_cast<HorizontalLoudnessBar*> (nullptr));

        if (bar == nullptr)
        {
            bar = new HorizontalLoudnessBar (loudness, barMinimum, barMaximum);
            bar->getColourValue() = juce::Colours::darkblue.toString();
            TabControls::HelpTexts (tooltip, helpLabels).add ({ bar }, loudnessHelp);
        }

        // A reused bar may still follow another channel, so it is pointed at this row's Value each
        // time.
        bar->getLoudnessValue().referTo (loudness);
        return bar;
    }

    // The channel number is drawn by paintCell and needs no component.
    delete existing;
    return nullptr;
}

//==============================================================================
int SurroundTab::rowOf (const juce::Component& component)
{
    // Reads back the row number that refreshComponentForCell stored as the component's name.
    const auto name = component.getName();

    // Checked before the conversion: an empty name would otherwise read as row 0, and four digits
    // at most keep the number within int.
    if (name.isEmpty() || ! name.containsOnly ("0123456789") || name.length() > 4)
        return -1;

    const int row = name.getIntValue();
    // A control left over from a longer table, such as row 7 when only 6 rows remain, gives -1 and
    // its callback does nothing.
    return row < getNumRows() ? row : -1;
}

void SurroundTab::labelTextChanged (juce::Label* label)
{
    const int row = rowOf (*label);

    if (row < 0)
        return;

    // Names typed by hand always go to the manual list.
    growTo (processor.channelNames, row + 1);
    // StringArray::set appends when the index is past the end: on an empty list, row 3 would land
    // at index 0. That is why the list is grown first.
    processor.channelNames.set (row, label->getText());
}

void SurroundTab::comboBoxChanged (juce::ComboBox* box)
{
    // The selection made by refreshComponentForCell is announced in automatic mode too. Without
    // this return it would overwrite the manual weights with the automatic ones.
    if (processor.setNamesAndWeightsAutomatically)
        return;

    const int row = rowOf (*box);

    if (row < 0)
        return;

    auto& weights = processor.manualChannelWeights;
    growTo (weights, row + 1, 1.0);
    // Stores the item's exact weight: a manual 1.2, shown as + 1.5 dB, becomes 1.41 here.
    weights[static_cast<size_t> (row)] = weightOfItem (box->getSelectedId());
    handWeightsToEngine();
}

void SurroundTab::buttonClicked (juce::Button* button)
{
    // Only a click reaches here, before the toggle's state message: a state or preset that turns
    // the automatic mode off brings its own manual lists and is applied as it stands.
    if (button != &automaticToggle || automaticToggle.getToggleState())
        return;

    // Unset manual lists weigh channels by position (the LFE of L R C LFE Ls Rs at 1.41, its right
    // surround muted): a user switching to manual, often to solo a channel, would measure
    // something else. They start as the names and weights the bus gave instead.
    auto& names = processor.automaticChannelNames;
    auto& weights = processor.automaticChannelWeights;

    // Names and weights are taken over only as a complete pair of equal length, and only while the
    // manual lists are unset, so that lists the user has edited survive a switch to automatic and
    // back.
    if (! names.isEmpty() && static_cast<size_t> (names.size()) == weights.size()
        && AutomaticChannelWeights::areUnsetManualLists (processor.channelNames, processor.manualChannelWeights))
    {
        // These are copies, so later edits of the manual lists leave the automatic ones as they
        // were.
        processor.channelNames = names;
        processor.manualChannelWeights = weights;
    }
}

// JUCE calls this for hover and press changes as well as for toggling, so each branch compares
// with the last known state and returns when nothing has switched. Unlike buttonClicked, it also
// hears of changes that come from a setting or a preset.
void SurroundTab::buttonStateChanged (juce::Button* button)
{
    if (button == &automaticToggle)
    {
        const bool automatic = automaticToggle.getToggleState();

        if (automatic == lastAutomatic)
            return;

        lastAutomatic = automatic;
        table.setEnabled (! automatic);
        showIdleChannelsToggle.setEnabled (! automatic);
        // Comes before the table update, so the refreshed solo buttons already find soloChannel at
        // -1.
        clearSolo (true);
        table.updateContent();
        return;
    }

    if (button == &showIdleChannelsToggle)
    {
        const bool show = showIdleChannelsToggle.getToggleState();

        if (show == lastShowIdleChannels)
            return;

        lastShowIdleChannels = show;
        table.updateContent();
        return;
    }

    // A solo button; hover and press changes leave its toggle state as the tab knows it.
    const int row = rowOf (*button);

    if (row < 0)
        return;

    // With row 0 soloed, switching on row 2 moves the solo there, and switching row 2 off again
    // ends it. The clicked button already shows its new state, hence the false for clearSolo.
    if (button->getToggleState() && row != soloChannel)
        solo (row);
    else if (! button->getToggleState() && row == soloChannel)
        clearSolo (false);
}

// Mutes every row but this one: row 2 of 6 sets bits 0, 1, 3, 4 and 5. The new set replaces the
// previous one, so moving a solo needs no clearSolo in between.
void SurroundTab::solo (int row)
{
    soloChannel = row;

    juce::BigInteger muted;
    const int rows = getNumRows();

    for (int r = 0; r < rows; ++r)
        if (r != row)
            muted.setBit (r);

    processor.setMutedChannels (muted);
    setSoloButtonsOff (row);
}

// An empty set unmutes all channels. Callers pass true when the solo ends for a reason other than
// a click on its own button, so that the buttons are switched off to match.
void SurroundTab::clearSolo (bool untoggleSoloButtons)
{
    soloChannel = -1;
    processor.setMutedChannels ({});

    if (untoggleSoloButtons)
    {
        setSoloButtonsOff (-1);
        // Starts the count for timerCallback: the next tick makes it 2, the one after makes it 3
        // and updates the table. After a preset change this is also what makes the table read the
        // new names and weights.
        refreshCountdown = 1;
    }
}

void SurroundTab::setSoloButtonsOff (int exceptRow)
{
    // Rows out of view or idle have no component and are skipped; refreshComponentForCell sets
    // their buttons from soloChannel when they appear.
    const int rows = getNumRows();

    for (int r = 0; r < rows; ++r)
        if (r != exceptRow)
            if (auto* button = dynamic_cast<juce::Button*> (table.getCellComponent (soloColumn, r)))
                button->setToggleState (false, juce::dontSendNotification);
}

void SurroundTab::valueChanged (juce::Value& value)
{
    // The Value passed in is a temporary one that shares the source, so the sources tell which
    // setting has changed.
    if (value.refersToSameSourceAs (presetIndex) || value.refersToSameSourceAs (numberOfPresets))
    {
        // Another preset brings other channel settings, unless they are locked.
        if (! static_cast<bool> (lock.getValue()))
            clearSolo (true);
    }
    else if (value.refersToSameSourceAs (lock))
    {
        lockButton.showLockOnTab (tabName, value.getValue());
    }
}

void SurroundTab::handWeightsToEngine()
{
    // The processor hands them over together with the host's own changes, and keeps them from an
    // offline analysis's measurement (the table rebuilds its rows for the file's channel count)
    // until its end.
    processor.handChannelWeightsToEngine();
}

void SurroundTab::timerCallback()
{
    const auto& loudness = processor.getMomentaryLoudnessPerChannel();
    const int channels = static_cast<int> (loudness.size());

    // The channel count can change while the tab is open, for instance from 2 to 6, and the Values
    // must match it before the copy loop below.
    if (channels != channelLoudnessValues.size())
    {
        while (channelLoudnessValues.size() < channels)
            channelLoudnessValues.add (
                new juce::Value (static_cast<double> (loudness[static_cast<size_t> (channelLoudnessValues.size())])));

        // After growing, the difference is 0 and nothing is removed; going from 8 to 6 channels
        // drops the last two.
        channelLoudnessValues.removeLast (channelLoudnessValues.size() - channels);
        // The muted set was built for the old row count. Clearing it also starts the countdown
        // that refreshes the table with the new number of rows.
        clearSolo (true);
    }

    // Assigning writes to the source the bars refer to, so they follow without a table refresh. An
    // unchanged reading sends no change message.
    for (int c = 0; c < channels; ++c)
        *channelLoudnessValues[c] = static_cast<double> (loudness[static_cast<size_t> (c)]);

    // Zero means that no refresh is pending.
    if (refreshCountdown != 0 && ++refreshCountdown > 2)
    {
        refreshCountdown = 0;
        table.updateContent();
    }
}

// The strips at the top and bottom are cut off first and the table takes the rest: a tab 240 px
// high leaves 240 - 30 - 30 - 3 = 177 px for it.
void SurroundTab::resized()
{
    auto area = getLocalBounds();
    automaticToggle.setBounds (area.removeFromTop (30).reduced (3));

    auto bottom = area.removeFromBottom (30).reduced (3);
    // The lock button takes its fixed width first, so the toggle gets what is left and never lies
    // under it.
    lockButton.setBounds (bottom.removeFromRight (PresetProtectButton::size));
    showIdleChannelsToggle.setBounds (bottom);

    area.reduce (3, 0);
    area.removeFromTop (3);
    table.setBounds (area);
}
} // namespace Settings
