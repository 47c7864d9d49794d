#include "processor/TessaroAudioProcessor.h"

#include "processor/FactoryPresets.h"

#include <algorithm>

// The preset store: user presets read from and written to the user preset folder, the factory
// presets built in memory, and one index space over both (user presets first, each list sorted
// by name). Everything here runs on the message thread.

namespace
{
const juce::String startupPresetName { "startup" };

// Times a new preset takes the next free name because another program saved the one it was to
// have; beyond that something keeps taking names, and the save fails.
constexpr int maximumSaveNameRaces = 16;
} // namespace

int TessaroAudioProcessor::getNumPresets() const
{
    return userPresets.size() + factoryPresets.size();
}

int TessaroAudioProcessor::getNumFactoryPresets() const
{
    return factoryPresets.size();
}

int TessaroAudioProcessor::getCurrentPresetIndex() const
{
    return juce::jmax (0, requestedPresetIndex);
}

void TessaroAudioProcessor::setCurrentPresetIndex (int index)
{
    if (index >= 0 && index < getNumPresets())
        requestedPresetIndex = index;
}

const juce::XmlElement* TessaroAudioProcessor::getPreset (int index) const
{
    if (index >= 0 && index < userPresets.size())
        return userPresets[index];

    if (index >= userPresets.size() && index < getNumPresets())
        return factoryPresets[index - userPresets.size()];

    return nullptr;
}

juce::String TessaroAudioProcessor::getPresetName (int index) const
{
    const auto* preset = getPreset (index);

    if (preset == nullptr || ! preset->hasTagName ("OrvelonState"))
        return {};

    return preset->getStringAttribute ("presetName");
}

bool TessaroAudioProcessor::isCurrentPresetReadOnly() const
{
    const auto* preset = getPreset (requestedPresetIndex);
    return preset == nullptr || preset->getBoolAttribute ("readOnly", false);
}

PresetStore::PresetIdentity TessaroAudioProcessor::getPresetIdentity (int index) const
{
    using Kind = PresetStore::PresetIdentity::Kind;
    const auto* preset = getPreset (index);

    if (preset == nullptr)
        return {};

    const auto name = preset->getStringAttribute ("presetName");

    if (index < userPresets.size())
        return { Kind::user, userPresetFiles.fileOf (preset), name };

    return { Kind::factory, {}, name };
}

int TessaroAudioProcessor::findPreset (const PresetStore::PresetIdentity& preset) const
{
    if (preset.kind == PresetStore::PresetIdentity::Kind::none)
        return -1;

    for (int i = 0; i < getNumPresets(); ++i)
        if (getPresetIdentity (i) == preset)
            return i;

    return -1;
}

TessaroAudioProcessor::PresetSelection TessaroAudioProcessor::rememberSelection() const
{
    return { getPresetIdentity (requestedPresetIndex), getPresetIdentity (loadedPresetIndex) };
}

void TessaroAudioProcessor::restoreSelection (const PresetSelection& selection)
{
    // By number, a reload after another instance's save would name (and replace, and delete) the
    // preset that moved into the old place.
    requestedPresetIndex = findPreset (selection.requested);
    loadedPresetIndex = findPreset (selection.loaded);
}

juce::File TessaroAudioProcessor::getUserPresetFile (int index) const
{
    return index >= 0 && index < userPresets.size() ? userPresetFiles.fileOf (userPresets[index]) : juce::File();
}

juce::String TessaroAudioProcessor::userPresetFolder() const
{
    return settingsFile.getUserPresetFolder().getFullPathName();
}

juce::File TessaroAudioProcessor::userPresetFolderFile() const
{
    // Without a settings file there is no folder, and no file operation may fall back on a path
    // of its own (an empty folder path would put the files at the root of the file system).
    const auto folder = userPresetFolder();
    return folder.isNotEmpty() && juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
}

void TessaroAudioProcessor::markPresetsChanged()
{
    // Every instance of this build in the process reloads its lists when it sees the count move.
    synchroniser.notePresetsChanged();
}

