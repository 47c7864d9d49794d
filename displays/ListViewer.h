#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class TessaroAudioProcessor;

/** The history table: one row per 100 ms entry of the processor's history, up to ten columns,
    one per MeasurementId (the column id). The user sorts by clicking a header, reorders columns
    by dragging, resizes them and shows or hides them in the header's menu.

    Sort column, direction, visibilities, widths and order positions are not kept here: they are
    the processor's settings, handed in as juce::Values. Changes made in the header are written
    into those Values; the 10 Hz timer makes the header follow Values that changed elsewhere (a
    preset, a restored state). The report writes the same columns in the same order and the rows
    in the same sort order.

    The table never re-reads the whole history: JUCE asks only for the visible cells, their
    components are reused, and the history keeps the sort order up to date by insertion.

    [message thread]
*/
class ListViewer : public juce::Component,
                   public juce::TableListBoxModel,
                   public juce::TableHeaderComponent::Listener,
                   public juce::Timer
{
public:
    static constexpr int numColumns = 10;

    /** The stored settings the table follows; the editor refers each to the processor setting of
        the same name. Column arrays are indexed by column id - 1. */
    struct Settings
    {
        juce::Value sortColumnId;                          // listViewerSortColumnId (int)
        juce::Value sortForward;                           // listViewerSortForward (bool)
        std::array<juce::Value, numColumns> visibility;    // listViewerColumnVisibility.* (bool)
        std::array<juce::Value, numColumns> width;         // listViewerColumnWidth.* (int, pixels)
        std::array<juce::Value, numColumns> order;         // listViewerColumnOrder.* (position among all ten)
        juce::Value timeCaptionMode;                       // 1 measurement time, 2 bars:beats:ticks, 3 host seconds
        juce::Value backgroundColour;                      // colour string
    };

    /** Header title and base width (for auto-sizing) of a column id; empty and 0 for others. */
    static juce::String columnTitle (int columnId);
    static int baseWidth (int columnId);

    /** The help text the editor registers for the table. */
    static juce::String helpText();

    /** Builds the table in the stored column order, widths, visibilities and sort, and starts
        the 10 Hz timer. The Values are referred to, not copied. */
    ListViewer (TessaroAudioProcessor& processor, const Settings& settings);
    ~ListViewer() override;

    /** Gives the table's help to a component: the editor registers its help label for it. */
    using HelpRegistration = std::function<void (juce::Component&)>;

    /** Registers the help for this component, the table (and so its header) and, from now on,
        every cell the table creates. */
    void setHelpRegistration (HelpRegistration registration);

    /** Re-reads the visible rows (after a change of the adjustment gain). */
    void updateContent();

    /** The time column's text of an entry in a time caption mode: bar:beat:tick (2), host seconds
        (3) or measurement time (others); always the measurement time for an analysed file's
        result or when no host play head ever gave a position. */
    juce::String timeText (int row) const;

    juce::TableListBox& getTable() noexcept { return table; }

    // juce::Component
    void paint (juce::Graphics& g) override;
    void resized() override;

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    int getColumnAutoSizeWidth (int columnId) override;

    // juce::TableHeaderComponent::Listener
    void tableColumnsChanged (juce::TableHeaderComponent* header) override;
    void tableColumnsResized (juce::TableHeaderComponent* header) override;
    void tableSortOrderChanged (juce::TableHeaderComponent* header) override;

    // juce::Timer
    void timerCallback() override;

    /** One cell: a text in black, 14 px, left and vertically centred, with an ellipsis when it
        does not fit. */
    class CellComponent : public juce::Component
    {
    public:
        explicit CellComponent (const juce::String& text);
        void setText (const juce::String& newText);
        const juce::String& getText() const noexcept { return text; }
        void paint (juce::Graphics& g) override;

    private:
        juce::String text;
    };

    /** The header with the menu item "Auto-size all columns" above the column items. */
    class TableListBoxHeader : public juce::TableHeaderComponent
    {
    public:
        static constexpr int autoSizeColumnId = 0xf836743;
        static constexpr int autoSizeAllColumnsId = 0xf836744;

        explicit TableListBoxHeader (juce::TableListBox& owner);
        void addMenuItems (juce::PopupMenu& menu, int columnIdClicked) override;
        void reactToMenuItem (int menuReturnId, int columnIdClicked) override;

    private:
        juce::TableListBox& owner;
    };

private:
    /** The header's columns as the stored order, visibilities and widths say. */
    void rebuildColumns();
    juce::String cellText (int row, int columnId) const;

    juce::TableListBox table { {}, nullptr };
    TessaroAudioProcessor& processor;
    Settings settings;
    HelpRegistration registerHelp;

    // What the header shows, to see which stored settings changed.
    int numEntriesShown = 0;
    int timeCaptionModeShown = 1;
    int sortColumnIdShown = 1;
    bool sortForwardShown = false;
    std::array<bool, numColumns> visibilityShown {};
    std::array<int, numColumns> widthShown {};
    std::array<int, numColumns> orderShown {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListViewer)
};
