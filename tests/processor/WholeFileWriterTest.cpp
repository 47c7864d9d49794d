#include "processor/WholeFileWriter.h"
#include "processor/PresetStore.h"
#include "processor/ProgramSettingsFile.h"
#include "support/FolderContent.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace
{
/** A fresh folder for one test, deleted afterwards. */
struct ScopedFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvelon-whole-file-" + juce::Uuid().toString());

    ScopedFolder() { folder.createDirectory(); }
    ~ScopedFolder() { folder.deleteRecursively(); }
};

/** A preset element of the size of a real one (some 10 kB written with one attribute a line). */
juce::XmlElement presetVersion (const juce::String& value)
{
    juce::XmlElement element ("OrvelonState");
    element.setAttribute ("presetName", "Alpha");

    for (int i = 0; i < 400; ++i)
        element.setAttribute ("setting" + juce::String (i), value + juce::String (i));

    return element;
}

juce::MemoryBlock presetBytes (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = PresetStore::savedPresetLineWrap;
    element.writeTo (out, format);
    return out.getMemoryBlock();
}

/** Runs `body` in a child process and returns its exit code (-1 when it did not exit normally). */
template <typename Body>
int inChildProcess (Body body)
{
    const pid_t child = ::fork();

    if (child == 0)
        ::_exit (body());

    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

//==============================================================================
TEST (WholeFileWriter, ASaveReplacesTheTargetAndLeavesNothingElse)
{
    ScopedFolder scoped;
    const auto target = scoped.folder.getChildFile ("state.orvelonstate");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ::chmod (target.getFullPathName().toRawUTF8(), 0640);

    // Bigger than the stream's buffer, so that it is written in more than one piece.
    juce::MemoryBlock data (100000);

    for (size_t i = 0; i < data.getSize(); ++i)
        data[i] = static_cast<char> (i * 7);

    ASSERT_TRUE (WholeFileWriter::save (target, data.getData(), data.getSize()).wasOk());

    juce::MemoryBlock read;
    ASSERT_TRUE (target.loadFileAsData (read));
    EXPECT_EQ (read, data);
    EXPECT_EQ (FolderContent::byName (scoped.folder).size(), 1u);

    // A replaced file keeps its permissions.
    struct stat info;
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0640u);
}

// A configuration kept in one folder under version control and linked into place: the save
// reaches the file at the end of the links, and every link stays a link.
TEST (WholeFileWriter, ASaveThroughSymbolicLinksReplacesTheFileTheyLeadToAndKeepsThem)
{
    ScopedFolder scoped;
    const auto kept = scoped.folder.getChildFile ("kept/settings.xml");
    const auto place = scoped.folder.getChildFile ("config/settings.xml");
    const auto secondLink = scoped.folder.getChildFile ("kept/current.xml");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory());
    ASSERT_TRUE (place.getParentDirectory().createDirectory());
    ASSERT_TRUE (kept.replaceWithText ("old"));
    ::chmod (kept.getFullPathName().toRawUTF8(), 0600);

    const struct
    {
        const char* name;
        const char* linkText; // as the link holds it
        juce::File link;
    } cases[] = { { "absolute link", nullptr, place },
                  { "relative link", "../kept/settings.xml", place },
                  { "link to a link", "current.xml", scoped.folder.getChildFile ("kept/outer.xml") } };

    ASSERT_EQ (::symlink ("settings.xml", secondLink.getFullPathName().toRawUTF8()), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.link.deleteFile();
        const auto linkText = c.linkText != nullptr ? juce::String (c.linkText) : kept.getFullPathName();
        ASSERT_EQ (::symlink (linkText.toRawUTF8(), c.link.getFullPathName().toRawUTF8()), 0);

        const auto text = juce::String ("new through the ") + c.name;
        ASSERT_TRUE (
            WholeFileWriter::save (c.link, text.toRawUTF8(), static_cast<size_t> (text.getNumBytesAsUTF8())).wasOk());

        EXPECT_TRUE (c.link.isSymbolicLink());
        EXPECT_TRUE (secondLink.isSymbolicLink());
        EXPECT_EQ (c.link.loadFileAsString(), text);
        EXPECT_EQ (kept.loadFileAsString(), text);

        // The file keeps its permissions, and the temporary file went beside it, not the link.
        struct stat info;
        ASSERT_EQ (::stat (kept.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0600u);
        EXPECT_TRUE (S_ISREG (info.st_mode));

        for (const auto& folder : { kept.getParentDirectory(), place.getParentDirectory() })
            for (const auto& [name, bytes] : FolderContent::byName (folder))
                EXPECT_FALSE (WholeFileWriter::isTemporaryFileName (name)) << name;
    }
}

