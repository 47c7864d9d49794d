#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

/** Reads the benchmarks' command line: "--runs N" (best of N) and one option of the program's own,
    "--<name> N", both positive whole numbers. Prints the usage and exits with 2 on anything else. */
inline void parseBenchOptions (int argc, char** argv, int& runs, const std::string& name, int& value)
{
    const auto parsePositive = [] (const char* text, const std::string& option)
    {
        const int parsed = std::atoi (text);

        if (parsed <= 0)
        {
            std::fprintf (stderr, "%s needs a positive number\n", option.c_str());
            std::exit (2);
        }

        return parsed;
    };

    const auto ownOption = "--" + name;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        if (argument == "--runs" && i + 1 < argc)
            runs = parsePositive (argv[++i], argument);
        else if (argument == ownOption && i + 1 < argc)
            value = parsePositive (argv[++i], argument);
        else
        {
            std::fprintf (stderr, "usage: %s [--runs N] [%s N]\n", argv[0], ownOption.c_str());
            std::exit (2);
        }
    }
}
