/*
 * Tests how the standalone program starts and ends: reading its arguments, building a device setup
 * from them, printing the help, and ending on a crash or without a display. The parser tests call
 * StandaloneCommandLine directly, and the device setup tests go on from a parse result. The
 * StandaloneProgram tests start the built program as a child process and judge it by its output
 * and exit code. The help text is written out once here and checked against both the function and
 * the running program, so a change of wording has to be made here too.
 */
#include "standalone/StandaloneCommandLine.h"
#include "processor/PresetTestSupport.h"
#include "standalone/CrashHandler.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
// One command line with the value expected in each parsed field. The rows fill the members by
// position, so a new member has to go in at the same place in the rows. An empty string stands for
// an option that was not given.
struct ParseCase
{
    const char* commandLine;
    bool help;
    // -1 where the option did not appear, 0 where it appeared without a readable number: "-x -20"
    // gives 0, because the value ends before the second "-".
    int x, y;
    bool fullScreen;
    const char* deviceType;
    const char* inputName;
    // The digits as typed; the parser does not turn them into a number.
    const char* inputChannels;
    const char* outputName;
    const char* outputChannels;
};

// Command lines as JUCE joins the arguments: blanks between them, quotes around those with blanks.
const ParseCase parseCases[] = {
    { "", false, -1, -1, false, "", "", "", "", "" },
    { "-h", true, -1, -1, false, "", "", "", "", "" },
    { "--help", true, -1, -1, false, "", "", "", "", "" },
    { "-x 100 -f --help -y 20", true, 100, -1, true, "", "", "", "", "" }, // help ends the reading
    { "--hello", true, -1, -1, false, "", "", "", "", "" },
    { "-x 100", false, 100, -1, false, "", "", "", "", "" },
    { "-x 100 -y 250", false, 100, 250, false, "", "", "", "", "" },
    { "-x -20", false, 0, -1, false, "", "", "", "", "" },   // the "-" starts a new token
    { "-x100", false, 0, -1, false, "", "", "", "", "" },    // read from the third character
    { "--xray 5", false, 0, -1, false, "", "", "", "", "" }, // "xray 5" from its third character: "ay 5"
    { "-x 10 -x 30", false, 30, -1, false, "", "", "", "", "" },
    { "-f", false, -1, -1, true, "", "", "", "", "" },
    { "--fullscreen", false, -1, -1, true, "", "", "", "", "" },
    { "--unknown 5 -X 3", false, -1, -1, false, "", "", "", "", "" },
    { "--audioDeviceType ALSA --audioOutputChannels 11", false, -1, -1, false, "ALSA", "", "", "", "11" },
    { "--audioDeviceType ALSA --audioInputDeviceName \"USB Audio - Front\" --audioInputChannels 10000111 "
      "--audioOutputDeviceName \"Out-Put\" --audioOutputChannels 1011",
      false, -1, -1, false, "ALSA", "USB Audio - Front", "10000111", "Out-Put", "1011" },
    { "--audioDeviceType \"ALSA\"", false, -1, -1, false, "ALSA", "", "", "", "" },
    { "--audioInputChannels 11", false, -1, -1, false, "", "", "11", "", "" },
};
} // namespace

// Tokens are matched by their beginning and their case: "--hello" counts as help, "-X" is not
// "-x". Of a repeated option the last one counts, so "-x 10 -x 30" gives 30.
TEST (StandaloneCommandLine, TokensAreReadByHowTheyBegin)
{
    for (const auto& c : parseCases)
    {
        // Names the row in a failure. The checks below do not stop the test, so one run shows all
        // the wrong fields of all the rows.
        SCOPED_TRACE (c.commandLine);
        const auto options = StandaloneCommandLine::parse (c.commandLine);
        EXPECT_EQ (options.help, c.help);
        EXPECT_EQ (options.x, c.x);
        EXPECT_EQ (options.y, c.y);
        EXPECT_EQ (options.fullScreen, c.fullScreen);
        EXPECT_EQ (options.deviceType, c.deviceType);
        EXPECT_EQ (options.inputDeviceName, c.inputName);
        EXPECT_EQ (options.inputChannels, c.inputChannels);
        EXPECT_EQ (options.outputDeviceName, c.outputName);
        EXPECT_EQ (options.outputChannels, c.outputChannels);
    }
}

