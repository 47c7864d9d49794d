/*
 * Turns a report's header values and the loudness history into text and streams it line by line.
 * The caller first picks the columns with columnsToWrite; that one list then drives the heading,
 * the cell width and each row, which keeps the table aligned. write runs the sequence: header
 * block, table heading, then a snapshot of the rows, asking keepGoing in between so that a long
 * report can be stopped.
 */
#include "offline/ReportFormat.h"

#include "engine/TextFormatting.h"

#include <cmath>

juce::String measurementColumnName (MeasurementId id)
{
    // Callers cast plain column ids to MeasurementId, so a value without a case here gives an
    // empty name. The length of these names also sets the table's cell width.
    switch (id)
    {
        case MeasurementId::time: return "time";
        case MeasurementId::integratedLoudness: return "integrated loudness";
        case MeasurementId::loudnessRange: return "loudness range";
        case MeasurementId::shortTermLoudness: return "short-term loudness";
        case MeasurementId::momentaryLoudness: return "momentary loudness";
        case MeasurementId::peak100ms: return "peak of the last 100ms";
        case MeasurementId::truePeak100ms: return "true peak of the last 100ms";
        case MeasurementId::truePeak: return "true peak";
        case MeasurementId::psr: return "PSR";
        case MeasurementId::plr: return "PLR";
        default: return {};
    }
}

