/*
 * Shows a banner that tells the user whether a newer version exists. checkForUpdate() starts a
 * request at once or after a delay; a low-priority thread fetches the version text and, when it is
 * newer, the release notes, then posts a Reply to the message thread. There requestFinished()
 * chooses between an error dialog, silence and the banner, which slides in a moment later. One
 * timer drives both the delayed request and the slide, and requestPending tells timerCallback()
 * which is due. siteAddress has to be set before a banner is made, since the constructor puts its
 * domain on a button.
 */
#include "standalone/UpdateNotificator.h"

#include "processor/StateAttributes.h"
#include "processor/StateXmlText.h"
#include "settings/MessageDialog.h"

#include <cstring>

// An empty address turns the check off: startRequest() then returns without a request or a
// message.
juce::String UpdateNotificator::siteAddress;
SiteRequest::Limits UpdateNotificator::requestLimits;

namespace
{
constexpr int width = 500;
constexpr int height = 300;
constexpr int slideMs = 300;

const char* const checkFailedTitle = "Couldn't check for an update";

// '<' characters a release-notes page may hold: a few hundred elements are a long page, and
// the parser's recursion stays far within a thread's stack.
constexpr int maximumNotesMarkup = 2048;

juce::String siteName (const juce::String& address)
{
    return juce::URL (address).getDomain();
}

juce::String noAnswerText()
{
    return "The Brevanto web site did not answer. Please check that your network is working correctly, and make "
           "sure that any firewall/security software installed on your machine isn't blocking your web "
           "connection. If your connection is fine, this is most likely a temporary problem; if it persists, "
           "please contact Brevanto's support.";
}

juce::String improperAnswerText()
{
    return "The Brevanto web site did not answer properly, so the update check was abandoned. This is most likely "
           "a temporary problem; if it persists, please contact Brevanto's support. You can also look for a new "
           "version on the Brevanto web site.";
}
} // namespace

//==============================================================================
UpdateNotificator::LatestVersionRequester::LatestVersionRequester (UpdateNotificator& ownerToUse,
                                                                   const juce::String& siteAddressToUse,
                                                                   bool betaVersions)
    : juce::Thread ({}),
      owner (&ownerToUse),
      site (siteAddressToUse),
      beta (betaVersions),
      limits (UpdateNotificator::requestLimits)
{
    // Comes last, because run() may begin at once and reads the members initialised above.
    startThread (juce::Thread::Priority::low);
}

// Blocks the deleting thread until run() has ended, for ten seconds at most.
UpdateNotificator::LatestVersionRequester::~LatestVersionRequester()
{
    // A request in progress notices this at its next progress report and ends.
    stopThread (10000);
}

// Runs on the requester's own thread, so it touches no component: everything it learns travels in
// the Reply.
void UpdateNotificator::LatestVersionRequester::run()
{
    const auto shouldStop = [this] { return threadShouldExit(); };
    const auto version = SiteRequest::get (site + UpdateCheck::latestVersionPath (beta), limits, shouldStop);

    Reply reply;
    reply.outcome = version.outcome;
    reply.version = version.text;

    // Notes are fetched only for a newer version. When that second request fails, the outcome
    // stays that of the first one, so the new version is still announced, with an empty notes
    // field.
    if (version.outcome == SiteRequest::Outcome::ok
        && UpdateCheck::decide (version.text, StateAttributes::applicationVersion) == UpdateCheck::Decision::newer)
    {
        const auto notes = SiteRequest::get (
            site + UpdateCheck::releaseNotesPath (beta, StateAttributes::applicationVersion), limits, shouldStop);

        if (notes.outcome == SiteRequest::Outcome::ok)
        {
            // Read as data only; the parser resolves no external entities. Notes beyond the
            // bounds of a release-notes page (deep nesting that would overflow the parser's
            // recursion on this thread, a DOCTYPE with entities) are not parsed: none are shown.
            const char* utf8 = notes.text.toRawUTF8();

            if (StateXmlText::isSafeToParse (utf8, std::strlen (utf8), limits.maxBytes, maximumNotesMarkup))
            {
                // Malformed text gives a null document, for which releaseNotes() returns no runs.
                const auto document = juce::XmlDocument::parse (notes.text);
                reply.notes = UpdateCheck::releaseNotes (document.get());
            }
        }
    }

    if (threadShouldExit())
        return;

    // The reply is captured by value, as run() has returned by the time the message is handled.
    // The banner may be gone by then too; the pointer is null in that case and the reply is
    // dropped.
    juce::MessageManager::callAsync (
        [target = owner, reply]
        {
        if (auto* banner = target.getComponent())
            banner->requestFinished (reply);
    });
}

