#pragma once

#include "editor/SettingsValues.h"
#include "settings/PresetProtectButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

class TooltipWithComponents;

namespace Settings
{
/** The "Colours" tab of the settings panel: one row per colour setting, a square in that colour
    and the name of what it colours. A click on a square opens a colour selector beside it; a
    square dragged onto another copies its colour there. The squares edit the shared Values of
    SettingsValues, so every display bound to a colour follows at once; the tab never talks to
    the processor. The padlock at the bottom keeps the colours when a preset is loaded.

    The rows are built once, from the PSR colour lists as they are when the tab is made.
    [message thread]
*/
class ColoursTab : public juce::Component, public juce::DragAndDropContainer, public juce::Value::Listener
{
public:
    /** One square: its colour Value holds the colour text (juce::Colour::toString) of a setting. */
    class ColourRectangle : public juce::Component,
                            public juce::ChangeListener,
                            public juce::DragAndDropTarget,
                            public juce::Value::Listener
    {
    public:
        /** Without an editable alpha (the background) the selector has no alpha slider and
            dropped colours become opaque. */
        explicit ColourRectangle (bool alphaChannelEditable);
        ~ColourRectangle() override;

        /** The colour text; opaque white until the tab refers it to a setting. */
        juce::Value& getColourValue() noexcept { return colour; }
        void setColour (juce::Colour newColour);
        juce::Colour getColour() const;

        /** Where the selector's call-out box is placed: a component (in its coordinates), or the
            desktop when null. */
        void setCallOutParent (juce::Component* parent) noexcept { callOutParent = parent; }

        bool isAlphaChannelEditable() const noexcept { return alphaChannelEditable; }
        bool isArmed() const noexcept { return armed; }
        bool isDragHighlighted() const noexcept { return dragHighlight; }

        /** The notification that a selector opened, shared by every square: a square's click
            opens a selector only while it is armed, and the square whose selector opened last is
            disarmed by this notification (so the click that closes the call-out box only re-arms
            it). Tests deliver it at once with sendChangeMessage (true) on its source. */
        juce::Value& getSelectorOpenedValue() noexcept { return selectorOpened->value; }

        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;

        void changeListenerCallback (juce::ChangeBroadcaster* source) override;
        void valueChanged (juce::Value& value) override;

        bool isInterestedInDragSource (const SourceDetails& details) override;
        void itemDragEnter (const SourceDetails& details) override;
        void itemDragExit (const SourceDetails& details) override;
        void itemDropped (const SourceDetails& details) override;

    private:
        struct SelectorOpened
        {
            juce::Value value;
        };

        void openSelector();

        juce::Value colour { juce::Colours::white.toString() };
        const bool alphaChannelEditable;
        bool dragHighlight = false;
        bool armed = true;
        bool openedSelector = false;
        juce::Component* callOutParent = nullptr;
        /** Selectors this square listens to; it stops listening when it goes before they do. */
        juce::Array<juce::Component::SafePointer<juce::ColourSelector>> selectors;
        juce::SharedResourcePointer<SelectorOpened> selectorOpened;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourRectangle)
    };

    /** Builds every row from the bundle's Values, the padlock on lockColoursTab, and sizes itself
        (width, heightFor). Colour selectors open inside callOutParent, or on the desktop when it
        is null (the floating panel). */
    ColoursTab (const SettingsValues& values, juce::Component* callOutParent, TooltipWithComponents& tooltip,
                juce::OwnedArray<juce::Label>& helpLabels);
    ~ColoursTab() override;

    void resized() override;
    /** The lock Value: tints the "Colours" tab of the enclosing tabbed component. */
    void valueChanged (juce::Value& value) override;

    //==============================================================================
    // Geometry, in tab pixels.

    static constexpr const char* tabName = "Colours";
    static constexpr int width = 354;
    static constexpr int rowHeight = 30;
    static constexpr int rowGap = 3;
    /** Rows that are not PSR rows. */
    static constexpr int fixedRows = 40;

    /** The top of row `row` (0-based, in display order). */
    static constexpr int rowTop (int row) noexcept { return rowGap + row * (rowHeight + rowGap); }
    /** The tab's height with `psrPairs` PSR colour and text-colour row pairs. */
    static constexpr int heightFor (int psrPairs) noexcept { return rowTop (fixedRows + 2 * psrPairs); }
    /** The label of PSR colour row i of n: "PSR i to i+1", the last one "PSR n-1 and higher". */
    static juce::String psrRowLabel (int index, int count);

    //==============================================================================
    // Reached by the tests.

    int getNumRows() const noexcept { return rows.size(); }
    ColourRectangle& getRectangle (int row) { return rows[row]->rectangle; }
    juce::Label& getLabel (int row) { return rows[row]->label; }
    /** The row whose label reads `text`; -1 when none does. */
    int findRow (const juce::String& text) const;
    juce::Value& getLockValue() noexcept { return lock; }
    PresetProtectButton& getLockButton() noexcept { return lockButton; }

private:
    struct Row
    {
        explicit Row (bool alphaChannelEditable) : rectangle (alphaChannelEditable) {}

        ColourRectangle rectangle;
        juce::Label label;
    };

    void addRow (juce::Value& setting, const juce::String& text, bool alphaChannelEditable,
                 juce::Component* callOutParent);

    /** Every row in display order: 24 fixed rows, the PSR pairs, 16 fixed rows. */
    juce::OwnedArray<Row> rows;
    SettingsValues settings;
    PresetProtectButton lockButton;
    juce::Value lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColoursTab)
};
} // namespace Settings
