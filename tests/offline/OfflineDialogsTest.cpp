#include "offline/OfflineTestSupport.h"

#include "offline/OfflineAnalysisDialog.h"
#include "offline/ReportWriterDialog.h"
#include "support/ComponentImages.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace OfflineTest;
using namespace ComponentImages;
using State = OfflineAnalysisDialog::State;

namespace
{
/** A processor and its dialog as the editor builds them: the whole 1075 x 455 editor area. */
struct DialogRig
{
    explicit DialogRig (bool confirmation = true, bool registerFormats = false)
        : processor (ProcessorTest::makeProcessor (ProcessorTest::twoChannels)), showConfirmation (confirmation)
    {
        processor->prepareToPlay (48000.0, 512);

        if (registerFormats)
            processor->registerAudioFormats();

        dialog = std::make_unique<OfflineAnalysisDialog> (*processor, showConfirmation);
        dialog->setVisible (false);
        dialog->setBounds (0, 0, 1075, 455);
    }

    ~DialogRig()
    {
        pumpUntil ([&] { return ! processor->isOfflineAnalysisBusy(); });
        waitForTruePeakMeter (*processor);
        dialog.reset();
        processor.reset();
    }

    /** What the editor's 20 Hz timer does, until the condition holds. */
    template <typename Condition>
    bool tickUntil (Condition condition, int timeoutMs = 10000)
    {
        return pumpUntil (
            [&]
            {
            dialog->followAnalysis();
            return condition();
            },
            timeoutMs);
    }

    auto& panel() { return dialog->getPanel(); }

    std::unique_ptr<TessaroAudioProcessor> processor;
    juce::Value showConfirmation;
    std::unique_ptr<OfflineAnalysisDialog> dialog;
    TemporaryFolder folder;
};

void click (juce::Button& button)
{
    button.triggerClick();
    MessageLoop::flush();
}

/** Files with the extension ".gate": opening a reader waits until the gate opens (as JUCE's MP3
    reader scans a long file for its length), then fails. */
class GateFormat : public ReadOnlyTestFormat
{
public:
    GateFormat() : ReadOnlyTestFormat ("Gated test file", ".gate") {}

    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override
    {
        std::unique_ptr<juce::InputStream> stream (source);
        entered().store (true);
        for (const auto end = juce::Time::getMillisecondCounter() + 20000;
             ! open().load() && juce::Time::getMillisecondCounter() < end;)
            juce::Thread::sleep (1);

        if (! deleteStreamIfOpeningFails)
            stream.release();

        return nullptr;
    }

    static std::atomic<bool>& entered()
    {
        static std::atomic<bool> flag { false };
        return flag;
    }

    static std::atomic<bool>& open()
    {
        static std::atomic<bool> flag { false };
        return flag;
    }
};

juce::File toneFile (const TemporaryFolder& folder, const char* name, double seconds = 2.0)
{
    return writeAudioFile (folder.file (name), testsignals::sine (1000.0, -20.0, 48000.0, 2, seconds), 16);
}
} // namespace

//==============================================================================
TEST (OfflineDialogGeometry, PanelsBoxesAndProgressLayout)
{
    EXPECT_EQ (OfflineAnalysisDialog::idleBounds (1075, 455), juce::Rectangle<int> (161, 112, 752, 230));
    EXPECT_EQ (OfflineAnalysisDialog::idleBounds (1000, 200), juce::Rectangle<int> (150, 20, 700, 160));
    EXPECT_EQ (ProgressPanel::cornerBounds (1075, 600), juce::Rectangle<int> (10, 10, 645, 46));
    EXPECT_EQ (ProgressPanel::cornerBounds (500, 50), juce::Rectangle<int> (5, 5, 300, 15));

    struct ShapeCase
    {
        float height, thickness, corner;
    };

    // A pill from 60 px down, the full panel from 120 px up, blended in between.
    const ShapeCase shapes[] = { { 46.0f, 4.0f, 21.0f },
                                 { 60.0f, 4.0f, 28.0f },
                                 { 90.0f, 6.0f, 29.0f },
                                 { 120.0f, 8.0f, 16.0f },
                                 { 230.0f, 8.0f, 16.0f } };

    for (const auto& s : shapes)
    {
        const auto shape = ProgressPanel::shapeFor (s.height);
        EXPECT_FLOAT_EQ (shape.borderThickness, s.thickness) << s.height;
        EXPECT_FLOAT_EQ (shape.cornerSize, s.corner) << s.height;
    }

    // The 46 px box of a 400 px editor: a 32 x 32 cancel button and a 32 px bar, 7 px below
    // the top, 2 x 4 px in from the sides.
    const auto layout = ProgressPanel::progressLayout ({ 0, 0, 645, 46 }, 4.0f);
    EXPECT_EQ (layout.cancel, juce::Rectangle<int> (645 - 8 - 32, 7, 32, 32));
    EXPECT_EQ (layout.bar, juce::Rectangle<int> (8, 7, 645 - 16 - 32, 32));

    // Only the circle of the cancel button takes clicks.
    ProgressPanel::ProgressCancelButton button;
    button.setSize (32, 32);
    EXPECT_TRUE (button.hitTest (16, 16));
    EXPECT_TRUE (button.hitTest (16, 1));
    EXPECT_FALSE (button.hitTest (1, 1));
    EXPECT_FALSE (button.hitTest (31, 31));
    EXPECT_EQ (button.getName(), "progressCancelButton");
}

