/*
 * Keeps the window, its scaled content and the processor's three size fields in step. Dragging the
 * corner runs resized(), which writes the new content size into the processor; the next
 * timerCallback() finds those fields different from the shown copies, applies them through
 * applyWindowSize() and informs the host. A size changed elsewhere enters at the same tick, so
 * both routes end in the same code.
 */
#include "editor/TessaroAudioProcessorEditor.h"

#include "editor/EditorSizing.h"
#include "processor/InterfaceSize.h"
#include "processor/TessaroAudioProcessor.h"

TessaroAudioProcessorEditor::TessaroAudioProcessorEditor (TessaroAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), guiContainer (p), resizableCorner (this, &constrainer)
{
    shownEditorWidth = processor.editorWidth;
    shownEditorHeight = processor.editorHeight;
    shownInterfaceSizeInPercent = currentInterfaceSize();

    setOpaque (true);

    // The shared look-and-feel becomes the process's default, with light text-editor highlights.
    juce::LookAndFeel& shared = *lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&shared);
    shared.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffd3d3d3));
    shared.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffd3d3d3));
    shared.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    sendLookAndFeelChange();

    addAndMakeVisible (guiContainer);
    constrainer.setMinimumSize (EditorSizing::minimumWindowWidth, EditorSizing::minimumWindowHeight);
    addAndMakeVisible (resizableCorner);

    if (shownInterfaceSizeInPercent != InterfaceSize::defaultPercent)
        guiContainer.setTransform (EditorSizing::contentTransform (shownInterfaceSizeInPercent));

    applyWindowSize();
    startTimerHz (20);
}

TessaroAudioProcessorEditor::~TessaroAudioProcessorEditor()
{
    stopTimer();

    // The last editor takes the shared look-and-feel with it: nothing may keep it as default.
    if (lookAndFeel.getReferenceCount() == 1)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void TessaroAudioProcessorEditor::paint (juce::Graphics&)
{
}

float TessaroAudioProcessorEditor::currentInterfaceSize() const noexcept
{
    return InterfaceSize::sanitisePercent (processor.interfaceSizeInPercent);
}

void TessaroAudioProcessorEditor::applyWindowSize()
{
    // The window size is worked out before setSize(), whose resized() callback overwrites the two
    // fields read here. At scale 1.5, a content width of 601 gives floor (901.5) = 901.
    const auto window = EditorSizing::windowSizeFor (processor.editorWidth, processor.editorHeight, currentInterfaceSize());
    setSize (window.x, window.y);
}

void TessaroAudioProcessorEditor::resized()
{
    const float percent = currentInterfaceSize();
    const auto content = EditorSizing::contentSizeFor (getWidth(), getHeight(), percent);
    processor.editorWidth = content.x;
    processor.editorHeight = content.y;

    // These bounds are in content pixels; the transform enlarges them to fill the window.
    guiContainer.setBounds (0, 0, content.x, content.y);

    const int corner = EditorSizing::cornerWindowSide (percent);
    // The corner is a child of the editor, outside the content's transform, so it is placed in
    // window pixels.
    resizableCorner.setBounds (getWidth() - corner, getHeight() - corner, corner, corner);
}

void TessaroAudioProcessorEditor::timerCallback()
{
    const float percent = currentInterfaceSize();

    // Exact float comparison relies on the sanitised percent: NaN would never compare equal and
    // every tick would resize.
    if (processor.editorWidth == shownEditorWidth && processor.editorHeight == shownEditorHeight
        && percent == shownInterfaceSizeInPercent)
        return;

    if (percent != shownInterfaceSizeInPercent)
        guiContainer.setTransform (EditorSizing::contentTransform (percent));

    // Copied before applyWindowSize(), so if resized() stores a rounded size, the next tick sees
    // the difference.
    shownEditorWidth = processor.editorWidth;
    shownEditorHeight = processor.editorHeight;
    shownInterfaceSizeInPercent = percent;

    applyWindowSize();
    processor.refreshHostDisplay();
}
