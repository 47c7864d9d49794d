/*
 * Gathers sizes, flags and settings into one input, lets GuiContainerLayout::compute turn it into
 * rectangles and flags, and applies those to the children. Whether a bar, a number or the
 * true-peak labels are visible is an input here and is not changed, so whatever shows or hides
 * them has to run before updateLayout. Buttons, captions, the list viewer and its edge, by
 * contrast, get their visibility from the result. An optional rectangle without a value means that
 * the component keeps the bounds it already has.
 */
#include "editor/GuiContainer.h"

#include "processor/TessaroAudioProcessor.h"

// Applies GuiContainerLayout to the children: the arithmetic lives there, this file only reads
// the inputs from the children and the settings and hands out the bounds.

GuiContainerLayout::Input GuiContainer::layoutInput() const
{
    // Fields not assigned below keep the defaults of Input. isVisible() reads a component's own
    // flag and ignores its parents, so the answers do not depend on the editor being on screen.
    GuiContainerLayout::Input in;
    in.width = getWidth();
    in.height = getHeight();
    in.fileNameBannerVisible = fileNameBanner.isVisible();
    in.adjustmentSectionWidthSetting = settings.adjustmentSectionWidth.getValue();
    in.loudnessBarWidthSetting = settings.loudnessBarWidth.getValue();

    in.showListViewer = showListViewer.getValue();
    in.listViewerHeight = processor.listViewerHeight;
    // The animator only looks the component up; it takes no const pointer.
    in.listViewerSliding = juce::Desktop::getInstance().getAnimator().isAnimating (const_cast<ListViewer*> (&listViewer));
    // These are the bounds at this moment, which lie somewhere along the way while the animator is
    // moving the table; the flag above tells compute that this is the case.
    in.listViewerBounds = listViewer.getBounds();
    in.listViewerEdgeExists = listViewerEdge != nullptr;

    in.psrAndPlrFirst = settings.psrAndPlrFirst.getValue();
    in.showIntegratedLoudnessHistory = settings.showIntegratedLoudnessHistory.getValue();
    in.showLoudnessRangeHistory = settings.showLoudnessRangeHistory.getValue();
    in.showShortTermLoudnessHistory = settings.showShortTermLoudnessHistory.getValue();
    in.showMomentaryLoudnessHistory = settings.showMomentaryLoudnessHistory.getValue();
    in.showPsrHistory = settings.showPsrHistory.getValue();
    in.showIntegratedLoudnessBar = settings.showIntegratedLoudnessBar.getValue();
    in.showLoudnessRangeBar = settings.showLoudnessRangeBar.getValue();
    in.showShortTermLoudnessBar = settings.showShortTermLoudnessBar.getValue();
    in.showMomentaryLoudnessBar = settings.showMomentaryLoudnessBar.getValue();
    in.showPsrBar = settings.showPsrBar.getValue();
    in.showPlrBar = settings.showPlrBar.getValue();

    // Passed besides the show settings because the two can differ: GuiContainerVisibility also
    // asks for the true-peak measurement, so showPsrBar = true with measureTruePeak = false gives
    // a hidden PSR bar.
    in.psrBarVisible = psrBar.isVisible();
    in.plrBarVisible = plrBar.isVisible();
    // One component stands for the whole momentary column, which also holds the momentary bar and
    // its number; they have to be shown and hidden together for this to hold.
    in.momentaryColumnVisible = multiChannelLoudnessBar.isVisible();
    in.shortTermBarVisible = shortTermBar.isVisible();
    in.loudnessRangeBarVisible = loudnessRangeBar.isVisible();
    in.integratedBarVisible = integratedBar.isVisible();
    in.maximumMomentaryNumericVisible = maximumMomentaryNumeric.isVisible();
    in.maximumShortTermNumericVisible = maximumShortTermNumeric.isVisible();
    in.minimumPsrNumericVisible = minimumPsrNumeric.isVisible();
    // The caption answers for the value label too, so both labels need the same visibility.
    in.truePeakLabelsVisible = truePeakCaptionLabel.isVisible();

    in.numberOfChannels = static_cast<int> (processor.getMomentaryLoudnessPerChannel().size());
    in.settingsPanelExists = settingsPanel != nullptr;

    // The panel may not exist. Its top and visibility then stay at the defaults of Input, and
    // settingsPanelExists tells compute so.
    if (settingsPanel != nullptr)
    {
        in.settingsPanelTop = settingsPanel->getY();
        in.settingsTabVisible = settingsPanel->isVisible();
    }

    return in;
}

