/*
 * Shows a running report's progress and lets the user cancel it. The processor's reportProgress is
 * the shared state: the overlay displays it, and followProgress compares it with the dialog's
 * visibility on each call. Cancelling asks the processor to stop and hides the dialog at once.
 */
#include "offline/ReportWriterDialog.h"

#include "processor/TessaroAudioProcessor.h"

ReportWriterDialog::ReportWriterComponent::ReportWriterComponent (TessaroAudioProcessor& processor)
    : progressOverlay (processor.reportProgress,
                       [this, &processor]
                       {
    processor.cancelWritingReport();

    // Looked up at click time, because the box has no parent yet while it is being constructed.
    if (auto* dialog = findParentComponentOfClass<ReportWriterDialog>())
        dialog->setVisible (false);
      })
{
    addAndMakeVisible (progressOverlay);
}

void ReportWriterDialog::ReportWriterComponent::resized()
{
    progressOverlay.setBounds (getLocalBounds());
}

//==============================================================================
ReportWriterDialog::ReportWriterDialog (TessaroAudioProcessor& owner) : processor (owner), box (owner)
{
    addAndMakeVisible (box);
}

ReportWriterDialog::ProgressStep ReportWriterDialog::stepFor (double reportProgress, bool shown) noexcept
{
    // Tested first, so a report already at 1.0 is shown on one tick, then hidden on the next.
    if (reportProgress != 0.0 && ! shown)
        return ProgressStep::show;

    if ((reportProgress == 0.0 || reportProgress >= 1.0) && shown)
        return ProgressStep::hideAndClearProgress;

    return ProgressStep::nothing;
}

void ReportWriterDialog::followProgress()
{
    switch (stepFor (processor.reportProgress.load(), isVisible()))
    {
        case ProgressStep::show:
            setVisible (true);
            break;

        case ProgressStep::hideAndClearProgress:
            setVisible (false);
            // Without this reset a finished report's 1.0 would show the dialog again on the next
            // tick.
            processor.reportProgress.store (0.0);
            break;

        case ProgressStep::nothing:
            break;
    }
}

void ReportWriterDialog::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

void ReportWriterDialog::resized()
{
    box.setBounds (ProgressPanel::cornerBounds (getWidth(), getHeight()));
}
