/*
 * Connects the processor's settings with the Values of a settings bundle through a list of links,
 * each holding a Value's address, a reader and a writer. The constructor has
 * StateAttributes::visitAll call LinkBuilder for the processor's attributes and then adds the
 * program-wide keys. After that, copyAllFromProcessor runs the readers and writeToProcessor finds
 * the one writer that belongs to a changed Value. The links refer to fields of the processor and
 * Values of the bundle, so both must outlive them.
 */
#include "editor/SettingsValueLinks.h"

#include "processor/InterfaceSize.h"
#include "processor/ParameterGestures.h"
#include "processor/SettingFields.h"
#include "processor/StateAttributes.h"
#include "processor/TessaroAudioProcessor.h"

#include <atomic>
#include <cmath>
#include <optional>

namespace
{
using SettingFields::store;
using SettingFields::valueOf;

/** The number a Value holds; nothing for NaN or infinity, which no setting takes. */
std::optional<double> finiteNumber (const juce::var& v)
{
    const auto number = static_cast<double> (v);

    if (std::isfinite (number))
        return number;

    return std::nullopt;
}

/** Turns each attribute of the processor's table that the bundle has a Value for into a link. */
class LinkBuilder
{
public:
    LinkBuilder (SettingsValues& bundle, std::vector<SettingsValueLinks::Link>& linkList)
        : values (bundle), links (linkList)
    {
    }

    // A template so that one body serves different field types through valueOf and store. The
    // lambdas capture the field the reference stands for, not the parameter, and so stay valid
    // after this call and after the builder is gone.
    template <typename Field>
    void integer (const juce::String& name, Field& field, int minimum, int maximum)
    {
        if (name == "oversamplingExponent")
        {
            add (
                name, [&field] { return juce::var (SettingsValueLinks::oversamplingExponentToId (valueOf (field))); },
                [&field, minimum, maximum] (const juce::var& v)
                {
                // The Value holds an id, the field an exponent. The limits are in exponents, so
                // they apply after the conversion.
                store (field, juce::jlimit (minimum, maximum,
                                            SettingsValueLinks::idToOversamplingExponent (static_cast<int> (v))));
                });
            return;
        }

        add (
            name, [&field] { return juce::var (valueOf (field)); },
            [&field, minimum, maximum] (const juce::var& v)
            { store (field, juce::jlimit (minimum, maximum, static_cast<int> (v))); });
    }

    template <typename Field>
    void boolean (const juce::String& name, Field& field)
    {
        add (
            name, [&field] { return juce::var (valueOf (field)); },
            [&field] (const juce::var& v) { store (field, static_cast<bool> (v)); });
    }

    void decimal (const juce::String& name, double& field, double minimum, double maximum, const char*)
    {
        add (
            name, [&field] { return juce::var (field); },
            [&field, minimum, maximum] (const juce::var& v)
            {
            // A number that is not finite leaves the field as it was. Otherwise only the field is
            // limited: with a maximum of 10, entering 12 stores 10 while the Value shows 12 until
            // the next copyAllFromProcessor.
            if (const auto number = finiteNumber (v))
                field = juce::jlimit (minimum, maximum, *number);
            });
    }

    /** Held in tenths by the processor and by the bundle alike. */
    void tenths (const juce::String& name, int& field, int minimum, int maximum)
    {
        integer (name, field, minimum, maximum);
    }

    // The text is stored as it comes, without a check that it names a colour.
    void colour (const juce::String& name, juce::String& field, const char*) { text (name, field); }

    void text (const juce::String& name, juce::String& field)
    {
        add (
            name, [&field] { return juce::var (field); }, [&field] (const juce::var& v) { field = v.toString(); });
    }

    void truePeakDisplay (const juce::String& showName, bool& show, const juce::String& toleranceName,
                          double& tolerance, double minimum, double maximum)
    {
        boolean (showName, show);
        decimal (toleranceName, tolerance, minimum, maximum, nullptr);
    }

    void colourLists (const char* name, juce::StringArray& colours, const char* textName,
                      juce::StringArray& textColours)
    {
        colourList (name, colours, values.psrColours);
        colourList (textName, textColours, values.psrTextColours);
    }

    // Empty, as are the other visitor methods without a body: these attributes get no link, and
    // writeToProcessor never reaches them.
    template <typename Weights>
    void weightList (const char*, const char*, Weights&)
    {
    }