TEST (WholeFileWriter, ALinkWhoseFileCannotBeReachedFailsTheSaveAndStaysALink)
{
    ScopedFolder scoped;
    const auto link = scoped.folder.getChildFile ("settings.xml");
    const auto gone = scoped.folder.getChildFile ("unmounted/settings.xml");
    ASSERT_EQ (::symlink (gone.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto before = FolderContent::byName (scoped.folder);

    const auto result = WholeFileWriter::save (link, "new", 3);

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (link.getFullPathName())) << result.getErrorMessage();
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_FALSE (gone.exists());
    EXPECT_EQ (FolderContent::byName (scoped.folder), before);
}

TEST (WholeFileWriter, TheTemporaryFileIsHiddenBesideTheTargetAndNeverAPresetOrAState)
{
    ScopedFolder scoped;

    // A name of 255 bytes, the most a file system allows: the temporary one still fits.
    for (const auto& name : { juce::String ("Mix.xml"), juce::String::repeatedString ("n", 251) + ".xml" })
    {
        SCOPED_TRACE (name.substring (0, 20).toStdString());
        const auto target = scoped.folder.getChildFile (name);
        WholeFileWriter writer (target);
        ASSERT_TRUE (writer.openedOk()) << writer.getStatus().getErrorMessage();

        const auto names = FolderContent::byName (scoped.folder);
        ASSERT_EQ (names.size(), 1u);
        const auto temporary = names.begin()->first;
        EXPECT_TRUE (temporary.startsWithChar ('.'));
        EXPECT_TRUE (temporary.endsWith (WholeFileWriter::temporarySuffix));
        EXPECT_TRUE (WholeFileWriter::isTemporaryFileName (temporary));
        EXPECT_FALSE (temporary.matchesWildcard ("*.xml", true));
        EXPECT_FALSE (temporary.matchesWildcard ("*.orvelonstate", true));

        writer.getStream() << "partial";
        writer.discard();
        EXPECT_TRUE (FolderContent::byName (scoped.folder).empty());
        EXPECT_FALSE (target.exists());
    }

    EXPECT_FALSE (WholeFileWriter::isTemporaryFileName ("Mix.xml"));
    EXPECT_FALSE (WholeFileWriter::isTemporaryFileName (juce::String ("visible") + WholeFileWriter::temporarySuffix));
}

TEST (WholeFileWriter, ASaveRemovesOnlyOurOwnLeftoversThatAreSomeMinutesOld)
{
    ScopedFolder scoped;
    const auto makeFile = [&] (const juce::String& name, int ageSeconds)
    {
        const auto file = scoped.folder.getChildFile (name);
        file.replaceWithText ("x");
        const auto then = static_cast<time_t> (std::time (nullptr) - ageSeconds);
        const utimbuf times { then, then };
        ::utime (file.getFullPathName().toRawUTF8(), &times);
    };

    const int stale = WholeFileWriter::staleTemporaryFileSeconds + 60;
    const auto suffix = juce::String (WholeFileWriter::temporarySuffix);
    makeFile (".Mix.xml.1a2b3c4d" + suffix, stale);         // left by a save that was killed
    makeFile (".Mix.xml.5e6f7a8b" + suffix, 10);            // a save running right now
    makeFile ("Mix.xml.1a2b3c4d" + suffix, stale);          // not hidden: not ours
    makeFile (".Mix.xml.1a2b3c4d.orvelon-partial2", stale); // other suffix: not ours
    makeFile ("Old.xml", stale);

    ASSERT_TRUE (WholeFileWriter::save (scoped.folder.getChildFile ("New.xml"), "new", 3).wasOk());

    juce::StringArray names;

    for (const auto& [name, data] : FolderContent::byName (scoped.folder))
        names.add (name);

    EXPECT_EQ (names.joinIntoString (" | "), ".Mix.xml.1a2b3c4d.orvelon-partial2 | .Mix.xml.5e6f7a8b" + suffix
                                                 + " | Mix.xml.1a2b3c4d" + suffix + " | New.xml | Old.xml");
}

TEST (WholeFileWriter, AStreamHandedOverIsWrittenWhenItsOwnerDeletesIt)
{
    ScopedFolder scoped;
    const auto target = scoped.folder.getChildFile ("take.wav");
    WholeFileWriter writer (target);
    auto stream = writer.releaseStream();
    ASSERT_NE (stream, nullptr);

    // As an audio format writer does: the header patched at the end.
    *stream << "HEADER-0"
            << "samples";
    ASSERT_TRUE (stream->setPosition (7));
    *stream << "1";
    stream.reset();

    ASSERT_TRUE (writer.commit().wasOk());
    EXPECT_EQ (target.loadFileAsString(), "HEADER-1samples");
}

//==============================================================================
// Real limits of the system, not simulated ones: a file-size limit makes the system write part of
// a buffer (or nothing) and report no error for it; every such save must fail and keep the old
// file. Each limit applies to a child process of its own (SIGXFSZ ignored, so that the write
// reports EFBIG instead of ending the process).
TEST (WholeFileWriter, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile)
{
    ScopedFolder scoped;
    const auto preset = scoped.folder.getChildFile ("Alpha.xml");
    const auto settings = scoped.folder.getChildFile ("Orvelon settings.xml");
    const auto oldPreset = presetBytes (presetVersion ("old"));
    ASSERT_TRUE (preset.replaceWithData (oldPreset.getData(), oldPreset.getSize()));
    juce::StringPairArray oldValues;
    oldValues.set ("interfaceSizeInPercent", "150");
    ASSERT_TRUE (ProgramSettingsFile::writeFile (settings, oldValues).wasOk());
    const auto before = FolderContent::byName (scoped.folder);

    // 0: the disk is full before the first byte; the others cut the write short partway.
    for (const rlim_t limit : { rlim_t (0), rlim_t (1024), rlim_t (4096), rlim_t (8000) })
    {
        SCOPED_TRACE (limit);
        const int exitCode = inChildProcess (
            [&]
            {
            std::signal (SIGXFSZ, SIG_IGN);
            const rlimit fileSize { limit, limit };
            ::setrlimit (RLIMIT_FSIZE, &fileSize);

            juce::StringPairArray values;

            for (int i = 0; i < 300; ++i)
                values.set ("key" + juce::String (i), "a value that takes some room " + juce::String (i));

            const bool presetFailed =
                ! PresetStore::writePresetFile (presetVersion ("new"), preset, PresetStore::savedPresetLineWrap);
            const bool settingsFailed = ProgramSettingsFile::writeFile (settings, values).failed();
            return presetFailed && settingsFailed ? 0 : 1;
        });

        EXPECT_EQ (exitCode, 0);
        EXPECT_TRUE (FolderContent::byName (scoped.folder) == before);
    }
}

//==============================================================================
// A process killed at a random moment of a save (a crash, the user ending a host): the target is
// the old file or the new one, whole, and a preset scan lists nothing else.
TEST (WholeFileWriter, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
    ScopedFolder scoped;
    const auto preset = scoped.folder.getChildFile ("Alpha.xml");
    const auto settings = scoped.folder.getChildFile ("Orvelon settings.xml");
    const auto versionA = presetVersion ("a");
    const auto versionB = presetVersion ("b");
    const auto bytesA = presetBytes (versionA);
    const auto bytesB = presetBytes (versionB);

    const auto settingsValues = [] (const juce::String& value)
    {
        juce::StringPairArray values;

        for (int i = 0; i < 200; ++i)
            values.set ("key" + juce::String (i), value);

        return values;
    };

    ASSERT_TRUE (PresetStore::writePresetFile (versionA, preset, PresetStore::savedPresetLineWrap));
    ASSERT_TRUE (ProgramSettingsFile::writeFile (settings, settingsValues ("a")).wasOk());

    std::mt19937 random (20261218);
    constexpr int trials = 30;

    for (int trial = 0; trial < trials; ++trial)
    {
        SCOPED_TRACE (trial);
        int progress[2];
        ASSERT_EQ (::pipe (progress), 0);

        const pid_t child = ::fork();

        if (child == 0)
        {
            ::close (progress[0]);

            // Saves the two versions in turn, and says after each pair that it is still going.
            for (int round = 0;; ++round)
            {
                const bool odd = (round % 2) != 0;
                PresetStore::writePresetFile (odd ? versionB : versionA, preset, PresetStore::savedPresetLineWrap);
                ProgramSettingsFile::writeFile (settings, settingsValues (odd ? "b" : "a"));
                const char done = 1;

                if (::write (progress[1], &done, 1) != 1)
                    ::_exit (0);
            }
        }

        ::close (progress[1]);

        // Killed after a random number of finished rounds and a random bit more: somewhere in one
        // of the steps of a save.
        const int rounds = std::uniform_int_distribution<int> (1, 3) (random);
        char done = 0;

        for (int r = 0; r < rounds; ++r)
            ASSERT_EQ (::read (progress[0], &done, 1), 1);

        const int spins = std::uniform_int_distribution<int> (0, 20000) (random);

        for (volatile int s = 0; s < spins; ++s)
        {
        }

        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);
        ::close (progress[0]);

        juce::MemoryBlock presetNow;
        ASSERT_TRUE (preset.loadFileAsData (presetNow));
        EXPECT_TRUE (presetNow == bytesA || presetNow == bytesB) << presetNow.getSize() << " bytes";

        juce::StringPairArray settingsNow;
        ASSERT_EQ (ProgramSettingsFile::readFile (settings, settingsNow), ProgramSettingsFile::Content::read);
        EXPECT_TRUE (settingsNow == settingsValues ("a") || settingsNow == settingsValues ("b"));

        const auto listed = PresetStore::scanPresetFolder (scoped.folder);
        ASSERT_EQ (listed.size(), 1u);
        EXPECT_EQ (listed.front().file, preset);
    }
}

