#include "processor/TessaroAudioProcessor.h"

#include "engine/TextFormatting.h"
#include "processor/ParameterGestures.h"
#include "processor/SettingFields.h"
#include "processor/StateAttributes.h"
#include "processor/StateXmlText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

// The writer and the reader walk the same attribute table (StateAttributes.h); each form is
// written in one place and read in one place below.

namespace
{
using SettingFields::store;
using SettingFields::valueOf;

/** Truncated toward zero (as an integer text would read) and clamped, without overflow. */
int toIntInRange (double value, int minimum, int maximum)
{
    return static_cast<int> (
        juce::jlimit (static_cast<double> (minimum), static_cast<double> (maximum), std::trunc (value)));
}

juce::String indexed (const char* prefix, size_t index)
{
    return juce::String (prefix) + juce::String (static_cast<int> (index));
}

//==============================================================================
class StateWriter
{
public:
    explicit StateWriter (juce::XmlElement& elementToWrite) : element (elementToWrite) {}

    template <typename Field>
    void integer (const juce::String& name, const Field& field, int, int)
    {
        element.setAttribute (name, static_cast<int> (valueOf (field)));
    }

    template <typename Field>
    void boolean (const juce::String& name, const Field& field)
    {
        element.setAttribute (name, valueOf (field) ? 1 : 0);
    }

    void decimal (const juce::String& name, double field, double, double, const char*)
    {
        element.setAttribute (name, TextFormatting::formatDecimal (field, 1));
    }

    void tenths (const juce::String& name, int field, int, int)
    {
        element.setAttribute (name, TextFormatting::formatDecimal (field / 10.0, 1));
    }

    void colour (const juce::String& name, const juce::String& field, const char*)
    {
        element.setAttribute (name, field);
    }

    void text (const juce::String& name, const juce::String& field) { element.setAttribute (name, field); }

    void truePeakDisplay (const juce::String& showName, bool show, const juce::String& toleranceName, double tolerance,
                          double minimum, double maximum)
    {
        boolean (showName, show);
        decimal (toleranceName, tolerance, minimum, maximum, nullptr);
    }

    void colourLists (const char* name, const juce::StringArray& colours, const char* textName,
                      const juce::StringArray& textColours)
    {
        if (colours.isEmpty() || textColours.size() != colours.size())
            return;

        for (int i = 0; i < colours.size(); ++i)
        {
            element.setAttribute (indexed (name, static_cast<size_t> (i)), colours[i]);
            element.setAttribute (indexed (textName, static_cast<size_t> (i)), textColours[i]);
        }
    }

    void weightList (const char* entryPrefix, const char* countName, const std::vector<double>& weights)
    {
        for (size_t i = 0; i < weights.size(); ++i)
            element.setAttribute (indexed (entryPrefix, i), StateXmlText::formatDouble (weights[i]));

        element.setAttribute (countName, static_cast<int> (weights.size()));
    }

    void nameList (const char* countName, const char* entryPrefix, const juce::StringArray& names)
    {
        element.setAttribute (countName, names.size());

        for (int i = 0; i < names.size(); ++i)
            element.setAttribute (indexed (entryPrefix, static_cast<size_t> (i)), names[i]);
    }

    void choiceParameter (const char* name, const juce::AudioParameterChoice* parameter)
    {
        if (parameter != nullptr)
            element.setAttribute (name, parameter->getIndex());
    }

    void boolParameter (const char* name, const juce::AudioParameterBool* parameter)
    {
        if (parameter != nullptr)
            element.setAttribute (name, parameter->get() ? 1 : 0);
    }

    void gainParameter (const char* name, const juce::AudioParameterFloat* parameter)
    {
        if (parameter != nullptr)
            element.setAttribute (name, StateXmlText::formatDouble (static_cast<double> (parameter->get())));
    }

private:
    juce::XmlElement& element;
};

//==============================================================================
/** Reads into the fields. A missing attribute, a text that is no number and a number that is not
    finite keep the field as it is; numbers are clamped to the attribute's range. */
class StateReader
{
public:
    explicit StateReader (const juce::XmlElement& elementToRead)
        : element (elementToRead),
          // Documents of version 1.x carry no version, or the placeholder "1.x.x".
          version1Document (element.getStringAttribute ("applicationVersion", "1.x.x") == "1.x.x")
    {
        // Every setting is looked up by name; an index keeps that from scanning the whole
        // element each time. The first of two equal names counts, as in juce::XmlElement.
        attributes.reserve (static_cast<size_t> (element.getNumAttributes()));

        for (int i = 0; i < element.getNumAttributes(); ++i)
            attributes.emplace (element.getAttributeName (i), &element.getAttributeValue (i));
    }

