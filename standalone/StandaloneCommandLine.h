#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The standalone program's command line, as JUCE hands it over: the arguments joined by blanks,
    those with a blank in double quotes.

    Tokens are separated by "-" (not inside double quotes), trimmed, and recognised by how they
    begin, case-sensitively: "h" help, "x <pos>", "y <pos>", "f" full screen, then the device
    options "audioDeviceType", "audioInputDeviceName", "audioInputChannels",
    "audioOutputDeviceName", "audioOutputChannels" (the value follows one separator; names lose
    their surrounding double quotes). A later token replaces an earlier one; others are ignored.
    So "-x -20" gives x = 0: a "-" always starts a new token. */
struct StandaloneCommandLine
{
    bool help = false;
    /** -1 when not given. */
    int x = -1;
    int y = -1;
    bool fullScreen = false;
    juce::String deviceType;
    juce::String inputDeviceName;
    /** Strings of 0 and 1 read as a binary number: the last digit is channel 1. */
    juce::String inputChannels;
    juce::String outputDeviceName;
    juce::String outputChannels;

    static StandaloneCommandLine parse (const juce::String& commandLine);

    /** A "DEVICESETUP" element as the device manager stores its state, with the non-empty
        device options; null without a device type. */
    std::unique_ptr<juce::XmlElement> createDeviceSetup() const;

    /** The text printed for -h / --help, naming the settings file that holds the device setup
        (its line left empty when the file is unknown). Lines end with "\n". */
    static juce::String helpText (const juce::File& settingsFile);
};
