#pragma once

#include "offline/ProgressPanel.h"
#include "settings/DialogBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TessaroAudioProcessor;

/** Leads the user from a chosen or dropped audio file to a running offline analysis and shows
    its progress: over the dimmed editor one rounded panel holds one of four overlays at a time:
    the registration of the audio format readers (once per processor, on a thread of its own), the
    notice that the file can't be read, the confirmation before the current measurement is
    replaced, and the progress bar with its cancel button. The panel is large and centred while
    the user decides, small in the top left corner while the analysis runs.

    The editor owns one, hidden, gives it its whole area, calls openForFile with the file, and from
    its 20 Hz timer calls followAnalysis. A new analysis starts only after the previous thread has
    ended; Continue while one runs cancels it and starts the new one as soon as it is gone.
    [message thread] */
class OfflineAnalysisDialog : public DialogBackdrop
{
public:
    enum class State
    {
        hidden,
        registering,
        cantRead,
        confirming,
        waitingForPrevious,
        running
    };

    /** showConfirmation: the program-wide setting "showOfflineAnalysisConfirmation". Shows the
        progress at once when an analysis already runs (an editor opened meanwhile). */
    OfflineAnalysisDialog (TessaroAudioProcessor& processor, juce::Value& showConfirmation);
    ~OfflineAnalysisDialog() override;

    /** Shows the dialog for the file: registration first when needed, then the check, then the
        confirmation (or the start at once when the confirmation is switched off). */
    void openForFile (const juce::File& file);

    /** Starts the analysis and moves the panel into the corner (animated, 1 s). */
    void startAnalysis (const juce::File& file);

    /** The editor's tick: when the processor's analysis has ended since the last call, the
        progress goes back to 0 and the dialog hides, or shows "Can't read the file" when the
        analysis could not read its file. */
    void followAnalysis();

    State getState() const;

    /** Panel bounds in a dialog of width x height while the user decides: 70 % wide, at most 230
        px high, centred. While an analysis runs: ProgressPanel::cornerBounds. */
    static juce::Rectangle<int> idleBounds (int width, int height) noexcept;

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    //==============================================================================
    class OfflineAnalysisComponent;

    /** Registers the processor's audio formats on its thread "RegisterAudioFormats" with a
        spinner; when done, the panel checks the stored file (unless cancelled meanwhile). */
    class RegisterAudioFormatsOverlay : public juce::Component,
                                        public juce::Button::Listener,
                                        private juce::Thread,
                                        private juce::Timer
    {
    public:
        class Spinner : public juce::Component, private juce::Timer
        {
        public:
            Spinner();
            void paint (juce::Graphics& g) override;

        private:
            void timerCallback() override;
        };

        explicit RegisterAudioFormatsOverlay (TessaroAudioProcessor& processor);
        ~RegisterAudioFormatsOverlay() override;

        void start (const juce::File& file);
        /** Forgets a registration in progress: its completion checks nothing. */
        void abandon();

        void resized() override;
        void buttonClicked (juce::Button* button) override;

        juce::TextEditor title, message;
        juce::TextButton cancelButton { "Cancel" };
        Spinner spinner;

    private:
        void run() override;
        void timerCallback() override;

        TessaroAudioProcessor& processor;
        juce::File file;
        bool abandoned = false;
    };

    class CantReadFileOverlay : public juce::Component, public juce::Button::Listener
    {
    public:
        CantReadFileOverlay();
        ~CantReadFileOverlay() override;

        void show (const juce::String& titleText, const juce::String& messageText);

        void resized() override;
        void buttonClicked (juce::Button* button) override;

        juce::TextEditor title, message;
        juce::TextButton cancelButton { "Cancel" };
    };

    class ConfirmationOverlay : public juce::Component, public juce::Button::Listener, private juce::Timer
    {
    public:
        ConfirmationOverlay (TessaroAudioProcessor& processor, juce::Value& showConfirmation);
        ~ConfirmationOverlay() override;

        /** Asks about the file, or takes Continue at once when the confirmation is off. */
        void start (const juce::File& file);
        /** True while Continue waits for the previous analysis to end. */
        bool isWaitingForPrevious() const { return isTimerRunning(); }

        void paint (juce::Graphics&) override {}
        void resized() override;
        void buttonClicked (juce::Button* button) override;

        juce::TextEditor title, message;
        juce::ToggleButton showConfirmationToggle { "Show this confirmation" };
        juce::TextButton continueButton { "Continue" };
        juce::TextButton cancelButton { "Cancel" };

    private:
        void continueWithFile();
        void timerCallback() override;

        TessaroAudioProcessor& processor;
        juce::File file;
    };

    using ProgressOverlay = ProgressPanel::ProgressOverlay;

    /** The rounded panel with the four overlays. */
    class OfflineAnalysisComponent : public ProgressPanel::RoundedPanel
    {
    public:
        OfflineAnalysisComponent (TessaroAudioProcessor& processor, juce::Value& showConfirmation);

        void startForFile (const juce::File& file);
        /** A reader for the file: the confirmation; none: the can't-read notice with the formats
            that can be read. */
        void checkFile (const juce::File& file);
        /** Starts the analysis and shows its progress; false (and the dialog hidden) when the
            processor did not start it. */
        bool beginAnalysis (const juce::File& file);
        void showProgress();
        void showReadError (const juce::String& text);

        void resized() override;

        TessaroAudioProcessor& processor;
        RegisterAudioFormatsOverlay registerAudioFormatsOverlay;
        ConfirmationOverlay confirmationOverlay;
        CantReadFileOverlay cantReadFileOverlay;
        ProgressOverlay progressOverlay;
    };

    OfflineAnalysisComponent& getPanel() noexcept { return offlineAnalysisComponent; }

private:
    TessaroAudioProcessor& processor;
    OfflineAnalysisComponent offlineAnalysisComponent;
    bool lastSeenRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OfflineAnalysisDialog)
};
