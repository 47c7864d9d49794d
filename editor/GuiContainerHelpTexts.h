#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The help texts the editor content registers for its own children, one row per label, in the
    order the labels are created. */
namespace GuiContainerHelpTexts
{
/** The child a help text belongs to. */
enum class Target
{
    helpButton,
    listButton,
    fileButton,
    reportButton,
    adjustToButton,
    adjustmentTypeSwitcher,
    adjustmentTargetSlider,
    powerButton,
    gainSlider,
    undoButton,
    redoButton,
    syncGroupBox,
    resetButton,
    pauseButton,
    loudnessCaption,
    psrPlrCaption,
    plrBar,
    plrNumeric,
    psrBar,
    psrNumeric,
    multiChannelLoudnessBar,
    momentaryNumeric,
    shortTermBar,
    shortTermNumeric,
    loudnessRangeBar,
    loudnessRangeNumeric,
    integratedBar,
    integratedNumeric,
    truePeakCaptionLabel,
    truePeakValueLabel,
    maximumShortTermNumeric,
    maximumMomentaryNumeric,
    minimumPsrNumeric,
    historyGroup
};

struct Row
{
    Target target;
    juce::String text;
};

/** The product name the texts insert. */
inline constexpr const char* productName = "Orvelon";

/** All 34 rows. The first four are registered while the help button and the bottom buttons are
    set up, the others after the adjustment section and the displays exist. */
const std::vector<Row>& rows();

/** The text of one target's row; empty for none. */
juce::String textFor (Target target);
} // namespace GuiContainerHelpTexts
