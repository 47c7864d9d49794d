/*
 * Tests the list table of the plug-in editor: how it slides in and out, how its height, column
 * widths and sort order are shared with the processor, and which component shows its help. A
 * fixture builds a processor and an editor of 1075 by 455 pixels, with the editor's timer stopped.
 * State set in the processor reaches the editor on a hand-made tick, and user actions are read
 * back from the processor's fields. One test restarts the timer and pumps the message loop to
 * watch a real slide.
 */
#include "editor/GuiContainer.h"
#include "processor/TessaroAudioProcessor.h"
#include "support/MessageLoop.h"
#include "tests/editor/SyntheticMouse.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace ProcessorTest;

class EditorListViewer : public ::testing::Test
{
protected:
    // The processor must be prepared and ticked before the editor is built on it. The size set
    // last matters to the tests: the literal positions in them are worked out from a height of
    // 455.
    void SetUp() override
    {
        processor = makeProcessor (twoChannels);
        processor->prepareToPlay (48000.0, 512);
        processor->timerCallback();
        content = std::make_unique<GuiContainer> (*processor);
        content->stopTimer(); // the tests tick it themselves
        content->setSize (1075, 455);
    }

    void TearDown() override
    {
        // The editor was built on a reference to the processor, so it has to go first.
        content.reset();
        processor.reset();
    }

    /** Clicks "list" and lets the slide end at once. */
    void clickList()
    {
        // triggerClick() only posts the click, so the queue is flushed before the animation is
        // touched. Cancelling with true moves the table to its final bounds, and the tick after
        // that lets the editor see that the slide is over. In another order the checks could meet
        // a table still on its way.
        content->getListButton().triggerClick();
        SyntheticMouse::flush();
        juce::Desktop::getInstance().getAnimator().cancelAnimation (&content->getListViewer(), true);
        content->timerCallback();
    }

    std::unique_ptr<TessaroAudioProcessor> processor;
    std::unique_ptr<GuiContainer> content;
};
} // namespace

TEST_F (EditorListViewer, ListButtonSlidesTheTableInAboveTheButtonsAndOutAgain)
{
    auto& c = *content;
    auto& viewer = c.getListViewer();
    ASSERT_FALSE (viewer.isVisible());
    ASSERT_TRUE (c.getListButton().isVisible());
    ASSERT_TRUE (c.getReportButton().isVisible());
    // Taken while the table is closed, to compare with the meters' bottom when it is open and
    // after it has closed again.
    const int meterBottom = c.getLeftGrid().getBottom();

    clickList();
    EXPECT_TRUE (processor->showListViewer);
    EXPECT_TRUE (c.getListButton().getToggleState());
    EXPECT_TRUE (viewer.isVisible());
    // The stored 200 pixels, from the left edge to the adjustment section, above the 30-pixel
    // strip of the bottom buttons; its top 4 pixels are the closing edge.
    EXPECT_EQ (viewer.getBounds(), juce::Rectangle<int> (0, 455 - 30 - 200, c.getAdjustmentComponent().getX(), 200));
    // The ASSERT ends the test here if there is no edge, since the next lines dereference the
    // pointer.
    ASSERT_NE (c.getListViewerEdge(), nullptr);
    EXPECT_TRUE (c.getListViewerEdge()->isVisible());
    EXPECT_EQ (c.getListViewerEdge()->getBounds(), viewer.getBounds().withHeight (4));
    // The meters make room for it.
    EXPECT_LE (c.getLeftGrid().getBottom(), viewer.getY());
    EXPECT_LT (c.getLeftGrid().getBottom(), meterBottom);

    clickList();
    EXPECT_FALSE (processor->showListViewer);
    EXPECT_FALSE (viewer.isVisible());
    EXPECT_FALSE (c.getListViewerEdge()->isVisible());
    // 455 is the height of the content, so the closed table is parked just below its lower border.
    EXPECT_EQ (viewer.getY(), 455);
    EXPECT_EQ (c.getLeftGrid().getBottom(), meterBottom);
    EXPECT_EQ (processor->listViewerHeight, 200);
}

