/*
 * Keeps the list of registered cases and runs those that pass the filter, one after another on the
 * thread that initialised JUCE. Registrars fill the list during static initialisation, before main
 * reads it. A case calls microsecondsPerCall, which leaves its first call out of the mean.
 */
#include "ViewBench.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>

namespace ViewBench
{
    std::vector<Case>& cases()
    {
        // Built on first use, because registrars in other source files may run before this file's
        // globals exist.
        static std::vector<Case> all;
        return all;
    }

    double microsecondsPerCall (const std::function<void()>& paint, double seconds, int minimumRuns)
    {
        using Clock = std::chrono::steady_clock;
        paint(); // warm caches, glyphs and lazily built tables

        int runs = 0;
        const auto start = Clock::now();
        auto elapsed = 0.0;

        while (runs < minimumRuns || elapsed < seconds)
        {
            paint();
            ++runs;
            elapsed = std::chrono::duration<double> (Clock::now() - start).count();
        }

        return elapsed * 1.0e6 / runs;
    }
} // namespace ViewBench

int main (int argc, char** argv)
{
    const std::string filter = argc > 1 ? argv[1] : "";
    juce::ScopedJuceInitialiser_GUI juce;

    for (const auto& benchCase : ViewBench::cases())
    {
        if (! filter.empty() && benchCase.name.find (filter) == std::string::npos)
            continue;

        std::printf ("== %s\n", benchCase.name.c_str());
        benchCase.run();
        std::fflush (stdout);
    }

    return 0;
}
