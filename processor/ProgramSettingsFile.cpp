#include "processor/ProgramSettingsFile.h"

#include "processor/StateXmlText.h"
#include "processor/WholeFileWriter.h"

#include <cstdio>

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

ProgramSettingsFile::ProgramSettingsFile (const juce::File& settingsFile) : file (settingsFile)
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
    const auto content = readFile (file, values.getAllProperties());

    // Without the lock another process may be replacing it right now; the next save moves it.
    if (content == Content::unreadable && locked)
        moveAside();

    if (locked)
        processLock->exit();
}

ProgramSettingsFile::~ProgramSettingsFile()
{
    if (isAvailable() && ! pendingChanges.empty())
        savePendingChanges();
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
    return isAvailable() ? file : juce::File();
}

juce::File ProgramSettingsFile::getFolder() const
{
    return isAvailable() ? file.getParentDirectory() : juce::File();
}

juce::File ProgramSettingsFile::getUserPresetFolder() const
{
    return isAvailable() ? getFolder().getChildFile ("User Presets") : juce::File();
}

bool ProgramSettingsFile::containsKey (const juce::String& key) const
{
    return isAvailable() && values.containsKey (key);
}

juce::String ProgramSettingsFile::getValue (const juce::String& key, const juce::String& defaultValue) const
{
    return isAvailable() ? values.getValue (key, defaultValue) : defaultValue;
}

bool ProgramSettingsFile::getBoolValue (const juce::String& key, bool defaultValue) const
{
    return isAvailable() ? values.getBoolValue (key, defaultValue) : defaultValue;
}

double ProgramSettingsFile::getDoubleValue (const juce::String& key, double defaultValue) const
{
    if (! containsKey (key))
        return defaultValue;

    return StateXmlText::parseNumber (values.getValue (key)).value_or (defaultValue);
}

std::unique_ptr<juce::XmlElement> ProgramSettingsFile::getXmlValue (const juce::String& key) const
{
    if (! containsKey (key))
        return nullptr;

    return StateXmlText::parseDocument (values.getValue (key));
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
    if (! isAvailable() || key.isEmpty())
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
    // read are kept. A file that is gone starts afresh; one that cannot be read keeps this copy as
    // the base, and is kept itself beside the new one (never overwritten).
    juce::StringPairArray onDisk (false);
    auto& all = values.getAllProperties();

    switch (readFile (file, onDisk))
    {
        case Content::read:
            all = onDisk;
            break;
        case Content::absent:
            all.clear();
            break;
        case Content::unreadable:
            if (! moveAside())
                return false;
            break;
    }

    for (const auto& [key, value] : pendingChanges)
    {
        if (value.has_value())
            all.set (key, *value);
        else
            all.remove (juce::StringRef (key));
    }

    if (writeFile (file, all).failed())
        return false;

    pendingChanges.clear();
    return true;
}

bool ProgramSettingsFile::moveAside() const
{
    // One step, replacing an older copy; the unreadable file is never deleted.
    const auto copy = file.getSiblingFile (file.getFileName() + unreadableSuffix);
    return std::rename (file.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) == 0;
}

ProgramSettingsFile::Content ProgramSettingsFile::readFile (const juce::File& settingsFile,
                                                            juce::StringPairArray& result)
{
    if (! settingsFile.exists() && ! settingsFile.isSymbolicLink())
        return Content::absent;

    juce::FileInputStream stream (settingsFile);

    if (! stream.openedOk() || stream.getTotalLength() > maximumFileBytes)
        return Content::unreadable;

    juce::MemoryBlock data;

    // The length may have changed since it was asked for; read at most one byte more than allowed.
    if (stream.readIntoMemoryBlock (data, maximumFileBytes + 1) > static_cast<size_t> (maximumFileBytes)
        || stream.getStatus().failed())
        return Content::unreadable;

    // Checked as the parser will see it (after any conversion from UTF-16), before it sees it.
    const auto text = juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize()));
    const char* utf8 = text.toRawUTF8();
    const auto numBytes = std::strlen (utf8);

    if (! StateXmlText::isSafeToParse (utf8, numBytes, maximumFileBytes, 2 * maximumElements)
        || StateXmlText::nestingDepth (utf8, numBytes) > maximumDepth || ! StateXmlText::endsWhole (utf8, numBytes))
        return Content::unreadable;

    const auto document = juce::parseXML (text);

    if (document == nullptr || ! document->hasTagName ("PROPERTIES"))
        return Content::unreadable;

    juce::StringPairArray read (false);

    for (const auto* entry : document->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = entry->getStringAttribute ("name");

        if (name.isEmpty())
            continue;

        const auto* element = entry->getFirstChildElement();
        read.set (name, element != nullptr
                            ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                            : entry->getStringAttribute ("val"));
    }

    result = read;
    return Content::read;
}

juce::Result ProgramSettingsFile::writeFile (const juce::File& settingsFile, const juce::StringPairArray& toWrite)
{
    juce::XmlElement document ("PROPERTIES");

    for (int i = 0; i < toWrite.size(); ++i)
    {
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", toWrite.getAllKeys()[i]);

        // A value that is an XML element is stored as one, as JUCE's PropertiesFile does.
        if (auto element = StateXmlText::parseDocument (toWrite.getAllValues()[i]))
            entry->addChildElement (element.release());
        else
            entry->setAttribute ("val", toWrite.getAllValues()[i]);
    }

    if (settingsFile.isDirectory() || settingsFile.getParentDirectory().createDirectory().failed())
        return juce::Result::fail ("the folder cannot be created");

    return WholeFileWriter::save (settingsFile, document, {});
}
