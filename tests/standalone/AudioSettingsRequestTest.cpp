#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

// The processor's side of the request to open the standalone program's audio settings window:
// the editor sets the flag, the timer raises the request Value once, the program lowers it, and
// the timer then clears the flag.

TEST (AudioSettingsRequest, IsRaisedOnceAndClearedWhenTheProgramHasLoweredIt)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::standalone);
    int raised = 0;
    juce::Value request;
    request.referTo (processor->audioSettingsRequest);

    const auto tick = [&]
    {
        const bool before = static_cast<bool> (request.getValue());
        processor->timerCallback();

        if (! before && static_cast<bool> (request.getValue()))
            ++raised;
    };

    tick();
    EXPECT_EQ (raised, 0);

    processor->openAudioSettings = true;
    tick();
    EXPECT_EQ (raised, 1);

    // Nobody has lowered it yet: it stays raised, and the flag set.
    tick();
    tick();
    EXPECT_EQ (raised, 1);
    EXPECT_TRUE (processor->openAudioSettings);

    request = false; // the program has opened its window
    tick();
    EXPECT_FALSE (processor->openAudioSettings);
    tick();
    EXPECT_EQ (raised, 1);
    EXPECT_FALSE (static_cast<bool> (request.getValue()));

    // The next press is a new request.
    processor->openAudioSettings = true;
    tick();
    EXPECT_EQ (raised, 2);
}

TEST (AudioSettingsRequest, PlugInsRaiseNone)
{
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
    processor->openAudioSettings = true;
    processor->timerCallback();
    EXPECT_FALSE (static_cast<bool> (processor->audioSettingsRequest.getValue()));
}
