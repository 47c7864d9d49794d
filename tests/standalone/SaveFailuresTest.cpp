#include "processor/PresetTestSupport.h"
#include "processor/ProgramSettingsFile.h"
#include "processor/TessaroAudioProcessor.h"
#include "processor/WholeFileWriter.h"
#include "standalone/StandalonePluginHolder.h"
#include "standalone/TestAudioDevice.h"
#include "support/FolderContent.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Every save of the program against every way a save fails, with a file already in its place:
// afterwards that file is byte for byte as it was, no temporary file is left, and the failure
// reaches the user where the save was asked for. The faults are simulated in the save's system
// calls (a test may not mount a full or read-only file system, and runs as root, whom no folder
// permission stops).

namespace
{
using PresetTest::ScopedTemporaryHome;

struct Fault
{
    const char* name;
    /** The reason the failure gives, as the system words it. */
    int error;
    std::function<WholeFileWriter::SystemCalls()> calls;
};

/** A read-only file system: every open that would write or create a file fails; reads (the
    preset scan, the settings file's read) still work, as they do there. */
WholeFileWriter::SystemCalls failingOpen (int error)
{
    WholeFileWriter::SystemCalls calls;
    calls.open = [error] (const char* path, int flags, mode_t mode)
    {
        struct stat info;

        if ((flags & O_ACCMODE) != O_RDONLY || ((flags & O_CREAT) != 0 && ::stat (path, &info) != 0))
        {
            errno = error;
            return -1;
        }

        return ::open (path, flags, mode);
    };
    return calls;
}

/** Writes the first `allowed` bytes of the file for real, as a filling disk does (part of a
    buffer, with no error), then fails with `error`. */
WholeFileWriter::SystemCalls writesOnly (size_t allowed, int error)
{
    WholeFileWriter::SystemCalls calls;
    auto remaining = std::make_shared<size_t> (allowed);
    calls.write = [remaining, error] (int fd, const void* data, size_t numBytes) -> ssize_t
    {
        if (*remaining == 0)
        {
            errno = error;
            return -1;
        }

        const auto written = ::write (fd, data, std::min (numBytes, *remaining));

        if (written > 0)
            *remaining -= static_cast<size_t> (written);

        return written;
    };
    return calls;
}

const Fault faults[] = {
    { "read-only folder", EROFS, [] { return failingOpen (EROFS); } },
    { "disk full before the first byte", ENOSPC, [] { return writesOnly (0, ENOSPC); } },
    { "write cut short partway", ENOSPC, [] { return writesOnly (100, ENOSPC); } },
    { "write error", EIO, [] { return writesOnly (0, EIO); } },
    { "sync error", EIO,
      []
      {
          WholeFileWriter::SystemCalls calls;
          calls.fsync = [] (int)
          {
              errno = EIO;
              return -1;
          };
          return calls;
      } },
    { "failing rename", EXDEV,
      []
      {
          WholeFileWriter::SystemCalls calls;
          // Over a file, and of a new file (which must not replace one).
          calls.rename = calls.renameNoReplace = [] (const char*, const char*)
          {
              errno = EXDEV;
              return -1;
          };
          return calls;
      } },
};

class SaveFailures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        holder = std::make_unique<StandalonePluginHolder> (nullptr, juce::Array<StandalonePluginHolder::PluginInOuts>(),
                                                           std::make_unique<StandaloneTest::TestAudioDeviceType>());
        holder->showFileError = [this] (const juce::String& title, const juce::String& text)
        { fileErrors.add (title + ": " + text); };
        ASSERT_TRUE (documents.createDirectory());
    }

    TessaroAudioProcessor& meter() { return *dynamic_cast<TessaroAudioProcessor*> (holder->processor.get()); }

    int indexOf (const juce::String& name)
    {
        for (int i = 0; i < meter().getNumPresets(); ++i)
            if (meter().getPresetName (i) == name && meter().getUserPresetFile (i) != juce::File())
                return i;

        return -1;
    }

    /** Writes the report and waits (at most a minute) until its thread has ended. */
    void writeReport()
    {
        ASSERT_TRUE (meter().startWritingReport (report));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        while (meter().isWritingReport() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }

    /** A preset save's failure: the flag the editor turns into "Can't save or delete the preset
        file", with the file's path. Cleared for the next save. */
    juce::String presetFailure()
    {
        const auto text = meter().cantSavePreset ? meter().cantSavePresetPath : juce::String();
        meter().cantSavePreset = false;
        return text;
    }

    ScopedTemporaryHome home;
    juce::File documents = home.getHome().getChildFile ("Documents");
    juce::File presets = home.getUserPresetFolder();
    juce::File stateFile = documents.getChildFile ("session.orvelonstate");
    juce::File report = documents.getChildFile ("report.csv");
    std::unique_ptr<StandalonePluginHolder> holder;
    juce::StringArray fileErrors;
};
} // namespace

