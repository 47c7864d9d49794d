#pragma once

#include "standalone/SiteRequest.h"
#include "standalone/UpdateCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MessageDialog;

/** A 500 x 300 banner that asks the maker's web site for the newest version and, when there is a
    newer one, shows its release notes with a button to the product page; after a check asked for
    by the user it also says when the program is up to date. It sits at its parent's top edge at
    y = -height while hidden and slides in to y = -10.

    Nothing is requested while siteAddress is empty (the default). Nothing downloaded is run: the
    replies are read as a version text and as release notes. [message thread] */
class UpdateNotificator : public juce::Component, private juce::Timer, private juce::Button::Listener
{
public:
    /** Base address of the maker's web site (https), without a trailing slash; set at program
        start from the settings. Empty: no check requests anything. */
    static juce::String siteAddress;

    /** automaticCheck and betaVersions share the sources of the settings' Values; dialog (may be
        null) shows the errors. */
    UpdateNotificator (juce::Value& automaticCheck, juce::Value& betaVersions, MessageDialog* dialog);
    ~UpdateNotificator() override;

    /** Starts a check: a silent one after 4 s and reporting only a newer version (and network
        failures), otherwise at once. A check while one runs does not start a second request. */
    void checkForUpdate (bool silent);

    /** The request on the site, on a thread of its own: the version and, when it is newer, the
        release notes. It calls its owner back on the message thread only while the owner exists,
        and the owner stops it when it goes. */
    class LatestVersionRequester : public juce::Thread
    {
    public:
        LatestVersionRequester (UpdateNotificator& owner, const juce::String& siteAddress, bool beta);
        ~LatestVersionRequester() override;

        void run() override;

    private:
        juce::Component::SafePointer<UpdateNotificator> owner;
        const juce::String site;
        const bool beta;
        const SiteRequest::Limits limits;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatestVersionRequester)
    };

    /** What the requester hands back. */
    struct Reply
    {
        SiteRequest::Outcome outcome = SiteRequest::Outcome::failed;
        juce::String version;
        std::vector<UpdateCheck::NotesRun> notes;
    };

    /** Limits of every request (tests shorten them). */
    static SiteRequest::Limits requestLimits;

    bool isRequestRunning() const noexcept { return requester != nullptr; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label titleLabel;
    juce::ToggleButton automaticCheckButton { "Automatically check for updates" };
    juce::TextEditor releaseNotesEditor;
    juce::TextButton getItButton;
    juce::TextButton closeButton { "close" };

private:
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    void startRequest();
    void requestFinished (const Reply& reply);
    void showNewVersion (const std::vector<UpdateCheck::NotesRun>& notes);
    void showUpToDate();
    /** The headline, and the notes with their buttons shown or hidden. */
    void showHeadline (const juce::String& headline, bool withNotes);
    void slideIn();

    std::unique_ptr<LatestVersionRequester> requester;
    juce::Value automaticCheck;
    juce::Value betaVersions;
    MessageDialog* messageDialog;
    bool silentCheck = false;
    bool requestPending = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNotificator)
};
