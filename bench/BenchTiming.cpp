/*
 * Times a piece of work with two clocks read around it, steady wall time and the calling thread's
 * own CPU time, and picks the quicker of two such timings by CPU time.
 */
#include "BenchTiming.h"

#include <chrono>
#include <sys/resource.h>

namespace
{
double threadCpuSeconds() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);

    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + 1.0e-6 * t.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}
} // namespace

BenchTiming BenchTiming::measure (const std::function<void()>& work)
{
    // The CPU clock is read inside the wall clock's span, so wallSeconds also includes those two
    // reads.
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = threadCpuSeconds();

    work();

    const auto cpuEnd = threadCpuSeconds();
    const auto wallEnd = std::chrono::steady_clock::now();

    return { std::chrono::duration<double> (wallEnd - wallStart).count(), cpuEnd - cpuStart };
}

BenchTiming BenchTiming::best (const BenchTiming& a, const BenchTiming& b) noexcept
{
    if (a.cpuSeconds <= 0.0)
        return b;

    if (b.cpuSeconds <= 0.0)
        return a;

    return a.cpuSeconds <= b.cpuSeconds ? a : b;
}
