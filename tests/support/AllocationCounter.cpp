/*
 * Replaces operator new and wraps the C allocation functions and pthread_create, so that each call
 * passes through a counter before the real function runs. Counters and switch are thread-local and
 * the counts only grow; a ScopedAllocationCounter turns counting on and reports the difference
 * from its starting values.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#include <pthread.h>

namespace
{
thread_local bool counting = false;
thread_local size_t allocations = 0;
thread_local size_t threadsStarted = 0;

inline void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C"
{
void* __real_malloc (size_t);
void* __real_calloc (size_t, size_t);
void* __real_realloc (void*, size_t);

void* __wrap_malloc (size_t size)
{
    // Counted before the call, so a request that fails counts too.
    noteAllocation();
    return __real_malloc (size);
}

void* __wrap_calloc (size_t count, size_t size)
{
    noteAllocation();
    return __real_calloc (count, size);
}

void* __wrap_realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __real_realloc (pointer, size);
}

int __real_pthread_create (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);

int __wrap_pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*start) (void*), void* argument)
{
    if (counting)
        ++threadsStarted;

    return __real_pthread_create (thread, attributes, start, argument);
}
}

void* operator new (size_t size)
{
    noteAllocation();

    // Goes straight to the real malloc, since the wrapped one would count the allocation twice.
    // Size 0 becomes 1 because malloc (0) may return null, which would look like exhausted memory.
    if (auto* p = __real_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    return operator new (size);
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __real_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    return operator new (size, std::nothrow);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t) noexcept { std::free (p); }

ScopedAllocationCounter::ScopedAllocationCounter()
    : countAtStart (allocations), threadStartsAtStart (threadsStarted), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    // Restores rather than clears, so when an inner scope ends, the outer one goes on counting.
    counting = wasCounting;
}

size_t ScopedAllocationCounter::count() const noexcept
{
    return allocations - countAtStart;
}

size_t ScopedAllocationCounter::threadStarts() const noexcept
{
    return threadsStarted - threadStartsAtStart;
}
