#pragma once

#include <cstddef>

/** Counts heap allocations made on the calling thread while an instance is alive: operator new in
    all its forms and malloc, calloc and realloc (the test binary is linked with --wrap for those,
    so allocations inside JUCE's static code are seen too). */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    size_t count() const noexcept;

    /** Threads started on the calling thread meanwhile (pthread_create, also wrapped). */
    size_t threadStarts() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    size_t countAtStart;
    size_t threadStartsAtStart;
    bool wasCounting;
};