//==============================================================================
UpdateNotificator::UpdateNotificator (juce::Value& automaticCheckSource, juce::Value& betaVersionsSource,
                                      MessageDialog* dialog)
    : messageDialog (dialog)
{
    automaticCheck.referTo (automaticCheckSource);
    betaVersions.referTo (betaVersionsSource);

    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFont (juce::Font (20.0f, juce::Font::plain));

    automaticCheckButton.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    automaticCheckButton.setAlpha (0.4f);
    automaticCheckButton.setWantsKeyboardFocus (false);
    // The button's state, automaticCheck and the caller's source now share one value, so a click
    // reaches the source without a listener.
    automaticCheckButton.getToggleStateValue().referTo (automaticCheck);

    releaseNotesEditor.setMultiLine (true, true);
    releaseNotesEditor.setReadOnly (true);
    releaseNotesEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    releaseNotesEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    releaseNotesEditor.setColour (juce::TextEditor::highlightColourId, juce::Colours::grey);
    releaseNotesEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);

    getItButton.setButtonText ("Get it from " + siteName (siteAddress) + " ...");
    getItButton.addListener (this);

    closeButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    closeButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    closeButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &automaticCheckButton,
                                                                 &releaseNotesEditor, &getItButton, &closeButton })
        addAndMakeVisible (child);

    // Triggers resized(), which measures the button texts and tests visibility, so texts and
    // children have to be in place before it.
    setSize (width, height);
}

UpdateNotificator::~UpdateNotificator()
{
    // Ends the thread while the rest of the banner still exists.
    requester.reset();
    getItButton.removeListener (this);
    closeButton.removeListener (this);
}

void UpdateNotificator::checkForUpdate (bool silent)
{
    // Read again when the reply arrives, where it decides whether an up-to-date or improper answer
    // is shown.
    silentCheck = silent;

    if (silent)
    {
        requestPending = true;
        startTimer (4000);
    }
    else
    {
        requestPending = false;
        startRequest();
    }
}

void UpdateNotificator::startRequest()
{
    // One request runs at a time. A check the user asks for during a silent one starts nothing
    // new, but has already cleared silentCheck, so the running request's answer is shown to them.
    if (requester != nullptr || siteAddress.isEmpty())
        return;

    // The paths begin with a slash, so those at the end of the address are cut off.
    requester = std::make_unique<LatestVersionRequester> (*this, siteAddress.trimCharactersAtEnd ("/"),
                                                          static_cast<bool> (betaVersions.getValue()));
}

void UpdateNotificator::requestFinished (const Reply& reply)
{
    // Makes room for the next check. The wait for the thread is short, since posting this reply
    // was the last thing run() did; the reply belongs to the message and outlives the requester.
    requester.reset();

    if (reply.outcome != SiteRequest::Outcome::ok || reply.version.isEmpty())
    {
        // Shown for silent checks too.
        if (messageDialog != nullptr)
            messageDialog->showMessage (checkFailedTitle, noAnswerText(), false);

        return;
    }

    switch (UpdateCheck::decide (reply.version, StateAttributes::applicationVersion))
    {
        case UpdateCheck::Decision::invalid:
            if (! silentCheck && messageDialog != nullptr)
                messageDialog->showMessage (checkFailedTitle, improperAnswerText(), true);
            break;

        case UpdateCheck::Decision::newer:
            showNewVersion (reply.notes);
            // requestPending is false by now, so this tick slides the banner in.
            startTimer (1000);
            break;

        case UpdateCheck::Decision::upToDate:
            if (! silentCheck)
            {
                showUpToDate();
                startTimer (100);
            }
            break;
    }
}

