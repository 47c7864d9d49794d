#pragma once

#include "displays/BackgroundGrid.h"
#include "displays/BackgroundGridCaption.h"
#include "displays/BackgroundGridCaptionPsrPlr.h"
#include "displays/LoudnessBar.h"
#include "displays/LoudnessBarMulticolour.h"
#include "displays/LoudnessHistory.h"
#include "displays/LoudnessHistoryGroup.h"
#include "displays/LoudnessHistoryMulticolour.h"
#include "displays/LoudnessNumeric.h"
#include "displays/LoudnessRangeBar.h"
#include "displays/LoudnessRangeHistory.h"
#include "displays/ListViewer.h"
#include "displays/MultiChannelLoudnessBar.h"
#include "displays/PlrBar.h"
#include "displays/PsrBar.h"
#include "displays/PsrHistory.h"
#include "displays/TruePeakHistory.h"
#include "editor/AdjustmentComponent.h"
#include "editor/FileNameBanner.h"
#include "editor/GuiContainerLayout.h"
#include "editor/ResizableClosingEdgeComponent.h"
#include "editor/SettingsValueLinks.h"
#include "editor/SettingsValues.h"
#include "editor/TooltipWithComponents.h"
#include "offline/OfflineAnalysisDialog.h"
#include "offline/ReportWriterDialog.h"
#include "processor/ParameterGestures.h"
#include "settings/CantSaveDialog.h"
#include "settings/DeletePresetDialog.h"
#include "settings/MessageDialog.h"
#include "settings/SavePresetDialog.h"
#include "settings/SettingsPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

class TessaroAudioProcessor;