TEST (OfflineAnalysisDialog, FromRegistrationToConfirmationToProgressAsTheUserSeesIt)
{
    DialogRig rig;
    const auto file = toneFile (rig.folder, "tone.wav");

    rig.dialog->openForFile (file);
    EXPECT_EQ (rig.dialog->getState(), State::registering);
    EXPECT_EQ (rig.panel().getBounds(), juce::Rectangle<int> (161, 112, 752, 230));
    EXPECT_EQ (rig.panel().registerAudioFormatsOverlay.title.getText(), "Preparing the audio format readers...");
    EXPECT_EQ (rig.panel().registerAudioFormatsOverlay.message.getText(), "Preparing to read tone.wav.");

    {
        const auto image = paint (*rig.dialog);
        EXPECT_TRUE (near (image.getPixelAt (20, 20), dimmedWhite()));
        EXPECT_TRUE (near (image.getPixelAt (161 + 12, 112 + 115), ProgressPanel::panelColour()));
        EXPECT_TRUE (near (image.getPixelAt (161 + 2, 112 + 115), juce::Colours::black)); // the outline
        const auto spinner = rig.panel().registerAudioFormatsOverlay.spinner.getBoundsInParent()
                             + rig.panel().registerAudioFormatsOverlay.getPosition() + rig.panel().getPosition();
        EXPECT_GT (spinner.getWidth(), 20);
        EXPECT_GT (pixelsDifferingFrom (image, spinner, ProgressPanel::panelColour()), 20);
    }

    ASSERT_TRUE (pumpUntil ([&] { return rig.dialog->getState() == State::confirming; }));
    EXPECT_EQ (rig.processor->getAudioFormatManager()->getNumKnownFormats(), 5);

    auto& confirmation = rig.panel().confirmationOverlay;
    EXPECT_EQ (confirmation.title.getText(), "Start a new measurement?");
    EXPECT_EQ (confirmation.message.getText(), "This will reset the current measurement and start measuring tone.wav.");
    EXPECT_EQ (confirmation.showConfirmationToggle.getButtonText(), "Show this confirmation");
    EXPECT_TRUE (confirmation.showConfirmationToggle.getToggleState());
    EXPECT_FALSE (confirmation.showConfirmationToggle.getWantsKeyboardFocus());
    EXPECT_TRUE (confirmation.continueButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (confirmation.cancelButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (confirmation.continueButton.getY(), confirmation.cancelButton.getY());
    EXPECT_EQ (confirmation.cancelButton.getX() - confirmation.continueButton.getRight(), 10);

    {
        const auto image = paint (*rig.dialog);
        const auto titleArea = confirmation.title.getBounds() + confirmation.getPosition() + rig.panel().getPosition();
        EXPECT_GT (pixelsDifferingFrom (image, titleArea, ProgressPanel::panelColour()), 100); // black text
    }

    // Nothing is reset before Continue.
    EXPECT_FALSE (rig.processor->offlineAnalysisRunning.load());

    click (confirmation.continueButton);
    EXPECT_EQ (rig.dialog->getState(), State::running);
    EXPECT_TRUE (rig.processor->offlineAnalysisRunning.load() || rig.processor->offlineResultShown.load());

    // The panel moves into the corner and becomes a pill with the progress bar.
    ASSERT_TRUE (pumpUntil ([&] { return rig.panel().getBounds() == juce::Rectangle<int> (10, 10, 645, 46); }));

    rig.processor->offlineAnalysisProgress.store (0.5); // as the running analysis would
    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    {
        const auto image = paint (*rig.dialog);
        const auto& progress = rig.panel().progressOverlay;
        EXPECT_TRUE (progress.isVisible());
        EXPECT_EQ (progress.cancelButton.getBounds(), juce::Rectangle<int> (645 - 8 - 32, 7, 32, 32));
        EXPECT_GT (pixelsDifferingFrom (image, progress.progressBar.getBounds() + rig.panel().getPosition(),
                                        ProgressPanel::panelColour()),
                   200);
    }

    // The editor's tick sees the analysis end: the dialog goes, the progress is 0 again.
    ASSERT_TRUE (rig.tickUntil ([&] { return ! rig.processor->isOfflineAnalysisBusy(); }));
    rig.dialog->followAnalysis();
    EXPECT_EQ (rig.dialog->getState(), State::hidden);
    EXPECT_EQ (rig.processor->offlineAnalysisProgress.load(), 0.0);
    EXPECT_TRUE (rig.processor->offlineResultShown.load());

    // The next file needs no registration: only its check, off the message thread.
    rig.dialog->openForFile (file);
    ASSERT_TRUE (pumpUntil ([&] { return rig.dialog->getState() == State::confirming; }));
    EXPECT_EQ (rig.processor->getAudioFormatManager()->getNumKnownFormats(), 5);
}

TEST (OfflineAnalysisDialog, FilesThatCannotBeReadSaySoAndChangeNothing)
{
    DialogRig rig (true, true);
    rig.processor->timeCaptionMode.store (3);

    const juce::String supported = "Supported file formats are\n*.wav, *.bwf, *.aiff, *.aif, *.flac, *.ogg, *.mp3.";

    struct Case
    {
        const char* name;
        juce::String title;
        juce::String message;
    };

    // Titles read as sentences whatever the name; a damaged file of a type that can be read
    // says so rather than that its type is unsupported.
    const Case cases[] = {
        { "notes", "Can't read a file without an extension", "Can't read the file notes. " + supported },
        { "clip.xyz", "Can't read a xyz file", "Can't read the file clip.xyz. " + supported },
        { "broken.wav", "Can't read the file", "Can't read the file broken.wav." },
        { "missing.flac", "Can't read the file", "Can't read the file missing.flac." },
    };

    auto& cantRead = rig.panel().cantReadFileOverlay;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = rig.folder.file (c.name);

        if (! file.hasFileExtension ("flac"))
            file.replaceWithText ("not audio");

        rig.dialog->openForFile (file);
        ASSERT_TRUE (pumpUntil ([&] { return rig.dialog->getState() == State::cantRead; }));
        EXPECT_EQ (cantRead.title.getText(), c.title);
        EXPECT_EQ (cantRead.message.getText(), c.message);
        EXPECT_TRUE (cantRead.cancelButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

        const auto image = paint (*rig.dialog);
        const auto titleArea = cantRead.title.getBounds() + cantRead.getPosition() + rig.panel().getPosition();
        EXPECT_GT (pixelsDifferingFrom (image, titleArea, ProgressPanel::panelColour()), 100);

        click (cantRead.cancelButton);
        EXPECT_EQ (rig.dialog->getState(), State::hidden);
        EXPECT_EQ (rig.processor->timeCaptionMode.load(), 3);
        EXPECT_FALSE (rig.processor->isOfflineAnalysisBusy());
    }

    // A read that fails during the analysis: the dialog tells it when the analysis has ended.
    addSlowFormat (*rig.processor);
    rig.showConfirmation = false;
    rig.dialog->openForFile (SlowFormat::write (rig.folder.file ("failing.slow"), 10.0, 20, 0));
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.dialog->getState() == State::cantRead; }));
    EXPECT_EQ (cantRead.title.getText(), "Can't read the file");
    EXPECT_EQ (cantRead.message.getText(), "Can't read the file failing.slow.");
    EXPECT_EQ (rig.panel().getBounds(), OfflineAnalysisDialog::idleBounds (1075, 455));
}

