#include "standalone/StandaloneFilterWindow.h"
#include "editor/EditorSizing.h"
#include "editor/TessaroAudioProcessorEditor.h"
#include "editor/Vst2EditorHost.h"
#include "editor/XvfbDisplay.h"
#include "offline/OfflineTestSupport.h"
#include "processor/PresetTestSupport.h"
#include "processor/ProgramSettingsFile.h"
#include "processor/SyncGroupTable.h"
#include "processor/WholeFileWriter.h"
#include "standalone/TestAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/SystemCallFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using OfflineTest::pumpUntil;
using PresetTest::ScopedTemporaryHome;

namespace
{
/** The program's main window on the test display, as the application opens it, driven by the
    test audio device, in a home folder of its own. */
class StandaloneFilterWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! XvfbDisplay::shared().isAvailable())
            GTEST_SKIP() << XvfbDisplay::shared().getError();
    }

    void TearDown() override
    {
        window.reset();
        resetInterfaceSize();
    }

    /** The interface size is program-wide: kept in the settings file and shared by the process's
        editors. */
    static void resetInterfaceSize()
    {
        ProgramSettingsFile (ProgramSettingsFile::defaultFile()).setValue ("interfaceSizeInPercent", 100.0);
        SyncGroupTable::getInstance().interfaceSizeInPercent = 100.0f;
    }

    void openWindow (const juce::XmlElement* commandLineDeviceSetup = nullptr)
    {
        // The pointer of the tests' own display rests in the screen's corner, away from where the
        // window opens: no help pop-up or read-out covers the meter in a picture.
        if (auto& display = XvfbDisplay::shared(); display.startedOwnServer() && display.canFakeInput())
            display.movePointerTo (display.rootWindow(), 0, 0);

        window = std::make_unique<StandaloneFilterWindow> ("Orvelon", juce::Colours::lightgrey, commandLineDeviceSetup,
                                                           std::make_unique<StandaloneTest::TestAudioDeviceType>());
        window->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
        window->setVisible (true);
        window->setResizable (true, true);
        ASSERT_TRUE (pumpUntil ([this] { return window->isShowing() && window->getPeer() != nullptr; }));
    }

    StandaloneFilterWindow::MainContentComponent& content() { return *window->getMainContent(); }
    juce::AudioProcessorEditor& editor() { return *content().getEditor(); }
    TessaroAudioProcessor& meter() { return *dynamic_cast<TessaroAudioProcessor*> (window->getProcessor()); }

    /** Where the window keeps its frame around the content: title bar and borders. */
    int frameHeight() { return window->getHeight() - window->getContentComponent()->getHeight(); }

    void pressKey (const juce::KeyPress& key) { window->getPeer()->handleKeyPress (key); }

    /** A PNG of a whole window, for a person to look at, in the screenshot folder. */
    static void saveScreenshot (juce::Component& shown, const juce::String& name)
    {
        Vst2EditorHost::writePng (shown.createComponentSnapshot (shown.getLocalBounds()),
                                  Vst2EditorHost::screenshotFile (name + ".png"));
    }

    /** The editor shows the size the processor holds: its timer has nothing left to apply. */
    bool editorIsSettled()
    {
        const auto shown =
            EditorSizing::windowSizeFor (meter().editorWidth, meter().editorHeight, meter().interfaceSizeInPercent);
        return editor().getWidth() == shown.x && editor().getHeight() == shown.y;
    }

    /** The editor's resize corner. */
    juce::Component& resizeCorner()
    {
        for (auto* child : editor().getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                return *child;

        throw std::logic_error ("the editor has no resize corner");
    }

    static juce::Rectangle<int> userArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    ScopedTemporaryHome home;
    std::unique_ptr<StandaloneFilterWindow> window;
};
} // namespace

