#include "standalone/StandaloneFilterWindow.h"
#include "editor/TessaroAudioProcessorEditor.h"
#include "editor/XvfbDisplay.h"
#include "offline/OfflineTestSupport.h"
#include "processor/PresetTestSupport.h"
#include "processor/ProgramSettingsFile.h"
#include "standalone/TestAudioDevice.h"

#include <gtest/gtest.h>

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

    void TearDown() override { window.reset(); }

    void openWindow()
    {
        window = std::make_unique<StandaloneFilterWindow> ("Orvelon", juce::Colours::lightgrey, nullptr,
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

    /** A PNG of a whole window, for a person to look at. */
    static void saveScreenshot (juce::Component& shown, const juce::String& name)
    {
        const auto image = shown.createComponentSnapshot (shown.getLocalBounds());
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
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

    ASSERT_TRUE (pumpUntil ([this] { return meter().getMeasuredSamples() > 96000; }));
    pumpUntil ([] { return false; }, 300); // lets the meters follow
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

    // A second request, by key this time, only brings the same window to the front.
    pressKey (juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0));
    pumpUntil ([] { return false; }, 200);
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
