#pragma once

#include <functional>

/** Wall and CPU time of one run. CPU time is that of the calling thread only, so the work of
    other threads (JUCE's timer thread, the true-peak meter's creator thread) is not counted. */
struct BenchTiming
{
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;

    /** Runs `work` once and measures it. */
    static BenchTiming measure (const std::function<void()>& work);

    /** The faster of two runs (by CPU time); a default-constructed timing counts as no run yet. */
    static BenchTiming best (const BenchTiming& a, const BenchTiming& b) noexcept;
};