void UpdateNotificator::showNewVersion (const std::vector<UpdateCheck::NotesRun>& notes)
{
    releaseNotesEditor.clear();

    for (const auto& run : notes)
    {
        // The font applies to text inserted after it is set, so it is chosen anew before each run.
        releaseNotesEditor.setFont (juce::Font (16.0f, run.heading ? juce::Font::bold : juce::Font::plain));
        releaseNotesEditor.insertTextAtCaret (run.text);
    }

    // Inserting leaves the caret at the end; this brings the start of the notes back into view.
    releaseNotesEditor.setCaretPosition (0);
    showHeadline ("A new version of the Orvelon is available.", true);
}

void UpdateNotificator::showUpToDate()
{
    showHeadline ("Your Orvelon is up to date. Awesome!", false);
}

void UpdateNotificator::showHeadline (const juce::String& headline, bool withNotes)
{
    titleLabel.setText (headline, juce::dontSendNotification);

    for (auto* child :
         std::initializer_list<juce::Component*> { &automaticCheckButton, &releaseNotesEditor, &getItButton })
        child->setVisible (withNotes);

    // A change of visibility causes no new layout, and the close button's place depends on whether
    // getItButton is shown.
    resized();
}

void UpdateNotificator::timerCallback()
{
    // A juce::Timer repeats until stopped; each start here is meant for one tick.
    stopTimer();

    if (requestPending)
    {
        startRequest();
        requestPending = false;
    }
    else
    {
        slideIn();
    }
}

void UpdateNotificator::slideIn()
{
    // The banner comes to rest 10 pixels above its parent's top edge, which hides the upper
    // corners, rounded with the same radius. The focus goes to the close button so that its Escape
    // and Return shortcuts get the keys.
    setVisible (true);
    juce::Desktop::getInstance().getAnimator().animateComponent (this, getBounds().withY (-10), 1.0f, slideMs, false,
                                                                 0.0, 0.0);
    closeButton.grabKeyboardFocus();
}

void UpdateNotificator::buttonClicked (juce::Button* button)
{
    // Moves the banner up by its full height, to y = -300, and leaves it visible there, so a later
    // check can slide it in again.
    if (button == &closeButton)
        juce::Desktop::getInstance().getAnimator().animateComponent (this, getBounds().withY (-getHeight()), 1.0f,
                                                                     slideMs, false, 0.0, 0.0);
    else if (button == &getItButton && SiteRequest::isAllowedAddress (siteAddress))
        juce::URL (siteAddress + UpdateCheck::productPagePath()).launchInDefaultBrowser();
}

void UpdateNotificator::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
    g.setColour (juce::Colour (0xffd3d3d3));
    // The line is 2 pixels wide and centred on its rectangle; pulling that in by 1 keeps the whole
    // line inside the bounds.
    g.drawRoundedRectangle (getLocalBounds().reduced (1).toFloat(), 10.0f, 2.0f);
}

void UpdateNotificator::resized()
{
    auto r = getLocalBounds();
    r.removeFromTop (22);
    titleLabel.setFont (juce::Font (20.0f, juce::Font::plain));
    titleLabel.setBounds (r.removeFromTop (24));

    // The height is set first because changeWidthToFitText() keeps it and works out the width for
    // it.
    automaticCheckButton.setSize (24, 24);
    automaticCheckButton.changeWidthToFitText();
    automaticCheckButton.setTopLeftPosition ((getWidth() - automaticCheckButton.getWidth()) / 2, r.getY());
    r.removeFromTop (20);

    getItButton.changeWidthToFitText (24);
    closeButton.changeWidthToFitText (24);
    const int buttonY = getHeight() - 36;

    if (getItButton.isVisible())
    {
        // Centres both buttons as a pair, 24 pixels apart. With widths of 200 and 60 in 500, the
        // first starts at 108 and the second at 332, which leaves 108 on the right as well.
        getItButton.setTopLeftPosition ((getWidth() - getItButton.getWidth() - closeButton.getWidth() - 24) / 2,
                                        buttonY);
        closeButton.setTopLeftPosition (getItButton.getRight() + 24, buttonY);
    }
    else
    {
        closeButton.setTopLeftPosition ((getWidth() - closeButton.getWidth()) / 2, buttonY);
    }

    // The notes take what lies between the headline and the buttons, so the buttons are placed
    // first. At a height of 300 that is y 66 to 264, less a margin of 6.
    r.setBottom (closeButton.getY());
    releaseNotesEditor.setBounds (r.reduced (6));
}
