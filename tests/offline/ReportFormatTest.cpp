/*
 * Pins the text of the loudness report, with golden files for two full reports and line checks for
 * padding, column choice, header lines and channel weights. KnownHistory supplies five fixed steps
 * and liveStereo() a fixed header. A test puts a header, column ids and a gain factor into a
 * Layout, reportText() writes it with the history into memory, and expectGolden() compares the
 * bytes with a stored file. columnsToWrite(), headerLines() and weightText() are also checked
 * directly, without a history. Column ids run from 1 to 10, while the visibility and order arrays
 * are indexed from 0.
 */
#include "offline/ReportFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using Header = ReportFormat::Header;

// Built from its code point, so the expected texts do not depend on the encoding of this source
// file.
const juce::String infinity = juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));

/** A history of five known steps, each with its own host time, for the golden reports.
    Step 0 has no values at all; steps 2 and 4 share a short-term loudness; step 4 has no PSR. */
struct KnownHistory
{
    // These three are declared before history, which receives their addresses: members are
    // destroyed in reverse order, so they outlive it.
    std::atomic<float> gain { 1.0f };
    std::atomic<int> captionMode { 1 };
    std::atomic<bool> truePeak { true };
    LoudnessHistoryData history { &gain, &captionMode, &truePeak };
    LoudnessHistoryData::PositionInfo position;

    struct Step
    {
        double hostSeconds;
        float momentary, shortTerm, integrated, lraStart, lraEnd;
        float truePeak100ms, maximumTruePeak, samplePeak, decayingPeak;
    };

    KnownHistory()
    {
        // The host times jump (99.94 comes before 12.6 and 0.04), so a report sorted by entry
        // cannot be mistaken for one sorted by the time it shows. -400 marks a missing value and
        // is written as -inf.
        const Step steps[] = {
            { 12.3, -400.0f, -400.0f, -400.0f, -400.0f, -400.0f, -400.0f, -400.0f, -400.0f, -400.0f },
            { 12.4, -20.004f, -23.0f, -23.456f, -30.0f, -20.0f, -3.5f, -1.0f, -4.25f, -2.0f },
            { 99.94, -0.001f, -18.75f, -23.0f, -30.0f, -22.5f, -0.5f, -0.5f, -0.75f, -0.75f },
            { 12.6, -30.0f, -25.5f, -23.2f, -31.0f, -21.0f, -6.0f, -0.5f, -6.5f, -9.0f },
            { 0.04, -35.125f, -18.75f, -23.1f, -31.0f, -20.5f, -200.0f, -0.5f, -200.0f, -200.0f },
        };

        history.setPositionInfo (&position);
        history.setPsrMeasurementMethod (2); // PSR from the decaying sample peak

        for (const auto& s : steps)
        {
            // The time has to be in place before addEntry(), so that the new entry gets this
            // step's host time; setPeaks() then follows the entry its peaks belong to.
            position.timeInSeconds = s.hostSeconds;
            history.addEntry (s.momentary, s.shortTerm, s.integrated, s.lraStart, s.lraEnd);
            history.setPeaks (s.truePeak100ms, s.maximumTruePeak, s.samplePeak, s.decayingPeak, -400.0f);
        }
    }
};

// The loudness and peak figures equal the last integrated loudness and the highest peaks of
// KnownHistory. Tests that need another header start from this one and change single fields.
Header liveStereo()
{
    Header header;
    header.integratedLoudness = -23.1;
    header.samplePeak = -0.75;
    header.truePeak = -0.5;
    header.sampleRate = 48000.0;
    header.numChannels = 2;
    header.channelWeights = { 1.0, 1.0 };
    header.measurementMethod = 2;
    header.oversamplingExponent = 2;
    return header;
}

// Index i stands for column id i + 1, so the one false at index 7 hides column 8.
const std::array<bool, 10> defaultVisibility { true, true, true, true, true, true, true, false, true, true };
// Holds the position of a column, not its id: the value at index i says where column i + 1 goes.
const std::array<int, 10> defaultOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

