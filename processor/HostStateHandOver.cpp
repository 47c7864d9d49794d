#include "processor/HostStateHandOver.h"

HostStateHandOver::HostStateHandOver (Apply applyState, Capture captureState, Fingerprint fingerprintOfState)
    : apply (std::move (applyState)), capture (std::move (captureState)), fingerprint (std::move (fingerprintOfState))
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
    // Building the state's bytes takes far longer than the fingerprint, and the settings rarely
    // change between two ticks.
    const auto print = fingerprint();

    if (published && print == publishedFingerprint)
        return;

    publishCapture (print);
}

void HostStateHandOver::publishCapture (std::uint64_t print)
{
    auto captured = std::make_shared<const juce::MemoryBlock> (capture());
    published = true;
    publishedFingerprint = print;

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
    publishCapture (fingerprint());

    // The pending state stayed readable until its result was published; a newer one that arrived
    // meanwhile stays pending (its own message applies it).
    const std::lock_guard<std::mutex> guard (lock);

    if (pending.number == waiting.number)
        pending = {};
}

void HostStateHandOver::handleAsyncUpdate()
{
    applyPending();
}
