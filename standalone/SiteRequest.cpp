/*
 * Fetches one text reply over HTTP and reports how it ended as an outcome instead of an exception
 * or a curl code. The address is split into scheme, host and port and checked before curl
 * connects. get then follows redirects itself, one request per round, and compares each new target
 * with the first origin before requesting it. While curl runs, two callbacks share a Transfer with
 * get: one collects the body up to the size limit, the other passes on the caller's wish to stop.
 */
#include "standalone/SiteRequest.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace SiteRequest
{
namespace
{
struct Origin
{
    juce::String scheme, host;
    long port = 0;

    // Plain comparison is enough, because parseOrigin has already put scheme and host in lower
    // case.
    bool operator== (const Origin& other) const
    {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
};

/** The scheme, host and port of an address, or false when curl cannot parse it. */
bool parseOrigin (const juce::String& url, Origin& origin)
{
    std::unique_ptr<CURLU, decltype (&curl_url_cleanup)> handle (curl_url(), &curl_url_cleanup);

    if (handle == nullptr || curl_url_set (handle.get(), CURLUPART_URL, url.toRawUTF8(), 0) != CURLUE_OK)
        return false;

    const auto part = [&handle] (CURLUPart which, unsigned int flags, juce::String& out)
    {
        char* text = nullptr;

        if (curl_url_get (handle.get(), which, &text, flags) != CURLUE_OK)
            return false;

        // curl allocates the text, so it is copied into the string before being freed.
        out = juce::String::fromUTF8 (text).toLowerCase();
        curl_free (text);
        return true;
    };

    juce::String port;

    // With CURLU_DEFAULT_PORT an address without a port yields its scheme's own, so https with no
    // port and https with port 443 count as the same origin.
    if (! part (CURLUPART_SCHEME, 0, origin.scheme) || ! part (CURLUPART_HOST, 0, origin.host)
        || ! part (CURLUPART_PORT, CURLU_DEFAULT_PORT, port))
        return false;

    origin.port = port.getIntValue();
    return true;
}

bool isLoopbackHost (const juce::String& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;

    const auto parts = juce::StringArray::fromTokens (host, ".", "");

    if (parts.size() != 4 || parts[0] != "127")
        return false;

    for (const auto& p : parts)
        if (p.isEmpty() || ! p.containsOnly ("0123456789") || p.length() > 3 || p.getIntValue() > 255)
            return false;

    return true;
}

bool isAllowedOrigin (const Origin& origin)
{
    return origin.scheme == "https" || (origin.scheme == "http" && isLoopbackHost (origin.host));
}

void initialiseCurlOnce()
{
    static std::once_flag once;
    // Concurrent first calls wait here until the one initialisation is done.
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

// Holds references to get's arguments, so it must not outlive that call. Each round makes a new
// one, which keeps the body of a redirect reply out of the final text.
struct Transfer
{
    const Limits& limits;
    const std::function<bool()>& shouldStop;
    juce::MemoryBlock body;
    bool overLimit = false;
};

size_t receive (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const size_t bytes = size * count;

    // A body of exactly maxBytes is still accepted. Returning fewer bytes than were offered makes
    // curl stop with a write error; the flag lets get tell this from a real failure.
    if (transfer.body.getSize() + bytes > transfer.limits.maxBytes)
    {
        transfer.overLimit = true;
        return 0; // ends the transfer
    }

    transfer.body.append (data, bytes);
    return bytes;
}

int progress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& transfer = *static_cast<Transfer*> (user);
    // A non-zero value makes curl end with CURLE_ABORTED_BY_CALLBACK. An empty function counts as
    // no wish to stop.
    return transfer.shouldStop && transfer.shouldStop() ? 1 : 0;
}
} // namespace

bool isAllowedAddress (const juce::String& url)
{
    Origin origin;
    return parseOrigin (url, origin) && isAllowedOrigin (origin);
}

Result get (const juce::String& url, const Limits& limits, const std::function<bool()>& shouldStop)
{
    Origin first;

    if (! parseOrigin (url, first) || ! isAllowedOrigin (first))
        return { Outcome::refusedAddress, {} };

    initialiseCurlOnce();
    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);

    if (curl == nullptr)
        return { Outcome::failed, {} };

    juce::String address = url;

    for (int redirects = 0;; ++redirects)
    {
        Origin origin;

        // The count is checked before the request, so a maxRedirects of 5 allows six requests in
        // all. Comparing whole origins also refuses a step from https down to http.
        if (redirects > limits.maxRedirects || ! parseOrigin (address, origin) || ! (origin == first))
            return { Outcome::redirectRefused, {} };

        Transfer transfer { limits, shouldStop, {}, false };
        auto* handle = curl.get();
        // Clears the options but keeps open connections for reuse, so every option has to be set
        // again in each round.
        curl_easy_reset (handle);
        curl_easy_setopt (handle, CURLOPT_URL, address.toRawUTF8());
        curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, first.scheme.toRawUTF8());
        // curl must hand back the 3xx reply itself; otherwise it would follow the redirect before
        // the origin check above.
        curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L);
        // Loopback hosts are reached directly even when the environment sets a proxy.
        curl_easy_setopt (handle, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
        // Keeps curl from using signals for its time-outs, which would be unsuitable in a program
        // with several threads.
        curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (limits.connectTimeoutMs));
        // Counts anew for each round: with the default limits, six requests can take up to 60
        // seconds together.
        curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, static_cast<long> (limits.totalTimeoutMs));
        // Stops early when the server announces too large a size; receive covers replies that
        // announce none.
        curl_easy_setopt (handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t> (limits.maxBytes));
        curl_easy_setopt (handle, CURLOPT_USERAGENT, "Orvelon");
        curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, &receive);
        curl_easy_setopt (handle, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, &progress);
        curl_easy_setopt (handle, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);

        const auto code = curl_easy_perform (handle);

        if (code == CURLE_ABORTED_BY_CALLBACK)
            return { Outcome::cancelled, {} };

        if (code == CURLE_OPERATION_TIMEDOUT)
            return { Outcome::timedOut, {} };

        // Must come before the general check below, since the refusal by receive arrives as an
        // ordinary write error.
        if (transfer.overLimit || code == CURLE_FILESIZE_EXCEEDED)
            return { Outcome::tooLarge, {} };

        if (code != CURLE_OK)
            return { Outcome::failed, {} };

        long status = 0;
        curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);

        if (status >= 300 && status < 400)
        {
            char* location = nullptr;

            // curl gives the target as an absolute address, already resolved against the current
            // one. A 3xx reply without a target, such as 304, ends as badStatus.
            if (curl_easy_getinfo (handle, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr)
                return { Outcome::badStatus, {} };

            // The text belongs to the curl handle, so it is copied before the next round resets
            // it.
            address = juce::String::fromUTF8 (location);
            continue;
        }

        if (status != 200)
            return { Outcome::badStatus, {} };

        return { Outcome::ok, juce::String::fromUTF8 (static_cast<const char*> (transfer.body.getData()),
                                                      static_cast<int> (transfer.body.getSize())) };
    }
}
} // namespace SiteRequest