juce::String reportText (const ReportFormat::Layout& layout, LoudnessHistoryData& history)
{
    juce::MemoryOutputStream out;
    // The callback returns true for any progress, so the writing is not stopped early. EXPECT_TRUE
    // is needed here because the ASSERT macros only work in functions that return void.
    EXPECT_TRUE (ReportFormat::write (out, layout, history, [] (double) { return true; }));
    return out.toUTF8();
}

/** Compares byte for byte with tests/offline/golden/<name>; ORVELON_WRITE_GOLDEN=1 writes the
    file instead (for a deliberate change of the format, to be read through before committing). */
void expectGolden (const juce::String& text, const juce::String& name)
{
    const auto golden = juce::File (ORVELON_TEST_SOURCE_DIR).getChildFile ("offline/golden").getChildFile (name);

    // With the variable set, the comparison below reads back the file just written, so such a run
    // shows nothing about the format.
    if (std::getenv ("ORVELON_WRITE_GOLDEN") != nullptr)
    {
        golden.getParentDirectory().createDirectory();
        golden.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::MemoryBlock expected;
    // A missing golden file ends this helper here, with the path in the message; the calling test
    // itself goes on.
    ASSERT_TRUE (golden.loadFileAsData (expected)) << golden.getFullPathName();

    const juce::MemoryBlock actual (text.toRawUTF8(), text.getNumBytesAsUTF8());
    EXPECT_TRUE (actual == expected) << "report differs from " << golden.getFullPathName() << ":\n" << text;
}
} // namespace

//==============================================================================
TEST (ReportFormat, LiveReportInTheTablesDefaultColumnsAndOrderMatchesItsGoldenFile)
{
    KnownHistory known;

    ReportFormat::Layout layout;
    layout.header = liveStereo();
    // Two more channels with weights no Surround choice gives, as a state or preset may hold.
    layout.header.numChannels = 4;
    // Powers of 0.5 and 2.0 are about -3.0 and +3.0 dB, so they go through the general dB text and
    // not the fixed ones.
    layout.header.channelWeights = { 1.0, 1.0, 0.5, 2.0 };
    layout.columns = ReportFormat::columnsToWrite (defaultVisibility, defaultOrder);
    layout.gainFactor = 1.0f;

    // Newest step first, host seconds in the time column.
    expectGolden (reportText (layout, known.history), "report-live.csv");
}

TEST (ReportFormat, OfflineReportWithHiddenAndMovedColumnsSortedByShortTermMatchesItsGoldenFile)
{
    KnownHistory known;
    // The sort order belongs to the history, not to the Layout, and has to be set before the
    // report is written. Steps 2 and 4 tie at -18.75, so the golden file also fixes the order of
    // equal values.
    known.history.setSortOrder (toColumnId (MeasurementId::shortTermLoudness), true);

    Header header;
    header.offlineResult = true;
    // The two escaped bytes are one UTF-8 character; fromUTF8() is needed because juce::String
    // takes a plain char pointer as ASCII.
    header.filePath = juce::String::fromUTF8 ("/music/Mix \xc3\xa4 final.wav");
    // The three figures are those of KnownHistory with the 6.02 dB of the gain factor already
    // added: -23.1 + 6.02 = -17.08, -0.75 + 6.02 = 5.27 and -0.5 + 6.02 = 5.52.
    header.integratedLoudness = -17.08;
    header.samplePeak = 5.27;
    header.truePeak = 5.52;
    header.sampleRate = 44100.0;
    header.numChannels = 8;
    header.channelWeights = { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41, 0.5, 2.0, 1.0 }; // one more than channels
    header.channelLayout = "Left, Right, Centre, LFE, Left surround, Right surround, 'A', 'B'";
    header.measurementMethod = 1;
    header.oversamplingExponent = 3;

    // PSR first, time last; loudness range and sample peak hidden, maximum true peak shown.
    std::array<bool, 10> visibility { true, true, false, true, true, false, true, true, true, true };
    // Column 9 has position 0 and column 1 has position 9. Without the hidden columns 3 and 6 the
    // report reads 9, 2, 4, 5, 7, 8, 10, 1.
    std::array<int, 10> order { 9, 1, 2, 3, 4, 5, 6, 7, 0, 8 };

    ReportFormat::Layout layout;
    layout.header = header;
    layout.columns = ReportFormat::columnsToWrite (visibility, order);
    layout.gainFactor = 2.0f; // +6.02 dB on loudness and peaks
    layout.measurementTime = true;

    expectGolden (reportText (layout, known.history), "report-offline-sorted.csv");
}