void TessaroAudioProcessor::reportPresetFileFailure (const juce::File& file, const juce::String& fileName)
{
    cantSavePreset = true;
    cantSavePresetPath = file != juce::File() ? file.getFullPathName() : fileName;
}

//==============================================================================
void TessaroAudioProcessor::savePreset (const juce::String& name)
{
    savePresetTo (name, userPresetFolderFile(), {});
}

bool TessaroAudioProcessor::savePresetTo (const juce::String& name, const juce::File& folder,
                                          const juce::File& fileToReplace)
{
    auto file = fileToReplace;
    const bool newFile = file == juce::File();

    // A name that cannot be checked is no free name: it may be an existing preset.
    if (newFile)
        PresetStore::findFreePresetFile (folder, name, file);

    const auto fileName = file != juce::File() ? file.getFileName() : PresetStore::fileNameStemFor (name) + ".xml";

    auto element = std::make_unique<juce::XmlElement> (createStateXml (name, false));
    element->setAttribute ("applicationName", "Orvelon");
    element->setAttribute ("fileName", fileName);

    // Selected at once and marked loaded, so the timer does not apply what is already in force.
    auto* preset = userPresets.add (element.release());
    PresetSorter sorter;
    userPresets.sort (sorter, true);
    loadedPresetIndex = requestedPresetIndex = userPresets.indexOf (preset);

    if (file == juce::File())
    {
        // No folder known, no name that is certainly free: nothing is written anywhere. The
        // preset stays in the list until the next reload, as after a failed write.
        reportPresetFileFailure (folder != juce::File() ? folder.getChildFile (fileName) : juce::File(), fileName);
        return false;
    }

    userPresetFiles.remember (preset, file);
    markPresetsChanged();

    if (folder.createDirectory().failed())
    {
        reportPresetFileFailure (file, fileName);
        return false;
    }

    if (! newFile)
    {
        if (PresetStore::writePresetFile (*preset, file, PresetStore::savedPresetLineWrap))
            return true;

        reportPresetFileFailure (file, fileName);
        return false;
    }

    // Another program may save the same new name between the check and the save's rename, which
    // then refuses to replace its file: the preset takes the next free name.
    for (int attempt = 0;; ++attempt)
    {
        const auto outcome = PresetStore::writeNewPresetFile (*preset, file, PresetStore::savedPresetLineWrap);

        if (outcome == PresetStore::NewFileOutcome::saved)
            return true;

        const auto tried = file;

        // That file is another preset's: a later Replace of this one must not write over it.
        if (outcome == PresetStore::NewFileOutcome::nameTaken)
            userPresetFiles.forget (preset);

        if (outcome == PresetStore::NewFileOutcome::failed || attempt == maximumSaveNameRaces
            || PresetStore::findFreePresetFile (folder, name, file).failed())
        {
            reportPresetFileFailure (tried, tried.getFileName());
            return false;
        }

        preset->setAttribute ("fileName", file.getFileName());
        userPresetFiles.remember (preset, file);
    }
}

void TessaroAudioProcessor::replaceCurrentPreset()
{
    // The save dialog offers this only for a writable user preset; requests for anything else
    // (a factory or read-only preset, or no selection at all) change nothing.
    if (! isCurrentPresetReadOnly())
        replaceUserPresetAt (getCurrentPresetIndex());
}

void TessaroAudioProcessor::replacePreset (const PresetStore::PresetIdentity& preset)
{
    replaceUserPresetAt (findPreset (preset));
}

