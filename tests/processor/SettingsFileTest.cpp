#include "processor/PresetStore.h"
#include "processor/PresetTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/ProgramSettingsFile.h"
#include "processor/SyncGroupTable.h"
#include "processor/WholeFileWriter.h"
#include "support/FolderContent.h"
#include "support/SystemCallFaults.h"
#include "tests/support/HostileXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using PresetTest::ScopedTemporaryHome;

juce::File settingsFileIn (const ScopedTemporaryHome& home)
{
    return home.getHome().getChildFile (".config/Brevanto/Orvelon/Orvelon settings.xml");
}

/** The keys and value texts of a settings file, read as JUCE's PropertiesFile XML format lays
    them out: <PROPERTIES><VALUE name="..." val="..."/> or an element inside VALUE. */
std::map<juce::String, juce::String> readSettingsFile (const juce::File& file)
{
    std::map<juce::String, juce::String> values;
    const auto document = juce::parseXML (file);

    if (document == nullptr || ! document->hasTagName ("PROPERTIES"))
        return values;

    for (const auto* value : document->getChildWithTagNameIterator ("VALUE"))
        values[value->getStringAttribute ("name")] =
            value->getFirstChildElement() != nullptr
                ? value->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                : value->getStringAttribute ("val");

    return values;
}

/** Writes a settings file as an earlier run (or another program version) left it. */
void writeSettingsFile (const juce::File& file, const std::map<juce::String, juce::String>& values,
                        const juce::XmlElement* startupSetting = nullptr)
{
    juce::XmlElement document ("PROPERTIES");

    for (const auto& [key, value] : values)
    {
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", key);
        entry->setAttribute ("val", value);
    }

    if (startupSetting != nullptr)
    {
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", "startup setting");
        entry->addChildElement (new juce::XmlElement (*startupSetting));
    }

    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (document.writeTo (file));
}

std::unique_ptr<TessaroAudioProcessor> makeStereo()
{
    return ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
}

juce::int64 lastUpdateCheck (const juce::File& file)
{
    const auto values = readSettingsFile (file);
    const auto found = values.find ("timeOfLastUpdateCheck");
    return found != values.end() ? found->second.getLargeIntValue() : -1;
}

constexpr juce::int64 day = 24 * 60 * 60 * 1000;
} // namespace

//==============================================================================
TEST (SettingsFile, LivesInTheConfigurationFolderOfTheHomeFolder)
{
    ScopedTemporaryHome home;
    auto processor = makeStereo();

    EXPECT_TRUE (processor->settingsFile.isAvailable());
    EXPECT_EQ (processor->settingsFile.getFile(), settingsFileIn (home));
    EXPECT_EQ (processor->settingsFile.getFolder(), home.getHome().getChildFile (".config/Brevanto/Orvelon"));
    EXPECT_EQ (processor->settingsFile.getUserPresetFolder(),
               home.getHome().getChildFile (".config/Brevanto/Orvelon/User Presets"));
}

TEST (SettingsFile, AFirstStartHasTheDefaultsAndNotesOnlyTheUpdateCheck)
{
    ScopedTemporaryHome home;
    const auto before = juce::Time::currentTimeMillis();
    auto processor = makeStereo();
    const auto after = juce::Time::currentTimeMillis();

    EXPECT_EQ (processor->interfaceSizeInPercent, 100.0f);
    EXPECT_FALSE (processor->lockViewTab);
    EXPECT_FALSE (processor->lockColoursTab);
    EXPECT_FALSE (processor->lockSurroundTab);
    EXPECT_FALSE (processor->lockSyncTab);
    EXPECT_FALSE (processor->lockMiscTab);
    EXPECT_TRUE (processor->showOfflineAnalysisConfirmation);
    EXPECT_TRUE (processor->automaticallyCheckForUpdates);
    EXPECT_FALSE (processor->checkForBetaVersions);
    EXPECT_FALSE (processor->showFloatingSettingsWindow);
    EXPECT_EQ (processor->floatingSettingsWindowState, "");
    EXPECT_TRUE (processor->showTooltip);
    EXPECT_TRUE (processor->showMousePositionInfo);
    EXPECT_EQ (processor->lastOfflineMeasuredFile, juce::File());

    // Automatic update checks are on by default, so the first start notes the time of the check.
    const auto values = readSettingsFile (settingsFileIn (home));
    EXPECT_EQ (values.size(), 1u);
    const auto checked = lastUpdateCheck (settingsFileIn (home));
    EXPECT_GE (checked, before);
    EXPECT_LE (checked, after);
}

TEST (SettingsFile, EveryKeyIsReadIntoItsField)
{
    for (const auto* build : { &ProcessorTest::twoChannels, &ProcessorTest::standalone })
    {
        SCOPED_TRACE (build->name);
        ScopedTemporaryHome home;
        writeSettingsFile (settingsFileIn (home), {
                                                      { "interfaceSizeInPercent", "150" },
                                                      { "lockViewTab", "1" },
                                                      { "lockColoursTab", "1" },
                                                      { "lockSurroundTab", "1" },
                                                      { "lockSyncTab", "1" },
                                                      { "showOfflineAnalysisConfirmation", "0" },
                                                      { "lockMiscTab", "1" },
                                                      { "automaticallyCheckForUpdates", "0" },
                                                      { "checkForBetaVersions", "1" },
                                                      { "showFloatingSettingsWindowInStandalone", "1" },
                                                      { "floatingSettingsWindowState", "10 20 300 400" },
                                                      { "showTooltip", "0" },
                                                      { "showMousePositionInfo", "0" },
                                                      { "lastOfflineMeasuredFile", "/music/mix.wav" },
                                                  });

        auto processor = ProcessorTest::makeProcessor (*build);

        EXPECT_EQ (processor->interfaceSizeInPercent, 150.0f);
        EXPECT_EQ (SyncGroupTable::getInstance().interfaceSizeInPercent, 150.0f);
        EXPECT_TRUE (processor->lockViewTab);
        EXPECT_TRUE (processor->lockColoursTab);
        EXPECT_TRUE (processor->lockSurroundTab);
        EXPECT_TRUE (processor->lockSyncTab);
        EXPECT_TRUE (processor->lockMiscTab);
        EXPECT_FALSE (processor->showOfflineAnalysisConfirmation);
        EXPECT_FALSE (processor->automaticallyCheckForUpdates);
        EXPECT_TRUE (processor->checkForBetaVersions);
        EXPECT_EQ (processor->floatingSettingsWindowState, "10 20 300 400");
        EXPECT_FALSE (processor->showTooltip);
        EXPECT_FALSE (processor->showMousePositionInfo);
        EXPECT_EQ (processor->lastOfflineMeasuredFile, juce::File ("/music/mix.wav"));

        // Only the standalone program keeps its floating window program-wide, in a field of its own.
        EXPECT_EQ (processor->showFloatingSettingsWindowInStandalone, build == &ProcessorTest::standalone);
        EXPECT_FALSE (processor->showFloatingSettingsWindow);
    }

    SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
}