TEST_F (EditorListViewer, AStoredHeightTallerThanTheEditorShrinksToWhatFits)
{
    processor->listViewerHeight = 1000;
    content->timerCallback();
    clickList();
    // The 1000 is overwritten on opening: 455 less the 30-pixel strip leaves 425, which puts the
    // top of the table at 0.
    EXPECT_EQ (processor->listViewerHeight, 455 - 30);
    EXPECT_EQ (content->getListViewer().getBounds(),
               juce::Rectangle<int> (0, 0, content->getAdjustmentComponent().getX(), 425));
}

TEST_F (EditorListViewer, TheTableShowsARowPerMeasuredTenthOfASecond)
{
    auto& table = content->getListViewer().getTable();
    clickList();
    EXPECT_EQ (table.getModel()->getNumRows(), 0);

    runSine (*processor, 2.0, -20.0);
    processor->timerCallback();
    content->getListViewer().timerCallback();

    const int rows = table.getModel()->getNumRows();
    // Two seconds at ten rows a second make 20; one row either way is allowed.
    EXPECT_GE (rows, 19);
    EXPECT_LE (rows, 21);

    // What a user sees: the first visible row has a component with the measurement's text.
    table.updateContent();
    // The arguments are column id 2 and row 0. The cast gives null if there is no cell or it is of
    // another type, which the next line catches.
    auto* cell = dynamic_cast<ListViewer::CellComponent*> (table.getCellComponent (2, 0));
    ASSERT_NE (cell, nullptr);
    EXPECT_TRUE (cell->getText().contains ("-20")) << cell->getText();
}

TEST_F (EditorListViewer, AHeaderChangeIsStoredAndAStoredChangeReachesTheHeader)
{
    auto& header = content->getListViewer().getTable().getHeader();
    clickList();

    header.setColumnWidth (3, 140);
    // The header tells its listeners of a new width asynchronously, so the store happens only once
    // the queue has run.
    SyntheticMouse::flush();
    // Column ids start at 1 and the array at 0, so column 3 is stored at index 2.
    EXPECT_EQ (processor->listViewerColumnWidth[2], 140);

    processor->listViewerSortColumnId = 4;
    processor->listViewerSortForward = true;
    content->timerCallback();
    content->getListViewer().timerCallback();
    EXPECT_EQ (header.getSortColumnId(), 4);
    EXPECT_TRUE (header.isSortedForwards());
}

TEST_F (EditorListViewer, ASlideRunByTheAnimatorEndsWhereTheLayoutPutsTheTable)
{
    auto& c = *content;
    // The fixture stopped this timer; here the ticks have to come from the message loop, as in a
    // running editor.
    c.startTimerHz (20);
    auto& viewer = c.getListViewer();
    const auto slideEndsAt = [&] (int y)
    {
        // Both conditions are needed: the position alone could match while the animator is still
        // at work, and "not animating" alone also holds before the slide starts.
        return MessageLoop::pumpUntil (
            [&] { return viewer.getY() == y && ! juce::Desktop::getInstance().getAnimator().isAnimating (&viewer); });
    };

    c.getListButton().triggerClick();
    EXPECT_TRUE (slideEndsAt (225));
    EXPECT_TRUE (viewer.isVisible());
    EXPECT_EQ (viewer.getBounds(), juce::Rectangle<int> (0, 225, c.getAdjustmentComponent().getX(), 200));

    c.getListButton().triggerClick();
    EXPECT_TRUE (slideEndsAt (455));
    // Hiding is waited for separately, as it may come later than the end of the slide.
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return ! viewer.isVisible(); }));
    EXPECT_EQ (c.getListViewer().getY(), 455);
}

