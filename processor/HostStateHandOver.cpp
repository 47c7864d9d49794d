#include "processor/HostStateHandOver.h"

HostStateHandOver::HostStateHandOver (Apply applyState, Capture captureState)
    : apply (std::move (applyState)), capture (std::move (captureState))
{
}

HostStateHandOver::~HostStateHandOver()
{
    cancelPendingUpdate();
}

bool HostStateHandOver::canTouchSettingsHere()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    return messageManager == nullptr || messageManager->isThisTheMessageThread()
           || messageManager->currentThreadHasLockedMessageManager();
}

juce::MemoryBlock HostStateHandOver::get()
{
    if (canTouchSettingsHere())
    {
        // The settings in force now, with a state that still waits applied first.
        applyPending();
        publish();
    }

    std::shared_ptr<const juce::MemoryBlock> bytes;

    {
        const std::lock_guard<std::mutex> guard (lock);
        bytes = pending.bytes != nullptr ? pending.bytes : snapshot;
    }

    return bytes != nullptr ? *bytes : juce::MemoryBlock();
}

void HostStateHandOver::set (std::unique_ptr<const juce::XmlElement> state, juce::MemoryBlock bytes)
{
    if (state == nullptr)
        return;

    if (canTouchSettingsHere())
    {
        // A state set from another thread before this one is older: it must not be applied later.
        {
            const std::lock_guard<std::mutex> guard (lock);
            pending = {};
        }

        apply (*state);
        publish();
        return;
    }

    auto sharedState = std::shared_ptr<const juce::XmlElement> (std::move (state));
    auto sharedBytes = std::make_shared<const juce::MemoryBlock> (std::move (bytes));

    {
        const std::lock_guard<std::mutex> guard (lock);
        pending = { std::move (sharedState), std::move (sharedBytes), ++lastPendingNumber };
    }

    triggerAsyncUpdate();
}

void HostStateHandOver::publish()
{
    auto captured = std::make_shared<const juce::MemoryBlock> (capture());

    // Only this thread replaces the snapshot, so it may be compared without the lock.
    std::shared_ptr<const juce::MemoryBlock> current;

    {
        const std::lock_guard<std::mutex> guard (lock);
        current = snapshot;
    }

    if (current != nullptr && *current == *captured)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    snapshot = std::move (captured);
}

void HostStateHandOver::applyPending()
{
    Pending waiting;

    {
        const std::lock_guard<std::mutex> guard (lock);
        waiting = pending;
    }

    if (waiting.state == nullptr)
        return;

    apply (*waiting.state);
    auto captured = std::make_shared<const juce::MemoryBlock> (capture());

    // The pending state stays readable until its result is published; a newer one that arrived
    // meanwhile stays pending (its own message applies it).
    const std::lock_guard<std::mutex> guard (lock);
    snapshot = std::move (captured);

    if (pending.number == waiting.number)
        pending = {};
}

bool HostStateHandOver::isPending() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return pending.state != nullptr;
}

void HostStateHandOver::handleAsyncUpdate()
{
    applyPending();
}