TEST (OfflineAnalysisDialog, TheFileCheckRunsOffTheMessageThreadWhileTheSpinnerTurns)
{
    DialogRig rig (true, true);
    rig.processor->getAudioFormatManager()->registerFormat (new GateFormat(), false);
    const auto file = rig.folder.file ("long.gate");
    file.replaceWithText ("gated");

    rig.dialog->openForFile (file);

    // The message thread runs on while the reader is being opened.
    ASSERT_TRUE (pumpUntil ([] { return GateFormat::entered().load(); }));
    EXPECT_EQ (rig.dialog->getState(), State::registering);
    EXPECT_TRUE (rig.panel().registerAudioFormatsOverlay.isVisible());
    EXPECT_TRUE (rig.panel().registerAudioFormatsOverlay.spinner.isVisible());
    EXPECT_EQ (rig.panel().registerAudioFormatsOverlay.message.getText(), "Preparing to read long.gate.");

    GateFormat::open().store (true);
    ASSERT_TRUE (pumpUntil ([&] { return rig.dialog->getState() == State::cantRead; }));
    EXPECT_EQ (rig.panel().cantReadFileOverlay.title.getText(), "Can't read the file");
    EXPECT_FALSE (rig.processor->isOfflineAnalysisBusy());
}

TEST (OfflineAnalysisDialog, WithoutConfirmationAReadableFileStartsAtOnce)
{
    DialogRig rig (false, true);
    const auto file = toneFile (rig.folder, "tone.flac");

    rig.dialog->openForFile (file);
    ASSERT_TRUE (pumpUntil ([&] { return rig.dialog->getState() == State::running; }));
    EXPECT_EQ (rig.processor->lastOfflineMeasuredFile, file);
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.dialog->getState() == State::hidden; }));
    EXPECT_TRUE (rig.processor->offlineResultShown.load());
}

