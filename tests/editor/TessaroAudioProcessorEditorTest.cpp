/*
 * Opens the editor on a real processor and checks that the window, its content and the size stored
 * in the processor stay in step. The content keeps unscaled pixels and carries the interface size
 * as a transform; a window side is the content side times the scale, rounded down, and the way
 * back rounds up. Sizes changed elsewhere are adopted in timerCallback, which the tests call
 * directly instead of waiting. The interface size also travels through SyncGroupTable and the
 * settings file, so the fixture resets both around each test.
 */
#include "editor/EditorSizing.h"
#include "editor/TessaroAudioProcessorEditor.h"
#include "processor/InterfaceSize.h"
#include "processor/ProgramSettingsFile.h"
#include "processor/SyncGroupTable.h"
#include "processor/TessaroAudioProcessor.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using ProcessorTest::makeProcessor;
using ProcessorTest::twoChannels;

class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both resets come before the processor is made, because a new processor reads the
        // settings file; leftovers of another test would change the opening size.
        ProgramSettingsFile::defaultFile().deleteFile();
        SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
        processor = makeProcessor (twoChannels);
    }

    void TearDown() override
    {
        // The processor goes first, so that nothing it does on the way out can outlast the resets.
        processor.reset();
        SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
        ProgramSettingsFile::defaultFile().deleteFile();
    }

    std::unique_ptr<TessaroAudioProcessor> processor;
};

float scaleOf (const juce::Component& c)
{
    return c.getTransform().mat00;
}
} // namespace

