/*
 * Builds a fixed table that pairs each Target with its help text, and looks texts up in it. Shared
 * wording is kept in string constants that are initialised when the program loads. The first call
 * of rows() runs makeRows(), which combines those constants with literals and the product name,
 * and keeps the result for the rest of the run. textFor() goes through rows() too, so both entry
 * points read the same table. The first call must come after the constants here have been
 * initialised, so not from the initialiser of a global in another source file.
 */
#include "editor/GuiContainerHelpTexts.h"

namespace GuiContainerHelpTexts
{
namespace
{
    // A juce::String rather than the plain C string, because makeRows() joins it to literals with
    // +. Literal plus juce::String gives a juce::String, whereas literal plus const char* would
    // add two pointers and not compile. The texts are wrapped by hand, so a longer name also
    // lengthens the lines it is inserted into, and their \n may have to move.
    const juce::String name (productName);
    // Starts with two line breaks so that it forms a paragraph of its own. The texts it is
    // appended to must therefore not end in a line break, or the gap grows. makeRows() adds it to
    // the number's row and leaves it off the matching bar's row.
    const juce::String resetSuffix ("\n\nClick to reset the measurement.");
    // Must stay above shortTermText and integratedText: constants in one source file are
    // initialised from top to bottom, and those two copy its characters while they are being
    // initialised.
    const juce::String coloursSuffix ("\n\nUp to four different colours indicate different\nloudness intervals.");

    // Held once because the bar and the number of this ratio show the same explanation. An example
    // of the formula in the text: a true peak of -1 dBTP and an integrated loudness of -14 LUFS
    // give a PLR of -1 - (-14) = 13.
    const juce::String plrText ("Peak to loudness ratio (PLR)\n\nPLR = true peak - integrated loudness.\n\n"
                                "Indicates if transients are well preserved in the measured material.\n"
                                "A small PLR is a sign that the material might have been\n"
                                "optimized for maximum loudness compared to it's peak value,\n"
                                "which shouldn't be a criterium in modern production anymore.");

    // The path through the settings at the end is plain text, not built from the labels of those
    // controls. Renaming or moving the option means editing it here as well. With a peak of -3 and
    // a short-term loudness of -15, the formula gives -3 - (-15) = 12.
    const juce::String psrText (
        "Peak to short-term ratio (PSR)\n\nPSR = peak - short-term loudness.\n\n"
        "The PSR measures the dynamics of the last 3 seconds.\n"
        "A high PSR is an indication for clarity and well preserved tranients.\n"
        "A small PSR for a section where drums or other transient rich\n"
        "instruments are playing indicates strong limiting and/or compression.\n\n"
        "The short-term loudness is exactly defined, but it's not clearly\n"
        "defined (yet) what kind of peak to use for the calculation of the\n"
        "PSR. That's why there are different options available in\n"
        "'Settings and Presets' -> Misc -> 'PSR measurement' to choose from.");

    // Has no paragraph about colours, unlike the short-term and integrated texts. The row of the
    // multi-channel bar uses it unchanged, and the row of the number adds only the reset hint.
    const juce::String momentaryText ("Momentary loudness\n\nThe loudness of the past 400 milliseconds.\n\n"
                                      "The smaller bars display the momentary loudness for\neach input channel.\n"
                                      "The bar spreading over all input bars is the momentary\n"
                                      "loudness of all input channels combined. The number at\n"
                                      "the bottom displays the over all loudness.");

    // The colour paragraph is joined on here, before makeRows() adds anything, so the number's row
    // reads explanation, colours, reset hint in that order, while the bar's row stops after the
    // colours.
    const juce::String shortTermText = juce::String ("Short-term loudness\n\nThe loudness of the past 3 seconds.")
                                       + coloursSuffix;

    // The 60 seconds and the blinking are spelled out in the literal and not taken from a
    // constant, so a change to how the number behaves has to be carried over by hand.
    const juce::String loudnessRangeText ("Loudness range\n\nA big loudness range indicates that there is a big\n"
                                          "difference between the loudest and the most quiet\n"
                                          "sections in the measured material. Measured since the\nlast reset.\n\n"
                                          "For the first 60 seconds, the LRA number is blinking\n"
                                          "to visualise that the loudness range is not considered\n"
                                          "stable yet - according to EBU Tech 3342 v3.0.");

    // Built like shortTermText and bound to the same order of initialisation: coloursSuffix has to
    // exist first.
    const juce::String integratedText
        = juce::String ("Integrated loudness\n\nThe actual loudness. Measured since the last reset.\n"
                        "Once the measurement is finished, this value will\nalso be referred to as 'program loudness'.")
          + coloursSuffix;

