/*
 * Runs the update banner against a loopback server and checks its text, its position and the
 * requests it made. A test that needs a server creates it first, hands its address to a
 * BannerFixture, calls checkForUpdate with true for a silent check or false for one the user asked
 * for, and pumps messages until the result shows. A hidden banner sits at minus its height, just
 * above the parent, and a shown one at -10. The site address and limits are static in
 * UpdateNotificator, so only one fixture may exist at a time.
 */
#include "standalone/UpdateNotificator.h"
#include "tests/support/HostileXml.h"

#include "offline/OfflineTestSupport.h"
#include "settings/MessageDialog.h"
#include "standalone/LoopbackHttpServer.h"
#include "support/AllocationCounter.h"
#include "support/ComponentImages.h"

#include <gtest/gtest.h>

namespace
{
using OfflineTest::pumpUntil;

/** Runs every message queued so far. */
void drainMessages()
{
    // Messages run in the order they were posted, so once this one has run, the earlier ones have
    // too. The flag is shared because the message may still run after pumpUntil has given up and
    // this function has returned.
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    pumpUntil ([done] { return *done; });
}

const char* const notesDocument =
    "<html><body><div><h3>Orvelon 1.0.1</h3><p>Better numbers.</p><ul><li>One</li><li>Two</li></ul></div></body></html>";

/** A banner in a parent, as the program would place it, with the message dialog beside it. */
struct BannerFixture
{
    explicit BannerFixture (const std::string& site)
    {
        UpdateNotificator::siteAddress = site;
        UpdateNotificator::requestLimits = {};
        UpdateNotificator::requestLimits.totalTimeoutMs = 5000;
        banner = std::make_unique<UpdateNotificator> (automaticCheck, betaVersions, &dialog);
        parent.setSize (800, 500);
        // Added without being made visible, so a visible dialog later means that something was
        // reported.
        parent.addChildComponent (dialog);
        dialog.setBounds (parent.getLocalBounds());
        parent.addAndMakeVisible (*banner);
        banner->setTopLeftPosition (150, -banner->getHeight());
    }

    ~BannerFixture()
    {
        // The banner goes first, while the address, the limits and the dialog it was given still
        // exist. The static settings are then cleared so that the next test does not inherit them.
        banner.reset();
        UpdateNotificator::siteAddress = {};
        UpdateNotificator::requestLimits = {};
    }

    juce::Value automaticCheck { true }, betaVersions { false };
    juce::Component parent;
    MessageDialog dialog;
    std::unique_ptr<UpdateNotificator> banner;
};

// Serves the given text as the latest version. The notes are found under 1.0.0, the running
// version, not under the new one. The version is captured by value because the handler outlives
// this call.
std::function<std::string (const std::string&)> site (const std::string& version)
{
    return [version] (const std::string& path)
    {
        if (path == "/orvelon/latestversionnumber/mac/")
            return LoopbackHttpServer::response ("200 OK", version);
        if (path == "/orvelon/releasenotes/1.0.0/")
            return LoopbackHttpServer::response ("200 OK", notesDocument);
        return LoopbackHttpServer::response ("404 Not Found", "");
        };
}
} // namespace

