#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <sys/types.h>

/** Orders presets by their "presetName": case-insensitive, numbers inside names by value
    ("Target I-12" before "Target I-14", "+9" before "+18"); equal names by their "ID". A null
    element compares equal to everything. For juce::OwnedArray::sort. */
struct PresetSorter
{
    static int compareElements (const juce::XmlElement* first, const juce::XmlElement* second) noexcept;
};

/** The file side of the user presets: how a preset name becomes a file name, where a new preset
    file may go, reading the preset folder and writing a preset file.

    Everything a preset name can contain is kept out of the path: a preset file is only ever
    created directly inside the user preset folder, whatever its name says. [message thread]
*/
namespace PresetStore
{
/** File name stem used when a preset name leaves nothing usable. */
inline constexpr const char* neutralFileNameStem = "Preset";

/** Longest file name stem in UTF-8 bytes; leaves room for " copy <n>.xml" within the 255 bytes
    a file name may have. */
constexpr int maximumFileNameStemBytes = 200;

/** Line wrap of a file written by savePreset (one attribute per line) and by replaceCurrentPreset. */
constexpr int savedPresetLineWrap = 2;
constexpr int replacedPresetLineWrap = 60;

/** The file name stem for a preset name: path separators, characters that some file systems do
    not allow (\ / : * ? " < > |) and control characters become "_", leading dots and blanks and
    trailing blanks are dropped, and the result is cut to maximumFileNameStemBytes; an empty
    result becomes neutralFileNameStem. Never ".", "..", empty, or containing a separator. */
juce::String fileNameStemFor (const juce::String& presetName);

/** Whether something (a file, a folder, a link, even a dangling one) has this path. It is free
    (`taken` false) only when the system says nothing is there; any other failure to look (an I/O
    error, a stale network handle, no permission) is returned, since such a name may well be an
    existing preset. Looks through WholeFileWriter::lstatFile. */
juce::Result isTaken (const juce::File& path, bool& taken);

/** The file a new preset of this name is saved to: stem + ".xml", else stem + " copy.xml", else
    stem + " copy 2.xml", " copy 3.xml" ..., the first whose path is free (isTaken). Always
    directly inside `folder`. Fails (with `file` null) when `folder` is null, a name cannot be
    checked, or no free name turns up within a few thousand copies. */
juce::Result findFreePresetFile (const juce::File& folder, const juce::String& presetName, juce::File& file);

/** True when `file` lies inside `folder` (at any depth) and no folder between them is a symbolic
    link (or cannot be looked at), so that writing or deleting it cannot reach outside `folder`.
    The file itself may be a link: a save replaces the file it leads to and deletePresetFile
    removes only the link. */
bool isSafelyInside (const juce::File& file, const juce::File& folder);

/** Saves a preset element as a UTF-8 XML document without DTD, whole or not at all
    (WholeFileWriter), over the file (through a link: over the file it leads to). False when it
    failed; the file is then as it was. */
bool writePresetFile (const juce::XmlElement& element, const juce::File& file, int lineWrapLength);

enum class NewFileOutcome
{
    saved,
    /** Something took the name before the save was done (another program saved it meanwhile);
        that file is left alone, and nothing was written. */
    nameTaken,
    failed
};

/** Saves a preset element as writePresetFile does, but as a new file: it never replaces anything
    at `file` (WholeFileWriter::Mode::createNew). */
NewFileOutcome writeNewPresetFile (const juce::XmlElement& element, const juce::File& file, int lineWrapLength);

/** Deletes a preset file in `folder`; for a symbolic link only the link, never the file it leads
    to. Fails when the file is not safely inside `folder` (isSafelyInside), when nothing is there,
    for a folder, or when the system refuses. */
juce::Result deletePresetFile (const juce::File& file, const juce::File& folder);

/** What a file is, whatever path (link, hard link) leads to it. */
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator== (const FileIdentity& other) const noexcept
    {
        return device == other.device && inode == other.inode;
    }

