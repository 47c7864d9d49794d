#pragma once

#include <juce_core/juce_core.h>

/** What the editor does, besides storing it, when one of its setting Values changes.

    A change made in the editor is written into the processor (and into the copy the refresh timer
    compares with); then the reactions below follow. A change that the refresh timer copied from
    the processor is not written back and does not tell the host: only the reactions that keep the
    editor itself in step (visibility, layout, colours, repaint, the table's slide) run.
*/
namespace GuiContainerValueChanges
{
enum Reaction : unsigned
{
    none = 0,
    /** The processor tells the host that its display data changed. */
    hostDisplay = 1u << 0,
    layout = 1u << 1,
    /** The show settings decide again which displays are visible. */
    visibility = 1u << 2,
    truePeakLabelColour = 1u << 3,
    /** Reset, "adjust to" and the power button take the colours of the sync state. */
    syncColours = 1u << 4,
    pauseButtonColours = 1u << 5,
    listButtonOnColour = 1u << 6,
    bottomButtonsOffColour = 1u << 7,
    /** The editor's paint and the pause button's "on" text colour. */
    backgroundColour = 1u << 8,
    /** A time caption mode chosen by the user is kept when measuring resumes. */
    endsOfflineResult = 1u << 9,
    slideListViewer = 1u << 10,
    repaint = 1u << 11,
    /** The docked settings panel takes its full height again (the settings stopped floating). */
    dockedSettingsPanel = 1u << 12,
};

/** The reactions to a change of the setting of this attribute or settings-file name. Settings
    not named here only tell the host; the history table's own settings ("listViewer...") and the
    preset list's reload flag and the can't-save flag do nothing more than being stored. */
unsigned reactionsTo (const juce::String& settingName);
} // namespace GuiContainerValueChanges
