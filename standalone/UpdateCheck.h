#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

/** What the update check asks the maker's web site, and how it reads the answers. Pure functions. */
namespace UpdateCheck
{
/** The product word in every path. */
inline constexpr const char* product = "orvelon";

/** "windows" on Windows, "mac" everywhere else (Linux included): the site's naming. */
juce::String platformWord();

/** "/orvelon/latestversionnumber/" + platform word + ("beta" when beta) + "/". */
juce::String latestVersionPath (bool beta);

/** "/orvelon/releasenotes/<version>/" or, for beta versions, "/orvelon/betareleasenotes/<version>/". */
juce::String releaseNotesPath (bool beta, const juce::String& ownVersion);

/** "/orvelon/": the product page. */
juce::String productPagePath();

/** Three whole numbers separated by dots, after trimming white space; nothing else. */
std::optional<std::array<int, 3>> parseVersion (const juce::String& text);

enum class Decision
{
    newer,
    upToDate,
    invalid // the reply is no version
};

/** Compares the reply with our own version as numbers, part by part. */
Decision decide (const juce::String& reply, const juce::String& ownVersion);

/** One piece of release-notes text and whether it is shown as a heading (bold). */
struct NotesRun
{
    bool heading = false;
    juce::String text;

    bool operator== (const NotesRun& other) const { return heading == other.heading && text == other.text; }
};

/** The release notes as text: the children of the document's body/div in order, "h3" as a
    heading, "p" as a paragraph (each followed by a blank line), "ul" as lines "- " + item (each
    item trimmed, double blanks and line ends removed), followed by a blank line; other elements
    are skipped. Empty when the document, its "body" or that "div" is missing. */
std::vector<NotesRun> releaseNotes (const juce::XmlElement* document);
} // namespace UpdateCheck
