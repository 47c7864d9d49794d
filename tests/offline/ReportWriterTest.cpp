/*
 * Runs the report writer inside a whole processor and reads the resulting files back. A test fills
 * the loudness history, calls startWritingReport(), which leaves the work to another thread, and
 * waits in waitForReport() before it opens the file through linesOf(). Progress ends at 1.0 for a
 * finished report and at 0.0 for a failed or cancelled one; takeReportErrorText() tells those two
 * apart, as cancelling leaves it empty. Several tests interfere while the writing may still be
 * going on, with a second request, a cancel, new steps or a reset.
 */
#include "processor/PresetTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include "engine/TextFormatting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using PresetTest::ScopedTemporaryHome;

std::unique_ptr<TessaroAudioProcessor> makeStereo()
{
    return ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
}

/** Waits until the report thread has ended (at most a minute); returns the progress then. */
double waitForReport (TessaroAudioProcessor& processor)
{
    // A steady clock keeps the limit at a minute even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while (processor.isWritingReport() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    // After a timeout this is whatever the report had reached, so a test that expects 1.0 fails
    // instead of hanging.
    return processor.reportProgress.load();
}

/** The lines of a file separated by CR LF (a last line without a line end included). */
juce::StringArray linesOf (const juce::File& file)
{
    // Searching the UTF-8 bytes for CR LF only means that a lone LF stays inside its line and
    // shows up as a wrong line count.
    const auto text = file.loadFileAsString().toStdString();
    juce::StringArray lines;

    for (size_t start = 0;;)
    {
        const auto end = text.find ("\r\n", start);
        lines.add (juce::String::fromUTF8 (text.data() + start, static_cast<int> ((end == std::string::npos ? text.size() : end) - start)));

        if (end == std::string::npos)
            return lines;

        // Skips both characters of the line end. If the text stops there, the next search finds
        // nothing and adds one empty line, so "a" with a line end gives two lines and "a" without
        // gives one.
        start = end + 2;
    }
}

/** Steps with momentary loudness = serial, so rows can be told apart. */
void addSteps (TessaroAudioProcessor& processor, int count)
{
    auto& history = processor.getLoudnessHistoryData();

    for (int s = 0; s < count; ++s)
    {
        // The momentary loudness runs from -10 down to -59 and starts again after 50 steps; the
        // other values stay constant. No play head is involved, so the time of step s is its
        // measurement time, (s + 1) * 0.1 s.
        history.addEntry (-10.0f - static_cast<float> (s % 50), -20.0f, -23.0f, -30.0f, -20.0f);
        history.setPeaks (-3.0f, -1.0f, -4.0f, -4.0f, -3.0f);
    }
}

/** Files in the folder besides the given one (hidden temporaries included). */
int otherFilesIn (const juce::File& folder, const juce::File& except)
{
    int count = 0;

    // Only this folder is searched, not those below it. The flags do not ask to skip hidden files,
    // so a leftover temporary is counted.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        count += entry.getFile() == except ? 0 : 1;

    return count;
}
} // namespace

//==============================================================================
TEST (ReportWriter, ALiveReportDescribesTheMeasurementAndHasOneLinePerEntry)
{
    // Declared before the processor, so the temporary home exists before the processor is made and
    // is removed only after it is gone.
    ScopedTemporaryHome home;
    auto processor = makeStereo();
    processor->prepareToPlay (48000.0, 512);
    ProcessorTest::runSine (*processor, 3.0, -20.0);

    const auto folder = home.getHome().getChildFile ("Reports");
    ASSERT_TRUE (folder.createDirectory());
    const auto report = folder.getChildFile ("live.csv");

    ASSERT_TRUE (processor->startWritingReport (report));
    EXPECT_EQ (waitForReport (*processor), 1.0);
    EXPECT_TRUE (processor->takeReportErrorText().isEmpty());

    const auto lines = linesOf (report);
    const auto entries = processor->getLoudnessHistoryData().getNumEntries();
    // Three seconds of audio at one entry per 0.1 s.
    ASSERT_EQ (entries, 30u);
    // 19 header lines and the table's line come before the rows, so with 30 entries the newest row
    // has index 20 and the oldest index 49.
    ASSERT_EQ (static_cast<size_t> (lines.size()), 20 + entries);

    EXPECT_EQ (lines[1], "Loudness measurement report");
    // No audio runs after the report was started, so the processor still gives the value the
    // report was made from.
    EXPECT_EQ (lines[4], "Integrated loudness = " + TextFormatting::formatDecimalTrimmed (processor->getIntegratedLoudness (true), 2) + " LUFS");
    EXPECT_EQ (lines[8], "Sample rate: 48000 Hz");
    EXPECT_EQ (lines[9], "Number of channels: 2");
    EXPECT_EQ (lines[11], "  Weight for channel 1 = 0 dB");
    EXPECT_EQ (lines[12], "  Weight for channel 2 = 0 dB");
    EXPECT_EQ (lines[13], "Measurement algorithm = ITU-R BS.1770 Rev 2 to 4");
    EXPECT_EQ (lines[14], "True peak oversampling factor = "
                              + juce::String (1 << processor->oversamplingExponent));
    EXPECT_TRUE (lines[19].startsWith ("time, "));

    // No play head: the time column is the measurement time, newest first.
    EXPECT_TRUE (lines[20].startsWith ("3.0, ")) << lines[20];
    EXPECT_TRUE (lines[49].startsWith ("0.1, ")) << lines[49];

    // Nothing but the report is left in the folder.
    EXPECT_EQ (otherFilesIn (folder, report), 0);
}

