/*
 * Tests the tab on which the user edits the display's colours, from row geometry and labels down
 * to colours arriving in the processor. The plain tests need no editor, while the fixture puts a
 * tab into a real editor content, so a colour travels from a square through the setting's shared
 * Value to the processor, and back on the editor's tick. The helpers find a square by its label,
 * click it and look for the call-out boxes that the click adds to the content. Steps that depend
 * on the message loop or the editor's timer are awaited with waitFor or forced by a direct
 * timerCallback call.
 */
#include "settings/ColoursTab.h"
#include "support/ComponentImages.h"
#include "tests/settings/SettingsTabTestSupport.h"

#include <gtest/gtest.h>

using namespace SettingsTabTest;
using Settings::ColoursTab;
using Settings::PresetProtectButton;

namespace
{
/** The editor's content with the Colours tab docked in it, as the settings panel places it. */
class ColoursTabInEditor : public EditorTabFixture
{
protected:
    // The content only shows the tab and does not own it: addAndMakeVisible takes a reference, and
    // the fixture's unique_ptr decides when the tab dies.
    ColoursTabInEditor() : EditorTabFixture (ProcessorTest::twoChannels)
    {
        tab = std::make_unique<ColoursTab> (settings(), content.get(), tooltip, helpLabels);
        content->addAndMakeVisible (*tab);
    }

    // Returns a reference, so it cannot stop with ASSERT. An unknown label records a failure and
    // falls back to row 0, which keeps the index valid for the rest of the test.
    ColoursTab::ColourRectangle& square (const juce::String& label)
    {
        const int row = tab->findRow (label);
        EXPECT_GE (row, 0) << label;
        return tab->getRectangle (juce::jmax (0, row));
    }

    /** The call-out boxes open in the editor's content. */
    int openBoxes() const
    {
        int count = 0;

        for (auto* child : content->getChildren())
            count += dynamic_cast<juce::CallOutBox*> (child) != nullptr ? 1 : 0;

        return count;
    }