TEST (ReportFormat, CellsArePaddedToTheLongestNameAndLinesLoseTheirTrailingSeparators)
{
    KnownHistory known;
    ReportFormat::Layout layout;
    layout.header = liveStereo();
    layout.columns = { 1, 2 };

    juce::StringArray lines;
    // addTokens() splits at single characters, so CR LF is first reduced to one; splitting at both
    // would put an empty line after each real one.
    lines.addTokens (reportText (layout, known.history).replace ("\r\n", "\n"), "\n", "");
    const juce::String blanks16 = juce::String::repeatedString (" ", 16);

    // "integrated loudness" is 19 characters: every cell is 21 wide.
    ASSERT_EQ (lines.size(), 19 + 1 + 5);
    // The first 19 lines are the header, so index 19 is the table's own. "time," takes 5 of the 21
    // characters and leaves 16 blanks; "0.0," takes 4, which is why its row has one blank more.
    // The last cell of a line is not padded.
    EXPECT_EQ (lines[19], "time," + blanks16 + "integrated loudness");
    EXPECT_EQ (lines[20], "0.0," + blanks16 + " -23.1"); // newest first
    EXPECT_EQ (lines[21], "12.6," + blanks16 + "-23.2");
    EXPECT_EQ (lines[22], "99.9," + blanks16 + "-23.0");
    EXPECT_EQ (lines[23], "12.4," + blanks16 + "-23.46");
    EXPECT_EQ (lines[24], "12.3," + blanks16 + "-inf");
}

TEST (ReportFormat, AnEmptyHistoryWithEveryColumnHiddenEndsWithItsEmptyHeaderLine)
{
    std::atomic<float> gain { 1.0f };
    LoudnessHistoryData empty { &gain, nullptr, nullptr };

    ReportFormat::Layout layout;
    layout.header = liveStereo();
    // The empty braces give an array of ten false values.
    layout.columns = ReportFormat::columnsToWrite ({}, defaultOrder);
    ASSERT_TRUE (layout.columns.empty());

    const auto text = reportText (layout, empty);
    // The first line end closes the last header text and the next two are blank lines. The table's
    // line is then empty and has no line end of its own, so a fourth one would be too many.
    EXPECT_TRUE (text.endsWith (")\r\n\r\n\r\n")) << text;
    EXPECT_FALSE (text.endsWith (")\r\n\r\n\r\n\r\n"));

    // With columns, the file ends with the header line and no line end.
    layout.columns = { 2 };
    EXPECT_TRUE (reportText (layout, empty).endsWith (")\r\n\r\n\r\nintegrated loudness"));
}

