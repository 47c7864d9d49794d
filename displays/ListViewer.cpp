/*
 * Shows the loudness history as a table and keeps its header in step with stored settings in both
 * directions. Header callbacks write positions, visibilities and widths into the Values;
 * timerCallback compares the Values with the Shown fields, which hold what was last applied, and
 * applies the differences. A header click or a changed sort Value ends in sortOrderChanged, which
 * sorts the history itself. Cell text is made on demand, from refreshComponentForCell through
 * cellText and timeText. rebuildColumns reads the Shown fields, not the Values, so they must be
 * filled first.
 */
#include "displays/ListViewer.h"

#include "engine/LoudnessHistoryData.h"
#include "engine/MeasurementId.h"
#include "processor/TessaroAudioProcessor.h"

#include <algorithm>
#include <numeric>

namespace
{
constexpr int minimumColumnWidth = 5;
constexpr int bottomStrip = 30;

// Column ids start at 1, arrays at 0. The id must be in 1..10: an id of 0 would wrap to a huge
// index, so callers with unchecked ids ask isColumn first.
size_t indexOf (int columnId) noexcept
{
    return static_cast<size_t> (columnId - 1);
}

bool isColumn (int columnId) noexcept
{
    return columnId >= 1 && columnId <= ListViewer::numColumns;
}
} // namespace

juce::String ListViewer::columnTitle (int columnId)
{
    static const char* const titles[] = { "time", "I", "LRA", "S", "M", "Peak (100ms)", "True Peak (100ms)", "True Peak", "PSR", "PLR" };
    return isColumn (columnId) ? juce::String (titles[indexOf (columnId)]) : juce::String();
}

int ListViewer::baseWidth (int columnId)
{
    static constexpr int widths[] = { 65, 55, 55, 55, 55, 95, 125, 70, 55, 55 };
    return isColumn (columnId) ? widths[indexOf (columnId)] : 0;
}

juce::String ListViewer::helpText()
{
    return "List viewer\n\nDisplays the measurement results numerically.\n\nThe sort order can be changed by clicking on a\n"
           "column header on the top. The order of the columns\ncan be changed by dragging a column header to the\n"
           "left or to the right. A column can be shown/hidden by\nselecting/deselecting it in the menu that appears when\n"
           "right-clicking on a column header.";
}

//==============================================================================
ListViewer::ListViewer (TessaroAudioProcessor& owner, const Settings& stored) : processor (owner), settings (stored)
{
    // The Shown fields are loaded before rebuildColumns, which builds the header from them; the
    // first timer tick then finds differences only where a Value has changed since.
    timeCaptionModeShown = settings.timeCaptionMode.getValue();
    sortColumnIdShown = settings.sortColumnId.getValue();
    sortForwardShown = settings.sortForward.getValue();

    for (size_t i = 0; i < numColumns; ++i)
    {
        visibilityShown[i] = settings.visibility[i].getValue();
        widthShown[i] = settings.width[i].getValue();
        orderShown[i] = settings.order[i].getValue();
    }

    table.setModel (this);
    // The table owns its header, and a new header starts without columns, so it is installed
    // before rebuildColumns fills it and before the listener is added to it.
    table.setHeader (std::make_unique<TableListBoxHeader> (table));
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff778899));

    rebuildColumns();

    table.getHeader().addListener (this);
    addAndMakeVisible (table);

    startTimerHz (10);
}

ListViewer::~ListViewer()
{
    stopTimer();
    table.getHeader().removeListener (this);
}