TEST (SettingsFile, TheStandaloneFloatingWindowSwitchIsNeitherLoadedNorSavedWithAState)
{
    ScopedTemporaryHome home;
    writeSettingsFile (settingsFileIn (home), { { "showFloatingSettingsWindowInStandalone", "1" } });
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::standalone);
    ASSERT_TRUE (processor->showFloatingSettingsWindowInStandalone);

    // A state file that says otherwise sets the host-state field only.
    auto state = processor->createStateXml ({}, true);
    state.setAttribute ("showFloatingSettingsWindow", 0);
    processor->loadStateXml (&state, 0);
    processor->timerCallback();
    EXPECT_TRUE (processor->showFloatingSettingsWindowInStandalone);
    EXPECT_EQ (readSettingsFile (settingsFileIn (home)).at ("showFloatingSettingsWindowInStandalone"), "1");

    processor->showFloatingSettingsWindowInStandalone = false;
    processor->timerCallback();
    EXPECT_EQ (readSettingsFile (settingsFileIn (home)).at ("showFloatingSettingsWindowInStandalone"), "0");
    EXPECT_FALSE (processor->createStateXml ({}, true).hasAttribute ("showFloatingSettingsWindowInStandalone"));
}

TEST (SettingsFile, TheInterfaceSizeIsAPercentageFrom50To400)
{
    const std::pair<const char*, float> cases[] = {
        { "125.5", 125.5f }, { "1000", 400.0f }, { "10", 50.0f },   { "-5", 50.0f },
        { "abc", 100.0f },   { "nan", 100.0f },  { "inf", 100.0f }, { "", 100.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        ScopedTemporaryHome home;
        writeSettingsFile (settingsFileIn (home), { { "interfaceSizeInPercent", text } });
        EXPECT_EQ (makeStereo()->interfaceSizeInPercent, expected);
    }

    SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
}

TEST (SettingsFile, TheUpdateCheckTimeIsNotedAtMostOnceAWeek)
{
    const auto now = juce::Time::currentTimeMillis();

    struct Case
    {
        const char* name;
        const char* checksOn;
        juce::int64 storedTime; // -1: no key
        bool rewritten;
    };

    const Case cases[] = {
        { "never checked", "1", -1, true },
        { "checked yesterday", "1", now - day, false },
        { "checked eight days ago", "1", now - 8 * day, true },
        { "checks switched off", "0", 0, false },
        { "checks switched off, no key", "0", -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        std::map<juce::String, juce::String> values { { "automaticallyCheckForUpdates", c.checksOn } };

        if (c.storedTime >= 0)
            values["timeOfLastUpdateCheck"] = juce::String (c.storedTime);

        writeSettingsFile (settingsFileIn (home), values);
        const auto before = juce::Time::currentTimeMillis();
        makeStereo();

        const auto stored = lastUpdateCheck (settingsFileIn (home));

        if (c.rewritten)
            EXPECT_GE (stored, before);
        else
            EXPECT_EQ (stored, c.storedTime);
    }
}

TEST (SettingsFile, TheLegacyStartupSettingBecomesTheStartupPreset)
{
    ScopedTemporaryHome home;
    juce::XmlElement legacy ("OrvelonState");
    legacy.setAttribute ("applicationVersion", "1.0.0");
    legacy.setAttribute ("integratedTarget", "-16.0");
    legacy.setAttribute ("editorWidth", 900);
    legacy.setAttribute ("lockViewTab", 1); // a lock belongs to the settings file, which wins
    writeSettingsFile (settingsFileIn (home), { { "lockViewTab", "0" } }, &legacy);

    {
        auto first = makeStereo();
        EXPECT_EQ (first->integratedTarget, -16.0);
        EXPECT_EQ (first->editorWidth, 900);
        EXPECT_FALSE (first->lockViewTab);
    }

    EXPECT_EQ (readSettingsFile (settingsFileIn (home)).count ("startup setting"), 0u);
    EXPECT_EQ (readSettingsFile (settingsFileIn (home)).at ("lockViewTab"), "0");

    const auto presets = home.getUserPresetFolder().findChildFiles (juce::File::findFiles, false, "*.xml");
    ASSERT_EQ (presets.size(), 1);
    const auto preset = juce::parseXML (presets[0]);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getStringAttribute ("presetName"), "startup");
    EXPECT_EQ (preset->getStringAttribute ("integratedTarget"), "-16.0");

    // The next start finds no legacy key and starts with the preset.
    auto second = makeStereo();
    EXPECT_EQ (second->integratedTarget, -16.0);
    EXPECT_EQ (second->editorWidth, 900);
    EXPECT_EQ (home.getUserPresetFolder().findChildFiles (juce::File::findFiles, false, "*.xml").size(), 1);
}

TEST (SettingsFile, TheLegacyStartupSettingReplacesAStartupPresetAlreadyThere)
{
    ScopedTemporaryHome home;
    const auto folder = home.getUserPresetFolder();
    PresetTest::writePresetFile (folder.getChildFile ("startup.xml"), "startup", { { "integratedTarget", "-31.0" } });
    juce::XmlElement legacy ("OrvelonState");
    legacy.setAttribute ("integratedTarget", "-16.0");
    legacy.setAttribute ("editorWidth", 900);
    writeSettingsFile (settingsFileIn (home), {}, &legacy);

    {
        auto first = makeStereo();
        EXPECT_FALSE (first->cantSavePreset);
        EXPECT_EQ (first->integratedTarget, -16.0);

        // As ever, the factory presets were built from the settings in force at the time: the
        // migrated ones.
        const auto* base = std::find_if (first->factoryPresets.begin(), first->factoryPresets.end(),
                                         [] (const juce::XmlElement* preset) {
            return preset->getStringAttribute ("presetName") == "EBU R 128 +9 scale, LUFS";
        });
        ASSERT_NE (base, first->factoryPresets.end());
        EXPECT_EQ ((*base)->getIntAttribute ("editorWidth"), 900);
    }

    EXPECT_EQ (readSettingsFile (settingsFileIn (home)).count ("startup setting"), 0u);

    const auto presets = PresetStore::scanPresetFolder (folder);
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets.front().file, folder.getChildFile ("startup.xml"));
    EXPECT_EQ (presets.front().element->getStringAttribute ("presetName"), "startup");
    EXPECT_EQ (presets.front().element->getStringAttribute ("integratedTarget"), "-16.0");

    auto second = makeStereo();
    EXPECT_EQ (second->integratedTarget, -16.0);
    EXPECT_EQ (second->editorWidth, 900);
}

TEST (SettingsFile, ALegacyStartupSettingStaysWhenItsPresetCannotBeWritten)
{
    ScopedTemporaryHome home;
    juce::XmlElement legacy ("OrvelonState");
    legacy.setAttribute ("integratedTarget", "-31.0");
    writeSettingsFile (settingsFileIn (home), {}, &legacy);
    // A file where the preset folder should be.
    ASSERT_TRUE (home.getUserPresetFolder().replaceWithText ("not a folder"));

    auto processor = makeStereo();

    EXPECT_TRUE (processor->cantSavePreset);
    EXPECT_EQ (readSettingsFile (settingsFileIn (home)).count ("startup setting"), 1u);
}

