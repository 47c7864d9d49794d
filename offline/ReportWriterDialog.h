#pragma once

#include "offline/ProgressPanel.h"
#include "settings/DialogBackdrop.h"

class TessaroAudioProcessor;

/** While a measurement report is written, a small rounded box in the editor's top left corner
    with a progress bar and a cancel button (Escape and Return press it), over the dimmed editor.
    The editor owns one, hidden, gives it its whole area and calls followProgress from its 20 Hz
    timer, which shows and hides it from the processor's reportProgress. A click on the dimmed
    area hides it; a report still running brings it back on the next tick. [message thread] */
class ReportWriterDialog : public DialogBackdrop
{
public:
    using ProgressOverlay = ProgressPanel::ProgressOverlay;

    /** The box: the rounded panel with the progress overlay filling it. */
    class ReportWriterComponent : public ProgressPanel::RoundedPanel
    {
    public:
        explicit ReportWriterComponent (TessaroAudioProcessor& processor);
        void resized() override;

        ProgressOverlay progressOverlay;
    };

    explicit ReportWriterDialog (TessaroAudioProcessor& processor);

    /** What the editor's tick does with the dialog for a report progress (0 = none running,
        between 0 and 1 running, 1 or more done) and whether the dialog is shown. */
    enum class ProgressStep
    {
        nothing,
        show,
        hideAndClearProgress
    };

    static ProgressStep stepFor (double reportProgress, bool shown) noexcept;

    /** The editor's tick: applies stepFor to this dialog and the processor's reportProgress. */
    void followProgress();

    ReportWriterComponent& getBox() noexcept { return box; }

    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;

private:
    TessaroAudioProcessor& processor;
    ReportWriterComponent box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReportWriterDialog)
};