    std::optional<double> number (const juce::String& name) const
    {
        if (const auto* text = attribute (name))
            return StateXmlText::parseNumber (*text);

        return std::nullopt;
    }

    /** "1", "true", "yes" (JUCE's rule: the first letter) are true; "0", "false", "no" false;
        any other text is no bool. */
    std::optional<bool> flag (const juce::String& name) const
    {
        const auto* text = attribute (name);

        if (text == nullptr)
            return std::nullopt;

        const auto first = *text->getCharPointer().findEndOfWhitespace();

        if (first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y')
            return true;

        if (first == '0' || first == 'f' || first == 'F' || first == 'n' || first == 'N')
            return false;

        return std::nullopt;
    }

    template <typename Field>
    void integer (const juce::String& name, Field& field, int minimum, int maximum)
    {
        if (const auto value = number (name))
            store (field, toIntInRange (*value, minimum, maximum));
    }

    template <typename Field>
    void boolean (const juce::String& name, Field& field)
    {
        if (const auto value = flag (name))
            store (field, *value);
    }

    void decimal (const juce::String& name, double& field, double minimum, double maximum, const char* fallbackName)
    {
        auto value = number (name);

        if (! value.has_value() && fallbackName != nullptr)
            value = number (fallbackName);

        if (value.has_value())
            field = juce::jlimit (minimum, maximum, *value);
    }

    void tenths (const juce::String& name, int& field, int minimum, int maximum)
    {
        if (const auto value = number (name))
            field = toIntInRange (*value * 10.0, minimum, maximum);
    }

    void colour (const juce::String& name, juce::String& field, const char* legacyName)
    {
        // The integrated tolerance colours were one "close" colour in older documents.
        const bool legacy = legacyName != nullptr && attribute ("integratedLoudnessUpperToleranceColour") == nullptr;
        text (legacy ? juce::String (legacyName) : name, field);
    }

    void text (const juce::String& name, juce::String& field)
    {
        if (const auto* value = attribute (name))
            field = *value;
    }

    void truePeakDisplay (const juce::String& showName, bool& show, const juce::String& toleranceName,
                          double& tolerance, double minimum, double maximum)
    {
        if (! version1Document)
        {
            boolean (showName, show);
            decimal (toleranceName, tolerance, minimum, maximum, nullptr);
            return;
        }

        // Version 1.x showed the true peak exactly when it measured it, and kept the tolerance in
        // tenths of a dB, with 1 standing for "auto".
        boolean ("measureTruePeak", show);
        const int tenthsOfDecibel = toIntInRange (number ("maxTruePeakTolerance").value_or (-10.0), -1000, 1000);
        tolerance = tenthsOfDecibel == 1 ? 0.0 : juce::jlimit (minimum, maximum, tenthsOfDecibel / 10.0);
    }

    void colourLists (const char* name, juce::StringArray& colours, const char* textName,
                      juce::StringArray& textColours)
    {
        // The lists keep their length; a document changes the entries both lists have.
        if (colours.isEmpty() || textColours.size() != colours.size())
            return;

        const int count = juce::jmin (colours.size(), StateAttributes::maximumPsrColours);

        for (int i = 0; i < count; ++i)
        {
            text (indexed (name, static_cast<size_t> (i)), colours.getReference (i));
            text (indexed (textName, static_cast<size_t> (i)), textColours.getReference (i));
        }
    }

    void weightList (const char* entryPrefix, const char* countName, std::vector<double>& weights)
    {
        const int count = listCount (countName);

        if (count <= 0)
            return;

        const auto previous = weights;
        weights.clear();

        for (size_t i = 0; i < static_cast<size_t> (count); ++i)
        {
            const auto name = indexed (entryPrefix, i);

            if (attribute (name) == nullptr)
                weights.push_back (1.0);
            else if (const auto weight = number (name))
                // Weights of BS.1770 are 0, 1 and 1.41; anything beyond 10 is no weight at all.
                weights.push_back (juce::jlimit (0.0, 10.0, *weight));
            else
                weights.push_back (i < previous.size() ? previous[i] : 1.0);
        }
    }

    void nameList (const char* countName, const char* entryPrefix, juce::StringArray& names)
    {
        const int count = listCount (countName);

        if (count <= 0)
            return;

        names.clear();

        for (size_t i = 0; i < static_cast<size_t> (count); ++i)
        {
            const auto* name = attribute (indexed (entryPrefix, i));
            names.add (name != nullptr ? *name : juce::String());
        }
    }

    void choiceParameter (const char* name, juce::AudioParameterChoice* parameter)
    {
        if (parameter == nullptr)
            return;

        if (const auto value = number (name))
            ParameterGestures::setWithGesture (*parameter, static_cast<float> (toIntInRange (*value, 0, parameter->choices.size() - 1)));
    }

    void boolParameter (const char* name, juce::AudioParameterBool* parameter)
    {
        if (parameter == nullptr)
            return;

        if (const auto value = flag (name))
            ParameterGestures::setWithGesture (*parameter, *value ? 1.0f : 0.0f);
    }

    void gainParameter (const char* name, juce::AudioParameterFloat* parameter)
    {
        if (parameter == nullptr)
            return;

        if (const auto value = number (name))
        {
            const auto& range = parameter->range;
            ParameterGestures::setWithGesture (*parameter, static_cast<float> (juce::jlimit (static_cast<double> (range.start),
                                                                          static_cast<double> (range.end), *value)));
        }
    }

private:
    const juce::String* attribute (const juce::String& name) const
    {
        const auto found = attributes.find (name);
        return found != attributes.end() ? found->second : nullptr;
    }

    /** A list count, at most StateAttributes::maximumChannels; 0 when missing or unusable. */
    int listCount (const char* countName) const
    {
        return toIntInRange (number (countName).value_or (0.0), 0, StateAttributes::maximumChannels);
    }

    const juce::XmlElement& element;
    const bool version1Document;
    std::unordered_map<juce::String, const juce::String*> attributes;
};

//==============================================================================
/** A hash of the values the writer would write (FNV-1a over 64-bit words): it changes whenever
    the written document would, without formatting a single number. */
class StateFingerprint
{
public:
    template <typename Field>
    void integer (const juce::String&, const Field& field, int, int)
    {
        add (static_cast<std::uint64_t> (static_cast<juce::int64> (valueOf (field))));
    }