TEST (SettingsFile, ALegacyStartupSettingThatIsNoElementStaysAndChangesNothing)
{
    ScopedTemporaryHome home;
    writeSettingsFile (settingsFileIn (home), { { "startup setting", "integratedTarget=-31" } });

    auto processor = makeStereo();

    EXPECT_NE (processor->integratedTarget, -31.0);
    EXPECT_EQ (readSettingsFile (settingsFileIn (home)).at ("startup setting"), "integratedTarget=-31");
    EXPECT_FALSE (home.getUserPresetFolder().exists());
}

TEST (SettingsFile, InstancesKeepEachOthersChanges)
{
    ScopedTemporaryHome home;

    // Both read the file before either changes anything.
    auto first = makeStereo();
    auto second = makeStereo();

    EXPECT_TRUE (first->settingsFile.setValue ("lockColoursTab", true));
    EXPECT_TRUE (second->settingsFile.setValue ("showTooltip", false));
    EXPECT_TRUE (first->settingsFile.setValue ("interfaceSizeInPercent", 150.0));

    const auto values = readSettingsFile (settingsFileIn (home));
    EXPECT_EQ (values.at ("lockColoursTab"), "1");
    EXPECT_EQ (values.at ("showTooltip"), "0");
    EXPECT_EQ (values.at ("interfaceSizeInPercent").getDoubleValue(), 150.0);

    // A save brings the instance's copy up to date with the file.
    EXPECT_TRUE (second->settingsFile.getBoolValue ("lockColoursTab", false));

    // Closing an instance writes nothing of its older copy over the file.
    first.reset();
    second.reset();
    EXPECT_EQ (readSettingsFile (settingsFileIn (home)), values);

    auto third = makeStereo();
    EXPECT_TRUE (third->lockColoursTab);
    EXPECT_FALSE (third->showTooltip);
    EXPECT_EQ (third->interfaceSizeInPercent, 150.0f);

    // A removal removes only its key.
    EXPECT_TRUE (third->settingsFile.removeValue ("showTooltip"));
    EXPECT_EQ (readSettingsFile (settingsFileIn (home)).count ("showTooltip"), 0u);
    EXPECT_EQ (readSettingsFile (settingsFileIn (home)).at ("lockColoursTab"), "1");

    SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
}

TEST (SettingsFile, ADamagedFileIsReplacedByTheNextChange)
{
    ScopedTemporaryHome home;
    settingsFileIn (home).getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFileIn (home).replaceWithText ("<PROPERTIES><VALUE name=\"lockViewTab\" val="));

    auto processor = makeStereo();
    EXPECT_FALSE (processor->lockViewTab);

    EXPECT_TRUE (processor->settingsFile.setValue ("showTooltip", false));
    const auto values = readSettingsFile (settingsFileIn (home));
    EXPECT_EQ (values.at ("showTooltip"), "0");
    EXPECT_EQ (values.count ("timeOfLastUpdateCheck"), 1u);
}

TEST (SettingsFile, AnUnreadableFileIsKeptBesideTheNewOneAndTheDefaultsApply)
{
    // What the user had: some settings, as the program writes them.
    std::map<juce::String, juce::String> userSettings { { "interfaceSizeInPercent", "150" }, { "lockViewTab", "1" } };

    for (int i = 0; i < 40; ++i)
        userSettings["remembered" + juce::String (i)] = "a value the user would miss " + juce::String (i);

    juce::String written;
    {
        ScopedTemporaryHome home;
        writeSettingsFile (settingsFileIn (home), userSettings);
        written = settingsFileIn (home).loadFileAsString();
    }

    const juce::String nested = juce::String::repeatedString ("<VALUE name=\"n\">", 20);
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        { "cut short", written.substring (0, written.length() * 55 / 100).toStdString() },
        { "cut short between two values",
          written.substring (0, written.indexOf ("<VALUE name=\"remembered3\"")).toStdString() },
        // Would overflow the parser's stack: every plug-in instance and the program crashed.
        { "deeply nested", "<PROPERTIES>" + juce::String::repeatedString ("<VALUE>", 140000).toStdString() },
        { "nested deeper than a settings file is", ("<PROPERTIES>" + nested).toStdString() },
        { "with a DOCTYPE", HostileXml::entityExpansionDoctype ("PROPERTIES")
                                + "<PROPERTIES><VALUE name=\"lockViewTab\" val=\"&e9;\"/></PROPERTIES>" },
        { "too large", written.toStdString() + "<!--" + std::string (1100000, 'x') + "-->" },
        { "empty", "" },
        { "another document", "<OrvelonState presetName=\"x\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        const auto file = settingsFileIn (home);
        const auto olderCopy = file.getSiblingFile ("Orvelon settings.xml.unreadable");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (olderCopy.replaceWithText ("an older unreadable copy"));
        // (replaceWithData deletes a file instead of leaving it empty.)
        ASSERT_TRUE (c.content.empty() ? file.create().wasOk()
                                       : file.replaceWithData (c.content.data(), c.content.size()));

        auto processor = makeStereo();
        EXPECT_EQ (processor->interfaceSizeInPercent, 100.0f);
        EXPECT_FALSE (processor->lockViewTab);

        // Kept for the user, byte for byte, beside the new file; the older copy stays as it was.
        EXPECT_EQ (file.getSiblingFile ("Orvelon settings.xml.unreadable-2").loadFileAsString().toStdString(),
                   c.content);
        EXPECT_EQ (olderCopy.loadFileAsString(), "an older unreadable copy");

        processor->settingsFile.setValue ("showTooltip", false);
        const auto values = readSettingsFile (file);
        EXPECT_EQ (values.count ("timeOfLastUpdateCheck"), 1u);
        EXPECT_EQ (values.at ("showTooltip"), "0");
    }
}

TEST (SettingsFile, EveryUnreadableVersionIsKeptUnderANameOfItsOwn)
{
    ScopedTemporaryHome home;
    const auto file = settingsFileIn (home);
    writeSettingsFile (file, { { "interfaceSizeInPercent", "150" }, { "lockViewTab", "1" } });
    const auto whole = file.loadFileAsString();
    const auto firstDamage = whole.substring (0, whole.length() / 2);
    const auto secondDamage = whole.substring (0, whole.length() / 3);

    ASSERT_TRUE (file.replaceWithText (firstDamage));
    {
        ProgramSettingsFile settings (file);
        EXPECT_FALSE (settings.containsKey ("interfaceSizeInPercent"));
        EXPECT_TRUE (settings.setValue ("showTooltip", false));
    }

    // Damaged again before the next start, and found by a save this time.
    ProgramSettingsFile settings (file);
    ASSERT_TRUE (file.replaceWithText (secondDamage));
    EXPECT_TRUE (settings.setValue ("lockColoursTab", true));

    EXPECT_EQ (file.getSiblingFile ("Orvelon settings.xml.unreadable").loadFileAsString(), firstDamage);
    EXPECT_EQ (file.getSiblingFile ("Orvelon settings.xml.unreadable-2").loadFileAsString(), secondDamage);
    EXPECT_EQ (readSettingsFile (file),
               (std::map<juce::String, juce::String> { { "showTooltip", "0" }, { "lockColoursTab", "1" } }));
    EXPECT_EQ (settings.getValue ("interfaceSizeInPercent", "default"), "default");
}

