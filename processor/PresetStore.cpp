#include "processor/PresetStore.h"

#include "processor/StateXmlText.h"
#include "processor/WholeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int PresetSorter::compareElements (const juce::XmlElement* first, const juce::XmlElement* second) noexcept
{
    if (first == nullptr || second == nullptr)
        return 0;

    const int byName =
        first->getStringAttribute ("presetName").compareNatural (second->getStringAttribute ("presetName"), false);

    if (byName != 0)
        return byName;

    return first->getStringAttribute ("ID").compareNatural (second->getStringAttribute ("ID"), false);
}

namespace PresetStore
{
namespace
{
// Enough for any sensible collection of same-named presets; beyond it something is wrong with
// the folder, and saving reports a failure instead of probing on.
constexpr int maximumCopyNumber = 9999;

bool isForbiddenInFileName (juce::juce_wchar c) noexcept
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || juce::String ("/\\:*?\"<>|").containsChar (c);
}

bool isBlank (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isWhitespace (c);
}

juce::String failureAt (const juce::File& path, int error)
{
    return path.getFullPathName() + ": " + juce::String (std::strerror (error));
}

/** Closes a descriptor when it goes. */
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int descriptor) : fd (descriptor) {}
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    int fd;

    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};

/** The errors that say "there is no such folder or file to read" rather than "could not read it":
    gone since it was listed, not a folder (any more), a link loop or, for a folder opened without
    following links, a link. */
bool meansNothingThere (int error) noexcept
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

/** Opens a folder for listing, through the save's system calls; nullptr (with errno) on failure. */
DIR* openFolder (const juce::File& folder, bool followLink)
{
    const int fd = WholeFileWriter::openFile (folder.getFullPathName().toRawUTF8(),
                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW), 0);

    if (fd < 0)
        return nullptr;

    DIR* listing = ::fdopendir (fd);

    if (listing == nullptr)
    {
        const int error = errno;
        ::close (fd);
        errno = error;
    }

    return listing;
}

/** A preset read from a file; a null element when the file is no preset (too large, not a regular
    file, no whole "OrvelonState" document). `error` is the system's reason when the file could
    not be read, else 0. */
std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file, juce::int64 maximumBytes, int& error)
{
    error = 0;
    // A pipe put in the file's place since it was listed must not hold the scan.
    struct stat info;
    const ScopedDescriptor descriptor (WholeFileWriter::openForReading (file.getFullPathName().toRawUTF8(), info));

    if (descriptor.fd < 0)
    {
        error = meansNothingThere (errno) || errno == ENXIO ? 0 : errno;
        return {};
    }

    if (! S_ISREG (info.st_mode) || info.st_size > maximumBytes)
        return {};

    // The length may have changed since it was asked for; read at most one byte more than allowed.
    std::string data;

    if (! WholeFileWriter::readAtMost (descriptor.fd, static_cast<size_t> (maximumBytes) + 1, data))
    {
        error = errno;
        return {};
    }

    if (data.size() > static_cast<size_t> (maximumBytes))
        return {};

    // The guarded parse: a DTD, deep nesting or a flood of attributes is no preset.
    auto element =
        StateXmlText::parseDocument (juce::String::createStringFromData (data.data(), static_cast<int> (data.size())));

    if (element == nullptr || ! element->hasTagName ("OrvelonState"))
        return {};

    return element;
}

/** A name the folder scan found for a preset file. */
struct FoundName
{
    juce::File file;
    bool isLink;
    int depth;
};

/** The file's own entry before any link to it; the rest in an order that does not depend on the
    order the folders happen to list them in. */
bool listsBefore (const FoundName& first, const FoundName& second)
{
    if (first.isLink != second.isLink)
        return ! first.isLink;

    if (first.depth != second.depth)
        return first.depth < second.depth;

    return first.file.getFullPathName() < second.file.getFullPathName();
}

bool isPresetFileName (const juce::String& name)
{
    return name.matchesWildcard ("*.xml", false) && ! WholeFileWriter::isTemporaryFileName (name);
}
} // namespace

juce::String fileNameStemFor (const juce::String& presetName)
{
    juce::String stem;
    int bytes = 0;

    for (auto p = presetName.getCharPointer(); ! p.isEmpty(); ++p)
    {
        juce::juce_wchar c = *p;

        // Leading dots would hide the file or make it "." or "..".
        if (stem.isEmpty() && (c == '.' || isBlank (c)))
            continue;

        if (isForbiddenInFileName (c))
            c = '_';

        bytes += static_cast<int> (juce::CharPointer_UTF8::getBytesRequiredFor (c));

        if (bytes > maximumFileNameStemBytes)
            break;

        stem += juce::String::charToString (c);
    }

    stem = stem.trimEnd();

    return stem.isEmpty() ? juce::String (neutralFileNameStem) : stem;
}

