#pragma once

#include "editor/GuiContainer.h"
#include "editor/TessaroLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class TessaroAudioProcessor;

/** The plug-in's window content: a thin shell around the GuiContainer that scales it by the
    interface size, resizes from its bottom-right corner and keeps its size in step with the
    processor's editorWidth, editorHeight and interfaceSizeInPercent, so the size survives closing
    and reopening, travels with the host state and presets, and follows other instances.

    The content is laid out in content pixels (editorWidth x editorHeight) and carries a scale
    transform; the window measures floor (size x scale). [message thread]
*/
class TessaroAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TessaroAudioProcessorEditor (TessaroAudioProcessor& processor);
    ~TessaroAudioProcessorEditor() override;

    /** Nothing: the content covers the whole window and paints the background. */
    void paint (juce::Graphics& g) override;

    /** Stores the window's size in content pixels in the processor, gives the content that size
        and places the resize corner. The next tick rounds the window to whole content pixels. */
    void resized() override;

    /** 20 Hz: applies a size or interface size that changed in the processor (a loaded state or
        preset, another instance, the settings) and tells the host. */
    void timerCallback() override;

    GuiContainer& getContent() noexcept { return guiContainer; }
    juce::ResizableCornerComponent& getResizableCorner() noexcept { return resizableCorner; }
    juce::ComponentBoundsConstrainer& getConstrainer() noexcept { return constrainer; }

private:
    /** The processor's size fields as every editor must read them (decision against a zero or
        NaN interface size: see InterfaceSize). */
    float currentInterfaceSize() const noexcept;
    void applyWindowSize();

    TessaroAudioProcessor& processor;
    /** One look-and-feel for every editor of the process, alive while any editor is. */
    juce::SharedResourcePointer<TessaroLookAndFeel> lookAndFeel;
    GuiContainer guiContainer;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableCornerComponent resizableCorner;

    int shownEditorWidth = 0;
    int shownEditorHeight = 0;
    float shownInterfaceSizeInPercent = 100.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroAudioProcessorEditor)
};
