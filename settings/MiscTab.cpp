/*
 * Builds the controls for the measurement options, ties them to a shared bundle of Values and
 * keeps the dependent controls in step. The tab's own Values refer to sources in that bundle, so a
 * change from a control or from elsewhere reaches valueChanged, which updates a text, the unit,
 * the padlock or what is enabled. The constructor sets the size last, because that runs the layout
 * on finished controls. The variant is fixed at construction and picks one of two controls;
 * constructor, layout and help texts must branch on it alike.
 */
#include "settings/MiscTab.h"

#include "editor/GuiContainerHelpTexts.h"
#include "settings/TabControls.h"

namespace Settings
{
namespace
{
using namespace TabControls;
// Also the height given to the audio settings button. The group height of 162 in resized and the
// built heights in the header are plain numbers that do not follow a change made here.
constexpr int rowHeight = 24;

// Pairs items[i] with ids[i], so ids needs at least as many entries as items, none of them 0. The
// setting stores the id, not the position: choosing "8x" stores 3, and 2 to the power of 3 is 8.
// Existing ids must stay with their texts, or values already held change their meaning.
void setUpBox (juce::ComboBox& box, const juce::StringArray& items, const std::vector<int>& ids, juce::Value& setting,
               juce::Component& parent)
{
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], ids[(size_t) i]);

    box.setColour (juce::ComboBox::backgroundColourId, lightGrey);
    // Bound after the items were added: the box takes over the setting's id at once and looks up
    // its text, which an empty list could not supply. The setting wins over whatever the box held.
    box.getSelectedIdAsValue().referTo (setting);
    parent.addAndMakeVisible (box);
}
} // namespace

MiscTab::MiscTab (SettingsValues& values, TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels,
                  TabVariant tabVariant)
    : variant (tabVariant),
      measureTruePeak (values.measureTruePeak),
      automaticOversampling (values.automaticOversampling),
      adjustmentUnit (values.adjustmentTargetUnit),
      audioSettingsRequest (values.openAudioSettings)
{
    bindToggle (measureTruePeakButton, values.measureTruePeak, truePeakGroup);
    bindToggle (automaticOversamplingButton, values.automaticOversampling, truePeakGroup);
    truePeakGroup.addAndMakeVisible (oversamplingFactorLabel);
    // Exponent 0 (no oversampling) is id -1: a combo box has no id 0.
    setUpBox (oversamplingFactorBox, { "1x", "2x", "4x", "8x", "16x" }, { -1, 1, 2, 3, 4 }, values.oversamplingExponent,
              truePeakGroup);

    // Listening first, so both read-only labels get their text while they are bound.
    maxTruePeakDeviation.addListener (this);
    sampleRate.addListener (this);
    // Referring to a new source calls the listener before referTo returns, so valueChanged already
    // runs here, in the middle of the constructor. For these two Values it touches nothing but
    // their labels, which have no text until then.
    maxTruePeakDeviation.referTo (values.maxTruePeakError);
    sampleRate.referTo (values.sampleRate);

    for (auto* label : { &truePeakDeviationLabel, &sampleRateLabel })
    {
        // Greyed for good, as they state facts rather than offer a choice; updateEnablement leaves
        // them alone.
        label->setEnabled (false);
        truePeakGroup.addAndMakeVisible (label);
    }

    addAndMakeVisible (truePeakGroup);

    addAndMakeVisible (integratedMethodLabel);
    setUpBox (integratedMethodBox, { "ITU-R BS.1770 Rev 1", "ITU-R BS.1770 Rev 2 to 4" }, { 1, 2 },
              values.integratedMeasurementMethod, *this);
    addAndMakeVisible (psrMethodLabel);
    setUpBox (psrMethodBox,
              { "Sample peak of the last 3s", "True peak of the last 3s",
                "Sample peak, 0.5dB/s decay (AES e-Brief 373)", "True peak, 0.5dB/s decay" },
              { 1, 2, 3, 4 }, values.psrMeasurementMethod, *this);
    bindToggle (freezeLraButton, values.freezeLraOnSilence, *this);

    addAndMakeVisible (adjustmentThresholdLabel);
    adjustmentThresholdSlider.setRange (-70.0, 0.0);
    adjustmentThresholdSlider.setDefaultValue (-70.0);
    adjustmentThresholdSlider.setInterval (1.0);
    adjustmentThresholdSlider.setNumDecimalPlaces (0);
    adjustmentThresholdSlider.setOnlyNegativeValues (true);
    // The unit was bound in the initialiser list, before anyone listened, so its first text has to
    // be fetched here. Later changes arrive through valueChanged.
    adjustmentThresholdSlider.setSuffix (adjustmentUnit.toString());
    adjustmentThresholdSlider.getValueObject().referTo (values.adjustmentThreshold);
    addAndMakeVisible (adjustmentThresholdSlider);

    // The toggle and its group share one colour that sets the program-wide option apart from the
    // options of this instance.
    offlineConfirmationButton.setColour (juce::ToggleButton::textColourId, globalSettingsColour);
    bindToggle (offlineConfirmationButton, values.showOfflineAnalysisConfirmation, globalGroup);
    setGroupColour (truePeakGroup, juce::Colours::black);
    setGroupColour (globalGroup, globalSettingsColour);
    addAndMakeVisible (globalGroup);

    // The control of the other variant remains a member but gets no parent, binding or listener.
    if (variant == TabVariant::plugin)
    {
        bindToggle (automationOutputButton, values.sendMeasurementsAsAutomationData, *this);
    }
    else
    {
        // Gives the button its whole size, height included. resized only moves it and reads its
        // bottom edge, so this must come before setSize.
        audioSettingsButton.changeWidthToFitText (rowHeight);
        audioSettingsButton.addListener (this);
        addAndMakeVisible (audioSettingsButton);
    }

    // Bound before the listener is added below, so valueChanged does not run for the padlock here,
    // only when its value changes later.
    lock.referTo (values.lockMiscTab);
    lockButton.getToggleStateValue().referTo (lock);
    addAndMakeVisible (lockButton);

    // audioSettingsRequest is left out on purpose of its use: this tab raises it and does not
    // react to it.
    for (auto* v : { &measureTruePeak, &automaticOversampling, &adjustmentUnit, &lock })
        v->addListener (this);

    // Both toggles' Values were bound without a listener, so the first state has to be set by
    // hand.
    updateEnablement();
    registerHelpTexts (tooltip, helpLabels);
    // Triggers resized, which needs the variant and the audio button's size. The heights match the
    // layout: the padlock's top comes to 406 of 433 in the plug-in and 415 of 442 in the
    // standalone program, 27 px from the bottom in both. A row added or moved in resized calls for
    // new heights in the header.
    setSize (builtWidth, variant == TabVariant::plugin ? builtHeight : builtHeightStandalone);
}