TEST (WholeFileWriter, ANewFileNeverReplacesWhatTookItsName)
{
    ScopedFolder scoped;
    const auto target = scoped.folder.getChildFile ("Mix.xml");
    const auto elsewhere = scoped.folder.getChildFile ("Elsewhere.txt");

    const struct
    {
        const char* name;
        std::function<void()> take;
    } takers[] = {
        { "a file", [&] { ASSERT_TRUE (target.replaceWithText ("theirs")); } },
        { "a link to a file",
          [&]
          {
              ASSERT_TRUE (elsewhere.replaceWithText ("theirs"));
              ASSERT_TRUE (elsewhere.createSymbolicLink (target, false));
          } },
        { "a dangling link", [&] { ASSERT_TRUE (scoped.folder.getChildFile ("Gone").createSymbolicLink (target, false)); } },
    };

    // With RENAME_NOREPLACE, and on a file system without it, where the name is looked at first.
    for (const bool fileSystemHasNoReplace : { true, false })
    {
        for (const auto& taker : takers)
        {
            SCOPED_TRACE (juce::String (taker.name) + (fileSystemHasNoReplace ? "" : ", without RENAME_NOREPLACE"));
            ASSERT_TRUE (scoped.folder.deleteRecursively() && scoped.folder.createDirectory());

            WholeFileWriter::SystemCalls calls;

            if (! fileSystemHasNoReplace)
                calls.renameNoReplace = [] (const char*, const char*)
                {
                    errno = EINVAL;
                    return -1;
                };

            const WholeFileWriter::ScopedSystemCalls withCalls (calls);
            WholeFileWriter writer (target, WholeFileWriter::Mode::createNew);
            ASSERT_TRUE (writer.openedOk());
            writer.getStream().writeText ("ours", false, false, nullptr);
            taker.take();
            // What is there besides our temporary file, which goes.
            auto before = FolderContent::byName (scoped.folder);

            for (auto entry = before.begin(); entry != before.end();)
                entry = WholeFileWriter::isTemporaryFileName (entry->first) ? before.erase (entry) : std::next (entry);
            struct stat takenBefore, takenAfter;
            ASSERT_EQ (::lstat (target.getFullPathName().toRawUTF8(), &takenBefore), 0);

            EXPECT_TRUE (writer.commit().failed());
            EXPECT_TRUE (writer.isTargetTaken());
            EXPECT_TRUE (FolderContent::byName (scoped.folder) == before);
            ASSERT_EQ (::lstat (target.getFullPathName().toRawUTF8(), &takenAfter), 0);
            EXPECT_EQ (takenAfter.st_ino, takenBefore.st_ino);
        }
    }

    // A free name is simply made.
    ASSERT_TRUE (scoped.folder.deleteRecursively() && scoped.folder.createDirectory());
    WholeFileWriter writer (target, WholeFileWriter::Mode::createNew);
    writer.getStream().writeText ("ours", false, false, nullptr);
    EXPECT_TRUE (writer.commit().wasOk());
    EXPECT_FALSE (writer.isTargetTaken());
    EXPECT_EQ (target.loadFileAsString(), "ours");
    EXPECT_EQ (FolderContent::byName (scoped.folder).size(), 1u);
}