TEST (UpdateNotificator, ANewerVersionShowsItsReleaseNotesAndSlidesIn)
{
    LoopbackHttpServer server (site ("1.0.1\n"));
    BannerFixture fixture (server.base());
    auto& banner = *fixture.banner;

    banner.checkForUpdate (false);
    ASSERT_TRUE (pumpUntil ([&] { return banner.getY() == -10; }));

    EXPECT_EQ (banner.titleLabel.getText(), "A new version of the Orvelon is available.");
    // The heading and the paragraph each bring two line breaks and each item one; the list's
    // closing run adds two more, which makes three after "Two".
    EXPECT_EQ (banner.releaseNotesEditor.getText(), "Orvelon 1.0.1\n\nBetter numbers.\n\n- One\n- Two\n\n\n");
    EXPECT_TRUE (banner.getItButton.isVisible());
    EXPECT_TRUE (banner.automaticCheckButton.isVisible());
    // Only the host of the site address is shown, without the port.
    EXPECT_EQ (banner.getItButton.getButtonText(), "Get it from 127.0.0.1 ...");
    EXPECT_FALSE (fixture.dialog.isVisible());
    EXPECT_FALSE (banner.isRequestRunning());

    const std::vector<std::string> expected { "/orvelon/latestversionnumber/mac/", "/orvelon/releasenotes/1.0.0/" };
    EXPECT_EQ (server.requests(), expected);

    // The button row holds both buttons, centred, 24 px apart, 36 px above the bottom edge.
    EXPECT_EQ (banner.closeButton.getX() - banner.getItButton.getRight(), 24);
    EXPECT_EQ (banner.closeButton.getY(), banner.getHeight() - 36);
    // The notes therefore end 36 + 6 = 42 px above the bottom edge. The pixel tested at 50 px lies
    // inside them, below the few lines of text, and must be plain black.
    EXPECT_EQ (banner.releaseNotesEditor.getBottom(), banner.closeButton.getY() - 6);

    // What the user sees: a black box with rounded corners and a light grey edge, the headline
    // and the notes in white.
    const auto image = ComponentImages::paint (banner);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);
    EXPECT_TRUE (ComponentImages::near (image.getPixelAt (1, banner.getHeight() / 2), juce::Colour (0xffd3d3d3), 40));
    EXPECT_EQ (image.getPixelAt (banner.getWidth() / 2, banner.getHeight() - 50), juce::Colours::black);
    // Counting pixels that are not black proves that text is drawn without depending on the font's
    // exact shapes. For the notes only the top 40 px count, where the first lines stand.
    EXPECT_GT (ComponentImages::pixelsDifferingFrom (image, banner.titleLabel.getBounds(), juce::Colours::black), 100);
    EXPECT_GT (ComponentImages::pixelsDifferingFrom (image, banner.releaseNotesEditor.getBounds().withHeight (40),
                                                     juce::Colours::black),
               100);

    // "close" slides it out again.
    banner.closeButton.triggerClick();
    // triggerClick only posts the click, so even its start needs the message loop.
    EXPECT_TRUE (pumpUntil ([&] { return banner.getY() == -banner.getHeight(); }));
}

TEST (UpdateNotificator, HostileReleaseNotesAreNotParsedAndTheBannerShowsNone)
{
    // Nested elements up to the size limit: far more levels than the parser's recursion has
    // stack for on the request's thread.
    std::string nested = "<html><body><div>";

    // Stops just below 250 * 1024 = 256000 bytes; at three bytes an element that is about 85000
    // levels.
    while (nested.size() + 3 < 250 * 1024)
        nested += "<p>";

    const auto entities =
        HostileXml::entityExpansionDoctype ("html") + "<html><body><div><p>&e9;</p></div></body></html>";

    for (const auto& notes : { nested, entities })
    {
        // Cut to 40 characters, as the nested notes would put 250 KB into a failure message.
        SCOPED_TRACE (notes.substr (0, 40));
        LoopbackHttpServer server (
            [&notes] (const std::string& path)
            {
            if (path == "/orvelon/latestversionnumber/mac/")
                return LoopbackHttpServer::response ("200 OK", "1.0.1");
            return LoopbackHttpServer::response ("200 OK", notes);
        });
        BannerFixture fixture (server.base());
        auto& banner = *fixture.banner;

        banner.checkForUpdate (false);
        ASSERT_TRUE (pumpUntil ([&] { return banner.getY() == -10; }));
        // The second request shows that the notes were fetched and then dropped; without it, empty
        // notes could just mean that nobody asked for them.
        EXPECT_EQ (server.requests().size(), 2u);
        EXPECT_EQ (banner.titleLabel.getText(), "A new version of the Orvelon is available.");
        EXPECT_TRUE (banner.releaseNotesEditor.getText().isEmpty());
        EXPECT_FALSE (fixture.dialog.isVisible());
    }
}

