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

        // A group without room is drawn nowhere, its grid with it.
        if (! c.getHistoryGroup().isVisible() || c.getHistoryGroup().getBounds().isEmpty() || grid.getWidth() <= 0)
            return captions;

        const auto view = c.getLocalArea (&grid, grid.getLocalBounds());

        for (const auto& area : grid.getCaptionAreas())
            captions.push_back ({ "time caption", c.getLocalArea (&grid, area), view });

        return captions;
    }

    /** The buttons and controls shown now, each with the place it must stay in: the content, or
        the adjustment section for its own and for reset and pause while they stand there. */
    static std::vector<Caption> buttonsOf (GuiContainer& c)
    {
        std::vector<Caption> buttons;
        auto& section = c.getAdjustmentComponent();
        const auto sectionArea = section.getBounds();
        const auto add = [&] (const char* name, juce::Component& button, juce::Rectangle<int> view)
        {
            if (button.isVisible() && ! button.getBounds().isEmpty())
                buttons.push_back ({ name, c.getLocalArea (button.getParentComponent(), button.getBounds()), view });
        };
        const bool resetAndPauseInSection = sectionArea.contains (c.getResetButton().getBounds().getCentre());

        add ("reset", c.getResetButton(), resetAndPauseInSection ? sectionArea : c.getLocalBounds());
        add ("pause", c.getPauseButton(), resetAndPauseInSection ? sectionArea : c.getLocalBounds());
        add ("help", c.getTooltip(), c.getLocalBounds());
        add ("list", c.getListButton(), c.getLocalBounds());
        add ("file", c.getFileButton(), c.getLocalBounds());
        add ("report", c.getReportButton(), c.getLocalBounds());

        // The drawer's tab, as far as it shows at the left edge while the drawer is closed. It lies
        // over everything, the section too where the window is narrower than the section and the
        // tab together: the section cannot make way.
        auto& tab = c.getSettingsPanel().getShowOrHideButton();
        const auto tabArea = c.getLocalArea (&tab, tab.getLocalBounds()).getIntersection (c.getLocalBounds());

        if (c.getSettingsPanel().isVisible() && ! tabArea.intersects (sectionArea))
            buttons.push_back ({ "settings tab", tabArea, c.getLocalBounds() });

        if (section.isVisible() && ! sectionArea.isEmpty())
        {
            add ("adjust to", section.adjustToButton, sectionArea);
            add ("adjustment type", section.adjustmentTypeSwitcher, sectionArea);
            add ("adjustment target", section.adjustmentTargetSlider, sectionArea);
            add ("power", section.powerButton, sectionArea);
            add ("fader", section.gainSlider, sectionArea);
            add ("undo", section.undoButton, sectionArea);
            add ("redo", section.redoButton, sectionArea);
            add ("sync group", section.syncGroupBox, sectionArea);
        }

        return buttons;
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

    /** The settings the processor starts with (-1), then every factory preset. */
    std::vector<int> startUpAndFactoryPresets() const
    {
        std::vector<int> presets { -1 };

        const int firstFactoryPreset = processor->getNumPresets() - processor->getNumFactoryPresets();

        for (int i = firstFactoryPreset; i < processor->getNumPresets(); ++i)
            presets.push_back (i);

        return presets;
    }

    /** Puts a preset of startUpAndFactoryPresets() in force; whether that worked. */
    bool applyPreset (int preset)
    {
        if (preset < 0)
            return true;

        processor->setCurrentPresetIndex (preset);
        return processor->applyRequestedPreset();
    }

    juce::String presetName (int preset) const
    {
        return preset < 0 ? juce::String ("start-up settings") : processor->getPresetName (preset);
    }

    /** The interface size and the table as the processor's settings. */
    void setView (float percent, Table table)
    {
        processor->interfaceSizeInPercent = percent;
        processor->showListViewer = table != Table::closed;
        processor->listViewerHeight = table == Table::full ? processor->editorHeight : 200;
    }

    /** Stops the content's own refresh and waits until the table stands still. */
    static bool settled (GuiContainer& c)
    {
        c.stopTimer();
        return MessageLoop::flush()
               && MessageLoop::pumpUntil (
                   [&c] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&c.getListViewer()); });
    }

    /** Opens the editor on the processor's settings and checks it; the time window is moved
        through one line spacing so that a caption passes the graph's right edge. */
    void checkEditor (float percent, Table table)
    {
        setView (percent, table);

        TessaroAudioProcessorEditor editor (*processor);
        auto& c = editor.getContent();
        ASSERT_TRUE (settled (c));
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
    const auto presets = startUpAndFactoryPresets();
    ASSERT_GT (presets.size(), 50u);

    for (const int preset : presets)
    {
        ASSERT_TRUE (applyPreset (preset));

        for (const float percent : { 100.0f, 200.0f })
        {
            for (const auto table : { Table::closed, Table::compact, Table::full })
            {
                SCOPED_TRACE (presetName (preset) + " at " + juce::String (percent) + " %, table " + nameOf (table)
                              + ", " + juce::String (processor->editorWidth) + " x "
                              + juce::String (processor->editorHeight));
                checkEditor (percent, table);
            }
        }
    }
}

