/*
 * Drives a real audio processor against real files below a temporary home folder and checks that
 * its preset list, its selection and the files on disk agree after each save, replace, delete,
 * reload or scan. A test first lays out files, then makes a processor, whose construction reads
 * the folder and applies a startup preset, and then acts on the selected preset. Failures show in
 * the processor's cantSavePreset flag and cantSavePresetPath, and several tests reset the flag by
 * hand before the next step. Disk errors and races come from replacement system calls that are in
 * force while a scoped object lives, so the braces around such an object decide which calls are
 * affected. The scan is also tested directly, for what it lists, what it skips and how it tells an
 * unreadable folder from an empty one.
 */
#include "processor/PresetStore.h"
#include "processor/PresetTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/WholeFileWriter.h"
#include "support/FolderContent.h"
#include "support/SystemCallFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using PresetTest::ScopedTemporaryHome;
using PresetTest::writePresetFile;

/** Every file below `folder`, as paths relative to it, sorted. */
juce::StringArray filesBelowList (const juce::File& folder)
{
    // Walks the disk without the code under test, so a mistake in the preset scan can't hide a
    // stray file here.
    juce::StringArray names;

    // Linked folders are not entered, so a link back to the folder can't loop or list files twice.
    // A link to a file is still listed under its own name, which the link tests rely on.
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getRelativePathFrom (folder));

    // Case-sensitive order by character, which the expected texts depend on: a space sorts before
    // a dot, so "Mix copy 2.xml" comes before "Mix copy.xml", and that before "Mix.xml".
    names.sort (false);
    return names;
}

/** The same, as one text ("a | b"), which a failing comparison prints readably. */
juce::String filesBelow (const juce::File& folder)
{
    return filesBelowList (folder).joinIntoString (" | ");
}

// Goes by the presetName attribute inside each file, not by the file name, and sorts the names, so
// the order in which the scan finds files doesn't matter to the tests.
juce::StringArray scannedNames (const juce::File& folder, const PresetStore::ScanLimits& limits = {})
{
    juce::StringArray names;

    for (const auto& scanned : PresetStore::scanPresetFolder (folder, limits))
        names.add (scanned.element->getStringAttribute ("presetName"));

    names.sort (false);
    return names;
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own home and
// no presets left over from another one. The three aliases below give the tests separate suite
// names while sharing this class.
struct PresetStoreFixture : public ::testing::Test
{
    // Must stay declared before `folder`, whose initialiser asks it for the path; members are
    // initialised in the order of their declaration.
    ScopedTemporaryHome home;
    juce::File folder = home.getUserPresetFolder();

    std::unique_ptr<TessaroAudioProcessor> makeProcessor()
    {
        return ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    }

    // User presets stand before the factory presets in one common numbering, so this difference is
    // also the number of the first factory preset.
    static int numberOfUserPresets (const TessaroAudioProcessor& processor)
    {
        return processor.getNumPresets() - processor.getNumFactoryPresets();
    }

    /** The user preset with this name; -1 when there is none. */
    static int indexOf (const TessaroAudioProcessor& processor, const juce::String& name)
    {
        // Searches the factory presets too, so "Netflix" is found as well, and returns the first
        // match when several presets share a name. Its result may index `userPresets` only for a
        // user preset, because that array starts at the same number 0 but ends before the factory
        // ones.
        for (int i = 0; i < processor.getNumPresets(); ++i)
            if (processor.getPresetName (i) == name)
                return i;

        return -1;
    }
};

using PresetStoreNames = PresetStoreFixture;
using PresetStoreFiles = PresetStoreFixture;
using PresetStoreScan = PresetStoreFixture;
} // namespace

//==============================================================================
TEST (PresetFileNames, UnsafeNamesMapToAPlainFileName)
{
    // Each pair is a name as typed and the file name stem expected for it. In "../evil" the slash
    // becomes an underscore and the leading dots go, which leaves "_evil". A name with nothing
    // usable left gets the neutral stem. Leading dots and spaces are dropped, so no hidden file
    // results, while a line break at the end turns into an underscore.
    const struct
    {
        juce::String presetName;
        juce::String stem;
    } cases[] = {
        { "Mix", "Mix" },
        { "../evil", "_evil" },
        { "/abs", "_abs" },
        { "a/b", "a_b" },
        { "a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i" },
        { "..", PresetStore::neutralFileNameStem },
        { ".", PresetStore::neutralFileNameStem },
        { "", PresetStore::neutralFileNameStem },
        { "  \t ", PresetStore::neutralFileNameStem },
        { ". .hidden", "hidden" },
        { "line\nbreak\r", "line_break_" },
        { "trailing   ", "trailing" },
        { juce::String::repeatedString ("x", 300), juce::String::repeatedString ("x", 200) },
        // Two bytes each in UTF-8: cut at a character boundary.
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 150),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 100) },
    };

    for (const auto& c : cases)
    {
        // Names the failing case in the output, since all of them run through the same two
        // expectations.
        SCOPED_TRACE (c.presetName.toStdString());
        const auto stem = PresetStore::fileNameStemFor (c.presetName);
        EXPECT_EQ (stem, c.stem);
        // The limit counts bytes, not characters: 150 characters of two bytes are 300 bytes and
        // must shrink to 100 characters, exactly 200 bytes. A limit on characters would let all
        // 150 through.
        EXPECT_LE (static_cast<int> (stem.getNumBytesAsUTF8()), PresetStore::maximumFileNameStemBytes);
    }
}

TEST_F (PresetStoreNames, EveryNameIsSavedDirectlyInsideTheFolderUnderItsOwnName)
{
    auto processor = makeProcessor();

    // Mixes path separators, dot names, an empty name, an overlong one and a line break. Three of
    // them, "..", "." and "", map to the same neutral stem, so they also test that such presets
    // get different files.
    const juce::String names[] = {
        "../evil",           "/abs", "a/b", "..", ".", "", juce::String::repeatedString ("n", 300), "two\nlines",
        "../../../../tmp/x",
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.toStdString());
        // Cleared before each save so that the check below sees this save's outcome and not an
        // earlier one's.
        processor->cantSavePreset = false;
        processor->savePreset (name);

        // Saving selects the new preset, so its number is known without a search, which would be
        // ambiguous for names that occur twice.
        const int index = processor->getCurrentPresetIndex();
        EXPECT_EQ (processor->getPresetName (index), name);

        // The name in the list must be right even when the write failed; the checks on the file
        // below make sense only after a successful save. A name skipped here is still caught by
        // the count of files at the end.
        if (processor->cantSavePreset)
            continue;

        const auto file = processor->getUserPresetFile (index);
        EXPECT_EQ (file.getParentDirectory(), folder);
        ASSERT_TRUE (file.existsAsFile());
        // The file name is altered to suit the file system, but the attribute must hold the name
        // exactly as typed, including the slashes and the line break.
        EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("presetName"), name);
    }

    EXPECT_FALSE (processor->cantSavePreset);

    // Nothing landed anywhere but in the preset folder.
    for (const auto& path : filesBelowList (home.getHome()))
        EXPECT_TRUE (path.startsWith (".config/Brevanto/Orvelon/")) << path;

    // Nine names must give nine files. Fewer would mean that a save failed or that one preset
    // overwrote another with the same stem.
    EXPECT_EQ (filesBelowList (folder).size(), static_cast<int> (std::size (names)));
}

