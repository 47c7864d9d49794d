/*
 * Takes an audio file from being chosen to being measured, in a panel that lies over the editor.
 * openForFile shows the panel, a background thread registers the format readers where needed and
 * tries to open the file, and showCheckResult passes a readable file to the confirmation and
 * others to an error text. Once confirmed, startAnalysis slides the panel to a corner and hands
 * the file to the processor. followAnalysis has to be called repeatedly, since it notices the end
 * of a measurement by comparing the processor's running flag with the last value seen. Apart from
 * the checking thread, whose file and result are guarded by checkLock, the flow is driven by
 * timers, buttons and component callbacks.
 */
#include "offline/OfflineAnalysisDialog.h"

#include "processor/TessaroAudioProcessor.h"

namespace
{
// Makes a text editor look like a plain label: read only, with transparent background and
// outlines. A title stays on one line at 22 px, while a message wraps, which a long file name or
// format list needs.
void styleText (juce::TextEditor& box, bool isTitle)
{
    box.setReadOnly (true);
    box.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    box.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite);
    box.setColour (juce::TextEditor::highlightColourId, juce::Colours::grey);
    box.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentWhite);
    box.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentWhite);

    if (isTitle)
        box.setFont (juce::Font (22.0f, juce::Font::plain));
    else
        box.setMultiLine (true, true);

    box.setJustification (juce::Justification::centred);
}

void setTextAtStart (juce::TextEditor& box, const juce::String& text)
{
    // applyColourToAllText: the text colour was set before any text existed
    box.setText (text, false);
    box.applyColourToAllText (juce::Colours::black);
    // Leaves the view at the beginning of the text, so a message too long for its box shows its
    // first lines.
    box.setCaretPosition (0);
}

void styleButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.15f));
}

/** A button fitted to its text at 24 px, centred in a 24 px strip taken from the area's bottom. */
void placeCentredAtBottom (juce::TextButton& button, juce::Rectangle<int>& area)
{
    // The area belongs to the caller and shrinks here, so whatever is laid out afterwards stays
    // above the button.
    auto strip = area.removeFromBottom (24);
    button.changeWidthToFitText (24);
    button.setBounds (strip.withSizeKeepingCentre (button.getWidth(), 24));
}

/** Title (32 px) and, 16 px below, the message: the rest, or messageHeight px. */
void placeTitleAndMessage (juce::TextEditor& title, juce::TextEditor& message, juce::Rectangle<int>& area,
                           int messageHeight = -1)
{
    title.setBounds (area.removeFromTop (32));
    area.removeFromTop (16);
    // With the default of -1 the message fills the area and the area is left unreduced, so this
    // has to be the last placement. With a height given, the space below the message stays in area
    // for the caller, as the spinner needs.
    message.setBounds (messageHeight < 0 ? area : area.removeFromTop (messageHeight));
}

// Searches upwards through the parents, so the result is null while the component is not inside a
// dialog. Callers test it before use.
OfflineAnalysisDialog* dialogOf (juce::Component& component)
{
    return component.findParentComponentOfClass<OfflineAnalysisDialog>();
}

OfflineAnalysisDialog::OfflineAnalysisComponent* panelOf (juce::Component& component)
{
    return component.findParentComponentOfClass<OfflineAnalysisDialog::OfflineAnalysisComponent>();
}

/** "*.wav, *.bwf, ..." from the registry's wildcard list. */
juce::String supportedFormatList (TessaroAudioProcessor& processor)
{
    auto* formats = processor.getAudioFormatManager();

    if (formats == nullptr)
        return {};

    // The wildcard string is separated by semicolons: "*.wav;*.aiff" becomes "*.wav, *.aiff".
    // Empty entries are dropped, or they would show as two commas in a row.
    auto patterns = juce::StringArray::fromTokens (formats->getWildcardForAllFormats(), ";", "");
    patterns.removeEmptyStrings();
    return patterns.joinIntoString (", ");
}
} // namespace

//==============================================================================
OfflineAnalysisDialog::RegisterAudioFormatsOverlay::Spinner::Spinner()
{
    startTimerHz (60);
}

void OfflineAnalysisDialog::RegisterAudioFormatsOverlay::Spinner::paint (juce::Graphics& g)
{
    getLookAndFeel().drawSpinningWaitAnimation (g, juce::Colours::black, 0, 0, getWidth(), getHeight());
}