TEST_F (EditorCaptionLayout, NothingIsDrawnOverAnythingAtAnySizeTheCornerAllows)
{
    // Window sizes from the design size down to the smallest the corner allows (10 x 250).
    const int widths[] = { 1075, 900, 760, 660, 560, 480, 420, 383, 330, 300, 240, 200, 150, 118, 100, 60, 10 };
    const int heights[] = { 455, 400, 330, 280, 250 };

    for (const int preset : startUpAndFactoryPresets())
    {
        ASSERT_TRUE (applyPreset (preset));

        const int presetWidth = processor->editorWidth;
        const int presetHeight = processor->editorHeight;

        for (const float percent : { 100.0f, 200.0f })
        {
            for (const auto table : { Table::closed, Table::compact })
            {
                processor->editorWidth = presetWidth;
                processor->editorHeight = presetHeight;
                setView (percent, table);

                TessaroAudioProcessorEditor editor (*processor);
                auto& c = editor.getContent();
                ASSERT_TRUE (settled (c));

                for (const int height : heights)
                {
                    for (const int width : widths)
                    {
                        editor.setSize (width, height);
                        // The section moves its controls for reset and pause when told, a message later.
                        auto& section = c.getAdjustmentComponent();
                        const bool resetAndPauseInSection =
                            section.getBounds().contains (c.getResetButton().getBounds().getCentre());

                        if (resetAndPauseInSection != (section.getContentOffset() != 0))
                        {
                            ASSERT_TRUE (MessageLoop::flush());
                        }
                        SCOPED_TRACE (presetName (preset) + " at " + juce::String (percent) + " %, table "
                                      + nameOf (table) + ", window " + juce::String (width) + " x "
                                      + juce::String (height));

                        auto items = captionsOf (c);
                        const auto buttons = buttonsOf (c);
                        items.insert (items.end(), buttons.begin(), buttons.end());
                        const auto times = timeCaptionsOf (c);
                        items.insert (items.end(), times.begin(), times.end());
                        expectApart (items, {});

                        if (HasFailure())
                            return;
                    }
                }
            }
        }
    }
}

TEST_F (EditorCaptionLayout, NumbersSideBySideKeepAGapAtTheirWidestText)
{
    for (const int preset : startUpAndFactoryPresets())
    {
        ASSERT_TRUE (applyPreset (preset));

        setView (100.0f, Table::closed);
        TessaroAudioProcessorEditor editor (*processor);
        auto& c = editor.getContent();
        ASSERT_TRUE (settled (c));
        SCOPED_TRACE (presetName (preset) + ", " + juce::String (c.getWidth()) + " x " + juce::String (c.getHeight()));

        // Six characters: the widest a level can read ("-∞" stands below -300).
        std::vector<LoudnessNumeric*> numbers;

        for (auto* numeric :
             { &c.getMomentaryNumeric(), &c.getShortTermNumeric(), &c.getLoudnessRangeNumeric(),
               &c.getIntegratedNumeric(), &c.getPsrNumeric(), &c.getPlrNumeric(), &c.getMaximumMomentaryNumeric(),
               &c.getMaximumShortTermNumeric(), &c.getMinimumPsrNumeric() })
        {
            numeric->getValueObject().referTo (juce::Value (-288.8));

            if (numeric->isVisible() && ! numeric->getBounds().isEmpty())
                numbers.push_back (numeric);
        }

        ASSERT_TRUE (MessageLoop::flush());

        for (size_t i = 0; i < numbers.size(); ++i)
        {
            for (size_t j = i + 1; j < numbers.size(); ++j)
            {
                const auto& a = numbers[i]->getNumber();
                const auto& b = numbers[j]->getNumber();
                ASSERT_EQ (a.getPaintedText().length(), 6) << a.getPaintedText();
                const auto textA = c.getLocalArea (&a, a.getPaintedTextBounds());
                const auto textB = c.getLocalArea (&b, b.getPaintedTextBounds());

                if (textA.getBottom() <= textB.getY() || textB.getBottom() <= textA.getY())
                    continue; // not side by side

                const float gap = std::max (textB.getX() - textA.getRight(), textA.getX() - textB.getRight());
                const float textHeight = static_cast<float> (std::min (a.getHeight(), b.getHeight()));
                EXPECT_GE (gap, 0.3f * textHeight - 1.0f) << a.getPaintedText() << " at " << textA.toString() << " and "
                                                          << b.getPaintedText() << " at " << textB.toString();
            }
        }
    }
}