// Nothing has to be detached: the listeners sit on Values and a button that are members and go
// with the tab. A listener added directly to a Value of the bundle would need removing here, if
// the bundle lives longer.
MiscTab::~MiscTab() = default;

juce::String MiscTab::deviationText (double decibels)
{
    // Fixed at three decimals, so 0.1 reads "0.100" and the text keeps its form as the value
    // changes.
    return "Maximum true peak deviation: " + juce::String (decibels, 3) + " dB";
}

juce::String MiscTab::sampleRateText (double hertz)
{
    // No number of decimals is asked for, so a whole rate such as 44100 appears without a decimal
    // point.
    return "Sample rate: " + juce::String (hertz) + " Hz";
}

void MiscTab::valueChanged (juce::Value& value)
{
    // The Value handed over is a copy made by JUCE, not the member itself, so its source
    // identifies it and its address would not. A newly listened Value without a branch of its own
    // ends in the last else.
    if (value.refersToSameSourceAs (maxTruePeakDeviation))
        truePeakDeviationLabel.setText (deviationText (value.getValue()), juce::dontSendNotification);
    else if (value.refersToSameSourceAs (sampleRate))
        sampleRateLabel.setText (sampleRateText (value.getValue()), juce::dontSendNotification);
    else if (value.refersToSameSourceAs (adjustmentUnit))
        adjustmentThresholdSlider.setSuffix (value.toString());
    else if (value.refersToSameSourceAs (lock))
        lockButton.showLockOnTab (tabName, value.getValue());
    else
        updateEnablement();
}

void MiscTab::buttonClicked (juce::Button* button)
{
    // Writing true over true notifies nobody with JUCE's plain value source, so another click
    // counts only once the request was set back to false, which this tab does not do.
    if (button == &audioSettingsButton)
        audioSettingsRequest = true;
}

void MiscTab::updateEnablement()
{
    // Reads both Values afresh, so it does not matter which one changed. With true peak off, all
    // three controls are disabled; with true peak and automatic on, only the factor's label and
    // box are. A disabled box stays bound and still shows the stored factor.
    const bool truePeak = measureTruePeak.getValue();
    const bool automatic = automaticOversampling.getValue();
    automaticOversamplingButton.setEnabled (truePeak);
    oversamplingFactorLabel.setEnabled (truePeak && ! automatic);
    oversamplingFactorBox.setEnabled (truePeak && ! automatic);
}

