#pragma once

#include "editor/SettingsValues.h"

#include <functional>
#include <vector>

class TessaroAudioProcessor;

/** Joins the Values of a SettingsValues bundle to the processor's settings, walking the
    processor's "OrvelonState" attribute table (StateAttributes) and its program-wide keys, so that
    each setting is listed once, in that table.

    Each link reads the processor's field as the bundle's Value holds it and writes a Value back
    into the field, limited to the range the table gives. The editor's mirror copies and its
    write-back use these links; the members that mirror no setting (maxTruePeakError, sampleRate,
    adjustmentTargetUnit, the preset state and the requests) have none.

    The processor must outlive the links. [message thread]
*/
class SettingsValueLinks
{
public:
    struct Link
    {
        /** The attribute or settings-file key. */
        juce::String name;
        /** The bundle's Value (an element of psrColours / psrTextColours for the colour lists). */
        juce::Value* value = nullptr;
        /** The processor's current setting, as the Value holds it. */
        std::function<juce::var()> read;
        /** Stores a Value's content into the processor's setting (the sync group through a host
            parameter change gesture). */
        std::function<void (const juce::var&)> write;
    };

    /** Links every member of `values` that mirrors a processor setting; gives the two PSR colour
        arrays one Value per entry of the processor's lists and points floatingSettingsWindowState
        at the processor's text. The bundle must outlive the links. */
    SettingsValueLinks (TessaroAudioProcessor& processor, SettingsValues& values);

    /** Sets every linked Value from the processor. */
    void copyAllFromProcessor();

    /** Writes a Value that shares its source with a linked Value into the processor; returns
        false when it shares no linked source. */
    bool writeToProcessor (const juce::Value& changed);

    const std::vector<Link>& getLinks() const noexcept { return links; }

    /** The combo-box id that stands for an oversampling exponent, and back: 0 is -1. */
    static int oversamplingExponentToId (int exponent) noexcept { return exponent == 0 ? -1 : exponent; }
    static int idToOversamplingExponent (int id) noexcept { return id < 0 ? 0 : id; }

private:
    std::vector<Link> links;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsValueLinks)
};