/** The whole visible content of the editor, in content pixels (the editor scales it).

    It holds a juce::Value for every setting it shows and for every measured value, owns every
    display and control, and is the one road between them and the processor:
    - construction (GuiContainer.cpp) builds the children and binds their Values to its own;
    - the 20 Hz timer (GuiContainerRefresh.cpp) copies changed settings from the processor into
      the Values, walking the settings table that SettingsValues is linked to, and writes the
      measurements with their text colours;
    - valueChanged and the control callbacks (GuiContainerControls.cpp) carry user changes back;
    - updateLayout (GuiContainerUpdateLayout.cpp) places everything by GuiContainerLayout.

    An audio file chosen with the "file" button or dropped on the editor is analysed offline;
    the "list" button slides the history table in and out, the "report" button writes it to a
    file. The settings drawer at the left edge (or its floating window) edits every setting
    through the same Values.
    [message thread]
*/
class GuiContainer : public juce::Component,
                     public juce::Timer,
                     public juce::Value::Listener,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::FileDragAndDropTarget
{
public:
    explicit GuiContainer (TessaroAudioProcessor& processor);
    ~GuiContainer() override;

    /** Fills the content with the background colour setting. */
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** A resize of the list viewer by its edge is stored as its height when the stored height
        fits the container; the layout runs in every case. */
    void childBoundsChanged (juce::Component* child) override;

    /** 20 Hz: processor state into the Values, measurements into the displays. */
    void timerCallback() override;
    void valueChanged (juce::Value& value) override;
    void buttonClicked (juce::Button* button) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    /** Every drag of files. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    /** The first dropped file is analysed. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Opens the analysis dialog for the file; analysisStarted follows once the user confirmed
        and the file proved readable. */
    void analyseFile (const juce::File& file);
    /** Names the file in the banner and sets the adjustment gain to 0 (undo returns to the gain
        in force before). */
    void analysisStarted (const juce::File& file);

    /** Where the report chooser starts: the analysed file with the extension "csv" while its
        result is shown, else the folder the last report went to, else the home folder. */
    juce::File getReportChooserStart() const;
    /** The report chooser's answer: writes the report to exactly that file and remembers its
        folder for the next report. */
    void writeReport (const juce::File& file);

    /** Places every child (GuiContainerLayout). */
    void updateLayout();
    /** "True Peak" and its value in the over colour while the maximum true peak lies above the
        limit, else in the true-peak colour. */
    void updateTruePeakLabelColour();

    TessaroAudioProcessor& getProcessor() noexcept { return processor; }

    //==============================================================================
    // Reached by the tests and the benchmark.

    SettingsValues& getSettings() noexcept { return settings; }
    juce::Value& getMomentaryLoudness() noexcept { return momentaryLoudness; }
    juce::Value& getShortTermLoudness() noexcept { return shortTermLoudness; }
    juce::Value& getIntegratedLoudness() noexcept { return integratedLoudness; }
    juce::Value& getLoudnessRange() noexcept { return loudnessRange; }
    juce::Value& getShortTermTextColour() noexcept { return shortTermTextColour; }
    juce::Value& getIntegratedTextColour() noexcept { return integratedTextColour; }
    juce::Value& getPsr() noexcept { return psr; }
    juce::Value& getPsrTextColour() noexcept { return psrTextColour; }
    juce::Value& getPlr() noexcept { return plr; }
    juce::Value& getShowListViewer() noexcept { return showListViewer; }

    LoudnessBar& getMomentaryBar() noexcept { return momentaryBar; }
    MultiChannelLoudnessBar& getMultiChannelLoudnessBar() noexcept { return multiChannelLoudnessBar; }
    LoudnessBarMulticolour& getShortTermBar() noexcept { return shortTermBar; }
    LoudnessBarMulticolour& getIntegratedBar() noexcept { return integratedBar; }
    LoudnessRangeBar& getLoudnessRangeBar() noexcept { return loudnessRangeBar; }
    PsrBar& getPsrBar() noexcept { return psrBar; }
    PlrBar& getPlrBar() noexcept { return plrBar; }
    LoudnessNumeric& getMomentaryNumeric() noexcept { return momentaryNumeric; }
    LoudnessNumeric& getShortTermNumeric() noexcept { return shortTermNumeric; }
    LoudnessNumeric& getLoudnessRangeNumeric() noexcept { return loudnessRangeNumeric; }
    LoudnessNumeric& getIntegratedNumeric() noexcept { return integratedNumeric; }
    LoudnessNumeric& getMaximumMomentaryNumeric() noexcept { return maximumMomentaryNumeric; }
    LoudnessNumeric& getMaximumShortTermNumeric() noexcept { return maximumShortTermNumeric; }
    LoudnessNumeric& getPsrNumeric() noexcept { return psrNumeric; }
    LoudnessNumeric& getMinimumPsrNumeric() noexcept { return minimumPsrNumeric; }
    LoudnessNumeric& getPlrNumeric() noexcept { return plrNumeric; }
    BackgroundGridCaption& getLoudnessCaption() noexcept { return loudnessCaption; }
    BackgroundGridCaptionPsrPlr& getPsrPlrCaption() noexcept { return psrPlrCaption; }
    BackgroundGrid& getLeftGrid() noexcept { return leftGrid; }
    BackgroundGrid& getMiddleGrid() noexcept { return middleGrid; }
    BackgroundGrid& getRightGrid() noexcept { return rightGrid; }
    LoudnessHistoryGroup& getHistoryGroup() noexcept { return historyGroup; }
    TruePeakHistory& getTruePeakHistory() noexcept { return truePeakHistory; }
    PsrHistory& getPsrHistory() noexcept { return psrHistory; }
    LoudnessHistory& getMomentaryHistory() noexcept { return momentaryHistory; }
    LoudnessHistoryMulticolour& getShortTermHistory() noexcept { return shortTermHistory; }
    LoudnessRangeHistory& getLoudnessRangeHistory() noexcept { return loudnessRangeHistory; }
    LoudnessHistoryMulticolour& getIntegratedHistory() noexcept { return integratedHistory; }
    AdjustmentComponent& getAdjustmentComponent() noexcept { return adjustmentComponent; }
    TooltipWithComponents& getTooltip() noexcept { return tooltip; }
    const juce::OwnedArray<juce::Label>& getHelpLabels() const noexcept { return helpLabels; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::TextButton& getPauseButton() noexcept { return pauseButton; }
    juce::Label& getTruePeakCaptionLabel() noexcept { return truePeakCaptionLabel; }
    juce::Label& getTruePeakValueLabel() noexcept { return truePeakValueLabel; }
    FileNameBanner& getFileNameBanner() noexcept { return fileNameBanner; }
    juce::TextButton& getFileButton() noexcept { return fileButton; }
    OfflineAnalysisDialog& getOfflineAnalysisDialog() noexcept { return offlineAnalysisDialog; }
    ReportWriterDialog& getReportWriterDialog() noexcept { return reportWriterDialog; }
    ListViewer& getListViewer() noexcept { return listViewer; }
    juce::Component* getListViewerEdge() noexcept { return listViewerEdge.get(); }
    juce::TextButton& getListButton() noexcept { return listButton; }
    juce::TextButton& getReportButton() noexcept { return reportButton; }
    MessageDialog& getMessageDialog() noexcept { return messageDialog; }
    SavePresetDialog& getSavePresetDialog() noexcept { return savePresetDialog; }
    DeletePresetDialog& getDeletePresetDialog() noexcept { return deletePresetDialog; }
    CantSaveDialog& getCantSaveDialog() noexcept { return cantSaveDialog; }
    SettingsPanel& getSettingsPanel() noexcept { return *settingsPanel; }

private:
    void registerHelpTexts();
    void applyDisplayBindings();
    void applyVisibility();
    void applySyncColours();
    void mirrorSettings();
    void refreshMeasurements();
    void refreshParameters();
    void refreshHistoryAndTable();
    void chooseFileToAnalyse();
    void chooseReportFile();
    /** Moves the list viewer in (showListViewer) or below the visible area, animated. */
    void slideListViewer();
    /** The link whose Value shares the changed one's source, with its index in mirroredSettings;
        null when none does. */
    const SettingsValueLinks::Link* findLink (const juce::Value& changed, size_t& index) const;
    /** Whether a linked Value holds something else than the timer last copied from the processor,
        i.e. the change was made in the editor and is not the mirror's own. */
    bool changedInEditor (const SettingsValueLinks::Link& link, size_t index) const;
    void settingChanged (juce::Value& value);
    void applyReactions (unsigned reactions);
    void adjustmentTypeChanged();
    void adjustmentTargetChanged();
    void adjustmentTargetInteractionChanged();
    /** Range, default, texts and unit of the target field for an adjustment type. */
    void configureTargetSlider (int adjustmentTypeIndex);
    void showTrademarkNotice();
    /** Names the preset file the processor failed to write or delete and shows the dialog. */
    void showCantSaveNotice();
    /** The docked panel's top edge follows the banner; the layout gives it its height. */
    void moveSettingsPanelTo (int top);
    /** The fader's gain as a new undo step, unless the history stands at that gain already. */
    void addFaderGainToHistory();
    GuiContainerLayout::Input layoutInput() const;
    /** The settings table's links, then the editor's own; mirroredSettings follows this order. */
    std::array<const std::vector<SettingsValueLinks::Link>*, 2> allLinks() const
    {
        return { &settingLinks.getLinks(), &editorLinks };
    }

    TessaroAudioProcessor& processor;

    // Timer caches of processor state.
    bool cachedOfflineAnalysisRunning = false;
    int cachedNumberOfInputChannels = 0;
    bool cachedResetParameter = false;
    bool cachedResetIndicator = false;
    bool cachedPauseParameter = false;
    bool cachedEnableAdjustmentParameter = true;
    float cachedAdjustmentGain = 0.0f;
    int cachedListViewerHeight = 0;
    /** A slide of the list viewer was running at the last tick (or just started): its end, which
        the animator reports while still counting it as running, needs one more layout. */
    bool listViewerSlideRunning = false;
    double cachedMaximumTruePeak = -300.0;

    // The setting mirrors: the bundle the settings panel will share, linked to the processor's
    // attribute table, plus the Values of the editor's own settings; each link's last copy.
    SettingsValues settings;
    SettingsValueLinks settingLinks { processor, settings };
    juce::Value adjustmentType { juce::var (0) };
    juce::Value adjustmentTarget { juce::var (-16.0) };
    juce::Value gainRatio { juce::var (1.0) };
    juce::Value showListViewer;
    juce::Value truePeakLimit { juce::var (-1.0) };
    juce::Value showTooltip;
    juce::Value showMousePositionInfo;
    /** Mirrors the processor's cantSavePreset: true shows the can't-save dialog, which clears it. */
    juce::Value showCantSaveDialog { juce::var (false) };
    std::vector<SettingsValueLinks::Link> editorLinks;
    /** What each link (settingLinks, then editorLinks) last copied from the processor. */
    std::vector<juce::var> mirroredSettings;
    /** Per link: 1 for an entry of the PSR colour list, 2 of the PSR text-colour list, else 0.
        Those follow the processor only while its list has as many entries as the editor. */
    std::vector<std::uint8_t> colourListOfLink;

    // Measured and derived Values; -300 and below means no value, 10000 no PSR or PLR.
    juce::Value momentaryLoudness { juce::var (-300.0) };
    juce::Value maximumMomentaryLoudness { juce::var (-300.0) };
    juce::Value shortTermLoudness { juce::var (-300.0) };
    juce::Value shortTermBarTarget { juce::var (100.0) };
    juce::Value shortTermTextColour { juce::var (juce::Colours::white.toString()) };
    juce::Value maximumShortTermLoudness { juce::var (-300.0) };
    juce::Value maximumShortTermTextColour { juce::var (juce::Colours::white.toString()) };
    juce::Value loudnessRangeStart { juce::var (-300.0) };
    juce::Value loudnessRangeEnd { juce::var (-300.0) };
    juce::Value loudnessRange { juce::var (0.0) };
    juce::Value integratedLoudness { juce::var (-300.0) };
    juce::Value integratedBarTarget { juce::var (100.0) };
    juce::Value integratedTextColour { juce::var (juce::Colours::white.toString()) };
    juce::Value psr { juce::var (10000.0) };
    juce::Value minimumPsr { juce::var (10000.0) };
    juce::Value plr { juce::var (10000.0) };
    juce::Value psrTextColour { juce::var (juce::Colours::white.toString()) };
    juce::Value minimumPsrTextColour;
    juce::Value plrTextColour { juce::var (juce::Colours::white.toString()) };

    juce::Value adjustmentGainReleased;
    juce::Value resetAndPauseInAdjustmentSection { juce::var (false) };

    int topMargin = GuiContainerLayout::topMargin;
    int bottomMargin = GuiContainerLayout::initialBottomMargin;

    // Children, bottom to top.
    BackgroundGrid leftGrid;
    BackgroundGridCaption loudnessCaption { topMargin, bottomMargin, settings.loudnessBarMinValue,
                                            settings.loudnessBarMaxValue, settings.relativeScaleOffset };
    BackgroundGrid middleGrid;
    BackgroundGridCaptionPsrPlr psrPlrCaption;
    BackgroundGrid rightGrid;
    MultiChannelLoudnessBar multiChannelLoudnessBar { settings.loudnessBarMinValue, settings.loudnessBarMaxValue };
    LoudnessBar momentaryBar { momentaryLoudness, settings.loudnessBarMinValue, settings.loudnessBarMaxValue };
    LoudnessBarMulticolour shortTermBar { shortTermLoudness, settings.loudnessBarMinValue, settings.loudnessBarMaxValue };
    LoudnessRangeBar loudnessRangeBar { loudnessRangeStart, loudnessRangeEnd, settings.loudnessBarMinValue,
                                        settings.loudnessBarMaxValue };
    LoudnessBarMulticolour integratedBar { integratedLoudness, settings.loudnessBarMinValue,
                                           settings.loudnessBarMaxValue };
    LoudnessNumeric momentaryNumeric, shortTermNumeric, loudnessRangeNumeric, integratedNumeric, maximumMomentaryNumeric,
        maximumShortTermNumeric;
    PsrBar psrBar;
    LoudnessNumeric psrNumeric, minimumPsrNumeric;
    PlrBar plrBar;
    LoudnessNumeric plrNumeric;
    TooltipWithComponents tooltip { this };
    juce::OwnedArray<juce::Label> helpLabels;
    LoudnessHistoryGroup historyGroup;
    TruePeakHistory truePeakHistory;
    LoudnessHistory momentaryHistory;
    LoudnessHistoryMulticolour shortTermHistory;
    LoudnessRangeHistory loudnessRangeHistory;
    LoudnessHistoryMulticolour integratedHistory;
    PsrHistory psrHistory;
    FileNameBanner fileNameBanner;
    /** Built after the displays, so it lies over them; the dialogs lie over it. */
    std::unique_ptr<SettingsPanel> settingsPanel;
    juce::Label truePeakCaptionLabel, truePeakValueLabel;
    /** Whether the sync-group box is shown: the setting in a plug-in; never in the standalone
        program, which has no sync groups (the setting is still kept in its state). */
    static juce::Value makeSyncGroupBoxShown (const TessaroAudioProcessor& p, SettingsValues& values);
    juce::Value syncGroupBoxShown = makeSyncGroupBoxShown (processor, settings);
    AdjustmentComponent adjustmentComponent { syncGroupBoxShown, resetAndPauseInAdjustmentSection };
    juce::Value adjustmentTargetDragging { juce::var (false) };
    /** A drag or typed entry of the target field: its changes reach the host as one gesture. */
    ParameterGestures::Interaction adjustmentTargetInteraction;
    bool adjustmentGainDragging = false;
    /** A drag of the gain fader: its moves reach the host as one gesture. */
    ParameterGestures::Interaction adjustmentGainInteraction;
    juce::TextButton resetButton, pauseButton;
    /** The table's stored settings, starting as the processor holds them; the time caption mode
        and the background colour are the bundle's. */
    static ListViewer::Settings makeListViewerSettings (const TessaroAudioProcessor& p, SettingsValues& values);
    ListViewer::Settings listViewerSettings = makeListViewerSettings (processor, settings);
    ListViewer listViewer { processor, listViewerSettings };
    juce::ComponentBoundsConstrainer listViewerConstrainer;
    std::unique_ptr<ResizableClosingEdgeComponent> listViewerEdge;
    juce::TextButton listButton { "list" };
    juce::TextButton fileButton { "file" };
    juce::TextButton reportButton { "report" };
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<juce::FileChooser> reportChooser;

    /** Limits the graph and table repaints of a fader move to one per 50 ms. */
    class AdjustmentGainTimer : public juce::Timer
    {
    public:
        void timerCallback() override { stopTimer(); }
    };
    AdjustmentGainTimer adjustmentGainTimer;

    MessageDialog messageDialog;
    ReportWriterDialog reportWriterDialog;
    OfflineAnalysisDialog offlineAnalysisDialog;
    SavePresetDialog savePresetDialog { processor, settings.showSavePresetDialog };
    DeletePresetDialog deletePresetDialog { processor, settings.showDeletePresetDialog };
    CantSaveDialog cantSaveDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuiContainer)
};