TEST_F (StandaloneFilterWindowTest, FirstStartIsCentredAroundTheEditorAndTheMuteNotice)
{
    openWindow();

    auto& notice = content().getNotificationArea();
    EXPECT_TRUE (notice.isVisible());
    EXPECT_EQ (notice.getBounds(), juce::Rectangle<int> (0, 0, editor().getWidth(), 30));
    EXPECT_EQ (notice.notificationLabel.getText(), "Audio output is muted to avoid a potential feedback loop.");
    EXPECT_EQ (notice.audioSettingsButton.getButtonText(), "Audio settings...");
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (0, 30, 1075, 455));
    EXPECT_EQ (content().getHeight(), 455 + 30);

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (window->getBounds().getCentreX(), screen.getCentreX(), 1);
    EXPECT_NEAR (window->getBounds().getCentreY(), screen.getCentreY(), 1);

    // What a user sees of the strip: the warning yellow with a dark golden line below it.
    const auto strip = notice.createComponentSnapshot (notice.getLocalBounds());
    EXPECT_EQ (strip.getPixelAt (2, 2).withAlpha (1.0f), juce::Colour (0xffffc800));
    EXPECT_EQ (strip.getPixelAt (2, 29).withAlpha (1.0f), juce::Colour (0xffb8860b));

    // Half a second more audio than the meters need, so the views have followed it.
    ASSERT_TRUE (pumpUntil ([this] { return meter().getMeasuredSamples() > 120000; }));
    saveScreenshot (*window, "standalone-window");
}

TEST_F (StandaloneFilterWindowTest, UnmutingRemovesTheNoticeAndShrinksTheWindowBy30Pixels)
{
    openWindow();
    const int mutedHeight = window->getHeight();

    window->currentHolder()->muteOutput = false;
    ASSERT_TRUE (pumpUntil ([this] { return ! content().getNotificationArea().isVisible(); }));
    EXPECT_EQ (window->getHeight(), mutedHeight - 30);
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (0, 0, 1075, 455));

    window->currentHolder()->muteOutput = true;
    ASSERT_TRUE (pumpUntil ([this] { return content().getNotificationArea().isVisible(); }));
    EXPECT_EQ (window->getHeight(), mutedHeight);
}

TEST_F (StandaloneFilterWindowTest, WithoutAnInputTheStripSaysWhichDeviceFailedAndWhyUntilOneOpens)
{
    const auto missingInput = StandaloneTest::missingInputSetup();
    openWindow (&missingInput);

    auto& notice = content().getNotificationArea();
    EXPECT_TRUE (notice.isVisible());
    EXPECT_EQ (notice.notificationLabel.getText(), StandaloneTest::missingInputNotice);
    EXPECT_EQ (content().getHeight(), editor().getHeight() + 30);

    // It stays when the mute switch changes: muted or not, nothing is metered.
    window->currentHolder()->muteOutput = false;
    ASSERT_TRUE (MessageLoop::flush());
    EXPECT_TRUE (notice.isVisible());
    EXPECT_EQ (meter().getMeasuredSamples(), 0);
    saveScreenshot (*window, "standalone-no-input");

    // Its button opens the audio settings, where a device is chosen.
    notice.audioSettingsButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return window->currentHolder()->audioSettingsWindow != nullptr; }));
    ASSERT_EQ (StandaloneTest::chooseTestDevice (window->currentHolder()->deviceManager), juce::String());

    ASSERT_TRUE (pumpUntil ([&] { return ! notice.isVisible(); }));
    EXPECT_EQ (content().getHeight(), editor().getHeight());
    ASSERT_TRUE (pumpUntil ([this] { return meter().getMeasuredSamples() > 4800; }));

    // Muted again, the strip tells that, as it always did.
    window->currentHolder()->muteOutput = true;
    ASSERT_TRUE (pumpUntil ([&] { return notice.isVisible(); }));
    EXPECT_EQ (notice.notificationLabel.getText(), "Audio output is muted to avoid a potential feedback loop.");
}

TEST_F (StandaloneFilterWindowTest, ResizingTheWindowResizesTheEditorAndTheWindowKeepsWrappingIt)
{
    openWindow();
    const int frame = frameHeight();
    window->setSize (window->getWidth() + 125, window->getHeight() + 45);

    ASSERT_TRUE (pumpUntil (
        [this]
        {
        return meter().editorWidth == 1200 && meter().editorHeight == 500
               && editor().getBounds() == juce::Rectangle<int> (0, 30, 1200, 500) && content().getHeight() == 530;
    }));
    EXPECT_EQ (frameHeight(), frame);
}