TEST_F (PresetStoreNames, SavingOneNameThreeTimesMakesCopies)
{
    auto processor = makeProcessor();

    for (int i = 0; i < 3; ++i)
        processor->savePreset ("Mix");

    // The first save takes "Mix.xml", the second "Mix copy.xml" and the third "Mix copy 2.xml";
    // the text shows them in sorted order, not in the order of saving.
    EXPECT_EQ (filesBelow (folder), "Mix copy 2.xml | Mix copy.xml | Mix.xml");
    EXPECT_EQ (numberOfUserPresets (*processor), 3);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (processor->getPresetName (i), "Mix");

    // The last one saved is selected, and counts as loaded.
    const int current = processor->getCurrentPresetIndex();
    // All three entries are called "Mix", so the selected one can be told apart only by its file.
    EXPECT_EQ (processor->getUserPresetFile (current).getFileName(), "Mix copy 2.xml");
    EXPECT_EQ (processor->userPresets[current]->getStringAttribute ("fileName"), "Mix copy 2.xml");
    // Equal numbers mean that no request is pending. Otherwise applyRequestedPreset() would load
    // the preset again over whatever the user changes next.
    EXPECT_EQ (processor->loadedPresetIndex, processor->requestedPresetIndex);

    // The file carries the name as typed, the program and its own file name.
    const auto saved = juce::parseXML (folder.getChildFile ("Mix copy.xml"));
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasTagName ("OrvelonState"));
    EXPECT_EQ (saved->getStringAttribute ("presetName"), "Mix");
    EXPECT_EQ (saved->getStringAttribute ("readOnly"), "0");
    EXPECT_EQ (saved->getStringAttribute ("applicationName"), "Orvelon");
    // A copy's file must name itself, not the "Mix.xml" that the save wanted first.
    EXPECT_EQ (saved->getStringAttribute ("fileName"), "Mix copy.xml");
}

TEST_F (PresetStoreNames, ASavedPresetTakesItsSortedPlaceBeforeTheFactoryPresets)
{
    auto processor = makeProcessor();
    const int factory = processor->getNumFactoryPresets();

    // Saved in an order that differs from the sorted one. The expected order "a", "B 9", "b 10"
    // ignores case and compares digits as numbers; plain character order would put "B 9" before
    // "a".
    processor->savePreset ("b 10");
    processor->savePreset ("B 9");
    processor->savePreset ("a");

    EXPECT_EQ (processor->getNumPresets(), 3 + factory);
    EXPECT_EQ (processor->getPresetName (0), "a");
    EXPECT_EQ (processor->getPresetName (1), "B 9");
    EXPECT_EQ (processor->getPresetName (2), "b 10");
    EXPECT_EQ (processor->getPresetName (3), "AES AGOTTVS TD1006 Australia");
    // "a" was saved last and went to the front, so the selection must be its place after sorting,
    // not the end of the user presets.
    EXPECT_EQ (processor->getCurrentPresetIndex(), 0);

    // Numbers just outside the list on either side give an empty name instead of an access out of
    // bounds.
    EXPECT_EQ (processor->getPresetName (-1), "");
    EXPECT_EQ (processor->getPresetName (3 + factory), "");

    // With three user presets, 2 is the last of them and 3 + factory is one past the end. The two
    // invalid requests must be ignored, neither clamped nor taken as "no selection".
    processor->setCurrentPresetIndex (2);
    processor->setCurrentPresetIndex (3 + factory);
    processor->setCurrentPresetIndex (-1);
    EXPECT_EQ (processor->getCurrentPresetIndex(), 2);
    EXPECT_FALSE (processor->isCurrentPresetReadOnly());

    // 3 is the first number after the user presets, so this checks the boundary at which presets
    // become read-only.
    processor->setCurrentPresetIndex (3);
    EXPECT_TRUE (processor->isCurrentPresetReadOnly());
}

//==============================================================================
TEST_F (PresetStoreFiles, ReplaceWritesTheCurrentSettingsIntoTheSameFile)
{
    auto processor = makeProcessor();
    processor->savePreset ("Mix");
    processor->savePreset ("Other");
    // Selecting records a request and loads nothing until applyRequestedPreset() runs. The value
    // set below is therefore what replaceCurrentPreset() finds in the processor.
    processor->setCurrentPresetIndex (indexOf (*processor, "Mix"));

    processor->integratedTarget = -18.0;
    processor->replaceCurrentPreset();

    EXPECT_FALSE (processor->cantSavePreset);
    // A replace must not go through the search for a free name that a new save uses, or "Mix
    // copy.xml" would appear here.
    EXPECT_EQ (filesBelow (folder), "Mix.xml | Other.xml");

    const auto file = juce::parseXML (folder.getChildFile ("Mix.xml"));
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getStringAttribute ("presetName"), "Mix");
    EXPECT_DOUBLE_EQ (file->getDoubleAttribute ("integratedTarget"), -18.0);
    // The fileName attribute belongs to the entry in memory and is left out when a preset is
    // replaced on disk, although a newly saved file does carry it.
    EXPECT_FALSE (file->hasAttribute ("fileName"));

    const auto* inList = processor->userPresets[indexOf (*processor, "Mix")];
    EXPECT_DOUBLE_EQ (inList->getDoubleAttribute ("integratedTarget"), -18.0);
    // The entry in the list needs its file name again after the replace, even though the file was
    // written without it.
    EXPECT_EQ (inList->getStringAttribute ("fileName"), "Mix.xml");

    // Read back, the preset keeps what was written.
    processor->buildFactoryPresets();
    // buildFactoryPresets() reads the user presets from disk again as well, so this value comes
    // from "Mix.xml" and not from the entry that the replace updated in memory.
    EXPECT_DOUBLE_EQ (processor->userPresets[indexOf (*processor, "Mix")]->getDoubleAttribute ("integratedTarget"),
                      -18.0);
}

TEST_F (PresetStoreFiles, ReplaceAndDeleteLeaveFactoryAndReadOnlyPresetsAlone)
{
    // Written before the processor is made, because the list is read at construction.
    writePresetFile (folder.getChildFile ("Locked.xml"), "Locked", { { "readOnly", "1" } });
    auto processor = makeProcessor();
    const auto before = filesBelow (folder);

    processor->setCurrentPresetIndex (indexOf (*processor, "Locked"));
    processor->replaceCurrentPreset();
    processor->deleteCurrentPreset();

    processor->setCurrentPresetIndex (indexOf (*processor, "Netflix"));
    processor->replaceCurrentPreset();
    processor->deleteCurrentPreset();

    EXPECT_EQ (filesBelow (folder), before);
    // The two attributes are presetName and readOnly. A replace would have added the processor's
    // settings, so the number shows that the content is untouched, which the list of file names
    // alone can't.
    EXPECT_EQ (juce::parseXML (folder.getChildFile ("Locked.xml"))->getNumAttributes(), 2);
    // A refused delete must also keep the selection, which a successful one clears.
    EXPECT_EQ (processor->getPresetName (processor->getCurrentPresetIndex()), "Netflix");
    // Refusing a read-only preset is no failed write, so nothing is reported to the user.
    EXPECT_FALSE (processor->cantSavePreset);
}

TEST_F (PresetStoreFiles, DeleteRemovesTheFileAndTheSelectionButKeepsTheSettings)
{
    auto processor = makeProcessor();
    processor->savePreset ("Keep");
    // Set between the two saves, so -20.0 belongs to "Gone" and its survival below shows that
    // deleting a preset doesn't fall back to the values of "Keep".
    processor->integratedTarget = -20.0;
    processor->savePreset ("Gone");
    const auto changesBefore = processor->synchroniser.getPresetChangeCount();

    processor->deleteCurrentPreset();

    EXPECT_FALSE (processor->cantSavePreset);
    EXPECT_EQ (filesBelow (folder), "Keep.xml");
    EXPECT_EQ (numberOfUserPresets (*processor), 1);
    // -1 in both numbers means no selection and nothing waiting to be loaded.
    EXPECT_EQ (processor->requestedPresetIndex, -1);
    EXPECT_EQ (processor->loadedPresetIndex, -1);
    // With nothing selected the public number is still 0, which is here the number of "Keep".
    // Replace and delete must not act on that number, or a second delete would remove a preset the
    // user never chose.
    EXPECT_EQ (processor->getCurrentPresetIndex(), 0);
    EXPECT_DOUBLE_EQ (processor->integratedTarget, -20.0);
    // The count tells others that the presets changed. The test asks for a different value, not
    // for a certain step.
    EXPECT_NE (processor->synchroniser.getPresetChangeCount(), changesBefore);

    // With no selection there is nothing to replace or delete.
    EXPECT_TRUE (processor->isCurrentPresetReadOnly());
    processor->replaceCurrentPreset();
    processor->deleteCurrentPreset();
    // Both calls did nothing: "Keep.xml" was not deleted although getCurrentPresetIndex() returns
    // its number.
    EXPECT_EQ (filesBelow (folder), "Keep.xml");
}

