#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <optional>

#include <sys/stat.h>

/** The program-wide settings file that every instance, every plug-in build and the standalone
    program share: "Orvelon settings.xml" in "~/.config/Brevanto/Orvelon", in JUCE's
    PropertiesFile XML format. The user preset folder "User Presets" lies beside it.

    The home folder is taken from the environment ($HOME) when the object is constructed; without
    a home folder that exists, the file is unavailable: every getter returns its default, and
    setters store nothing.

    The file is read and written here, not by juce::PropertiesFile: before JUCE's parser sees it,
    it must pass the bounds below (size, element count and depth, no DOCTYPE), and it is
    written whole or not at all (WholeFileWriter).

    Only its content makes a file unreadable: opened and read whole, its bytes fail the bounds, the
    parse or the root check. Such a file is moved aside, before anything writes a new one, to a
    name of its own beside it (name + unreadableSuffix, then "-2", "-3", ...: no copy is ever
    replaced), so the user can recover every damaged version; the values are then the defaults.
    A settings file that is a symbolic link stays one: the save that writes over its file first
    copies all of that file's bytes to such a name (no copy, no save).
    An open or read that fails (too many open files, an I/O or permission error) says nothing
    about the file: it is left exactly as it is, and so is anything but a file in its place (a
    pipe, a device, a folder), which is opened without blocking and not read. At construction
    the instance then has the defaults and hasRead() is false until a later read (readAgain, or a
    save) gets through; a save keeps its change pending and fails, and a later save tries again.

    Each instance holds its own copy of the file's values, read at construction. A change is saved
    at once, and only the change: the file is read again just before the save and the keys this
    instance changed are written onto what it holds then. So two instances that each change a
    different key both keep their change, whichever saves last, also in different processes: the
    read, merge and write of a save, and the move of an unreadable file, hold a lock on the hidden
    file lockFileName beside the settings file (flock on a descriptor opened for that save). A
    lock that cannot be had (its file cannot be opened, another save holds it for more than 2 s)
    means no save and no move; only a save of a change waits for it, readAgain and the read at
    construction try it once. The lock file is opened for writing where it may be, since NFS
    grants an exclusive flock only on such a descriptor. The copy is refreshed with the file's
    content at each save.

    [message thread only]
*/
class ProgramSettingsFile
{
public:
    /** Opens the file in the user's configuration folder. */
    ProgramSettingsFile();

    /** Opens the given file instead (an empty File gives an unavailable settings file). */
    explicit ProgramSettingsFile (const juce::File& file);

    /** Saves changes still pending after a failed save; never writes the whole copy. */
    ~ProgramSettingsFile();

    /** Appended to the file's name for the copy of an unreadable file. */
    static constexpr const char* unreadableSuffix = ".unreadable";

    /** Copies of unreadable files beyond this many are not made: the file then stays where it is,
        and no save replaces it. */
    static constexpr int maximumUnreadableCopies = 10000;

    /** The lock file beside the settings file that every save holds; it stays, empty. */
    static juce::File lockFileFor (const juce::File& settingsFile);

    /** Bounds of a settings file: larger, more elements or deeper nesting is no settings file of
        ours (which holds one element per key, at most three levels deep). */
    static constexpr int maximumFileBytes = 1 << 20;
    static constexpr int maximumElements = 4096;
    static constexpr int maximumDepth = 8;

    /** The options of the user's settings file: application name "Orvelon settings", suffix
        "xml", folder "~/.config/Brevanto/Orvelon", otherwise JUCE's defaults. */
    static juce::PropertiesFile::Options options();

    /** The settings file's place for the home folder in $HOME now; an empty File when there is no
        home folder. */
    static juce::File defaultFile();

    bool isAvailable() const noexcept { return file != juce::File(); }

    /** True once this instance knows what the file holds: it was read, found absent, or found
        damaged (the values are then the defaults, rightly); also for an unavailable file, which
        has nothing to read. False while every read so far failed: the values are then the
        defaults only because nothing could be read, and must not be passed on or saved as the
        user's (only a change made in this instance is). */
    bool hasRead() const noexcept { return fileRead || ! isAvailable(); }

