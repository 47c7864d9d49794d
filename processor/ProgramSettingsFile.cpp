#include "processor/ProgramSettingsFile.h"

#include "processor/StateXmlText.h"
#include "processor/WholeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

ProgramSettingsFile::ProgramSettingsFile() : ProgramSettingsFile (defaultFile())
{
}

namespace
{
// How long a save of a change waits for another one (of this or another process) to finish; one
// that holds the lock longer has hung, and the change stays pending for the next save.
constexpr int lockTimeoutMs = 2000;

/** An exclusive flock on the settings file's lock file, held while it lives. Held only when the
    lock file opened and the lock was granted: a lock whose file cannot be opened guards nothing.
    flock, not fcntl: its lock belongs to this open file description, so two instances in one
    process exclude each other too, and closing another descriptor of the file does not drop it. */
class SettingsFileLock
{
public:
    /** Waits up to waitMs for another holder to let go; 0 tries once. */
    SettingsFileLock (const juce::File& settingsFile, int waitMs)
    {
        const auto path = ProgramSettingsFile::lockFileFor (settingsFile).getFullPathName();
        // For writing: on NFS, flock is carried out as a whole-file POSIX lock, and an exclusive
        // one needs a descriptor open for writing (EBADF otherwise). A lock file that may only be
        // read still gives a lock on a local disk. Without blocking: a pipe put in its place would
        // hold an open for reading until something writes to it.
        fd = WholeFileWriter::openFile (path.toRawUTF8(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);

        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = WholeFileWriter::openFile (path.toRawUTF8(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);

        if (fd < 0)
            return;

        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (waitMs);

        for (;;)
        {
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            {
                held = true;
                return;
            }

            if (errno == EINTR)
                continue;

            if (errno != EWOULDBLOCK || juce::Time::getMillisecondCounter() >= deadline)
                return;

            juce::Thread::sleep (2);
        }
    }

    ~SettingsFileLock()
    {
        // Closing the only descriptor of this description releases the lock.
        if (fd >= 0)
            ::close (fd);
    }

    bool isHeld() const noexcept { return held; }

private:
    int fd = -1;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};

/** The same file (device and inode), not changed since (size and modification time). */
bool isSameVersion (const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void applyChanges (juce::StringPairArray& values, const std::map<juce::String, std::optional<juce::String>>& changes)
{
    for (const auto& [key, value] : changes)
    {
        if (value.has_value())
            values.set (key, *value);
        else
            values.remove (juce::StringRef (key));
    }
}
} // namespace

ProgramSettingsFile::ProgramSettingsFile (const juce::File& settingsFile) : file (settingsFile)
{
    if (file != juce::File())
        readFromDisk();
}

void ProgramSettingsFile::readFromDisk()
{
    // A file is only ever replaced whole, so a read without the lock sees one complete version.
    // One that could not be read now leaves the values as they are: it is neither moved nor
    // written over, and nothing here counts as read.
    juce::StringPairArray read (false);
    const auto content = readFile (file, read);

    if (content == Content::readFailed)
        return;

    fileRead = true;

    if (content == Content::read)
        values.getAllProperties() = read;

    if (content != Content::unreadable)
        return;

    // Another process may have moved it aside and written a new one since: read again under the
    // lock, and move only what is still unreadable then. The lock is not waited for (this runs in
    // the host's calls and the timer): without it the next save moves the file.
    const SettingsFileLock lock (file, 0);

    if (! lock.isHeld())
        return;

    juce::StringPairArray now (false);
    const auto contentNow = readFile (file, now);

    // A link stays where it is: the save that writes over its file keeps a copy first (a copy
    // made now would be made again by that save, which cannot tell it was).
    struct stat entry;

    if (contentNow == Content::read)
        values.getAllProperties() = now;
    else if (contentNow == Content::unreadable
             && WholeFileWriter::lstatFile (file.getFullPathName().toRawUTF8(), &entry) == 0
             && ! S_ISLNK (entry.st_mode))
        moveAside();
}

bool ProgramSettingsFile::readAgain()
{
    if (hasRead())
        return true;

    // A change made meanwhile goes with the read: the save reads the file under the lock and
    // writes the change onto it. Tried again about once a second from the timer, it never waits
    // for the lock; a later try gets it once the other save is done.
    if (! pendingChanges.empty())
        savePendingChanges (LockWait::never);
    else
        readFromDisk();

    return hasRead();
}

ProgramSettingsFile::~ProgramSettingsFile()
{
    if (isAvailable() && ! pendingChanges.empty())
        savePendingChanges (LockWait::bounded);
}

juce::File ProgramSettingsFile::lockFileFor (const juce::File& settingsFile)
{
    // Hidden, beside the file: it goes with the folder, and nothing is left in the system's
    // temporary folder for every settings file a process ever used.
    return settingsFile.getSiblingFile ("." + settingsFile.getFileName() + ".lock");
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

    // In force at once, whether or not the save below gets through.
    pendingChanges[key] = std::move (value);
    applyChanges (values.getAllProperties(), pendingChanges);
    return savePendingChanges (LockWait::bounded);
}

bool ProgramSettingsFile::savePendingChanges (LockWait lockWait)
{
    // The lock file lies in the folder, which a first save makes.
    if (file.getParentDirectory().createDirectory().failed())
        return false;

    // Another save (another instance, a second host, the standalone program) may be between its
    // own read and write: the lock keeps the two read-merge-writes apart, so neither loses a key.
    const SettingsFileLock lock (file, lockWait == LockWait::bounded ? lockTimeoutMs : 0);

    if (! lock.isHeld())
        return false;

    // Start from what the file holds now, so that keys other instances saved since this copy was
    // read are kept. A file that is gone starts afresh; one whose content is unreadable keeps this
    // copy as the base, and is kept itself beside the new one. One that could not be read now is
    // not written over: its content is not known.
    juce::StringPairArray base (false);
    struct stat readVersion = {};

    switch (readFile (file, base, readVersion))
    {
        case Content::read:
        case Content::absent:
            break;
        case Content::readFailed:
            return false;
        case Content::unreadable:
            if (! keepAside (readVersion))
                return false;

            // What this copy holds stands: read from the file before it was damaged, or the
            // defaults when it never was.
            base = values.getAllProperties();
            break;
    }

    fileRead = true;

    applyChanges (base, pendingChanges);
    values.getAllProperties() = base;

    if (writeFile (file, base).failed())
        return false;

    pendingChanges.clear();
    return true;
}

juce::File ProgramSettingsFile::copyName (int number) const
{
    const auto firstCopy = file.getFileName() + unreadableSuffix;
    return file.getSiblingFile (number == 1 ? firstCopy : firstCopy + "-" + juce::String (number));
}

bool ProgramSettingsFile::keepAside (const struct stat& damaged) const
{
    struct stat info;

    // What is there must be known: a link is kept, and its file is copied.
    if (WholeFileWriter::lstatFile (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return S_ISLNK (info.st_mode) ? copyAside (damaged) : moveAside();
}

bool ProgramSettingsFile::moveAside() const
{
    // A name of its own for every copy: an older one may hold the settings the user wants back.
    // The unreadable file is never deleted.
    const auto from = file.getFullPathName();

    for (int number = 1; number <= maximumUnreadableCopies; ++number)
    {
        // Without RENAME_NOREPLACE it looks first, which is enough here: only our saves, which
        // hold the lock as we do, make these names.
        if (WholeFileWriter::renameWithoutReplacing (from.toRawUTF8(), copyName (number).getFullPathName().toRawUTF8())
            == 0)
            return true;

        if (errno != EEXIST)
            return false;
    }

    return false;
}

bool ProgramSettingsFile::copyAside (const struct stat& damaged) const
{
    // The file the link leads to, and only the version found unreadable: one changed since was
    // not looked at, and the save that follows would write over it.
    struct stat info;
    const int fd = WholeFileWriter::openForReading (file.getFullPathName().toRawUTF8(), info);

    if (fd < 0)
        return false;

    bool copied = false;

    if (S_ISREG (info.st_mode) && isSameVersion (info, damaged))
    {
        for (int number = 1; number <= maximumUnreadableCopies; ++number)
        {
            const auto copy = copyName (number);
            struct stat existing;

            // A name is looked at before its copy is written, which is enough here as for the move.
            if (WholeFileWriter::lstatFile (copy.getFullPathName().toRawUTF8(), &existing) == 0)
                continue;

            if (errno != ENOENT || ::lseek (fd, 0, SEEK_SET) != 0)
                break;

            // Every byte, also beyond the bound of a read: the damaged file may be larger.
            WholeFileWriter writer (copy, WholeFileWriter::Mode::createNew);
            std::string chunk;
            constexpr size_t chunkBytes = 1 << 20;
            bool copiedWhole = false;

            while (! copiedWhole && writer.openedOk() && WholeFileWriter::readAtMost (fd, chunkBytes, chunk)
                   && writer.getStream().write (chunk.data(), chunk.size()))
                copiedWhole = chunk.size() < chunkBytes;

            // A failed read or write leaves no copy (the writer discards its file).
            if (! copiedWhole)
                break;

            copied = writer.commit().wasOk();

            if (copied || ! writer.isTargetTaken())
                break;
        }
    }

    ::close (fd);
    return copied;
}

ProgramSettingsFile::Content ProgramSettingsFile::readFile (const juce::File& settingsFile,
                                                            juce::StringPairArray& result)
{
    struct stat opened;
    return readFile (settingsFile, result, opened);
}

ProgramSettingsFile::Content ProgramSettingsFile::readFile (const juce::File& settingsFile,
                                                            juce::StringPairArray& result, struct stat& opened)
{
    const auto path = settingsFile.getFullPathName();
    const int fd = WholeFileWriter::openForReading (path.toRawUTF8(), opened);

    if (fd < 0)
    {
        // Absent only when nothing is there: a link to a file that is gone (on a disk not mounted
        // now) is no file to write over.
        const int error = errno;
        struct stat info;

        if (error == ENOENT && WholeFileWriter::lstatFile (path.toRawUTF8(), &info) != 0 && errno == ENOENT)
            return Content::absent;

        return Content::readFailed;
    }

    // Only a file can be read whole and replaced; a pipe, device, socket or folder in its place
    // is nothing to read or write over.
    if (! S_ISREG (opened.st_mode))
    {
        ::close (fd);
        return Content::readFailed;
    }

    // At most one byte more than allowed: that much tells the file is too large.
    std::string data;
    const bool readWhole = WholeFileWriter::readAtMost (fd, static_cast<size_t> (maximumFileBytes) + 1, data);
    ::close (fd);

    if (! readWhole)
        return Content::readFailed;

    if (data.size() > static_cast<size_t> (maximumFileBytes))
        return Content::unreadable;

    // Checked as the parser will see it (after any conversion from UTF-16), before it sees it.
    const auto text = juce::String::createStringFromData (data.data(), static_cast<int> (data.size()));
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
