#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

/** The host state between the host's threads and the message thread, so that neither state call
    ever waits for another thread.

    The message thread publishes the state of the settings in force as a snapshot (the bytes the
    host stores); a state the host sets on another thread is kept as the pending state and applied
    on the message thread soon after (an asynchronous message). A host reads the pending state
    while one waits, else the newest snapshot: a state set and read back at once reads back what
    was set. Called on the message thread (or with its lock held, or with no message manager at
    all), both calls work at once, as single-threaded code would.

    The settings themselves are only ever written and read on the message thread, so the
    processor's timer and the editor see a state wholly before or wholly after it is applied.
*/
class HostStateHandOver : private juce::AsyncUpdater
{
public:
    /** Applies a parsed state to the settings. [message thread] */
    using Apply = std::function<void (const juce::XmlElement&)>;
    /** The bytes of the settings in force. [message thread] */
    using Capture = std::function<juce::MemoryBlock()>;
    /** A number that changes whenever the captured bytes would (a hash of the settings), far
        quicker to make than the bytes. [message thread] */
    using Fingerprint = std::function<std::uint64_t()>;

    HostStateHandOver (Apply applyState, Capture captureState, Fingerprint fingerprintOfState);
    ~HostStateHandOver() override;

    /** The state a host stores. [any thread; never waits for another thread] */
    juce::MemoryBlock get();

    /** Takes a parsed and checked state and the bytes it came from. [any thread; never waits for
        another thread] */
    void set (std::unique_ptr<const juce::XmlElement> state, juce::MemoryBlock bytes);

    /** Captures the settings in force and publishes them when their fingerprint differs from
        that of the snapshot. [message thread] */
    void publish();

    /** Applies the state waiting to be applied, if any, and publishes the result. [message thread] */
    void applyPending();

    /** True where the settings may be touched directly: on the message thread, on a thread that
        holds the message manager's lock, and without a message manager. */
    static bool canTouchSettingsHere();

private:
    void handleAsyncUpdate() override;
    void publishCapture (std::uint64_t print);

    struct Pending
    {
        std::shared_ptr<const juce::XmlElement> state;
        std::shared_ptr<const juce::MemoryBlock> bytes;
        std::uint64_t number = 0;
    };

    Apply apply;
    Capture capture;
    Fingerprint fingerprint;

    // The message thread's own record of what it published last.
    bool published = false;
    std::uint64_t publishedFingerprint = 0;

    // Guards the three below for a few pointer copies; the bytes themselves are never copied
    // while it is held.
    std::mutex lock;
    std::shared_ptr<const juce::MemoryBlock> snapshot;
    Pending pending;
    std::uint64_t lastPendingNumber = 0;

    JUCE_DECLARE_NON_COPYABLE (HostStateHandOver)
};