void OfflineAnalysisDialog::RegisterAudioFormatsOverlay::Spinner::timerCallback()
{
    // The timer runs for the spinner's whole life, also while its overlay is hidden; the test
    // saves the repaints then.
    if (isShowing())
        repaint();
}

OfflineAnalysisDialog::RegisterAudioFormatsOverlay::RegisterAudioFormatsOverlay (TessaroAudioProcessor& owner)
    : juce::Thread ("RegisterAudioFormats"), processor (owner)
{
    styleText (title, true);
    styleText (message, false);
    setTextAtStart (title, "Preparing the audio format readers...");
    styleButton (cancelButton);
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    cancelButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &title, &message, &cancelButton, &spinner })
        addAndMakeVisible (child);
}

OfflineAnalysisDialog::RegisterAudioFormatsOverlay::~RegisterAudioFormatsOverlay()
{
    cancelButton.removeListener (this);
    // The registration cannot be interrupted; it takes a few milliseconds.
    stopThread (5000);
    // Comes after stopThread because run starts this timer as its last step; stopped earlier, it
    // could be started again by the ending thread.
    stopTimer();
}

// Sets the file to check and makes sure the thread runs. The outcome arrives later in
// timerCallback, so the caller gets nothing back here.
void OfflineAnalysisDialog::RegisterAudioFormatsOverlay::start (const juce::File& fileToCheck)
{
    {
        const juce::ScopedLock lock (checkLock);
        file = fileToCheck;
    }

    // Clears a cancel from an earlier file, which would otherwise make timerCallback drop the
    // result of this one.
    abandoned = false;
    setTextAtStart (message, "Preparing to read " + fileToCheck.getFileName() + ".");
    setVisible (true);

    // A second file while the thread still runs takes the first one's place.
    startThread (juce::Thread::Priority::low);
}

// Registers the formats, then checks files until the one just checked is still the one wanted. If
// start sets file B while A is being opened, the loop goes round again for B. The result is left
// in checkedFile and result, and the timer carries it to the message thread.
void OfflineAnalysisDialog::RegisterAudioFormatsOverlay::run()
{
    // Read before registering, since afterwards the answer would be true in either case. It
    // decides between the 100 ms and the 1 ms delay at the end.
    const bool registering = ! processor.areAudioFormatsRegistered();
    processor.registerAudioFormats();

    // Another caller may be registering; the formats are usable once announced.
    while (! processor.areAudioFormatsRegistered())
    {
        if (threadShouldExit())
            return;

        juce::Thread::sleep (5);
    }

    auto& formats = *processor.getAudioFormatManager();

    for (;;)
    {
        juce::File toCheck;
        {
            const juce::ScopedLock lock (checkLock);
            toCheck = file;
        }

        // The same checks as the analysis makes before it resets anything.
        auto check = FileCheck::readable;

        // The reader is opened just to see whether it can be and is dropped at once. When that
        // fails, the extension alone picks the message: a damaged "a.wav" is unreadable if some
        // format claims .wav, while a type that no format claims is unsupported.
        if (OfflineProcessor::openReader (formats, toCheck) == nullptr)
            check = formats.findFormatForFileExtension (toCheck.getFileExtension()) != nullptr
                        ? FileCheck::unreadable
                        : FileCheck::unsupportedType;

        // Held to the end of the pass, so the result is stored and the wanted file compared in one
        // step. A file set by start is either seen by this comparison or arrives after it, and
        // then timerCallback notices the mismatch.
        const juce::ScopedLock lock (checkLock);
        checkedFile = toCheck;
        result = check;

        if (file == toCheck || threadShouldExit())
            break;
    }

    // After a registration the spinner stays a moment, so the step is seen.
    startTimer (registering ? 100 : 1);
}

// Hands a finished check to the panel. The fields are copied out under the lock, which is released
// before the panel is called, so the next overlay opens without holding up the thread.
void OfflineAnalysisDialog::RegisterAudioFormatsOverlay::timerCallback()
{
    juce::File checked;
    auto check = FileCheck::unsupportedType;
    {
        const juce::ScopedLock lock (checkLock);

        // Another file came after this result: the thread checks it next (started again when
        // it had already left), and this timer asks again.
        if (checkedFile != file)
        {
            if (! isThreadRunning())
                startThread (juce::Thread::Priority::low);

            return;
        }

        checked = checkedFile;
        check = result;
    }

    stopTimer();
    setVisible (false);

    // After a cancel the thread still finishes its check; the result ends here and no further
    // overlay opens.
    if (abandoned)
        return;

    if (auto* panel = panelOf (*this))
        panel->showCheckResult (checked, check);
}

