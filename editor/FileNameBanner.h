#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The orange strip that names the file being analysed offline. [message thread] */
class FileNameBanner : public juce::Component
{
public:
    FileNameBanner() = default;
    ~FileNameBanner() override;

    /** Shows "File: " + name from the next paint (no repaint of its own). */
    void setFileName (const juce::String& name);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

    static constexpr juce::uint32 backgroundColour = 0xffffc800;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileNameBanner)
};