    // Used unchanged for both the caption and the value, so neither row carries the reset hint.
    // The text names no exact threshold for turning red, only that it lies below 0 dB and depends
    // on the oversampling factor, so it holds whichever factor is in use.
    const juce::String truePeakText ("True Peak displays the highest absolute value\nthat occurred since the last reset.\n\n"
                                     "If this value turns red a dangerous peak has been\n"
                                     "reached which can lead to distortion in digital to\n"
                                     "analog converters (and also in mp3 encoders).\n"
                                     "Adjust the loudness such that the true peak never\n"
                                     "turns red and you don't have to deal with unwanted\ndistortion.\n\n"
                                     "Instead of only using the sample values present at\n"
                                     "the current sampling rate - like conventional peak\n"
                                     "meters do -, oversampling is used to consider a\nmultiple of values.\n"
                                     "Nevertheless there always remains a small probability\n"
                                     "that the highest peak might lie exactly in the\n"
                                     "middle between two sampling points. To address this\n"
                                     "scenario, the true peak value already turns red below\n"
                                     "0dB (TP) (depending on the oversampling factor).");

    // Assembles the whole table anew on each call, which is why rows() calls it just once and
    // keeps the result. It reads the constants above, so they must be initialised by then. A new
    // Target needs a row here; the compiler does not report a missing one, and textFor() would
    // then return an empty string.
    std::vector<Row> makeRows()
    {
        // Each entry fills a Row in member order, target first and then text. Adjacent literals
        // are merged before any + is evaluated, and the sums then run from left to right, so one
        // juce::String among the first two operands is enough. The historyGroup entry has no such
        // operand of its own, hence its explicit juce::String around the first literal. Keep the
        // sequence of the rows when adding one, because callers of rows() see it.
        return {
            { Target::helpButton, "Displays a description of the item below\nthe mouse cursor.\n\n"
                                  "Can be turned on and off with a single\nclick on the 'help' button." },
            { Target::listButton, "List button\n\nShows or hides the list viewer." },
            { Target::fileButton, "File button\n\nTo load and measure a file. The measurement\n"
                                  "will replace the current one. Alternatively, a file\n"
                                  "can be drag-and-dropped to the interface of\nthe Orvelon." },
            { Target::reportButton,
              "Report button\n\nTo write the measurement results to a text file.\n\n"
              "To specify the measurement data written to this text\n"
              "file, use the customisable list viewer. Only the\n"
              "visible columns of the list viewer will be stored\n"
              "to the report text file. The sort order of the list\n"
              "viewer also determines the sort order in the report.\n\n"
              "The report is formatted as a 'comma separated values'\n"
              "text file, which can be opened with a text editor,\n"
              "a spreadsheet application like Excel and many other\napplications." },
            { Target::adjustToButton,
              "Adjust button\n\nThe adjustment gain will be set such that the measured\n"
              "value will exactly match a desired target. The measured\n"
              "value to consider can be set directly below this button.\n\n"
              "Example: After measuring a 5 minute long piece, I = -20\n"
              "LUFS. But you want it to be -26 LUFS. Choose the adjustment\n"
              "type to be 'I' and set the adjustment target to -26 LUFS.\n"
              "Click 'adjust to'. This will set the adjustment fader to\n"
              "- 6 LU. If you now reset and play back the entire 5 minutes\n"
              "again (with the adjustment fader at -6 LU), I will be -26 LUFS.\n\n"
              "A golden 'adjust to' text indicates that this "
                  + name + "\nis synchronised with other " + name + "s. If you press\n'adjust to' when synced, all other "
                  + name
                  + "s of the same\nsync group will also perform the gain adjustment. The sync\n"
                    "group can be set at the bottom right or in the settings." },
            { Target::adjustmentTypeSwitcher,
              "Adjustment type\n\nSpecifies the measurement type which will be adjusted\nto the desired target.\n\n"
              "If in sync mode, it will be synchronised with all\n"
                  + name + "s in the same sync group.\n" },
            { Target::adjustmentTargetSlider,
              "Adjustment target\n\nSets the target loudness or the target true peak for the\n"
              "automatic gain adjustment.\n\nIf in sync mode, it will be synchronised with all "
                  + name
                  + "\nin the same sync group.\n\nTo change the value, click and drag or use the mouse wheel.\n"
                    "Or click and enter the desired target value with the keyboard." },
            { Target::powerButton,
              "Adjustment power button\n\nTo enable or disable (bypass) the adjustment fader.\n\n"
              "A golden colour indicates that it operates in sync\nmode, where all power buttons of the "
                  + name
                  + "s in\nthe same sync group work synchronously. This makes it\n"
                    "easy to compare the impact of the loudness adjustments\nof the "
                  + name + " on multiple tracks. The sync group\ncan be set in the settings." },
            { Target::gainSlider,
              "Adjustment fader\n\nUse this fader to adjust the integrated loudness of your\naudio content.\n\n"
              "This gain stage is applied before the actual measurement\ntakes place.\n\n"
              "- Move away while dragging to increase the precision of\n   the adjustment.\n"
              "- Alt-click or double click to set the gain to zero.\n"
              "- Click the number at the bottom to set the gain numerically." },
            { Target::undoButton,
              "Undo button\n\nTo step back through the previous positions of the\nadjustment fader.\n\n"
              "When multiple "
                  + name
                  + "s belong to the same sync\ngroup, the undo and redo operations are synchronised.\n"
                    "So if 'adjust to' is hit and as a result gain changes will\noccur in all instances of the "
                  + name
                  + " belonging to this\nsync group, a push of the undo button will reverse the\ngain changes in all "
                  + name + "s of this sync group\nsimultaneously.\n" },
            { Target::redoButton, "Redo button\n\nTo redo changes of the adjustment fader that were\n"
                                  "undone by the undo button." },
            { Target::syncGroupBox,
              "Assigns a sync group to this instance of the " + name + ".\n\nIf multiple instances of the " + name
                  + " are in the same\nsync group, clicking the reset button on one of them will\n"
                    "also reset the others.\nThe same goes for the 'pause', the 'adjust to', the\n"
                    "'adjustment power', the 'undo' and the 'redo' button.\n\nIn order to work, all synced "
                  + name + "s need to be of\nthe same kind. E.g. a VST and an AU " + name
                  + " are not\nable to synchronise. That's because they don't share\nthe same memory." },
            { Target::resetButton,
              "Reset button\n\nStarts a new loudness measurement.\n\nA golden 'reset' text indicates that this " + name
                  + "\nbelongs to a sync group. Pushing reset will also\nreset all other " + name
                  + "s in the same sync group.\nThe sync group can be set at the bottom right or in\nthe settings." },
            { Target::pauseButton, "Pause button\n\nToggles between pause and continuing of the\nloudness measurement." },
            { Target::loudnessCaption,
              "Loudness caption\n\nClick and drag vertically to move the visible\n"
              "loudness range up and down. The graphs and bars\nwill move accordingly.\n\n"
              "Click and drag horizontally to zoom in or out\non the loudness scale." },
            { Target::psrPlrCaption, "PSR and PLR caption\n\nClick and drag vertically to move the PSR\n"
                                     "and PLR zero position up and down.\n\n"
                                     "Click and drag horizontally to zoom in or\nor out on the PSR and PLR scale." },
            { Target::plrBar, plrText },
            { Target::plrNumeric, plrText + resetSuffix },
            { Target::psrBar, psrText },
            { Target::psrNumeric, psrText + resetSuffix },
            { Target::multiChannelLoudnessBar, momentaryText },
            { Target::momentaryNumeric, momentaryText + resetSuffix },
            { Target::shortTermBar, shortTermText },
            { Target::shortTermNumeric, shortTermText + resetSuffix },
            { Target::loudnessRangeBar, loudnessRangeText },
            { Target::loudnessRangeNumeric, loudnessRangeText + resetSuffix },
            { Target::integratedBar, integratedText },
            { Target::integratedNumeric, integratedText + resetSuffix },
            { Target::truePeakCaptionLabel, truePeakText },
            { Target::truePeakValueLabel, truePeakText },
            { Target::maximumShortTermNumeric, "Maximum short-term loudness\n\nMeasured since the last reset.\n"
                                               "This is an important value for short measurement\n"
                                               "periods (<2min) according to EBU R 128 s1." },
            { Target::maximumMomentaryNumeric, "Maximum momentary loudness\n\nMeasured since the last reset." },
            { Target::minimumPsrNumeric, "Minimum peak to short-term ratio\n\nMeasured since the last reset." },
            { Target::historyGroup,
              juce::String ("Loudness history graph\n\nVisualizes the progress of the measurement over time.\n")
                  + "\nThe selection of the displayed values can be changed in the settings.\n\n"
                    "To zoom in, move the mouse cursor over the area you want to inspect and\n"
                    "click and drag the mouse downwards. Or scroll down with the mouse wheel.\n"
                    "To zoom out, click and drag upwards with the mouse. Or scroll upwards with\n"
                    "the mouse wheel.\n\n"
                    "To change the visible time interval, click and drag horizontally or move\n"
                    "the mouse wheel horizontally. A measurement period of up to one week\n"
                    "can be revisited on the history graph.\n"
                    "One week is only the limit of the visible data in the history graph, a\n"
                    "single measurement can be as long as 163 years." },
        };
    }
} // namespace

// Hands out a reference to the one shared table, so callers copy nothing and may keep the
// reference while the program runs. The table is const and does not change after it is built.
const std::vector<Row>& rows()
{
    // Initialised when control first passes here, not at program load, which gives the string
    // constants time to be set up. C++ guarantees that this happens once, even if several threads
    // arrive together; later calls skip straight to the return.
    static const std::vector<Row> table = makeRows();
    return table;
}

// Searches by the target stored in the row, not by position, so a lookup stays right if rows are
// reordered. The string is returned by value; juce::String shares its characters between copies,
// so this costs little.
juce::String textFor (Target target)
{
    // The first match ends the search, so a second row for the same target would never be found.
    // For psrNumeric the loop passes 19 rows and returns the text of the 20th; historyGroup, the
    // last row, takes all 34 comparisons. That is short enough to need no index.
    for (const auto& row : rows())
        if (row.target == target)
            return row.text;

    // Reached when no row matches, for example after an enumerator was added without a row. The
    // caller gets an empty juce::String and no error, so a forgotten text shows up only as missing
    // help.
    return {};
}
} // namespace GuiContainerHelpTexts
