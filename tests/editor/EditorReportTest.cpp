#include "editor/TessaroAudioProcessorEditor.h"
#include "engine/TextFormatting.h"
#include "processor/TessaroAudioProcessor.h"
#include "tests/offline/OfflineTestSupport.h"
#include "tests/processor/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OfflineTest;

namespace
{
/** The lines of a report (CR LF between lines, none after the last). */
juce::StringArray reportLines (const juce::File& file)
{
    juce::StringArray lines;
    lines.addTokens (file.loadFileAsString(), "\n", "");

    for (auto& line : lines)
        line = line.trimCharactersAtEnd ("\r");

    return lines;
}

const juce::String infinity = juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));
} // namespace

//==============================================================================
// A user drops files on the open editor (its own 20 Hz timers running), confirms, waits for the
// result and writes the report: the report describes the file, not the live input before it.
TEST (EditorReport, AReportAfterADroppedFileNamesTheFileItsLayoutAndWeights)
{
    // The settings file this test changes is its own.
    PresetTest::ScopedTemporaryHome home;
    TemporaryFolder folder;
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    processor->prepareToPlay (48000.0, 512);
    ProcessorTest::runSine (*processor, 2.0, -30.0); // a live result the file replaces

    auto editor = std::make_unique<TessaroAudioProcessorEditor> (*processor);
    auto& content = editor->getContent();
    auto& dialog = content.getOfflineAnalysisDialog();

    struct Case
    {
        const char* name;
        int channels;
        const char* layout;
        std::vector<juce::String> weights;
        double integrated; // LUFS
    };

    // A -20 dBFS sine on every channel reads -20.0 LUFS in stereo; in 5.1 the surrounds count
    // 1.41 times, the LFE not at all: 10 log10 ((3 + 2 x 1.41) / 2) dB louder.
    const Case cases[] = {
        { "surround mix.wav",
          6,
          "L R C Lfe Ls Rs (5.1 Surround)",
          { "0 dB", "0 dB", "0 dB", "-" + infinity + " dB", "+1.5 dB", "+1.5 dB" },
          -20.0 + 10.0 * std::log10 (5.82 / 2.0) },
        { "stereo mix.wav", 2, "L R (Stereo)", { "0 dB", "0 dB" }, -20.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file =
            writeAudioFile (folder.file (c.name), testsignals::sine (1000.0, -20.0, 48000.0, c.channels, 10.0), 24);

        content.filesDropped ({ file.getFullPathName() }, 100, 100);

        // The first file waits for the format readers; both ask before the measurement goes.
        ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == OfflineAnalysisDialog::State::confirming; }));
        dialog.getPanel().confirmationOverlay.continueButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == OfflineAnalysisDialog::State::running; }));
        EXPECT_EQ (content.getFileNameBanner().getText(), "File: " + juce::String (c.name));

        ASSERT_TRUE (pumpUntil (
            [&] {
            return ! processor->isOfflineAnalysisBusy() && ! dialog.isVisible()
                   && content.getFileNameBanner().isVisible();
        }));
        ASSERT_TRUE (waitForTruePeakMeter (*processor));
        ASSERT_TRUE (processor->offlineResultShown.load());
        EXPECT_TRUE (pumpUntil ([&] { return content.getReportChooserStart() == file.withFileExtension ("csv"); }));

        // The report path the chooser takes, to a folder of the user's choice.
        const auto report = folder.file ("reports").getChildFile (juce::String (c.name) + ".csv");
        ASSERT_TRUE (report.getParentDirectory().createDirectory());
        content.writeReport (report);
        EXPECT_EQ (processor->settingsFile.getValue ("lastReportLocation"),
                   report.getParentDirectory().getFullPathName());

        ASSERT_TRUE (pumpUntil ([&] { return report.existsAsFile() && processor->reportProgress.load() == 0.0; }));
        EXPECT_TRUE (pumpUntil ([&] { return ! content.getReportWriterDialog().isVisible(); }));
        EXPECT_FALSE (content.getMessageDialog().isVisible());

        const auto lines = reportLines (report);
        const int n = c.channels;
        ASSERT_GE (lines.size(), 21 + n);
        EXPECT_EQ (lines[4], "File: " + file.getFullPathName());
        EXPECT_EQ (lines[6], "Integrated loudness = "
                                 + TextFormatting::formatDecimalTrimmed (processor->getIntegratedLoudness (true), 2)
                                 + " LUFS");
        // The weights are those measured with: an LFE not muted or unweighted surrounds would be 0.6 dB
        // away. (The first 400 ms windows, partly before the file, read a 10 s file ~0.07 dB low.)
        EXPECT_NEAR (lines[6].fromFirstOccurrenceOf ("= ", false, false).getDoubleValue(), c.integrated, 0.15);
        EXPECT_EQ (lines[10], "Sample rate: 48000 Hz");
        EXPECT_EQ (lines[11], "Number of channels: " + juce::String (n));
        EXPECT_EQ (lines[12], juce::String ("Channel layout: ") + c.layout);
        EXPECT_EQ (lines[13], "Channel weights:");

        for (int k = 0; k < n; ++k)
            EXPECT_EQ (lines[14 + k],
                       "  Weight for channel " + juce::String (k + 1) + " = " + c.weights[static_cast<size_t> (k)]);

        EXPECT_TRUE (lines[14 + n].startsWith ("Measurement algorithm = ITU-R BS.1770")) << lines[14 + n];

        // One row per 100 ms of the file, in the file's own time.
        EXPECT_TRUE (lines[20 + n].startsWith ("time, ")) << lines[20 + n];
        EXPECT_EQ (lines.size() - (21 + n), 100);
        EXPECT_TRUE (lines[21 + n].startsWith ("10.0, ")) << lines[21 + n];
    }

    // A reset ends the file's result: the next report starts where the last one went.
    processor->triggerReset();
    ASSERT_TRUE (pumpUntil ([&] { return ! content.getFileNameBanner().isVisible(); }));
    EXPECT_EQ (content.getReportChooserStart(), folder.file ("reports"));

    // "Show this confirmation" switched off in the dialog is the program-wide setting: the next
    // file starts at once.
    content.analyseFile (folder.file ("stereo mix.wav"));
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == OfflineAnalysisDialog::State::confirming; }));
    dialog.getPanel().confirmationOverlay.showConfirmationToggle.triggerClick();
    dialog.getPanel().confirmationOverlay.cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! processor->showOfflineAnalysisConfirmation; }));
    EXPECT_FALSE (dialog.isVisible());

    content.analyseFile (folder.file ("stereo mix.wav"));
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == OfflineAnalysisDialog::State::running; }));
    ASSERT_TRUE (pumpUntil ([&] { return ! processor->isOfflineAnalysisBusy() && ! dialog.isVisible(); }));
    ASSERT_TRUE (waitForTruePeakMeter (*processor));

    editor.reset();
    processor.reset();
}

