/*
 * Runs a real processor together with the editor content built on it and checks that measurements,
 * settings and user actions pass between them. From processor to editor the way is timerCallback,
 * which the tests call by hand after feeding audio or changing a field. From editor to processor
 * the way is a juce::Value in the settings, whose listeners are told asynchronously, so
 * deliverValueChanges has to run before the processor or the layout is looked at. The fixture
 * makes the processor for each test, and the test itself decides when to open the content.
 */
#include "editor/GuiContainer.h"
#include "editor/GuiContainerHelpTexts.h"
#include "engine/TextFormatting.h"
#include "processor/ProgramSettingsFile.h"
#include "processor/TessaroAudioProcessor.h"
#include "support/MessageLoop.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace ProcessorTest;

/** Lets the Values' asynchronous change messages arrive. */
void deliverValueChanges()
{
    MessageLoop::flush();
}

class EditorContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = makeProcessor (twoChannels);
        processor->prepareToPlay (48000.0, 512);
        // The processor's periodic work is run once by hand, so that it has been done before a
        // test opens the content.
        processor->timerCallback();
    }

    void TearDown() override
    {
        // The content was built on a reference to the processor, so it has to go first; the other
        // order would leave it with a dangling reference.
        content.reset();
        processor.reset();
    }

    // Kept apart from SetUp so that a test can set parameters first and see what the content makes
    // of them at its start. The returned reference is valid until TearDown or another call, which
    // replaces the content.
    GuiContainer& open()
    {
        content = std::make_unique<GuiContainer> (*processor);
        content->stopTimer(); // the tests tick it themselves
        // A component gets its layout when its size changes, so this call places the children
        // whose widths and bounds are checked later.
        content->setSize (1075, 455);
        return *content;
    }

    std::unique_ptr<TessaroAudioProcessor> processor;
    std::unique_ptr<GuiContainer> content;
};
} // namespace

TEST_F (EditorContent, OneTickPutsTheMeasurementsIntoTheDisplays)
{
    auto& c = open();
    // Five seconds are more than the three that short-term loudness looks back on, so its window
    // is full of the sine.
    runSine (*processor, 5.0, -20.0);
    c.timerCallback();

    // Why -20 is expected: a sine peaking at -20 dBFS has a mean square of about -23 dB in each
    // channel, and two equal channels add 3 dB. At 1 kHz the gain of the K-weighting cancels the
    // constant of the loudness formula.
    const double momentary = processor->getMomentaryLoudness();
    EXPECT_NEAR (momentary, -20.0, 0.1); // a 1 kHz sine peaking at -20 dBFS on both channels
    // No message loop runs between the tick and these checks. A Value stores what it is given at
    // once, and only the news to its listeners comes later.
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getMomentaryBar().getLoudnessValue().getValue()), momentary);
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getMomentaryNumeric().getValueObject().getValue()), momentary);
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getShortTermBar().getLoudnessValue().getValue()),
                      static_cast<double> (processor->getShortTermLoudness()));
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getIntegratedBar().getLoudnessValue().getValue()),
                      static_cast<double> (processor->getIntegratedLoudness (true)));
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getLoudnessRangeNumeric().getValueObject().getValue()),
                      static_cast<double> (processor->getLoudnessRange()));
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getPsrBar().getPsrValue().getValue()),
                      static_cast<double> (processor->getLoudnessHistoryData().getLatestPsr()));
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getPlrBar().getPlrValue().getValue()), static_cast<double> (processor->getPlr()));
    EXPECT_EQ (c.getTruePeakValueLabel().getText(),
               TextFormatting::formatDecimal (processor->getMaximumTruePeak (true), 2) + " dB");

    // The number's colour is the zone's: the level lies well above target + a tenth of the
    // upper tolerance.
    processor->shortTermTarget = -40.0;
    // The short-term level is about -20, so a target of -40 leaves it some 20 above, far beyond
    // the tolerance. The second target, 0, puts it 20 below and gives the low colour.
    c.timerCallback();
    EXPECT_EQ (c.getShortTermTextColour().toString(), processor->shortTermLoudnessOverTextColour);
    processor->shortTermTarget = 0.0;
    c.timerCallback();
    EXPECT_EQ (c.getShortTermTextColour().toString(), processor->shortTermLoudnessLowTextColour);

    // PSR: the text-colour list's entry for the value, whatever the list's length.
    const auto psr = static_cast<double> (processor->getLoudnessHistoryData().getLatestPsr());
    // Below 42, the last entry of the default list, the truncated value is itself the index, so
    // the next check can do without the limit that the rule applies.
    ASSERT_LT (psr, 42.0);
    EXPECT_EQ (c.getPsrTextColour().toString(), processor->psrTextColours[static_cast<int> (psr)]);
}

