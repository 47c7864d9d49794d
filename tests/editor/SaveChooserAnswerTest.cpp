#include "editor/SaveChooserAnswer.h"
#include "processor/WholeFileWriter.h"
#include "support/SystemCallFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

// The chooser asked about the name as typed; the name completed with ".csv" is asked about here
// unless the system says nothing is there.
TEST (SaveChooserAnswer, AsksBeforeSavingUnlessTheCompletedNameIsKnownToBeFree)
{
    const auto chosen = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvelon-save-chooser-" + juce::Uuid().toString())
                            .getChildFile ("report");
    const auto completed = chosen.withFileExtension (".csv").getFullPathName().toStdString();

    const struct
    {
        /** What lstat says about the completed name: 0 (a file is there) or its errno. */
        int lstatError;
        bool asked;
    } cases[] = {
        { ENOENT, false }, { 0, true }, { EIO, true }, { ESTALE, true }, { EACCES, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lstatError == 0 ? "there" : std::strerror (c.lstatError));
        // Something really there; or what the look at the name answers.
        const auto there = juce::File (completed.c_str());

        if (c.lstatError == 0)
        {
            ASSERT_TRUE (there.create());
        }

        const auto calls =
            c.lstatError == 0 ? WholeFileWriter::SystemCalls() : SystemCallFaults::lstatFails (completed, c.lstatError);
        const WholeFileWriter::ScopedSystemCalls withCalls (calls);

        for (const bool replace : { false, true })
        {
            SCOPED_TRACE (replace ? "replace" : "cancel");
            juce::StringArray asked, saved;

            SaveChooserAnswer::save (
                chosen, ".csv",
                [&asked, replace] (const juce::File& file, std::function<void (bool)> answer)
                {
                asked.add (file.getFullPathName());
                answer (replace);
                },
                [&saved] (const juce::File& file) { saved.add (file.getFullPathName()); });

            EXPECT_EQ (asked, c.asked ? juce::StringArray (completed.c_str()) : juce::StringArray());
            EXPECT_EQ (saved, ! c.asked || replace ? juce::StringArray (completed.c_str()) : juce::StringArray());
        }
    }

    // A name typed with its extension was asked about by the chooser itself.
    juce::StringArray saved;
    SaveChooserAnswer::save (
        chosen.withFileExtension (".csv"), ".csv", [] (const juce::File&, std::function<void (bool)>) { FAIL(); },
        [&saved] (const juce::File& file) { saved.add (file.getFullPathName()); });
    EXPECT_EQ (saved, juce::StringArray (completed.c_str()));
    chosen.getParentDirectory().deleteRecursively();
}
