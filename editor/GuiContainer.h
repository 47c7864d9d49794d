#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TessaroAudioProcessor;

/** The whole visible content of the editor, laid out in content pixels. */
class GuiContainer : public juce::Component
{
public:
    explicit GuiContainer (TessaroAudioProcessor& processor);
    ~GuiContainer() override;

    /** Fills the content with the background colour setting. */
    void paint (juce::Graphics& g) override;

    TessaroAudioProcessor& getProcessor() noexcept { return processor; }

private:
    TessaroAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuiContainer)
};
