#pragma once

#include "displays/LoudnessBar.h"
#include "editor/SettingsValues.h"
#include "settings/PresetProtectButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TessaroAudioProcessor;
class TooltipWithComponents;

namespace Settings
{
/** The "Surround" tab of the settings panel: a table with one row per channel (number, name,
    weight, solo, a live momentary-loudness bar), the toggle "Set names and weights
    automatically" above it, and "Show idle channels" and the padlock below it.

    Unlike the other tabs it works on the processor directly: the name and weight lists (message
    thread), the loudness engine's weights (handed over through the engine's weight mailbox), the
    channel mutes (the processor's atomic mute mask) and the per-channel momentary loudness (the
    engine's published atomics). The two toggles and the lock are bound to SettingsValues.
    A solo this tab set ends when the tab goes (the editor closes). [message thread]
*/
class SurroundTab : public juce::Component,
                    public juce::TableListBoxModel,
                    public juce::Label::Listener,
                    public juce::ComboBox::Listener,
                    public juce::Button::Listener,
                    public juce::Value::Listener,
                    public juce::Timer
{
public:
    /** The three weights a channel can have. */
    class WeightComboBox : public juce::ComboBox
    {
    public:
        explicit WeightComboBox (const juce::String& boxName);
    };

    /** A LoudnessBar turned a quarter turn, so it grows from the range minimum at the left to the
        maximum at the right, filling the cell less 1 px on every side. */
    class HorizontalLoudnessBar : public juce::Component
    {
    public:
        HorizontalLoudnessBar (juce::Value& loudness, juce::Value& rangeMinimum, juce::Value& rangeMaximum);

        juce::Value& getLoudnessValue() noexcept { return bar.getLoudnessValue(); }
        juce::Value& getColourValue() noexcept { return bar.getColourValue(); }
        LoudnessBar& getBar() noexcept { return bar; }

        void resized() override;

    private:
        LoudnessBar bar;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalLoudnessBar)
    };

    enum Column
    {
        channelColumn = 1,
        nameColumn,
        weightColumn,
        soloColumn,
        loudnessColumn
    };

    static constexpr const char* tabName = "Surround";

    /** Rows shown with idle channels (every channel the engine can weigh). */
    static constexpr int maximumRows = 64;

    SurroundTab (TessaroAudioProcessor& processor, const SettingsValues& values, TooltipWithComponents& tooltip,
                 juce::OwnedArray<juce::Label>& helpLabels);
    ~SurroundTab() override;

    //==============================================================================
    // Weights: the item a weight shows as, and the weight an item stands for.

    enum WeightItem
    {
        plusOneAndAHalfDecibels = 1,
        zeroDecibels,
        minusInfinity
    };

    /** "+ 1.5 dB" above 1.01, "0 dB" from 0.99 to 1.01, "- ∞ dB" below 0.99 (and for NaN). */
    static int weightItemFor (double weight) noexcept;
    /** 1.41, 1.0, and 0.0 for any other id. */
    static double weightOfItem (int itemId) noexcept;
    static juce::String weightText (int itemId);

    /** Rows of the table: all 64 while channels are set by hand and idle channels are shown,
        else the channel count. */
    static int rowsFor (bool automatic, bool showIdleChannels, int channelCount) noexcept;

    //==============================================================================
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;

    /** An edited name goes into the manual name list. */
    void labelTextChanged (juce::Label* label) override;
    /** A chosen weight goes into the manual weights and the engine (ignored while automatic). */
    void comboBoxChanged (juce::ComboBox* box) override;
    /** The user switching the automatic toggle off: manual lists nobody has set start as the
        automatic names and weights of the present bus. */
    void buttonClicked (juce::Button* button) override;
    /** Acts on toggle changes only: the two toggles and the solo buttons. */
    void buttonStateChanged (juce::Button* button) override;
    /** Preset changes end a solo unless the tab is locked; the lock tints the tab. */
    void valueChanged (juce::Value& value) override;
    /** 20 Hz: per-channel loudness, channel-count changes, the delayed refresh. */
    void timerCallback() override;
    void resized() override;

    /** Ends any solo: no channel muted. With untoggleSoloButtons also every solo button off and
        the table refreshed two ticks later. */
    void clearSolo (bool untoggleSoloButtons);

    //==============================================================================
    // Reached by the tests.

    int getSoloChannel() const noexcept { return soloChannel; }
    juce::ToggleButton& getAutomaticToggle() noexcept { return automaticToggle; }
    juce::ToggleButton& getShowIdleChannelsToggle() noexcept { return showIdleChannelsToggle; }
    juce::TableListBox& getTable() noexcept { return table; }
    int getNumChannelValues() const noexcept { return channelLoudnessValues.size(); }
    juce::Value& getLockValue() noexcept { return lock; }
    PresetProtectButton& getLockButton() noexcept { return lockButton; }

private:
    /** The row a cell component stands for (its component name), or -1 when that is no row of
        the table. */
    int rowOf (const juce::Component& component);
    bool isAutomatic() const { return automaticToggle.getToggleState(); }
    /** The engine measures with the weights of the mode in force from its next block; not while
        an offline analysis runs, which measures with the file's weights and restores the
        instance's at its end. */
    void handWeightsToEngine();
    /** Mutes every row but `row` and switches the other solo buttons off. */
    void solo (int row);
    void setSoloButtonsOff (int exceptRow);
    int channelCount() const noexcept { return channelLoudnessValues.size(); }

    int refreshCountdown = 0;
    TessaroAudioProcessor& processor;
    SettingsValues settings;
    juce::Value presetIndex, numberOfPresets;
    juce::ToggleButton automaticToggle { "Set names and weights automatically" };
    juce::TableListBox table;
    juce::OwnedArray<juce::Value> channelLoudnessValues;
    int soloChannel = -1;
    bool lastAutomatic = true;
    bool lastShowIdleChannels = false;
    juce::ToggleButton showIdleChannelsToggle { "Show idle channels" };
    PresetProtectButton lockButton;
    juce::Value lock;
    juce::Value barMinimum { -80.0 }, barMaximum { 0.0 };
    TooltipWithComponents& tooltip;
    juce::OwnedArray<juce::Label>& helpLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SurroundTab)
};
} // namespace Settings
