#pragma once

#include "processor/SettingFields.h"
#include "processor/StateAttributes.h"
#include "processor/TessaroAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/** Visitors of the attribute table (StateAttributes.h) for the state tests: one that changes
    every setting, one that records every setting as text, one that checks every number against
    its range. They read and write the processor's fields directly, never through the state
    writer or reader, so that a fault in those shows up as a difference. */
namespace StateTest
{
using SettingFields::store;
using SettingFields::valueOf;

/** Exact text of a double, for comparisons. */
inline std::string exact (double value)
{
    char buffer[40];
    std::snprintf (buffer, sizeof (buffer), "%.17g", value);
    return buffer;
}

//==============================================================================
/** Moves every setting to another valid value: the far end of its range (the near end when it
    already sits at the far one), bools flipped, new texts, lists of other lengths, the last
    choice of each choice parameter. Values a document can carry exactly. */
class Perturber
{
public:
    template <typename Field>
    void integer (const juce::String&, Field& field, int minimum, int maximum)
    {
        store (field, valueOf (field) != maximum ? maximum : minimum);
    }

    template <typename Field>
    void boolean (const juce::String&, Field& field)
    {
        store (field, ! valueOf (field));
    }

    void decimal (const juce::String&, double& field, double minimum, double maximum, const char*)
    {
        field = field != maximum ? maximum : minimum;
    }

    void tenths (const juce::String& name, int& field, int minimum, int maximum)
    {
        integer (name, field, minimum, maximum);
    }

    void colour (const juce::String&, juce::String& field, const char*) { field = nextColour(); }

    void text (const juce::String& name, juce::String& field) { field = "text of " + name + " & <\"'>"; }

    void truePeakDisplay (const juce::String& showName, bool& show, const juce::String& toleranceName,
                          double& tolerance, double minimum, double maximum)
    {
        boolean (showName, show);
        decimal (toleranceName, tolerance, minimum, maximum, nullptr);
    }

    void colourLists (const char*, juce::StringArray& colours, const char*, juce::StringArray& textColours)
    {
        for (auto& colour : colours)
            colour = nextColour();

        for (auto& colour : textColours)
            colour = nextColour();
    }

    void weightList (const char*, const char*, std::vector<double>& weights)
    {
        // Weights whose binary values need all 17 digits, and a count no list had before.
        weights = { 0.1, 1.41, 2.0 / 3.0, 0.0, 9.75, 1.0 / 3.0, 0.7 };
    }

    void nameList (const char*, const char* prefix, juce::StringArray& names)
    {
        names.clear();

        for (int i = 0; i < 9; ++i)
            names.add (juce::String (prefix) + " " + juce::String (i) + juce::String::fromUTF8 (" \xc3\x9c & \"<>\""));
    }

    void choiceParameter (const char*, juce::AudioParameterChoice* parameter)
    {
        const int last = parameter->choices.size() - 1;
        *parameter = parameter->getIndex() != last ? last : 0;
    }

    void boolParameter (const char*, juce::AudioParameterBool* parameter) { *parameter = ! parameter->get(); }

    void gainParameter (const char*, juce::AudioParameterFloat* parameter)
    {
        *parameter = parameter->get() != -12.3f ? -12.3f : 7.7f;
    }

private:
    juce::String nextColour() { return juce::String::toHexString (0x12345600 + ++colourCount); }

    int colourCount = 0;
};

//==============================================================================
/** Every setting as (attribute, exact value text), in table order. */
class Recorder
{
public:
    std::vector<std::pair<std::string, std::string>> entries;

    template <typename Field>
    void integer (const juce::String& name, const Field& field, int, int)
    {
        add (name, std::to_string (valueOf (field)));
    }

    template <typename Field>
    void boolean (const juce::String& name, const Field& field)
    {
        add (name, valueOf (field) ? "true" : "false");
    }

    void decimal (const juce::String& name, double field, double, double, const char*) { add (name, exact (field)); }
    void tenths (const juce::String& name, int field, int, int) { add (name, std::to_string (field)); }
    void colour (const juce::String& name, const juce::String& field, const char*) { add (name, field.toStdString()); }
    void text (const juce::String& name, const juce::String& field) { add (name, field.toStdString()); }

    void truePeakDisplay (const juce::String& showName, bool show, const juce::String& toleranceName, double tolerance,
                          double, double)
    {
        add (showName, show ? "true" : "false");
        add (toleranceName, exact (tolerance));
    }