namespace
{
/** Open and read calls that fail with `error` for the given file, `times` times (-1: always). */
WholeFileWriter::SystemCalls failing (const juce::File& target, bool inTheRead, int error, int times)
{
    auto remaining = std::make_shared<int> (times);
    const auto failsNow = [remaining]
    {
        if (*remaining == 0)
            return false;

        if (*remaining > 0)
            --*remaining;

        return true;
    };

    WholeFileWriter::SystemCalls calls;
    const auto path = target.getFullPathName().toStdString();

    if (inTheRead)
    {
        // Only the settings file is read through these calls.
        calls.read = [failsNow, error] (int fd, void* data, size_t numBytes) mutable -> ssize_t
        {
            if (failsNow())
            {
                errno = error;
                return -1;
            }

            return ::read (fd, data, numBytes);
        };
    }
    else
    {
        calls.open = [failsNow, error, path] (const char* name, int flags, mode_t mode) mutable
        {
            if (path == name && failsNow())
            {
                errno = error;
                return -1;
            }

            return ::open (name, flags, mode);
        };
    }

    return calls;
}
} // namespace

// Too many open files (a host loading a session with many instances), a full file table, an I/O
// or a permission error say nothing about the file: it must stay as it is, and no save may write
// over what it could not read.
namespace
{
struct ReadFault
{
    juce::String name;
    int error;
    bool inTheRead;
    /** Else it passes: only the first call fails. */
    bool persistent;

    WholeFileWriter::SystemCalls calls (const juce::File& file) const
    {
        return failing (file, inTheRead, error, persistent ? -1 : 1);
    }
};

/** Each error in the open and in the read, persistent and passing. */
std::vector<ReadFault> readFaults()
{
    std::vector<ReadFault> faults;

    for (const auto& [name, error] : { std::pair ("EMFILE", EMFILE), std::pair ("ENFILE", ENFILE),
                                       std::pair ("EACCES", EACCES), std::pair ("EIO", EIO) })
        for (const bool inTheRead : { false, true })
            for (const bool persistent : { true, false })
                faults.push_back ({ juce::String (name) + (inTheRead ? ", read" : ", open")
                                        + (persistent ? ", persistent" : ", passing"),
                                    error, inTheRead, persistent });

    return faults;
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

const std::map<juce::String, juce::String> userSettings { { "interfaceSizeInPercent", "150" }, { "lockViewTab", "1" } };

/** A settings file holding userSettings, in a home folder of its own, and its bytes. */
struct UserSettingsFile
{
    static std::string write (const juce::File& file)
    {
        writeSettingsFile (file, userSettings);
        return file.loadFileAsString().toStdString();
    }

    ScopedTemporaryHome home;
    const juce::File file = settingsFileIn (home);
    const std::string before = write (file);
};

/** While a persistent fault lasts, a second save fails too and the file is as it was. */
void expectTheFileUntouched (ProgramSettingsFile& settings, const UserSettingsFile& user)
{
    EXPECT_FALSE (settings.setValue ("lockColoursTab", true));
    EXPECT_EQ (user.file.loadFileAsString().toStdString(), user.before);
}

/** The first save after the fault writes what waited onto what the file held, and leaves nothing
    but the file and its lock: no copy, no temporary file. */
void expectEveryKeyAfterTheFault (ProgramSettingsFile& settings, const juce::File& file)
{
    EXPECT_TRUE (settings.setValue ("lockColoursTab", true));
    auto expected = userSettings;
    expected["showTooltip"] = "0";
    expected["lockColoursTab"] = "1";
    EXPECT_EQ (readSettingsFile (file), expected);
    EXPECT_EQ (settings.getValue ("interfaceSizeInPercent"), "150");

    const auto after = FolderContent::byName (file.getParentDirectory());
    EXPECT_EQ (after.size(), 2u);
    EXPECT_EQ (after.count (ProgramSettingsFile::lockFileFor (file).getFileName()), 1u);
}
} // namespace

TEST (SettingsFile, AFileThatCannotBeReadAtTheStartIsLeftAsItIsAndTheChangeWaits)
{
    for (const auto& fault : readFaults())
    {
        SCOPED_TRACE (fault.name);
        const UserSettingsFile user;
        std::unique_ptr<ProgramSettingsFile> settings;

        {
            const WholeFileWriter::ScopedSystemCalls faulty (fault.calls (user.file));
            settings = std::make_unique<ProgramSettingsFile> (user.file);
            EXPECT_EQ (settings->getValue ("interfaceSizeInPercent", "default"), "default");
            EXPECT_FALSE (settings->getBoolValue ("lockViewTab", false));

            // A passing fault is spent by the read at construction.
            EXPECT_EQ (settings->setValue ("showTooltip", false), ! fault.persistent);
            EXPECT_FALSE (settings->getBoolValue ("showTooltip", true));

            if (fault.persistent)
                expectTheFileUntouched (*settings, user);
        }

        expectEveryKeyAfterTheFault (*settings, user.file);
    }
}

TEST (SettingsFile, AFileThatCannotBeReadAtASaveIsLeftAsItIsAndTheChangeWaits)
{
    for (const auto& fault : readFaults())
    {
        SCOPED_TRACE (fault.name);
        const UserSettingsFile user;
        ProgramSettingsFile settings (user.file);

        {
            const WholeFileWriter::ScopedSystemCalls faulty (fault.calls (user.file));
            EXPECT_FALSE (settings.setValue ("showTooltip", false));
            EXPECT_FALSE (settings.getBoolValue ("showTooltip", true));
            EXPECT_EQ (settings.getValue ("interfaceSizeInPercent"), "150");

            if (fault.persistent)
                expectTheFileUntouched (settings, user);
        }

        expectEveryKeyAfterTheFault (settings, user.file);
    }
}

// A host loading a session with many instances runs out of descriptors. The instance that could
// not read the file holds its defaults only for that reason: they must reach neither the other
// instances nor the file, and the file's values take effect once it can be read.
TEST (SettingsFile, AnInstanceThatCouldNotReadTheFilePassesNothingOnAndTakesTheFileOnceItCan)
{
    for (const auto& [name, error] : { std::pair ("EMFILE", EMFILE), std::pair ("EIO", EIO) })
    {
        SCOPED_TRACE (name);
        const UserSettingsFile user;
        auto first = makeStereo();
        ASSERT_EQ (first->interfaceSizeInPercent, 150.0f);
        ASSERT_TRUE (first->lockViewTab);
        const auto before = user.file.loadFileAsString();
        std::unique_ptr<TessaroAudioProcessor> second;

        {
            const WholeFileWriter::ScopedSystemCalls faulty (failing (user.file, false, error, -1));
            second = makeStereo();
            EXPECT_FALSE (second->settingsFile.hasRead());
            EXPECT_EQ (second->interfaceSizeInPercent, 150.0f);

            // The user changes another setting in the second instance meanwhile.
            second->showTooltip = false;

            // Long enough for the second instance to try reading again.
            for (int tick = 0; tick < 50; ++tick)
            {
                first->timerCallback();
                second->timerCallback();
            }

            EXPECT_EQ (user.file.loadFileAsString(), before);
            EXPECT_EQ (first->interfaceSizeInPercent, 150.0f);
            EXPECT_EQ (second->interfaceSizeInPercent, 150.0f);
            EXPECT_FALSE (second->lockViewTab);
        }

        // Readable again: the second instance takes the file within about a second of ticks.
        for (int tick = 0; tick < 40 && ! second->lockViewTab; ++tick)
        {
            first->timerCallback();
            second->timerCallback();
        }

        EXPECT_TRUE (second->settingsFile.hasRead());
        EXPECT_TRUE (second->lockViewTab);
        EXPECT_FALSE (second->showTooltip);
        EXPECT_EQ (first->interfaceSizeInPercent, 150.0f);
        EXPECT_EQ (second->interfaceSizeInPercent, 150.0f);

        const auto values = readSettingsFile (user.file);
        EXPECT_EQ (values.at ("interfaceSizeInPercent"), "150");
        EXPECT_EQ (values.at ("lockViewTab"), "1");
        EXPECT_EQ (values.at ("showTooltip"), "0");

        // Closing both saves nothing more.
        const auto after = user.file.loadFileAsString();
        first.reset();
        second.reset();
        EXPECT_EQ (user.file.loadFileAsString(), after);
        SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
    }
}

// Another process that holds the lock (a save that hangs on a network disk) must not freeze the
// host: an instance that could not read the file tries again about once a second from its timer,
// on the host's message thread, and must not wait there for the lock.
TEST (SettingsFile, AnInstanceTryingToReadTheFileNeverWaitsForTheLockInItsTimer)
{
    const UserSettingsFile user;
    const auto lockFile = ProgramSettingsFile::lockFileFor (user.file);
    const int held = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE (held, 0);
    ASSERT_EQ (::flock (held, LOCK_EX), 0);
    std::unique_ptr<TessaroAudioProcessor> processor;

    {
        const WholeFileWriter::ScopedSystemCalls faulty (
            SystemCallFaults::openFails (user.file.getFullPathName().toStdString(), EMFILE));
        processor = makeStereo();
        ASSERT_FALSE (processor->settingsFile.hasRead());
        processor->showTooltip = false;

        // Ten seconds of ticks. Only the save of the change itself may wait its bounded while.
        int slowTicks = 0;

        for (int tick = 0; tick < 200; ++tick)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            processor->timerCallback();

            if (juce::Time::getMillisecondCounterHiRes() - start > 100.0)
                ++slowTicks;
        }

        EXPECT_LE (slowTicks, 1);
        EXPECT_EQ (user.file.loadFileAsString().toStdString(), user.before);
        EXPECT_FALSE (processor->settingsFile.hasRead());
    }

