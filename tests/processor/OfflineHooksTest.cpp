#include "processor/PresetTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using PresetTest::ScopedTemporaryHome;

std::unique_ptr<TessaroAudioProcessor> makeStereo()
{
    return ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
}

/** The value text stored under a key of a settings file, read straight from JUCE's
    PropertiesFile XML layout (<PROPERTIES><VALUE name="..." val="..."/>); empty when missing. */
juce::String storedValue (const juce::File& settingsFile, const juce::String& key)
{
    const auto document = juce::parseXML (settingsFile);

    if (document == nullptr)
        return {};

    for (const auto* value : document->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == key)
            return value->getStringAttribute ("val");

    return {};
}

juce::File settingsFileIn (const ScopedTemporaryHome& home)
{
    return home.getHome().getChildFile (".config/Brevanto/Orvelon/Orvelon settings.xml");
}

/** Fails unless the manager holds exactly the five formats of the offline analysis, in their
    order, with WAV as the default. */
void expectTheFiveFormats (juce::AudioFormatManager& manager)
{
    ASSERT_EQ (manager.getNumKnownFormats(), 5);
    EXPECT_NE (dynamic_cast<juce::WavAudioFormat*> (manager.getKnownFormat (0)), nullptr);
    EXPECT_NE (dynamic_cast<juce::AiffAudioFormat*> (manager.getKnownFormat (1)), nullptr);
    EXPECT_NE (dynamic_cast<juce::FlacAudioFormat*> (manager.getKnownFormat (2)), nullptr);
    EXPECT_NE (dynamic_cast<juce::OggVorbisAudioFormat*> (manager.getKnownFormat (3)), nullptr);
    EXPECT_NE (dynamic_cast<juce::MP3AudioFormat*> (manager.getKnownFormat (4)), nullptr);
    EXPECT_EQ (manager.getDefaultFormat(), manager.getKnownFormat (0));
}

void expectNoAnalysedFile (const TessaroAudioProcessor& processor)
{
    const auto analysed = processor.getAnalysedFile();
    EXPECT_EQ (analysed.offlineFileSampleRate, 0.0);
    EXPECT_EQ (analysed.offlineFileNumChannels, 0);
    EXPECT_TRUE (analysed.offlineFileChannelWeights.empty());
    EXPECT_TRUE (analysed.offlineFileChannelNames.isEmpty());
    EXPECT_EQ (analysed.offlineFileIntegratedMeasurementMethod, 0);
    EXPECT_EQ (analysed.offlineFileOversamplingExponent, 2);
}
} // namespace

//==============================================================================
TEST (OfflineHooks, TheDialogRegistersTheFiveFormatsOnce)
{
    auto processor = makeStereo();

    EXPECT_FALSE (processor->areAudioFormatsRegistered());
    EXPECT_EQ (processor->getAudioFormatManager(), nullptr);

    // The dialog registers only while nothing is registered; it is opened twice here.
    for (int opening = 0; opening < 2; ++opening)
    {
        if (! processor->areAudioFormatsRegistered())
            processor->registerAudioFormats();

        ASSERT_TRUE (processor->areAudioFormatsRegistered());
        ASSERT_NE (processor->getAudioFormatManager(), nullptr);
        expectTheFiveFormats (*processor->getAudioFormatManager());
    }

    // A caller that does not ask first cannot add the formats a second time either.
    processor->registerAudioFormats();
    expectTheFiveFormats (*processor->getAudioFormatManager());

    // Another instance has its own registry.
    EXPECT_FALSE (makeStereo()->areAudioFormatsRegistered());
}

TEST (OfflineHooks, ARegistrationOnAnotherThreadIsSeenOnlyWhenComplete)
{
    // A WAV file in memory, to read as soon as the formats are announced.
    juce::MemoryBlock wavData;
    {
        juce::AudioBuffer<float> buffer (2, 4800);
        ProcessorTest::fillSine (buffer, 1000.0, -20.0, 48000.0, 0);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (wavData, false), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    }

    auto processor = makeStereo();

    for (int run = 0; run < 20; ++run)
    {
        SCOPED_TRACE (run);

        // A fresh registry each run: the processor owns its manager, so a new processor it is.
        if (run > 0)
            processor = makeStereo();

        std::atomic<bool> go { false };
        std::thread registering ([&]
                                 {
                                     while (! go.load())
                                         std::this_thread::yield();

                                     processor->registerAudioFormats();
                                 });

        go.store (true);

        // Poll as the dialog's timer does, but as fast as possible, and use the manager the
        // moment the registration is announced.
        while (! processor->areAudioFormatsRegistered())
        {
        }

        auto* manager = processor->getAudioFormatManager();
        ASSERT_NE (manager, nullptr);
        expectTheFiveFormats (*manager);

        std::unique_ptr<juce::AudioFormatReader> reader (
            manager->createReaderFor (std::make_unique<juce::MemoryInputStream> (wavData, false)));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), manager->getKnownFormat (0)->getFormatName());
        EXPECT_EQ (reader->lengthInSamples, 4800);

        registering.join();
    }
}