TEST (StandaloneCommandLine, TheDeviceSetupHasTheGivenAttributesInOrderAndNeedsADeviceType)
{
    // Two device options, but no device type: there is no setup at all, not a partial one.
    EXPECT_EQ (StandaloneCommandLine::parse ("--audioInputChannels 11 --audioOutputDeviceName hw").createDeviceSetup(),
               nullptr);

    const auto some =
        StandaloneCommandLine::parse ("--audioDeviceType ALSA --audioOutputChannels 11").createDeviceSetup();
    ASSERT_NE (some, nullptr);
    // Comparing the text checks the order of the attributes too, and that options not given leave
    // no attribute behind, not even an empty one.
    EXPECT_EQ (some->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<DEVICESETUP deviceType=\"ALSA\" audioDeviceOutChans=\"11\"/>");

    // The options come in exactly the reverse of the attribute order expected below, so the order
    // cannot stem from the command line. The quoted "b-2" also shows that a dash inside quotes
    // starts no token.
    const auto all = StandaloneCommandLine::parse ("--audioOutputChannels 1011 --audioOutputDeviceName \"b-2\" "
                                                   "--audioInputChannels 10000111 --audioInputDeviceName a "
                                                   "--audioDeviceType ALSA")
                         .createDeviceSetup();
    ASSERT_NE (all, nullptr);
    EXPECT_EQ (all->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<DEVICESETUP deviceType=\"ALSA\" audioInputDeviceName=\"a\" audioDeviceInChans=\"10000111\" "
               "audioOutputDeviceName=\"b-2\" audioDeviceOutChans=\"1011\"/>");

    // The device manager reads the channel strings as binary numbers, the last digit channel 1.
    juce::BigInteger channels;
    // Base 2 makes 10000111 the bits 0, 1, 2 and 7 (1 + 2 + 4 + 128 = 135), which are the channels
    // 1, 2, 3 and 8 of the help's example.
    channels.parseString (all->getStringAttribute ("audioDeviceInChans"), 2);
    EXPECT_EQ (channels.toInteger(), 0b10000111);
}

namespace
{
// One entry for each printed line, without its line break, which expectedHelp() adds. The two
// empty entries at the top are blank lines of the output.
const char* const expectedHelpLines[] = {
    "",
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
    "   command line arguments.",
};

juce::String expectedHelp (const juce::String& settingsPath)
{
    juce::String text;

    for (const auto* line : expectedHelpLines)
        text << line << "\n";

    // The text already ends with a line break, so without a path one blank line closes it.
    if (settingsPath.isEmpty())
        return text + "\n";

    return text + "The Orvelon settings.xml file is located at:\n" + settingsPath + "\n";
}
} // namespace

TEST (StandaloneCommandLine, TheHelpNamesTheSettingsFileThatHoldsTheDeviceSetup)
{
    EXPECT_EQ (StandaloneCommandLine::helpText (juce::File ("/home/u/.config/Brevanto/Orvelon/Orvelon settings.xml")),
               expectedHelp ("/home/u/.config/Brevanto/Orvelon/Orvelon settings.xml"));
    // A default-constructed file has an empty path, which leaves out the sentence about the
    // location.
    EXPECT_EQ (StandaloneCommandLine::helpText ({}), expectedHelp ({}));
}

