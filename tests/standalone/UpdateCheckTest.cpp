/*
 * Checks the parts of the update check that need no window: comparing versions, building request
 * paths, turning release notes into text runs, and fetching over HTTP. The first three are plain
 * calls on fixed input; the fetching talks to LoopbackHttpServer objects on this machine. Their
 * handlers run on the server's thread, so what they share with a test is fixed before the server
 * starts or guarded by a mutex. Tables are walked with EXPECT and a trace, so one failing row does
 * not hide the rest.
 */
#include "standalone/UpdateCheck.h"
#include "standalone/SiteRequest.h"

#include "standalone/LoopbackHttpServer.h"

#include <gtest/gtest.h>

using UpdateCheck::Decision;

TEST (UpdateCheck, VersionDecisions)
{
    struct Case
    {
        const char* reply;
        const char* own;
        Decision decision;
    };

    // The first differing part decides, so 2.0.0 is newer than 1.99.99 whatever follows. White
    // space around the reply is ignored, and an older reply such as 0.9.9 counts as up to date, so
    // no downgrade is offered. Anything but three plain numbers is invalid, as is 99999999999,
    // which exceeds the 2147483647 of a 32-bit int and must not wrap into a valid number.
    const Case cases[] = {
        { "1.0.0\n", "1.0.0", Decision::upToDate },
        { " 1.0.1\r\n", "1.0.0", Decision::newer },
        { "0.9.9", "1.0.0", Decision::upToDate },
        { "1.0.10", "1.0.9", Decision::newer }, // as numbers, not text
        { "10.0.0", "9.9.9", Decision::newer },
        { "9.9.9", "10.0.0", Decision::upToDate },
        { "2.0.0", "1.99.99", Decision::newer },
        { "1.0", "1.0.0", Decision::invalid },
        { "1.0.0.1", "1.0.0", Decision::invalid },
        { "1..0", "1.0.0", Decision::invalid },
        { "1.0.x", "1.0.0", Decision::invalid },
        { "-1.0.0", "1.0.0", Decision::invalid },
        { "1.0.99999999999", "1.0.0", Decision::invalid },
        { "<html><body><h1>502 Bad Gateway</h1></body></html>", "1.0.0", Decision::invalid },
        { "", "1.0.0", Decision::invalid },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.reply).quoted().toStdString() + " against " + c.own);
        EXPECT_EQ (UpdateCheck::decide (c.reply, c.own), c.decision);
    }
}

TEST (UpdateCheck, RequestPaths)
{
    // The site names every system but Windows "mac".
    EXPECT_EQ (UpdateCheck::latestVersionPath (false), "/orvelon/latestversionnumber/mac/");
    // Beta is marked in different places: appended to the system's name here, but put before
    // "releasenotes" in the notes path, which names no system.
    EXPECT_EQ (UpdateCheck::latestVersionPath (true), "/orvelon/latestversionnumber/macbeta/");
    EXPECT_EQ (UpdateCheck::releaseNotesPath (false, "1.0.0"), "/orvelon/releasenotes/1.0.0/");
    EXPECT_EQ (UpdateCheck::releaseNotesPath (true, "1.0.0"), "/orvelon/betareleasenotes/1.0.0/");
    EXPECT_EQ (UpdateCheck::productPagePath(), "/orvelon/");
}

TEST (UpdateCheck, ReleaseNotesBecomeHeadingsParagraphsAndListLines)
{
    // Mixes wanted text with text that must be left out: a paragraph before the div, a script, and
    // a paragraph directly inside the list. The first item's line break and indentation are part
    // of the raw string and must shrink to single spaces.
    const auto document = juce::parseXML (R"(<html><head><title>x</title></head><body>
        <p>not inside the div</p>
        <div>
          <h3>Version 1.0.1</h3>
          <p>Fixes and <b>one</b> feature.</p>
          <script>alert (1)</script>
          <ul>
            <li>  First   item
                  continued  </li>
            <li>Second</li>
            <p>not an item</p>
          </ul>
          <p>End.</p>
        </div></body></html>)");

    ASSERT_NE (document, nullptr);
    // The flag marks a heading. Headings and paragraphs end with a blank line and items with one
    // line break, and the list adds a closing run of its own. Inline bold text merges into its
    // paragraph's run.
    const std::vector<UpdateCheck::NotesRun> expected = {
        { true, "Version 1.0.1\n\n" },
        { false, "Fixes and one feature.\n\n" },
        { false, "- First item continued\n" },
        { false, "- Second\n" },
        { false, "\n\n" },
        { false, "End.\n\n" },
    };
    EXPECT_EQ (UpdateCheck::releaseNotes (document.get()), expected);

    // Both are well-formed, so they reach releaseNotes as documents; the null pointer further down
    // is what parseXML gives for text it cannot parse.
    for (const auto* missing : { "<html><head/></html>", "<html><body><p>no div</p></body></html>" })
    {
        SCOPED_TRACE (missing);
        const auto incomplete = juce::parseXML (missing);
        EXPECT_TRUE (UpdateCheck::releaseNotes (incomplete.get()).empty());
    }

    EXPECT_TRUE (UpdateCheck::releaseNotes (nullptr).empty());
}

