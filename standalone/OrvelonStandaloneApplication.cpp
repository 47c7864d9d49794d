/*
 * Carries the program from its command line to an open window and back down to exit. Start-up has
 * three ways out: help and a missing display both ask to quit before any window exists, and
 * otherwise the window is built, shown and then placed. The window pointer is therefore null in
 * shutdown after the two early exits, where clearing it does nothing.
 */
#include "standalone/OrvelonStandaloneApplication.h"

#include "processor/ProgramSettingsFile.h"
#include "standalone/StandaloneCommandLine.h"

#include <iostream>

namespace
{
constexpr int modalRetryMs = 100;
}

void OrvelonStandaloneApplication::initialise (const juce::String& commandLine)
{
    const auto options = StandaloneCommandLine::parse (commandLine);

    if (options.help)
    {
        std::cout << StandaloneCommandLine::helpText (ProgramSettingsFile::defaultFile()) << std::flush;
        quit();
        return;
    }

    // Without an X display no window can appear: say so instead of running unseen.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "Orvelon: no X display could be opened; set DISPLAY to a running X server.\n";
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // Null unless the command line named a device type; get() then hands the window a null
    // pointer. The XML is deleted when initialise returns.
    const auto deviceSetup = options.createDeviceSetup();
    standaloneWindow =
        std::make_unique<StandaloneFilterWindow> (getApplicationName(), juce::Colours::lightgrey, deviceSetup.get());

    standaloneWindow->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
    standaloneWindow->setVisible (true);
    standaloneWindow->setResizable (true, true);

    // Each coordinate given replaces the stored or centred one on its own; the window stays on
    // the screen, as it does at a stored place.
    if (options.x >= 0 || options.y >= 0)
        standaloneWindow->setTopLeftPositionOnScreen (options.x >= 0 ? options.x : standaloneWindow->getX(),
                                                      options.y >= 0 ? options.y : standaloneWindow->getY());

    if (options.fullScreen)
        standaloneWindow->setFullScreen (true);
}

void OrvelonStandaloneApplication::shutdown()
{
    standaloneWindow = nullptr;
}

void OrvelonStandaloneApplication::systemRequestedQuit()
{
    // True when at least one modal component was open. Their dismissal finishes later on the
    // message loop, so the quit is asked for again after a delay instead of going on here.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (modalRetryMs,
                                     []
                                     {
            // The application is looked up afresh, because it may be gone by the time the timer
            // fires.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}