juce::Result isTaken (const juce::File& path, bool& taken)
{
    struct stat info;
    taken = true;

    if (WholeFileWriter::lstatFile (path.getFullPathName().toRawUTF8(), &info) == 0)
        return juce::Result::ok();

    const int error = errno;

    if (error != ENOENT)
        return juce::Result::fail (failureAt (path, error));

    taken = false;
    return juce::Result::ok();
}

juce::Result findFreePresetFile (const juce::File& folder, const juce::String& presetName, juce::File& file)
{
    file = juce::File();

    if (folder == juce::File())
        return juce::Result::fail ("there is no preset folder");

    const auto stem = fileNameStemFor (presetName);

    for (int copy = 0; copy <= maximumCopyNumber; ++copy)
    {
        const juce::String fileName = copy == 0   ? stem + ".xml"
                                      : copy == 1 ? stem + " copy.xml"
                                                  : stem + " copy " + juce::String (copy) + ".xml";
        const auto candidate = folder.getChildFile (fileName);

        // The stem has no separator and never starts with a dot; this only guards that promise.
        if (candidate.getParentDirectory() != folder)
            return juce::Result::fail ("the name " + fileName + " leads out of the preset folder");

        bool taken = true;

        if (const auto checked = isTaken (candidate, taken); checked.failed())
            return checked;

        if (! taken)
        {
            file = candidate;
            return juce::Result::ok();
        }
    }

    return juce::Result::fail ("no free file name for " + stem + " in " + folder.getFullPathName());
}

bool isSafelyInside (const juce::File& file, const juce::File& folder)
{
    if (folder == juce::File() || ! file.isAChildOf (folder))
        return false;

    // The file itself may be a link (to a preset kept elsewhere); a folder between may not, and
    // one that cannot be looked at counts as one.
    for (auto step = file.getParentDirectory(); step != folder; step = step.getParentDirectory())
    {
        struct stat info;

        if (step.isRoot() || WholeFileWriter::lstatFile (step.getFullPathName().toRawUTF8(), &info) != 0
            || ! S_ISDIR (info.st_mode))
            return false;
    }

    return true;
}

bool writePresetFile (const juce::XmlElement& element, const juce::File& file, int lineWrapLength)
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = lineWrapLength;
    return WholeFileWriter::save (file, element, format).wasOk();
}

NewFileOutcome writeNewPresetFile (const juce::XmlElement& element, const juce::File& file, int lineWrapLength)
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = lineWrapLength;
    WholeFileWriter writer (file, WholeFileWriter::Mode::createNew);

    if (writer.openedOk())
        element.writeTo (writer.getStream(), format);

    if (writer.commit().wasOk())
        return NewFileOutcome::saved;

    return writer.isTargetTaken() ? NewFileOutcome::nameTaken : NewFileOutcome::failed;
}

juce::Result deletePresetFile (const juce::File& file, const juce::File& folder)
{
    const auto path = file.getFullPathName();

    if (! isSafelyInside (file, folder))
        return juce::Result::fail (path + " is not safely inside " + folder.getFullPathName());

    struct stat info;

    if (WholeFileWriter::lstatFile (path.toRawUTF8(), &info) != 0)
        return juce::Result::fail (failureAt (file, errno));

    // Never a folder; a link goes as a link (unlink does not follow it).
    if (! S_ISREG (info.st_mode) && ! S_ISLNK (info.st_mode))
        return juce::Result::fail (path + " is no preset file");

    if (::unlink (path.toRawUTF8()) != 0)
        return juce::Result::fail (failureAt (file, errno));

    return juce::Result::ok();
}

