/*
 * Builds the paths that the update check asks for and turns the answers into values a caller can
 * act on. decide() puts both version texts through parseVersion() and compares the numbers, while
 * releaseNotes() flattens a parsed page into runs of text with a heading flag. Nothing is fetched
 * or stored here.
 */
#include "standalone/UpdateCheck.h"

namespace UpdateCheck
{
juce::String platformWord()
{
    // Windows is a flag bit that the values for the single Windows releases share, so it is masked
    // out, not compared for equality.
    return (juce::SystemStats::getOperatingSystemType() & juce::SystemStats::Windows) != 0 ? "windows" : "mac";
}

juce::String latestVersionPath (bool beta)
{
    return juce::String ("/") + product + "/latestversionnumber/" + platformWord() + (beta ? "beta" : "") + "/";
}

juce::String releaseNotesPath (bool beta, const juce::String& ownVersion)
{
    return juce::String ("/") + product + (beta ? "/betareleasenotes/" : "/releasenotes/") + ownVersion + "/";
}

juce::String productPagePath()
{
    return juce::String ("/") + product + "/";
}

std::optional<std::array<int, 3>> parseVersion (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text.trim(), ".", "");

    if (parts.size() != 3)
        return std::nullopt;

    std::array<int, 3> version {};

    for (int i = 0; i < 3; ++i)
    {
        // Empty tokens are kept, so "1..2" also has three parts; its empty middle one would pass
        // containsOnly() and needs the isEmpty() test.
        const auto& part = parts[i];

        // Nine digits at most keep every part within an int.
        if (part.isEmpty() || part.length() > 9 || ! part.containsOnly ("0123456789"))
            return std::nullopt;

        version[static_cast<size_t> (i)] = part.getIntValue();
    }

    return version;
}

Decision decide (const juce::String& reply, const juce::String& ownVersion)
{
    const auto theirs = parseVersion (reply);
    const auto ours = parseVersion (ownVersion);

    if (! theirs || ! ours)
        return Decision::invalid;

    // Arrays compare from the first part on, as numbers: 1.9.0 is older than 1.10.0, though as
    // text it would sort after it.
    return *ours < *theirs ? Decision::newer : Decision::upToDate;
}

namespace
{
juce::String listItemText (const juce::XmlElement& item)
{
    auto text = item.getAllSubText().trim();

    // One pass only halves a run of blanks (four become two), so it repeats until no pair is left.
    while (text.contains ("  "))
        text = text.replace ("  ", " ");

    return text.removeCharacters ("\n");
}
} // namespace

std::vector<NotesRun> releaseNotes (const juce::XmlElement* document)
{
    std::vector<NotesRun> runs;
    const auto* body = document != nullptr ? document->getChildByName ("body") : nullptr;
    const auto* div = body != nullptr ? body->getChildByName ("div") : nullptr;

    if (div == nullptr)
        return runs;

    for (const auto* element : div->getChildIterator())
    {
        if (element->hasTagName ("h3"))
            runs.push_back ({ true, element->getAllSubText() + "\n\n" });
        else if (element->hasTagName ("p"))
            runs.push_back ({ false, element->getAllSubText() + "\n\n" });
        else if (element->hasTagName ("ul"))
        {
            for (const auto* item : element->getChildWithTagNameIterator ("li"))
                runs.push_back ({ false, "- " + listItemText (*item) + "\n" });

            runs.push_back ({ false, "\n\n" });
        }
    }

    return runs;
}
} // namespace UpdateCheck
