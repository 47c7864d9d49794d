#include "processor/ProgramSettingsFile.h"

#include "processor/StateXmlText.h"

ProgramSettingsFile::ProgramSettingsFile() : ProgramSettingsFile (defaultFile())
{
}

namespace
{
// How long a save waits for another process to finish its own; a process that holds the lock
// longer has hung, and the change stays pending for the next save.
constexpr int processLockTimeoutMs = 2000;

/** Holds an inter-process lock that was entered, until it goes out of scope. */
struct EnteredProcessLock
{
    explicit EnteredProcessLock (juce::InterProcessLock& lockToHold) : lock (lockToHold) {}
    ~EnteredProcessLock() { lock.exit(); }

    juce::InterProcessLock& lock;

    JUCE_DECLARE_NON_COPYABLE (EnteredProcessLock)
};
} // namespace

ProgramSettingsFile::ProgramSettingsFile (const juce::File& file)
{
    if (file == juce::File())
        return;

    // One lock per settings file (the name holds the file's hash), shared by every process that
    // uses that file.
    processLock = std::make_unique<juce::InterProcessLock> (
        "Orvelon settings " + juce::String::toHexString (file.getFullPathName().hashCode64()));

    // The first read takes the lock too when it can; a file is only ever replaced whole, so a read
    // without it still sees one complete version.
    const bool locked = processLock->enter (processLockTimeoutMs);
    properties = std::make_unique<juce::PropertiesFile> (file, options());

    if (locked)
        processLock->exit();
}

ProgramSettingsFile::~ProgramSettingsFile()
{
    if (properties == nullptr)
        return;

    if (! pendingChanges.empty())
        savePendingChanges();

    // JUCE would write the whole copy of a file that still needs saving when it closes it, which
    // reverts what other instances saved meanwhile.
    properties->setNeedsToBeSaved (false);
}

juce::PropertiesFile::Options ProgramSettingsFile::options()
{
    juce::PropertiesFile::Options result;
    result.applicationName = "Orvelon settings";
    result.filenameSuffix = "xml";
    result.folderName = "~/.config/Brevanto/Orvelon";
    result.osxLibrarySubFolder = "Application Support";
    // Every change is saved at once by this class; JUCE's delayed save of the whole copy would
    // undo other instances' changes.
    result.millisecondsBeforeSaving = -1;
    return result;
}

juce::File ProgramSettingsFile::defaultFile()
{
    // "~" is resolved from $HOME; without a home folder it would become the file system's root.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (home == juce::File() || ! home.isDirectory())
        return {};

    return options().getDefaultFile();
}

juce::File ProgramSettingsFile::getFile() const
{
    return properties != nullptr ? properties->getFile() : juce::File();
}

juce::File ProgramSettingsFile::getFolder() const
{
    return properties != nullptr ? properties->getFile().getParentDirectory() : juce::File();
}

juce::File ProgramSettingsFile::getUserPresetFolder() const
{
    return properties != nullptr ? getFolder().getChildFile ("User Presets") : juce::File();
}

bool ProgramSettingsFile::containsKey (const juce::String& key) const
{
    return properties != nullptr && properties->containsKey (key);
}

juce::String ProgramSettingsFile::getValue (const juce::String& key, const juce::String& defaultValue) const
{
    return properties != nullptr ? properties->getValue (key, defaultValue) : defaultValue;
}

bool ProgramSettingsFile::getBoolValue (const juce::String& key, bool defaultValue) const
{
    return properties != nullptr ? properties->getBoolValue (key, defaultValue) : defaultValue;
}

double ProgramSettingsFile::getDoubleValue (const juce::String& key, double defaultValue) const
{
    if (! containsKey (key))
        return defaultValue;

    return StateXmlText::parseNumber (properties->getValue (key)).value_or (defaultValue);
}

std::unique_ptr<juce::XmlElement> ProgramSettingsFile::getXmlValue (const juce::String& key) const
{
    if (! containsKey (key))
        return nullptr;

    return StateXmlText::parseDocument (properties->getValue (key));
}

bool ProgramSettingsFile::setValue (const juce::String& key, const juce::var& value)
{
    return applyAndSave (key, value.toString());
}

bool ProgramSettingsFile::removeValue (const juce::String& key)
{
    return applyAndSave (key, std::nullopt);
}

bool ProgramSettingsFile::applyAndSave (const juce::String& key, std::optional<juce::String> value)
{
    if (properties == nullptr || key.isEmpty())
        return false;

    pendingChanges[key] = std::move (value);
    return savePendingChanges();
}

bool ProgramSettingsFile::savePendingChanges()
{
    // Another process (a second host, the standalone program) may be between its own read and
    // write: the inter-process lock keeps the two read-merge-writes apart, so neither loses a key.
    if (! processLock->enter (processLockTimeoutMs))
        return false;

    const EnteredProcessLock held (*processLock);

    // Start from what the file holds now, so that keys other instances saved since this copy was
    // read are kept. A file that cannot be read keeps this copy as the base.
    auto& all = properties->getAllProperties();
    const auto copyBeforeReading = all;
    all.clear();

    if (! properties->reload())
        all = copyBeforeReading;

    for (const auto& [key, value] : pendingChanges)
    {
        if (value.has_value())
            all.set (key, *value);
        else
            all.remove (juce::StringRef (key));
    }

    if (! properties->save())
        return false;

    pendingChanges.clear();
    return true;
}
