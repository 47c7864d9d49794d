#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <map>
#include <string>

/** What lies in folders, for tests that check that a save or a failure left files as they were. */
namespace FolderContent
{
/** Every entry directly inside the folders (hidden ones included), by full path, with its bytes
    (empty for a folder). Byte strings, not MemoryBlocks: two empty files compare equal without
    copying from a null block. */
inline std::map<juce::String, std::string> byPath (std::initializer_list<juce::File> folders)
{
    std::map<juce::String, std::string> content;

    for (const auto& folder : folders)
    {
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            juce::MemoryBlock data;

            if (! entry.isDirectory())
                entry.getFile().loadFileAsData (data);

            content[entry.getFile().getFullPathName()] =
                data.getSize() > 0 ? std::string (static_cast<const char*> (data.getData()), data.getSize())
                                   : std::string();
        }
    }

    return content;
}

/** The same for one folder, by name. */
inline std::map<juce::String, std::string> byName (const juce::File& folder)
{
    std::map<juce::String, std::string> content;

    for (auto& [path, bytes] : byPath ({ folder }))
        content[juce::File (path).getFileName()] = std::move (bytes);

    return content;
}
} // namespace FolderContent
