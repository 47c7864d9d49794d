#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

/** Waiting for the message thread in the tests: for a condition, with a generous limit, never for
    a fixed time. [the message thread, which the test's main thread is] */
namespace MessageLoop
{
/** Runs the message loop in short slices until the condition holds or the time is up; whether it
    held. */
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

/** Delivers every message posted before the call (asynchronous Value and slider notifications,
    async updates): the queue is first in, first out, so they have all arrived once a message
    posted now has. Each further round also delivers what the messages of the round before posted
    in turn (a Value listener that sets another Value), so that a check that nothing happened has
    let such a chain run too. */
inline bool flush (int rounds = 1)
{
    for (int round = 0; round < rounds; ++round)
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });

        if (! pumpUntil ([&delivered] { return delivered->load(); }))
            return false;
    }

    return true;
}
} // namespace MessageLoop
