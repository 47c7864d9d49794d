/*
 * Completes the chosen file name, checks whether the completed name is free, and then either saves
 * at once or leaves the saving to the callback of a confirmation.
 */
#include "editor/SaveChooserAnswer.h"

#include "processor/PresetStore.h"

namespace SaveChooserAnswer
{
namespace
{
/** A failure to look (an I/O error, a stale network handle) may hide a file the user would lose. */
bool isKnownToBeAbsent (const juce::File& file)
{
    // Starts as true, so a check that leaves it unset counts as taken and leads to the question.
    bool taken = true;
    return PresetStore::isTaken (file, taken).wasOk() && ! taken;
}
} // namespace

juce::File withExtension (const juce::File& chosen, const juce::String& extension)
{
    return chosen.hasFileExtension ({}) ? chosen.withFileExtension (extension) : chosen;
}

void confirmInBox (const juce::File& file, std::function<void (bool)> answer)
{
    // Returns before the user has answered; the callback owns the answer function until then.
    // Result 0 means Cancel. The file name is put in after translation, so the text looked up is
    // the same for every file.
    juce::AlertWindow::showOkCancelBox (
        juce::MessageBoxIconType::WarningIcon, juce::translate ("File already exists"),
        juce::translate ("There's already a file called: FLNM").replace ("FLNM", file.getFullPathName()) + "\n\n"
            + juce::translate ("Are you sure you want to overwrite it?"),
        juce::translate ("Overwrite"), juce::translate ("Cancel"), nullptr,
        juce::ModalCallbackFunction::create ([answer = std::move (answer)] (int result) { answer (result != 0); }));
}

void save (const juce::File& chosen, const juce::String& extension, const ConfirmReplace& confirm,
           std::function<void (const juce::File&)> saveFile)
{
    const auto file = withExtension (chosen, extension);

    if (file == chosen || isKnownToBeAbsent (file))
    {
        saveFile (file);
        return;
    }

    // The answer may come after save has returned, so the callback holds its own copies of the
    // file and the function.
    confirm (file,
             [file, saveFile = std::move (saveFile)] (bool replace)
             {
        if (replace)
            saveFile (file);
    });
}
} // namespace SaveChooserAnswer