TEST (OfflineHooks, StartingAnAnalysisRemembersTheFileInTheSettingsFileAtOnce)
{
    ScopedTemporaryHome home;
    const auto file = home.getHome().getChildFile (juce::String::fromUTF8 ("Music/Mix \xc3\xa4 final.wav"));

    auto first = makeStereo();
    first->startOfflineAnalysis (file);

    // Saved before any timer could run, whatever the analysis does.
    EXPECT_EQ (storedValue (settingsFileIn (home), "lastOfflineMeasuredFile"), file.getFullPathName());
    EXPECT_EQ (first->lastOfflineMeasuredFile, file);

    // The file need not exist or be readable to be remembered.
    EXPECT_FALSE (file.exists());

    auto second = makeStereo();
    EXPECT_EQ (second->lastOfflineMeasuredFile, file);

    // The latest start wins.
    const auto other = home.getHome().getChildFile ("other.flac");
    second->startOfflineAnalysis (other);
    EXPECT_EQ (storedValue (settingsFileIn (home), "lastOfflineMeasuredFile"), other.getFullPathName());
    EXPECT_EQ (makeStereo()->lastOfflineMeasuredFile, other);
}

TEST (OfflineHooks, WithoutASettingsFileTheFileIsRememberedByTheInstanceOnly)
{
    const auto home = ScopedTemporaryHome::withoutHomeFolder();
    const auto file = juce::File ("/music/mix.wav");

    auto processor = makeStereo();
    ASSERT_FALSE (processor->settingsFile.isAvailable());

    processor->startOfflineAnalysis (file);

    EXPECT_EQ (processor->lastOfflineMeasuredFile, file);
    EXPECT_FALSE (home.getHome().exists());
}

TEST (OfflineHooks, CancellingWithoutARunningAnalysisOnlyMarksItCancelled)
{
    ScopedTemporaryHome home;
    auto processor = makeStereo();

    // Before any analysis was asked for, and twice in a row.
    for (int cancel = 0; cancel < 2; ++cancel)
    {
        processor->cancelOfflineAnalysis();
        EXPECT_TRUE (processor->offlineAnalysisCancelled.load());
        EXPECT_FALSE (processor->offlineAnalysisRunning.load());
        EXPECT_FALSE (processor->offlineResultShown.load());
    }

    // The next start clears the mark, whether or not its analysis runs.
    processor->startOfflineAnalysis (home.getHome().getChildFile ("mix.wav"));
    EXPECT_FALSE (processor->offlineAnalysisCancelled.load());

    // After a start that did not run: its thread found no readers and handed the engines back
    // untouched, on the message thread.
    processor->cancelOfflineAnalysis();
    EXPECT_TRUE (processor->offlineAnalysisCancelled.load());

    for (const auto deadline = juce::Time::getMillisecondCounter() + 20000;
         processor->isOfflineAnalysisBusy() && juce::Time::getMillisecondCounter() < deadline;)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    EXPECT_FALSE (processor->offlineAnalysisRunning.load());
    EXPECT_FALSE (processor->offlineResultShown.load());

    // Cancelling a report that is not being written changes nothing.
    processor->cancelWritingReport();
    EXPECT_EQ (processor->reportProgress.load(), 0.0);
    EXPECT_TRUE (processor->getReportErrorText().isEmpty());
}

TEST (OfflineHooks, WorkerThreadsHandOverTextsAndListsWhole)
{
    auto processor = makeStereo();

    // The report thread's error text is shown once: taking it clears it.
    processor->setReportErrorText ("Can't write the report to the file /x/report.txt, access denied.");
    EXPECT_EQ (processor->getReportErrorText(), "Can't write the report to the file /x/report.txt, access denied.");
    EXPECT_EQ (processor->takeReportErrorText(), "Can't write the report to the file /x/report.txt, access denied.");
    EXPECT_TRUE (processor->takeReportErrorText().isEmpty());

    // A worker rewrites the description and the error text while this thread reads them: every
    // copy read belongs to one write (its channel count, weights and names agree).
    std::atomic<bool> stop { false };
    std::atomic<int> writes { 0 };
    std::thread worker ([&]
                        {
                            for (int i = 0; ! stop.load(); ++i)
                            {
                                const int channels = 1 + i % 9;
                                TessaroAudioProcessor::AnalysedFile description;
                                description.offlineFileSampleRate = 1000.0 * channels;
                                description.offlineFileNumChannels = channels;
                                description.offlineFileChannelWeights.assign (static_cast<size_t> (channels),
                                                                              static_cast<double> (channels));
                                description.offlineFileChannelNames = juce::String::repeatedString ("x", channels);
                                description.offlineFileIntegratedMeasurementMethod = channels;
                                description.offlineFileOversamplingExponent = channels;
                                processor->setAnalysedFile (description);
                                processor->setReportErrorText (juce::String::repeatedString ("e", channels));
                                ++writes;
                            }
                        });

    int inconsistent = 0;

    // Both sides take many turns, however the two threads are scheduled.
    for (int read = 0; read < 20000 || writes.load() < 20000; ++read)
    {
        const auto copy = processor->getAnalysedFile();
        const int channels = copy.offlineFileNumChannels;

        if (channels == 0) // before the first write
            continue;

        const bool whole = copy.offlineFileSampleRate == 1000.0 * channels
                           && copy.offlineFileChannelWeights.size() == static_cast<size_t> (channels)
                           && copy.offlineFileChannelWeights.back() == channels
                           && copy.offlineFileChannelNames.length() == channels
                           && copy.offlineFileIntegratedMeasurementMethod == channels
                           && copy.offlineFileOversamplingExponent == channels;
        inconsistent += whole ? 0 : 1;

        const auto text = processor->takeReportErrorText();
        inconsistent += text.isEmpty() || text == juce::String::repeatedString ("e", text.length()) ? 0 : 1;
    }

    stop.store (true);
    worker.join();
    EXPECT_EQ (inconsistent, 0);

    // Measuring live again clears the description.
    processor->clearAnalysedFile();
    expectNoAnalysedFile (*processor);
}