TEST_F (EditorContent, TheLraNumberBlinksWhileLessThanAMinuteIsMeasuredUnlessPaused)
{
    auto& c = open();
    // 1.4 s is chosen to end in a dark phase of the blinking. The assertions on the elapsed time
    // make sure of that, since the measurement counts what it has processed and not what was asked
    // for.
    runSine (*processor, 1.4, -20.0);
    const float elapsed = processor->getLoudnessMeasurement().elapsedSeconds();
    ASSERT_GE (elapsed, 1.2f);
    ASSERT_LT (elapsed, 1.8f);

    c.timerCallback();
    EXPECT_EQ (c.getLoudnessRangeNumeric().getAlpha(), 0.0f);

    // No audio runs between the two ticks, so the elapsed time is the same and only the pause can
    // bring the number back.
    setPlainValue (*processor->pauseParameter, 1.0f);
    c.timerCallback();
    EXPECT_EQ (c.getLoudnessRangeNumeric().getAlpha(), 1.0f);
    // Host automation of "pause" moved the button without its click handler.
    EXPECT_TRUE (c.getPauseButton().getToggleState());

    // The pause has to end first, otherwise it alone would keep the number steady. After that the
    // total is about 61.4 s, past the minute in which the number blinks.
    setPlainValue (*processor->pauseParameter, 0.0f);
    runSine (*processor, 60.0, -20.0);
    c.timerCallback();
    EXPECT_EQ (c.getLoudnessRangeNumeric().getAlpha(), 1.0f);
}

TEST_F (EditorContent, SettingsChangedInTheProcessorReachTheValuesAndTheLayoutWithinATick)
{
    auto& c = open();
    // The width is stored with a sign while the bar uses its size: -60 gives a bar 60 px wide.
    processor->loudnessBarWidth = -60;
    processor->psrAndPlrFirst = false;
    processor->showPsrBar = true;
    processor->measureTruePeak = true;
    c.timerCallback();
    // The tick writes the Values, and the layout and visibility follow from their change messages,
    // so both calls are needed before looking at the components.
    deliverValueChanges();

    EXPECT_EQ (static_cast<int> (c.getSettings().loudnessBarWidth.getValue()), -60);
    EXPECT_EQ (c.getShortTermBar().getWidth(), 60);
    EXPECT_TRUE (c.getPsrBar().isVisible());

    // True peak off hides PSR, PLR and the true-peak labels whatever their own flags.
    processor->showPlrBar = true;
    // The PLR flag was switched on just before, so that only the missing true-peak measurement can
    // be what hides its bar.
    processor->measureTruePeak = false;
    c.timerCallback();
    deliverValueChanges();
    EXPECT_FALSE (c.getPsrBar().isVisible());
    EXPECT_FALSE (c.getPsrNumeric().isVisible());
    EXPECT_FALSE (c.getPlrBar().isVisible());
    EXPECT_FALSE (c.getPsrHistory().isVisible());
    EXPECT_FALSE (c.getTruePeakCaptionLabel().isVisible());
    EXPECT_TRUE (c.getShortTermBar().isVisible());

    // A change made on the editor side reaches the processor and is not copied back.
    c.getSettings().loudnessBarWidth = -30;
    deliverValueChanges();
    EXPECT_EQ (processor->loudnessBarWidth, -30);
    EXPECT_EQ (c.getShortTermBar().getWidth(), 30);
    // Processor and Value agree on -30 by now, so the tick finds nothing to copy. Had the change
    // not reached the processor, its old -60 could come back here.
    c.timerCallback();
    EXPECT_EQ (static_cast<int> (c.getSettings().loudnessBarWidth.getValue()), -30);
}

TEST_F (EditorContent, ShortTermTargetMovesBarHistoryAndNumberTogether)
{
    auto& c = open();
    // The first half goes from the setting to the processor and needs the flush. The second half
    // goes from the processor to the displays, where the tick alone must be enough.
    c.getSettings().shortTermTarget = -18.0;
    deliverValueChanges();

    EXPECT_DOUBLE_EQ (processor->shortTermTarget, -18.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getShortTermBar().getTargetValue().getValue()), -18.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getShortTermHistory().getTargetValue().getValue()), -18.0);

    processor->integratedTarget = -16.0;
    c.timerCallback();
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getIntegratedBar().getTargetValue().getValue()), -16.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (c.getIntegratedHistory().getTargetValue().getValue()), -16.0);
}

