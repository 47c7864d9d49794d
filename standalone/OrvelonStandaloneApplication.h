#pragma once

#include "standalone/StandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The standalone program: reads the command line (StandaloneCommandLine), prints the help or
    opens the one main window, and quits when asked. Several copies may run at once. */
class OrvelonStandaloneApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Orvelon"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    /** Help: prints it to standard output and quits without a window. Otherwise opens the window
        (with the command line's device setup), then applies -x, -y and -f. */
    void initialise (const juce::String& commandLine) override;
    /** Deletes the window, which stores its place and closes the audio device. */
    void shutdown() override;
    /** Closes open modal components first (asking again 100 ms later), then quits. */
    void systemRequestedQuit() override;

    StandaloneFilterWindow* getWindow() const noexcept { return standaloneWindow.get(); }

private:
    std::unique_ptr<StandaloneFilterWindow> standaloneWindow;
};