    // Let go, and the file readable again: within about a second of ticks the change is saved
    // onto the file and the instance takes the file's settings.
    ::close (held);

    for (int tick = 0; tick < 40 && ! processor->lockViewTab; ++tick)
        processor->timerCallback();

    EXPECT_TRUE (processor->settingsFile.hasRead());
    EXPECT_TRUE (processor->lockViewTab);
    EXPECT_FALSE (processor->showTooltip);
    EXPECT_EQ (processor->interfaceSizeInPercent, 150.0f);
    const auto values = readSettingsFile (user.file);
    EXPECT_EQ (values.at ("interfaceSizeInPercent"), "150");
    EXPECT_EQ (values.at ("lockViewTab"), "1");
    EXPECT_EQ (values.at ("showTooltip"), "0");

    processor.reset();
    SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
}

// The same try, with no change waiting, may find the file damaged: it then moves it aside only
// when the lock is free at once, and leaves that to the next save otherwise.
TEST (SettingsFile, ATryAtReadingThatFindsADamagedFileNeverWaitsForTheLock)
{
    const UserSettingsFile user;
    std::unique_ptr<ProgramSettingsFile> settings;

    {
        const WholeFileWriter::ScopedSystemCalls faulty (
            SystemCallFaults::openFails (user.file.getFullPathName().toStdString(), EMFILE));
        settings = std::make_unique<ProgramSettingsFile> (user.file);
        ASSERT_FALSE (settings->hasRead());
    }

    const auto damaged = user.before.substr (0, user.before.size() / 2);
    ASSERT_TRUE (user.file.replaceWithData (damaged.data(), damaged.size()));
    const auto lockFile = ProgramSettingsFile::lockFileFor (user.file);
    const int held = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE (held, 0);
    ASSERT_EQ (::flock (held, LOCK_EX), 0);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (settings->readAgain());
    EXPECT_LE (juce::Time::getMillisecondCounterHiRes() - start, 100.0);
    EXPECT_EQ (settings->getValue ("interfaceSizeInPercent", "default"), "default");
    EXPECT_EQ (bytesOf (user.file), damaged);

    ::close (held);
    EXPECT_TRUE (settings->setValue ("showTooltip", false));
    EXPECT_EQ (bytesOf (user.file.getSiblingFile ("Orvelon settings.xml.unreadable")), damaged);
    EXPECT_EQ (readSettingsFile (user.file), (std::map<juce::String, juce::String> { { "showTooltip", "0" } }));
}