TEST_F (PresetStoreFiles, ADeletedFileIsReportedAndTheListStays)
{
    auto processor = makeProcessor();
    processor->savePreset ("Mix");
    // Removes the file behind the processor's back, as another instance or a file manager could,
    // so the list still holds an entry whose file is gone.
    const int index = processor->getCurrentPresetIndex();
    folder.getChildFile ("Mix.xml").deleteFile();

    processor->deleteCurrentPreset();

    EXPECT_TRUE (processor->cantSavePreset);
    // The path names the file concerned, so the message can say which one could not be deleted.
    EXPECT_EQ (processor->cantSavePresetPath, folder.getChildFile ("Mix.xml").getFullPathName());
    EXPECT_EQ (processor->getPresetName (index), "Mix");
    // The entry and its selection survive a failed delete; a change to the list made before the
    // file operation succeeded would show here.
    EXPECT_EQ (processor->requestedPresetIndex, index);
}

TEST_F (PresetStoreFiles, AFolderThatCannotBeCreatedIsReportedAndThePresetStaysListed)
{
    // The parent has to exist so that an ordinary file can be put where the preset folder belongs.
    // Creating the folder then fails for any user, unlike a test based on permissions, which root
    // would pass.
    folder.getParentDirectory().createDirectory();
    folder.replaceWithText ("not a folder");
    auto processor = makeProcessor();

    processor->savePreset ("Mix");

    EXPECT_TRUE (processor->cantSavePreset);
    EXPECT_EQ (processor->cantSavePresetPath, folder.getChildFile ("Mix.xml").getFullPathName());
    EXPECT_EQ (processor->getPresetName (processor->getCurrentPresetIndex()), "Mix");
    // The file in the way is the user's and must not be removed to make room for the folder.
    EXPECT_TRUE (folder.existsAsFile());

    // A reload forgets it.
    processor->buildFactoryPresets();
    // The preset existed only in memory. Rebuilding the list from disk drops it, because no file
    // was ever written for it.
    EXPECT_EQ (numberOfUserPresets (*processor), 0);
}

TEST_F (PresetStoreFiles, APresetInASubfolderIsReplacedAndDeletedWhereItIs)
{
    // Both files are called "a.xml", so an operation that joined the preset folder with the bare
    // file name would hit the wrong one.
    writePresetFile (folder.getChildFile ("a.xml"), "Top");
    writePresetFile (folder.getChildFile ("Live/a.xml"), "Live");
    auto processor = makeProcessor();
    ASSERT_EQ (numberOfUserPresets (*processor), 2);

    const int live = indexOf (*processor, "Live");
    // The attribute holds the file name without the subfolder and so can't tell the two presets
    // apart; the full path must be kept by other means.
    EXPECT_EQ (processor->userPresets[live]->getStringAttribute ("fileName"), "a.xml");
    processor->setCurrentPresetIndex (live);

    processor->integratedTarget = -31.0;
    processor->replaceCurrentPreset();

    EXPECT_FALSE (processor->cantSavePreset);
    EXPECT_EQ (juce::parseXML (folder.getChildFile ("a.xml"))->getStringAttribute ("presetName"), "Top");
    // "Top" was written without this attribute, so its absence shows that the replace never
    // touched the file at the top.
    EXPECT_FALSE (juce::parseXML (folder.getChildFile ("a.xml"))->hasAttribute ("integratedTarget"));
    EXPECT_DOUBLE_EQ (juce::parseXML (folder.getChildFile ("Live/a.xml"))->getDoubleAttribute ("integratedTarget"),
                      -31.0);

    processor->deleteCurrentPreset();

    EXPECT_FALSE (processor->cantSavePreset);
    // Deleting must also find the subfolder: had it taken the path from the file name alone,
    // "Live/a.xml" would be the one left.
    EXPECT_EQ (filesBelow (folder), "a.xml");
    EXPECT_EQ (processor->getPresetName (0), "Top");
}

TEST_F (PresetStoreFiles, ANewPresetNeverTakesANameThatCouldNotBeChecked)
{
    // The value -40.0 marks the existing file; losing it is the harm this test guards against.
    writePresetFile (folder.getChildFile ("Mix.xml"), "Mix", { { "integratedTarget", "-40.0" } });
    auto processor = makeProcessor();
    const auto taken = folder.getChildFile ("Mix.xml").getFullPathName().toStdString();

    // None of these errors says that the name is free, as ENOENT would. The file does exist, so
    // treating any failed lstat() as "no such file" would let a new preset aim at it.
    for (const int error : { EIO, ESTALE, EACCES })
    {
        SCOPED_TRACE (std::strerror (error));
        auto calls = SystemCallFaults::lstatFails (taken, error);
        int filesMade = 0;
        // Counts the opens that may create a file and passes every call on to the real open(). The
        // counter is captured by reference, which holds because it outlives the scope in which the
        // calls are replaced.
        calls.open = [&filesMade] (const char* path, int flags, mode_t mode)
        {
            filesMade += (flags & O_CREAT) != 0 ? 1 : 0;
            return ::open (path, flags, mode);
        };

        const auto before = FolderContent::byName (folder);
        processor->cantSavePreset = false;
        {
            // The inner braces end the fault before the checks, so that reading the folder for
            // comparison uses the real system calls again.
            const WholeFileWriter::ScopedSystemCalls faulty (calls);
            processor->savePreset ("Mix");
        }

        EXPECT_TRUE (processor->cantSavePreset);
        // The path is that of the name which could not be checked, not of a copy: the save must
        // give up here and not move on to "Mix copy.xml".
        EXPECT_EQ (processor->cantSavePresetPath, juce::String (taken));
        EXPECT_TRUE (FolderContent::byName (folder) == before);
        // Not even tried: the save's own refusal to replace is no excuse for a check that failed.
        EXPECT_EQ (filesMade, 0);
    }
}

TEST_F (PresetStoreFiles, TwoSavesOfOneNewNameAtOnceKeepBothFiles)
{
    // Instance b saves "Mix" after a has found the name free and written its file, just before
    // a's rename; on a file system with RENAME_NOREPLACE and on one without.
    for (const bool fileSystemHasNoReplace : { true, false })
    {
        SCOPED_TRACE (fileSystemHasNoReplace ? "RENAME_NOREPLACE" : "without RENAME_NOREPLACE");
        // Each round starts from an empty folder, so neither instance has "Mix" in its list and
        // both consider the name free.
        folder.deleteRecursively();
        auto a = makeProcessor();
        auto b = makeProcessor();
        // Different targets for a and b tell afterwards whose settings ended up in which file.
        a->integratedTarget = -20.0;
        b->integratedTarget = -30.0;

        int renames = 0;
        WholeFileWriter::SystemCalls calls;
        // Runs in place of the final rename, the last moment at which another instance can take
        // the name. It must be installed through the scoped object below to have any effect.
        calls.renameNoReplace = [&] (const char* from, const char* to)
        {
            // The counter goes up before b saves. That save reaches this same function with the
            // counter at 1, skips the branch and renames normally, so there is no endless
            // recursion.
            if (renames++ == 0)
                b->savePreset ("Mix");

            // The real call fails with EEXIST once b has created "Mix.xml", and a then has to
            // choose another name.
            if (fileSystemHasNoReplace)
                return ::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);

            // EINVAL is what the kernel reports when a file system doesn't know the flag. Every
            // call fails in this round, for b too, so both saves depend on the writer's other way
            // of not replacing an existing file.
            errno = EINVAL;
            return -1;
        };

        {
            const WholeFileWriter::ScopedSystemCalls racing (calls);
            a->savePreset ("Mix");
        }

        // Losing the race is no failure: a finds the next free name and its save succeeds as well.
        EXPECT_FALSE (a->cantSavePreset);
        EXPECT_FALSE (b->cantSavePreset);
        EXPECT_EQ (filesBelow (folder), "Mix copy.xml | Mix.xml");

        const auto theirs = juce::parseXML (folder.getChildFile ("Mix.xml"));
        const auto ours = juce::parseXML (folder.getChildFile ("Mix copy.xml"));
        ASSERT_NE (theirs, nullptr);
        ASSERT_NE (ours, nullptr);
        // b finished first and keeps "Mix.xml" with -30.0; a, although it started earlier, gets
        // the copy with -20.0. An ordinary rename would have left one file, with b's settings
        // lost.
        EXPECT_DOUBLE_EQ (theirs->getDoubleAttribute ("integratedTarget"), -30.0);
        EXPECT_DOUBLE_EQ (ours->getDoubleAttribute ("integratedTarget"), -20.0);
        // The name changed after a had already written its file once, so the content has to be
        // written for the new name and not just moved there.
        EXPECT_EQ (ours->getStringAttribute ("fileName"), "Mix copy.xml");

        // a knows where its preset went.
        const int current = a->getCurrentPresetIndex();
        // A later replace or delete by a must go to its own copy, not to the file that b now owns.
        EXPECT_EQ (a->getUserPresetFile (current), folder.getChildFile ("Mix copy.xml"));
        EXPECT_EQ (a->userPresets[current]->getStringAttribute ("fileName"), "Mix copy.xml");
    }
}

