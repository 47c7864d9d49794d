#include "standalone/CrashHandler.h"

#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace
{
constexpr int maximumFrames = 10;

// Built without the C library's formatting, which may allocate or lock.
char message[64];

// A stack overflow leaves no room on the thread's own stack for the handler: it runs here.
// Generous, since the backtrace and an instrumented build use more than the system's minimum.
alignas (16) char alternateStack[256 * 1024];

int formatMessage (int signal)
{
    const char prefix[] = "Error: signal ";
    int length = 0;

    for (const char c : prefix)
        if (c != '\0')
            message[length++] = c;

    unsigned value = signal < 0 ? 0u : static_cast<unsigned> (signal);
    char digits[12];
    int count = 0;

    do
    {
        digits[count++] = static_cast<char> ('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 12);

    while (count > 0)
        message[length++] = digits[--count];

    message[length++] = ':';
    message[length++] = '\n';
    return length;
}
} // namespace

void CrashHandler::crashSignalHandler (int signal)
{
    void* frames[maximumFrames];
    const int numFrames = ::backtrace (frames, maximumFrames);

    const int length = formatMessage (signal);
    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, message, static_cast<size_t> (length));
    ::backtrace_symbols_fd (frames, numFrames, STDERR_FILENO);
    ::_exit (1);
}

void CrashHandler::install()
{
    // The first backtrace loads libgcc's unwinder; a crash must not be the first.
    void* frames[maximumFrames];
    ::backtrace (frames, maximumFrames);

    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof (alternateStack);
    ::sigaltstack (&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = &CrashHandler::crashSignalHandler;
    action.sa_flags = SA_ONSTACK;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGSEGV, &action, nullptr);
}
