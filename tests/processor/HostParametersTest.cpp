/*
 * Pins down the parameter list a host sees, so that a change to an id, a name, the order, a range
 * or a default fails a test. A constant table holds one row per parameter, and the first test
 * walks it in step with the processor's own list, picking the checks that fit each row's kind. The
 * other tests cover what the table leaves out: the texts of the two choice parameters, and that
 * the processor's named pointers refer to the same objects in the same order. Each test makes its
 * own processor, so they share nothing but the constant table.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

namespace
{
// Decides which JUCE parameter class a row must cast to and which of its numbers are compared.
enum class Kind
{
    boolean,
    choice,
    floating
};

// Numbers are in plain units, not the host's 0 to 1 scale. Boolean and choice rows leave the range
// at 0, and it is never read for them.
struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, interval; // floats only
    float defaultValue;               // bool: 0/1, choice: index, float: value
    const char* label;
};

// The host's view: order, ids, names, ranges, defaults and labels.
const ParameterRow expectedParameters[] = {
    { "reset", "Reset", Kind::boolean, 0, 0, 0, 0, "" },
    { "pause", "Pause", Kind::boolean, 0, 0, 0, 0, "" },
    { "adjust", "Adjust", Kind::boolean, 0, 0, 0, 0, "" },
    { "adjustmentType", "Adjustment type", Kind::choice, 0, 0, 0, 0, "" },
    { "adjustmentTarget", "Adjustment target", Kind::floating, -60, 0, 0.1f, -16, "" },
    { "enableAdjustment", "Enable adjustment gain", Kind::boolean, 0, 0, 0, 1, "" },
    { "adjustmentGain", "Adjustment gain", Kind::floating, -60, 60, 0, 0, "LU" },
    { "syncGroup", "Sync group", Kind::choice, 0, 0, 0, 0, "" },
    { "outputIntegratedLoudness", "Output: Integrated loudness", Kind::floating, -120, 0, 0, -120, "LUFS" },
    { "outputLoudnessRange", "Output: Loudness range", Kind::floating, 0, 60, 0, 60, "" },
    { "outputShortTermLoudness", "Output: Short-term loudness", Kind::floating, -120, 0, 0, -120, "LUFS" },
    { "outputMomentaryLoudness", "Output: Momentary loudness", Kind::floating, -120, 0, 0, -120, "LUFS" },
    { "outputPeak100ms", "Output: Peak of the past 100ms", Kind::floating, -120, 20, 0, -120, "dB (FS)" },
    { "outputTruePeak100ms", "Output: True peak of the past 100ms", Kind::floating, -120, 20, 0, -120, "dB (TP)" },
    { "outputTruePeak", "Output: True peak", Kind::floating, -120, 20, 0, -120, "dB (TP)" },
    { "outputPsr", "Output: PSR", Kind::floating, 0, 60, 0, 60, "" },
    { "outputPlr", "Output: PLR", Kind::floating, 0, 60, 0, 60, "" },
};
} // namespace

TEST (HostParameters, AreTheSeventeenOfTheTableInHostOrder)
{
    auto processor = makeProcessor (twoChannels);
    const auto& parameters = processor->getParameters();

    // Has to stop the test on a mismatch: the loop runs to the processor's count, and a longer
    // list would read past the end of the table.
    ASSERT_EQ (parameters.size(), 17);

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& row = expectedParameters[index];
        SCOPED_TRACE (row.id);

        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), row.id);
        // 100 is the maximum length asked for; the longest name in the table is far shorter, so
        // nothing is cut off.
        EXPECT_EQ (withId->getName (100), row.name);
        EXPECT_EQ (withId->getLabel(), row.label);

        switch (row.kind)
        {
            case Kind::boolean:
            {
                auto* parameter = dynamic_cast<juce::AudioParameterBool*> (withId);
                ASSERT_NE (parameter, nullptr);
                EXPECT_EQ (parameter->get(), row.defaultValue != 0.0f);
                // For a boolean the 0 to 1 scale and the table's 0/1 coincide, so no conversion is
                // needed.
                EXPECT_EQ (withId->getDefaultValue(), row.defaultValue);
                break;
            }
            case Kind::choice:
            {
                auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (withId);
                ASSERT_NE (parameter, nullptr);
                // Both choice rows expect index 0, which is "I" for the adjustment type and "off"
                // for the sync group.
                EXPECT_EQ (parameter->getIndex(), static_cast<int> (row.defaultValue));
                break;
            }
            case Kind::floating:
            {
                auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (withId);
                ASSERT_NE (parameter, nullptr);
                EXPECT_EQ (parameter->range.start, row.minimum);
                EXPECT_EQ (parameter->range.end, row.maximum);
                // An interval of 0 means a continuous value; only the adjustment target moves in
                // steps, of 0.1.
                EXPECT_FLOAT_EQ (parameter->range.interval, row.interval);
                EXPECT_EQ (parameter->range.skew, 1.0f); // linear
                EXPECT_FLOAT_EQ (parameter->get(), row.defaultValue);
                // The default is reported on the 0 to 1 scale and converted back first: a target
                // of -16 in -60 to 0 is 44/60, about 0.733, and returns as -16 give or take
                // rounding, hence the tolerant comparison.
                EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (withId->getDefaultValue()), row.defaultValue);
                break;
            }
        }
    }
}

TEST (HostParameters, ChoicesAreTheAdjustmentTypesAndTheSyncGroups)
{
    auto processor = makeProcessor (twoChannels);

    // Order counts as well as text, since the index selects the measurement to adjust by: 0 is
    // integrated, 3 is true peak.
    EXPECT_EQ (processor->adjustmentTypeParameter->choices, (juce::StringArray { "I", "S Max", "M Max", "True Peak" }));

    const auto& groups = processor->syncGroupParameter->choices;
    // "off" plus 32 groups, so an index equals its group's number; the first, one in the middle
    // and the last are sampled.
    ASSERT_EQ (groups.size(), 33);
    EXPECT_EQ (groups[0], "off");
    EXPECT_EQ (groups[1], "Group 1");
    EXPECT_EQ (groups[17], "Group 17");
    EXPECT_EQ (groups[32], "Group 32");
}

TEST (HostParameters, PointersMatchTheHostOrder)
{
    auto processor = makeProcessor (twoChannels);
    const auto& parameters = processor->getParameters();

    // Listed in the order of the table above; a new parameter needs its place in both, and in the
    // counts of 17.
    const juce::AudioProcessorParameter* pointers[] = { processor->resetParameter,
                                                        processor->pauseParameter,
                                                        processor->adjustParameter,
                                                        processor->adjustmentTypeParameter,
                                                        processor->adjustmentTargetParameter,
                                                        processor->enableAdjustmentParameter,
                                                        processor->adjustmentGainParameter,
                                                        processor->syncGroupParameter,
                                                        processor->outputIntegratedLoudnessParameter,
                                                        processor->outputLoudnessRangeParameter,
                                                        processor->outputShortTermLoudnessParameter,
                                                        processor->outputMomentaryLoudnessParameter,
                                                        processor->outputPeak100msParameter,
                                                        processor->outputTruePeak100msParameter,
                                                        processor->outputTruePeakParameter,
                                                        processor->outputPsrParameter,
                                                        processor->outputPlrParameter };

    // Compares addresses, not values. JUCE's array yields null for an index past its end, so a
    // shorter parameter list shows up as a mismatch.
    for (int index = 0; index < 17; ++index)
        EXPECT_EQ (pointers[index], parameters[index]) << "index " << index;
}
