#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What a save chooser's answer stands for. The chooser asks before it replaces the file named
    as typed; a name completed with an extension may name another file that is already there, so
    that one is asked about here. [message thread] */
namespace SaveChooserAnswer
{
/** The chosen file with `extension` (".csv") when its name has none; otherwise unchanged. */
juce::File withExtension (const juce::File& chosen, const juce::String& extension);

/** Asks whether the file may be replaced and answers through the callback (true: replace). */
using ConfirmReplace = std::function<void (const juce::File& file, std::function<void (bool)> answer)>;

/** An asynchronous OK/Cancel box. */
void confirmInBox (const juce::File& file, std::function<void (bool)> answer);

/** Calls save with withExtension (chosen, extension): at once when that is the chosen file or
    the system says nothing is there (not even a dangling link), otherwise once confirm has
    allowed it; also when it could not be told whether something is there. */
void save (const juce::File& chosen, const juce::String& extension, const ConfirmReplace& confirm,
           std::function<void (const juce::File&)> save);
} // namespace SaveChooserAnswer
