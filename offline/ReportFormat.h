#pragma once

#include "engine/LoudnessHistoryData.h"
#include "engine/MeasurementId.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

/** The name of a measurement column in the report ("integrated loudness", "PSR" ...); the empty
    text for any other value. */
juce::String measurementColumnName (MeasurementId id);

/** The text of the measurement report: its header block and its comma-separated table lines.
    Pure functions; ReportWriter puts them together on its thread. */
namespace ReportFormat
{
/** Everything the header block says, taken from the processor when a report starts. */
struct Header
{
    /** An analysed file's result, not a live measurement. */
    bool offlineResult = false;
    /** Full path of the analysed file (offline results only). */
    juce::String filePath;
    /** With the adjustment gain, as the editor shows them; -400 (plus gain) when there is none. */
    double integratedLoudness = -400.0;
    double samplePeak = -400.0;
    double truePeak = -400.0;
    double sampleRate = 48000.0;
    int numChannels = 0;
    /** One per channel; only the first numChannels are written. */
    std::vector<double> channelWeights;
    /** Written only for offline results, and only when not empty. */
    juce::String channelLayout;
    /** 1 = BS.1770 Rev 1, 2 = Rev 2 to 4; other values write no algorithm line. */
    int measurementMethod = 2;
    int oversamplingExponent = 2;
};

/** Lines 1 to 21 of the report, up to (not including) the table's header line. */
juce::StringArray headerLines (const Header& header);

/** "0 dB" from 0.99 to 1.01; for 0 (or less, or no finite number) "-∞ dB" with an offline result
    and "-inf dB" with a live one; any other weight its power in dB with one decimal and a sign
    ("+1.5 dB" for 1.41, "-3.0 dB" for 0.5). */
juce::String weightText (double weight, bool offlineResult);

/** The column ids to write: the visible ones (visibility[id - 1]) ordered by their position
    (order[id - 1], among all ten columns). A position outside 0 ... 9 is not written; of two
    visible columns at one position only the one with the higher id is. */
std::vector<int> columnsToWrite (const std::array<bool, 10>& visibility, const std::array<int, 10>& order);

/** Width of every cell: the longest report name among the columns, plus 2. */
int cellWidth (const std::vector<int>& columns);

/** Appends one cell (text, ", ", blanks up to width; longer text is not cut) to a line. */
void appendCell (juce::String& line, const juce::String& text, int width);

/** A line with its trailing commas and blanks removed. */
juce::String finishLine (const juce::String& line);

/** The table's header line: the report names of the columns. */
juce::String tableHeaderLine (const std::vector<int>& columns);

/** The table line of one entry. Column 1 reads the host seconds, or the entry's measurement time
    when measurementTime is set (an analysed file, or no host play head); loudness and peaks add
    20 log10 (gainFactor) and read "-inf" without a value. */
juce::String tableLine (const LoudnessHistoryData::Entry& entry, const std::vector<int>& columns, int width,
                        float gainFactor, bool measurementTime);

/** What a report shows besides the history rows. */
struct Layout
{
    Header header;
    std::vector<int> columns;
    float gainFactor = 1.0f;
    /** Column 1 reads the measurement time instead of the host seconds. */
    bool measurementTime = false;
};

/** Writes the whole report: UTF-8, lines separated by CR LF, none after the last. The rows are
    the history's sorted entries as they stand when the table starts (LoudnessHistoryData::
    takeSortedRows). keepGoing is asked after the table's header line (with 0) and before each
    row (with the share of rows written so far); when it answers false the writing stops and
    false is returned. False also when a reset drops rows before they are written.
    [reader thread of the history] */
bool write (juce::OutputStream& out, const Layout& layout, LoudnessHistoryData& history,
            const std::function<bool (double progress)>& keepGoing);
} // namespace ReportFormat