    // Searches from the highest child index down, so with several boxes open it finds the one in
    // front, normally the newest. Returns nullptr when no box holds a selector; callers check for
    // that.
    juce::ColourSelector* lastSelector() const
    {
        for (int i = content->getNumChildComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (content->getChildComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* selector = dynamic_cast<juce::ColourSelector*> (child))
                        return selector;

        return nullptr;
    }

    // dismiss() only posts a message, so the child list does not change during the loop. The wait
    // lets the boxes really go before a test counts them again or opens another.
    void closeBoxes()
    {
        for (auto* child : content->getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                box->dismiss();

        EXPECT_TRUE (waitFor ([this] { return openBoxes() == 0; }));
    }

    // The false stands for a press that did not move; a moved one counts as a drag and opens
    // nothing.
    void clickSquare (ColoursTab::ColourRectangle& rectangle)
    {
        rectangle.mouseUp (mouseUpEvent (rectangle, false));
        // The "selector opened" notification, delivered at once instead of by the message loop.
        rectangle.getSelectorOpenedValue().getValueSource().sendChangeMessage (true);
    }

    // Being a member of the derived fixture, it is destroyed before the base fixture's members,
    // such as the content it was given. One test resets it earlier on purpose.
    std::unique_ptr<ColoursTab> tab;
};

// The description is the same text for each drag, so a drop can learn the colour only from the
// source component.
juce::DragAndDropTarget::SourceDetails dragOf (juce::Component& source)
{
    return { "a colour", &source, { 5, 5 } };
}
} // namespace

TEST (ColoursTabGeometry, RowsAreThirtyPixelsHighAndThreeApart)
{
    // Height is 3 + 33 * rows, with 40 fixed rows and two for each PSR pair. 43 pairs make 126
    // rows and 3 + 4158 = 4161; no pairs leave 40 rows and 1323; one pair makes 42 rows and 1389.
    struct Case
    {
        int psrPairs, height;
    };

    for (const auto& c : { Case { 43, 4161 }, Case { 0, 1323 }, Case { 1, 1389 } })
        EXPECT_EQ (ColoursTab::heightFor (c.psrPairs), c.height) << c.psrPairs;

    EXPECT_EQ (ColoursTab::rowTop (0), 3);
    EXPECT_EQ (ColoursTab::rowTop (1), 36);
    EXPECT_EQ (ColoursTab::rowTop (125), 3 + 125 * 33);

    // Each label names a range of one step, except the last, which is open upwards. With a single
    // pair the first is also the last, hence "PSR 0 and higher".
    EXPECT_EQ (ColoursTab::psrRowLabel (0, 43), "PSR 0 to 1");
    EXPECT_EQ (ColoursTab::psrRowLabel (41, 43), "PSR 41 to 42");
    EXPECT_EQ (ColoursTab::psrRowLabel (42, 43), "PSR 42 and higher");
    EXPECT_EQ (ColoursTab::psrRowLabel (0, 1), "PSR 0 and higher");
}

TEST_F (ColoursTabInEditor, TheDefaultListsGiveOneHundredAndTwentySixRowsBoundToTheirSettings)
{
    ASSERT_EQ (tab->getNumRows(), 126);
    EXPECT_EQ (tab->getWidth(), 354);
    EXPECT_EQ (tab->getHeight(), 4161);

    struct Case
    {
        int row;
        const char* label;
        juce::Value* setting;
    };

    auto& s = settings();
    // The rows are picked on both sides of the PSR block, where a shift would show. The block
    // starts at row 24 with colour and text alternating, so pair 42 sits at 24 + 2 * 42 = 108 and
    // its text at 109.
    const Case cases[] = {
        { 0, "Integrated Loudness over", &s.integratedLoudnessOverColour },
        { 9, "Loudness range", &s.loudnessRangeColour },
        { 23, "True Peak over", &s.truePeakOverColour },
        { 24, "PSR 0 to 1", &s.psrColours.getReference (0) },
        { 25, "PSR 0 to 1 text", &s.psrTextColours.getReference (0) },
        { 108, "PSR 42 and higher", &s.psrColours.getReference (42) },
        { 109, "PSR 42 and higher text", &s.psrTextColours.getReference (42) },
        { 110, "PSR reference", &s.psrReferenceColour },
        { 121, "Help button off and bottom buttons", &s.helpOffColour },
        { 125, "Background", &s.backgroundColour },
    };

    tab->resized();

    // Comparing the Value sources proves that a square is bound to its own setting; equal colours
    // alone could be a coincidence. Row 9, for example, must start at y = 3 + 33 * 9 = 300, with
    // its label touching the square's right edge at x = 33.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (tab->getLabel (c.row).getText(), c.label);
        EXPECT_TRUE (tab->getRectangle (c.row).getColourValue().refersToSameSourceAs (*c.setting));
        const int y = 3 + 33 * c.row;
        EXPECT_EQ (tab->getRectangle (c.row).getBounds(), juce::Rectangle<int> (3, y, 30, 30));
        EXPECT_EQ (tab->getLabel (c.row).getBounds(), juce::Rectangle<int> (33, y, 250, 30));
    }

    // The squares show the processor's colours; only the background keeps its alpha fixed.
    EXPECT_EQ (tab->getRectangle (9).getColour(), juce::Colour (0x4c0000b6));
    // Row 26 is the colour square of the second pair, 24 + 2 * 1.
    EXPECT_EQ (tab->getRectangle (26).getColour(), juce::Colour (0xff565656));