TEST (SiteRequest, OnlyHttpsOrLoopbackHttpAddressesAreAllowed)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };

    const Case cases[] = {
        { "https://example.com/orvelon/", true },
        { "https://example.com:8443/x", true },
        { "http://127.0.0.1:8080/x", true },
        { "http://127.1.2.3/x", true },
        { "http://localhost/x", true },
        { "http://[::1]:80/x", true },
        { "http://example.com/x", false },
        { "http://192.0.2.1/x", false },
        { "http://127.0.0.1.example.com/x", false },
        { "ftp://127.0.0.1/x", false },
        { "file:///etc/passwd", false },
        { "example.com/x", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        EXPECT_EQ (SiteRequest::isAllowedAddress (c.url), c.allowed);
    }

    // Refused before anything is sent.
    EXPECT_EQ (SiteRequest::get ("http://192.0.2.1/orvelon/", {}, {}).outcome, SiteRequest::Outcome::refusedAddress);
}

TEST (SiteRequest, LoopbackRequests)
{
    LoopbackHttpServer other ([] (const std::string&) { return LoopbackHttpServer::response ("200 OK", "9.9.9"); });
    const auto otherHostUrl = other.base() + "/elsewhere/";
    const std::string bigBody (100000, 'x');
    std::mutex otherHostMutex; // set once the server's port is known, read by the server's thread
    std::string otherHostOfThisPort;

    // Declared after everything its handler refers to, so it is destroyed first and no late
    // request can touch a dead local.
    LoopbackHttpServer server (
        [&] (const std::string& path) -> std::string
        {
        if (path == "/version/")
            return LoopbackHttpServer::response ("200 OK", "1.0.1");
        if (path == "/moved/")
            return LoopbackHttpServer::response ("301 Moved Permanently", "", "Location: /version/\r\n");
        if (path == "/to-other-port/")
            return LoopbackHttpServer::response ("302 Found", "", "Location: " + otherHostUrl + "\r\n");
        if (path == "/to-other-host/")
        {
            const std::lock_guard<std::mutex> lock (otherHostMutex);
            return LoopbackHttpServer::response ("302 Found", "", "Location: " + otherHostOfThisPort + "\r\n");
        }
        // An https address is allowed for a first request, yet a redirect to one is expected to be
        // refused.
        if (path == "/to-https/")
            return LoopbackHttpServer::response ("302 Found", "", "Location: https://127.0.0.1:1/\r\n");
        if (path == "/loop/")
            return LoopbackHttpServer::response ("302 Found", "", "Location: /loop/\r\n");
        if (path == "/big/")
            return LoopbackHttpServer::response ("200 OK", bigBody);
        // No Content-Length here: the size shows only while the body is read, so the limit must
        // hold without an announcement.
        if (path == "/big-unannounced/")
            return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + bigBody;
        if (path == "/silent/")
            return LoopbackHttpServer::holdConnection;
        return LoopbackHttpServer::response ("404 Not Found", "<html>missing</html>");
        });

    {
        const std::lock_guard<std::mutex> lock (otherHostMutex);
        // Leads back to this very server and a path that answers 1.0.1, so a redirect wrongly
        // followed would show up as ok.
        otherHostOfThisPort = "http://localhost:" + std::to_string (server.getPort()) + "/version/";
    }

    SiteRequest::Limits limits;
    limits.connectTimeoutMs = 2000;
    // Shorter than the connect timeout: the silent path accepts the connection and never answers,
    // so this limit is what ends it, after about a second.
    limits.totalTimeoutMs = 1000;
    limits.maxBytes = 4096;

    struct Case
    {
        const char* path;
        SiteRequest::Outcome outcome;
        // Empty unless the outcome is ok: the 404 reply has a body, which must not be passed on as
        // a result.
        const char* text;
    };

    using O = SiteRequest::Outcome;
    const Case cases[] = {
        { "/version/", O::ok, "1.0.1" },
        { "/moved/", O::ok, "1.0.1" },
        { "/to-other-port/", O::redirectRefused, "" },
        { "/to-other-host/", O::redirectRefused, "" },
        { "/to-https/", O::redirectRefused, "" },
        { "/loop/", O::redirectRefused, "" },
        { "/big/", O::tooLarge, "" },
        { "/big-unannounced/", O::tooLarge, "" },
        { "/silent/", O::timedOut, "" },
        { "/nothing-here/", O::badStatus, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto result = SiteRequest::get (server.base() + c.path, limits, {});
        EXPECT_EQ (result.outcome, c.outcome);
        EXPECT_EQ (result.text, juce::String (c.text));
    }

    // The redirect to the other port was not merely reported as refused; no request was sent
    // there.
    EXPECT_TRUE (other.requests().empty());

    // Nobody listening any more.
    int closedPort = 0;
    {
        // Lends its port number and is gone at the end of the block, so the request below finds a
        // port that nobody serves.
        LoopbackHttpServer gone ([] (const std::string&) { return std::string {}; });
        closedPort = gone.getPort();
    }
    EXPECT_EQ (SiteRequest::get ("http://127.0.0.1:" + juce::String (closedPort) + "/version/", limits, {}).outcome,
               O::failed);
}

TEST (SiteRequest, ARequestEndsWhenAskedTo)
{
    LoopbackHttpServer server ([] (const std::string&) { return LoopbackHttpServer::holdConnection; });
    std::atomic<bool> stop { false };

    std::thread asker (
        [&]
        {
        // Waits until the request has arrived, so that the stop meets one under way and not one
        // that has yet to begin.
        while (server.requests().empty())
            std::this_thread::yield();

        stop.store (true);
    });

    SiteRequest::Limits limits;
    limits.totalTimeoutMs = 600000; // only the stop request can end it within the test's time
    const auto result = SiteRequest::get (server.base() + "/version/", limits, [&] { return stop.load(); });
    // The thread refers to the server and the flag, so it must end before they are destroyed.
    asker.join();
    EXPECT_EQ (result.outcome, SiteRequest::Outcome::cancelled);
}
