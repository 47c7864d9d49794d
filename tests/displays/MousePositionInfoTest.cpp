/*
 * Checks the readout that shows the measured values at the pointer's time. Text formatting, the
 * animation curve and the placement of the box are tested through static functions that need no
 * component. The other tests paint the readout for a given pointer position and then ask for its
 * box and button areas, so a paint comes before those areas are read. Hiding and showing run
 * through simulated clicks and the message loop, because the animation takes time to finish.
 */
#include "displays/MousePositionInfo.h"
#include "HistoryViewTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace HistoryViewTest;

namespace
{
const juce::String minusInfinity = juce::String ("-") + juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));

// The readout is constructed from the history's data, so the history is declared first and
// outlives it.
struct Readout : ::testing::Test
{
    TestHistory history;
    MousePositionInfo readout { history.data };

    Readout()
    {
        readout.setBounds (0, 0, 600, 300);
        readout.setLineLength (250);
        // Opaque cyan in ARGB order; the pixel checks look for this colour to find the line.
        readout.getColourValue() = "ff00ffff";
        readout.setTimeRange (0.0f, 20.0f);
    }

    // The pointer position is passed in, so no real mouse is needed. The image starts out
    // transparent, and whatever is drawn makes it non-blank.
    juce::Image paintAt (int x, int y)
    {
        juce::Image image (juce::Image::ARGB, readout.getWidth(), readout.getHeight(), true);
        juce::Graphics g (image);
        readout.paintForPointer (g, { x, y });
        return image;
    }

    /** Step i: momentary -20 - i / 10, short-term -30, integrated -23.44, range -30 .. -22.75,
        true peak -10 + i / 100, PSR 7.25. */
    void addSteps (int steps)
    {
        for (int i = 0; i < steps; ++i)
            history.add (-20.0f - static_cast<float> (i) / 10.0f, -30.0f, -23.44f, -30.0f, -22.75f,
                         -10.0f + static_cast<float> (i) / 100.0f, 7.25f);
    }
};

// Expected texts come in the order integrated, short-term, momentary, time, true peak, range, PSR.
// At most seven may be given; a shorter list checks only the first ones.
void expectTexts (const MousePositionInfo::Texts& texts, std::initializer_list<juce::String> expected)
{
    const juce::String actual[] = { texts.integrated, texts.shortTerm, texts.momentary, texts.time,
                                    texts.truePeak,   texts.loudnessRange, texts.psr };
    int i = 0;

    for (const auto& text : expected)
    {
        EXPECT_EQ (actual[i], text) << "text " << i;
        ++i;
    }
}
} // namespace

TEST_F (Readout, TextsOfAnEmptyHistory)
{
    // Arguments after the history are the time in seconds, the seconds per pixel and the time
    // mode. Time 0 is valid even without entries, whereas a negative time has no text of its own.
    expectTexts (MousePositionInfo::textsAt (history.data, 0.0f, 0.02f, 1),
                 { minusInfinity, minusInfinity, minusInfinity, "0s", minusInfinity, "-", "-" });
    expectTexts (MousePositionInfo::textsAt (history.data, -1.0f, 0.02f, 1),
                 { minusInfinity, minusInfinity, minusInfinity, "-", minusInfinity, "-", "-" });
}

TEST_F (Readout, TextsOfKnownEntries)
{
    // Steps last 0.1 s, so these cover 10 s.
    addSteps (100);

    // t 1.25 s is entry 11: momentary -21.1, true peak -9.89.
    expectTexts (MousePositionInfo::textsAt (history.data, 1.25f, 0.02f, 1),
                 { "-23.4", "-30.0", "-21.1", "1.3s", "-9.89", "7.3", "7.3" });

    // 0.5 s per pixel: the true peak covers entries 7 to 11.
    EXPECT_EQ (MousePositionInfo::textsAt (history.data, 1.25f, 0.5f, 1).truePeak, "-9.89");
    // The width of a pixel widens the search for the peak but leaves the time text alone.
    EXPECT_EQ (MousePositionInfo::textsAt (history.data, 1.25f, 0.5f, 1).time, "1.3s");

    // With a gain factor of 2 the levels are 6.02 dB higher; range and PSR stay.
    history.gainFactor = 2.0f;
    // The gain is set after the entries were added, so it is applied when they are read. A factor
    // of 2 adds 20 log10 (2) = 6.02 dB: -23.44 becomes -17.42. Range and PSR are differences of
    // levels, in which the gain cancels out.
    expectTexts (MousePositionInfo::textsAt (history.data, 1.25f, 0.02f, 1),
                 { "-17.4", "-24.0", "-15.1", "1.3s", "-3.87", "7.3", "7.3" });
}