void OfflineAnalysisDialog::RegisterAudioFormatsOverlay::resized()
{
    auto area = getLocalBounds().reduced (10);
    placeCentredAtBottom (cancelButton, area);
    placeTitleAndMessage (title, message, area, 32);
    area.removeFromBottom (20);
    // The spinner is a square of at most 40 px, smaller where room is short. In a panel 230 px
    // high, 62 px remain below the message and it gets its 40; in one 160 px high nothing remains
    // and the side is 0.
    const int side = juce::jmin (40, area.getWidth(), area.getHeight());
    spinner.setBounds (area.withSizeKeepingCentre (juce::jmax (0, side), juce::jmax (0, side)));
}

void OfflineAnalysisDialog::RegisterAudioFormatsOverlay::buttonClicked (juce::Button* button)
{
    if (button != &cancelButton)
        return;

    // The thread is not stopped, so the click returns at once. The flag tells timerCallback to
    // ignore what it finds.
    abandoned = true;
    setVisible (false);

    if (auto* dialog = dialogOf (*this))
        dialog->setVisible (false);
}

//==============================================================================
OfflineAnalysisDialog::CantReadFileOverlay::CantReadFileOverlay()
{
    styleText (title, true);
    styleText (message, false);
    styleButton (cancelButton);
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    cancelButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &title, &message, &cancelButton })
        addAndMakeVisible (child);
}

OfflineAnalysisDialog::CantReadFileOverlay::~CantReadFileOverlay()
{
    cancelButton.removeListener (this);
}

void OfflineAnalysisDialog::CantReadFileOverlay::show (const juce::String& titleText, const juce::String& messageText)
{
    setTextAtStart (title, titleText);
    setTextAtStart (message, messageText);
    setVisible (true);
}

void OfflineAnalysisDialog::CantReadFileOverlay::resized()
{
    auto area = getLocalBounds().reduced (10);
    placeCentredAtBottom (cancelButton, area);
    placeTitleAndMessage (title, message, area);
}

void OfflineAnalysisDialog::CantReadFileOverlay::buttonClicked (juce::Button* button)
{
    if (button != &cancelButton)
        return;

    setVisible (false);

    if (auto* dialog = dialogOf (*this))
        dialog->setVisible (false);
}

//==============================================================================
OfflineAnalysisDialog::ConfirmationOverlay::ConfirmationOverlay (TessaroAudioProcessor& owner,
                                                                 juce::Value& showConfirmation)
    : processor (owner)
{
    styleText (title, true);
    styleText (message, false);
    setTextAtStart (title, "Start a new measurement?");

    // Shares the caller's value instead of copying it, so a click on the toggle changes the
    // setting itself, and a change made elsewhere shows in the toggle.
    showConfirmationToggle.getToggleStateValue().referTo (showConfirmation);
    // A focused JUCE button takes the return key as a click on itself. Without focus the toggle
    // leaves that key to continueButton's shortcut.
    showConfirmationToggle.setWantsKeyboardFocus (false);
    showConfirmationToggle.setMouseClickGrabsKeyboardFocus (false);
    showConfirmationToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::black);
    showConfirmationToggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::black);
    showConfirmationToggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::black);

    styleButton (continueButton);
    styleButton (cancelButton);
    continueButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    continueButton.addListener (this);
    cancelButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &title, &message, &showConfirmationToggle,
                                                                 &continueButton, &cancelButton })
        addAndMakeVisible (child);
}

OfflineAnalysisDialog::ConfirmationOverlay::~ConfirmationOverlay()
{
    continueButton.removeListener (this);
    cancelButton.removeListener (this);
}

void OfflineAnalysisDialog::ConfirmationOverlay::start (const juce::File& fileToAnalyse)
{
    // Ends a wait begun for an earlier file. Left running, the timer would start the new file as
    // soon as the old analysis ended, without asking.
    stopTimer();
    file = fileToAnalyse;
    setTextAtStart (message, "This will reset the current measurement and start measuring " + file.getFileName() + ".");

    // With the toggle off the question is skipped and the file goes straight on, as if Continue
    // had been pressed.
    if (showConfirmationToggle.getToggleState())
        setVisible (true);
    else
        continueWithFile();
}