TEST (OfflineAnalysisDialog, ContinueWhileAnAnalysisRunsStartsTheNewOneOnceTheOldHasEnded)
{
    DialogRig rig (true, true);
    addSlowFormat (*rig.processor);
    const auto first = SlowFormat::write (rig.folder.file ("first.slow"), 60.0, -1, 2);
    const auto second = toneFile (rig.folder, "second.wav");

    rig.showConfirmation = false;
    rig.dialog->openForFile (first);
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor->offlineAnalysisProgress.load() > 0.02; }));
    rig.showConfirmation = true;

    // Cancel in the confirmation returns to the running analysis.
    rig.dialog->openForFile (second);
    ASSERT_TRUE (pumpUntil ([&] { return rig.dialog->getState() == State::confirming; }));
    click (rig.panel().confirmationOverlay.cancelButton);
    EXPECT_EQ (rig.dialog->getState(), State::running);
    EXPECT_TRUE (rig.processor->offlineAnalysisRunning.load());

    // A click on the dimmed area changes nothing while it runs.
    mouseDownAt (*rig.dialog, { 5.0f, 400.0f });
    EXPECT_TRUE (rig.dialog->isVisible());

    // Continue cancels it and starts the second as soon as the first thread has ended.
    rig.dialog->openForFile (second);
    ASSERT_TRUE (pumpUntil ([&] { return rig.dialog->getState() == State::confirming; }));
    click (rig.panel().confirmationOverlay.continueButton);
    ASSERT_TRUE (rig.tickUntil ([&] { return rig.processor->lastOfflineMeasuredFile == second; }));
    EXPECT_TRUE (rig.dialog->isVisible());
    EXPECT_EQ (rig.dialog->getState(), State::running);

    ASSERT_TRUE (rig.tickUntil ([&] { return rig.dialog->getState() == State::hidden; }));
    EXPECT_TRUE (rig.processor->offlineResultShown.load());
    EXPECT_EQ (rig.processor->getLoudnessHistoryData().getNumEntries(), 20u);
}

TEST (OfflineAnalysisDialog, TheProgressCancelButtonStopsTheAnalysis)
{
    DialogRig rig (false, true);
    addSlowFormat (*rig.processor);
    rig.processor->timeCaptionMode.store (2);

    rig.dialog->openForFile (SlowFormat::write (rig.folder.file ("long.slow"), 60.0, -1, 2));
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor->offlineAnalysisProgress.load() > 0.02; }));

    auto& cancel = rig.panel().progressOverlay.cancelButton;
    EXPECT_TRUE (cancel.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (cancel.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    click (cancel);

    EXPECT_EQ (rig.dialog->getState(), State::hidden);
    EXPECT_TRUE (rig.processor->offlineAnalysisCancelled.load());
    ASSERT_TRUE (rig.tickUntil ([&] { return ! rig.processor->isOfflineAnalysisBusy(); }));
    EXPECT_EQ (rig.processor->timeCaptionMode.load(), 2);
    EXPECT_EQ (rig.dialog->getState(), State::hidden);
}

TEST (OfflineAnalysisDialog, RegistrationRunsOnceForFilesDroppedWhileItRunsAndCanBeCancelled)
{
    {
        // A second file while the formats are still being registered: the confirmation names it.
        DialogRig rig;
        const auto first = toneFile (rig.folder, "first.wav");
        const auto second = toneFile (rig.folder, "second.aiff");

        rig.dialog->openForFile (first);
        rig.dialog->openForFile (second);
        EXPECT_EQ (rig.dialog->getState(), State::registering);
        ASSERT_TRUE (pumpUntil ([&] { return rig.dialog->getState() == State::confirming; }));
        EXPECT_EQ (rig.panel().confirmationOverlay.message.getText(),
                   "This will reset the current measurement and start measuring second.aiff.");
        EXPECT_EQ (rig.processor->getAudioFormatManager()->getNumKnownFormats(), 5);
    }

    {
        // Cancel during the registration, with the confirmation off: nothing starts.
        DialogRig rig (false);
        ProcessorTest::runSine (*rig.processor, 1.0, -20.0);
        const auto entries = rig.processor->getLoudnessHistoryData().getNumEntries();

        rig.dialog->openForFile (toneFile (rig.folder, "tone.wav"));
        click (rig.panel().registerAudioFormatsOverlay.cancelButton);
        EXPECT_EQ (rig.dialog->getState(), State::hidden);

        // The overlay's thread ends after the registration and the check; its result is dropped.
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.panel().registerAudioFormatsOverlay.isCheckRunning(); }));
        MessageLoop::flush();
        EXPECT_FALSE (rig.processor->isOfflineAnalysisBusy());
        EXPECT_EQ (rig.dialog->getState(), State::hidden);
        EXPECT_EQ (rig.processor->getLoudnessHistoryData().getNumEntries(), entries);
    }
}