    void colourLists (const char* name, const juce::StringArray& colours, const char* textName,
                      const juce::StringArray& textColours)
    {
        add (name, colours.joinIntoString ("|").toStdString());
        add (textName, textColours.joinIntoString ("|").toStdString());
    }

    void weightList (const char* prefix, const char*, const std::vector<double>& weights)
    {
        std::string text;

        for (const double weight : weights)
            text += exact (weight) + "|";

        add (prefix, text);
    }

    void nameList (const char*, const char* prefix, const juce::StringArray& names)
    {
        add (prefix, names.joinIntoString ("|").toStdString());
    }

    void choiceParameter (const char* name, const juce::AudioParameterChoice* parameter)
    {
        add (name, std::to_string (parameter->getIndex()));
    }

    void boolParameter (const char* name, const juce::AudioParameterBool* parameter)
    {
        add (name, parameter->get() ? "true" : "false");
    }

    void gainParameter (const char* name, const juce::AudioParameterFloat* parameter)
    {
        add (name, exact (parameter->get()));
    }

private:
    void add (const juce::String& name, std::string value)
    {
        entries.emplace_back (name.toStdString(), std::move (value));
    }
};

/** The recording of every setting of the host state. */
inline std::vector<std::pair<std::string, std::string>> record (const TessaroAudioProcessor& processor)
{
    Recorder recorder;
    StateAttributes::visitAll (processor, recorder, true);
    return recorder.entries;
}

/** Changes every setting of the host state. */
inline void perturbEverySetting (TessaroAudioProcessor& processor)
{
    Perturber perturber;
    StateAttributes::visitAll (processor, perturber, true);
}

/** Expects two recordings to agree entry by entry, naming the attribute of each difference. */
inline void expectSameSettings (const std::vector<std::pair<std::string, std::string>>& expected,
                                const std::vector<std::pair<std::string, std::string>>& actual)
{
    ASSERT_EQ (expected.size(), actual.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (expected[i].second, actual[i].second) << expected[i].first;
}

//==============================================================================
/** Fails for every number outside its range and every list longer than the document limits. */
class RangeChecker
{
public:
    template <typename Field>
    void integer (const juce::String& name, const Field& field, int minimum, int maximum)
    {
        EXPECT_GE (valueOf (field), minimum) << name;
        EXPECT_LE (valueOf (field), maximum) << name;
    }

    template <typename Field>
    void boolean (const juce::String&, const Field&)
    {
    }

    void decimal (const juce::String& name, double field, double minimum, double maximum, const char*)
    {
        EXPECT_TRUE (field >= minimum && field <= maximum) << name << " = " << field;
    }

    void tenths (const juce::String& name, int field, int minimum, int maximum)
    {
        integer (name, field, minimum, maximum);
    }
    void colour (const juce::String&, const juce::String&, const char*) {}
    void text (const juce::String&, const juce::String&) {}

    void truePeakDisplay (const juce::String&, bool, const juce::String& toleranceName, double tolerance,
                          double minimum, double maximum)
    {
        decimal (toleranceName, tolerance, minimum, maximum, nullptr);
    }

    void colourLists (const char* name, const juce::StringArray& colours, const char*,
                      const juce::StringArray& textColours)
    {
        EXPECT_EQ (colours.size(), 43) << name;
        EXPECT_EQ (textColours.size(), 43) << name;
    }

    void weightList (const char* prefix, const char*, const std::vector<double>& weights)
    {
        EXPECT_LE (weights.size(), 64u) << prefix;

        for (const double weight : weights)
            EXPECT_TRUE (weight >= 0.0 && weight <= 10.0) << prefix << " = " << weight;
    }

    void nameList (const char*, const char* prefix, const juce::StringArray& names)
    {
        EXPECT_LE (names.size(), 64) << prefix;
    }

    void choiceParameter (const char*, const juce::AudioParameterChoice*) {}
    void boolParameter (const char*, const juce::AudioParameterBool*) {}

    void gainParameter (const char* name, const juce::AudioParameterFloat* parameter)
    {
        EXPECT_TRUE (std::isfinite (parameter->get())) << name;
    }
};

inline void expectEverySettingInRange (const TessaroAudioProcessor& processor)
{
    RangeChecker checker;
    StateAttributes::visitAll (processor, checker, true);
}
} // namespace StateTest