    template <typename Field>
    void boolean (const juce::String&, const Field& field)
    {
        add (valueOf (field) ? 1u : 0u);
    }

    void decimal (const juce::String&, double field, double, double, const char*) { addDouble (field); }
    void tenths (const juce::String&, int field, int, int) { add (static_cast<std::uint64_t> (field)); }
    void colour (const juce::String&, const juce::String& field, const char*) { addText (field); }
    void text (const juce::String&, const juce::String& field) { addText (field); }

    void truePeakDisplay (const juce::String&, bool show, const juce::String&, double tolerance, double, double)
    {
        add (show ? 1u : 0u);
        addDouble (tolerance);
    }

    void colourLists (const char*, const juce::StringArray& colours, const char*, const juce::StringArray& textColours)
    {
        for (const auto* list : { &colours, &textColours })
        {
            add (static_cast<std::uint64_t> (list->size()));

            for (const auto& entry : *list)
                addText (entry);
        }
    }

    void weightList (const char*, const char*, const std::vector<double>& weights)
    {
        add (weights.size());

        for (const double weight : weights)
            addDouble (weight);
    }

    void nameList (const char*, const char*, const juce::StringArray& names)
    {
        add (static_cast<std::uint64_t> (names.size()));

        for (const auto& name : names)
            addText (name);
    }

    void choiceParameter (const char*, const juce::AudioParameterChoice* parameter)
    {
        if (parameter != nullptr)
            add (static_cast<std::uint64_t> (parameter->getIndex()));
    }

    void boolParameter (const char*, const juce::AudioParameterBool* parameter)
    {
        if (parameter != nullptr)
            add (parameter->get() ? 1u : 0u);
    }

    void gainParameter (const char*, const juce::AudioParameterFloat* parameter)
    {
        if (parameter != nullptr)
            addDouble (static_cast<double> (parameter->get()));
    }