TEST_F (StandaloneFilterWindowTest, AWindowThatGrowsByItselfStaysOnTheScreenWithItsCornerReachable)
{
    OfflineTest::TemporaryFolder folder;
    const auto screen = userArea();

    const struct
    {
        const char* name;
        std::function<void()> grow;
        std::function<bool()> grown;
        /** The picture's name, for those worth looking at. */
        const char* screenshot = nullptr;
    } cases[] = {
        { "interface size 200 in the View tab",
          [this]
          {
              auto& shell = dynamic_cast<TessaroAudioProcessorEditor&> (editor());
              shell.getContent().getSettings().interfaceSizeInPercent = 200.0;
          },
          // 2150 px wide at 200 %: as wide as the screen can take.
          [this, screen] { return window->getWidth() == screen.getWidth(); }, "standalone-interface-200" },
        { "a state file with a larger editor",
          [this, &folder]
          {
              // Once the editor's mirror of the preset choice has caught up with the start-up
              // preset: a state loaded before would be undone by the mirror's late notification.
              auto& settings = dynamic_cast<TessaroAudioProcessorEditor&> (editor()).getContent().getSettings();
              ASSERT_TRUE (pumpUntil (
                  [&]
                  { return static_cast<int> (settings.currentPresetIndex.getValue()) == meter().requestedPresetIndex; }));
              ASSERT_TRUE (MessageLoop::flush());

              auto state = meter().createStateXml ({}, true);
              state.setAttribute ("editorWidth", 1500);
              state.setAttribute ("editorHeight", 990);
              juce::MemoryBlock bytes;
              juce::AudioProcessor::copyXmlToBinary (state, bytes);
              const auto file = folder.file ("large.orvelonstate");
              ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
              ASSERT_TRUE (window->currentHolder()->loadStateFromFile (file));
          },
          [this, screen] { return window->getHeight() == screen.getHeight(); } },
        { "the notice strip coming back at the screen's bottom",
          [this, screen]
          {
              window->currentHolder()->muteOutput = false;
              ASSERT_TRUE (pumpUntil ([this] { return ! content().getNotificationArea().isVisible(); }));
              window->setTopLeftPosition (window->getX(), screen.getBottom() - window->getHeight());
              window->currentHolder()->muteOutput = true;
          },
          [this] { return content().getNotificationArea().isVisible(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWindow();
        // Where the window stood when it left the screen in use: right of the middle.
        window->setTopLeftPosition (422, 284);
        ASSERT_NO_FATAL_FAILURE (c.grow());
        ASSERT_TRUE (pumpUntil (c.grown)) << window->getBounds().toString();
        // The editor has taken the size it got as its own.
        ASSERT_TRUE (pumpUntil ([this] { return editorIsSettled(); }));

        EXPECT_TRUE (screen.contains (window->getBounds())) << window->getBounds().toString();
        EXPECT_EQ (content().getWidth(), editor().getWidth());

        // The editor's resize corner, which a user reaches for to make it smaller again.
        const auto corner = resizeCorner().getScreenBounds();
        EXPECT_TRUE (screen.contains (corner)) << corner.toString();

        if (c.screenshot != nullptr)
            saveScreenshot (*window, c.screenshot);

        window.reset();
        resetInterfaceSize();
    }
}

TEST_F (StandaloneFilterWindowTest, AnEditorLargerThanTheScreenStartsCentredOnIt)
{
    // 2150 px wide at 200 %, with no stored place.
    ProgramSettingsFile (ProgramSettingsFile::defaultFile()).setValue ("interfaceSizeInPercent", 200.0);
    openWindow();

    EXPECT_EQ (window->getBounds().getX(), userArea().getX());
    EXPECT_EQ (window->getWidth(), userArea().getWidth());
    EXPECT_TRUE (userArea().contains (window->getBounds())) << window->getBounds().toString();
    EXPECT_NEAR (window->getBounds().getCentreY(), userArea().getCentreY(), 1);
}

TEST_F (StandaloneFilterWindowTest, AWindowTheUserResizesStaysWhereTheUserHasIt)
{
    auto& display = XvfbDisplay::shared();

    if (! display.startedOwnServer())
        GTEST_SKIP() << "synthetic input goes only to a private Xvfb, and this process uses the display in $DISPLAY";

    ASSERT_TRUE (display.canFakeInput()) << "Xvfb without the XTEST extension";

    // At 200 % the editor rounds each size the user gives up to whole content pixels, after the
    // drag.
    openWindow();
    meter().interfaceSizeInPercent = 200.0f;
    ASSERT_TRUE (pumpUntil ([this] { return window->getWidth() == userArea().getWidth() && editorIsSettled(); }));

    // Pushed partly off the screen's left edge by the user.
    window->setTopLeftPosition (-300, 0);
    const auto place = window->getPosition();
    const int width = window->getWidth();

    auto& corner = resizeCorner();
    const auto grip = window->getLocalArea (&corner, corner.getLocalBounds()).getCentre();
    const auto xWindow = reinterpret_cast<unsigned long> (window->getPeer()->getNativeHandle());
    const auto dragging = [] { return juce::Desktop::getInstance().getMainMouseSource().isDragging(); };

    display.movePointerTo (xWindow, grip.x, grip.y);
    ASSERT_TRUE (pumpUntil ([&] { return corner.isMouseOver(); }));
    display.setLeftButton (true);
    ASSERT_TRUE (pumpUntil (dragging));

    // An odd number of pixels: the editor rounds it.
    for (int step = 1; step <= 3; ++step)
    {
        display.movePointerTo (xWindow, grip.x - step * 33, grip.y);
        ASSERT_TRUE (pumpUntil ([&] { return window->getWidth() <= width - step * 33 + 1; }));
    }

    display.setLeftButton (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! dragging(); }));
    ASSERT_TRUE (pumpUntil ([this] { return editorIsSettled(); }));
    ASSERT_TRUE (MessageLoop::flush());

    EXPECT_EQ (window->getPosition().toString(), place.toString());
    EXPECT_EQ (window->getWidth(), width - 99 + 1);
}

TEST_F (StandaloneFilterWindowTest, ThePositionIsStoredOnClosingAndRestoredAtTheNextStart)
{
    openWindow();
    window->setTopLeftPosition (210, 160);
    window.reset();

    ProgramSettingsFile settings (ProgramSettingsFile::defaultFile());
    EXPECT_EQ (settings.getValue ("standaloneWindowX"), "210");
    EXPECT_EQ (settings.getValue ("standaloneWindowY"), "160");

    openWindow();
    EXPECT_EQ (window->getPosition(), juce::Point<int> (210, 160));
    window.reset();

    // One coordinate at -100 means no stored position.
    ProgramSettingsFile (ProgramSettingsFile::defaultFile()).setValue ("standaloneWindowX", -100);
    openWindow();
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (window->getBounds().getCentreX(), screen.getCentreX(), 1);
}

// A settings file that could not be read at start (too many open files) still holds the user's
// place: the centred window is no reason to write over it, a move is.
TEST_F (StandaloneFilterWindowTest, APlaceThatCouldNotBeReadIsStoredOnlyOnceTheWindowMoved)
{
    const auto file = ProgramSettingsFile::defaultFile();
    ProgramSettingsFile (file).setValue ("standaloneWindowX", 210);
    ProgramSettingsFile (file).setValue ("standaloneWindowY", 160);
    const auto path = file.getFullPathName().toStdString();

    const auto failingOpen = SystemCallFaults::openFails (path, EMFILE);

    for (const bool moved : { false, true })
    {
        SCOPED_TRACE (moved ? "moved" : "not moved");

        {
            const WholeFileWriter::ScopedSystemCalls faulty (failingOpen);
            openWindow();
        }

        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        EXPECT_NEAR (window->getBounds().getCentreX(), screen.getCentreX(), 1);

        if (moved)
            window->setTopLeftPosition (230, 170);

        window.reset();

        ProgramSettingsFile settings (file);
        EXPECT_EQ (settings.getValue ("standaloneWindowX"), moved ? "230" : "210");
        EXPECT_EQ (settings.getValue ("standaloneWindowY"), moved ? "170" : "160");
    }
}

TEST_F (StandaloneFilterWindowTest, CtrlRGivesAFreshProcessorAndEditor)
{
    openWindow();
    meter().integratedTarget = -99.0;
    juce::Component::SafePointer<juce::Component> oldEditor (&editor());

    pressKey (juce::KeyPress ('r', juce::ModifierKeys::ctrlModifier, 0));

    EXPECT_EQ (oldEditor, nullptr);
    ASSERT_NE (window->getProcessor(), nullptr);
    EXPECT_NE (meter().integratedTarget, -99.0);
    ASSERT_NE (content().getEditor(), nullptr);
    EXPECT_TRUE (content().getNotificationArea().isVisible());
    EXPECT_EQ (content().getHeight(), editor().getHeight() + 30);

    // The device kept running and now feeds the new processor.
    ASSERT_TRUE (pumpUntil ([this] { return meter().getMeasuredSamples() > 48000; }));
    EXPECT_NEAR (meter().getMomentaryLoudness(), -20.0f, 0.2f);
}

TEST_F (StandaloneFilterWindowTest, TheAudioSettingsOpenOnceFromTheEditorsRequestAndTheKeyBringsThemToTheFront)
{
    openWindow();
    auto* holder = window->currentHolder();
    auto& settings = dynamic_cast<TessaroAudioProcessorEditor&> (editor()).getContent().getSettings();

    // What the Misc tab's button does.
    settings.openAudioSettings = true;
    ASSERT_TRUE (pumpUntil ([&] { return holder->audioSettingsWindow != nullptr; }));
    ASSERT_TRUE (pumpUntil (
        [&] { return ! meter().openAudioSettings && ! static_cast<bool> (settings.openAudioSettings.getValue()); }));
    EXPECT_FALSE (static_cast<bool> (meter().audioSettingsRequest.getValue()));

    auto* audioWindow = holder->audioSettingsWindow.get();
    EXPECT_EQ (audioWindow->getName(), "Audio Settings");
    EXPECT_EQ (audioWindow->getWidth(), 500);
    EXPECT_EQ (audioWindow->getHeight(), 450);

    // Closed, Ctrl+"," in the main window opens it again; a second press only brings it to the front.
    audioWindow->closeButtonPressed();
    ASSERT_EQ (holder->audioSettingsWindow, nullptr);
    pressKey (juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_NE (holder->audioSettingsWindow, nullptr);
    audioWindow = holder->audioSettingsWindow.get();
    pressKey (juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (holder->audioSettingsWindow.get(), audioWindow);

    int audioSettingsWindows = 0;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (dynamic_cast<FloatingToolWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)) != nullptr)
            ++audioSettingsWindows;

    EXPECT_EQ (audioSettingsWindows, 1);

    // Its mute switch is the holder's.
    auto* settingsComponent =
        dynamic_cast<StandalonePluginHolder::SettingsComponent*> (audioWindow->getContentComponent());
    ASSERT_NE (settingsComponent, nullptr);
    EXPECT_TRUE (settingsComponent->muteOutputButton.isVisible());
    settingsComponent->muteOutputButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! content().getNotificationArea().isVisible(); }));
    saveScreenshot (*audioWindow, "standalone-audio-settings");
}