TEST (SettingsFile, ALinkWhoseFileIsGoneIsNeitherMovedNorWrittenOver)
{
    // As a settings file kept on a disk that is not mounted now.
    ScopedTemporaryHome home;
    const auto file = settingsFileIn (home);
    const auto elsewhere = home.getHome().getChildFile ("disk/Orvelon settings.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.createSymbolicLink (file, false));

    {
        ProgramSettingsFile settings (file);
        EXPECT_FALSE (settings.setValue ("showTooltip", false));
        EXPECT_TRUE (file.isSymbolicLink());
        EXPECT_EQ (file.getLinkedTarget(), elsewhere);

        // The disk is back before the instance ends: its end saves the change onto what the
        // file there holds.
        writeSettingsFile (elsewhere, { { "lockViewTab", "1" } });
    }

    // Written through the link, which stays.
    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (file.getLinkedTarget(), elsewhere);
    EXPECT_EQ (readSettingsFile (elsewhere),
               (std::map<juce::String, juce::String> { { "lockViewTab", "1" }, { "showTooltip", "0" } }));
}

// Many people keep their configuration files in one folder under version control and link them
// into place.
TEST (SettingsFile, ASettingsFileThatIsALinkStaysOneAndItsFileGetsTheChange)
{
    ScopedTemporaryHome home;
    const auto file = settingsFileIn (home);
    const auto kept = home.getHome().getChildFile ("dotfiles/Orvelon settings.xml");
    writeSettingsFile (kept, userSettings);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (kept.createSymbolicLink (file, false));

    ProgramSettingsFile settings (file);
    EXPECT_EQ (settings.getValue ("interfaceSizeInPercent"), "150");
    EXPECT_TRUE (settings.setValue ("showTooltip", false));
    EXPECT_TRUE (settings.setValue ("lockColoursTab", true));

    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (file.getLinkedTarget(), kept);
    auto expected = userSettings;
    expected["showTooltip"] = "0";
    expected["lockColoursTab"] = "1";
    EXPECT_EQ (readSettingsFile (kept), expected);

    // Nothing but the link and the lock beside it.
    EXPECT_EQ (FolderContent::byName (file.getParentDirectory()).size(), 2u);
}

namespace
{
/** The device and inode of what `file` leads to; nothing when it cannot be looked at. */
std::optional<PresetStore::FileIdentity> identityOf (const juce::File& file)
{
    PresetStore::FileIdentity identity;
    return PresetStore::identify (file, identity) ? std::optional (identity) : std::nullopt;
}

/** A settings file linked from the user's dotfiles folder ("dotfiles/Orvelon settings.xml"),
    holding userSettings. */
struct LinkedSettingsFile
{
    enum class Link
    {
        absolute,
        relative,
        toALink
    };

    explicit LinkedSettingsFile (Link link)
    {
        writeSettingsFile (kept, userSettings);
        file.getParentDirectory().createDirectory();
        const auto middle = kept.getSiblingFile ("current settings.xml");

        switch (link)
        {
            case Link::absolute:
                linkText = kept.getFullPathName().toStdString();
                break;
            case Link::relative:
                linkText = "../../../dotfiles/Orvelon settings.xml";
                break;
            case Link::toALink:
                EXPECT_EQ (::symlink ("Orvelon settings.xml", middle.getFullPathName().toRawUTF8()), 0);
                linkText = middle.getFullPathName().toStdString();
                break;
        }

        EXPECT_EQ (::symlink (linkText.c_str(), file.getFullPathName().toRawUTF8()), 0);
        EXPECT_EQ (identityOf (file), identityOf (kept));
    }

    /** The link is the one made above, and still leads to the dotfiles' file. */
    void expectTheLinkAsItWas() const
    {
        EXPECT_TRUE (file.isSymbolicLink());
        char text[4096] = {};
        const auto length = ::readlink (file.getFullPathName().toRawUTF8(), text, sizeof (text) - 1);
        EXPECT_EQ (std::string (text, static_cast<size_t> (std::max<ssize_t> (length, 0))), linkText);
        EXPECT_TRUE (identityOf (file).has_value());
        EXPECT_EQ (identityOf (file), identityOf (kept));
    }

    ScopedTemporaryHome home;
    const juce::File file = settingsFileIn (home);
    const juce::File kept = home.getHome().getChildFile ("dotfiles/Orvelon settings.xml");
    std::string linkText;
};

const std::pair<const char*, LinkedSettingsFile::Link> linkKinds[] = {
    { "absolute link", LinkedSettingsFile::Link::absolute },
    { "relative link", LinkedSettingsFile::Link::relative },
    { "link to a link", LinkedSettingsFile::Link::toALink },
};
} // namespace

// A damaged file in the dotfiles folder is kept as a copy beside the link; the link, which the
// user made, stays, and its file gets the settings.
TEST (SettingsFile, ADamagedFileBehindALinkIsCopiedAsideAndTheLinkStays)
{
    for (const auto& [linkName, link] : linkKinds)
    {
        for (const bool tooLarge : { false, true })
        {
            for (const bool readBefore : { true, false })
            {
                SCOPED_TRACE (juce::String (linkName) + (tooLarge ? ", too large" : ", cut short")
                              + (readBefore ? ", damaged after the start" : ", damaged at the start"));
                const LinkedSettingsFile linked (link);
                const auto whole = bytesOf (linked.kept);
                // Larger than a read takes: the copy must hold every byte all the same.
                const auto damaged = tooLarge ? whole + "<!--" + std::string (3 << 20, 'x') + "-->"
                                              : whole.substr (0, whole.size() * 55 / 100);
                const auto olderCopy = linked.file.getSiblingFile ("Orvelon settings.xml.unreadable");
                ASSERT_TRUE (olderCopy.replaceWithText ("an older unreadable copy"));

                std::unique_ptr<ProgramSettingsFile> settings;

                if (readBefore)
                {
                    settings = std::make_unique<ProgramSettingsFile> (linked.file);
                    ASSERT_EQ (settings->getValue ("interfaceSizeInPercent"), "150");
                }

                ASSERT_TRUE (linked.kept.replaceWithData (damaged.data(), damaged.size()));

                if (! readBefore)
                {
                    settings = std::make_unique<ProgramSettingsFile> (linked.file);
                    EXPECT_FALSE (settings->containsKey ("interfaceSizeInPercent"));
                }

                EXPECT_TRUE (settings->setValue ("showTooltip", false));
                EXPECT_TRUE (settings->setValue ("lockColoursTab", true));
                settings.reset();

                linked.expectTheLinkAsItWas();
                // The keys read before the damage stand.
                auto expected = readBefore ? userSettings : std::map<juce::String, juce::String>();
                expected["showTooltip"] = "0";
                expected["lockColoursTab"] = "1";
                EXPECT_EQ (readSettingsFile (linked.kept), expected);

                // One copy, byte for byte, under the next free name; the older one stays as it was.
                const auto copy = linked.file.getSiblingFile ("Orvelon settings.xml.unreadable-2");
                EXPECT_FALSE (copy.isSymbolicLink());
                EXPECT_TRUE (bytesOf (copy) == damaged) << bytesOf (copy).size() << " bytes";
                EXPECT_EQ (bytesOf (olderCopy), "an older unreadable copy");
                EXPECT_EQ (FolderContent::byName (linked.file.getParentDirectory()).size(), 4u);
                EXPECT_EQ (FolderContent::byName (linked.kept.getParentDirectory()).size(),
                           link == LinkedSettingsFile::Link::toALink ? 2u : 1u);
            }
        }
    }
}

// Without its copy, the damaged file is all the user has of those settings.
TEST (SettingsFile, ADamagedFileBehindALinkIsNotWrittenOverWhenItsCopyCannotBeMade)
{
    const struct
    {
        const char* name;
        std::function<WholeFileWriter::SystemCalls (const juce::File& copy)> fault;
    } faults[] = {
        { "a full disk",
          [] (const juce::File&)
          {
              WholeFileWriter::SystemCalls calls;
              calls.write = [] (int, const void*, size_t) -> ssize_t
              {
                  errno = ENOSPC;
                  return -1;
              };
              return calls;
          } },
        { "a copy name that cannot be looked at",
          [] (const juce::File& copy) { return SystemCallFaults::lstatFails (copy.getFullPathName().toStdString(), EIO); } },
    };

    for (const auto& fault : faults)
    {
        SCOPED_TRACE (fault.name);
        const LinkedSettingsFile linked (LinkedSettingsFile::Link::absolute);
        const auto whole = bytesOf (linked.kept);
        const auto damaged = whole.substr (0, whole.size() / 2);
        ASSERT_TRUE (linked.kept.replaceWithData (damaged.data(), damaged.size()));
        const auto copy = linked.file.getSiblingFile ("Orvelon settings.xml.unreadable");
        ProgramSettingsFile settings (linked.file);

        {
            const WholeFileWriter::ScopedSystemCalls faulty (fault.fault (copy));
            EXPECT_FALSE (settings.setValue ("showTooltip", false));
            EXPECT_FALSE (settings.getBoolValue ("showTooltip", true));
        }

        linked.expectTheLinkAsItWas();
        EXPECT_TRUE (bytesOf (linked.kept) == damaged);
        // Nothing but the link and the lock: no copy, no temporary file.
        EXPECT_EQ (FolderContent::byName (linked.file.getParentDirectory()).size(), 2u);

        // The next save makes the copy and saves what waited.
        EXPECT_TRUE (settings.setValue ("lockColoursTab", true));
        linked.expectTheLinkAsItWas();
        EXPECT_TRUE (bytesOf (copy) == damaged);
        EXPECT_EQ (readSettingsFile (linked.kept),
                   (std::map<juce::String, juce::String> { { "showTooltip", "0" }, { "lockColoursTab", "1" } }));
    }
}

// On NFS, flock is carried out as a POSIX lock over the whole file, and an exclusive one needs a
// descriptor open for writing: a lock file opened for reading only gives EBADF, and nothing is
// ever saved.
TEST (SettingsFile, TheLockFileIsOpenedForWritingAndALockFileThatCanOnlyBeReadStillLocks)
{
    ScopedTemporaryHome home;
    const auto file = settingsFileIn (home);
    const auto lockPath = ProgramSettingsFile::lockFileFor (file).getFullPathName().toStdString();
    ProgramSettingsFile settings (file);

    for (const bool writable : { true, false })
    {
        SCOPED_TRACE (writable ? "writable lock file" : "lock file that can only be read");
        auto accessModes = std::make_shared<std::vector<int>>();

        WholeFileWriter::SystemCalls calls;
        calls.open = [=] (const char* name, int flags, mode_t mode)
        {
            if (lockPath == name)
            {
                accessModes->push_back (flags & O_ACCMODE);

                if (! writable && (flags & O_ACCMODE) != O_RDONLY)
                {
                    errno = EACCES;
                    return -1;
                }
            }

            return ::open (name, flags, mode);
        };

        const WholeFileWriter::ScopedSystemCalls seen (calls);
        EXPECT_TRUE (settings.setValue ("showTooltip", ! writable));
        ASSERT_FALSE (accessModes->empty());
        EXPECT_EQ (accessModes->front(), O_RDWR);

        if (! writable)
        {
            EXPECT_EQ (*accessModes, (std::vector<int> { O_RDWR, O_RDONLY }));
        }
    }

    EXPECT_EQ (readSettingsFile (file).at ("showTooltip"), "1");
}

TEST (SettingsFile, WithoutItsLockASaveWritesAndMovesNothing)
{
    ScopedTemporaryHome home;
    const auto file = settingsFileIn (home);
    const auto lockFile = ProgramSettingsFile::lockFileFor (file);

    const struct
    {
        const char* name;
        bool unreadable;
    } cases[] = { { "a readable file", false }, { "an unreadable file", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        file.getParentDirectory().deleteRecursively();
        writeSettingsFile (file, { { "lockViewTab", "1" } });

        if (c.unreadable)
        {
            ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"lockViewTab\" val="));
        }

        const auto before = FolderContent::byName (file.getParentDirectory());
        std::unique_ptr<ProgramSettingsFile> settings;

        {
            // The lock file cannot be opened (too many open files).
            const WholeFileWriter::ScopedSystemCalls faulty (failing (lockFile, false, EMFILE, -1));
            settings = std::make_unique<ProgramSettingsFile> (file);
            EXPECT_FALSE (settings->setValue ("showTooltip", false));
            EXPECT_FALSE (settings->getBoolValue ("showTooltip", true));
            EXPECT_EQ (FolderContent::byName (file.getParentDirectory()), before);
        }

        // Held by another save, which never lets go.
        {
            const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
            ASSERT_GE (fd, 0);
            ASSERT_EQ (::flock (fd, LOCK_EX), 0);
            EXPECT_FALSE (settings->setValue ("lockColoursTab", true));
            auto expected = before;
            expected[lockFile.getFileName()] = "";
            EXPECT_EQ (FolderContent::byName (file.getParentDirectory()), expected);
            ::close (fd);
        }

        // Once the lock can be had, the instance's end saves what waited.
        settings.reset();
        auto expected = std::map<juce::String, juce::String> { { "showTooltip", "0" }, { "lockColoursTab", "1" } };

        if (! c.unreadable)
            expected["lockViewTab"] = "1";

        EXPECT_EQ (readSettingsFile (file), expected);
        EXPECT_EQ (file.getSiblingFile ("Orvelon settings.xml.unreadable").exists(), c.unreadable);
    }
}