// Until the user has confirmed a readable file, the live output, the banner, the shown result and
// the file a report names stay as they were; once it starts, undo returns the user's gain.
TEST (EditorReport, AFileChangesNothingUntilItsAnalysisStartsAndUndoReturnsTheGainBefore)
{
    PresetTest::ScopedTemporaryHome home;
    TemporaryFolder folder;
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    processor->prepareToPlay (48000.0, 512);
    auto editor = std::make_unique<TessaroAudioProcessorEditor> (*processor);
    auto& content = editor->getContent();
    auto& dialog = content.getOfflineAnalysisDialog();
    auto& gain = *processor->adjustmentGainParameter;
    using State = OfflineAnalysisDialog::State;

    // A first file's result is shown.
    const auto shown = writeAudioFile (folder.file ("shown.wav"), testsignals::sine (1000.0, -20.0, 48000.0, 2, 2.0));
    content.analyseFile (shown);
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == State::confirming; }));
    dialog.getPanel().confirmationOverlay.continueButton.triggerClick();
    ASSERT_TRUE (pumpUntil (
        [&]
        {
        return processor->offlineResultShown.load() && ! processor->isOfflineAnalysisBusy()
               && content.getFileNameBanner().isVisible();
    }));
    ASSERT_TRUE (waitForTruePeakMeter (*processor));

    // A gain restored from the host's state: the gain history never saw it.
    ProcessorTest::setPlainValue (gain, 3.0f);
    const auto integrated = processor->getIntegratedLoudness (false);
    const auto bannerText = content.getFileNameBanner().getText();

    const auto expectNothingChanged = [&]
    {
        EXPECT_NEAR (gain.get(), 3.0f, 1.0e-4f);
        EXPECT_EQ (content.getFileNameBanner().getText(), bannerText);
        EXPECT_EQ (processor->getIntegratedLoudness (false), integrated);
        EXPECT_TRUE (processor->offlineResultShown.load());
        EXPECT_EQ (processor->getAnalysedFile().offlineFile, shown);
        EXPECT_EQ (content.getReportChooserStart(), shown.withFileExtension ("csv"));
    };

    // Cancelled at the confirmation.
    const auto next = writeAudioFile (folder.file ("next.wav"), testsignals::sine (1000.0, -30.0, 48000.0, 2, 2.0));
    content.filesDropped ({ next.getFullPathName() }, 100, 100);
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == State::confirming; }));
    expectNothingChanged();
    dialog.getPanel().confirmationOverlay.cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == State::hidden; }));
    expectNothingChanged();

    // A dropped file that cannot be read.
    const auto broken = folder.file ("broken.wav");
    broken.replaceWithText ("not audio");
    content.filesDropped ({ broken.getFullPathName() }, 100, 100);
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == State::cantRead; }));
    expectNothingChanged();
    dialog.getPanel().cantReadFileOverlay.cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == State::hidden; }));

    // Confirmed: the gain goes to 0 and the banner names the file at once; undo brings back 3.
    content.filesDropped ({ next.getFullPathName() }, 100, 100);
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == State::confirming; }));
    dialog.getPanel().confirmationOverlay.continueButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getState() == State::running; }));
    EXPECT_FLOAT_EQ (gain.get(), 0.0f);
    EXPECT_EQ (content.getFileNameBanner().getText(), "File: next.wav");
    ASSERT_TRUE (pumpUntil ([&] { return ! processor->isOfflineAnalysisBusy() && ! dialog.isVisible(); }));
    ASSERT_TRUE (waitForTruePeakMeter (*processor));
    EXPECT_EQ (processor->getAnalysedFile().offlineFile, next);

    ASSERT_TRUE (processor->synchroniser.canUndoGainChange());
    processor->synchroniser.undoGainChange();
    EXPECT_NEAR (gain.get(), 3.0f, 1.0e-4f);

    editor.reset();
    processor.reset();
}
