#pragma once

#include <juce_core/juce_core.h>

/** The 62 read-only factory presets: target and tolerance sets for broadcast and streaming
    recommendations, display layouts and colour themes.

    Each preset is an "OrvelonState" element. The first one built, "EBU R 128 +9 scale, LUFS", is
    the settings in force when the list is built, marked read-only and with the true-peak target
    at -1.0; every other preset is a copy of an earlier one with its own name and the settings
    that make it what it is. So the values a preset does not set (editor size, list-viewer
    columns, channel names and weights, PSR colours, sync and measurement options) are those in
    force at build time, while the listed values are the same in every instance.
*/
namespace FactoryPresets
{
/** Number of factory presets. */
constexpr int numberOfPresets = 62;

/** The preset every other one descends from. */
inline constexpr const char* basePresetName = "EBU R 128 +9 scale, LUFS";

/** The preset a new instance starts with when the user has no preset named "startup". */
inline constexpr const char* startupPresetName = "AES AGOTTVS TD1006 streaming, PSR and loudness";

/** Appends the factory presets to `destination`, in build order (not sorted).

    stateInForce: the element the state writer makes of the settings in force, without the
    host-only attributes. truePeakToleranceInForce: the true-peak target in force, which some
    presets take over unrounded. [message thread]
*/
void build (juce::OwnedArray<juce::XmlElement>& destination, const juce::XmlElement& stateInForce,
            double truePeakToleranceInForce);
} // namespace FactoryPresets