void ListViewer::rebuildColumns()
{
    auto& header = table.getHeader();
    header.removeAllColumns();

    // Stored positions count among all ten columns; equal or odd positions fall back to id order.
    std::array<int, numColumns> ids {};
    // The sort moves ids 1..10 by their stored positions. With positions 2, 0, 1, 3, ... the ids
    // come out as 2, 3, 1, 4, ...
    std::iota (ids.begin(), ids.end(), 1);
    std::stable_sort (ids.begin(), ids.end(),
                      [this] (int a, int b) { return orderShown[indexOf (a)] < orderShown[indexOf (b)]; });

    for (const int id : ids)
    {
        const auto i = indexOf (id);
        int propertyFlags = juce::TableHeaderComponent::resizable | juce::TableHeaderComponent::draggable
                    | juce::TableHeaderComponent::appearsOnColumnMenu | juce::TableHeaderComponent::sortable;

        // Hidden columns are added as well, just without this flag, so they keep their place in
        // the order and can be switched on again from the menu.
        if (visibilityShown[i])
            propertyFlags |= juce::TableHeaderComponent::visible;

        // The width is raised to the minimum, so a stored 0 gives a 5 px column that can still be
        // grabbed; -1 means no maximum width.
        header.addColumn (columnTitle (id), id, std::max (minimumColumnWidth, widthShown[i]), minimumColumnWidth, -1, propertyFlags);
    }

    // Removing the columns also removed the sort mark, which belongs to a column, so it is set
    // again once the columns exist.
    header.setSortColumnId (sortColumnIdShown, sortForwardShown);
}

void ListViewer::setHelpRegistration (HelpRegistration registration)
{
    registerHelp = std::move (registration);

    if (registerHelp)
    {
        registerHelp (*this);
        registerHelp (table);
    }
}

//==============================================================================
void ListViewer::updateContent()
{
    table.updateContent();
    table.repaint();
}

void ListViewer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::fromString (settings.backgroundColour.toString()));
}

void ListViewer::resized()
{
    // The lowest 30 pixels stay free of the table and show the background colour.
    table.setBounds (getLocalBounds().withTrimmedBottom (bottomStrip));
}

//==============================================================================
int ListViewer::getNumRows()
{
    // JUCE counts rows in int while the history counts in size_t, so the count is capped before
    // the cast to keep it from turning negative.
    return static_cast<int> (std::min<size_t> (processor.getLoudnessHistoryData().getNumEntries(),
                                               static_cast<size_t> (std::numeric_limits<int>::max())));
}

void ListViewer::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool)
{
    if (rowNumber % 2 == 1)
        g.fillAll (juce::Colour (0xffeeeeee));
}

void ListViewer::paintCell (juce::Graphics&, int, int, int, int, bool)
{
    // Every cell is a CellComponent.
}

// The row is a position in the sorted history, not in time order; a negative row reads the first
// one. Modes 2 and 3 need a host time and otherwise fall through to the measurement time. In mode
// 2, bar 12, beat 3, tick 40 gives "12:3:40".
juce::String ListViewer::timeText (int row) const
{
    const auto entry = processor.getLoudnessHistoryData().getSortedEntry (static_cast<size_t> (std::max (0, row)));

    // A host time belongs to the host's timeline: not to an analysed file, and without a play
    // head there is none.
    const bool hostTime = processor.hasHostPosition() && ! processor.offlineResultShown.load();
    // The mode last taken over by the timer counts here, not the Value, so cells refreshed between
    // two ticks do not mix two captions.
    const int mode = timeCaptionModeShown;

    if (hostTime && mode == 2)
        return juce::String (entry.hostPosition.bar) + ":" + juce::String (entry.hostPosition.beat) + ":"
               + juce::String (entry.hostPosition.tick);

    if (hostTime && mode == 3)
        return LoudnessHistoryData::timeToText (entry.hostPosition.timeInSeconds, true);

    return LoudnessHistoryData::timeToText (entry.measurementTime, true);
}

juce::String ListViewer::cellText (int row, int columnId) const
{
    if (columnId == toColumnId (MeasurementId::time))
        return timeText (row);

    // The row is not clamped here: refreshComponentForCell has checked it. The gain is asked for
    // on each call, so after a gain change a refresh through updateContent is enough.
    const auto entry = processor.getLoudnessHistoryData().getSortedEntry (static_cast<size_t> (row));
    return LoudnessHistoryData::valueToText (entry, columnId, true, processor.getGainRatio());
}

