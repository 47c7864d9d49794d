#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

/** Helpers of the preset tests. */
namespace PresetTest
{
/** Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for its lifetime, so that settings
    and presets go there and never to the real user folder. Create it before the processors. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
        : previousHome (read ("HOME")),
          previousConfig (read ("XDG_CONFIG_HOME")),
          home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("orvelon-preset-test-" + juce::Uuid().toString()))
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    /** A home folder that does not exist: there is no settings file and no user preset folder. */
    static ScopedTemporaryHome withoutHomeFolder()
    {
        ScopedTemporaryHome scoped;
        scoped.home.deleteRecursively();
        return scoped;
    }

    ~ScopedTemporaryHome()
    {
        if (moved)
            return;

        restore ("HOME", previousHome);
        restore ("XDG_CONFIG_HOME", previousConfig);
        home.deleteRecursively();
    }

    ScopedTemporaryHome (ScopedTemporaryHome&& other) noexcept
        : previousHome (std::move (other.previousHome)),
          previousConfig (std::move (other.previousConfig)),
          home (other.home)
    {
        other.moved = true;
    }

    const juce::File& getHome() const noexcept { return home; }

    /** Where the user presets of this home go. */
    juce::File getUserPresetFolder() const { return home.getChildFile (".config/Brevanto/Orvelon/User Presets"); }

private:
    static std::optional<std::string> read (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    std::optional<std::string> previousHome, previousConfig;
    juce::File home;
    bool moved = false;
};

/** Writes a preset file by hand, as another program or an earlier version would have: an
    "OrvelonState" element with the name and the given attributes. */
inline juce::File writePresetFile (const juce::File& file, const juce::String& presetName,
                                   std::initializer_list<std::pair<const char*, juce::String>> attributes = {})
{
    juce::XmlElement element ("OrvelonState");
    element.setAttribute ("presetName", presetName);

    for (const auto& [attribute, value] : attributes)
        element.setAttribute (attribute, value);

    file.getParentDirectory().createDirectory();
    element.writeTo (file);
    return file;
}
} // namespace PresetTest