TEST_F (EditorListViewer, ResizingTheTableStoresItsHeightOnlyWhenTheStoredOneFits)
{
    auto& viewer = content->getListViewer();
    clickList();

    // What the closing edge does when dragged down by 50 pixels.
    viewer.setBounds (viewer.getBounds().withTrimmedTop (50));
    // Trimming the top keeps the bottom at 425: the top goes from 225 to 275 and the height from
    // 200 to 150.
    EXPECT_EQ (processor->listViewerHeight, 150);
    EXPECT_EQ (viewer.getBounds(), juce::Rectangle<int> (0, 275, content->getAdjustmentComponent().getX(), 150));

    // A stored height the editor cannot show survives a drag.
    processor->listViewerHeight = 1000;
    content->timerCallback();
    viewer.setBounds (viewer.getBounds().withTrimmedTop (50));
    EXPECT_EQ (processor->listViewerHeight, 1000);
}

TEST_F (EditorListViewer, TheTopEdgeStopsAtTheTopOfTheContentAndKeepsFollowingDrags)
{
    auto& viewer = content->getListViewer();
    clickList();
    ASSERT_NE (content->getListViewerEdge(), nullptr);
    auto& edge = *content->getListViewerEdge();

    // Presses, drags and releases on the edge, with dy in pixels and negative upwards. The grip at
    // y = 2 lies in the middle of the 4-pixel edge, and both later events carry it as the point
    // where the press began.
    const auto drag = [&edge] (float dy)
    {
        const juce::Point<float> grip (100.0f, 2.0f);
        const auto to = grip + juce::Point<float> (0.0f, dy);
        edge.mouseDown (SyntheticMouse::event (edge, grip, grip));
        edge.mouseDrag (SyntheticMouse::event (edge, to, grip));
        edge.mouseUp (SyntheticMouse::event (edge, to, grip));
    };

    // Far above the content: the table reaches the top and no further.
    drag (-400.0f);
    // From 225 a drag of -400 would put the top at -175; it is held at 0, which leaves the full
    // 425.
    EXPECT_EQ (viewer.getBounds(), juce::Rectangle<int> (0, 0, content->getAdjustmentComponent().getX(), 425));
    EXPECT_EQ (processor->listViewerHeight, 425);

    // The next drag still moves it, and its height is stored.
    drag (100.0f);
    // The drag starts from the held position, not from -175: 0 + 100 = 100, and 425 - 100 = 325.
    EXPECT_EQ (viewer.getY(), 100);
    EXPECT_EQ (processor->listViewerHeight, 325);
}

TEST_F (EditorListViewer, TheHelpButtonStaysAboveTheOpenTableWhoseCellsAndHeaderShowItsHelp)
{
    auto& c = *content;
    auto& table = c.getListViewer().getTable();
    clickList();
    runSine (*processor, 1.0, -20.0);
    processor->timerCallback();
    c.getListViewer().timerCallback();
    table.updateContent();

    // The help button lies over the open table, and a click there reaches it.
    c.setVisible (true);
    auto& tooltip = c.getTooltip();
    const auto helpButtonCentre = tooltip.getBounds().getCentre();
    // Without this overlap the hit test below would say nothing about which of the two is in
    // front.
    ASSERT_TRUE (c.getListViewer().getBounds().contains (helpButtonCentre));
    auto* hit = c.getComponentAt (helpButtonCentre);
    // getComponentAt() returns the innermost component, so a child of the tooltip counts as a hit
    // too.
    EXPECT_TRUE (hit != nullptr && (hit == &tooltip || tooltip.isParentOf (hit)));

    // A pointer resting on a cell or on the header (a child of the table) finds the table's help.
    auto* tableHelp = dynamic_cast<juce::Label*> (tooltip.findHelpFor (&table));
    ASSERT_NE (tableHelp, nullptr);
    EXPECT_EQ (tableHelp->getText(), ListViewer::helpText());
    EXPECT_EQ (table.getHeader().getParentComponent(), &table);
    auto* cell = table.getCellComponent (2, 0);
    ASSERT_NE (cell, nullptr);
    // The same label object is expected for the cell, the table and the whole viewer, not just the
    // same text.
    EXPECT_EQ (tooltip.findHelpFor (cell), tableHelp);
    EXPECT_EQ (tooltip.findHelpFor (&c.getListViewer()), tableHelp);
}