TEST_F (EditorContent, AdjustmentSectionStartsWithTheProcessorsTypeAndSyncColours)
{
    // Both parameters are set before the content exists, because this test is about what it reads
    // while being built and not about later changes.
    setPlainValue (*processor->adjustmentTypeParameter, 3.0f);
    setPlainValue (*processor->syncGroupParameter, 0.0f);
    auto& c = open();

    auto& target = c.getAdjustmentComponent().adjustmentTargetSlider;
    EXPECT_EQ (target.getTextForValue (0.0), "auto");
    EXPECT_EQ (c.getSettings().adjustmentTargetUnit.toString(), " dB(TP)");
    // Group 0 means no sync group: the reset text is grey and the power button has its own blue.
    // Any text or button still gold here would claim a membership that doesn't exist.
    EXPECT_EQ (c.getResetButton().findColour (juce::TextButton::textColourOffId), juce::Colours::lightgrey);
    EXPECT_EQ (c.getAdjustmentComponent().powerButton.getOnColour(), juce::Colour (0xff0000bc));

    // Group 7 turns the sync colours gold and reaches the parameter.
    c.getSettings().syncGroup = 7;
    deliverValueChanges();
    // One change of the setting has three effects to keep together: the parameter, the colour of
    // the reset text and that of the power button.
    EXPECT_EQ (processor->syncGroupParameter->getIndex(), 7);
    EXPECT_EQ (c.getResetButton().findColour (juce::TextButton::textColourOffId), juce::Colours::gold);
    EXPECT_EQ (c.getAdjustmentComponent().powerButton.getOnColour(), juce::Colours::gold);

    // All 32 groups can be chosen.
    for (int group = 1; group <= 32; ++group)
        EXPECT_TRUE (c.getAdjustmentComponent().syncGroupBox.isItemEnabled (group));
}

TEST_F (EditorContent, HelpLabelsCarryTheComposedTexts)
{
    auto& c = open();
    // The labels are searched by their whole text, so a label with a slightly different wording
    // counts as absent.
    const auto hasLabel = [&c] (const juce::String& text)
    {
        for (auto* label : c.getHelpLabels())
            if (label->getText() == text)
                return true;
        return false;
    };

    using GuiContainerHelpTexts::Target;
    EXPECT_TRUE (hasLabel (GuiContainerHelpTexts::textFor (Target::plrNumeric)));
    EXPECT_TRUE (hasLabel (GuiContainerHelpTexts::textFor (Target::resetButton)));
    EXPECT_TRUE (hasLabel (GuiContainerHelpTexts::textFor (Target::historyGroup)));
    EXPECT_TRUE (hasLabel (GuiContainerHelpTexts::textFor (Target::listButton)));
    EXPECT_TRUE (hasLabel (GuiContainerHelpTexts::textFor (Target::reportButton)));
    // This text comes from ListViewer and not from the table of rows, so the container has to add
    // its label separately.
    EXPECT_TRUE (hasLabel (ListViewer::helpText()));
}

TEST_F (EditorContent, PsrColoursFollowTheProcessorOnlyWhileTheListsAgreeInLength)
{
    auto& c = open();
    const int count = c.getSettings().psrColours.size();
    ASSERT_EQ (count, processor->psrColours.size());

    processor->psrColours.set (5, "ff123456");
    c.timerCallback();
    EXPECT_EQ (c.getSettings().psrColours.getReference (5).toString(), "ff123456");

    const auto before = c.getSettings().psrColours.getReference (2).toString();
    // The range is cut off at the end of the list, so ten entries remain. Entry 2 exists in both
    // lists, which shows that a difference in length stops the copying altogether and not just
    // beyond the shorter list.
    processor->psrColours.removeRange (10, 100);
    processor->psrColours.set (2, "ff654321");
    c.timerCallback();
    EXPECT_EQ (c.getSettings().psrColours.size(), count);
    EXPECT_EQ (c.getSettings().psrColours.getReference (2).toString(), before);
}

