/*
 * Attaches help text to the controls of the View tab through one local helper, built from the
 * tooltip and the array of help labels. Two small functions compose the texts that differ only in
 * a word or two, and a shared suffix states the true peak requirement. Captioned rows go through a
 * lambda that registers both of their parts. The calls follow the tab from top to bottom; icons
 * and group frames get no text.
 */
#include "editor/GuiContainerHelpTexts.h"
#include "settings/TabControls.h"
#include "settings/ViewTab.h"

namespace Settings
{
namespace
{
// Starts with two line breaks so that it forms a paragraph of its own after any text. It is a
// plain pointer, so it can only be joined with + when the other side is already a juce::String.
const char* const needsTruePeak = "\n\nNeeds the true peak calculation to be enabled (in the Misc settings).";

// The first word opens the sentence and is passed capitalised, while the measurement appears twice
// in mid-sentence and is passed in lower case. "Upper" with "integrated" gives "Upper tolerance
// for the integrated loudness." and later "the integrated loudness target".
juce::String zoneTolerance (const char* upperOrLower, const char* measurement)
{
    // Converting the first piece makes every following + a juce::String operation; two character
    // pointers cannot be added.
    return juce::String (upperOrLower) + " tolerance for the " + measurement
           + " loudness.\n\nWith the upper and the lower tolerance a target\ninterval can be specified to visually "
             "highlight\nthe area around the "
           + measurement + " loudness target.\nParticularly useful in live applications.";
}

// The true peak paragraph is already included, so callers pass the result on without adding
// needsTruePeak. "High" gives "High peak to loudness ratio threshold." as the first line.
juce::String plrThreshold (const char* which)
{
    return juce::String (which)
           + " peak to loudness ratio threshold.\n\nWith the three threshold values for the peak to loudness\nratio, "
             "different colour areas can be defined to provide visual\nfeedback on the PLR bar, dependent on the "
             "value of the PLR."
           + needsTruePeak;
}
} // namespace

// A control added to the tab gets no text here until it is listed. Adjacent literals join without
// a separator, so the space or \n at the end of each piece has to stay when a text is rewrapped.
void ViewTab::registerHelpTexts (TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels)
{
    TabControls::HelpTexts help (tooltip, helpLabels);
    // The caption and the value of a row are separate components, so both are registered with the
    // same text and the help covers either one. The lambda holds the local helper by reference and
    // must not outlive this function.
    const auto addRow = [&] (LabelledTextSlider& row, const juce::String& text) {
        help.add ({ &row.label, &row.value }, text);
    };

    // This text names the 'Interface size' row and its place at the end of the tab, so it has to
    // follow if that row is renamed or moved.
    help.add ({ &barSizeSlider },
              "Loudness bars size\n\nSets the size of the loudness bars as well\nas the size of the text "
              "below them.\n\nThe size of the entire interface can be\nchanged with the 'Interface "
              "size' at the\nend of this settings section.");
    help.add (
        { &loudnessRangeSlider },
        "Loudness range\n\nSpecifies the visible loudness range for the loudness bars\nas well as for the loudness "
        "history graph.\n\nCan also be changed by click and drag on the loudness\ncaption between the history graph "
        "and the bars.");
    help.add (
        { &adjustmentSectionSlider },
        "Adjustment section size\n\nSets the size of the loudness adjustment\nsection on the right side. If pulled "
        "all\nthe way to the right, the adjustment section\nwill be entirely hidden.");
    // Buttons captioned "I", "LRA", "S", "M" and "PSR" exist in both the history group and the
    // bars group, so each text says which display it switches.
    help.add ({ &historyIntegrated }, "Shows or hides the integrated loudness in the history graph.");
    help.add ({ &historyLoudnessRange }, "Shows or hides the loudness range in the history graph.");
    help.add ({ &historyShortTerm }, "Shows or hides the short-term loudness in the history graph.");
    help.add ({ &historyMomentary }, "Shows or hides the momentary loudness in the history graph.");
    // The literal is wrapped in juce::String because needsTruePeak is a character pointer too, and
    // the two could not be added directly. The same wrapping recurs below wherever the suffix
    // follows a literal.
    help.add ({ &historyPsr },
              juce::String ("Shows or hides the peak to short-term ratio in the history graph.") + needsTruePeak);
    help.add (
        { &historyTruePeak },
        juce::String ("Shows or hides vertical lines in the history graph to indicate where true peak overs occur.")
            + needsTruePeak);
    help.add ({ &timeCaptionBox }, "Time caption\n\nSpecifies how the time will be displayed in the history graphs.");
    help.add ({ &timeRangeBox },
              "Time range\n\nSets the visible time range of the history graph.\n\nCan also be changed "
              "by placing the mouse over the\nhistory graph and click and drag vertically with\nthe "
              "mouse or by using the mouse wheel.");
    // Unlike the history buttons, these also switch the number below the bar, and the text says
    // so.
    help.add ({ &barIntegrated }, "Shows or hides the integrated loudness bar\nand the numeric display below.");
    help.add ({ &barLoudnessRange }, "Shows or hides the loudness range bar\nand the numeric display below.");
    help.add ({ &barShortTerm }, "Shows or hides the short-term loudness bar\nand the numeric display below.");
    help.add ({ &barMomentary }, "Shows or hides the momentary loudness bar\nand the numeric display below.");
    help.add ({ &barPsr },
              juce::String ("Shows or hides the peak to short-term ratio bar and the numeric display below.")
                  + needsTruePeak);
    help.add ({ &barPlr }, juce::String ("Shows or hides the peak to loudness ratio bar and the numeric display below.")
                               + needsTruePeak);
    help.add ({ &truePeakButton }, juce::String ("Displays the True Peak value.") + needsTruePeak);
    addRow (truePeakTolerance,
            "Maximum true peak tolerance.\n\nSets the threshold at which the colour of the true peak value\nwill "
            "change. The maximum true peak tolerance is given in most\nloudness specifications.\n\nIf 'auto' is "
            "selected, the tolerance is set to the value where\nan exeeding true peak could actually lead to "
            "clipping in the\ncontinuous time signal. This is dependent on the sample rate\nand the oversampling "
            "factor used for the true peak calculation.\nThe auto tolerance is equal to the negative maximum true "
            "peak\ndeviation given in the true peak area in the Misc settings.");
    // The two maximum loudness values carry no true peak note, since loudness is measured without
    // it. The minimum PSR below does, because its ratio is built on the peak.
    help.add ({ &maximumShortTermButton },
              "Shows the maximum short-term loudness\nat the top of the short-term loudness bar.\n\nThis value is "
              "important for short measurement\nperiods (<2min) according to EBU R 128 s1.");
    help.add ({ &maximumMomentaryButton },
              "Shows the maximum momentary loudness\nat the top of the momentary loudness bar.");
    help.add ({ &minimumPsrButton },
              juce::String ("Minimum PSR.\n\nShows the minimum peak to short-term ratio\nat the top "
                            "of the peak to short-term bar.")
                  + needsTruePeak);
    help.add (
        { &psrAndPlrFirstButton },
        juce::String ("Switch bar positions: PSR and PLR first.\n\nIf enabled, the PSR and PLR bars are displayed "
                      "left to the loudness bars.\nOtherwise, they are displayed on the right of the loudness bars.")
            + needsTruePeak);
    // The four tolerance rows share one wording, so a change in zoneTolerance reaches both the
    // integrated and the short-term group.
    addRow (integratedUpperTolerance, zoneTolerance ("Upper", "integrated"));
    addRow (integratedTarget, "Integrated loudness target.\n\nSets the integrated loudness target.\n\nCan also be set "
                              "on the top right above the adjustment gain slider.");
    addRow (integratedLowerTolerance, zoneTolerance ("Lower", "integrated"));
    addRow (shortTermUpperTolerance, zoneTolerance ("Upper", "short-term"));
    addRow (shortTermTarget, "Short-term loudness target.\n\nSets the short-term loudness target.");
    addRow (shortTermLowerTolerance, zoneTolerance ("Lower", "short-term"));
    // With 0 LU placed at -23 LUFS, for example, a loudness of -20 LUFS reads as 3 LU. With 0 LU
    // at 0 LUFS both scales show the same numbers, which is why 0 selects the absolute one.
    addRow (relativeScale, "Relative scale.\n\nTo use the absolute LUFS scale set this to 0 LUFS.\n\nTo use a relative "
                           "LU scale instead, specify where\n0 LU should be on the LUFS loudness scale.");
    // The true peak sentence is written out here and in the next text because another paragraph
    // follows it. A change to the wording of needsTruePeak has to be repeated in both.
    help.add (
        { &zeroPositionSlider },
        "Zero position for PSR and PLR.\n\nThe vertical position for a PSR or PLR value of zero.\nNeeds the true "
        "peak calculation to be enabled (in the Misc settings).\n\nCan also be changed by click and drag vertically "
        "on the\n'PSR and PLR caption' next to the PSR and PLR bars.");
    help.add (
        { &psrPlrScaleSlider },
        "Range of the PSR and PLR.\n\nTo zoom in or out on the PSR and PLR scale.\nNeeds the true peak calculation "
        "to be enabled (in the Misc settings).\n\nCan also be changed by click and drag horizontally on the\n'PSR "
        "and PLR caption' next to the PSR and PLR bars.");
    addRow (psrReference, juce::String ("PSR reference.\n\nTo visually indicate a reference PSR. It is drawn\nas a "
                                        "horizontal line in the history graph.")
                              + needsTruePeak);
    addRow (plrHigh, plrThreshold ("High"));
    addRow (plrMiddle, plrThreshold ("Middle"));
    addRow (plrLow, plrThreshold ("Low"));
    addRow (interfaceSize, "Interface size.\n\nTo change the size of the entire interface.\nThis is a global setting "
                           "that stays the same for\nall presets and all plugin instances. Its purpose\nis to set a "
                           "size that is confortable to work with\non your screen.");
    // The product name is taken from the shared constant, so this text follows when the name
    // changes there.
    help.add ({ &lockButton },
              juce::String ("Preset load protection.\n\nIf engaged, all parameters in this view section "
                            "as\nwell as the size of the ")
                  + GuiContainerHelpTexts::productName + " won't be\nchanged when a preset is loaded.");
}
} // namespace Settings