TEST (StandaloneProgram, HelpPrintsTheTextAndEndsWithoutAWindowOrADisplay)
{
    // The program gets this folder as HOME. XDG_CONFIG_HOME is removed from its environment, as it
    // could lead the settings path away from the .config folder expected here.
    PresetTest::ScopedTemporaryHome home;
    const auto settingsFile = home.getHome().getChildFile (".config/Brevanto/Orvelon/Orvelon settings.xml");

    // Both spellings run after "-x 5", so a position has already been read when the help ends the
    // reading.
    for (const char* argument : { "--help", "-h" })
    {
        SCOPED_TRACE (argument);
        juce::ChildProcess program;
        // No display at all: the help must not need one.
        ASSERT_TRUE (program.start (juce::StringArray { "env", "-u", "DISPLAY", "-u", "XDG_CONFIG_HOME",
                                                        "HOME=" + home.getHome().getFullPathName(),
                                                        ORVELON_STANDALONE_PROGRAM, "-x", "5", argument },
                                    juce::ChildProcess::wantStdOut));
        // Reads until the program closes its output, and only then waits for its end: a child
        // whose pipe is full would otherwise block on writing.
        const auto output = program.readAllProcessOutput();
        ASSERT_TRUE (program.waitForProcessToFinish (60000));
        EXPECT_EQ (program.getExitCode(), 0u);
        EXPECT_EQ (output, expectedHelp (settingsFile.getFullPathName()));
        // No window opened, so no position was stored.
        EXPECT_FALSE (settingsFile.existsAsFile() && settingsFile.loadFileAsString().contains ("standaloneWindowX"));
    }
}

namespace
{
/** Recurses until the stack is gone; the frame keeps each call from being folded away. */
[[gnu::noinline]] int overflowTheStack (int depth)
{
    // Each call takes at least 4 KiB, so a stack of 8 MiB is used up after about 2000 calls. Being
    // volatile, the array's accesses cannot be optimised out.
    volatile char frame[4096];
    frame[0] = static_cast<char> (depth);

    // Never true; it keeps the recursion finite as far as the compiler can tell.
    if (depth < 0)
        return frame[0];

    // The addition after the call keeps this from being a tail call, which could become a loop
    // that uses no further stack.
    return overflowTheStack (depth + 1) + frame[0];
}
} // namespace

TEST (CrashHandlerDeathTest, ASegmentationFaultIsReportedOnStandardErrorWithExitCode1)
{
    // This style runs the test program anew for each death test instead of going on in a bare
    // fork, which matters once other threads exist.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // ExitedWithCode accepts only a normal exit, so the handler has to end the process itself;
    // death by the signal would fail. The pattern ties down the start of standard error but not
    // its end, so more may follow the line.
    EXPECT_EXIT (
        {
            CrashHandler::install();
            std::raise (SIGSEGV);
        },
        ::testing::ExitedWithCode (1), "^Error: signal 11:\n");

    // With no stack left, the handler runs on a stack of its own.
    EXPECT_EXIT (
        {
            CrashHandler::install();
            overflowTheStack (1);
        },
        ::testing::ExitedWithCode (1), "^Error: signal 11:\n");
}

// Here DISPLAY is set but names a display number at which no server is expected, so opening it is
// tried and fails. Only standard error is captured, so the message has to appear there.
TEST (StandaloneProgram, WithoutADisplayItSaysSoAndEnds)
{
    PresetTest::ScopedTemporaryHome home;
    juce::ChildProcess program;
    ASSERT_TRUE (
        program.start (juce::StringArray { "env", "-u", "XDG_CONFIG_HOME", "DISPLAY=:9999",
                                           "HOME=" + home.getHome().getFullPathName(), ORVELON_STANDALONE_PROGRAM },
                       juce::ChildProcess::wantStdErr));
    const auto output = program.readAllProcessOutput();
    ASSERT_TRUE (program.waitForProcessToFinish (60000));
    EXPECT_EQ (program.getExitCode(), 1u);
    // Looks for the message anywhere in the output, so other lines on standard error do not fail
    // the test.
    EXPECT_TRUE (output.contains ("Orvelon: no X display could be opened")) << output;
}