TEST_F (Readout, TruePeakOfAWidePixelCoversThePixel)
{
    // Entry 3 holds a peak of 0; at 14.4 s per pixel the pixel ending at 10 s includes it.
    for (int i = 0; i < 200; ++i)
        history.add (-20.0f, -30.0f, -23.0f, -30.0f, -20.0f, i == 3 ? 0.0f : -12.0f);

    EXPECT_EQ (MousePositionInfo::textsAt (history.data, 10.0f, 0.02f, 1).truePeak, "-12.00");
    // The pixel would begin at 10 - 14.4 = -4.4 s, before the first entry, so the search must also
    // cope with a start below zero.
    EXPECT_EQ (MousePositionInfo::textsAt (history.data, 10.0f, 14.4f, 1).truePeak, "0.00");
}

TEST_F (Readout, HostTimeModes)
{
    LoudnessHistoryData::PositionInfo position;
    position.timeInSeconds = 95.25;
    position.ppqPosition = 46.5;
    // The history keeps the pointer and reads the position while entries are added, so it has to
    // be set before the steps.
    history.data.setPositionInfo (&position);
    addSteps (20);

    // 46.5 quarter notes in 4/4 are 11 full bars and 2.5 beats. Bars and beats count from 1, which
    // gives bar 12, beat 3, and the half beat is 480 ticks of 960.
    EXPECT_EQ (MousePositionInfo::textsAt (history.data, 1.25f, 0.02f, 2).time, "12:3:480");
    // 95.25 s is one minute and 35.25 s, rounded to one decimal.
    EXPECT_EQ (MousePositionInfo::textsAt (history.data, 1.25f, 0.02f, 3).time, "1m 35.3s");
    EXPECT_EQ (MousePositionInfo::textsAt (history.data, 1.25f, 0.02f, 4).time, "");

    // A host without a time signature gives no host time.
    position.timeSigNumerator = 0;
    addSteps (20);
    // 3.5 s is entry 34, one of the second batch (20 to 39), which was added after the time
    // signature changed.
    EXPECT_EQ (MousePositionInfo::textsAt (history.data, 3.5f, 0.02f, 2).time, "-");
    // The position is a local variable, so the history must let go of it before the test returns.
    history.data.setPositionInfo (nullptr);
}

// The values lie on two straight lines: 1 + x / 2 up to x = 0.4, then down by 2 per unit, so that
// 0.7 gives 1.2 - 0.6 = 0.6. Past 1 the result stays 0.
TEST (MousePositionInfoModel, TheAnimationOvershootsBeforeItShrinks)
{
    const struct
    {
        float x, e;
    } cases[] = { { 0.0f, 1.0f }, { 0.2f, 1.1f }, { 0.4f, 1.2f }, { 0.7f, 0.6f }, { 1.0f, 0.0f }, { 1.5f, 0.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (MousePositionInfo::ease (c.x), c.e, 1.0e-6f) << c.x;
}

TEST_F (Readout, TheBoxAndLineFollowThePointerOnlyWhileItIsInside)
{
    addSteps (100);
    const auto lineColour = juce::Colour (0xff00ffff);

    EXPECT_TRUE (isBlank (paintAt (-5, 100)));
    // Rows run from 0 to 299, so y 300 is just outside.
    EXPECT_TRUE (isBlank (paintAt (100, 300)));

    const auto image = paintAt (101, 100);
    EXPECT_EQ (rowsWithColour (image, 100, lineColour).size(), 250u); // the line down to the line length

    // The box: 10 px from the right and bottom edges, 4 rows of 20 px plus two margins of 8 px high.
    const auto box = readout.getBoxArea();
    EXPECT_EQ (box.getRight(), 590);
    EXPECT_EQ (box.getBottom(), 290);
    EXPECT_EQ (box.getHeight(), 96);
    EXPECT_GT (box.getWidth(), 0);

    // Sampled close to the right edge, to measure the background and not the text.
    const auto fill = image.getPixelAt (box.getRight() - 4, box.getY() + 4 * 20);
    EXPECT_NEAR (fill.getAlpha(), 230, 2); // grey 0.13 at alpha 0.9
    EXPECT_TRUE (readout.hitTest (box.getCentreX(), box.getCentreY()));
    // Outside the box the hit test fails, so mouse events there reach whatever lies behind the
    // readout.
    EXPECT_FALSE (readout.hitTest (10, 10));
}

TEST_F (Readout, TheCloseButtonHidesTheReadoutAndTheInfoButtonBringsItBack)
{
    addSteps (100);
    paintAt (101, 100);
    const auto close = readout.getCloseButtonArea();
    // The button is centred on the box's top right corner: 590 - 9 = 581.
    EXPECT_EQ (close, juce::Rectangle<float> (581.0f, static_cast<float> (readout.getBoxArea().getY() - 9), 18.0f, 18.0f));

    readout.mouseDown (mouseEventAt (readout, close.getCentreX(), close.getCentreY(), close.getCentreX(), close.getCentreY()));
    EXPECT_TRUE (readout.isAnimating());
    // The click only starts the animation. The message loop has to run until it ends, and the
    // flush then delivers what is still pending before the value is read.
    EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return ! readout.isAnimating(); }));
    ASSERT_TRUE (MessageLoop::flush());
    EXPECT_FALSE (static_cast<bool> (readout.getShowValue().getValue()));

    // Hidden: only the info button, and only while the pointer is over the graphs.
    EXPECT_TRUE (isBlank (paintAt (-5, 100)));
    const auto hidden = paintAt (101, 100);
    // The info button takes the corner where the box was: 590 - 18 = 572 and 290 - 18 = 272.
    EXPECT_EQ (readout.getInfoButtonArea(), juce::Rectangle<float> (572.0f, 272.0f, 18.0f, 18.0f));
    EXPECT_TRUE (rowsWithColour (hidden, 100, juce::Colour (0xff00ffff)).empty()); // no line
    // A point just inside the button's left edge, at half its height.
    EXPECT_GT (hidden.getPixelAt (574, 281).getAlpha(), 0);
    EXPECT_TRUE (readout.hitTest (580, 280));
    EXPECT_FALSE (readout.hitTest (300, 150));

    readout.mouseDown (mouseEventAt (readout, 580.0f, 280.0f, 580.0f, 280.0f));
    // The value need not change within the click itself, so the test waits for it.
    EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return static_cast<bool> (readout.getShowValue().getValue()); }));
}