TEST (ReportWriter, WithAHostPlayHeadTheTimeColumnIsTheHostsAndAnAnalysedFileItsOwn)
{
    ScopedTemporaryHome home;
    auto processor = makeStereo();
    processor->prepareToPlay (48000.0, 480);

    ProcessorTest::FakePlayHead playHead;
    // Sample 4,800,000 at 48 kHz is 100 s, the host time the newest row has to show.
    playHead.set (true, 48000 * 100);
    processor->setPlayHead (&playHead);
    ProcessorTest::runSine (*processor, 1.0, -20.0, 48000.0, 480);
    // playHead is declared after the processor and is destroyed before it, so the processor must
    // let go of the pointer first.
    processor->setPlayHead (nullptr);

    const auto report = home.getHome().getChildFile ("host.csv");
    ASSERT_TRUE (processor->startWritingReport (report));
    ASSERT_EQ (waitForReport (*processor), 1.0);
    EXPECT_TRUE (linesOf (report)[20].startsWith ("100.0, ")) << linesOf (report)[20];

    // The same history as an analysed file's result: its own time, and the file's description.
    TessaroAudioProcessor::AnalysedFile analysed;
    analysed.offlineFile = juce::File ("/music/take 3.wav");
    analysed.offlineFileSampleRate = 44100.0;
    analysed.offlineFileNumChannels = 2;
    analysed.offlineFileChannelWeights = { 1.41, 0.0 };
    analysed.offlineFileChannelNames = "Left surround, LFE";
    analysed.offlineFileIntegratedMeasurementMethod = 1;
    analysed.offlineFileOversamplingExponent = 3;
    processor->setAnalysedFile (analysed);
    // This switches the report from the live measurement to the analysed file; the history stays
    // the same, but the time column now counts from its own start.
    processor->offlineResultShown = true;

    // The same path as before, so this also covers replacing an earlier report.
    ASSERT_TRUE (processor->startWritingReport (report));
    ASSERT_EQ (waitForReport (*processor), 1.0);

    const auto lines = linesOf (report);
    // An analysed file has two more lines before the sample rate than a live report (index 10
    // instead of 8) and a layout line after the number of channels. The first row therefore moves
    // from 20 to 23, and its time is that of the tenth entry, 1.0 s.
    EXPECT_EQ (lines[4], "File: /music/take 3.wav");
    EXPECT_EQ (lines[10], "Sample rate: 44100 Hz");
    EXPECT_EQ (lines[12], "Channel layout: Left surround, LFE");
    EXPECT_EQ (lines[14], "  Weight for channel 1 = +1.5 dB");
    EXPECT_EQ (lines[15], juce::String::fromUTF8 ("  Weight for channel 2 = -\xe2\x88\x9e dB"));
    EXPECT_EQ (lines[16], "Measurement algorithm = ITU-R BS.1770 Rev 1");
    EXPECT_EQ (lines[17], "True peak oversampling factor = 8");
    EXPECT_TRUE (lines[23].startsWith ("1.0, ")) << lines[23];
}