namespace
{
/** True once the process handles SIGINT itself. */
bool catchesInterrupt (pid_t pid)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    const auto caught =
        status.fromFirstOccurrenceOf ("SigCgt:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return (caught.trim().getHexValue64() & (1 << (SIGINT - 1))) != 0;
}

/** Runs the built program in `home` with the arguments and asks it to quit as Ctrl+C in a
    terminal does, once it has started its message loop; returns its exit status. */
int runProgramUntilStarted (const juce::File& home, std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), ORVELON_STANDALONE_PROGRAM);

    const pid_t pid = ::fork();

    if (pid == 0)
    {
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        std::vector<char*> argv;

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        argv.push_back (nullptr);
        ::execv (argv[0], argv.data());
        ::_exit (127);
    }

    if (pid < 0)
        return -1;

    // From the start of its message loop the program turns Ctrl+C into a quit request, which it
    // carries out after its start-up, window included.
    const bool started = pumpUntil ([&] { return catchesInterrupt (pid); }, 60000);
    ::kill (pid, SIGINT);
    int status = 0;
    ::waitpid (pid, &status, 0);
    return started && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

TEST_F (StandaloneFilterWindowTest, TheProgramPlacesItsWindowFromTheCommandLineAndFromWhereItWasClosed)
{
    const auto storedPosition = [this]
    {
        ProgramSettingsFile settings (home.getHome().getChildFile (".config/Brevanto/Orvelon/Orvelon settings.xml"));
        return juce::Point<int> (settings.getValue ("standaloneWindowX").getIntValue(),
                                 settings.getValue ("standaloneWindowY").getIntValue());
    };

    ASSERT_EQ (runProgramUntilStarted (home.getHome(), { "-x", "30", "-y", "40" }), 0);
    EXPECT_EQ (storedPosition(), juce::Point<int> (30, 40));

    // Without options the window opens where it was closed (centred it would be elsewhere).
    ASSERT_EQ (runProgramUntilStarted (home.getHome(), {}), 0);
    EXPECT_EQ (storedPosition(), juce::Point<int> (30, 40));

    // -y alone replaces only the top edge.
    ASSERT_EQ (runProgramUntilStarted (home.getHome(), { "-y", "70" }), 0);
    EXPECT_EQ (storedPosition(), juce::Point<int> (30, 70));

    // A place beyond the screen comes back onto it.
    ASSERT_EQ (runProgramUntilStarted (home.getHome(), { "-x", "100000", "-y", "100000" }), 0);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The whole window, at least the editor's 1075 x 455 px, is on the screen.
    const juce::Rectangle<int> editorArea { storedPosition().x, storedPosition().y, 1075, 455 };
    EXPECT_TRUE (screen.contains (editorArea)) << editorArea.toString() << " on " << screen.toString();
}