TEST_F (PresetStoreFiles, ALinkedPresetIsReplacedThroughItsLinkAndDeletedAsALink)
{
    // A preset kept in a folder under version control, linked into the preset folder.
    const auto kept = home.getHome().getChildFile ("Repository/Mix.xml");
    const auto link = folder.getChildFile ("Mix.xml");
    writePresetFile (kept, "Mix");
    ASSERT_TRUE (folder.createDirectory());
    // In JUCE the object is the target and the argument the link to create; false means that an
    // existing file of that name is not overwritten.
    ASSERT_TRUE (kept.createSymbolicLink (link, false));

    auto processor = makeProcessor();
    processor->setCurrentPresetIndex (indexOf (*processor, "Mix"));
    processor->integratedTarget = -23.0;
    processor->replaceCurrentPreset();

    EXPECT_FALSE (processor->cantSavePreset);
    // Renaming a new file onto the link's own path would turn the link into an ordinary file and
    // leave the kept one outdated. The replace has to find the target and write there.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), kept);
    EXPECT_DOUBLE_EQ (juce::parseXML (kept)->getDoubleAttribute ("integratedTarget"), -23.0);
    // One entry means that no temporary file stayed behind next to the target, where it would show
    // up in the user's repository.
    EXPECT_EQ (FolderContent::byName (kept.getParentDirectory()).size(), 1u);

    processor->deleteCurrentPreset();

    EXPECT_FALSE (processor->cantSavePreset);
    struct stat info;
    // lstat() looks at the link itself, whereas existsAsFile() would follow it. A result other
    // than 0 means that the name is gone from the folder.
    EXPECT_NE (::lstat (link.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (numberOfUserPresets (*processor), 0);
    ASSERT_TRUE (kept.existsAsFile());
    // Deleting removed just the link. The kept file stays, with the settings from the last
    // replace.
    EXPECT_DOUBLE_EQ (juce::parseXML (kept)->getDoubleAttribute ("integratedTarget"), -23.0);
}

TEST_F (PresetStoreFiles, OnlyThePresetFileItselfMayBeALink)
{
    const auto outside = home.getHome().getChildFile ("Outside");
    writePresetFile (outside.getChildFile ("Elsewhere.xml"), "Elsewhere");
    writePresetFile (folder.getChildFile ("Own.xml"), "Own");
    // Same file name as the one above, to show that an ordinary subfolder counts as inside.
    writePresetFile (folder.getChildFile ("Sub/Own.xml"), "Own");
    ASSERT_TRUE (outside.getChildFile ("Elsewhere.xml").createSymbolicLink (folder.getChildFile ("Linked.xml"), false));
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("LinkedFolder"), false));

    // A link is accepted as the last part of the path but not on the way to it: "Linked.xml"
    // passes, while "LinkedFolder/Elsewhere.xml" fails because a folder in its path leads
    // elsewhere. The preset folder itself is not inside itself, so it can't become the object of a
    // delete.
    const struct
    {
        juce::File file;
        bool inside;
    } cases[] = {
        { folder.getChildFile ("Own.xml"), true },
        { folder.getChildFile ("Sub/Own.xml"), true },
        { folder.getChildFile ("Linked.xml"), true },
        { folder.getChildFile ("LinkedFolder/Elsewhere.xml"), false },
        { outside.getChildFile ("Elsewhere.xml"), false },
        { folder, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetStore::isSafelyInside (c.file, folder), c.inside) << c.file.getFullPathName();
}

TEST (PresetStoreWithoutFolder, NothingTouchesTheDiskAndEveryOperationReports)
{
    // Uses plain TEST, because the fixture would set up a home with a preset folder, and this case
    // needs one where no folder can be determined.
    const auto home = ScopedTemporaryHome::withoutHomeFolder();

    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    EXPECT_EQ (processor->userPresetFolder(), "");
    const auto changesBefore = processor->synchroniser.getPresetChangeCount();

    processor->savePreset ("../Mix");
    EXPECT_TRUE (processor->cantSavePreset);
    // Without a folder the path is the bare file name made from "../Mix", whose slash became an
    // underscore and whose dots were dropped.
    EXPECT_EQ (processor->cantSavePresetPath, "_Mix.xml");
    EXPECT_EQ (processor->getPresetName (processor->getCurrentPresetIndex()), "../Mix");

    // The failed save left the flag set, so it is cleared before each operation to show that every
    // one of them reports on its own.
    processor->cantSavePreset = false;
    processor->replaceCurrentPreset();
    EXPECT_TRUE (processor->cantSavePreset);

    processor->cantSavePreset = false;
    processor->deleteCurrentPreset();
    EXPECT_TRUE (processor->cantSavePreset);
    // The failed delete keeps the entry, which lives in memory only, under the name as typed.
    EXPECT_EQ (processor->getPresetName (0), "../Mix");

    processor->cantSavePreset = false;
    processor->saveAsStartupPreset();
    EXPECT_TRUE (processor->cantSavePreset);

    // Not even at the paths an empty folder name would give.
    EXPECT_FALSE (home.getHome().exists());

    // Joining an empty folder name with "/" and a file name would give a path in the root folder,
    // where a process with enough rights could really write.
    for (const char* path : { "/User Presets", "/_Mix.xml", "/startup.xml" })
        EXPECT_FALSE (juce::File (path).exists()) << path;

    // None of the failed operations announces a change, so the count is the same as before the
    // first one.
    EXPECT_EQ (processor->synchroniser.getPresetChangeCount(), changesBefore);
}

//==============================================================================
TEST_F (PresetStoreFiles, TheStartupPresetIsAppliedToEveryNewInstance)
{
    {
        // The inner scope destroys this instance before the next one is made, so the new instance
        // can have its values only from the file.
        auto processor = makeProcessor();
        processor->integratedTarget = -19.0;
        processor->saveAsStartupPreset();
        // The second save uses another value, so the check for -21.0 below also proves that the
        // later state won.
        processor->integratedTarget = -21.0;
        processor->saveAsStartupPreset();
    }

    // Saving again replaced the earlier start-up preset instead of adding a copy.
    EXPECT_EQ (filesBelow (folder), "startup.xml");

    // Sorts before "startup", which moves the startup preset to number 1. It has to be found by
    // its name and not by being the first.
    writePresetFile (folder.getChildFile ("Another.xml"), "Another");
    auto processor = makeProcessor();

    EXPECT_DOUBLE_EQ (processor->integratedTarget, -21.0);
    EXPECT_EQ (processor->requestedPresetIndex, 1);
    // The preset was already applied during construction, so no request may be left over that
    // would load it again.
    EXPECT_EQ (processor->loadedPresetIndex, 1);
    EXPECT_EQ (processor->getPresetName (1), "startup");
}

TEST_F (PresetStoreFiles, AStartupPresetThatCannotBeWrittenLeavesTheOldOneForTheNextStart)
{
    WholeFileWriter::SystemCalls failingWrites;
    // Opening files still works and each write fails, so the save stops after it has begun a new
    // file, the point at which an old preset could be lost.
    failingWrites.write = [] (int, const void*, size_t) -> ssize_t
    {
        errno = EIO;
        return -1;
    };

    // The old startup preset in "startup.xml" (replaced in one step), or in another file when
    // that name belongs to another preset (deleted only once the new one is written).
    for (const bool inItsOwnFile : { true, false })
    {
        SCOPED_TRACE (inItsOwnFile ? "startup.xml" : "startup copy.xml");
        folder.deleteRecursively();

        // A preset called "Other" takes the file name "startup.xml", which forces the startup
        // preset into "startup copy.xml". Its replacement then can't be a single rename onto the
        // usual name.
        if (! inItsOwnFile)
            writePresetFile (folder.getChildFile ("startup.xml"), "Other");

        {
            auto processor = makeProcessor();
            processor->integratedTarget = -31.0;
            processor->saveAsStartupPreset();
            // The setup must have worked, or the test would compare with a startup preset that was
            // never there.
            ASSERT_FALSE (processor->cantSavePreset);

            processor->integratedTarget = -17.0;
            {
                // Only this second save fails; the first one and the instances made later use the
                // real calls.
                const WholeFileWriter::ScopedSystemCalls faulty (failingWrites);
                processor->saveAsStartupPreset();
            }
            EXPECT_TRUE (processor->cantSavePreset);
        }

        {
            auto next = makeProcessor();
            // -31.0 comes from the old preset. A save that deleted it before the new one was
            // written would leave the factory startup preset to apply here.
            EXPECT_DOUBLE_EQ (next->integratedTarget, -31.0);

            // A save that works replaces it: one startup preset, the new one.
            next->integratedTarget = -17.0;
            next->saveAsStartupPreset();
            EXPECT_FALSE (next->cantSavePreset);
        }

        int startupPresets = 0;

        // Counts by the name inside the file, because the startup preset may be in a file called
        // something else and "startup.xml" may hold another preset.
        for (const auto& scanned : PresetStore::scanPresetFolder (folder))
            startupPresets += scanned.element->getStringAttribute ("presetName") == "startup" ? 1 : 0;

        EXPECT_EQ (startupPresets, 1);
        // In the second round "startup copy.xml" was still there while the new preset was being
        // written, so the new one became "startup copy 2.xml" and the old one was deleted
        // afterwards.
        EXPECT_EQ (filesBelow (folder), inItsOwnFile ? "startup.xml" : "startup copy 2.xml | startup.xml");
        EXPECT_DOUBLE_EQ (makeProcessor()->integratedTarget, -17.0);
    }
}

TEST_F (PresetStoreFiles, UseAtStartupFindsTheStartupPresetOnDiskWhenTheListMissedIt)
{
    // No folder can be opened (too many open files) while the instance is made, so its list
    // has no startup preset; and again during the save, or no more.
    WholeFileWriter::SystemCalls foldersCannotOpen;
    // O_DIRECTORY marks an attempt to open a folder and is refused with EMFILE; all other opens go
    // to the real call, so reading and writing single files still works.
    foldersCannotOpen.open = [] (const char* path, int flags, mode_t mode)
    {
        if ((flags & O_DIRECTORY) != 0)
        {
            errno = EMFILE;
            return -1;
        }

        return ::open (path, flags, mode);
    };

    for (const bool inItsOwnFile : { true, false })
    {
        // Crosses both file layouts with both outcomes: the folder is readable again when the save
        // runs, or it still can't be opened.
        for (const bool failsDuringSave : { false, true })
        {
            SCOPED_TRACE (juce::String (inItsOwnFile ? "startup.xml" : "startup copy.xml")
                          + (failsDuringSave ? ", fails during the save" : ""));
            folder.deleteRecursively();

            if (! inItsOwnFile)
                writePresetFile (folder.getChildFile ("startup.xml"), "Other");

            {
                auto earlier = makeProcessor();
                earlier->integratedTarget = -31.0;
                earlier->saveAsStartupPreset();
                ASSERT_FALSE (earlier->cantSavePreset);
            }

            // Declared outside the inner scope so that the instance, with its incomplete list,
            // outlives the fault under which it was made.
            std::unique_ptr<TessaroAudioProcessor> processor;
            {
                const WholeFileWriter::ScopedSystemCalls faulty (foldersCannotOpen);
                processor = makeProcessor();
            }
            // Without this the test would show nothing: the save must start from a list that lacks
            // the startup preset although the file exists.
            ASSERT_EQ (indexOf (*processor, "startup"), -1);

            // A save that trusted the list would take the preset for a new one and add a second
            // "startup" beside the old one.
            processor->integratedTarget = -17.0;
            const auto before = FolderContent::byName (folder);

            if (failsDuringSave)
            {
                const WholeFileWriter::ScopedSystemCalls faulty (foldersCannotOpen);
                processor->saveAsStartupPreset();
            }
            else
            {
                processor->saveAsStartupPreset();
            }

            // Collects the targets of all presets named "startup", so one comparison checks both
            // that there is exactly one and which state it holds.
            juce::Array<double> startupTargets;

            for (const auto& scanned : PresetStore::scanPresetFolder (folder))
                if (scanned.element->getStringAttribute ("presetName") == "startup")
                    startupTargets.add (scanned.element->getDoubleAttribute ("integratedTarget"));

            if (failsDuringSave)
            {
                EXPECT_TRUE (processor->cantSavePreset);
                // The problem is the folder that couldn't be read, so its path is reported and not
                // that of a preset file.
                EXPECT_EQ (processor->cantSavePresetPath, folder.getFullPathName());
                // While it's unknown whether a startup preset exists, nothing may be written at
                // all; a later start still finds the old one with -31.0.
                EXPECT_TRUE (FolderContent::byName (folder) == before);
                EXPECT_EQ (startupTargets, juce::Array<double> (-31.0));
                EXPECT_DOUBLE_EQ (makeProcessor()->integratedTarget, -31.0);
            }
            else
            {
                EXPECT_FALSE (processor->cantSavePreset);
                EXPECT_EQ (startupTargets, juce::Array<double> (-17.0));
                // The same names as after an ordinary second save: the old preset is found on disk
                // and removed once "startup copy 2.xml" has been written.
                EXPECT_EQ (filesBelow (folder), inItsOwnFile ? "startup.xml" : "startup copy 2.xml | startup.xml");
                EXPECT_EQ (processor->getPresetName (processor->getCurrentPresetIndex()), "startup");
                EXPECT_DOUBLE_EQ (makeProcessor()->integratedTarget, -17.0);
            }

            if (! inItsOwnFile)
            {
                // "Other" owns the file name "startup.xml" but is not the startup preset, so it
                // must survive both outcomes.
                EXPECT_EQ (juce::parseXML (folder.getChildFile ("startup.xml"))->getStringAttribute ("presetName"),
                           "Other");
            }
        }
    }
}

TEST_F (PresetStoreFiles, UseAtStartupThatCannotReadTheFolderNamesWhatItCouldNotRead)
{
    writePresetFile (folder.getChildFile ("startup.xml"), "startup", { { "integratedTarget", "-31.0" } });
    writePresetFile (folder.getChildFile ("Live/Mix.xml"), "Mix");

    // Neither place holds the startup preset, yet each could hide another one of that name, so the
    // save has to stop in both cases.
    const struct
    {
        const char* description;
        juce::File unreadable;
    } cases[] = {
        { "a preset file", folder.getChildFile ("Live/Mix.xml") },
        { "a subfolder", folder.getChildFile ("Live") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Made while everything is readable, so its list is complete. The failure below can come
        // only from the save reading the folder again.
        auto processor = makeProcessor();
        processor->integratedTarget = -18.0;
        // Covers the subfolder as well as the folder, since a wrong write could land in either.
        const auto before = FolderContent::byPath ({ folder, folder.getChildFile ("Live") });

        {
            const WholeFileWriter::ScopedSystemCalls faulty (
                SystemCallFaults::openFails (c.unreadable.getFullPathName().toStdString(), EACCES));
            processor->saveAsStartupPreset();
        }

        EXPECT_TRUE (processor->cantSavePreset);
        // The deepest path that failed is named, the file in one case and the subfolder in the
        // other, so the user learns where to look.
        EXPECT_EQ (processor->cantSavePresetPath, c.unreadable.getFullPathName());
        EXPECT_TRUE (FolderContent::byPath ({ folder, folder.getChildFile ("Live") }) == before);
    }
}

TEST_F (PresetStoreFiles, AStartupPresetWithALinkToItKeepsBothAndTakesTheNewState)
{
    const auto outside = home.getHome().getChildFile ("Dotfiles/startup.xml");

    // The name "startup.xml" and the file it is, laid out as users keep presets under version
    // control.
    const struct
    {
        const char* description;
        juce::File file;
        juce::File link;
        juce::String linkText;
    } layouts[] = {
        { "startup.xml is a relative link into a subfolder", folder.getChildFile ("versioned/startup.xml"),
          folder.getChildFile ("startup.xml"), "versioned/startup.xml" },
        { "a link in a subfolder leads to startup.xml", folder.getChildFile ("startup.xml"),
          folder.getChildFile ("versioned/startup.xml"), "../startup.xml" },
        { "startup.xml is a link to a file outside", outside, folder.getChildFile ("startup.xml"),
          outside.getFullPathName() },
    };

    const auto saveAsStartupPreset = [] (TessaroAudioProcessor& processor) { processor.saveAsStartupPreset(); };
    // Ignores the instance it is given: this way of saving takes place while a new processor is
    // constructed, from a settings file written beside the preset folder.
    const auto migrateLegacySetting = [this] (TessaroAudioProcessor&)
    {
        // An older version's "startup setting", which the next instance turns into the preset.
        juce::XmlElement document ("PROPERTIES");
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", "startup setting");
        auto* state = entry->createNewChildElement ("OrvelonState");
        state->setAttribute ("integratedTarget", "-18.0");
        // A fatal assertion returns from the lambda alone, which therefore has to return void.
        ASSERT_TRUE (document.writeTo (folder.getSiblingFile ("Orvelon settings.xml")));

        const auto migrating = makeProcessor();
        EXPECT_FALSE (migrating->cantSavePreset);
        // The old setting must win over the startup preset with -31.0 that already exists on disk.
        EXPECT_DOUBLE_EQ (migrating->integratedTarget, -18.0);
    };

    const struct
    {
        const char* description;
        std::function<void (TessaroAudioProcessor&)> save;
    } ways[] = {
        { "Use at startup", saveAsStartupPreset },
        { "the legacy startup setting", migrateLegacySetting },
    };

    for (const auto& layout : layouts)
    {
        for (const auto& way : ways)
        {
            SCOPED_TRACE (juce::String (layout.description) + ", " + way.description);
            // Deletes the parent, not just the preset folder, so the settings file written by one
            // way of saving doesn't reach the next round.
            folder.getParentDirectory().deleteRecursively();
            outside.getParentDirectory().deleteRecursively();
            writePresetFile (layout.file, "startup", { { "integratedTarget", "-31.0" } });
            ASSERT_TRUE (layout.link.getParentDirectory().createDirectory());
            // symlink() stores the text as given, which makes the relative links possible; their
            // text is resolved from the folder that holds the link.
            ASSERT_EQ (::symlink (layout.linkText.toRawUTF8(), layout.link.getFullPathName().toRawUTF8()), 0);
            writePresetFile (folder.getChildFile ("Other.xml"), "Other");

            {
                auto processor = makeProcessor();
                // Shows that the preset is found through this layout before anything is saved, so
                // a wrong result later is due to the save.
                EXPECT_DOUBLE_EQ (processor->integratedTarget, -31.0);
                processor->integratedTarget = -18.0;
                way.save (*processor);
                EXPECT_FALSE (processor->cantSavePreset) << processor->cantSavePresetPath;
            }

            // The link is still one, and still leads to the file, which holds the new state.
            EXPECT_TRUE (layout.link.isSymbolicLink());
            // A save that wrote to the link's own path would break this, and one that deleted the
            // old file after writing a copy would leave the link leading nowhere.
            EXPECT_EQ (layout.link.getLinkedTarget(), layout.file);
            ASSERT_TRUE (layout.file.existsAsFile());
            EXPECT_DOUBLE_EQ (juce::parseXML (layout.file)->getDoubleAttribute ("integratedTarget"), -18.0);
            // Links to files are listed too, so both names appear when the real file is in the
            // folder. With the file outside, the link is the one "startup" name to be seen here.
            EXPECT_EQ (filesBelow (folder), layout.file == outside ? "Other.xml | startup.xml"
                                                                   : "Other.xml | startup.xml | versioned/startup.xml");

            int startupPresets = 0;

            for (const auto& scanned : PresetStore::scanPresetFolder (folder))
                startupPresets += scanned.element->getStringAttribute ("presetName") == "startup" ? 1 : 0;

            // Two names for one file count as one preset. Taking the second name for an old
            // duplicate and deleting it would destroy the link or the file just written.
            EXPECT_EQ (startupPresets, 1);
            EXPECT_FALSE (juce::parseXML (folder.getSiblingFile ("Orvelon settings.xml"))
                              ->getChildByAttribute ("name", "startup setting"));

            // A fresh instance confirms that the saved state is found and selected through
            // whichever name the scan lists.
            auto next = makeProcessor();
            EXPECT_DOUBLE_EQ (next->integratedTarget, -18.0);
            EXPECT_EQ (next->getPresetName (next->getCurrentPresetIndex()), "startup");
        }
    }
}

TEST_F (PresetStoreFiles, APresetFileWithSeveralNamesInTheFolderIsListedOnceAndDeletedWithThem)
{
    const auto outside = home.getHome().getChildFile ("Elsewhere/Broadcast.xml");
    const auto link = [] (const juce::File& to, const juce::File& name)
    { return name.getParentDirectory().createDirectory().wasOk() && to.createSymbolicLink (name, false); };
    // A hard link has no target to ask for: both names are equal and share one inode, so comparing
    // resolved paths can't reveal that they are the same file.
    const auto hardLink = [] (const juce::File& to, const juce::File& name)
    {
        return name.getParentDirectory().createDirectory().wasOk()
               && ::link (to.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8()) == 0;
    };

    // `names` are the extra names made for `file`, and `listed` is the one path expected in the
    // list. The real file wins over a link to it, even from a subfolder; between two links or two
    // hard links the name at the top wins over the one in the subfolder.
    const struct
    {
        const char* description;
        juce::File file;
        std::function<bool (const juce::File&, const juce::File&)> makeName;
        juce::StringArray names;
        juce::File listed;
    } cases[] = {
        { "a link in a subfolder to the file",
          folder.getChildFile ("Broadcast.xml"),
          link,
          { "Favourites/Broadcast.xml" },
          folder.getChildFile ("Broadcast.xml") },
        { "the file in a subfolder, a link at the top",
          folder.getChildFile ("Favourites/Broadcast.xml"),
          link,
          { "Broadcast.xml" },
          folder.getChildFile ("Favourites/Broadcast.xml") },
        { "two links to a file outside",
          outside,
          link,
          { "Favourites/Broadcast.xml", "Broadcast.xml" },
          folder.getChildFile ("Broadcast.xml") },
        { "a hard link",
          folder.getChildFile ("Broadcast.xml"),
          hardLink,
          { "Favourites/Broadcast.xml" },
          folder.getChildFile ("Broadcast.xml") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        folder.deleteRecursively();
        outside.getParentDirectory().deleteRecursively();
        writePresetFile (c.file, "Broadcast");
        writePresetFile (folder.getChildFile ("Other.xml"), "Other");

        for (const auto& name : c.names)
            ASSERT_TRUE (c.makeName (c.file, folder.getChildFile (name)));

        auto processor = makeProcessor();
        // "Broadcast" once plus "Other". A list with one entry per name would give 3.
        ASSERT_EQ (numberOfUserPresets (*processor), 2);
        const int index = indexOf (*processor, "Broadcast");
        ASSERT_GE (index, 0);
        // Which name is listed must not depend on the order in which the disk returns entries, so
        // one certain path is expected.
        EXPECT_EQ (processor->getUserPresetFile (index), c.listed);

        processor->setCurrentPresetIndex (index);
        processor->deleteCurrentPreset();
        EXPECT_FALSE (processor->cantSavePreset) << processor->cantSavePresetPath;

        // Gone with every name it had in the folder; a file outside stays.
        EXPECT_EQ (indexOf (*makeProcessor(), "Broadcast"), -1);
        // Deleting just the listed name would let the preset come back under its other name at the
        // next scan.
        EXPECT_EQ (filesBelow (folder), "Other.xml");
        // True in the one case whose file is outside, where just the links go. In the others it
        // must be absent, since the folder was cleared at the start of the round.
        EXPECT_EQ (outside.existsAsFile(), c.file == outside);
    }
}

TEST_F (PresetStoreFiles, APresetCutShortIsNeitherListedNorApplied)
{
    {
        auto processor = makeProcessor();
        processor->integratedTarget = -31.0;
        processor->saveAsStartupPreset();
        // An intact neighbour, so that an empty list can't pass for correct handling of the broken
        // file.
        processor->savePreset ("Whole");
    }

    const auto startup = folder.getChildFile ("startup.xml");
    const auto whole = startup.loadFileAsString();
    // The cuts below start searching as far in as character 6000, so a shorter file would make
    // them meaningless.
    ASSERT_GT (whole.length(), 6000);

    // Just after the closing quote of the value that ends at or after `from`.
    const auto afterAValue = [&whole] (int from)
    {
        for (int i = from; i + 1 < whole.length(); ++i)
            if (whole[i] == '"' && juce::CharacterFunctions::isWhitespace (whole[i + 1]))
                return i + 1;

        // 0 stands for "no such place" and is rejected by the assertion in the loop.
        return 0;
    };

    // Cut right after a whole attribute (what JUCE's parser takes for a whole document), or
    // inside a value or the closing "/>".
    for (const int length : { afterAValue (2000), afterAValue (3000), afterAValue (3500), afterAValue (6000), 3210,
                              whole.trimEnd().length() - 1 })
    {
        // Guards against a failed search, which would test an empty file instead of one cut short.
        ASSERT_GT (length, 0);
        SCOPED_TRACE (length);
        ASSERT_TRUE (startup.replaceWithText (whole.substring (0, length)));

        auto processor = makeProcessor();
        // The cut file must not be listed, not even with the attributes that came before the cut.
        EXPECT_EQ (numberOfUserPresets (*processor), 1);
        EXPECT_EQ (processor->getPresetName (0), "Whole");
        EXPECT_EQ (processor->getPresetName (processor->getCurrentPresetIndex()),
                   "AES AGOTTVS TD1006 streaming, PSR and loudness");
        // -16.0 is the value of the factory startup preset. Getting -31.0 would mean that the
        // broken file was applied, and its missing settings silently left out.
        EXPECT_DOUBLE_EQ (processor->integratedTarget, -16.0);
    }
}

TEST_F (PresetStoreFiles, WithoutAUserStartupPresetTheFactoryStartupPresetApplies)
{
    // Only the exact name counts.
    writePresetFile (folder.getChildFile ("Startup.xml"), "Startup", { { "integratedTarget", "-30.0" } });
    auto processor = makeProcessor();

    const int expected = 1 + 14; // one user preset, then position 14 of the factory list
    EXPECT_EQ (processor->requestedPresetIndex, expected);
    EXPECT_EQ (processor->loadedPresetIndex, expected);
    EXPECT_EQ (processor->getPresetName (expected), "AES AGOTTVS TD1006 streaming, PSR and loudness");
    // -30.0 here would mean that "Startup" was matched without regard to case.
    EXPECT_DOUBLE_EQ (processor->integratedTarget, -16.0);
}

TEST_F (PresetStoreFiles, AReloadKeepsTheSelectedPresetAtItsNewNumberAndAppliesNothing)
{
    auto processor = makeProcessor();
    processor->savePreset ("m");
    const int index = processor->getCurrentPresetIndex();
    // Changed after saving, so the processor differs from the file of the selected preset and any
    // reload of it would be noticed.
    processor->integratedTarget = -25.0;

    // Another instance adds a preset that sorts first.
    writePresetFile (folder.getChildFile ("a.xml"), "a", { { "integratedTarget", "-40.0" } });
    // The list is rebuilt while a preset is selected. "a" sorts before "m", so the selected preset
    // moves from number 0 to 1 and the old number now means a different one.
    processor->buildFactoryPresets();

    EXPECT_EQ (processor->getCurrentPresetIndex(), index + 1);
    // Both numbers must move together. If just the requested one did, the change would look like a
    // new request, and the user's -25.0 would be overwritten.
    EXPECT_EQ (processor->loadedPresetIndex, index + 1);
    EXPECT_EQ (processor->getPresetName (index + 1), "m");
    EXPECT_FALSE (processor->applyRequestedPreset());
    EXPECT_DOUBLE_EQ (processor->integratedTarget, -25.0);
    // A rebuild must replace the factory presets, not append a second set.
    EXPECT_EQ (processor->getNumFactoryPresets(), 62);
}

TEST_F (PresetStoreFiles, ARequestedPresetIsAppliedOnce)
{
    writePresetFile (folder.getChildFile ("Loud.xml"), "Loud", { { "integratedTarget", "-9.0" } });
    auto processor = makeProcessor();

    processor->setCurrentPresetIndex (indexOf (*processor, "Loud"));
    // True means that a preset was really loaded by this call; the selection above had only asked
    // for it.
    EXPECT_TRUE (processor->applyRequestedPreset());
    EXPECT_DOUBLE_EQ (processor->integratedTarget, -9.0);
    EXPECT_EQ (processor->loadedPresetIndex, processor->requestedPresetIndex);

    // Stands for a change by the user after loading. The second call finds nothing pending,
    // returns false and must leave it alone.
    processor->integratedTarget = -12.0;
    EXPECT_FALSE (processor->applyRequestedPreset());
    EXPECT_DOUBLE_EQ (processor->integratedTarget, -12.0);
}

//==============================================================================
TEST_F (PresetStoreScan, ListsPresetsInSubfoldersAndSkipsForeignFiles)
{
    // The files up to ".hidden.xml" are to be found at any depth and even when hidden. "Upper.XML"
    // must be skipped because the extension is matched with its case.
    writePresetFile (folder.getChildFile ("Top.xml"), "Top");
    writePresetFile (folder.getChildFile ("Live/a.xml"), "Live a");
    writePresetFile (folder.getChildFile ("Live/Deep/.hidden.xml"), "Hidden");
    writePresetFile (folder.getChildFile ("Upper.XML"), "Upper case extension");
    writePresetFile (folder.getChildFile ("Text.txt"), "Not xml");
    // Well-formed XML with the wrong root element, then text that is no XML, then a document with
    // its own entity declarations; each has a preset name in it and none may be listed.
    folder.getChildFile ("Foreign.xml").replaceWithText ("<Other presetName=\"Foreign\"/>");
    folder.getChildFile ("Broken.xml").replaceWithText ("presetName=\"Broken\" and no markup");
    folder.getChildFile ("Dtd.xml").replaceWithText (
        "<!DOCTYPE OrvelonState [<!ENTITY a \"aaaa\">]><OrvelonState presetName=\"&a;\"/>");

    EXPECT_EQ (scannedNames (folder).joinIntoString (" | "), "Hidden | Live a | Top");
    // A missing folder gives an empty result and is not created or treated as an error.
    EXPECT_TRUE (PresetStore::scanPresetFolder (folder.getChildFile ("Missing")).empty());
}

TEST_F (PresetStoreScan, ReadsLinksToFilesButNotToFoldersAndSkipsOversizedAndSpecialFiles)
{
    const auto outside = home.getHome().getChildFile ("Outside");
    writePresetFile (outside.getChildFile ("Elsewhere.xml"), "Elsewhere");
    writePresetFile (outside.getChildFile ("Deep/Below.xml"), "Below a linked folder");
    writePresetFile (folder.getChildFile ("Own.xml"), "Own");

    // A loop back to the folder itself, a link to a folder outside (also one named like a preset).
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Loop"), false));
    // This second loop sits one level down, so a check that compared links with the top folder
    // alone would miss it.
    ASSERT_TRUE (folder.getChildFile ("Live").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Live").createSymbolicLink (folder.getChildFile ("Live/Up"), false));
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("Outside"), false));
    // Named like a preset but leading to a folder, so a decision based on the extension alone
    // would be wrong.
    ASSERT_TRUE (outside.getChildFile ("Deep").createSymbolicLink (folder.getChildFile ("Deep.xml"), false));
    // Opening a pipe for reading normally blocks until someone writes to it, so a scan that simply
    // opened every "*.xml" would hang here.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);

    // A valid preset padded beyond any real one.
    folder.getChildFile ("Huge.xml")
        .replaceWithText ("<OrvelonState presetName=\"Huge\" padding=\"" + juce::String::repeatedString ("x", 2 << 20)
                          + "\"/>");

    // A preset kept elsewhere and linked in, through two links, counts; links to the pipe, to the
    // huge file, to nothing and to themselves do not.
    ASSERT_TRUE (outside.getChildFile ("Elsewhere.xml").createSymbolicLink (outside.getChildFile ("Hop.xml"), false));
    ASSERT_TRUE (outside.getChildFile ("Hop.xml").createSymbolicLink (folder.getChildFile ("Linked.xml"), false));
    ASSERT_TRUE (folder.getChildFile ("Pipe.xml").createSymbolicLink (folder.getChildFile ("PipeLink.xml"), false));
    ASSERT_TRUE (folder.getChildFile ("Huge.xml").createSymbolicLink (folder.getChildFile ("HugeLink.xml"), false));
    ASSERT_TRUE (outside.getChildFile ("Gone.xml").createSymbolicLink (folder.getChildFile ("Dangling.xml"), false));
    // A link to itself can never be resolved; the scan must take it as nothing to read and go on.
    ASSERT_TRUE (folder.getChildFile ("Self.xml").createSymbolicLink (folder.getChildFile ("Self.xml"), false));

    // Starts as a failure, so an ok afterwards proves that the scan set it.
    auto whetherRead = juce::Result::fail ("not run");
    const auto scanned = PresetStore::scanPresetFolder (folder, {}, whetherRead);
    // Skipped entries are no read errors. If they were, a single dangling link would block saving
    // a startup preset for good.
    EXPECT_TRUE (whetherRead.wasOk()) << whetherRead.getErrorMessage();
    EXPECT_EQ (scanned.size(), 2u);
    EXPECT_EQ (scannedNames (folder).joinIntoString (" | "), "Elsewhere | Own");

    auto processor = makeProcessor();
    EXPECT_EQ (numberOfUserPresets (*processor), 2);
    EXPECT_EQ (processor->getPresetName (0), "Elsewhere");
    // The path is the link in the preset folder and not the file it leads to, so that a delete
    // removes the link.
    EXPECT_EQ (processor->getUserPresetFile (0), folder.getChildFile ("Linked.xml"));
    EXPECT_EQ (processor->getPresetName (1), "Own");
}

TEST_F (PresetStoreScan, TellsAFolderItCouldNotReadFromAnEmptyOne)
{
    writePresetFile (folder.getChildFile ("Top.xml"), "Top");
    writePresetFile (folder.getChildFile ("Live/Sub.xml"), "Sub");
    const auto top = folder.getFullPathName().toStdString();
    const auto sub = folder.getChildFile ("Live").getFullPathName().toStdString();
    const auto file = folder.getChildFile ("Live/Sub.xml").getFullPathName().toStdString();

    // Opening succeeds and reading fails, a different point of failure from the open errors in the
    // table.
    WholeFileWriter::SystemCalls readFails;
    readFails.read = [] (int, void*, size_t) -> ssize_t
    {
        errno = EIO;
        return -1;
    };

    // One fault for each stage of a scan: opening the top folder, opening a subfolder, opening a
    // file and reading its content.
    const struct
    {
        const char* name;
        WholeFileWriter::SystemCalls calls;
    } faults[] = {
        { "too many open files at the folder", SystemCallFaults::openFails (top, EMFILE) },
        { "no permission for a subfolder", SystemCallFaults::openFails (sub, EACCES) },
        { "I/O error opening a file", SystemCallFaults::openFails (file, EIO) },
        { "I/O error reading files", readFails },
    };

    for (const auto& fault : faults)
    {
        SCOPED_TRACE (fault.name);
        const WholeFileWriter::ScopedSystemCalls faulty (fault.calls);
        // Starts as ok here, the reverse of the checks below, so the failure must come from the
        // scan.
        auto whetherRead = juce::Result::ok();
        PresetStore::scanPresetFolder (folder, {}, whetherRead);
        // Presets found before the error don't make the scan a success; a caller has to know that
        // the result may be incomplete.
        EXPECT_TRUE (whetherRead.failed());
    }

    // Nothing there is no failure: an absent folder, a file in its place.
    const auto aFile = home.getHome().getChildFile ("NotAFolder");
    ASSERT_TRUE (aFile.replaceWithText ("x"));

    // The counterpart to the faults above: these places certainly hold no presets, so a first save
    // on a new system must not be refused because of them.
    for (const auto& empty : { folder.getChildFile ("Missing"), aFile })
    {
        SCOPED_TRACE (empty.getFullPathName());
        auto whetherRead = juce::Result::fail ("not run");
        EXPECT_TRUE (PresetStore::scanPresetFolder (empty, {}, whetherRead).empty());
        EXPECT_TRUE (whetherRead.wasOk());
    }
}

TEST_F (PresetStoreScan, StopsAtItsLimits)
{
    // Each level lies inside the one before and holds one preset, so the number of presets found
    // shows how deep the scan went.
    juce::File deep = folder;

    for (int level = 1; level <= 4; ++level)
    {
        deep = deep.getChildFile ("Level" + juce::String (level));
        writePresetFile (deep.getChildFile ("p.xml"), "Depth " + juce::String (level));
    }

    for (int i = 0; i < 5; ++i)
        writePresetFile (folder.getChildFile ("Flat" + juce::String (i) + ".xml"), "Flat " + juce::String (i));

    PresetStore::ScanLimits shallow;
    // Five files at the top plus those in Level1 and Level2 make 7; the folder itself doesn't
    // count as a level.
    shallow.maximumDepth = 2;
    EXPECT_EQ (scannedNames (folder, shallow).size(), 5 + 2);

    PresetStore::ScanLimits fewFiles;
    fewFiles.maximumFiles = 3;
    EXPECT_EQ (scannedNames (folder, fewFiles).size(), 3);

    PresetStore::ScanLimits fewEntries;
    fewEntries.maximumEntries = 4;
    // Folders use up entries as well, so four entries may yield fewer than four presets, depending
    // on the order in which the disk returns them. Hence an upper bound and no exact number.
    EXPECT_LE (scannedNames (folder, fewEntries).size(), 4);

    PresetStore::ScanLimits small;
    // Less than the root element's name and the presetName attribute need, so every file here is
    // too large and gets skipped.
    small.maximumFileBytes = 20;
    EXPECT_TRUE (scannedNames (folder, small).isEmpty());

    // With the default limits all nine are found, which shows that the smaller results above came
    // from the limits and not from the layout.
    EXPECT_EQ (scannedNames (folder).size(), 5 + 4);
}