void OfflineAnalysisDialog::ConfirmationOverlay::continueWithFile()
{
    // Never two analyses at once: the running one is cancelled, and the new one starts when its
    // thread has ended (polled here), normally within a block of the file.
    if (processor.isOfflineAnalysisBusy())
    {
        processor.cancelOfflineAnalysis();
        startTimer (10);
        return;
    }

    setVisible (false);

    if (auto* dialog = dialogOf (*this))
        dialog->startAnalysis (file);
}

// Polls until the cancelled analysis is no longer busy, then starts the waiting file. The timer is
// stopped first, so the file is started once.
void OfflineAnalysisDialog::ConfirmationOverlay::timerCallback()
{
    if (processor.isOfflineAnalysisBusy())
        return;

    stopTimer();
    setVisible (false);

    if (auto* dialog = dialogOf (*this))
    {
        // The editor may have hidden the dialog when it saw the previous analysis end.
        dialog->setVisible (true);
        dialog->startAnalysis (file);
    }
}

void OfflineAnalysisDialog::ConfirmationOverlay::resized()
{
    auto area = getLocalBounds().reduced (10);

    auto buttons = area.removeFromBottom (24);
    continueButton.changeWidthToFitText (24);
    cancelButton.changeWidthToFitText (24);
    // Both buttons are centred as one block with 10 px between them. Widths of 80 and 60 give a
    // block of 150: the first takes the left 80, the second the right 60, and 10 stay free.
    const int pairWidth = continueButton.getWidth() + 10 + cancelButton.getWidth();
    auto pair = buttons.withSizeKeepingCentre (pairWidth, 24);
    continueButton.setBounds (pair.removeFromLeft (continueButton.getWidth()));
    cancelButton.setBounds (pair.removeFromRight (cancelButton.getWidth()));

    area.removeFromBottom (10);
    auto toggleStrip = area.removeFromBottom (24);
    showConfirmationToggle.changeWidthToFitText();
    showConfirmationToggle.setBounds (toggleStrip.withSizeKeepingCentre (showConfirmationToggle.getWidth(), 24));

    placeTitleAndMessage (title, message, area);
}

void OfflineAnalysisDialog::ConfirmationOverlay::buttonClicked (juce::Button* button)
{
    if (button == &continueButton)
    {
        continueWithFile();
        return;
    }

    if (button != &cancelButton)
        return;

    // Also drops a file that is waiting for the previous analysis to end, so cancelling leaves
    // nothing that could start later.
    stopTimer();
    setVisible (false);
    auto* dialog = dialogOf (*this);

    if (processor.offlineAnalysisRunning.load())
    {
        // Declining the new file does not end a measurement that is still running, so the panel
        // goes back to showing its progress.
        if (auto* panel = panelOf (*this))
            panel->showProgress();

        // openForFile had moved the panel to the middle; the layout puts it back in the corner
        // while an analysis runs.
        if (dialog != nullptr)
            dialog->resized();
    }
    else if (dialog != nullptr)
        dialog->setVisible (false);
}

//==============================================================================
OfflineAnalysisDialog::OfflineAnalysisComponent::OfflineAnalysisComponent (TessaroAudioProcessor& owner,
                                                                           juce::Value& showConfirmation)
    : processor (owner),
      registerAudioFormatsOverlay (owner),
      confirmationOverlay (owner, showConfirmation),
      progressOverlay (owner.offlineAnalysisProgress,
                       [this]
                       {
    // Asks the processor to stop and hides everything at once, without waiting for the analysis to
    // end. followAnalysis sees the end later and resets the progress.
    processor.cancelOfflineAnalysis();
    progressOverlay.setVisible (false);

    if (auto* dialog = findParentComponentOfClass<OfflineAnalysisDialog>())
        dialog->setVisible (false);
      })
{
    // Added hidden: the overlays lie on top of each other, and each step of the flow shows its
    // own.
    for (auto* overlay : std::initializer_list<juce::Component*> { &registerAudioFormatsOverlay, &confirmationOverlay,
                                                                   &cantReadFileOverlay, &progressOverlay })
        addChildComponent (overlay);
}

