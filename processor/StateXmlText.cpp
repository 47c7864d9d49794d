/*
 * Turns doubles into text and back independently of the locale, and screens XML text before JUCE
 * parses it. parseDocument runs the byte checks first, then the parser, and last a bound on the
 * root's attributes; a failure at any stage gives null. nestingDepth only measures, so comparing
 * its result with a limit is left to the caller.
 */
#include "processor/StateXmlText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace StateXmlText
{
juce::String formatDouble (double value)
{
    // std::to_chars is locale-free, unlike printf and iostreams, which follow the host's locale.
    char buffer[64];
    // Twenty significant digits are more than the 17 a double needs to survive a round trip;
    // trailing zeros are dropped, so 0.5 stays "0.5" while 0.1 becomes "0.10000000000000000555".
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 20);

    if (result.ec != std::errc())
        return juce::String (value);

    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

std::optional<double> parseNumber (const juce::String& text)
{
    // std::from_chars rather than JUCE's parser, whose exponent overflows (undefined behaviour)
    // on texts such as "1e9999999999", and which hands back infinities for "1e400".
    const char* start = text.toRawUTF8();
    const char* end = start + std::strlen (start);

    while (start < end && juce::CharacterFunctions::isWhitespace (*start))
        ++start;

    // The sign is taken off by hand because from_chars rejects a leading plus; the digit test
    // below then refuses a second sign, as in "+-5".
    const bool negative = start < end && *start == '-';

    if (start < end && (*start == '-' || *start == '+'))
        ++start;

    // A digit, or a point and a digit: "inf", "nan" and hexadecimal texts are no numbers here.
    const char* digits = start < end && *start == '.' ? start + 1 : start;

    if (digits >= end || ! juce::CharacterFunctions::isDigit (*digits))
        return std::nullopt;

    double magnitude = 0.0;
    // Parsing stops at the first character that does not fit and the rest is ignored: "12.5 dB"
    // gives 12.5.
    const auto result = std::from_chars (start, end, magnitude, std::chars_format::general);

    if (result.ec != std::errc() || ! std::isfinite (magnitude))
        return std::nullopt;

    return negative ? -magnitude : magnitude;
}

bool isSafeToParse (const char* bytes, size_t numBytes, size_t maximumBytes, int maximumOpenings)
{
    if (bytes == nullptr || numBytes > maximumBytes)
        return false;

    // Counts each opening angle bracket, closing tags and comments included, so a root holding one
    // self-closing element makes three; a count equal to the maximum still passes.
    int openings = 0;

    for (size_t i = 0; i < numBytes; ++i)
    {
        if (bytes[i] != '<')
            continue;

        if (++openings > maximumOpenings)
            return false;

        constexpr char doctype[] = "!DOCTYPE";
        constexpr size_t doctypeLength = sizeof (doctype) - 1;

        // Compares only when enough bytes remain, so the scan stays inside the buffer; i is below
        // numBytes, so the subtraction cannot wrap.
        if (numBytes - i - 1 >= doctypeLength)
        {
            bool matches = true;

            for (size_t k = 0; k < doctypeLength && matches; ++k)
                matches = std::toupper (static_cast<unsigned char> (bytes[i + 1 + k])) == doctype[k];

            if (matches)
                return false;
        }
    }

    return true;
}

bool isSafeToParse (const char* bytes, size_t numBytes)
{
    return isSafeToParse (bytes, numBytes, static_cast<size_t> (maximumDocumentBytes), maximumMarkupOpenings);
}

namespace
{
// Needs at <= numBytes, or the unsigned subtraction would wrap and let memcmp read beyond the
// buffer.
bool startsWith (const char* bytes, size_t numBytes, size_t at, const char* prefix)
{
    const auto length = std::strlen (prefix);
    return numBytes - at >= length && std::memcmp (bytes + at, prefix, length) == 0;
}

/** The position just after the first `terminator` at or after `from`; numBytes when none. */
size_t skipPast (const char* bytes, size_t numBytes, size_t from, const char* terminator)
{
    const auto length = std::strlen (terminator);

    for (size_t i = from; i + length <= numBytes; ++i)
        if (std::memcmp (bytes + i, terminator, length) == 0)
            return i + length;

    return numBytes;
}
} // namespace

int nestingDepth (const char* bytes, size_t numBytes)
{
    if (bytes == nullptr)
        return 0;

    int depth = 0;
    int deepest = 0;
    size_t i = 0;

    while (i < numBytes)
    {
        if (bytes[i] != '<')
        {
            ++i;
            continue;
        }

        // Comments and CDATA sections are tested before the general declaration prefix, which they
        // also match; otherwise a '>' inside them would end the skip too early.
        if (startsWith (bytes, numBytes, i, "<!--"))
            i = skipPast (bytes, numBytes, i + 4, "-->");
        else if (startsWith (bytes, numBytes, i, "<![CDATA["))
            i = skipPast (bytes, numBytes, i + 9, "]]>");
        else if (startsWith (bytes, numBytes, i, "<?"))
            i = skipPast (bytes, numBytes, i + 2, "?>");
        else if (startsWith (bytes, numBytes, i, "<!"))
            i = skipPast (bytes, numBytes, i + 2, ">");
        else if (startsWith (bytes, numBytes, i, "</"))
        {
            // Clamped at zero so that surplus closing tags cannot hide later nesting: two of them
            // before one opening tag still give 1.
            depth = std::max (0, depth - 1);
            i = skipPast (bytes, numBytes, i + 2, ">");
        }
        else
        {
            // The depth is recorded before a self-closing tag takes it back, so an empty element
            // inside a root gives 2.
            deepest = std::max (deepest, ++depth);
            char quote = 0;

            for (++i; i < numBytes; ++i)
            {
                const char c = bytes[i];

                // Inside quotes a '>' belongs to an attribute value and does not end the tag.
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    if (bytes[i - 1] == '/')
                        --depth;

                    ++i;
                    break;
                }
            }
        }
    }

    return deepest;
}

// Looks only at the last non-blank byte, so text cut off inside a tag or in character data fails,
// as does blank text.
bool endsWhole (const char* bytes, size_t numBytes)
{
    if (bytes == nullptr)
        return false;

    while (numBytes > 0 && juce::CharacterFunctions::isWhitespace (bytes[numBytes - 1]))
        --numBytes;

    return numBytes > 0 && bytes[numBytes - 1] == '>';
}

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    const auto numBytes = std::strlen (utf8);

    if (! isSafeToParse (utf8, numBytes) || ! endsWhole (utf8, numBytes))
        return nullptr;

    auto element = juce::parseXML (text);

    if (element != nullptr && element->getNumAttributes() > maximumAttributes)
        return nullptr;

    return element;
}
} // namespace StateXmlText
