#include "editor/GuiContainer.h"
#include "editor/TessaroAudioProcessorEditor.h"
#include "processor/SyncGroupTable.h"
#include "processor/TessaroAudioProcessor.h"
#include "support/MessageLoop.h"
#include "tests/processor/PresetTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Every text of the meters, as the components themselves say where they write it, in every
// layout the factory presets give, with and without the history table: no two overlap, none
// leaves its view, and the numbers over the bars stay out of the bars.

namespace
{
using ProcessorTest::makeProcessor;
using ProcessorTest::twoChannels;

struct Caption
{
    juce::String name;
    /** Content coordinates. */
    juce::Rectangle<int> area;
    /** Where it must stay (content coordinates). */
    juce::Rectangle<int> view;
};

/** The table as the layouts under test have it. */
enum class Table
{
    closed,
    compact, // open at its stored height of 200 px
    full     // dragged up to the whole height the content has for it
};

const char* nameOf (Table table)
{
    return table == Table::closed ? "closed" : table == Table::compact ? "compact" : "full";
}

class EditorCaptionLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.emplace(); // what the presets store stays out of the settings later tests read
        processor = makeProcessor (twoChannels);
        processor->prepareToPlay (48000.0, 512);
        // Three minutes and a bit of history: time captions of several parts ("3m 10s").
        ProcessorTest::runSine (*processor, 190.0, -12.0);
        processor->timerCallback();
    }

    void TearDown() override
    {
        processor->synchroniser.leaveSyncGroup();
        processor.reset();
        SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
        home.reset();
    }

    static void addNumeric (std::vector<Caption>& captions, const char* name, juce::Component& numeric,
                            juce::Rectangle<int> content)
    {
        if (numeric.isVisible() && ! numeric.getBounds().isEmpty())
            captions.push_back ({ name, numeric.getBounds(), content });
    }

    /** Every text the content shows now, with its view. */
    static std::vector<Caption> captionsOf (GuiContainer& c)
    {
        std::vector<Caption> captions;
        const auto content = c.getLocalBounds();
        const auto inContent = [&c] (juce::Component& child, juce::Rectangle<int> area)
        { return c.getLocalArea (&child, area); };

        for (auto* caption : { static_cast<juce::Component*> (&c.getLoudnessCaption()),
                               static_cast<juce::Component*> (&c.getPsrPlrCaption()) })
        {
            if (! caption->isVisible())
                continue;

            const auto areas = caption == &c.getLoudnessCaption() ? c.getLoudnessCaption().getTextAreas()
                                                                  : c.getPsrPlrCaption().getTextAreas();

            for (size_t i = 0; i < areas.size(); ++i)
                captions.push_back (
                    { (caption == &c.getLoudnessCaption() ? "loudness scale " : "PSR scale ") + juce::String ((int) i),
                      inContent (*caption, areas[i]), inContent (*caption, caption->getLocalBounds()) });
        }

        addNumeric (captions, "M", c.getMomentaryNumeric(), content);
        addNumeric (captions, "S", c.getShortTermNumeric(), content);
        addNumeric (captions, "LRA", c.getLoudnessRangeNumeric(), content);
        addNumeric (captions, "I", c.getIntegratedNumeric(), content);
        addNumeric (captions, "PSR", c.getPsrNumeric(), content);
        addNumeric (captions, "PLR", c.getPlrNumeric(), content);
        addNumeric (captions, "M_Max", c.getMaximumMomentaryNumeric(), content);
        addNumeric (captions, "S_Max", c.getMaximumShortTermNumeric(), content);
        addNumeric (captions, "PSR_Min", c.getMinimumPsrNumeric(), content);
        addNumeric (captions, "True Peak", c.getTruePeakCaptionLabel(), content);
        addNumeric (captions, "True Peak value", c.getTruePeakValueLabel(), content);
        return captions;
    }

    static std::vector<Caption> timeCaptionsOf (GuiContainer& c)
    {
        std::vector<Caption> captions;
        auto& grid = c.getHistoryGroup().getTimeGrid();

        if (! c.getHistoryGroup().isVisible() || grid.getWidth() <= 0)
            return captions;

        const auto view = c.getLocalArea (&grid, grid.getLocalBounds());

        for (const auto& area : grid.getCaptionAreas())
            captions.push_back ({ "time caption", c.getLocalArea (&grid, area), view });

        return captions;
    }

    /** Each caption stays in its view and overlaps neither one after it nor any of `others`. */
    static void expectApart (const std::vector<Caption>& captions, const std::vector<Caption>& others)
    {
        const auto overlapFailure = [] (const Caption& a, const Caption& b)
        { ADD_FAILURE() << a.name << " " << a.area.toString() << " overlaps " << b.name << " " << b.area.toString(); };

        for (size_t i = 0; i < captions.size(); ++i)
        {
            const auto& a = captions[i];
            EXPECT_TRUE (a.view.contains (a.area))
                << a.name << " " << a.area.toString() << " leaves " << a.view.toString();

            for (size_t j = i + 1; j < captions.size(); ++j)
                if (a.area.intersects (captions[j].area))
                    overlapFailure (a, captions[j]);

            for (const auto& b : others)
                if (a.area.intersects (b.area))
                    overlapFailure (a, b);
        }
    }

    /** Opens the editor on the processor's settings and checks it; the time window is moved
        through one line spacing so that a caption passes the graph's right edge. */
    void checkEditor (float percent, Table table)
    {
        processor->interfaceSizeInPercent = percent;
        processor->showListViewer = table != Table::closed;
        processor->listViewerHeight = table == Table::full ? processor->editorHeight : 200;

        TessaroAudioProcessorEditor editor (*processor);
        auto& c = editor.getContent();
        c.stopTimer();
        ASSERT_TRUE (MessageLoop::flush());
        ASSERT_TRUE (MessageLoop::pumpUntil (
            [&c] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&c.getListViewer()); }));
        c.updateLayout();

        const auto captions = captionsOf (c);

        expectApart (captions, {});

        for (const auto& caption : captions)
        {
            if (table != Table::closed)
            {
                EXPECT_FALSE (caption.area.intersects (c.getListViewer().getBounds()))
                    << caption.name << " under the table: " << caption.area.toString();
            }
        }

        // The numbers over the bars keep out of every bar.
        for (const auto& caption : captions)
        {
            if (! (caption.name.contains ("Max") || caption.name.contains ("Min") || caption.name.contains ("True")))
                continue;

            for (auto* bar :
                 { static_cast<juce::Component*> (&c.getMomentaryBar()),
                   static_cast<juce::Component*> (&c.getShortTermBar()),
                   static_cast<juce::Component*> (&c.getLoudnessRangeBar()),
                   static_cast<juce::Component*> (&c.getIntegratedBar()),
                   static_cast<juce::Component*> (&c.getPsrBar()), static_cast<juce::Component*> (&c.getPlrBar()) })
            {
                if (bar->isVisible())
                {
                    EXPECT_FALSE (caption.area.intersects (bar->getBounds()))
                        << caption.name << " " << caption.area.toString() << " over a bar at "
                        << bar->getBounds().toString();
                }
            }
        }

        auto& grid = c.getHistoryGroup().getTimeGrid();
        const float range = grid.getVisibleRange();

        for (int step = 0; step < 40; ++step)
        {
            const float offset = 190.0f - range - static_cast<float> (step) * range / 40.0f;
            grid.setTimeRange (offset, range);
            SCOPED_TRACE ("time window from " + juce::String (offset));
            expectApart (timeCaptionsOf (c), captions);
        }
    }

    std::optional<PresetTest::ScopedTemporaryHome> home;
    std::unique_ptr<TessaroAudioProcessor> processor;
};
} // namespace

TEST_F (EditorCaptionLayout, NoTextOverlapsAnotherOrLeavesItsViewInAnyPresetsLayout)
{
    std::vector<int> presets { -1 }; // the settings the processor starts with

    for (int i = processor->getNumPresets() - processor->getNumFactoryPresets(); i < processor->getNumPresets(); ++i)
        presets.push_back (i);

    ASSERT_GT (presets.size(), 50u);

    for (const int preset : presets)
    {
        if (preset >= 0)
        {
            processor->setCurrentPresetIndex (preset);
            ASSERT_TRUE (processor->applyRequestedPreset());
        }

        for (const float percent : { 100.0f, 200.0f })
        {
            for (const auto table : { Table::closed, Table::compact, Table::full })
            {
                SCOPED_TRACE ((preset < 0 ? juce::String ("start-up settings") : processor->getPresetName (preset))
                              + " at " + juce::String (percent) + " %, table " + nameOf (table) + ", "
                              + juce::String (processor->editorWidth) + " x " + juce::String (processor->editorHeight));
                checkEditor (percent, table);
            }
        }
    }
}
