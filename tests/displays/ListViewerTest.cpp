#include "displays/ListViewer.h"
#include "processor/ProcessorTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
const juce::String infinity = juce::String ("-") + juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));

/** The processor's default table settings, as Values the editor would refer to them. */
ListViewer::Settings defaultSettings (const TessaroAudioProcessor& processor)
{
    ListViewer::Settings settings;
    settings.sortColumnId = processor.listViewerSortColumnId;
    settings.sortForward = processor.listViewerSortForward;

    for (size_t i = 0; i < 10; ++i)
    {
        settings.visibility[i] = processor.listViewerColumnVisibility[i];
        settings.width[i] = processor.listViewerColumnWidth[i];
        settings.order[i] = processor.listViewerColumnOrder[i];
    }

    settings.timeCaptionMode = 1;
    settings.backgroundColour = "ff000000";
    return settings;
}

struct ListViewerTest : ::testing::Test
{
    std::unique_ptr<TessaroAudioProcessor> processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    ListViewer::Settings settings = defaultSettings (*processor);
    LoudnessHistoryData& history = processor->getLoudnessHistoryData();
    LoudnessHistoryData::PositionInfo position;

    /** Step i: short-term -20 - (i % 7), momentary -400 on every fifth step, host time
        100 + i / 10 s, host position i / 5 quarter notes in 4/4. */
    void addSteps (int count)
    {
        history.setPositionInfo (&position);

        for (int i = 0; i < count; ++i)
        {
            position.timeInSeconds = 100.0 + i * 0.1;
            position.ppqPosition = i * 0.2;
            const float momentary = i % 5 == 4 ? -400.0f : -18.0f - static_cast<float> (i % 3);
            history.addEntry (momentary, -20.0f - static_cast<float> (i % 7), -23.0f, -30.0f, -21.5f);
            history.setPeaks (-3.0f, -1.0f, -4.0f, -5.0f, -5.0f);
        }
    }

    std::unique_ptr<ListViewer> makeViewer()
    {
        auto viewer = std::make_unique<ListViewer> (*processor, settings);
        viewer->setSize (1000, 400);
        viewer->setVisible (true);
        return viewer;
    }

    /** The text the table shows in a cell, through the component it made. */
    static juce::String shownText (ListViewer& viewer, int columnId, int row)
    {
        auto* cell = dynamic_cast<ListViewer::CellComponent*> (viewer.getTable().getCellComponent (columnId, row));
        return cell != nullptr ? cell->getText() : juce::String ("<no cell>");
    }

    /** One tick of the table's timer, with the header's and the Values' messages delivered
        before and after it. */
    static void tick (ListViewer& viewer)
    {
        MessageLoop::flush();
        viewer.timerCallback();
        MessageLoop::flush();
    }
};
} // namespace

