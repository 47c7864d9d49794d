#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** One GET of a short reply from the maker's web site, with libcurl (JUCE's own stream on Linux
    speaks plain HTTP only when it is built without curl, as ours is).

    Only https addresses are requested, and plain http only to a loopback host (127.0.0.0/8,
    ::1, localhost). Redirects are followed only within the first address's scheme, host and
    port. Nothing is read beyond the size limit, and the request gives up after its time-outs.
    [any thread except the message thread; blocks until done] */
namespace SiteRequest
{
enum class Outcome
{
    ok,
    refusedAddress,  // not https (nor http to a loopback host), or not an address at all
    redirectRefused, // a redirect to another scheme, host or port, or too many redirects
    timedOut,
    tooLarge,
    badStatus, // an answer other than 200
    failed,    // no connection, a TLS failure or a broken transfer
    cancelled,
};

struct Limits
{
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 10000; // per request, reading included
    size_t maxBytes = 256 * 1024;
    int maxRedirects = 5;
};

struct Result
{
    Outcome outcome = Outcome::failed;
    juce::String text; // the body as UTF-8 when the outcome is ok, else empty
};

/** True for https addresses and for http addresses of a loopback host. */
bool isAllowedAddress (const juce::String& url);

/** Requests url; shouldStop (may be empty) is asked now and then and ends the request early. */
Result get (const juce::String& url, const Limits& limits, const std::function<bool()>& shouldStop);
} // namespace SiteRequest
