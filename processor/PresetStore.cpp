#include "processor/PresetStore.h"

#include "processor/StateXmlText.h"
#include "processor/WholeFileWriter.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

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

enum class EntryType
{
    file,
    folder,
    other
};

// lstat, so that a symbolic link is seen as one and never followed.
EntryType typeOf (const juce::File& entry)
{
    struct stat info;

    if (::lstat (entry.getFullPathName().toRawUTF8(), &info) != 0)
        return EntryType::other;

    if (S_ISREG (info.st_mode))
        return EntryType::file;

    if (S_ISDIR (info.st_mode))
        return EntryType::folder;

    return EntryType::other;
}

std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file, juce::int64 maximumBytes)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk() || stream.getTotalLength() > maximumBytes)
        return {};

    juce::MemoryBlock data;

    // The length may have changed since it was asked for; read at most one byte more than allowed.
    if (stream.readIntoMemoryBlock (data, maximumBytes + 1) > static_cast<size_t> (maximumBytes))
        return {};

    // The guarded parse: a DTD, deep nesting or a flood of attributes is no preset.
    auto element = StateXmlText::parseDocument (
        juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize())));

    if (element == nullptr || ! element->hasTagName ("OrvelonState"))
        return {};

    return element;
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

    for (auto step = file; step != folder; step = step.getParentDirectory())
        if (step.isSymbolicLink() || step.isRoot())
            return false;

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

std::vector<ScannedPreset> scanPresetFolder (const juce::File& folder, const ScanLimits& limits)
{
    std::vector<ScannedPreset> presets;
    std::vector<juce::File> presetFiles;

    if (typeOf (folder) != EntryType::folder && ! folder.isDirectory())
        return presets;

    // Breadth-first, so that a deep or huge subtree cannot starve the top of the folder.
    std::vector<std::pair<juce::File, int>> folders { { folder, 0 } };
    int entries = 0;

    for (size_t next = 0; next < folders.size(); ++next)
    {
        const auto [current, depth] = folders[next];

        for (const auto& entry :
             juce::RangedDirectoryIterator (current, false, "*", juce::File::findFilesAndDirectories))
        {
            if (++entries > limits.maximumEntries)
                break;

            const auto file = entry.getFile();
            const auto type = typeOf (file);

            if (type == EntryType::folder)
            {
                if (depth < limits.maximumDepth)
                    folders.emplace_back (file, depth + 1);
            }
            else if (type == EntryType::file && file.getFileName().matchesWildcard ("*.xml", false)
                     && ! WholeFileWriter::isTemporaryFileName (file.getFileName())
                     && static_cast<int> (presetFiles.size()) < limits.maximumFiles)
            {
                presetFiles.push_back (file);
            }
        }

        if (entries > limits.maximumEntries)
            break;
    }

    for (const auto& file : presetFiles)
        if (auto element = readPreset (file, limits.maximumFileBytes))
            presets.push_back ({ std::move (element), file });

    return presets;
}

void UserPresetFiles::remember (const juce::XmlElement* element, const juce::File& file)
{
    if (element != nullptr)
        files[element] = file;
}

void UserPresetFiles::forget (const juce::XmlElement* element)
{
    files.erase (element);
}

juce::File UserPresetFiles::fileOf (const juce::XmlElement* element) const
{
    const auto found = files.find (element);
    return found != files.end() ? found->second : juce::File();
}

void UserPresetFiles::clear()
{
    files.clear();
}
} // namespace PresetStore