void OfflineAnalysisDialog::OfflineAnalysisComponent::startForFile (const juce::File& file)
{
    for (auto* overlay : std::initializer_list<juce::Component*> { &registerAudioFormatsOverlay, &confirmationOverlay,
                                                                   &cantReadFileOverlay, &progressOverlay })
        overlay->setVisible (false);

    // The file is checked off the message thread in every case; the first time the readers
    // are registered before.
    registerAudioFormatsOverlay.start (file);
}

void OfflineAnalysisDialog::OfflineAnalysisComponent::showCheckResult (const juce::File& file, FileCheck check)
{
    if (check == FileCheck::readable)
    {
        confirmationOverlay.start (file);
        return;
    }

    const auto texts = cantReadTexts (file, check, supportedFormatList (processor));
    cantReadFileOverlay.show (texts.first, texts.second);
}

// Returns the title and the message. An unsupported "a.xyz" gives the title "Can't read a xyz
// file" and a message with the supported formats; a name without an extension gets a title of its
// own, as there is no type to name.
std::pair<juce::String, juce::String> OfflineAnalysisDialog::cantReadTexts (const juce::File& file, FileCheck check,
                                                                            const juce::String& formatList)
{
    const auto name = file.getFileName();

    // A file of a type that can be read is not read because of the file itself.
    if (check == FileCheck::unreadable)
        return { "Can't read the file", "Can't read the file " + name + "." };

    const auto extension = file.getFileExtension().fromFirstOccurrenceOf (".", false, false);
    const auto title = extension.isEmpty() ? juce::String ("Can't read a file without an extension")
                                           : "Can't read a " + extension + " file";
    return { title, "Can't read the file " + name + ". Supported file formats are\n" + formatList + "." };
}

// Returns whether the processor accepted the file. On success the progress is shown before
// onAnalysisStarted is called, which may be unset; on refusal the dialog closes.
bool OfflineAnalysisDialog::OfflineAnalysisComponent::beginAnalysis (const juce::File& file)
{
    if (processor.startOfflineAnalysis (file))
    {
        showProgress();

        if (auto* dialog = findParentComponentOfClass<OfflineAnalysisDialog>())
            if (dialog->onAnalysisStarted != nullptr)
                dialog->onAnalysisStarted (file);

        return true;
    }

    if (auto* dialog = findParentComponentOfClass<OfflineAnalysisDialog>())
        dialog->setVisible (false);

    return false;
}

void OfflineAnalysisDialog::OfflineAnalysisComponent::showProgress()
{
    // Hides no other overlay; the callers have done so, or none has been shown yet.
    progressOverlay.setVisible (true);
}

void OfflineAnalysisDialog::OfflineAnalysisComponent::showReadError (const juce::String& text)
{
    for (auto* overlay : std::initializer_list<juce::Component*> { &registerAudioFormatsOverlay, &confirmationOverlay,
                                                                   &progressOverlay })
        overlay->setVisible (false);

    cantReadFileOverlay.show ("Can't read the file", text);
}

void OfflineAnalysisDialog::OfflineAnalysisComponent::resized()
{
    const auto inner = getLocalBounds().reduced (12);
    registerAudioFormatsOverlay.setBounds (inner);
    confirmationOverlay.setBounds (inner);
    cantReadFileOverlay.setBounds (inner);
    // The progress overlay fills the whole panel, without the 12 px margin of the others, because
    // the panel shrinks to the corner size while it shows.
    progressOverlay.setBounds (getLocalBounds());
}

//==============================================================================
OfflineAnalysisDialog::OfflineAnalysisDialog (TessaroAudioProcessor& owner, juce::Value& showConfirmation)
    : processor (owner), offlineAnalysisComponent (owner, showConfirmation)
{
    addAndMakeVisible (offlineAnalysisComponent);
    // The dialog can be created while an analysis is already running. Taking over the flag here
    // lets followAnalysis notice its end, and the progress is shown straight away.
    lastSeenRunning = processor.offlineAnalysisRunning.load();

    if (lastSeenRunning)
    {
        setVisible (true);
        offlineAnalysisComponent.showProgress();
    }
}

OfflineAnalysisDialog::~OfflineAnalysisDialog()
{
    // The animator belongs to the desktop and outlives this dialog. With false the panel stays
    // where it is instead of jumping to its destination.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&offlineAnalysisComponent, false);
}

