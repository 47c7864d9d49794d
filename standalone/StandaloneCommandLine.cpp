/*
 * Reads the program's options from one command line string, and writes the help text that explains
 * them. parse cuts the string at dashes and matches each piece by how it begins, so short and long
 * spellings share a branch. The audio options are only stored as text at first; createDeviceSetup
 * later turns them into the XML element that JUCE's audio device manager uses for its saved state.
 * No step reports an error: pieces that match nothing are passed over.
 */
#include "standalone/StandaloneCommandLine.h"

namespace
{
// Each option's value starts after its name and one separator.
juce::String valueAfter (const juce::String& token, const char* name)
{
    // For "audioDeviceType ALSA" the name has 15 characters, so the value starts at index 16. Any
    // single separator will do, a space or an equals sign alike, and a name without a value gives
    // an empty string.
    return token.substring (static_cast<int> (std::strlen (name)) + 1);
}

// Needed because splitting the command line leaves the quotes in the tokens. Quotes inside the
// text stay.
juce::String unquoted (const juce::String& text)
{
    return text.trimCharactersAtStart ("\"").trimCharactersAtEnd ("\"");
}
} // namespace

StandaloneCommandLine StandaloneCommandLine::parse (const juce::String& commandLine)
{
    StandaloneCommandLine result;

    if (commandLine.isEmpty())
        return result;

    juce::StringArray tokens;
    // Splits at every dash outside quotes, so a device name that contains a dash has to be quoted.
    // "-x 100 --fullscreen" becomes an empty token, "x 100 ", another empty one and "fullscreen";
    // the empty ones match no branch.
    tokens.addTokens (commandLine, "-", "\"");

    for (auto token : tokens)
    {
        token = token.trim();

        // A prefix test, so it takes both "h" and "help". It is case-sensitive, like the tests
        // below.
        if (token.startsWith ("h"))
        {
            // Help ends the start-up: whatever follows does not matter.
            result.help = true;
            return result;
        }

        // Skips the letter and one separator: "x 100" gives 100. Text that does not start with a
        // number gives 0. When an option is repeated, the last one counts.
        if (token.startsWith ("x"))
            result.x = token.substring (2).getIntValue();
        else if (token.startsWith ("y"))
            result.y = token.substring (2).getIntValue();
        else if (token.startsWith ("f"))
            result.fullScreen = true;
        else if (token.startsWith ("audioDeviceType"))
            result.deviceType = unquoted (valueAfter (token, "audioDeviceType"));
        else if (token.startsWith ("audioInputDeviceName"))
            result.inputDeviceName = unquoted (valueAfter (token, "audioInputDeviceName"));
        else if (token.startsWith ("audioInputChannels"))
            result.inputChannels = valueAfter (token, "audioInputChannels");
        else if (token.startsWith ("audioOutputDeviceName"))
            result.outputDeviceName = unquoted (valueAfter (token, "audioOutputDeviceName"));
        else if (token.startsWith ("audioOutputChannels"))
            result.outputChannels = valueAfter (token, "audioOutputChannels");
    }

    return result;
}

std::unique_ptr<juce::XmlElement> StandaloneCommandLine::createDeviceSetup() const
{
    // The device type is the key to the whole setup: without it the other audio options have no
    // effect, and the caller gets null.
    if (deviceType.isEmpty())
        return nullptr;

    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");

    // The attribute names are not all the option names: the channel options go to
    // audioDeviceInChans and audioDeviceOutChans. The pointers refer to this object's own strings
    // and are used only within this call.
    const std::pair<const char*, const juce::String*> attributes[] = {
        { "deviceType", &deviceType },
        { "audioInputDeviceName", &inputDeviceName },
        { "audioDeviceInChans", &inputChannels },
        { "audioOutputDeviceName", &outputDeviceName },
        { "audioDeviceOutChans", &outputChannels },
    };

    // Options that were not given are left out of the element instead of being written as empty
    // attributes.
    for (const auto& [name, value] : attributes)
        if (value->isNotEmpty())
            setup->setAttribute (name, *value);

    return setup;
}

juce::String StandaloneCommandLine::helpText (const juce::File& settingsFile)
{
    // The channel patterns in the text read from right to left, with the last digit for channel 1:
    // 10000111 has ones at places 1, 2, 3 and 8, and 1011 at places 1, 2 and 4. Changed examples
    // must keep this order.
    juce::StringArray lines { "",
                              "",
                              "Arguments",
                              "",
                              " -h, --help",
                              "    Shows this help.",
                              "",
                              " -x <pos>",
                              "    Sets the left window position of the Orvelon.",
                              "",
                              " -y <pos>",
                              "    Sets the top window position of the Orvelon.",
                              "",
                              " -f, --fullscreen",
                              "    Launches the Orvelon fullscreen.",
                              "",
                              " --audioDeviceType",
                              "    Sets the audio device type. (For example ALSA.)",
                              "",
                              " --audioInputDeviceName",
                              "    Sets the audio input device.",
                              "",
                              " --audioInputChannels",
                              "    Activates the desired input channels. Example: If you want",
                              "    to use channel 1, 2, 3 and 8 of your audio input device, use:",
                              "    --audioInputChannels 10000111",
                              "",
                              " --audioOutputDeviceName",
                              "    Sets the audio output device.",
                              "",
                              " --audioOutputChannels",
                              "    Activates the desired output channels. Example: If you want",
                              "    to use channel 1, 2 and 4 of your audio output device, use:",
                              "    --audioOutputChannels 1011",
                              "",
                              "Remark",
                              "",
                              "To figure out the audio device settings arguments, it's",
                              "recommended to:",
                              "1. Start the standalone Orvelon application.",
                              "2. Set the desired audio device settings.",
                              "3. Open the Orvelon settings.xml file in a text editor. It now",
                              "   contains the desired audio settings that can be used as",
                              "   command line arguments." };

    // A default-constructed File stands for no known settings file; the closing lines with the
    // path then shrink to one blank line.
    if (settingsFile != juce::File())
    {
        lines.add ("The Orvelon settings.xml file is located at:");
        lines.add (settingsFile.getFullPathName());
    }
    else
    {
        lines.add ("");
    }

    // Joining puts line breaks only between the lines, so the last one is ended here.
    return lines.joinIntoString ("\n") + "\n";
}