    std::uint64_t value = 14695981039346656037u;

private:
    void add (std::uint64_t word) { value = (value ^ word) * 1099511628211u; }

    void addDouble (double number)
    {
        std::uint64_t bits = 0;
        std::memcpy (&bits, &number, sizeof (bits));
        add (bits);
    }

    void addText (const juce::String& text) { add (static_cast<std::uint64_t> (text.hashCode64())); }
};

//==============================================================================
/** Reads only the settings that host parameters hold, and the targets the "adjustmentTarget"
    parameter follows, into its own copies: it never touches a field of the processor. */
class ParameterReader
{
public:
    explicit ParameterReader (StateReader& readerToUse) : reader (readerToUse) {}

    /** The targets the document gives, clamped as the reader clamps them; NaN where it gives none. */
    double integratedTarget = nan, shortTermUpperTolerance = nan, shortTermTarget = nan, maxMomentaryTarget = nan,
           truePeakTolerance = nan;

    void decimal (const juce::String& name, double&, double minimum, double maximum, const char* fallbackName)
    {
        for (auto [targetName, target] : { std::pair { "integratedTarget", &integratedTarget },
                                           std::pair { "shortTermUpperTolerance", &shortTermUpperTolerance },
                                           std::pair { "shortTermTarget", &shortTermTarget },
                                           std::pair { "maxMomentaryTarget", &maxMomentaryTarget } })
            if (name == targetName)
                reader.decimal (name, *target, minimum, maximum, fallbackName);
    }

    void truePeakDisplay (const juce::String& showName, bool&, const juce::String& toleranceName, double&,
                          double minimum, double maximum)
    {
        bool show = false;
        reader.truePeakDisplay (showName, show, toleranceName, truePeakTolerance, minimum, maximum);
    }

    template <typename... Arguments>
    void integer (Arguments&&...)
    {
    }
    template <typename... Arguments>
    void boolean (Arguments&&...)
    {
    }
    template <typename... Arguments>
    void tenths (Arguments&&...)
    {
    }
    template <typename... Arguments>
    void colour (Arguments&&...)
    {
    }
    template <typename... Arguments>
    void text (Arguments&&...)
    {
    }
    template <typename... Arguments>
    void colourLists (Arguments&&...)
    {
    }
    template <typename... Arguments>
    void weightList (Arguments&&...)
    {
    }
    template <typename... Arguments>
    void nameList (Arguments&&...)
    {
    }

    void choiceParameter (const char* name, juce::AudioParameterChoice* parameter)
    {
        reader.choiceParameter (name, parameter);
    }

    void boolParameter (const char* name, juce::AudioParameterBool* parameter) { reader.boolParameter (name, parameter); }

