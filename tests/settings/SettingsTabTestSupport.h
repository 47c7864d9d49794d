#pragma once

#include "editor/GuiContainer.h"
#include "editor/TooltipWithComponents.h"
#include "processor/SyncGroupTable.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

/** What the settings-tab tests share: a processor with the editor's content (its timer stopped,
    the tests tick it), whose SettingsValues are linked to the processor as in the editor. */
namespace SettingsTabTest
{
/** Runs the message loop until `condition` holds or 5 s have passed; returns the condition. */
inline bool waitFor (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** A mouse-up at the centre of the component, after a press there (a click) or elsewhere (a drag). */
inline juce::MouseEvent mouseUpEvent (juce::Component& c, bool moved)
{
    const auto position = c.getLocalBounds().getCentre().toFloat();
    const auto downPosition = moved ? position.translated (-8.0f, 0.0f) : position;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), downPosition,
                             juce::Time::getCurrentTime(), 1, moved);
}

class EditorFixture : public ::testing::Test
{
protected:
    void open (const ProcessorTest::Build& build)
    {
        processor = ProcessorTest::makeProcessor (build);
        processor->prepareToPlay (48000.0, 512);
        processor->timerCallback();
        content = std::make_unique<GuiContainer> (*processor);
        content->stopTimer();
        content->setSize (1075, 455);
    }

    void TearDown() override
    {
        content.reset();
        processor.reset();
        SyncGroupTable::getInstance().presetsChanged = false;
    }

    SettingsValues& settings() { return content->getSettings(); }

    std::unique_ptr<TessaroAudioProcessor> processor;
    std::unique_ptr<GuiContainer> content;
    TooltipWithComponents tooltip { nullptr };
    juce::OwnedArray<juce::Label> helpLabels;
};

/** Saves the image beside the test binary, for a look at the whole tab. */
inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile ("screenshots")
                          .getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace SettingsTabTest