// Centres the panel at 70 % of the width and 80 % of the height, at most 230 px high. In 1000 x
// 600 that is x 150, y 185, 700 x 230; in 1000 x 200 the height is 160 and y is 20.
juce::Rectangle<int> OfflineAnalysisDialog::idleBounds (int width, int height) noexcept
{
    const int h = juce::jmin (230, static_cast<int> (height * 0.8));
    return { static_cast<int> (width * 0.15), (height - h) / 2, static_cast<int> (width * 0.7), h };
}

void OfflineAnalysisDialog::openForFile (const juce::File& file)
{
    // A slide to the corner that is still under way would go on moving the panel after the bounds
    // set next.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&offlineAnalysisComponent, false);
    offlineAnalysisComponent.setBounds (idleBounds (getWidth(), getHeight()));
    setVisible (true);
    offlineAnalysisComponent.startForFile (file);
}

void OfflineAnalysisDialog::startAnalysis (const juce::File& file)
{
    // Slides the panel to the corner in one second at full opacity. The analysis does not wait for
    // the slide.
    juce::Desktop::getInstance().getAnimator().animateComponent (
        &offlineAnalysisComponent, ProgressPanel::cornerBounds (getWidth(), getHeight()), 1.0f, 1000, false, 0.0, 0.0);

    // Started here, so its end is seen even when it comes before the editor's next tick.
    if (offlineAnalysisComponent.beginAnalysis (file))
        lastSeenRunning = true;
}

// Acts on the change from running to ended, so repeated calls in between do nothing. A short
// analysis may be over before the first call; since startAnalysis has set lastSeenRunning, its end
// still counts as a change.
void OfflineAnalysisDialog::followAnalysis()
{
    const bool running = processor.offlineAnalysisRunning.load();

    if (running == lastSeenRunning)
        return;

    lastSeenRunning = running;

    if (running)
        return;

    // Keeps the next analysis from opening with the progress of this one.
    processor.offlineAnalysisProgress.store (0.0);

    // Waiting to start the next file: that flow shows the dialog again itself.
    if (offlineAnalysisComponent.confirmationOverlay.isWaitingForPrevious())
    {
        setVisible (false);
        return;
    }

    const auto error = processor.getOfflineAnalysisErrorText();

    if (error.isEmpty())
    {
        setVisible (false);
        return;
    }

    // A failed analysis leaves the panel in the corner, or on its way there. It is brought back to
    // the middle, where the error text has room, and the dialog is shown again in case it was
    // hidden.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&offlineAnalysisComponent, false);
    offlineAnalysisComponent.setBounds (idleBounds (getWidth(), getHeight()));
    offlineAnalysisComponent.showReadError (error);
    setVisible (true);
}

// Derives the state from what is visible, so there is no separate state to keep in step. Waiting
// is tested before visibility because followAnalysis hides the dialog while the next file still
// waits. A visible dialog without an open overlay counts as hidden.
OfflineAnalysisDialog::State OfflineAnalysisDialog::getState() const
{
    const auto& panel = offlineAnalysisComponent;

    if (panel.confirmationOverlay.isWaitingForPrevious())
        return State::waitingForPrevious;
    if (! isVisible())
        return State::hidden;
    if (panel.registerAudioFormatsOverlay.isVisible())
        return State::registering;
    if (panel.cantReadFileOverlay.isVisible())
        return State::cantRead;
    if (panel.confirmationOverlay.isVisible())
        return State::confirming;
    if (panel.progressOverlay.isVisible())
        return State::running;
    return State::hidden;
}

void OfflineAnalysisDialog::resized()
{
    // The place depends on the processor's flag and not on the visible overlay, so a resized
    // editor keeps a running measurement in its corner.
    offlineAnalysisComponent.setBounds (processor.offlineAnalysisRunning.load()
                                            ? ProgressPanel::cornerBounds (getWidth(), getHeight())
                                            : idleBounds (getWidth(), getHeight()));
}

void OfflineAnalysisDialog::mouseDown (const juce::MouseEvent&)
{
    // A click beside the panel closes the dialog, except during an analysis, whose progress and
    // cancel button have to stay within reach.
    if (! processor.offlineAnalysisRunning.load())
        setVisible (false);
}