namespace
{
template <typename ComponentType>
ComponentType* findChild (juce::Component& parent, std::function<bool (ComponentType&)> matches = nullptr)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child);
            found != nullptr && (matches == nullptr || matches (*found)))
            return found;

        if (auto* found = findChild<ComponentType> (*child, matches))
            return found;
    }

    return nullptr;
}

juce::FileChooserDialogBox* openFileChooser()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return box;

    return nullptr;
}

/** Types the file into the open chooser and presses its confirming button. */
void chooseFile (juce::FileChooserDialogBox& box, const juce::File& file, const juce::String& buttonText)
{
    auto* browser = findChild<juce::FileBrowserComponent> (box);
    ASSERT_NE (browser, nullptr);
    browser->setRoot (file.getParentDirectory());
    browser->setFileName (file.getFileName());
    auto* button =
        findChild<juce::TextButton> (box, [&] (juce::TextButton& b) { return b.getButtonText() == buttonText; });
    ASSERT_NE (button, nullptr);
    button->triggerClick();
}
} // namespace

TEST_F (StandaloneFilterWindowTest, CtrlSAndCtrlOSaveAndLoadTheStateThroughFileChoosers)
{
    // With zenity or kdialog installed the chooser is another program, out of the test's reach.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the file chooser is another program here";

    openWindow();
    OfflineTest::TemporaryFolder folder;
    const auto file = folder.file ("meter.state");

    meter().integratedTarget = -16.0;
    pressKey (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_TRUE (pumpUntil ([] { return openFileChooser() != nullptr; }));
    EXPECT_EQ (openFileChooser()->getName(), "Save current state");
    chooseFile (*openFileChooser(), file, "Save");
    ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile() && openFileChooser() == nullptr; }));

    meter().integratedTarget = -31.0;
    pressKey (juce::KeyPress ('o', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_TRUE (pumpUntil ([] { return openFileChooser() != nullptr; }));
    EXPECT_EQ (openFileChooser()->getName(), "Load a saved state");
    chooseFile (*openFileChooser(), file, "Open");
    ASSERT_TRUE (pumpUntil ([&] { return meter().integratedTarget == -16.0; }));
}

TEST_F (StandaloneFilterWindowTest, TheProgramShowsNoSyncGroupBoxButKeepsItsSetting)
{
    openWindow();
    auto& container = dynamic_cast<TessaroAudioProcessorEditor&> (editor()).getContent();
    auto& section = container.getAdjustmentComponent();

    // The program has no sync groups: the box stays hidden whatever the setting says, and undo
    // and redo sit in the bottom strip where the box would be.
    for (const bool shown : { true, false, true })
    {
        SCOPED_TRACE (shown);
        meter().showSyncInMainWindow = shown;
        ASSERT_TRUE (pumpUntil (
            [&] { return static_cast<bool> (container.getSettings().showSyncInMainWindow.getValue()) == shown; }));
        ASSERT_TRUE (MessageLoop::flush());
        EXPECT_FALSE (section.syncGroupBox.isVisible());
        EXPECT_GT (section.undoButton.getY(), section.syncGroupBox.getY() - section.undoButton.getHeight());
        EXPECT_EQ (meter().createStateXml ({}, true).getStringAttribute ("showSyncInMainWindow"), shown ? "1" : "0");
    }
}

namespace
{
/** The name the open chooser's name field holds. */
juce::String typedName (juce::FileChooserDialogBox& box)
{
    auto* browser = findChild<juce::FileBrowserComponent> (box);
    return browser != nullptr ? browser->getSelectedFile (0).getFileName() : juce::String();
}

/** The names the open chooser lists, once it has read its folder. */
juce::StringArray listedNames (juce::FileChooserDialogBox& box)
{
    juce::StringArray names;
    auto* list = findChild<juce::FileListComponent> (box);

    if (list == nullptr || ! pumpUntil ([list] { return ! list->directoryContentsList.isStillLoading(); }))
        return names;

    for (int i = 0; i < list->directoryContentsList.getNumFiles(); ++i)
        names.add (list->directoryContentsList.getFile (i).getFileName());

    return names;
}
} // namespace

TEST_F (StandaloneFilterWindowTest, SaveChoosersProposeAFileNameAndCompleteANameTypedWithoutExtension)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the file chooser is another program here";

    openWindow();
    OfflineTest::TemporaryFolder folder;

    // The state: proposed as a state file in the documents folder, not as the folder's name.
    pressKey (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_TRUE (pumpUntil ([] { return openFileChooser() != nullptr; }));
    EXPECT_EQ (typedName (*openFileChooser()), "Orvelon.orvelonstate");
    chooseFile (*openFileChooser(), folder.file ("meter"), "Save");
    ASSERT_TRUE (pumpUntil ([&] { return folder.file ("meter.orvelonstate").existsAsFile(); }));
    ASSERT_TRUE (pumpUntil ([] { return openFileChooser() == nullptr; }));
    EXPECT_FALSE (folder.file ("meter").exists());

    // The report: the existing reports of the last report's folder are listed, a name without
    // extension gets ".csv".
    const auto reports = folder.file ("reports");
    ASSERT_TRUE (reports.createDirectory());
    ASSERT_TRUE (reports.getChildFile ("earlier report.csv").replaceWithText ("earlier"));
    ASSERT_TRUE (reports.getChildFile ("notes.txt").replaceWithText ("notes"));
    meter().settingsFile.setValue ("lastReportLocation", reports.getFullPathName());

    auto& container = dynamic_cast<TessaroAudioProcessorEditor&> (editor()).getContent();
    auto* reportButton =
        findChild<juce::TextButton> (container, [] (juce::TextButton& b) { return b.getButtonText() == "report"; });
    ASSERT_NE (reportButton, nullptr);
    reportButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return openFileChooser() != nullptr; }));
    EXPECT_EQ (openFileChooser()->getName(), "Save measurement report");
    EXPECT_EQ (typedName (*openFileChooser()), "Loudness report.csv");
    EXPECT_EQ (listedNames (*openFileChooser()), juce::StringArray ("earlier report.csv"));

    chooseFile (*openFileChooser(), reports.getChildFile ("mix"), "Save");
    ASSERT_TRUE (pumpUntil ([&] { return reports.getChildFile ("mix.csv").getSize() > 0; }));
    EXPECT_FALSE (reports.getChildFile ("mix").exists());
}
