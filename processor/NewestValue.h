#pragma once

#include <atomic>
#include <memory>

/** Hands the newest of a series of values from the threads that make them to the one that takes
    them, without a lock and without waiting: a value put replaces the one not taken yet (which
    the putting thread deletes), and a take empties the slot. Values are made and deleted on the
    threads that put or take them, so neither side may be the audio thread. */
template <typename Value>
class NewestValue
{
public:
    NewestValue() = default;
    ~NewestValue() { delete slot.exchange (nullptr); }

    /** [any thread but the audio thread; never waits] */
    void put (std::unique_ptr<Value> value) noexcept
    {
        std::unique_ptr<Value> replaced (slot.exchange (value.release(), std::memory_order_acq_rel));
    }

    /** The newest value put since the last take; null when there is none. [any thread but the
        audio thread; never waits] */
    std::unique_ptr<Value> take() noexcept
    {
        return std::unique_ptr<Value> (slot.exchange (nullptr, std::memory_order_acq_rel));
    }

private:
    std::atomic<Value*> slot { nullptr };

    NewestValue (const NewestValue&) = delete;
    NewestValue& operator= (const NewestValue&) = delete;
};
