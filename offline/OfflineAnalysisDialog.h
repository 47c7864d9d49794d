#pragma once

#include "offline/ProgressPanel.h"
#include "settings/DialogBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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
        /** The registration of the readers and then the file check run (the spinner shows). */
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

    /** Called when an analysis has really started, with its file (after the confirmation and the
        file check); the editor sets the gain and names the file then. */
    std::function<void (const juce::File&)> onAnalysisStarted;

    /** Panel bounds in a dialog of width x height while the user decides: 70 % wide, at most 230
        px high, centred. While an analysis runs: ProgressPanel::cornerBounds. */
    static juce::Rectangle<int> idleBounds (int width, int height) noexcept;

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    //==============================================================================
    class OfflineAnalysisComponent;

    /** What a file check found. */
    enum class FileCheck
    {
        readable,
        /** No registered format reads files of its extension (or it has none). */
        unsupportedType,
        /** A format for its type exists, but the file is missing, damaged or cut off. */
        unreadable
    };

    /** The can't-read notice's title and message for a file the check refused; formatList is
        "*.wav, *.bwf, ..." . */
    static std::pair<juce::String, juce::String> cantReadTexts (const juce::File& file, FileCheck check,
                                                                const juce::String& formatList);

    /** Registers the processor's audio formats (the first time) and checks the stored file on
        its thread "RegisterAudioFormats", with a spinner: opening a reader can take long (JUCE
        scans an MP3 for its length). When done, the panel shows the result for the file (unless
        cancelled meanwhile). */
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
        /** The registration or the check is still going on (its result not handed over yet). */
        bool isCheckRunning() const { return isThreadRunning() || isTimerRunning(); }

        void resized() override;
        void buttonClicked (juce::Button* button) override;

        juce::TextEditor title, message;
        juce::TextButton cancelButton { "Cancel" };
        Spinner spinner;

    private:
        void run() override;
        void timerCallback() override;

        TessaroAudioProcessor& processor;
        bool abandoned = false;

        // The file asked about and what the thread found, for which file; a file given while
        // the thread runs is checked after the one in hand.
        juce::CriticalSection checkLock;
        juce::File file;
        juce::File checkedFile;
        FileCheck result = FileCheck::unsupportedType;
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
        /** Readable: the confirmation; else the can't-read notice. */
        void showCheckResult (const juce::File& file, FileCheck check);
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