    for (int row = 0; row < tab->getNumRows(); ++row)
        EXPECT_EQ (tab->getRectangle (row).isAlphaChannelEditable(), row != 125) << row;
}

TEST (ColoursTabRows, ThePsrRowsFollowTheListsOfTheStateTheTabIsBuiltFrom)
{
    struct Case
    {
        int colours, textColours, expectedPairs;
    };

    openDisplayBeforeJuceConnects();
    // Declared outside the loop, as the settings are declared before the tab below, so that what a
    // tab refers to outlives it.
    TooltipWithComponents tooltip (nullptr);
    juce::OwnedArray<juce::Label> labels;

    // Stored states have lists of equal length; a state with lists of different length shows
    // the pairs both have.
    for (const auto& c : { Case { 0, 0, 0 }, Case { 5, 5, 5 }, Case { 5, 3, 3 }, Case { 2, 7, 2 } })
    {
        SCOPED_TRACE (juce::String (c.colours) + " / " + juce::String (c.textColours));
        SettingsValues values;

        for (int i = 0; i < c.colours; ++i)
            values.psrColours.add (juce::Value (juce::var ("ff00ff00")));

        for (int i = 0; i < c.textColours; ++i)
            values.psrTextColours.add (juce::Value (juce::var ("ffff0000")));

        // No editor content is given: rows, labels and height must come from the values alone.
        // Lists of 5 and 3 give 3 pairs, so 46 rows, a height of 1323 + 198 = 1521, and "PSR
        // reference" at row 30.
        ColoursTab tab (values, nullptr, tooltip, labels);
        EXPECT_EQ (tab.getNumRows(), 40 + 2 * c.expectedPairs);
        EXPECT_EQ (tab.getHeight(), 1323 + 66 * c.expectedPairs);
        EXPECT_EQ (tab.getLabel (23).getText(), "True Peak over");
        EXPECT_EQ (tab.getLabel (24 + 2 * c.expectedPairs).getText(), "PSR reference");

        // Without pairs there is no last PSR row, and rows 22 and 23 belong to the fixed part.
        // With 3 pairs the last one is at rows 28 and 29.
        if (c.expectedPairs > 0)
        {
            const auto last = "PSR " + juce::String (c.expectedPairs - 1) + " and higher";
            EXPECT_EQ (tab.getLabel (22 + 2 * c.expectedPairs).getText(), last);
            EXPECT_EQ (tab.getLabel (23 + 2 * c.expectedPairs).getText(), last + " text");
        }
    }
}

TEST_F (ColoursTabInEditor, ADroppedColourIsCopiedAndOnlyTheBackgroundMakesItOpaque)
{
    auto& loudnessRange = square ("Loudness range"); // 4c0000b6, translucent
    auto& lines = square ("Lines");
    auto& background = square ("Background");

    lines.itemDragEnter (dragOf (loudnessRange));
    EXPECT_TRUE (lines.isDragHighlighted());
    // Gives the square its 30 by 30 bounds before it is painted. The two pixels checked then lie
    // in the corner and in the second column at half height, so the red frame must be at least two
    // pixels wide on the left.
    tab->resized();
    const auto highlighted = ComponentImages::paint (lines);
    EXPECT_EQ (highlighted.getPixelAt (0, 0), juce::Colours::red);
    EXPECT_EQ (highlighted.getPixelAt (1, 15), juce::Colours::red);

    lines.itemDropped (dragOf (loudnessRange));
    EXPECT_FALSE (lines.isDragHighlighted());
    EXPECT_EQ (settings().linesColour.toString(), "4c0000b6");

    background.itemDropped (dragOf (loudnessRange));
    // Only the alpha is replaced, 4c by ff; the blue b6 arrives unchanged.
    EXPECT_EQ (settings().backgroundColour.toString(), "ff0000b6");

    // Onto itself: nothing changes and nothing lights up.
    loudnessRange.itemDragEnter (dragOf (loudnessRange));
    EXPECT_FALSE (loudnessRange.isDragHighlighted());
    loudnessRange.itemDropped (dragOf (loudnessRange));
    EXPECT_EQ (settings().loudnessRangeColour.toString(), "4c0000b6");

    // A drag that leaves takes the highlight with it.
    lines.itemDragEnter (dragOf (background));
    lines.itemDragExit (dragOf (background));
    EXPECT_FALSE (lines.isDragHighlighted());

    // The editor stores what was dropped.
    EXPECT_TRUE (waitFor ([this] { return processor->backgroundColour == "ff0000b6"; }));
    // Needs no wait of its own: this colour was dropped before the background's, which has already
    // been stored.
    EXPECT_EQ (processor->linesColour, "4c0000b6");
}

TEST_F (ColoursTabInEditor, ASquareOpensOnceThenWaitsForOneClickWhileOthersOpenAtOnce)
{
    auto& first = square ("True Peak");
    auto& second = square ("Captions");

    clickSquare (first);
    EXPECT_EQ (openBoxes(), 1);
    // Opening disarms the clicked square only. An unarmed square spends its next click on arming
    // itself again.
    EXPECT_FALSE (first.isArmed());
    EXPECT_TRUE (second.isArmed());

    // The click that reaches the same square again (as the one that closes the box) only re-arms it.
    closeBoxes();
    clickSquare (first);
    EXPECT_EQ (openBoxes(), 0);
    EXPECT_TRUE (first.isArmed());

    clickSquare (first);
    EXPECT_EQ (openBoxes(), 1);

    // Another square opens its selector on its first click, and the first one is armed again.
    clickSquare (second);
    // The first square's box is still open here, since the test calls the handlers directly and
    // nothing has dismissed it.
    EXPECT_EQ (openBoxes(), 2);
    EXPECT_TRUE (first.isArmed());
    EXPECT_FALSE (second.isArmed());
    closeBoxes();

    // A press that moved before release is a drag: no selector, but the square is armed.
    second.mouseUp (mouseUpEvent (second, true));
    EXPECT_EQ (openBoxes(), 0);
    EXPECT_TRUE (second.isArmed());
}

TEST_F (ColoursTabInEditor, TheSelectorOffersAnAlphaSliderForEverySquareButTheBackground)
{
    // Opens, measures and closes one selector per call, so that lastSelector() cannot return the
    // box of the square before. The lambda returns a number, which rules out ASSERT, so a missing
    // selector is recorded and then skipped.
    const auto slidersOfSelector = [this] (ColoursTab::ColourRectangle& rectangle)
    {
        clickSquare (rectangle);
        auto* selector = lastSelector();
        EXPECT_NE (selector, nullptr);
        int sliders = 0;

        if (selector != nullptr)
        {
            EXPECT_EQ (selector->getWidth(), 280);
            EXPECT_EQ (selector->getHeight(), 350);
            EXPECT_EQ (selector->getCurrentColour(), rectangle.getColour());

            // Counts visible sliders only, because JUCE's selector keeps its alpha slider as a
            // hidden child when alpha is not offered.
            for (auto* child : selector->getChildren())
                sliders += dynamic_cast<juce::Slider*> (child) != nullptr && child->isVisible() ? 1 : 0;
        }

        closeBoxes();
        return sliders;
    };

    EXPECT_EQ (slidersOfSelector (square ("Loudness range")), 4); // red, green, blue, alpha
    EXPECT_EQ (slidersOfSelector (square ("Background")), 3);
}

TEST_F (ColoursTabInEditor, AColourChosenInTheSelectorRecoloursTheEditorWithinOneTick)
{
    auto& momentary = square ("Momentary Loudness sum"); // the momentary bar's colour
    clickSquare (momentary);
    auto* selector = lastSelector();
    ASSERT_NE (selector, nullptr);

    // The user moves the green slider; the selector tells the square while the user works.
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xff181658));
    juce::Slider* green = nullptr;

    for (auto* child : selector->getChildren())
        if (child->getName() == "green")
            green = dynamic_cast<juce::Slider*> (child);

    ASSERT_NE (green, nullptr);
    // Only the green byte changes, 16 to c0, which turns ff181658 into ff18c058. The setting is
    // awaited because the selector's change message may come through the message loop.
    green->setValue (0xc0, juce::sendNotificationSync);
    ASSERT_TRUE (waitFor ([this] { return settings().momentaryLoudnessSumColour.toString() == "ff18c058"; }));

    // The display shares the setting's Value; the editor stores it, and its next tick keeps it
    // (nothing copies the old colour back).
    auto& bar = content->getMomentaryBar();
    EXPECT_EQ (bar.getColourValue().toString(), "ff18c058");
    EXPECT_TRUE (waitFor ([this] { return processor->momentaryLoudnessSumColour == "ff18c058"; }));
    content->timerCallback();
    EXPECT_EQ (bar.getColourValue().toString(), "ff18c058");

    // The bar needs a size and a level before it shows its colour; the pixel at (10, 95) lies near
    // the bottom, inside the part filled at -20.
    bar.setSize (20, 100);
    bar.getLoudnessValue() = -20.0;
    const auto image = ComponentImages::paint (bar);
    EXPECT_TRUE (ComponentImages::near (image.getPixelAt (10, 95), juce::Colour (0xff18c058)));

    // A colour changed elsewhere (a preset, the other panel) shows in the square.
    processor->truePeakOverColour = "ff123456";
    // Runs the editor's tick by hand, which carries the processor's new colour into the settings
    // and so into the square.
    content->timerCallback();
    EXPECT_EQ (square ("True Peak over").getColour(), juce::Colour (0xff123456));
    closeBoxes();
}

