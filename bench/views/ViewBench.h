#pragma once

#include <functional>
#include <string>
#include <vector>

/** The view benchmark: each file in bench/views registers its cases with ORVELON_VIEW_BENCH, and
    the program runs every case (or those whose name contains the filter given on the command
    line) and prints what each measures beside its target. */
namespace ViewBench
{
    struct Case
    {
        std::string name;
        std::function<void()> run;
    };

    std::vector<Case>& cases();

    struct Registrar
    {
        Registrar (std::string name, std::function<void()> run) { cases().push_back ({ std::move (name), std::move (run) }); }
    };

    /** Calls `paint` repeatedly for about `seconds` (at least `minimumRuns` times) and returns the
        mean wall time of one call in microseconds. */
    double microsecondsPerCall (const std::function<void()>& paint, double seconds = 0.5, int minimumRuns = 5);
} // namespace ViewBench

#define ORVELON_VIEW_BENCH_CONCAT_(a, b) a##b
#define ORVELON_VIEW_BENCH_CONCAT(a, b) ORVELON_VIEW_BENCH_CONCAT_ (a, b)
#define ORVELON_VIEW_BENCH(name, function) \
    static ViewBench::Registrar ORVELON_VIEW_BENCH_CONCAT (viewBenchRegistrar, __LINE__) { name, function }