void MiscTab::resized()
{
    const int w = getWidth();

    // True peak: toggles at the group's left, the factor and the two facts indented below them.
    truePeakGroup.setBounds (3, 9, w - 6, 162);
    // Read after the group got its bounds. The controls placed next are children of the group, so
    // their positions count from its corner, not from the tab's.
    const int groupWidth = truePeakGroup.getWidth();
    measureTruePeakButton.setBounds (6, 18, groupWidth - 6, rowHeight);
    automaticOversamplingButton.setBounds (6, measureTruePeakButton.getBottom() + 3, groupWidth - 6, rowHeight);
    oversamplingFactorLabel.setBounds (22, automaticOversamplingButton.getBottom() + 3, 141, rowHeight);
    oversamplingFactorBox.setBounds (oversamplingFactorLabel.getRight(), oversamplingFactorLabel.getY(), 80, rowHeight);
    truePeakDeviationLabel.setBounds (22, oversamplingFactorLabel.getBottom() + 3, groupWidth - 6, rowHeight);
    sampleRateLabel.setBounds (22, truePeakDeviationLabel.getBottom() + 3, groupWidth - 6, rowHeight);

    // From here on positions are the tab's own. Each row hangs on the bottom of the one above, so
    // the order of these calls matters. The widths share a right edge at w - 6: at 354 the box
    // spans 166 to 348, and the freeze toggle 3 to 348.
    integratedMethodLabel.setBounds (3, truePeakGroup.getBottom() + 9, 160, rowHeight);
    integratedMethodBox.setBounds (integratedMethodLabel.getRight() + 3, integratedMethodLabel.getY(), w - 160 - 12,
                                   rowHeight);
    psrMethodLabel.setBounds (3, integratedMethodLabel.getBottom() + 12, 120, rowHeight);
    psrMethodBox.setBounds (psrMethodLabel.getRight() + 3, psrMethodLabel.getY(), w - 120 - 12, rowHeight);
    freezeLraButton.setBounds (3, psrMethodLabel.getBottom() + 12, w - 9, rowHeight);
    adjustmentThresholdLabel.setBounds (3, freezeLraButton.getBottom() + 12, 150, rowHeight);
    adjustmentThresholdSlider.setBounds (adjustmentThresholdLabel.getRight() + 3, adjustmentThresholdLabel.getY(), 80,
                                         rowHeight);

    // The top of the next free row, 324 with the built layout; the automation toggle, where
    // present, pushes it down to 357.
    int globalTop = adjustmentThresholdLabel.getBottom() + 12;

    if (variant == TabVariant::plugin)
    {
        automationOutputButton.setBounds (3, globalTop, w - 9, rowHeight);
        globalTop = automationOutputButton.getBottom() + 9;
    }

    // Placed before its group because the group's height comes from it: 15 + 24 + 7 = 46. Its
    // position is relative to the group, so the group's own place is not needed yet.
    offlineConfirmationButton.setBounds (6, 15, w - 15, rowHeight);
    globalGroup.setBounds (3, globalTop, w - 6, offlineConfirmationButton.getBottom() + 7);
    int lockTop = globalGroup.getBottom() + 3;

    if (variant == TabVariant::standalone)
    {
        audioSettingsButton.setTopLeftPosition (10, globalGroup.getBottom() + 18);
        lockTop = audioSettingsButton.getBottom() + 3;
    }

    lockButton.placeInTab (w, lockTop);
}