TEST (ReportWriter, AnHourOfHistoryGivesThirtySixThousandRows)
{
    ScopedTemporaryHome home;
    auto processor = makeStereo();
    addSteps (*processor, 36000);

    const auto report = home.getHome().getChildFile ("hour.csv");
    ASSERT_TRUE (processor->startWritingReport (report));

    // One report at a time: a second request while this one runs changes nothing.
    const auto other = home.getHome().getChildFile ("other.csv");
    // The first report may already have ended by now, and then this one starts rightly. That is
    // why the result is kept and the check for a missing file is made only after a refusal.
    const bool secondStarted = processor->startWritingReport (other);

    EXPECT_EQ (waitForReport (*processor), 1.0);

    if (! secondStarted)
    {
        EXPECT_FALSE (other.exists());
    }

    const auto lines = linesOf (report);
    EXPECT_EQ (lines.size(), 20 + 36000);
    // 36000 entries of 0.1 s end at 3600.0 s, and the newest comes first.
    EXPECT_EQ (lines[20].upToFirstOccurrenceOf (",", false, false), "3600.0");
    EXPECT_EQ (lines[lines.size() - 1].upToFirstOccurrenceOf (",", false, false), "0.1");
    EXPECT_FALSE (report.loadFileAsString().endsWith ("\n"));
}

TEST (ReportWriter, AReportThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    ScopedTemporaryHome home;
    auto processor = makeStereo();
    addSteps (*processor, 100);

    // A parent that is a regular file: not even root can create anything in it.
    const auto blocker = home.getHome().getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto report = blocker.getChildFile ("report.csv");

    // Starting succeeds even though the file cannot be created: the failure shows only afterwards,
    // in the progress and the error text.
    ASSERT_TRUE (processor->startWritingReport (report));
    EXPECT_EQ (waitForReport (*processor), 0.0);

    const auto message = processor->takeReportErrorText();
    // Only the beginning is compared, which leaves room for a reason after the file's name.
    EXPECT_TRUE (message.startsWith ("Can't write the report to the file report.csv")) << message;
    EXPECT_FALSE (message.contains (home.getHome().getFullPathName())); // the file's name only
    EXPECT_FALSE (report.exists());
    EXPECT_EQ (blocker.loadFileAsString(), "x");

    // The writer is free for the next report.
    const auto good = home.getHome().getChildFile ("good.csv");
    ASSERT_TRUE (processor->startWritingReport (good));
    EXPECT_EQ (waitForReport (*processor), 1.0);
    EXPECT_EQ (linesOf (good).size(), 20 + 100);
}

TEST (ReportWriter, CancellingLeavesAnExistingFileAsItWas)
{
    ScopedTemporaryHome home;
    auto processor = makeStereo();
    addSteps (*processor, 36000);

    const auto folder = home.getHome().getChildFile ("Reports");
    ASSERT_TRUE (folder.createDirectory());
    const auto report = folder.getChildFile ("kept.csv");
    // Gives the cancelled report something to lose: had the writer opened this file directly, the
    // old text would be gone.
    ASSERT_TRUE (report.replaceWithText ("an earlier report"));

    ASSERT_TRUE (processor->startWritingReport (report));
    processor->cancelWritingReport();

    // A cancelled report ends at 0.0 like a failed one, but the empty error text below shows that
    // it is not treated as a failure.
    EXPECT_EQ (waitForReport (*processor), 0.0);
    EXPECT_EQ (report.loadFileAsString(), "an earlier report");
    EXPECT_TRUE (processor->takeReportErrorText().isEmpty());
    EXPECT_EQ (otherFilesIn (folder, report), 0);
}

