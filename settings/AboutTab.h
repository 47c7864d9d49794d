#pragma once

#include "editor/SettingsValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TooltipWithComponents;

namespace Settings
{
/** The "About" tab: the product's name and version, its maker (a link to the maker's web site
    when the build names one) and a button asking for the notice on other companies' trademarks,
    which the editor shows in its message dialog. Built 354 x 181. [message thread] */
class AboutTab : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int builtWidth = 354;
    static constexpr int builtHeight = 181;
    static constexpr const char* tabName = "About";

    /** The maker's web address this build was configured with (ORVELON_MAKER_URL); empty by
        default, and then the maker is named without a link. */
    static juce::String configuredMakerAddress();

    AboutTab (SettingsValues& values, TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels,
              const juce::String& makerAddress = configuredMakerAddress());
    ~AboutTab() override;

    void resized() override;
    /** "Copyright notice..." raises the request showTrademarkNotice. */
    void buttonClicked (juce::Button* button) override;

    juce::Label versionLabel;
    juce::HyperlinkButton makerLink;
    /** Stands in for the link when no address is configured. */
    juce::Label makerName;
    juce::TextButton noticeButton { "Copyright notice..." };

private:
    juce::Value showTrademarkNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutTab)
};
} // namespace Settings