TEST (ReportFormat, ColumnsFollowVisibilityAndPositionAmongAllTen)
{
    struct Case
    {
        const char* what;
        std::array<bool, 10> visibility;
        std::array<int, 10> order;
        std::vector<int> columns;
    };

    // In "out of range" columns 1 and 2 have the positions -1 and 10, outside 0 to 9, and drop out
    // although visible; column 3 remains. In "shared position" columns 1 and 2 both have position
    // 4, where 2 wins, and column 3 comes first from position 2.
    const Case cases[] = {
        { "defaults", defaultVisibility, defaultOrder, { 1, 2, 3, 4, 5, 6, 7, 9, 10 } },
        { "reversed", defaultVisibility, { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }, { 10, 9, 7, 6, 5, 4, 3, 2, 1 } },
        { "out of range", { true, true, true, false, false, false, false, false, false, false },
          { -1, 10, 3, 0, 1, 2, 4, 5, 6, 7 }, { 3 } },
        { "shared position: the higher id", { true, true, true, false, false, false, false, false, false, false },
          { 4, 4, 2, 0, 1, 3, 5, 6, 7, 8 }, { 3, 2 } },
        { "hidden ones at a shared position do not count", defaultVisibility, { 0, 1, 2, 3, 4, 5, 6, 0, 8, 9 },
          { 1, 2, 3, 4, 5, 6, 7, 9, 10 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (ReportFormat::columnsToWrite (c.visibility, c.order), c.columns);
    }
}

TEST (ReportFormat, HeaderLinesFollowTheMeasurementTheyDescribe)
{
    auto live = liveStereo();
    live.channelWeights = { 1.41, 0.0, 1.0 };
    live.numChannels = 3;
    live.integratedLoudness = -0.001;
    live.measurementMethod = 0; // unknown: no algorithm line
    live.oversamplingExponent = 0;

    const auto lines = ReportFormat::headerLines (live);
    // Still 19 lines, as for stereo: the third weight adds one and the missing algorithm line
    // takes one away.
    EXPECT_EQ (lines.size(), 19);
    EXPECT_EQ (lines[4], "Integrated loudness = 0.0 LUFS"); // no minus before a number that rounds to zero
    EXPECT_EQ (lines[9], "Number of channels: 3");
    EXPECT_EQ (lines[10], "Channel weights:");
    EXPECT_EQ (lines[11], "  Weight for channel 1 = +1.5 dB");
    EXPECT_EQ (lines[12], "  Weight for channel 2 = -inf dB"); // a live report spells it out
    EXPECT_EQ (lines[13], "  Weight for channel 3 = 0 dB");
    EXPECT_EQ (lines[14], "True peak oversampling factor = 1");

    // The three weights the Surround choices give keep their texts; any other weight reads its
    // power in dB.
    struct WeightCase
    {
        double weight;
        bool offline;
        juce::String text;
    };

    // A weight is a power, so its text is 10 * log10 (weight): 1.41 gives 1.49, written as +1.5,
    // and 0.25 gives -6.02. From 0.99 to 1.01 it counts as unity and reads "0 dB"; just outside,
    // 1.0101 gives 0.04 and reads "+0.0 dB". Zero, negative and NaN weights read as minus
    // infinity, with the sign offline and as "inf" in a live report.
    const WeightCase weights[] = {
        { 1.41, true, "+1.5 dB" },
        { 1.01, true, "0 dB" },
        { 0.99, true, "0 dB" },
        { 0.0, true, "-" + infinity + " dB" },
        { 0.0, false, "-inf dB" },
        { -1.0, false, "-inf dB" },
        { std::nan (""), true, "-" + infinity + " dB" },
        { 0.5, true, "-3.0 dB" },
        { 2.0, false, "+3.0 dB" },
        { 4.0, true, "+6.0 dB" },
        { 0.25, false, "-6.0 dB" },
        { 1.0101, true, "+0.0 dB" },
        { 0.9899, true, "-0.0 dB" },
    };

    for (const auto& c : weights)
        EXPECT_EQ (ReportFormat::weightText (c.weight, c.offline), c.text) << c.weight;

    // An analysed file without a layout text writes no layout line; fewer weights than channels
    // write the weights there are.
    Header offline = liveStereo();
    offline.offlineResult = true;
    offline.filePath = "/a/b.wav";
    offline.sampleRate = 192000.0;
    offline.numChannels = 4;
    offline.measurementMethod = 1;
    offline.oversamplingExponent = 4;

    const auto offlineLines = ReportFormat::headerLines (offline);
    EXPECT_EQ (offlineLines[4], "File: /a/b.wav");
    EXPECT_EQ (offlineLines[10], "Sample rate: 192000 Hz");
    EXPECT_EQ (offlineLines[12], "Channel weights:");
    EXPECT_EQ (offlineLines[15], "Measurement algorithm = ITU-R BS.1770 Rev 1");
    EXPECT_EQ (offlineLines[16], "True peak oversampling factor = 16");
    EXPECT_FALSE (offlineLines.joinIntoString ("\n").contains ("Channel layout"));
}