TEST_F (Readout, ANewFontHeightMeasuresTheProbeText)
{
    readout.setFontHeight (14);
    paintAt (101, 100);
    const int width14 = readout.getBoxArea().getWidth();

    readout.setFontHeight (28);
    paintAt (101, 100);
    // Text widths depend on the font, so only their order is checked.
    EXPECT_GT (readout.getBoxArea().getWidth(), width14);
    // The margin grows with the font: 0.4 of 28 is 11.2, taken as 11, just as 20 px rows have
    // margins of 8.
    EXPECT_EQ (readout.getBoxArea().getHeight(), 4 * 28 + 2 * 11);
}

// The corner is tried with two columns, then with one, then the places right and left of the
// pointer. If none shows whole, the two-column corner is used anyway.
TEST (MousePositionInfoModel, TheBoxOpensInTheFirstPlaceThatShowsWhole)
{
    using R = juce::Rectangle<int>;
    const R bounds (0, 0, 600, 300);
    // Sizes of the box as width and height, with two columns and with one.
    const juce::Point<int> two (250, 96), one (140, 150);
    // Where something covers the graphs, as a left part or a block.
    const auto clearOf = [] (R covered) { return [covered] (R box) { return ! box.intersects (covered); }; };

    // In the corner a box ends 10 px from the edges: 600 - 10 - 250 = 340 and 300 - 10 - 96 = 194.
    // Beside the pointer it keeps that row and starts at 20 + 10 = 30, or ends before it at 299 +
    // 250 = 549. The empty area of the first case intersects nothing.
    const struct
    {
        const char* name;
        int pointerX;
        R covered;
        R box;
        bool twoColumns;
    } cases[] = {
        { "nothing covers the corner", 100, {}, { 340, 194, 250, 96 }, true },
        { "the drawer over the corner's left part: one column in the corner",
          400,
          { 0, 0, 380, 300 },
          { 450, 140, 140, 150 },
          false },
        { "a wider drawer: nothing shows whole, the corner as before",
          500,
          { 0, 0, 500, 300 },
          { 340, 194, 250, 96 },
          true },
        { "a button in the corner: right of the pointer", 20, { 560, 250, 40, 50 }, { 30, 194, 250, 96 }, true },
        { "a button in the corner, the pointer far right: left of it",
          560,
          { 560, 250, 40, 50 },
          { 299, 194, 250, 96 },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto place = MousePositionInfo::placeBox (bounds, { c.pointerX, 150 }, two, one, clearOf (c.covered));
        EXPECT_EQ (place.box, c.box);
        EXPECT_EQ (place.twoColumns, c.twoColumns);
    }
}