void MiscTab::registerHelpTexts (TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels)
{
    TabControls::HelpTexts help (tooltip, helpLabels);
    // As a juce::String it can be joined to the literals below with +, which two plain literals
    // cannot.
    const juce::String name (GuiContainerHelpTexts::productName);
    const bool standalone = variant == TabVariant::standalone;

    help.add (
        { &measureTruePeakButton },
        "Enables or disables the true peak calculation.\n\nIt is recommended to turn it off when not needed\nbecause "
        "the involved oversampling is quite CPU intense.");
    help.add ({ &automaticOversamplingButton },
              "When enabled, the oversampling factor for the\ntrue peak calculation is "
              "set automatically,\naccording to ITU-R BS.1770-4.");
    // A label and its control are passed together, so both lead to the same text.
    help.add ({ &oversamplingFactorLabel, &oversamplingFactorBox },
              "The oversampling factor used for the\ntrue peak calculation.");
    help.add (
        { &truePeakDeviationLabel },
        "The maximum possible difference between the true peak\nand the peak of the continuous time signal.\n\nThis "
        "maximum can only be achieved with a sine wave at\nthe Nyquist frequency with a phase such that the "
        "peaks\nwill be aligned exactly between the sampling times of\nthe oversampled signal.");
    // "The button below" is on the tab only in the standalone program, hence the two texts.
    help.add ({ &sampleRateLabel }, standalone
                                        ? "The currently used sample rate.\n\nThe sample rate can be changed in "
                                          "the\naudio settings window. To open it,\nclick the button below."
                                        : "The currently used sample rate.\n\nIt is set by the host application.");
    help.add (
        { &integratedMethodLabel, &integratedMethodBox },
        "Integrated measurement algorithm.\n\nThe document ITU-R BS.1770 specifies how to measure the "
        "integrated\nloudness. It has been changed multiple times over the years.\n\nITU-R BS.1770 Rev 1 does "
        "neither specify overlapping audio blocks\nnor a gating procedure.\n\nITU-R BS.1770 Rev 2 to 4 all specify "
        "the exact same way on how to\ncalculate the integrated loudness. Overlapping audio blocks and a\ngating "
        "procedure is used. If in doubt, choose this one.\n\nIt is recommended to set it prior to a measurement.");
    // The quoted headings repeat the items of psrMethodBox in the constructor; reword both
    // together. On the decay: at 0.5 dB/s a peak of -1 dB still counts as -2.5 dB after 3 seconds,
    // so older peaks can outlast the short-term window.
    help.add (
        { &psrMethodLabel, &psrMethodBox },
        "Peak to short-term ratio (PSR) measurement algorithm.\n\nThe PSR is defined as  PSR = peak - 'short-term "
        "loudness'.\nThe short-term loudness is exactly defined, but it's not clearly defined (yet) what kind "
        "of\npeak to use for the calculation of the PSR. That's why the "
            + name
            + " offers multiple options.\n\n'Sample peak of the last 3s':\nThe peak (the biggest absolute sample "
              "value) that occurred in the previous 3 seconds.\n\n'True peak of the last 3s':\nThe true peak that "
              "occurred in the previous 3 seconds.\n\n'Sample peak, 0.5dB/s decay (AES e-Brief 373)':\nThe "
              "continuously updated peak with an instant rise and a 0.5dB/s decay. The AES e-Brief 373\n(October "
              "18-21 2017) recommends this method to detetermine the PSR. Be aware that peaks\noccurring prior to 3 "
              "seconds in the past can have an influence on the current PSR value.\n\n'True peak, 0.5dB/s "
              "decay':\nThe continuously updated true peak with an instant rise and a 0.5dB/s decay. Be aware that "
              "true\npeaks that occurred prior to 3 seconds in the past can have an influence on the current PSR "
              "value.\n\nIt is recommended to set this before a measurement gets started.");
    help.add (
        { &freezeLraButton },
        "When a short measurement is followed by silence, the LRA\nvalue will change. This is in accordance to the "
        "definition\nof the LRA.\n\nIf enabled, the LRA value before a silent section will\nbe displayed during the "
        "silence.\nThis is especially useful at the end of a measurement,\nwhen you would like to know the exact LRA "
        "of your piece\nbut don't want to include the trailing silence in the\nmeasurement.\nThe LRA measurement "
        "continues in the background and as\nsoon as the silence is over, the display of the LRA gets\nupdated "
        "again.");
    help.add ({ &adjustmentThresholdLabel, &adjustmentThresholdSlider },
              "When clicking the 'adjust to' button, the loudness\nwill only be adjusted if the measured "
              "integrated\nloudness is above this threshold.\n\nThanks to this, muted or very quiet tracks won't\nbe "
              "boosted to dangerously high levels.");
    help.add ({ &offlineConfirmationButton },
              "If enabled, a confirmation gets displayed before the\nmeasurement of a file starts. This protects the "
              "previous\nmeasurement of beeing accidentally replaced.");

    if (standalone)
    {
        // The shortcut is not handled in this tab: FloatingToolWindow::keyPressed raises the
        // request, once forwardAudioSettingsKeyTo was called on that window.
        help.add ({ &audioSettingsButton }, "Displays the audio settings window.\nKeyboard shortcut: Control + ,");
    }
    else
    {
        help.add (
            { &automationOutputButton },
            "If enabled, the measurement results are continuously sent\nto the host as automation parameters. "
            "Depending on the host\nit might be necessary to also keep the "
                + name
                + " window open.\n\nIf the automation data gets recorded (written) by the host,\nthe measurement "
                  "results will be available as automation curves\nin the timeline.\n\nIf disabled, the "
                  "corresponding automation parameters are\nstill available in the host. But the "
                + name
                + " doesn't\nupdate them.\n\nManually changing these measurement automation parameters\nin the host "
                  "and sending them to the "
                + name + " doesn't have\nany effect on the " + name + ". The measurement automation\nparameters don't "
                + "automate anything of the " + name + " - the\n" + name
                + " ignores them. They are exclusively used to provide\nan option to send the measurement data to "
                  "the host.");
    }

    help.add ({ &lockButton },
              "Preset load protection.\n\nIf engaged, the misc settings won't be changed\nwhen a preset is loaded.");
}
} // namespace Settings