TEST_F (ColoursTabInEditor, ASelectorLeftOpenOutlivesItsTab)
{
    clickSquare (square ("Captions"));
    auto* selector = lastSelector();
    ASSERT_NE (selector, nullptr);

    // The box belongs to the content, so it stays open while its square is destroyed. The
    // synchronous notification then reaches whatever still listens within the call itself; the
    // test passes if that touches nothing of the dead tab and the box still closes.
    tab.reset();
    selector->setCurrentColour (juce::Colours::orange, juce::sendNotificationSync);
    closeBoxes();
}

TEST_F (ColoursTabInEditor, PaintedAtItsDefaultSize)
{
    tab->setTopLeftPosition (0, 0);
    const auto image = paintAndSave (*tab, "settings-colours-tab.png");
    // The end of the tall tab, with the padlock, on its own for a look.
    Vst2EditorHost::writePng (image.getClippedImage ({ 0, 4161 - 400, 354, 400 }),
                              Vst2EditorHost::screenshotFile ("settings-colours-tab-end.png"));
    const juce::Colour panel (127, 127, 127);

    // Both points are centres of squares: 3 + 15 = 18 for the first row, and 4128 + 15 = 4143 =
    // 4161 - 18 for the last.
    EXPECT_EQ (image.getPixelAt (18, 18), juce::Colour::fromString (processor->integratedLoudnessOverColour));
    EXPECT_EQ (image.getPixelAt (18, 4161 - 18), juce::Colour::fromString (processor->backgroundColour));
    // Every label is written beside its square.
    EXPECT_GT (ComponentImages::pixelsDifferingFrom (image, { 33, 3, 250, 30 }, panel), 50);
    // 4161 - 33 = 4128 is the top of row 125. More than 50 pixels unlike the panel's grey show
    // that text is there, without tying the test to exact glyphs.
    EXPECT_GT (ComponentImages::pixelsDifferingFrom (image, { 33, 4161 - 33, 250, 30 }, panel), 50);
}

TEST_F (ColoursTabInEditor, ThePadlockSitsLevelWithTheLastRowAndProtectsTheColours)
{
    auto& lock = tab->getLockButton();
    // The padlock's bottom edge, 4158, is that of the last row (4128 + 30), and its right edge,
    // 351, leaves the same 3 pixel margin as the squares have on the left.
    EXPECT_EQ (lock.getBounds(), juce::Rectangle<int> (354 - 27, 4158 - 24, 24, 24));

    // Program-wide: the editor stores it in the processor's settings file.
    click (lock);
    EXPECT_TRUE (waitFor ([&] { return processor->lockColoursTab; }));
    click (lock);
    EXPECT_TRUE (waitFor ([&] { return ! processor->lockColoursTab; }));
}