    bool operator!= (const FileIdentity& other) const noexcept { return ! operator== (other); }
    bool operator<(const FileIdentity& other) const noexcept
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

/** The identity of the file at `path`, after every link; false when it cannot be looked at. */
bool identify (const juce::File& path, FileIdentity& identity);

/** Deletes a preset from `folder` with every name it has there: `file` as deletePresetFile does,
    and each of `otherNames` (links to it, hard links) that still leads to the same file, so that
    no name is left that lists it again or leads nowhere. Files outside `folder` stay. Fails, with
    `failedFile`, at the first name that could not be deleted; `file` is then kept when it was the
    one. */
juce::Result deletePresetWithItsNames (const juce::File& file, const std::vector<juce::File>& otherNames,
                                       const juce::File& folder, juce::File& failedFile);

/** How far the preset folder scan goes. The defaults are far beyond any real preset collection;
    they only keep a damaged or hostile folder from taking unbounded time or memory. */
struct ScanLimits
{
    /** Folder levels below the preset folder that are still searched. */
    int maximumDepth = 8;
    /** Directory entries looked at in total. */
    int maximumEntries = 20000;
    /** Preset files read. */
    int maximumFiles = 2000;
    /** Larger files are not presets (a preset with 64 named channels is some 30 kB). */
    juce::int64 maximumFileBytes = 1 << 20;
};

struct ScannedPreset
{
    std::unique_ptr<juce::XmlElement> element;
    /** The file it was read from. */
    juce::File file;
    /** Its other names in the folder: links that lead to the same file, hard links. */
    std::vector<juce::File> otherNames;

    /** Whether `name` is the file or one of its other names. */
    bool hasName (const juce::File& name) const
    {
        return file == name || std::find (otherNames.begin(), otherNames.end(), name) != otherNames.end();
    }
};

/** Reads every "*.xml" file in `folder` and, recursively, in its subfolders, and returns those
    whose root element is "OrvelonState", in no particular order. A symbolic link to a file counts
    as that file when, after every link, it is a regular file (presets kept elsewhere, say under
    version control, and linked in); links to folders are not followed (loops). Files other than
    regular files, files larger than the limit, documents with a DTD, files that do not parse
    whole (also those cut short) and the temporary files of unfinished saves are skipped without
    a message. An absent folder (or a file in its place) gives nothing.

    Each file is listed once, however many names it has in the folder (told by device and inode):
    under its own entry when it lies in the folder, else under a link to it (the shallowest, then
    the first by path); the other names go into otherNames.

    `whetherRead` fails when a folder, an entry or a file that may be a preset could not be read
    (too many open files, an I/O error, no permission ...): the list may then lack presets that
    are there; `unreadable`, when given, is set to the first of them. Stopping at a limit is no
    failure. Folders and files are opened and read through WholeFileWriter's system calls. */
std::vector<ScannedPreset> scanPresetFolder (const juce::File& folder, const ScanLimits& limits,
                                             juce::Result& whetherRead, juce::File* unreadable = nullptr);
std::vector<ScannedPreset> scanPresetFolder (const juce::File& folder, const ScanLimits& limits = {});

/** What a preset is, wherever the sorted lists place it: a user preset is its file (with its
    name, which also tells apart presets that have no file, after a failed save), a factory preset
    its name. A selection or a dialog holds on to this, since another instance's save or delete
    moves every preset behind the new or the deleted one to another number. */
struct PresetIdentity
{
    enum class Kind
    {
        none,
        user,
        factory
    };

    Kind kind = Kind::none;
    juce::File file;
    juce::String name;

    bool operator== (const PresetIdentity& other) const
    {
        return kind == other.kind && file == other.file && name == other.name;
    }

    bool operator!= (const PresetIdentity& other) const { return ! operator== (other); }
};

/** Which file each user preset element was read from or saved to, and its other names in the
    folder. Kept beside the elements (a juce::XmlElement has nothing but attributes, and the path
    must never end up in a file). */
class UserPresetFiles
{
public:
    void remember (const juce::XmlElement* element, const juce::File& file, std::vector<juce::File> otherNames = {});
    void forget (const juce::XmlElement* element);
    /** A null juce::File for an element that has no file. */
    juce::File fileOf (const juce::XmlElement* element) const;
    std::vector<juce::File> otherNamesOf (const juce::XmlElement* element) const;
    void clear();

private:
    struct Names
    {
        juce::File file;
        std::vector<juce::File> otherNames;
    };

    std::map<const juce::XmlElement*, Names> files;
};
} // namespace PresetStore
