#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <optional>

/** The program-wide settings file that every instance, every plug-in build and the standalone
    program share: "Orvelon settings.xml" in "~/.config/Brevanto/Orvelon", in JUCE's
    PropertiesFile XML format. The user preset folder "User Presets" lies beside it.

    The home folder is taken from the environment ($HOME) when the object is constructed; without
    a home folder that exists, the file is unavailable: every getter returns its default, and
    setters store nothing.

    Each instance holds its own copy of the file's values, read at construction. A change is saved
    at once, and only the change: the file is read again just before the save and the keys this
    instance changed are written onto what it holds then. So two instances that each change a
    different key both keep their change, whichever saves last, also in different processes: the
    read, merge and write of a save hold an inter-process lock (juce::InterProcessLock, one per
    settings file). The copy is refreshed with the file's content at each save.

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

    /** The options of the user's settings file: application name "Orvelon settings", suffix
        "xml", folder "~/.config/Brevanto/Orvelon", otherwise JUCE's defaults. */
    static juce::PropertiesFile::Options options();

    /** The settings file's place for the home folder in $HOME now; an empty File when there is no
        home folder. */
    static juce::File defaultFile();

    bool isAvailable() const noexcept { return properties != nullptr; }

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
        true when the file was written; when it could not be (also: another process held the file
        for more than 2 s), the change is saved with the next one. */
    bool setValue (const juce::String& key, const juce::var& value);

    /** Removes the key and saves at once. Returns true when the file was written. */
    bool removeValue (const juce::String& key);

private:
    bool applyAndSave (const juce::String& key, std::optional<juce::String> value);
    bool savePendingChanges();

    // Declared first, so it outlives the file it guards.
    std::unique_ptr<juce::InterProcessLock> processLock;
    std::unique_ptr<juce::PropertiesFile> properties;

    /** Changes not yet written (a failed save keeps them for the next one); no value = removal. */
    std::map<juce::String, std::optional<juce::String>> pendingChanges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramSettingsFile)
};