    /** While the file has not been read: reads it now (with a change pending, through a save,
        which reads it under the lock and writes the change onto it; a lock held elsewhere is not
        waited for, and the file counts as not read until a later try gets it). Returns hasRead().
        Values read replace this copy's, except the changes made in this instance. */
    bool readAgain();

    /** The settings file; an empty File when unavailable. */
    juce::File getFile() const;

    /** The folder of the settings file; an empty File when unavailable. */
    juce::File getFolder() const;

    /** getFolder() + "/User Presets"; an empty File when unavailable. */
    juce::File getUserPresetFolder() const;

    bool containsKey (const juce::String& key) const;
    juce::String getValue (const juce::String& key, const juce::String& defaultValue = {}) const;
    bool getBoolValue (const juce::String& key, bool defaultValue) const;

    /** The number stored under the key; defaultValue when it is missing, not a number or not
        finite. */
    double getDoubleValue (const juce::String& key, double defaultValue) const;

    /** The XML element stored under the key, parsed with the guards of StateXmlText; null when
        missing or not an element. */
    std::unique_ptr<juce::XmlElement> getXmlValue (const juce::String& key) const;

    /** Stores the value (bool, double or string as the var holds it) and saves at once. Returns
        true when the file was written; when it could not be (a failed write, a file that could
        not be read now, an unreadable file that could not be moved aside, a lock that could not
        be had), the change stays in force in this copy and is saved with the next save, or by
        the destructor. */
    bool setValue (const juce::String& key, const juce::var& value);

    /** Removes the key and saves at once. Returns true when the file was written. */
    bool removeValue (const juce::String& key);

    enum class Content
    {
        /** Nothing is there (not even a dangling link). */
        absent,
        read,
        /** Read whole, its content is no settings file of ours: kept aside, then replaced. */
        unreadable,
        /** The open or a read failed: says nothing about the file, which must be left alone. */
        readFailed
    };

    /** Reads the file into `values` (JUCE's PropertiesFile XML layout: <PROPERTIES> with one
        <VALUE name="..."> per key, the value in "val" or as the one element inside). Unreadable:
        the file was read whole but exceeds a bound, holds a DOCTYPE, is cut short or is no such
        document. Read failed: also for anything but a regular file. Opens and reads through
        WholeFileWriter::openFile and readFile. `values` is untouched unless the result is read. */
    static Content readFile (const juce::File& file, juce::StringPairArray& values);

    /** Writes the values in that layout (a value that is an XML element as the element), whole
        or not at all. */
    static juce::Result writeFile (const juce::File& file, const juce::StringPairArray& values);

private:
    /** A save of a change waits a while for another save to let go of the lock; a retry of the
        read never waits. */
    enum class LockWait
    {
        bounded,
        never
    };

    /** Reads the file into the values; sets fileRead unless the read failed. Never waits for the
        lock. */
    void readFromDisk();
    bool applyAndSave (const juce::String& key, std::optional<juce::String> value);
    bool savePendingChanges (LockWait lockWait);
    /** The name of the given copy of an unreadable file: name + unreadableSuffix, then "-2", ... */
    juce::File copyName (int number) const;
    /** Keeps the unreadable file, the version `damaged` (as readFile saw it), under the first copy
        name that is free: moves the file there, or, when the settings file is a link, copies the
        file it leads to there and leaves the link. Only with the lock held. */
    bool keepAside (const struct stat& damaged) const;
    bool moveAside() const;
    bool copyAside (const struct stat& damaged) const;
    /** readFile, also telling what was opened (fstat) when it got that far. */
    static Content readFile (const juce::File& file, juce::StringPairArray& values, struct stat& opened);

    juce::File file;
    juce::PropertySet values { false };
    bool fileRead = false;

    /** Changes not yet written (a failed save keeps them for the next one); no value = removal. */
    std::map<juce::String, std::optional<juce::String>> pendingChanges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramSettingsFile)
};
