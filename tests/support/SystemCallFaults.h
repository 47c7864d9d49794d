#pragma once

#include "processor/WholeFileWriter.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

/** Replacement system calls for the save path's seam (WholeFileWriter::ScopedSystemCalls). */
namespace SystemCallFaults
{
/** Every open of `path` fails with `error` (too many open files, a disk error); other paths open
    as usual. */
inline WholeFileWriter::SystemCalls openFails (const std::string& path, int error)
{
    WholeFileWriter::SystemCalls calls;
    calls.open = [path, error] (const char* name, int flags, mode_t mode)
    {
        if (path == name)
        {
            errno = error;
            return -1;
        }

        return ::open (name, flags, mode);
    };
    return calls;
}

/** Every look at `path` (lstat) fails with `error` (an I/O error, a stale network handle); other
    paths are looked at as usual. */
inline WholeFileWriter::SystemCalls lstatFails (const std::string& path, int error)
{
    WholeFileWriter::SystemCalls calls;
    calls.lstat = [path, error] (const char* name, struct stat* info)
    {
        if (path == name)
        {
            errno = error;
            return -1;
        }

        return ::lstat (name, info);
    };
    return calls;
}
} // namespace SystemCallFaults