    void gainParameter (const char* name, juce::AudioParameterFloat* parameter)
    {
        reader.gainParameter (name, parameter);
    }

private:
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    StateReader& reader;
};
} // namespace

//==============================================================================
juce::XmlElement TessaroAudioProcessor::createStateXml (const juce::String& presetName, bool hostMode) const
{
    juce::XmlElement element (StateAttributes::tag);

    if (presetName.isNotEmpty())
        element.setAttribute ("presetName", presetName);

    element.setAttribute ("readOnly", 0);
    element.setAttribute ("applicationVersion", StateAttributes::applicationVersion);

    StateWriter writer (element);
    StateAttributes::visitAll (*this, writer, hostMode);

    return element;
}

void TessaroAudioProcessor::loadStateXml (const juce::XmlElement* state, int presetMode)
{
    if (state == nullptr || ! state->hasTagName (StateAttributes::tag))
        return;

    // This program's documents hold a few hundred attributes; a document with thousands is not one
    // of them, and looking up every setting in it would take time for nothing.
    if (state->getNumAttributes() > StateXmlText::maximumAttributes)
        return;

    using namespace StateAttributes;
    StateReader reader (*state);

    // Preset switching keeps the groups of locked tabs; the locks in force before this document
    // decide (the document's own locks are read last).
    const bool presetSwitch = presetMode != 0;

    visitAdjustmentType (*this, reader);

    if (! (presetSwitch && lockViewTab))
    {
        visitViewSettings (*this, reader);
        updateAdjustmentTarget();
    }

    visitHostParameters (*this, reader);

    if (! (presetSwitch && lockColoursTab))
        visitColourSettings (*this, reader);

    if (! (presetSwitch && lockSurroundTab))
    {
        visitSurroundSettings (*this, reader);
        updateAutomaticChannelNamesAndWeights();
    }

    if (! (presetSwitch && lockSyncTab))
    {
        const bool withSyncGroup = ! isStandaloneBuild();
        visitSyncSettings (*this, reader, withSyncGroup);

        // Older documents had two sync switches instead of groups; either one meant "Group 1".
        if (withSyncGroup && syncGroupParameter != nullptr && ! state->hasAttribute ("syncGroup")
            && (reader.flag ("syncResetAndPause").value_or (false) || reader.flag ("syncAdjustTo").value_or (false)))
            ParameterGestures::setWithGesture (*syncGroupParameter, 1.0f);
    }

    if (! (presetSwitch && lockMiscTab))
        visitMiscSettings (*this, reader);

    visitInstanceFlags (*this, reader);
}

void TessaroAudioProcessor::applyHostState (const juce::XmlElement& state)
{
    loadStateXml (&state, 0);

    // The settings are the state's now, whatever preset they may once have come from: the list
    // names none, and picking any preset (even the one shown before) applies it again.
    requestedPresetIndex = -1;
    loadedPresetIndex = -1;
}

void TessaroAudioProcessor::loadHostParameters (const juce::XmlElement& state)
{
    using namespace StateAttributes;
    StateReader reader (state);
    ParameterReader parameters (reader);
    visitAdjustmentType (*this, parameters);
    visitViewSettings (*this, parameters);
    visitSyncSettings (*this, parameters, ! isStandaloneBuild());
    visitHostParameters (*this, parameters);

    // "adjustmentTarget" follows the target of the adjustment type (updateAdjustmentTarget does
    // the same from the fields once the state is applied).
    if (adjustmentTypeParameter == nullptr || adjustmentTargetParameter == nullptr)
        return;

    const int type = adjustmentTypeParameter->getIndex();
    const double target = type == 1   ? parameters.shortTermTarget + parameters.shortTermUpperTolerance
                          : type == 2 ? parameters.maxMomentaryTarget
                          : type == 3 ? parameters.truePeakTolerance
                                      : parameters.integratedTarget;

    if (std::isfinite (target))
        ParameterGestures::setWithGesture (*adjustmentTargetParameter, static_cast<float> (target));
}

//==============================================================================
juce::MemoryBlock TessaroAudioProcessor::captureHostState() const
{
    juce::MemoryBlock bytes;
    copyXmlToBinary (createStateXml ({}, true), bytes);
    return bytes;
}

std::uint64_t TessaroAudioProcessor::hostStateFingerprint() const
{
    StateFingerprint fingerprint;
    StateAttributes::visitAll (*this, fingerprint, true);
    return fingerprint.value;
}

void TessaroAudioProcessor::publishHostState()
{
    hostState.publish();
}

void TessaroAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData = hostState.get();
}

std::unique_ptr<juce::XmlElement> TessaroAudioProcessor::parseHostState (const void* data, int sizeInBytes)
{
    // JUCE's wrapper: 4 bytes magic, 4 bytes text length, the text. The text is checked before
    // JUCE's parser sees it (see StateXmlText::isSafeToParse).
    constexpr int headerBytes = 8;

    if (data == nullptr || sizeInBytes <= headerBytes
        || ! StateXmlText::isSafeToParse (static_cast<const char*> (data) + headerBytes,
                                          static_cast<size_t> (sizeInBytes - headerBytes)))
        return nullptr;

    auto state = getXmlFromBinary (data, sizeInBytes);

    if (state == nullptr || ! state->hasTagName (StateAttributes::tag)
        || state->getNumAttributes() > StateXmlText::maximumAttributes)
        return nullptr;

    return state;
}

void TessaroAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Parsed and checked on the calling thread; applied on the message thread.
    auto state = parseHostState (data, sizeInBytes);

    if (state == nullptr)
        return;

    // Parameters are the host's own and safe to set from any thread: a host that reads them right
    // after setting the state finds them restored. The other settings wait for the message thread.
    loadHostParameters (*state);
    hostState.set (std::move (state), juce::MemoryBlock (data, static_cast<size_t> (sizeInBytes)));
}