namespace ReportFormat
{
namespace
{
constexpr int numColumns = 10;

/** Rates and factors are whole numbers in practice; anything else keeps six significant digits. */
juce::String wholeOrSixDigits (double value)
{
    // The magnitude limit keeps the cast to a 64-bit integer in range. 48000.0 reads "48000" and
    // 44100.5 goes on to the six-digit form, as do infinities and NaN.
    if (std::isfinite (value) && value == std::round (value) && std::abs (value) < 1.0e15)
        return juce::String (static_cast<juce::int64> (value));

    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", value);
    return text;
}
} // namespace

juce::String weightText (double weight, bool offlineResult)
{
    // Within this band the level stays below 0.05 dB and would print as a signed zero. The order
    // of the tests matters: after this one and the next, only positive finite weights reach the
    // logarithm.
    if (weight >= 0.99 && weight <= 1.01)
        return "0 dB";

    // The engine measures a weight that is no finite number as 0.
    if (! std::isfinite (weight) || weight <= 0.0)
        return offlineResult ? juce::String ("-") + juce::String::charToString (static_cast<juce::juce_wchar> (0x221e)) + " dB"
                             : juce::String ("-inf dB");

    // Weights scale power: 1.41 is +1.5 dB, 0.5 is -3.0 dB.
    const double decibels = 10.0 * std::log10 (weight);
    // The sign is written separately from the magnitude so that gains carry a "+" too.
    return juce::String (decibels < 0.0 ? "-" : "+") + juce::String (std::abs (decibels), 1) + " dB";
}

juce::StringArray headerLines (const Header& header)
{
    const juce::String stars ("***************************");
    juce::StringArray lines { stars, "Loudness measurement report", stars, "" };

    if (header.offlineResult)
        lines.addArray ({ "File: " + header.filePath, "" });

    lines.add ("Integrated loudness = " + TextFormatting::formatDecimalTrimmed (header.integratedLoudness, 2) + " LUFS");
    lines.add ("Peak = " + TextFormatting::formatDecimalTrimmed (header.samplePeak, 2) + " dB(FS)");
    lines.add ("True peak = " + TextFormatting::formatDecimalTrimmed (header.truePeak, 2) + " dB(TP)");
    lines.add ("");
    lines.add ("Sample rate: " + wholeOrSixDigits (header.sampleRate) + " Hz");
    lines.add ("Number of channels: " + juce::String (header.numChannels));

    if (header.offlineResult && header.channelLayout.isNotEmpty())
        lines.add ("Channel layout: " + header.channelLayout);

    lines.add ("Channel weights:");

    // The smaller of the two counts bounds the loop, so 6 channels with 2 weights write 2 lines. A
    // negative channel count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const auto numWeights = std::min (header.channelWeights.size(), static_cast<size_t> (std::max (0, header.numChannels)));

    for (size_t channel = 0; channel < numWeights; ++channel)
        lines.add ("  Weight for channel " + juce::String (static_cast<int> (channel) + 1) + " = "
                   + weightText (header.channelWeights[channel], header.offlineResult));

    if (header.measurementMethod == 1)
        lines.add ("Measurement algorithm = ITU-R BS.1770 Rev 1");
    else if (header.measurementMethod == 2)
        lines.add ("Measurement algorithm = ITU-R BS.1770 Rev 2 to 4");

    // An exponent of 2 reads "4" and -1 reads "0.5"; the limits keep the power finite and above
    // zero.
    lines.add ("True peak oversampling factor = "
               + wholeOrSixDigits (std::pow (2.0, juce::jlimit (-64, 64, header.oversamplingExponent))));
    lines.add ("");
    lines.add ("Created with the Brevanto Orvelon (version 1.0.0)");
    lines.add ("");
    lines.add ("");
    return lines;
}

std::vector<int> columnsToWrite (const std::array<bool, 10>& visibility, const std::array<int, 10>& order)
{
    // Later (higher) ids overwrite a shared position.
    std::array<int, numColumns> atPosition {};

    for (int id = 1; id <= numColumns; ++id)
    {
        const auto index = static_cast<size_t> (id - 1);
        const int position = order[index];

        // A hidden column does not claim its position, so it can't displace a visible one. With
        // ids 1 and 3 visible at positions 4 and 0 the result is { 3, 1 }: gaps vanish, since 0
        // marks a free position and ids start at 1.
        if (visibility[index] && position >= 0 && position < numColumns)
            atPosition[static_cast<size_t> (position)] = id;
    }

    std::vector<int> columns;

    for (const int id : atPosition)
        if (id != 0)
            columns.push_back (id);

    return columns;
}

int cellWidth (const std::vector<int>& columns)
{
    int longest = 0;

    for (const int id : columns)
        longest = std::max (longest, measurementColumnName (static_cast<MeasurementId> (id)).length());

    // The 2 extra characters hold the ", " that appendCell adds. For "time" and "PSR" the width is
    // 6: "time, " fills it exactly and "PSR, " gets one blank.
    return longest + 2;
}

void appendCell (juce::String& line, const juce::String& text, int width)
{
    line << (text + ", ").paddedRight (' ', width);
}

juce::String finishLine (const juce::String& line)
{
    // Strips the whole run of trailing commas and blanks, so empty cells at the end of a line
    // disappear as well.
    return line.trimCharactersAtEnd (", ");
}

juce::String tableHeaderLine (const std::vector<int>& columns)
{
    const int width = cellWidth (columns);
    juce::String line;

    for (const int id : columns)
        appendCell (line, measurementColumnName (static_cast<MeasurementId> (id)), width);

    return finishLine (line);
}

juce::String tableLine (const LoudnessHistoryData::Entry& entry, const std::vector<int>& columns, int width,
                        float gainFactor, bool measurementTime)
{
    juce::String line;
    line.preallocateBytes (300);

    for (const int id : columns)
    {
        // Only the time column depends on measurementTime; the other columns take their text from
        // valueToText, which also receives the gain.
        if (id == toColumnId (MeasurementId::time) && measurementTime)
            appendCell (line, TextFormatting::formatDecimal (entry.measurementTime, 1), width);
        else
            appendCell (line, LoudnessHistoryData::valueToText (entry, id, false, gainFactor), width);
    }

    return finishLine (line);
}
bool write (juce::OutputStream& out, const Layout& layout, LoudnessHistoryData& history,
            const std::function<bool (double progress)>& keepGoing)
{
    bool firstLine = true;

    const auto writeLine = [&out, &firstLine] (const juce::String& line)
    {
        // The separator goes in front of each line but the first, which is why the text ends
        // without a line break.
        if (! firstLine)
            out << "\r\n";

        out << line;
        firstLine = false;
    };

    for (const auto& line : headerLines (layout.header))
        writeLine (line);

    writeLine (tableHeaderLine (layout.columns));

    if (! keepGoing (0.0))
        return false;

    // Computed once for all rows; tableHeaderLine derives the same width from the same columns.
    const int width = cellWidth (layout.columns);

    // The rows as the table holds them now: entries arriving meanwhile are not written, and a
    // reset meanwhile (its rows are gone) fails the report rather than end it early.
    const auto rows = history.takeSortedRows();
    LoudnessHistoryData::Entry entry;

    // Progress is the share of rows already written: four rows report 0, 0.25, 0.5 and 0.75, so 1
    // is left for the caller to set. An empty history skips the loop, and with it the division,
    // and still succeeds with just the header and the table heading.
    for (size_t row = 0; row < rows.size(); ++row)
    {
        if (! keepGoing (static_cast<double> (row) / static_cast<double> (rows.size())))
            return false;

        if (! history.copySortedRow (rows[row], entry))
            return false;

        writeLine (tableLine (entry, layout.columns, width, layout.gainFactor, layout.measurementTime));
    }

    return true;
}
} // namespace ReportFormat