TEST (OfflineAnalysisDialog, AnEditorOpenedDuringAnAnalysisShowsItsProgress)
{
    TemporaryFolder folder;
    auto processor = makeAnalysingProcessor();
    addSlowFormat (*processor);
    ASSERT_TRUE (processor->startOfflineAnalysis (SlowFormat::write (folder.file ("long.slow"), 10.0, -1, 2)));

    juce::Value showConfirmation (true);
    OfflineAnalysisDialog dialog (*processor, showConfirmation);
    dialog.setBounds (0, 0, 1075, 455);
    EXPECT_EQ (dialog.getState(), State::running);
    EXPECT_EQ (dialog.getPanel().getBounds(), ProgressPanel::cornerBounds (1075, 455));

    processor->cancelOfflineAnalysis();
    ASSERT_TRUE (pumpUntil ([&] { return ! processor->isOfflineAnalysisBusy(); }));
    waitForTruePeakMeter (*processor);
}

//==============================================================================
TEST (ReportWriterDialog, ProgressRules)
{
    using Step = ReportWriterDialog::ProgressStep;

    struct Case
    {
        double progress;
        bool shown;
        Step step;
    };

    const Case cases[] = {
        { 0.0, false, Step::nothing },
        { 0.000001, false, Step::show },
        { 0.5, false, Step::show },
        { 0.5, true, Step::nothing },
        { 1.0, false, Step::show },
        { 1.0, true, Step::hideAndClearProgress },
        { 0.0, true, Step::hideAndClearProgress },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ReportWriterDialog::stepFor (c.progress, c.shown), c.step) << c.progress << " " << c.shown;
}

TEST (ReportWriterDialog, ShownWhileAReportIsWrittenAndCancelledFromItsButton)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    ReportWriterDialog dialog (*processor);
    dialog.setVisible (false);
    dialog.setBounds (0, 0, 1075, 400);

    // A report that finished between two ticks is still shown for one tick.
    processor->reportProgress.store (1.0);
    dialog.followProgress();
    EXPECT_TRUE (dialog.isVisible());
    dialog.followProgress();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (processor->reportProgress.load(), 0.0);

    processor->reportProgress.store (0.25);
    dialog.followProgress();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getBox().getBounds(), juce::Rectangle<int> (10, 10, 645, 46));

    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    const auto image = paint (dialog);
    EXPECT_TRUE (near (image.getPixelAt (700, 200), dimmedWhite()));
    EXPECT_TRUE (near (image.getPixelAt (16, 33), ProgressPanel::panelColour())); // inside the 4 px border
    EXPECT_TRUE (near (image.getPixelAt (11, 33), juce::Colours::black));         // the border
    auto& progress = dialog.getBox().progressOverlay;
    EXPECT_EQ (progress.cancelButton.getBounds(), juce::Rectangle<int> (645 - 8 - 32, 7, 32, 32));
    EXPECT_EQ (progress.progressBar.getBounds().getHeight(), 32);

    // A click on the dimmed area hides it until the next tick.
    mouseDownAt (dialog, { 700.0f, 200.0f });
    EXPECT_FALSE (dialog.isVisible());
    dialog.followProgress();
    EXPECT_TRUE (dialog.isVisible());

    EXPECT_TRUE (progress.cancelButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (progress.cancelButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    click (progress.cancelButton);
    EXPECT_FALSE (dialog.isVisible());
}