juce::Component* ListViewer::refreshComponentForCell (int rowNumber, int columnId, bool,
                                                      juce::Component* existingComponentToUpdate)
{
    // The negative test comes first because the cast to size_t would hide the sign. The entry
    // count is read afresh, before the row is used as an index.
    if (rowNumber < 0 || static_cast<size_t> (rowNumber) >= processor.getLoudnessHistoryData().getNumEntries())
    {
        delete existingComponentToUpdate; // the table hands over components it no longer needs
        return nullptr;
    }

    const auto text = cellText (rowNumber, columnId);

    if (existingComponentToUpdate == nullptr)
    {
        // Ownership passes to the table with the return value; it hands the component back later
        // for reuse or deletion.
        auto* cell = new CellComponent (text);

        if (registerHelp)
            registerHelp (*cell);

        return cell;
    }

    // Reuse only swaps the text, so scrolling and re-sorting create no new components for cells
    // that already have one.
    if (auto* cell = dynamic_cast<CellComponent*> (existingComponentToUpdate))
        cell->setText (text);

    return existingComponentToUpdate;
}

void ListViewer::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    settings.sortColumnId = newSortColumnId;
    settings.sortForward = isForwards;
    // The Shown fields change together with the Values; otherwise the next timer tick would take
    // the user's click for an outside change and send it to the header again.
    sortColumnIdShown = newSortColumnId;
    sortForwardShown = isForwards;
    processor.getLoudnessHistoryData().setSortOrder (newSortColumnId, isForwards);
    updateContent();
}

// Shares the available width among the visible columns in proportion to their base widths, but
// does not shrink them below these. With ten visible columns the base widths add up to 685; at a
// width of 1373 the scale is (1373 - 3) / 685 = 2, so the time column gets 130 px.
int ListViewer::getColumnAutoSizeWidth (int columnId)
{
    auto& header = table.getHeader();
    int sum = 0;

    for (int id = 1; id <= numColumns; ++id)
        if (header.isColumnVisible (id))
            sum += baseWidth (id);

    // With no visible column the sum is 0, and the scale of 1 avoids the division. The later cast
    // rounds down, so scaled columns do not add up to more than the width less 3.
    const double scale = sum > 0 ? std::max (1.0, static_cast<double> (getWidth() - 3) / sum) : 1.0;
    return static_cast<int> (scale * baseWidth (columnId));
}

//==============================================================================
void ListViewer::tableColumnsChanged (juce::TableHeaderComponent* header)
{
    // Only the Values are written, not the Shown fields. After a drag the next tick therefore sees
    // a new order and rebuilds the columns, which gives the same arrangement. Equal stored
    // positions are also replaced here by the header's distinct ones.
    for (int id = 1; id <= numColumns; ++id)
    {
        // A column being rebuilt is briefly missing; its stored place stays.
        const int position = header->getIndexOfColumnId (id, false);

        if (position < 0)
            continue;

        settings.visibility[indexOf (id)] = header->isColumnVisible (id);
        settings.order[indexOf (id)] = position;
    }
}

void ListViewer::tableColumnsResized (juce::TableHeaderComponent* header)
{
    // A missing column would report a width of 0, so its stored width is left alone.
    for (int id = 1; id <= numColumns; ++id)
        if (header->getIndexOfColumnId (id, false) >= 0)
            settings.width[indexOf (id)] = header->getColumnWidth (id);
}

void ListViewer::tableSortOrderChanged (juce::TableHeaderComponent*)
{
    // The table hands the new sort to sortOrderChanged.
}