void TessaroAudioProcessor::replaceUserPresetAt (int index)
{
    if (index < 0 || index >= userPresets.size() || userPresets[index]->getBoolAttribute ("readOnly", false))
        return;

    const auto* old = userPresets[index];
    const auto name = old->getStringAttribute ("presetName");
    const auto fileName = old->getStringAttribute ("fileName");
    const auto file = userPresetFiles.fileOf (old);
    auto otherNames = userPresetFiles.otherNamesOf (old);

    auto* element = new juce::XmlElement (createStateXml (name, false));
    userPresetFiles.forget (old);
    userPresets.set (index, element, true);
    userPresetFiles.remember (element, file, std::move (otherNames));

    // The file the preset came from, wherever in the folder that is; never a file of the same
    // name elsewhere.
    if (! PresetStore::isSafelyInside (file, userPresetFolderFile())
        || ! PresetStore::writePresetFile (*element, file, PresetStore::replacedPresetLineWrap))
        reportPresetFileFailure (file, fileName);
    else
        markPresetsChanged(); // the other instances hold the old content, and would apply it

    element->setAttribute ("fileName", fileName);
}

bool TessaroAudioProcessor::deleteUserPresetFile (int index)
{
    const auto* preset = userPresets[index];
    const auto file = userPresetFiles.fileOf (preset);
    juce::File failedFile;

    // With its other names in the folder, or one of them would list it again. A link goes as a
    // link; a file it leads to outside the folder stays.
    const auto deleted = PresetStore::deletePresetWithItsNames (file, userPresetFiles.otherNamesOf (preset),
                                                                userPresetFolderFile(), failedFile);

    if (deleted.failed() && failedFile == file)
    {
        // Its own file is still there: the preset stays as it was.
        reportPresetFileFailure (file, preset->getStringAttribute ("fileName"));
        return false;
    }

    if (deleted.failed())
        reportPresetFileFailure (failedFile, failedFile.getFileName());

    // Once its own file is gone the element goes; a name left over lists it again at the reload.
    userPresetFiles.forget (preset);
    userPresets.remove (index, true);
    markPresetsChanged();
    return deleted.wasOk();
}

void TessaroAudioProcessor::deleteCurrentPreset()
{
    if (! isCurrentPresetReadOnly())
        deleteUserPresetAt (requestedPresetIndex);
}

void TessaroAudioProcessor::deletePreset (const PresetStore::PresetIdentity& preset)
{
    deleteUserPresetAt (findPreset (preset));
}

void TessaroAudioProcessor::deleteUserPresetAt (int index)
{
    if (index < 0 || index >= userPresets.size() || userPresets[index]->getBoolAttribute ("readOnly", false))
        return;

    // The settings in force stay as they are; a deleted selection goes, any other keeps its
    // preset at that preset's new number.
    const auto selection = rememberSelection();
    deleteUserPresetFile (index);
    restoreSelection (selection);
}

void TessaroAudioProcessor::deleteStartupPresets()
{
    const auto selection = rememberSelection();

    for (int i = userPresets.size(); --i >= 0;)
        if (userPresets[i]->getStringAttribute ("presetName") == startupPresetName)
            deleteUserPresetFile (i);

    restoreSelection (selection);
}

