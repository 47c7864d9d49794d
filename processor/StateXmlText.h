#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/** The text forms of numbers in "OrvelonState" documents, and a guarded parse of such documents.

    Written forms: "dec1" is TextFormatting::formatDecimal (value, 1) ("-23.0", "0.0"); "double"
    is the shortest text C's "%.20g" gives: 20 significant digits, so 1.41 reads
    "1.4099999999999999201" and 1.0 reads "1". JUCE 7's XmlElement::setAttribute (double) writes
    "1.41" and "1.0" instead; documents of both kinds read back to the same values.

    Reading is stricter than JUCE's own attribute getters: a text that does not start like a
    number, or whose value is not finite, is no number at all, so the setting keeps its value
    instead of becoming 0.
*/
namespace StateXmlText
{
/** 20 significant digits, "%.20g" in the C locale (whatever locale the host has set). */
juce::String formatDouble (double value);

/** The value of a number text: optional blanks and sign, then a decimal number (a digit, or a
    point and a digit, first), read up to the first character that does not belong to it, as
    JUCE's getDoubleValue reads it. Nothing for any other text and for numbers beyond the range
    of a double. */
std::optional<double> parseNumber (const juce::String& text);

/** Limits of a document this program accepts. Its own documents have one element and a few
    hundred attributes, a few tens of kilobytes. */
constexpr int maximumDocumentBytes = 1 << 20;
constexpr int maximumMarkupOpenings = 64; // '<' characters: the element, a header, comments
constexpr int maximumAttributes = 8192;

/** True when the bytes may be given to JUCE's XML parser: not longer than maximumBytes, at most
    maximumOpenings '<' characters (JUCE's parser recurses once per nested element, so this bounds
    both the depth and the number of elements) and no DOCTYPE (JUCE expands the entities it
    defines, recursively). */
bool isSafeToParse (const char* bytes, size_t numBytes, size_t maximumBytes, int maximumOpenings);

/** isSafeToParse with the limits of this program's own documents. */
bool isSafeToParse (const char* bytes, size_t numBytes);

/** The deepest nesting of elements in the bytes, as JUCE's parser would descend into them:
    start tags open a level (quoted attribute values skipped), "/>" and end tags close one;
    comments, CDATA sections and processing instructions open none. */
int nestingDepth (const char* bytes, size_t numBytes);

/** True when the last character that is no blank is '>'. JUCE's parser takes a document cut
    short between two attributes of its root element for a whole one; this tells them apart. */
bool endsWhole (const char* bytes, size_t numBytes);

/** parseXML of the text when isSafeToParse allows it, the text endsWhole and the result has at
    most maximumAttributes attributes; otherwise null. The element may have any tag. */
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);
} // namespace StateXmlText