namespace
{
/** Runs `body`. Should it still run after a generous while, something in it waits in an open of
    the pipe `fifo`: it is then opened for writing and closed again until `body` returns (so an
    open for reading returns, and its read ends), and the result is false. */
bool returnsWithoutAWriter (const juce::File& fifo, const std::function<void()>& body)
{
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool blocked = false;

    std::thread watchdog (
        [&]
        {
        std::unique_lock<std::mutex> lock (mutex);

        if (returned.wait_for (lock, std::chrono::seconds (10), [&] { return done; }))
            return;

        blocked = true;

        while (! done)
        {
            lock.unlock();
            const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

            if (fd >= 0)
                ::close (fd);

            lock.lock();
            returned.wait_for (lock, std::chrono::milliseconds (10), [&] { return done; });
        }
    });

    body();

    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    returned.notify_all();
    watchdog.join();
    return ! blocked;
}

bool isPipe (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}
} // namespace

// A pipe in the settings file's place (made by mistake, or by a tool that streams its files) is
// opened without waiting for a writer, and is no file to read or replace: left as it is, it
// holds no instance in its construction and takes no defaults.
TEST (SettingsFile, APipeInTheSettingsFilesPlaceIsNeitherWaitedForNorReplaced)
{
    for (const bool linked : { false, true })
    {
        SCOPED_TRACE (linked ? "a link to a pipe" : "a pipe");
        ScopedTemporaryHome home;
        const auto file = settingsFileIn (home);
        const auto pipe = linked ? home.getHome().getChildFile ("pipe") : file;
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0666), 0);

        if (linked)
        {
            ASSERT_TRUE (pipe.createSymbolicLink (file, false));
        }

        const auto useTheFile = [&]
        {
            ProgramSettingsFile settings (file);
            EXPECT_FALSE (settings.hasRead());
            EXPECT_FALSE (settings.readAgain());
            EXPECT_FALSE (settings.setValue ("showTooltip", false));
            EXPECT_FALSE (settings.getBoolValue ("showTooltip", true));
        };

        EXPECT_TRUE (returnsWithoutAWriter (pipe, useTheFile)) << "waited for a writer";

        std::unique_ptr<TessaroAudioProcessor> processor;
        const auto makeProcessor = [&] { processor = makeStereo(); };
        EXPECT_TRUE (returnsWithoutAWriter (pipe, makeProcessor)) << "waited for a writer";
        ASSERT_NE (processor, nullptr);
        EXPECT_FALSE (processor->settingsFile.hasRead());
        const auto endProcessor = [&] { processor.reset(); };
        EXPECT_TRUE (returnsWithoutAWriter (pipe, endProcessor)) << "waited for a writer";

        EXPECT_TRUE (isPipe (pipe));
        EXPECT_EQ (file.isSymbolicLink(), linked);
        EXPECT_FALSE (file.getSiblingFile ("Orvelon settings.xml.unreadable").existsAsFile());
    }
}