//==============================================================================
void ListViewer::timerCallback()
{
    // While hidden nothing is compared or taken over. The Shown fields keep their old contents, so
    // the first tick after showing catches up with all changes at once.
    if (! isVisible())
        return;

    const int numEntries = getNumRows();

    // Polling the count turns new entries into at most ten table updates a second. No repaint is
    // needed here: cells whose text changes repaint themselves.
    if (numEntries != numEntriesShown)
    {
        numEntriesShown = numEntries;
        table.updateContent();
    }

    const int mode = settings.timeCaptionMode.getValue();

    if (mode != timeCaptionModeShown)
    {
        // Set before updateContent, because timeText reads this field while the cells are
        // refreshed.
        timeCaptionModeShown = mode;
        updateContent();
    }

    const int sortColumnId = settings.sortColumnId.getValue();
    const bool sortForward = settings.sortForward.getValue();

    if (sortColumnId != sortColumnIdShown || sortForward != sortForwardShown)
    {
        sortColumnIdShown = sortColumnId;
        sortForwardShown = sortForward;
        // This only marks the header directly; the table then reports the new sort to
        // sortOrderChanged, which sorts the history.
        table.getHeader().setSortColumnId (sortColumnId, sortForward);
    }

    std::array<bool, numColumns> visibility {};
    std::array<int, numColumns> width {};
    std::array<int, numColumns> order {};

    // The three groups are read completely first, so that each can be compared as a whole with
    // what was last applied.
    for (size_t i = 0; i < numColumns; ++i)
    {
        visibility[i] = settings.visibility[i].getValue();
        width[i] = settings.width[i].getValue();
        order[i] = settings.order[i].getValue();
    }

    auto& header = table.getHeader();

    if (visibility != visibilityShown)
    {
        visibilityShown = visibility;

        for (int id = 1; id <= numColumns; ++id)
            header.setColumnVisible (id, visibility[indexOf (id)]);
    }

    if (width != widthShown)
    {
        widthShown = width;

        for (int id = 1; id <= numColumns; ++id)
            header.setColumnWidth (id, std::max (minimumColumnWidth, width[indexOf (id)]));
    }

    // Order comes last: rebuildColumns also uses visibilityShown and widthShown, which the two
    // steps above have just brought up to date. JUCE columns are added in sequence here, so a new
    // order means a full rebuild.
    if (order != orderShown)
    {
        orderShown = order;
        rebuildColumns();
    }
}

//==============================================================================
ListViewer::CellComponent::CellComponent (const juce::String& initialText) : text (initialText)
{
    // Clicks go to the row underneath (sorting and selection are the table's).
    setInterceptsMouseClicks (false, false);
}

void ListViewer::CellComponent::setText (const juce::String& newText)
{
    // The table refreshes cells often; comparing first limits repainting to cells whose text
    // really differs.
    if (newText != text)
    {
        text = newText;
        repaint();
    }
}

void ListViewer::CellComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (14.0f));
    // Two pixels stay free on either side, so a 55 px column leaves 51 px for text.
    g.drawText (text, 2, 0, getWidth() - 4, getHeight(), juce::Justification::centredLeft, true);
}

//==============================================================================
ListViewer::TableListBoxHeader::TableListBoxHeader (juce::TableListBox& ownerTable) : owner (ownerTable)
{
}

void ListViewer::TableListBoxHeader::addMenuItems (juce::PopupMenu& menu, int columnIdClicked)
{
    if (owner.isAutoSizeMenuOptionShown())
    {
        // The base class uses column ids as menu ids, so the auto-size ids must stay clear of
        // 1..10. The item is greyed out when no column is visible.
        menu.addItem (autoSizeAllColumnsId, "Auto-size all columns", getNumColumns (true) > 0);
        menu.addSeparator();
    }

    juce::TableHeaderComponent::addMenuItems (menu, columnIdClicked);
}

// Auto-sizing goes through the table, which asks getColumnAutoSizeWidth for the widths; the
// remaining ids are column ids, whose visibility the base class toggles.
void ListViewer::TableListBoxHeader::reactToMenuItem (int menuReturnId, int columnIdClicked)
{
    if (menuReturnId == autoSizeColumnId)
        owner.autoSizeColumn (columnIdClicked);
    else if (menuReturnId == autoSizeAllColumnsId)
        owner.autoSizeAllColumns();
    else
        juce::TableHeaderComponent::reactToMenuItem (menuReturnId, columnIdClicked);
}