TEST (UpdateNotificator, UpToDateIsShownOnlyWhenAskedFor)
{
    LoopbackHttpServer server (site ("1.0.0"));

    {
        BannerFixture fixture (server.base());
        auto& banner = *fixture.banner;
        banner.checkForUpdate (false);
        ASSERT_TRUE (pumpUntil ([&] { return banner.getY() == -10; }));
        EXPECT_EQ (banner.titleLabel.getText(), "Your Orvelon is up to date. Awesome!");
        EXPECT_FALSE (banner.getItButton.isVisible());
        EXPECT_FALSE (banner.releaseNotesEditor.isVisible());
        // With the other button hidden, the close button is centred alone instead of as half of a
        // pair.
        EXPECT_EQ (banner.closeButton.getX(), (banner.getWidth() - banner.closeButton.getWidth()) / 2);
    }

    {
        // A silent check asks after 4 s and then shows nothing.
        BannerFixture fixture (server.base());
        auto& banner = *fixture.banner;
        // The server is shared with the block above and has already counted its request, so only
        // growth from here shows the silent one.
        const auto before = server.requests().size();
        banner.checkForUpdate (true);
        // Both conditions are needed: the request is counted before its reply is handled, and "not
        // running" alone could hold before the delayed request starts.
        ASSERT_TRUE (pumpUntil ([&] { return server.requests().size() > before && ! banner.isRequestRunning(); }));
        // A result may still be queued when the request ends; without this the checks below could
        // pass before it had a chance to show.
        drainMessages();
        EXPECT_EQ (banner.getY(), -banner.getHeight());
        EXPECT_TRUE (banner.titleLabel.getText().isEmpty());
        EXPECT_FALSE (fixture.dialog.isVisible());
    }
}

TEST (UpdateNotificator, AnImproperReplyIsReportedOnlyWhenAskedForAndNoReplyAlways)
{
    // A 200 reply whose text is no version, as a proxy's error page might be: the transfer
    // succeeds and only the version check can reject it.
    LoopbackHttpServer server (site ("<html><body>Service unavailable</body></html>"));

    {
        BannerFixture fixture (server.base());
        fixture.banner->checkForUpdate (false);
        ASSERT_TRUE (pumpUntil ([&] { return fixture.dialog.isVisible(); }));
        EXPECT_EQ (fixture.dialog.getMessageComponent().title.getText(), "Couldn't check for an update");
        EXPECT_TRUE (fixture.dialog.getMessageComponent().text.getText().contains ("did not answer properly"));
        EXPECT_EQ (server.requests().size(), 1u); // no release notes for a reply that is no version
    }

    {
        // Nobody listening: reported even for a silent check.
        int closedPort = 0;
        {
            LoopbackHttpServer gone (site ("1.0.1"));
            closedPort = gone.getPort();
        }

        BannerFixture fixture ("http://127.0.0.1:" + std::to_string (closedPort));
        fixture.banner->checkForUpdate (true);
        ASSERT_TRUE (pumpUntil ([&] { return fixture.dialog.isVisible(); }));
        // The full stop matters: it tells this message from "did not answer properly" above.
        EXPECT_TRUE (fixture.dialog.getMessageComponent().text.getText().contains ("did not answer."));
        EXPECT_EQ (fixture.banner->getY(), -fixture.banner->getHeight());
    }
}

TEST (UpdateNotificator, WithoutASiteAddressNothingIsRequested)
{
    BannerFixture fixture ("");
    // Created after the fixture, so threads started while building it do not count. A thread that
    // started and ended at once would escape isRequestRunning but not this counter.
    ScopedAllocationCounter counter;
    fixture.banner->checkForUpdate (false);
    EXPECT_EQ (counter.threadStarts(), 0u);
    EXPECT_FALSE (fixture.banner->isRequestRunning());
}

TEST (UpdateNotificator, ABannerDeletedDuringARequestIsNeverCalledBack)
{
    LoopbackHttpServer server ([] (const std::string&) { return LoopbackHttpServer::holdConnection; });
    BannerFixture fixture (server.base());
    fixture.banner->checkForUpdate (false);
    // The connection is held open, so from here on the request is surely under way and cannot
    // finish by itself before the banner is deleted.
    ASSERT_TRUE (pumpUntil ([&] { return ! server.requests().empty(); }));
    EXPECT_TRUE (fixture.banner->isRequestRunning());

    // Its destructor stops the request; nothing may reach the deleted banner afterwards.
    fixture.banner.reset();
    // Runs whatever the request had posted before it was stopped. The dialog outlives the banner,
    // so a late report would show there.
    drainMessages();
    EXPECT_FALSE (fixture.dialog.isVisible());
}