TEST (ReportWriter, AReportHoldsExactlyTheRowsOfItsStartInTheirOrderWhileStepsArrive)
{
    struct Case
    {
        int sortColumn;
        bool forward;
    };

    // The default order (time, newest first) and the short-term column, where new steps land
    // between rows already written.
    for (const auto& c : { Case { 1, false }, Case { 4, true } })
    {
        SCOPED_TRACE (c.sortColumn);
        ScopedTemporaryHome home;
        auto processor = makeStereo();
        // Shows only column 1, the time, and column 4, the short-term loudness, which become cells
        // 0 and 1 of a row further down.
        processor->listViewerColumnVisibility = { true, false, false, true, false, false, false, false, false, false };
        auto& history = processor->getLoudnessHistoryData();

        // Short-term values from -20 to -28 repeat every 9 steps, so many rows tie and their order
        // has to come from the time.
        for (int s = 0; s < 20000; ++s)
            history.addEntry (-15.0f, -20.0f - static_cast<float> (s % 9), -23.0f, -30.0f, -20.0f);

        history.setSortOrder (c.sortColumn, c.forward);

        std::atomic<bool> stop { false };
        std::thread producer (
            [&]
            {
            // Ends when the report is done, or after 200000 steps if that takes longer, so the
            // history cannot grow without limit.
            for (int s = 0; ! stop.load() && s < 200000; ++s)
            {
                // Values from -20 to -26 lie within the range already there, so with the
                // short-term order new entries belong between the old ones and not just at one
                // end.
                history.addEntry (-15.0f, -20.0f - static_cast<float> (s % 7), -23.0f, -30.0f, -20.0f);

                if (s % 64 == 0)
                    std::this_thread::yield();
            }
        });

        const auto report = home.getHome().getChildFile ("growing.csv");
        ASSERT_TRUE (processor->startWritingReport (report));
        const double progress = waitForReport (*processor);
        // Set only after the wait, so that steps can keep arriving for as long as the report is
        // being written.
        stop.store (true);
        producer.join();

        ASSERT_EQ (progress, 1.0);
        const auto lines = linesOf (report);
        const int rows = lines.size() - 20; // 19 header lines and the table's
        // More than 20000 is possible, as the producer may have added steps before the report took
        // its start.
        ASSERT_GE (rows, 20000);

        // Times 0.1 ... rows x 0.1 s, each once: the entries present at the start, none twice,
        // none left out, whatever arrived meanwhile.
        std::vector<int> timesSeen (static_cast<size_t> (rows), 0);
        int unexpected = 0;
        int outOfOrder = 0;
        double previousTime = 0.0;
        double previousShortTerm = 0.0;

        for (int i = 20; i < lines.size(); ++i)
        {
            juce::StringArray cells;
            cells.addTokens (lines[i], ",", "");
            // The cells are padded, hence the trim. Rounding the tenths to a whole number removes
            // the floating-point error of the product: "12.3" becomes 123, counted at index 122.
            const auto tenths = juce::roundToInt (cells[0].trim().getDoubleValue() * 10.0);
            const auto shortTerm = cells[1].trim().getDoubleValue();

            if (tenths < 1 || tenths > rows)
                ++unexpected;
            else
                ++timesSeen[static_cast<size_t> (tenths - 1)];

            const double time = tenths * 0.1;

            if (i > 20)
            {
                // Newest first means that the time falls strictly from row to row. In the
                // short-term order the value rises, and among equal values the time rises, so rows
                // at -28.0 run from the earliest to the latest.
                const bool inOrder = c.sortColumn == 1 ? time < previousTime
                                                       : (shortTerm > previousShortTerm
                                                          || (shortTerm == previousShortTerm && time > previousTime));
                // Counted instead of checked row by row, so a wrong order gives one failure and
                // not thousands.
                outOfOrder += inOrder ? 0 : 1;
            }

            previousTime = time;
            previousShortTerm = shortTerm;
        }

        EXPECT_EQ (unexpected, 0);
        // Counts the times seen exactly once. If one time came twice and another were missing, the
        // count would be rows - 2.
        EXPECT_EQ (std::count (timesSeen.begin(), timesSeen.end(), 1), rows);
        EXPECT_EQ (outOfOrder, 0);
    }
}

TEST (ReportWriter, AResetWhileTheRowsAreWrittenFailsTheReport)
{
    ScopedTemporaryHome home;
    auto processor = makeStereo();
    // Far more rows than in the other tests, so that the reset below falls into the writing.
    addSteps (*processor, 200000);

    const auto report = home.getHome().getChildFile ("reset.csv");
    ASSERT_TRUE (processor->startWritingReport (report));

    // The producer's reset, once the first rows are written.
    std::thread producer (
        [&]
        {
        // Waits until the progress has reached one percent, so the reset meets a report that is
        // under way and not one about to start.
        while (processor->reportProgress.load() < 0.01)
            std::this_thread::yield();

        processor->getLoudnessHistoryData().reset();
    });

    const double progress = waitForReport (*processor);
    producer.join();

    EXPECT_EQ (progress, 0.0);
    // Here the whole text is compared: after a reset the message ends with the file's name and
    // gives no further reason.
    EXPECT_EQ (processor->takeReportErrorText(), "Can't write the report to the file reset.csv.");
    // The rows written before the reset must not remain as a partial report.
    EXPECT_FALSE (report.exists());
}
