#pragma once

#include "editor/GuiContainer.h"
#include "editor/SettingsLookAndFeel.h"
#include "editor/SettingsValueLinks.h"
#include "editor/SettingsValues.h"
#include "editor/TooltipWithComponents.h"
#include "processor/TessaroAudioProcessor.h"
#include "tests/editor/SyntheticMouse.h"
#include "tests/editor/Vst2EditorHost.h"
#include "tests/editor/XvfbDisplay.h"
#include "tests/processor/PresetTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/support/ComponentImages.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** What the settings tabs are built from, outside an editor: a processor, a bundle linked to its
    settings (as the editor links its own) and the help machinery. */
namespace SettingsTabTest
{
/** A click in the middle of the component, through its own mouse handlers. */
inline void click (juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    c.mouseDown (SyntheticMouse::event (c, centre, centre));
    c.mouseUp (SyntheticMouse::event (c, centre, centre));
}

/** Delivers the Values' asynchronous change messages posted so far, and those they post. */
inline void deliver()
{
    MessageLoop::flush (2);
}

/** A bundle holding the processor's current settings. The links write nothing by themselves. */
struct LinkedSettings
{
    LinkedSettings() : processor (ProcessorTest::makeProcessor (ProcessorTest::twoChannels))
    {
        links = std::make_unique<SettingsValueLinks> (*processor, values);
        links->copyAllFromProcessor();
        deliver();
    }

    std::unique_ptr<TessaroAudioProcessor> processor;
    SettingsValues values;
    std::unique_ptr<SettingsValueLinks> links;
    juce::Component helpParent;
    TooltipWithComponents tooltip { &helpParent };
    juce::OwnedArray<juce::Label> helpLabels;
};

/** A real editor content for a processor (settings in a home folder of its own), whose bundle a
    tab under test edits; the test ticks the editor itself. */
class EditorBeside
{
public:
    explicit EditorBeside (const ProcessorTest::Build& build = ProcessorTest::twoChannels)
        : processor (ProcessorTest::makeProcessor (build))
    {
        processor->prepareToPlay (48000.0, 512);
        processor->timerCallback();
        content = std::make_unique<GuiContainer> (*processor);
        content->stopTimer();
        content->setSize (1075, 455);
        content->timerCallback();
        deliver();
    }

    ~EditorBeside()
    {
        content.reset();
        processor.reset();
    }

    /** One timer tick of the processor and of the editor, then the Values' messages. */
    void tick()
    {
        processor->timerCallback();
        content->timerCallback();
        deliver();
    }

    /** The state the host would store now. */
    std::unique_ptr<juce::XmlElement> hostState()
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    }

    /** Loads a changed copy of the current state, as a host does. */
    void loadHostState (const std::function<void (juce::XmlElement&)>& change)
    {
        auto state = processor->createStateXml ({}, true);
        change (state);
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (state, chunk);
        processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    }

    /** Selects another preset and then this one, so that it is loaded now. */
    void loadPreset (int index)
    {
        processor->setCurrentPresetIndex (index == 0 ? 1 : 0);
        tick();
        processor->setCurrentPresetIndex (index);
        tick();
        tick();
    }

    SettingsValues& values() { return content->getSettings(); }

    PresetTest::ScopedTemporaryHome home;
    std::unique_ptr<TessaroAudioProcessor> processor;
    std::unique_ptr<GuiContainer> content;
    juce::OwnedArray<juce::Label> helpLabels;
};

/** The tab as the settings panel shows it (its look-and-feel, over the panel's grey), saved as a
    PNG under the screenshot folder for a person to look at. */
inline juce::Image paintAndSave (juce::Component& tab, const juce::String& fileName)
{
    SettingsLookAndFeel lookAndFeel;
    tab.setLookAndFeel (&lookAndFeel);
    juce::Image image (juce::Image::ARGB, tab.getWidth(), tab.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (127, 127, 127));
        tab.paintEntireComponent (g, false);
    }
    tab.setLookAndFeel (nullptr);
    Vst2EditorHost::writePng (image, Vst2EditorHost::screenshotFile (fileName));
    return image;
}

/** Where a control should lie, in the tab's coordinates. */
struct ExpectedBounds
{
    const char* name;
    juce::Component& control;
    juce::Rectangle<int> bounds;
};

/** Compares each control's bounds, taken into the tab's coordinates, with the expected ones. */
inline void expectLaidOut (juce::Component& tab, std::initializer_list<ExpectedBounds> expected)
{
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        EXPECT_EQ (tab.getLocalArea (e.control.getParentComponent(), e.control.getBounds()), e.bounds);
    }
}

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

/** A mouse-up in the middle of the component, after a press there (a click) or 8 px to the
    left (a drag). */
inline juce::MouseEvent mouseUpEvent (juce::Component& c, bool moved)
{
    const auto position = c.getLocalBounds().getCentre().toFloat();
    return SyntheticMouse::event (c, position, moved ? position.translated (-8.0f, 0.0f) : position);
}

/** Opens the test display before anything makes JUCE connect to X. The help tooltip creates
    JUCE's desktop, which connects once and for good: created with no display up, it leaves every
    later test of the process that opens a real window without a screen. */
inline void openDisplayBeforeJuceConnects()
{
    XvfbDisplay::shared();
}

/** A tab built in a test from the bundle of a real editor content, with the help machinery the
    tab registers its help texts with. */
class EditorTabFixture : public ::testing::Test
{
protected:
    explicit EditorTabFixture (const ProcessorTest::Build& build) : editor ((openDisplayBeforeJuceConnects(), build)) {}

    SettingsValues& settings() { return editor.values(); }

    EditorBeside editor;
    std::unique_ptr<TessaroAudioProcessor>& processor = editor.processor;
    std::unique_ptr<GuiContainer>& content = editor.content;
    juce::OwnedArray<juce::Label>& helpLabels = editor.helpLabels;
    TooltipWithComponents tooltip { nullptr };
};

/** Each control of a tab with the name a test reports it by. */
struct NamedControl
{
    const char* name;
    juce::Component* control;
};

/** The names of the controls that are disabled. */
inline juce::StringArray disabledControls (const std::vector<NamedControl>& controls)
{
    juce::StringArray names;

    for (const auto& c : controls)
        if (! c.control->isEnabled())
            names.add (c.name);

    return names;
}
} // namespace SettingsTabTest