void TessaroAudioProcessor::saveAsStartupPreset()
{
    // The startup presets on disk, not only those listed: the list may be stale, or lack them
    // after a reload that could not read the folder. Where the folder cannot be read nothing is
    // saved, since a new file beside a startup preset not seen would make two.
    const auto folder = userPresetFolderFile();
    const auto ownFile = folder != juce::File() ? folder.getChildFile (startupPresetName + ".xml") : juce::File();
    std::vector<PresetStore::ScannedPreset> oldPresets;

    if (folder != juce::File())
    {
        auto whetherRead = juce::Result::ok();
        juce::File unreadable;

        for (auto& scanned : PresetStore::scanPresetFolder (folder, {}, whetherRead, &unreadable))
            if (scanned.element->getStringAttribute ("presetName") == startupPresetName)
                oldPresets.push_back (std::move (scanned));

        if (whetherRead.failed())
        {
            reportPresetFileFailure (unreadable, unreadable.getFileName());
            return;
        }
    }

    // "startup.xml" may be a link to the startup preset kept elsewhere in the folder, or the file a
    // link there leads to: the scan lists that file once, under one of its names.
    const auto replaced = std::find_if (oldPresets.begin(), oldPresets.end(),
                                        [&ownFile] (const auto& old) { return old.hasName (ownFile); });
    const bool replacing = replaced != oldPresets.end();

    // The new startup preset is in place before an old one goes: a save that fails, or a process
    // killed meanwhile, still leaves a whole startup preset for the next start. Over the file
    // "startup.xml" is in one step when that is a startup preset; never over another preset.
    if (! savePresetTo (startupPresetName, folder, replacing ? replaced->file : juce::File()))
        return;

    const auto* saved = userPresets[requestedPresetIndex];
    const auto savedFile = userPresetFiles.fileOf (saved);

    if (replacing)
        userPresetFiles.remember (saved, savedFile, replaced->otherNames);

    PresetStore::FileIdentity savedIdentity;
    const bool savedIdentified = PresetStore::identify (savedFile, savedIdentity);
    juce::Array<juce::File> stillThere;

    for (const auto& old : oldPresets)
    {
        // Whatever leads to the file just written is no old startup preset.
        PresetStore::FileIdentity identity;

        if (old.file == savedFile
            || (savedIdentified && PresetStore::identify (old.file, identity) && identity == savedIdentity))
            continue;

        juce::File failedFile;

        if (PresetStore::deletePresetWithItsNames (old.file, old.otherNames, folder, failedFile).failed())
        {
            reportPresetFileFailure (failedFile, failedFile.getFileName());

            if (failedFile == old.file)
                stillThere.add (old.file);
        }
    }

    // Listed startup presets other than the new one are gone now, or were no longer on disk.
    for (int i = userPresets.size(); --i >= 0;)
    {
        const auto* preset = userPresets[i];

        if (preset != saved && preset->getStringAttribute ("presetName") == startupPresetName
            && ! stillThere.contains (userPresetFiles.fileOf (preset)))
        {
            userPresetFiles.forget (preset);
            userPresets.remove (i, true);
        }
    }

    loadedPresetIndex = requestedPresetIndex = userPresets.indexOf (saved);
}

//==============================================================================
void TessaroAudioProcessor::buildFactoryPresets()
{
    readUserPresets();
    buildFactoryPresetList();
}

void TessaroAudioProcessor::readUserPresets()
{
    const auto selection = rememberSelection();
    userPresetFiles.clear();
    userPresets.clear();

    for (auto& scanned : PresetStore::scanPresetFolder (userPresetFolderFile()))
    {
        scanned.element->setAttribute ("fileName", scanned.file.getFileName());
        userPresetFiles.remember (scanned.element.get(), scanned.file, std::move (scanned.otherNames));
        userPresets.add (scanned.element.release());
    }

    PresetSorter sorter;
    userPresets.sort (sorter, true);
    restoreSelection (selection);
}

void TessaroAudioProcessor::buildFactoryPresetList()
{
    if (! factoryPresets.isEmpty())
        return;

    // Behind the user presets: no user preset moves to another number.
    FactoryPresets::build (factoryPresets, createStateXml (FactoryPresets::basePresetName, false), truePeakTolerance);
    PresetSorter sorter;
    factoryPresets.sort (sorter, true);
}

void TessaroAudioProcessor::selectStartupPreset()
{
    for (int i = 0; i < userPresets.size(); ++i)
    {
        if (userPresets[i]->getStringAttribute ("presetName") == startupPresetName)
        {
            loadStateXml (userPresets[i], 0);
            loadedPresetIndex = requestedPresetIndex = i;
            return;
        }
    }

    for (int j = 0; j < factoryPresets.size(); ++j)
    {
        if (factoryPresets[j]->getStringAttribute ("presetName") == FactoryPresets::startupPresetName)
        {
            loadStateXml (factoryPresets[j], 0);
            loadedPresetIndex = requestedPresetIndex = userPresets.size() + j;
            return;
        }
    }
}

bool TessaroAudioProcessor::applyRequestedPreset()
{
    if (requestedPresetIndex == loadedPresetIndex)
        return false;

    // Preset mode: the locked settings tabs keep their values.
    loadStateXml (getPreset (requestedPresetIndex), 1);
    loadedPresetIndex = requestedPresetIndex;
    return true;
}