    void nameList (const char*, const char*, juce::StringArray&) {}

    /** Only the sync group has a Value: its combo-box id, -1 for "off", n for group n. */
    void choiceParameter (const juce::String& name, juce::AudioParameterChoice* parameter)
    {
        if (parameter == nullptr)
            return;

        // Index 3 is shown as 3 and index 0 as -1; on the way back, anything below 0 becomes 0 and
        // anything too large the last choice.
        add (
            name,
            [parameter]
            {
            const int index = parameter->getIndex();
            return juce::var (index == 0 ? -1 : index);
            },
            [parameter] (const juce::var& v)
            {
            // "Sync off" (-1) is index 0.
            const int index = juce::jlimit (0, parameter->choices.size() - 1, juce::jmax (0, static_cast<int> (v)));
            // Goes through ParameterGestures because this is a plug-in parameter, not a plain
            // field.
            ParameterGestures::setWithGesture (parameter, static_cast<float> (index));
            });
    }

    void boolParameter (const char*, juce::AudioParameterBool*) {}
    void gainParameter (const char*, juce::AudioParameterFloat*) {}

    /** The program-wide keys whose fields are not in the state table. */
    void programWideKeys (TessaroAudioProcessor& p)
    {
        // Not part of the visit, so the constructor has to add these keys in a call of its own.
        auto& size = p.interfaceSizeInPercent;
        add (
            "interfaceSizeInPercent", [&size] { return juce::var (static_cast<double> (size)); },
            [&size] (const juce::var& v)
            {
            if (const auto number = finiteNumber (v))
                size = InterfaceSize::sanitisePercent (static_cast<float> (*number));
            });

        boolean ("showOfflineAnalysisConfirmation", p.showOfflineAnalysisConfirmation);
        boolean ("automaticallyCheckForUpdates", p.automaticallyCheckForUpdates);
        boolean ("checkForBetaVersions", p.checkForBetaVersions);
    }

private:
    void add (const juce::String& name, std::function<juce::var()> read, std::function<void (const juce::var&)> write)
    {
        // A name the bundle does not know is skipped silently, so a new setting needs a Value
        // under exactly the same name to be linked.
        if (auto* value = values.findValue (name))
            links.push_back ({ name, value, std::move (read), std::move (write) });
    }

    void colourList (const char* name, juce::StringArray& colours, juce::Array<juce::Value>& bundleValues)
    {
        // All elements first: the links keep their addresses.
        bundleValues.clear();

        for (int i = 0; i < colours.size(); ++i)
            bundleValues.add (juce::Value());

        for (int i = 0; i < colours.size(); ++i)
        {
            // Bypasses add, since these Values are found by position: the list's name followed by
            // 2 stands for its third element.
            links.push_back ({ juce::String (name) + juce::String (i), &bundleValues.getReference (i),
                               [&colours, i] { return juce::var (colours[i]); },
                               [&colours, i] (const juce::var& v)
                               {
                // The list may have become shorter since the links were made. Reading needs no
                // such check, as a StringArray returns an empty string for an index out of range.
                if (i < colours.size())
                    colours.set (i, v.toString());
                              } });
        }
    }

    SettingsValues& values;
    std::vector<SettingsValueLinks::Link>& links;
};
} // namespace

SettingsValueLinks::SettingsValueLinks (TessaroAudioProcessor& processor, SettingsValues& values)
{
    LinkBuilder builder (values, links);
    StateAttributes::visitAll (processor, builder, true);
    builder.programWideKeys (processor);
    // Handed over as a pointer instead of a link, so the bundle works on the processor's own state
    // and neither copy method touches it.
    values.floatingSettingsWindowState = &processor.floatingSettingsWindowState;
}

void SettingsValueLinks::copyAllFromProcessor()
{
    // The set of links is fixed at construction, so colours added to a list later are not copied.
    for (auto& link : links)
        link.value->setValue (link.read());
}

bool SettingsValueLinks::writeToProcessor (const juce::Value& changed)
{
    for (auto& link : links)
    {
        // Compares the underlying source, not the address, because a Value listener is given a
        // different Value object that shares the source.
        if (link.value->refersToSameSourceAs (changed))
        {
            link.write (changed.getValue());
            return true;
        }
    }

    // No link owns this Value, and nothing has been written.
    return false;
}