TEST_F (EditorContent, ADroppedFileOpensTheAnalysisDialogAndChangesNothingYet)
{
    auto& c = open();
    // The fader was released at +4 LU.
    setPlainValue (*processor->adjustmentGainParameter, 4.0f);
    processor->synchroniser.addToGainHistory (Synchroniser::now(), 4.0f);
    // The tick lets the banner settle before its text is noted for the comparison after the drop.
    c.timerCallback();
    const auto historySize = processor->synchroniser.getGainHistory().size();
    const auto bannerText = c.getFileNameBanner().getText();

    // The first file is analysed; the gain and the banner wait for the confirmation and the check.
    const juce::TemporaryFile first (".wav"), second (".wav"), third (".wav");
    c.filesDropped (
        { first.getFile().getFullPathName(), second.getFile().getFullPathName(), third.getFile().getFullPathName() },
        10, 10);

    EXPECT_FLOAT_EQ (processor->adjustmentGainParameter->get(), 4.0f);
    EXPECT_EQ (processor->synchroniser.getGainHistory().size(), historySize);
    EXPECT_EQ (c.getFileNameBanner().getText(), bannerText);
    EXPECT_TRUE (c.getOfflineAnalysisDialog().isVisible());
    // Only the hidden state is ruled out. The temporary names have no audio behind them, so how
    // far the analysis has come by now is left open.
    EXPECT_NE (c.getOfflineAnalysisDialog().getState(), OfflineAnalysisDialog::State::hidden);
    EXPECT_EQ (c.getOfflineAnalysisDialog().getBounds(), c.getLocalBounds());
    // The drag is accepted whatever the name, even without an extension.
    EXPECT_TRUE (c.isInterestedInFileDrag ({ "anything" }));
}

TEST_F (EditorContent, AReportThatCannotBeWrittenIsToldOnce)
{
    auto& c = open();
    processor->setReportErrorText ("Can't write the report to the file x.csv, access denied.");
    c.timerCallback();
    EXPECT_TRUE (c.getMessageDialog().isVisible());
    // The tick takes the text out of the processor when it shows the message. If it stayed there,
    // every further tick would find it and report it again.
    EXPECT_TRUE (processor->getReportErrorText().isEmpty());
}

TEST_F (EditorContent, TheCaptionModeAnAnalysisSetKeepsItsResultAndOneTheUserPicksEndsIt)
{
    auto& c = open();
    // Starts from mode 3 so that both the analysis's 1 and the user's 2 are real changes; a Value
    // that is given what it already holds tells nobody.
    processor->timeCaptionMode.store (3);
    c.timerCallback();
    deliverValueChanges();

    // A short file: the analysis has set mode 1 and ended before the editor's next tick.
    processor->timeCaptionMode.store (1);
    processor->offlineResultShown.store (true);
    // The same Value changes in both halves of the test, and what differs is which side had the
    // new mode first. Here the processor already holds 1, so the change arriving from the tick
    // must not end the shown result. Below, the setting changes first and the result ends.
    c.timerCallback();
    deliverValueChanges();
    EXPECT_EQ (static_cast<int> (c.getSettings().timeCaptionMode.getValue()), 1);
    EXPECT_TRUE (processor->offlineResultShown.load());

    // The user picks a mode while the result is shown: it stays when measuring resumes.
    c.getSettings().timeCaptionMode = 2;
    deliverValueChanges();
    EXPECT_EQ (processor->timeCaptionMode.load(), 2);
    EXPECT_FALSE (processor->offlineResultShown.load());
}

TEST_F (EditorContent, TheTrademarkNoticeRequestShowsItsMessageOnTopAndIsCarriedOutOnce)
{
    auto& c = open();
    // Another message is opened first, to see that the notice replaces its title and text instead
    // of waiting behind it.
    c.getMessageDialog().showMessage ("Another", "message", false);

    c.getSettings().showTrademarkNotice = true;
    deliverValueChanges();

    auto& box = c.getMessageDialog().getMessageComponent();
    EXPECT_TRUE (c.getMessageDialog().isVisible());
    EXPECT_TRUE (c.getMessageDialog().isAlwaysOnTop());
    EXPECT_EQ (box.title.getText(), "Copyright notice");
    EXPECT_EQ (box.text.getText(), "AAX is a trademark of Avid Technology.\n"
                                   "ASIO is a trademark and software of Steinberg Media Technologies GmbH.\n"
                                   "Audio Units is a trademark of Apple Inc.\n"
                                   "VST is a trademark of Steinberg Media Technologies GmbH.");
    // The flag is a request, so it has to drop back to false once carried out. If it stayed true,
    // setting it again would be no change and the notice would not appear a second time.
    EXPECT_FALSE (static_cast<bool> (c.getSettings().showTrademarkNotice.getValue()));
}