// A lock file that may only be read is opened for reading: were a pipe in its place, that open
// would wait for a writer.
TEST (SettingsFile, APipeAsTheLockFileIsNotWaitedFor)
{
    const UserSettingsFile user;
    const auto lockFile = ProgramSettingsFile::lockFileFor (user.file);
    const auto lockPath = lockFile.getFullPathName().toStdString();
    ASSERT_EQ (::mkfifo (lockPath.c_str(), 0444), 0);

    WholeFileWriter::SystemCalls calls;
    calls.open = [lockPath] (const char* name, int flags, mode_t mode)
    {
        if (lockPath == name && (flags & O_ACCMODE) != O_RDONLY)
        {
            errno = EACCES;
            return -1;
        }

        return ::open (name, flags, mode);
    };

    const WholeFileWriter::ScopedSystemCalls readOnlyLockFile (calls);
    const auto save = [&]
    {
        ProgramSettingsFile settings (user.file);
        EXPECT_TRUE (settings.setValue ("showTooltip", false));
    };

    EXPECT_TRUE (returnsWithoutAWriter (lockFile, save)) << "waited for a writer";

    EXPECT_TRUE (isPipe (lockFile));
    EXPECT_EQ (readSettingsFile (user.file).at ("showTooltip"), "0");
}

TEST (SettingsFile, ASettingsFileThatCannotBeSavedKeepsTheChangeForTheNextSave)
{
    ScopedTemporaryHome home;
    auto processor = makeStereo();
    ASSERT_TRUE (processor->settingsFile.setValue ("lockViewTab", false));
    const auto before = settingsFileIn (home).loadFileAsString();

    WholeFileWriter::SystemCalls fullDisk;
    fullDisk.write = [] (int, const void*, size_t) -> ssize_t
    {
        errno = ENOSPC;
        return -1;
    };

    {
        const WholeFileWriter::ScopedSystemCalls faulty (fullDisk);
        EXPECT_FALSE (processor->settingsFile.setValue ("interfaceSizeInPercent", 150.0));
    }

    EXPECT_EQ (settingsFileIn (home).loadFileAsString(), before);
    EXPECT_EQ (processor->settingsFile.getDoubleValue ("interfaceSizeInPercent", 100.0), 150.0);

    // The next save, of another key, writes both.
    EXPECT_TRUE (processor->settingsFile.setValue ("lockViewTab", true));
    const auto values = readSettingsFile (settingsFileIn (home));
    EXPECT_EQ (values.at ("interfaceSizeInPercent").getDoubleValue(), 150.0);
    EXPECT_EQ (values.at ("lockViewTab"), "1");
}

TEST (SettingsFile, WithoutAHomeFolderNothingIsReadOrWritten)
{
    auto home = ScopedTemporaryHome::withoutHomeFolder();
    auto processor = makeStereo();

    EXPECT_FALSE (processor->settingsFile.isAvailable());
    EXPECT_EQ (processor->settingsFile.getFile(), juce::File());
    EXPECT_EQ (processor->settingsFile.getUserPresetFolder(), juce::File());
    EXPECT_FALSE (processor->settingsFile.setValue ("showTooltip", false));
    EXPECT_TRUE (processor->settingsFile.getBoolValue ("showTooltip", true));
    EXPECT_TRUE (processor->showTooltip);
    EXPECT_FALSE (home.getHome().exists());
}

//==============================================================================
// Two processes (two hosts, or a host and the standalone program) that save the settings file in
// the same instant must not lose each other's keys: each read-merge-write holds an inter-process
// lock. The second process is this test program again, running only the writer below.
namespace
{
constexpr const char* secondProcessVariable = "ORVELON_SETTINGS_FILE_OF_SECOND_PROCESS";
constexpr int keysPerProcess = 150;

bool waitForFile (const juce::File& file)
{
    for (int i = 0; i < 2000 && ! file.exists(); ++i)
        juce::Thread::sleep (5);

    return file.exists();
}

/** Saves one key after the other. A save that found the other process holding the file for too
    long keeps its change for the next save, or for the one the destructor makes. */
void saveKeys (ProgramSettingsFile& settings, const juce::String& prefix)
{
    for (int i = 0; i < keysPerProcess; ++i)
        settings.setValue (prefix + juce::String (i), i);
}
} // namespace

TEST (SettingsFileSecondProcess, SavesItsKeysWhenStartedByTheTwoProcessTest)
{
    const char* path = std::getenv (secondProcessVariable);

    if (path == nullptr)
        GTEST_SKIP() << "only runs as the second process of SettingsFile.TwoProcessesSavingAtOnceKeepEveryKey";

    const juce::File file (juce::String::fromUTF8 (path));
    ProgramSettingsFile settings (file);
    ASSERT_TRUE (file.getSiblingFile ("ready").create());
    ASSERT_TRUE (waitForFile (file.getSiblingFile ("go")));
    saveKeys (settings, "second");
}

TEST (SettingsFile, TwoProcessesSavingAtOnceKeepEveryKey)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvelon-settings-two-processes-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Orvelon settings.xml");

    ::setenv (secondProcessVariable, file.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess second;
    const bool started = second.start (
        juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                            "--gtest_filter=SettingsFileSecondProcess.*" });
    ::unsetenv (secondProcessVariable);
    ASSERT_TRUE (started);

    {
        ProgramSettingsFile settings (file);
        ASSERT_TRUE (waitForFile (folder.getChildFile ("ready")));
        ASSERT_TRUE (folder.getChildFile ("go").create());
        saveKeys (settings, "first");
    }

    const auto output = second.readAllProcessOutput();
    EXPECT_EQ (second.getExitCode(), 0u) << output;

    const auto values = readSettingsFile (file);
    int missing = 0;

    for (int i = 0; i < keysPerProcess; ++i)
        for (const char* prefix : { "first", "second" })
            if (values.count (prefix + juce::String (i)) == 0)
                ++missing;

    EXPECT_EQ (missing, 0);
    folder.deleteRecursively();
}