TEST_F (EditorWindow, OpensAtTheStoredSizeScaledByTheInterfaceSize)
{
    // At 150 %, 1612.5 becomes a window of 1612, and 1612 / 1.5 = 1074.67 rounds up to 1075 again.
    // At 50 %, 537.5 becomes 537, which is exactly 1074 content pixels. The corner is 16 px times
    // the scale.
    const struct
    {
        float percent;
        int width, height, corner;
        // The stored size as the window gives it back: at 50 % an odd side loses its half pixel.
        int contentWidth, contentHeight;
    } cases[] = {
        { 100.0f, 1075, 455, 16, 1075, 455 },
        { 150.0f, 1612, 682, 24, 1075, 455 },
        { 50.0f, 537, 227, 8, 1074, 454 },
        { 200.0f, 2150, 910, 32, 1075, 455 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        // Set anew each round, because the editor writes the size back: the 50 % case leaves 1074
        // x 454.
        processor->editorWidth = 1075;
        processor->editorHeight = 455;
        processor->interfaceSizeInPercent = c.percent;
        TessaroAudioProcessorEditor editor (*processor);

        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        // The content keeps its size in content pixels and carries the scale.
        EXPECT_EQ (editor.getContent().getBounds(), juce::Rectangle<int> (0, 0, c.contentWidth, c.contentHeight));
        EXPECT_FLOAT_EQ (scaleOf (editor.getContent()), c.percent / 100.0f);
        EXPECT_EQ (editor.getResizableCorner().getBounds(),
                   juce::Rectangle<int> (c.width - c.corner, c.height - c.corner, c.corner, c.corner));
        EXPECT_EQ (processor->editorWidth, c.contentWidth);
        EXPECT_EQ (processor->editorHeight, c.contentHeight);
    }
}

TEST_F (EditorWindow, ACornerDragStoresTheContentSizeAndTheNextTickRoundsTheWindow)
{
    processor->interfaceSizeInPercent = 150.0f;
    TessaroAudioProcessorEditor editor (*processor);

    editor.setSize (1000, 682); // what the corner does
    EXPECT_EQ (processor->editorWidth, 667); // ceil (666.67)
    EXPECT_EQ (processor->editorHeight, 455);

    // The tick works out the window from the stored 667 and has to arrive at the 1000 it already
    // has, or the window would creep after a drag.
    editor.timerCallback();
    EXPECT_EQ (editor.getWidth(), 1000); // floor (1000.5)
    EXPECT_EQ (editor.getContent().getWidth(), 667);

    // The corner stops at 10 x 250 window pixels.
    auto& constrainer = editor.getConstrainer();
    juce::Rectangle<int> dragged (0, 0, 4, 100);
    // The flags name the moving sides in the order top, left, bottom, right, so this is a drag of
    // the lower right corner. The rectangle is corrected in place.
    constrainer.checkBounds (dragged, editor.getBounds(), {}, false, false, true, true);
    EXPECT_EQ (dragged.getWidth(), 10);
    EXPECT_EQ (dragged.getHeight(), 250);
}

TEST_F (EditorWindow, FollowsSizeChangesMadeElsewhereWithinOneTick)
{
    TessaroAudioProcessorEditor editor (*processor);

    // A loaded host state with another size.
    auto state = processor->createStateXml ({}, true);
    state.setAttribute ("editorWidth", 900);
    state.setAttribute ("editorHeight", 500);
    // The state goes to the processor, not to the open editor, whose next tick has to adopt the
    // size.
    processor->loadStateXml (&state, 0);
    editor.timerCallback();
    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_EQ (editor.getHeight(), 500);

    // Only the interface size changes, and back to 100: the identity transform again.
    processor->interfaceSizeInPercent = 120.0f;
    editor.timerCallback();
    // The stored width is still 900, so the window becomes 900 * 1.2 = 1080.
    EXPECT_EQ (editor.getWidth(), 1080);
    EXPECT_FLOAT_EQ (scaleOf (editor.getContent()), 1.2f);

    processor->interfaceSizeInPercent = 100.0f;
    editor.timerCallback();
    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_TRUE (editor.getContent().getTransform().isIdentity());
}

TEST_F (EditorWindow, ReopeningKeepsTheLastSize)
{
    {
        TessaroAudioProcessorEditor editor (*processor);
        editor.setSize (800, 400);
    }

    TessaroAudioProcessorEditor reopened (*processor);
    EXPECT_EQ (reopened.getWidth(), 800);
    EXPECT_EQ (reopened.getHeight(), 400);
}

TEST_F (EditorWindow, AnInterfaceSizeOfZeroNegativeOrNanNeverReachesADivision)
{
    // `used` is the percentage that has to take effect: 50 at the low end, 400 at the high end.
    // NaN compares false with any limit and would slip through a plain comparison, so it has a
    // result of its own, 100.
    const struct
    {
        const char* name;
        float percent;
        float used;
    } cases[] = {
        { "zero", 0.0f, 50.0f },
        { "negative", -20.0f, 50.0f },
        { "nan", std::numeric_limits<float>::quiet_NaN(), 100.0f },
        { "infinite", std::numeric_limits<float>::infinity(), 400.0f },
        { "huge", 1.0e9f, 400.0f },
        { "tiny", 1.0e-30f, 50.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->editorWidth = 1000;
        processor->editorHeight = 400;
        processor->interfaceSizeInPercent = c.percent;
        TessaroAudioProcessorEditor editor (*processor);

        // 1000 x 400 scales without a remainder here (500 x 200 at 50 %, 4000 x 1600 at 400 %), so
        // the stored size has to come back unchanged.
        const auto expected = EditorSizing::windowSizeFor (1000, 400, c.used);
        EXPECT_EQ (editor.getWidth(), expected.x);
        EXPECT_EQ (editor.getHeight(), expected.y);
        EXPECT_EQ (processor->editorWidth, 1000);
        EXPECT_EQ (processor->editorHeight, 400);
        editor.timerCallback(); // and a tick does not start resizing in circles
        EXPECT_EQ (editor.getWidth(), expected.x);
    }

    // A broken stored size is limited as well.
    processor->interfaceSizeInPercent = 100.0f;
    processor->editorWidth = 0;
    processor->editorHeight = -5;
    TessaroAudioProcessorEditor editor (*processor);
    EXPECT_GE (editor.getWidth(), 1);
    EXPECT_GE (processor->editorWidth, 1);
    EXPECT_GE (processor->editorHeight, 1);
}

TEST_F (EditorWindow, ProcessorsClampTheInterfaceSizeTheyReadOrAdopt)
{
    auto second = makeProcessor (twoChannels);

    // Another instance (or a faulty settings control) shares a size of zero, then NaN.
    for (const float shared : { 0.0f, std::numeric_limits<float>::quiet_NaN(), -100.0f })
    {
        SyncGroupTable::getInstance().interfaceSizeInPercent = shared;
        second->timerCallback();
        // Together these catch NaN as well, since a comparison with NaN is false and fails the
        // expectation.
        EXPECT_GE (second->interfaceSizeInPercent, InterfaceSize::minimumPercent);
        EXPECT_LE (second->interfaceSizeInPercent, InterfaceSize::maximumPercent);
    }

    // An instance's own field set to NaN is not shared as NaN.
    SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
    processor->interfaceSizeInPercent = std::numeric_limits<float>::quiet_NaN();
    processor->timerCallback();
    EXPECT_FLOAT_EQ (processor->interfaceSizeInPercent, InterfaceSize::defaultPercent);
    EXPECT_FALSE (std::isnan (SyncGroupTable::getInstance().interfaceSizeInPercent));

    // And one in the settings file is read as the nearest offered size.
    {
        // The block ends this file object before the third processor is made and reads the file.
        ProgramSettingsFile file (ProgramSettingsFile::defaultFile());
        file.setValue ("interfaceSizeInPercent", "0");
    }
    auto third = makeProcessor (twoChannels);
    EXPECT_FLOAT_EQ (third->interfaceSizeInPercent, InterfaceSize::minimumPercent);
}

TEST (EditorSizing, ConversionsBetweenWindowAndContentPixels)
{
    // Content is window / scale, rounded up and at least 1: 10 / 4 = 2.5 gives 3, and 0 gives 1.
    const struct
    {
        int window;
        float percent;
        int content;
    } toContent[] = { { 1000, 150.0f, 667 }, { 1612, 150.0f, 1075 }, { 682, 150.0f, 455 }, { 1075, 100.0f, 1075 },
                      { 10, 400.0f, 3 }, { 250, 50.0f, 500 }, { 0, 100.0f, 1 } };

    for (const auto& c : toContent)
    {
        SCOPED_TRACE (juce::String (c.window) + " at " + juce::String (c.percent));
        EXPECT_EQ (EditorSizing::contentSizeFor (c.window, c.window, c.percent).x, c.content);
    }

    // Rounded down: 667 * 1.5 = 1000.5 gives 1000, which the table above turns into 667 again, so
    // repeated conversions do not drift.
    EXPECT_EQ (EditorSizing::windowSizeFor (667, 455, 150.0f), juce::Point<int> (1000, 682));
    EXPECT_EQ (EditorSizing::cornerWindowSide (150.0f), 24);
    // 0 % is raised to 50 % first, hence half of 16.
    EXPECT_EQ (EditorSizing::cornerWindowSide (0.0f), 8);
}

TEST_F (EditorWindow, SeveralEditorsShareOneLookAndFeelThatLeavesWithTheLast)
{
    auto second = makeProcessor (twoChannels);
    auto first = std::make_unique<TessaroAudioProcessorEditor> (*processor);
    auto* shared = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (dynamic_cast<TessaroLookAndFeel*> (shared), nullptr);

    auto other = std::make_unique<TessaroAudioProcessorEditor> (*second);
    // The same address shows that the second editor joins the existing look instead of installing
    // another.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    // The editor that came first leaves first, so the look must not depend on the one that
    // installed it.
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    other.reset();
    EXPECT_EQ (dynamic_cast<TessaroLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
