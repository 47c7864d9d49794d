#pragma once

/** The standalone program's report of a segmentation fault: "Error: signal 11:" and up to 10
    lines of backtrace on standard error, then exit code 1. Only async-signal-safe calls run in
    the handler (write, backtrace_symbols_fd, _exit); the backtrace library is loaded at install
    time, so the handler does not load it. */
namespace CrashHandler
{
/** Installs the handler for SIGSEGV, running on an alternate signal stack of the calling thread
    (the program's main thread), so that a stack overflow there is reported too. */
void install();

/** The handler itself. [signal context] */
void crashSignalHandler (int signal);
} // namespace CrashHandler