TEST_F (SaveFailures, EverySaveThatFailsKeepsTheFileItWouldReplaceAndSaysSo)
{
    auto& processor = meter();
    const auto settingsFile = processor.settingsFile.getFile();

    // The files in place before the faults, each written by its own save.
    processor.savePreset ("Alpha");
    processor.saveAsStartupPreset();
    ASSERT_TRUE (processor.settingsFile.setValue ("showTooltip", true));
    ASSERT_TRUE (holder->saveStateToFile (stateFile));
    writeReport();
    ASSERT_EQ (presetFailure(), "");
    ASSERT_TRUE (report.existsAsFile());

    struct Save
    {
        const char* name;
        /** Saves with new content; returns how the failure was reported (empty: not at all). */
        std::function<juce::String()> save;
        /** What the report has to be for the fault's reason. */
        std::function<juce::String (const juce::String& reason)> expected;
    };

    bool tooltip = true;
    const Save saves[] = {
        { "new preset",
          [&]
          {
              processor.savePreset ("Fresh");
              return presetFailure();
          },
          [&] (const juce::String&) { return presets.getChildFile ("Fresh.xml").getFullPathName(); } },
        { "replace",
          [&]
          {
              processor.setCurrentPresetIndex (indexOf ("Alpha"));
              processor.integratedTarget -= 1.0;
              processor.replaceCurrentPreset();
              return presetFailure();
          },
          [&] (const juce::String&) { return presets.getChildFile ("Alpha.xml").getFullPathName(); } },
        { "startup preset",
          [&]
          {
              processor.integratedTarget -= 1.0;
              processor.saveAsStartupPreset();
              return presetFailure();
          },
          [&] (const juce::String&) { return presets.getChildFile ("startup.xml").getFullPathName(); } },
        { "settings file",
          [&]
          {
              tooltip = ! tooltip;
              const bool saved = processor.settingsFile.setValue ("showTooltip", tooltip);
              // Not saved, but kept: the next save writes it.
              EXPECT_EQ (processor.settingsFile.getBoolValue ("showTooltip", ! tooltip), tooltip);
              return saved ? juce::String() : juce::String ("not saved");
          },
          [&] (const juce::String&) { return juce::String ("not saved"); } },
        { "state file",
          [&]
          {
              fileErrors.clear();
              holder->saveStateToFile (stateFile);
              return fileErrors.joinIntoString ("\n");
          },
          [&] (const juce::String& reason)
          { return "Error whilst saving: Couldn't write to the file " + stateFile.getFullPathName() + ": " + reason + "."; } },
        { "report",
          [&]
          {
              writeReport();
              return processor.takeReportErrorText();
          },
          [&] (const juce::String& reason) { return "Can't write the report to the file report.csv: " + reason + "."; } },
    };

    for (const auto& fault : faults)
    {
        for (const auto& save : saves)
        {
            SCOPED_TRACE (juce::String (save.name) + ", " + fault.name);
            const auto before = FolderContent::byPath ({ presets, settingsFile.getParentDirectory(), documents });
            juce::String reported;

            {
                const WholeFileWriter::ScopedSystemCalls faulty (fault.calls());
                reported = save.save();
            }

            EXPECT_EQ (reported, save.expected (std::strerror (fault.error)));
            EXPECT_TRUE (FolderContent::byPath ({ presets, settingsFile.getParentDirectory(), documents }) == before);
        }
    }

    // Without a fault the same saves succeed, and the settings file gets the change that waited.
    for (const auto& save : saves)
    {
        SCOPED_TRACE (save.name);
        EXPECT_EQ (save.save(), "");
    }

    EXPECT_EQ (ProgramSettingsFile (settingsFile).getBoolValue ("showTooltip", ! tooltip), tooltip);
}