bool identify (const juce::File& path, FileIdentity& identity)
{
    struct stat info;

    if (path == juce::File() || ::stat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    identity = { info.st_dev, info.st_ino };
    return true;
}

juce::Result deletePresetWithItsNames (const juce::File& file, const std::vector<juce::File>& otherNames,
                                       const juce::File& folder, juce::File& failedFile)
{
    failedFile = juce::File();

    // Which other names still lead to the file must be asked before it goes: afterwards a link to
    // it leads nowhere, and a name that another file took since the scan stays.
    std::vector<juce::File> namesToGo;
    FileIdentity identity;

    if (identify (file, identity))
    {
        for (const auto& name : otherNames)
        {
            FileIdentity ofName;

            if (identify (name, ofName) && ofName == identity)
                namesToGo.push_back (name);
        }
    }

    if (const auto deleted = deletePresetFile (file, folder); deleted.failed())
    {
        failedFile = file;
        return deleted;
    }

    for (const auto& name : namesToGo)
    {
        if (const auto deleted = deletePresetFile (name, folder); deleted.failed())
        {
            failedFile = name;
            return deleted;
        }
    }

    return juce::Result::ok();
}

std::vector<ScannedPreset> scanPresetFolder (const juce::File& folder, const ScanLimits& limits,
                                             juce::Result& whetherRead, juce::File* unreadable)
{
    std::vector<ScannedPreset> presets;
    whetherRead = juce::Result::ok();

    if (unreadable != nullptr)
        *unreadable = juce::File();

    const auto fail = [&whetherRead, unreadable] (const juce::File& path, int error)
    {
        if (whetherRead.failed())
            return;

        whetherRead = juce::Result::fail (failureAt (path, error));

        if (unreadable != nullptr)
            *unreadable = path;
    };

    // The names found for each file, by what the file is.
    std::map<FileIdentity, std::vector<FoundName>> presetFiles;
    int names = 0;

    // Breadth-first, so that a deep or huge subtree cannot starve the top of the folder.
    std::vector<std::pair<juce::File, int>> folders { { folder, 0 } };
    int entries = 0;

    for (size_t next = 0; next < folders.size() && entries <= limits.maximumEntries; ++next)
    {
        const auto [current, depth] = folders[next];
        // The preset folder itself may be a link to a folder; below it, links to folders are not
        // followed (a loop would never end).
        DIR* listing = openFolder (current, next == 0);

        if (listing == nullptr)
        {
            if (! meansNothingThere (errno))
                fail (current, errno);

            continue;
        }

        const int listingFd = ::dirfd (listing);

        for (;;)
        {
            errno = 0;
            const auto* entry = ::readdir (listing);

            if (entry == nullptr)
            {
                if (errno != 0)
                    fail (current, errno);

                break;
            }

            const auto name = juce::String (juce::CharPointer_UTF8 (entry->d_name));

            if (name == "." || name == "..")
                continue;

            if (++entries > limits.maximumEntries)
                break;

            const auto file = current.getChildFile (name);
            struct stat info;

            if (::fstatat (listingFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno != ENOENT)
                    fail (file, errno);

                continue;
            }

            if (S_ISDIR (info.st_mode))
            {
                if (depth < limits.maximumDepth)
                    folders.emplace_back (file, depth + 1);

                continue;
            }

            if (! isPresetFileName (name) || names >= limits.maximumFiles)
                continue;

            // A link counts when the file it leads to (after every link) is a regular file.
            const bool isLink = S_ISLNK (info.st_mode);

            if (isLink && ::fstatat (listingFd, entry->d_name, &info, 0) != 0)
            {
                if (! meansNothingThere (errno))
                    fail (file, errno);

                continue;
            }

            if (S_ISREG (info.st_mode))
            {
                presetFiles[{ info.st_dev, info.st_ino }].push_back ({ file, isLink, depth });
                ++names;
            }
        }

        ::closedir (listing);
    }

    for (auto& [identity, fileNames] : presetFiles)
    {
        std::sort (fileNames.begin(), fileNames.end(), listsBefore);
        const auto& file = fileNames.front().file;
        int error = 0;

        if (auto element = readPreset (file, limits.maximumFileBytes, error))
        {
            std::vector<juce::File> otherNames;

            for (size_t i = 1; i < fileNames.size(); ++i)
                otherNames.push_back (fileNames[i].file);

            presets.push_back ({ std::move (element), file, std::move (otherNames) });
        }
        else if (error != 0)
        {
            fail (file, error);
        }
    }

    return presets;
}

std::vector<ScannedPreset> scanPresetFolder (const juce::File& folder, const ScanLimits& limits)
{
    auto whetherRead = juce::Result::ok();
    return scanPresetFolder (folder, limits, whetherRead);
}

void UserPresetFiles::remember (const juce::XmlElement* element, const juce::File& file,
                                std::vector<juce::File> otherNames)
{
    if (element != nullptr)
        files[element] = { file, std::move (otherNames) };
}

void UserPresetFiles::forget (const juce::XmlElement* element)
{
    files.erase (element);
}

juce::File UserPresetFiles::fileOf (const juce::XmlElement* element) const
{
    const auto found = files.find (element);
    return found != files.end() ? found->second.file : juce::File();
}

std::vector<juce::File> UserPresetFiles::otherNamesOf (const juce::XmlElement* element) const
{
    const auto found = files.find (element);
    return found != files.end() ? found->second.otherNames : std::vector<juce::File>();
}

void UserPresetFiles::clear()
{
    files.clear();
}
} // namespace PresetStore