TEST_F (ListViewerTest, CellsShowEveryColumnNewestStepFirst)
{
    addSteps (12);
    processor->offlineResultShown = false;
    auto viewer = makeViewer();
    tick (*viewer);

    ASSERT_EQ (viewer->getTable().getNumRows(), 12);

    // Row 0 is step 11, row 11 step 0 (sorted by time, backwards). Step 9 has no momentary value.
    struct Case
    {
        int row, column;
        juce::String text;
    };

    const Case cases[] = {
        { 0, 1, "1.2s" },   // no play head yet: the measurement time
        { 11, 1, "0s" },
        { 2, 2, "-23.0" },  // integrated
        { 2, 3, "8.5" },    // loudness range
        { 0, 4, "-24.0" },  // short-term of step 11: -20 - 4
        { 2, 5, infinity }, // momentary -400 in the table's form
        { 0, 6, "-4.0" },
        { 0, 7, "-3.0" },
        { 0, 9, "19.0" },   // PSR: -5 - (-24)
        { 0, 10, "22.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + "/" + juce::String (c.column));
        EXPECT_EQ (shownText (*viewer, c.column, c.row), c.text);
    }

    // Column 8 is hidden by default: the table made no cell for it.
    EXPECT_EQ (viewer->getTable().getCellComponent (8, 0), nullptr);

}

TEST_F (ListViewerTest, TheTimeColumnFollowsTheCaptionModeAndTheHostPlayHead)
{
    // 615 steps: the first reads 0s, step 599 1m, step 610 1m 1.1s.
    ProcessorTest::FakePlayHead playHead;
    processor->setPlayHead (&playHead);
    processor->prepareToPlay (48000.0, 480);
    playHead.set (true, 0);
    ProcessorTest::runSine (*processor, 0.01, -20.0, 48000.0, 480); // the play head has spoken
    processor->setPlayHead (nullptr);
    history.reset();
    addSteps (615);

    settings.sortForward = true;
    auto viewer = makeViewer();
    tick (*viewer);

    struct Case
    {
        int mode;
        int row;
        juce::String text;
    };

    const Case cases[] = {
        { 1, 0, "0s" },          { 1, 9, "1.0s" },          { 1, 599, "1m" },       { 1, 610, "1m 1.1s" },
        { 3, 0, "1m 40.0s" },    { 3, 600, "2m 40.0s" },    { 2, 0, "1:1:0" },      { 2, 11, "1:3:192" },
        { 2, 40, "3:1:0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + "/" + juce::String (c.row));
        settings.timeCaptionMode = c.mode;
        tick (*viewer);
        EXPECT_EQ (viewer->timeText (c.row), c.text);
    }

    // An analysed file's result shows its own time in every mode.
    processor->offlineResultShown = true;
    EXPECT_EQ (viewer->timeText (610), "1m 1.1s");
    settings.timeCaptionMode = 3;
    tick (*viewer);
    EXPECT_EQ (viewer->timeText (0), "0s");
}

TEST_F (ListViewerTest, HeaderChangesReachTheSettingsAndSettingsReachTheHeader)
{
    addSteps (20);
    auto viewer = makeViewer();
    auto& header = viewer->getTable().getHeader();
    tick (*viewer);

    // Defaults: ten columns in id order, all but id 8 visible, the stored widths.
    ASSERT_EQ (header.getNumColumns (false), 10);
    EXPECT_EQ (header.getNumColumns (true), 9);
    EXPECT_EQ (header.getColumnWidth (7), 199);
    EXPECT_EQ (header.getColumnName (7), "True Peak (100ms)");

    // From the header: hide M, widen S, drag PLR to the front (visible index 0).
    header.setColumnVisible (5, false);
    header.setColumnWidth (4, 140);
    header.moveColumn (10, 0);
    tick (*viewer);

    EXPECT_FALSE (static_cast<bool> (settings.visibility[4].getValue()));
    EXPECT_EQ (static_cast<int> (settings.width[3].getValue()), 140);

    // Positions count among all ten columns, the hidden ones included.
    const int expectedOrder[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 };

    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ (static_cast<int> (settings.order[i].getValue()), expectedOrder[i]) << "id " << i + 1;

    // From the settings (a preset): time column hidden, narrower, moved to the end, within a tick.
    settings.visibility[0] = false;
    settings.width[0] = 50;
    const int presetOrder[] = { 9, 0, 1, 2, 3, 4, 5, 6, 7, 8 };

    for (size_t i = 0; i < 10; ++i)
        settings.order[i] = presetOrder[i];

    tick (*viewer);
    EXPECT_FALSE (header.isColumnVisible (1));
    EXPECT_EQ (header.getColumnWidth (1), 50);
    EXPECT_EQ (header.getIndexOfColumnId (1, false), 9);
    EXPECT_EQ (header.getIndexOfColumnId (2, false), 0);
    EXPECT_EQ (header.getColumnWidth (4), 140); // unchanged settings stay

    // ... and the header's echo leaves the settings as they were.
    tick (*viewer);

    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ (static_cast<int> (settings.order[i].getValue()), presetOrder[i]) << "id " << i + 1;

    EXPECT_FALSE (static_cast<bool> (settings.visibility[0].getValue()));
}

TEST_F (ListViewerTest, SortingByAHeaderOrderMovesTheRowsBothWays)
{
    addSteps (14);
    auto viewer = makeViewer();
    auto& header = viewer->getTable().getHeader();
    tick (*viewer);

    // A click on "S": forward (quietest first); a second click: backwards.
    header.setSortColumnId (4, true);
    tick (*viewer);
    EXPECT_EQ (static_cast<int> (settings.sortColumnId.getValue()), 4);
    EXPECT_TRUE (static_cast<bool> (settings.sortForward.getValue()));
    EXPECT_EQ (history.getSortColumn(), 4);
    EXPECT_EQ (shownText (*viewer, 4, 0), "-26.0");
    EXPECT_EQ (shownText (*viewer, 4, 13), "-20.0");

    header.setSortColumnId (4, false);
    tick (*viewer);
    EXPECT_FALSE (static_cast<bool> (settings.sortForward.getValue()));
    EXPECT_EQ (shownText (*viewer, 4, 0), "-20.0");

    // A sort stored elsewhere (a preset) reaches the header and the history within a tick.
    settings.sortColumnId = 1;
    settings.sortForward = true;
    tick (*viewer);
    EXPECT_EQ (header.getSortColumnId(), 1);
    EXPECT_TRUE (header.isSortedForwards());
    EXPECT_EQ (shownText (*viewer, 1, 0), "0s");

    // New steps appear at the next tick.
    addSteps (3);
    tick (*viewer);
    EXPECT_EQ (viewer->getTable().getNumRows(), 17);
}

TEST_F (ListViewerTest, AutoSizeSpreadsTheWidthInTheRatioOfTheBaseWidths)
{
    auto viewer = makeViewer();

    // Visible by default: all but id 8; base widths sum to 615.
    for (const auto& c : { std::pair<int, double> { 618, 1.0 }, { 300, 1.0 }, { 1233, 2.0 } })
    {
        viewer->setSize (c.first, 300);

        for (int id = 1; id <= 10; ++id)
            EXPECT_EQ (viewer->getColumnAutoSizeWidth (id), static_cast<int> (c.second * ListViewer::baseWidth (id)))
                << "width " << c.first << ", id " << id;
    }

    // The menu offers auto-sizing only while a column is visible.
    const auto autoSizeItem = [&viewer]
    {
        juce::PopupMenu menu;
        static_cast<ListViewer::TableListBoxHeader&> (viewer->getTable().getHeader()).addMenuItems (menu, 1);
        juce::PopupMenu::MenuItemIterator items (menu);
        items.next();
        return items.getItem();
    };

    EXPECT_EQ (autoSizeItem().itemID, ListViewer::TableListBoxHeader::autoSizeAllColumnsId);
    EXPECT_EQ (autoSizeItem().text, "Auto-size all columns");
    EXPECT_TRUE (autoSizeItem().isEnabled);

    for (int id = 1; id <= 10; ++id)
        viewer->getTable().getHeader().setColumnVisible (id, false);

    EXPECT_FALSE (autoSizeItem().isEnabled);
}

TEST_F (ListViewerTest, PaintShowsTheBackgroundAndStripedRows)
{
    addSteps (6);
    settings.backgroundColour = "ff102030";
    auto viewer = makeViewer();
    tick (*viewer);

    juce::Image image (juce::Image::ARGB, viewer->getWidth(), viewer->getHeight(), true);
    {
        juce::Graphics g (image);
        viewer->paintEntireComponent (g, true);
    }

    const auto rowHeight = viewer->getTable().getRowHeight();
    const auto headerHeight = viewer->getTable().getHeader().getHeight();
    const int x = viewer->getWidth() - 5; // right of the columns' text

    EXPECT_EQ (image.getPixelAt (x, viewer->getHeight() - 10), juce::Colour (0xff102030)); // the bottom strip
    EXPECT_EQ (image.getPixelAt (x, headerHeight + rowHeight + rowHeight / 2), juce::Colour (0xffeeeeee)); // row 1
    EXPECT_EQ (image.getPixelAt (x, headerHeight + 10 * rowHeight), juce::Colour (0xff778899)); // below the rows
}