void GuiContainer::updateLayout()
{
    // The input is complete before the first child moves, so compute sees the state left by the
    // previous layout, such as the old list viewer bounds and panel top, and no mixture of old and
    // new.
    const auto out = GuiContainerLayout::compute (layoutInput());
    // Limits negative sizes to zero and leaves the position alone: a computed width of -6 in a
    // very small window becomes 0. Rectangles from compute can therefore be used without checking
    // them first.
    const auto place = [] (juce::Component& c, juce::Rectangle<int> bounds)
    { c.setBounds (bounds.withWidth (std::max (bounds.getWidth(), 0)).withHeight (std::max (bounds.getHeight(), 0))); };

    // Without a value the banner keeps its last bounds.
    if (out.fileNameBanner.has_value())
        place (fileNameBanner, *out.fileNameBanner);

    place (adjustmentComponent, out.adjustmentSection);
    place (resetButton, out.resetButton);
    place (pauseButton, out.pauseButton);
    // Kept in a member, like bottomMargin below, so that the result of this layout outlives the
    // call.
    resetAndPauseInAdjustmentSection = out.resetAndPauseInAdjustmentSection;
    resetButton.setVisible (out.resetButtonVisible);
    pauseButton.setVisible (out.pauseButtonVisible);
    tooltip.setVisible (out.helpButtonVisible);
    place (tooltip, out.helpButton);
    listButton.setVisible (out.listButtonVisible);
    fileButton.setVisible (out.fileButtonVisible);
    reportButton.setVisible (out.reportButtonVisible);

    place (listButton, out.listButton);
    place (fileButton, out.fileButton);
    place (reportButton, out.reportButton);

    bottomMargin = out.bottomMargin;

    // Bounds and visibility are separate options: the table can be moved without touching its
    // visible flag, or shown and hidden without being moved.
    if (out.listViewer.has_value())
        place (listViewer, *out.listViewer);
    if (out.listViewerVisible.has_value())
        listViewer.setVisible (*out.listViewerVisible);

    // The edge may not exist. If it does, its visibility is set on each layout, but its bounds
    // only when compute supplies them.
    if (listViewerEdge != nullptr)
    {
        listViewerEdge->setVisible (out.listViewerEdgeVisible);

        if (out.listViewerEdge.has_value())
            place (*listViewerEdge, *out.listViewerEdge);
    }

    loudnessCaption.setVisible (out.loudnessCaptionVisible);
    psrPlrCaption.setVisible (out.psrPlrCaptionVisible);

    if (out.loudnessCaption.has_value())
        place (loudnessCaption, *out.loudnessCaption);
    if (out.psrPlrCaption.has_value())
        place (psrPlrCaption, *out.psrPlrCaption);

    place (leftGrid, out.leftGrid);
    place (middleGrid, out.middleGrid);
    place (rightGrid, out.rightGrid);

    // Places a bar with the number belonging to it and, where there is one, the second number such
    // as a maximum or minimum. A column without a value leaves its components where they were.
    // Pass nullptr for a bar that has no second number; where->topNumeric is then not read.
    const auto placeBar = [&place] (const std::optional<GuiContainerLayout::BarPlace>& where, juce::Component& bar,
                                    juce::Component& numeric, juce::Component* topNumeric)
    {
        if (! where.has_value())
            return;

        place (bar, where->bar);
        place (numeric, where->numeric);

        if (topNumeric != nullptr)
            place (*topNumeric, where->topNumeric);
    };

    // The margin goes to all nine numbers, including those whose column gets no place below, so
    // none of them keeps an outdated margin until it is shown again.
    for (auto* numeric : { &momentaryNumeric, &shortTermNumeric, &loudnessRangeNumeric, &integratedNumeric, &psrNumeric,
                           &plrNumeric, &maximumMomentaryNumeric, &maximumShortTermNumeric, &minimumPsrNumeric })
        numeric->setNumberSideMargin (out.numericSideMargin);

    placeBar (out.momentaryColumn, momentaryBar, momentaryNumeric, &maximumMomentaryNumeric);
    // The multichannel bar takes the same rectangle as the momentary bar, so the two lie on top of
    // each other.
    if (out.momentaryColumn.has_value())
        place (multiChannelLoudnessBar, out.momentaryColumn->bar);
    placeBar (out.shortTermBar, shortTermBar, shortTermNumeric, &maximumShortTermNumeric);
    placeBar (out.loudnessRangeBar, loudnessRangeBar, loudnessRangeNumeric, nullptr);
    placeBar (out.integratedBar, integratedBar, integratedNumeric, nullptr);
    placeBar (out.psrBar, psrBar, psrNumeric, &minimumPsrNumeric);
    placeBar (out.plrBar, plrBar, plrNumeric, nullptr);

    // Caption and value share one font, whose height comes from the layout; the mouse position
    // text of the history group gets the same height further down.
    const juce::Font truePeakFont (static_cast<float> (out.truePeakFontHeight));
    truePeakCaptionLabel.setFont (truePeakFont);
    truePeakValueLabel.setFont (truePeakFont);
    place (truePeakCaptionLabel, out.truePeakCaption);
    place (truePeakValueLabel, out.truePeakValue);

    // Only the height follows the layout; the panel keeps its width and position. The size does
    // not pass through place, hence the separate limit at zero.
    if (settingsPanel != nullptr && out.settingsPanelHeight.has_value())
        settingsPanel->setSize (settingsPanel->getWidth(), std::max (*out.settingsPanelHeight, 0));

    // The dialogs share one rectangle and are placed whether they are open or not, so one that
    // opens later already fits the window. The casts are needed because a braced list must have a
    // single element type and the dialogs are of different classes.
    for (juce::Component* dialog : { static_cast<juce::Component*> (&reportWriterDialog),
                                     static_cast<juce::Component*> (&offlineAnalysisDialog),
                                     static_cast<juce::Component*> (&savePresetDialog),
                                     static_cast<juce::Component*> (&deletePresetDialog),
                                     static_cast<juce::Component*> (&cantSaveDialog),
                                     static_cast<juce::Component*> (&messageDialog) })
        place (*dialog, out.dialogs);

    historyGroup.setMousePositionInfoFontHeight (out.truePeakFontHeight);
    const auto& group = out.historyGroup;
    // The group takes its graph measures together with its own bounds in one call, which is why it
    // does not go through place.
    historyGroup.setLayout (group.historyHeight, group.historyWidth, group.graphBottom, group.graphTop, group.bounds.getX(),
                            group.bounds.getY(), group.bounds.getWidth(), std::max (group.bounds.getHeight(), 0));
    historyGroup.setTimeCaptionObstacles (out.shownButtons);
}
