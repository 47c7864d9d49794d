/*
 * Saves content by sending it through a buffered stream into a temporary file and renaming that
 * file over the target once it is synced. The constructor resolves the target, creates the
 * temporary file and makes the stream; bytes then go from the stream's buffer through
 * Shared::writeAll to the system call. Writer and stream share one Shared object, whose first
 * recorded failure lasts and makes the later steps refuse their work. The stream must be gone
 * before commit, which syncs, closes and renames in that order, or deletes the temporary file.
 * Discarding is a commit with a failure recorded beforehand.
 */
#include "processor/WholeFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Null means the real system calls. Otherwise it points into a living ScopedSystemCalls, which
// owns the functions. It is atomic because saves on several threads read it.
std::atomic<const WholeFileWriter::SystemCalls*> replacedCalls { nullptr };

// The pointer is loaded once, so the null check and the call see the same set. An empty function
// falls through to the real call, which lets a test replace one call and keep the others.
ssize_t writeFile (int fd, const void* data, size_t numBytes)
{
    const auto* calls = replacedCalls.load();
    return calls != nullptr && calls->write ? calls->write (fd, data, numBytes) : ::write (fd, data, numBytes);
}

int syncFile (int fd)
{
    const auto* calls = replacedCalls.load();
    return calls != nullptr && calls->fsync ? calls->fsync (fd) : ::fsync (fd);
}

int renameFile (const char* from, const char* to)
{
    const auto* calls = replacedCalls.load();
    return calls != nullptr && calls->rename ? calls->rename (from, to) : ::rename (from, to);
}

juce::String systemError (int error)
{
    return juce::String (std::strerror (error));
}

// Keeps the temporary file's name within the 255 bytes a name may have, whatever the target's.
constexpr int maximumTargetNameBytesInTemporaryName = 100;

// Counts UTF-8 bytes but cuts only between whole characters. With 60 characters of two bytes each,
// the 50th brings the count to exactly 100 and is kept; the 51st would make 102 and ends the loop.
// Two dots, up to 8 hex digits and the 16-byte suffix then give a name of at most 126 bytes.
juce::String shortenedName (const juce::String& name)
{
    juce::String result;
    int bytes = 0;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        bytes += static_cast<int> (juce::CharPointer_UTF8::getBytesRequiredFor (*p));

        if (bytes > maximumTargetNameBytesInTemporaryName)
            break;

        result += juce::String::charToString (*p);
    }

    return result;
}

constexpr size_t streamBufferBytes = 32768;
} // namespace

// Held through a shared_ptr by both the writer and its stream, so a stream that was handed over
// can still look at the status after the writer is gone.
struct WholeFileWriter::Shared
{
    // -1 while no file is open: before the constructor's open succeeds and again after commit has
    // closed it.
    int fd = -1;
    /** Set once the temporary file was created by this save (and only then deleted by it). */
    bool created = false;
    juce::File temporary;
    juce::Result status = juce::Result::ok();
    // Set by the stream's constructor and cleared by its destructor after the last flush, so
    // commit can tell whether a handed-over stream may still hold unwritten bytes.
    bool streamAlive = false;
    /** A new file's rename found the name taken. */
    bool targetTaken = false;

    /** Keeps the first failure: the one that says why. */
    void fail (const juce::String& reason)
    {
        if (status.wasOk())
            status = juce::Result::fail (reason);
    }

    // Loops until the system has taken all bytes. If 10000 are given and the first call takes
    // 4096, the pointer moves on by 4096 and the next call offers the remaining 5904. A call
    // interrupted by a signal (EINTR) wrote nothing and is repeated.
    bool writeAll (const char* data, size_t numBytes)
    {
        if (fd < 0)
        {
            fail ("the file is closed");
            return false;
        }

        // The system may write only part of the data (a full disk, a size limit); the rest is
        // tried again, which then reports the reason.
        while (numBytes > 0)
        {
            const auto written = writeFile (fd, data, numBytes);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                fail (systemError (errno));
                return false;
            }

            // Without this check a call that keeps returning 0 would make the loop run forever.
            if (written == 0)
            {
                fail ("the disk took no more data");
                return false;
            }

            data += written;
            numBytes -= static_cast<size_t> (written);
        }

        return true;
    }
};

namespace
{
class TemporaryFileStream final : public juce::OutputStream
{
public:
    explicit TemporaryFileStream (std::shared_ptr<WholeFileWriter::Shared> sharedState)
        : shared (std::move (sharedState)), buffer (streamBufferBytes)
    {
        shared->streamAlive = true;
    }

    ~TemporaryFileStream() override
    {
        // Must come before the flag is cleared. A destructor cannot return the outcome, but a
        // failed write is recorded in the shared status, where commit finds it.
        flushBuffer();
        shared->streamAlive = false;
    }

    void flush() override { flushBuffer(); }

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition == position)
            return true;

        // The buffered bytes belong at the old offset, so they have to be written before the file
        // position moves.
        if (! flushBuffer())
            return false;

        if (::lseek (shared->fd, static_cast<off_t> (newPosition), SEEK_SET) < 0)
        {
            shared->fail (systemError (errno));
            return false;
        }

        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t numBytes) override
    {
        if (! shared->status.wasOk())
            return false;

        // With 30000 bytes buffered, a write of 5000 would exceed 32768: the buffer is flushed and
        // the 5000 start a new one. A write of 40000 goes straight to the file after the flush,
        // since it could not fit. The flush comes first in both cases, which keeps the bytes in
        // order.
        if (used + numBytes > buffer.getSize())
        {
            if (! flushBuffer())
                return false;

            if (numBytes >= buffer.getSize())
            {
                if (! shared->writeAll (static_cast<const char*> (data), numBytes))
                    return false;

                position += static_cast<juce::int64> (numBytes);
                return true;
            }
        }

        std::memcpy (static_cast<char*> (buffer.getData()) + used, data, numBytes);
        used += numBytes;
        position += static_cast<juce::int64> (numBytes);
        return true;
    }

private:
    bool flushBuffer()
    {
        // With nothing buffered the result is still the lasting status, so a flush after an
        // earlier failure returns false. The buffer is emptied even when the write failed, because
        // the failure is permanent and the bytes are not tried again.
        const bool ok =
            used == 0 ? shared->status.wasOk()
                      : shared->status.wasOk() && shared->writeAll (static_cast<const char*> (buffer.getData()), used);
        used = 0;
        return ok;
    }

    std::shared_ptr<WholeFileWriter::Shared> shared;
    juce::MemoryBlock buffer;
    size_t used = 0;
    juce::int64 position = 0;
};
} // namespace

// On each early return the failure is recorded and no stream exists, so callers check openedOk
// before they use getStream.
WholeFileWriter::WholeFileWriter (const juce::File& targetFile, Mode saveMode)
    : shared (std::make_shared<Shared>()), target (targetFile), mode (saveMode)
{
    if (target == juce::File())
    {
        shared->fail ("no file was given");
        return;
    }

    // Through a link: the file it points to is replaced, and the link stays. A new file is made
    // at its own path; a link there takes the name like any file.
    if (const auto resolved = mode == Mode::replace ? resolveTarget (targetFile, target) : juce::Result::ok();
        resolved.failed())
    {
        shared->fail (resolved.getErrorMessage());
        return;
    }

    // Taken from the resolved target, not from the link: a rename works only within one file
    // system, so the temporary file must lie beside the file it will replace.
    const auto folder = target.getParentDirectory();
    removeStaleTemporaryFiles (folder);

    int error = 0;
    // A generator of its own: saves run on several threads (a report beside a settings save),
    // and JUCE's shared one is not safe to use from two at once.
    juce::Random random;

    // O_EXCL makes the open fail with EEXIST if the random name is already in use. Only that error
    // is worth another name, up to eight in all; others, such as a missing permission, would just
    // repeat.
    for (int attempt = 0; attempt < 8 && shared->fd < 0; ++attempt)
    {
        const auto name = "." + shortenedName (target.getFileName()) + "."
                          + juce::String::toHexString (random.nextInt()) + temporarySuffix;
        shared->temporary = folder.getChildFile (name);
        shared->fd =
            openFile (shared->temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;

        if (shared->fd < 0 && error != EEXIST)
            break;
    }

    if (shared->fd < 0)
    {
        shared->fail (systemError (error));
        return;
    }

    shared->created = true;

    // A replaced file keeps its permissions.
    struct stat info;

    // The mask keeps the permission bits and drops the file type: 0100600 becomes 0600. fchmod
    // sets them exactly, whereas the 0666 given to open was reduced by the process's umask.
    if (mode == Mode::replace && ::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
        ::fchmod (shared->fd, info.st_mode & 07777);

    stream = std::make_unique<TemporaryFileStream> (shared);
}

WholeFileWriter::~WholeFileWriter()
{
    discard();
}

// Tells only about the creation: it stays true when a later write or the commit fails.
bool WholeFileWriter::openedOk() const noexcept
{
    return shared->created;
}

juce::Result WholeFileWriter::getStatus() const
{
    return shared->status;
}

juce::OutputStream& WholeFileWriter::getStream()
{
    // A stream handed over is written through its new owner; this one only fails.
    if (stream == nullptr)
    {
        jassertfalse;
        // Recorded so that commit fails too, as bytes written to the substitute stream never reach
        // the file.
        shared->fail ("the stream was handed over");

        if (nowhere == nullptr)
            nowhere = std::make_unique<juce::MemoryOutputStream>();

        return *nowhere;
    }

    return *stream;
}

std::unique_ptr<juce::OutputStream> WholeFileWriter::releaseStream()
{
    return std::move (stream);
}

juce::Result WholeFileWriter::commit()
{
    // Makes repeated calls harmless, including the one the destructor makes through discard.
    if (committed.has_value())
        return *committed;

    // Writes its buffer.
    stream.reset();

    if (shared->streamAlive)
    {
        jassertfalse; // the stream handed over must be deleted first
        shared->fail ("the file is still being written");
    }

    // The data must be on disk before the rename. Otherwise a crash could leave the target's name
    // on a file whose content was never stored.
    if (shared->status.wasOk() && syncFile (shared->fd) != 0)
        shared->fail (systemError (errno));

    // Runs after a failure as well, so the descriptor does not leak. A close can itself report a
    // write error, which still prevents the rename.
    if (shared->fd >= 0)
    {
        if (::close (shared->fd) != 0)
            shared->fail (systemError (errno));

        shared->fd = -1;
    }

    if (shared->status.wasOk())
    {
        const auto from = shared->temporary.getFullPathName();
        const auto to = target.getFullPathName();

        if (mode == Mode::createNew)
        {
            if (renameWithoutReplacing (from.toRawUTF8(), to.toRawUTF8()) != 0)
            {
                // Copied at once, since later calls may change errno.
                const int error = errno;
                shared->targetTaken = error == EEXIST;
                shared->fail (systemError (error));
            }
        }
        else if (renameFile (from.toRawUTF8(), to.toRawUTF8()) != 0)
        {
            shared->fail (systemError (errno));
        }
    }

    if (shared->status.failed())
    {
        // If creation failed there is nothing of this save's to delete. Otherwise the file still
        // has its temporary name here, because a successful rename leaves the status ok.
        if (shared->created)
            ::unlink (shared->temporary.getFullPathName().toRawUTF8());
    }
    else
    {
        // The rename itself reaches the disk with the folder; a failure here no longer changes
        // which file the target is.
        const int folderFd =
            ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (folderFd >= 0)
        {
            ::fsync (folderFd);
            ::close (folderFd);
        }
    }

    committed = shared->status;
    return *committed;
}

bool WholeFileWriter::isTargetTaken() const noexcept
{
    return shared->targetTaken;
}

void WholeFileWriter::discard()
{
    if (committed.has_value())
        return;

    // The failed status makes commit skip the sync and the rename and go on to close and delete.
    // An earlier failure keeps its own reason.
    shared->fail ("the save was cancelled");
    commit();
}

juce::Result WholeFileWriter::save (const juce::File& target, const void* data, size_t numBytes)
{
    WholeFileWriter writer (target);

    // The result of write can be ignored: a failure stays in the status and commit returns it. If
    // the file was not opened, commit returns the constructor's reason.
    if (writer.openedOk())
        writer.getStream().write (data, numBytes);

    return writer.commit();
}

juce::Result WholeFileWriter::save (const juce::File& target, const juce::XmlElement& element,
                                    const juce::XmlElement::TextFormat& format)
{
    WholeFileWriter writer (target);

    if (writer.openedOk())
        element.writeTo (writer.getStream(), format);

    return writer.commit();
}

bool WholeFileWriter::isTemporaryFileName (const juce::String& fileName)
{
    return fileName.startsWithChar ('.') && fileName.endsWith (temporarySuffix);
}

void WholeFileWriter::removeStaleTemporaryFiles (const juce::File& folder, int maxAgeSeconds)
{
    if (! folder.isDirectory())
        return;

    const auto now = std::time (nullptr);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + temporarySuffix,
                                                            juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        struct stat info;

        // lstat does not follow links, so a link with a matching name is left alone. With a limit
        // of 300 seconds, a file changed exactly 300 seconds ago stays and one of 301 goes; a time
        // in the future gives a negative age and stays too.
        if (! isTemporaryFileName (file.getFileName()) || ::lstat (file.getFullPathName().toRawUTF8(), &info) != 0
            || ! S_ISREG (info.st_mode) || now - info.st_mtime <= maxAgeSeconds)
            continue;

        ::unlink (file.getFullPathName().toRawUTF8());
    }
}

int WholeFileWriter::openFile (const char* path, int flags, mode_t mode)
{
    const auto* calls = replacedCalls.load();
    return calls != nullptr && calls->open ? calls->open (path, flags, mode) : ::open (path, flags, mode);
}

int WholeFileWriter::openForReading (const char* path, struct stat& opened)
{
    const int fd = openFile (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);

    if (fd < 0 || ::fstat (fd, &opened) == 0)
        return fd;

    // Saved because close may overwrite the reason that the caller reads from errno.
    const int error = errno;
    ::close (fd);
    errno = error;
    return -1;
}

ssize_t WholeFileWriter::readFile (int fd, void* data, size_t numBytes)
{
    const auto* calls = replacedCalls.load();
    return calls != nullptr && calls->read ? calls->read (fd, data, numBytes) : ::read (fd, data, numBytes);
}

bool WholeFileWriter::readAtMost (int fd, size_t limit, std::string& data)
{
    data.clear();

    while (data.size() < limit)
    {
        const auto had = data.size();
        // Grows by at most 65536 bytes per read and never past the limit. For a limit of 100001, a
        // full first read is followed by a request for 34465. The second resize cuts off what the
        // read did not fill, so after an error the string holds just the bytes read before it.
        data.resize (std::min (limit, had + 65536));
        const auto numRead = readFile (fd, data.data() + had, data.size() - had);
        data.resize (had + static_cast<size_t> (std::max<ssize_t> (numRead, 0)));

        if (numRead < 0 && errno == EINTR)
            continue;

        if (numRead < 0)
            return false;

        if (numRead == 0)
            break;
    }

    return true;
}

int WholeFileWriter::lstatFile (const char* path, struct stat* info)
{
    const auto* calls = replacedCalls.load();
    return calls != nullptr && calls->lstat ? calls->lstat (path, info) : ::lstat (path, info);
}

int WholeFileWriter::renameWithoutReplacing (const char* from, const char* to)
{
    const auto* calls = replacedCalls.load();
    const int result = calls != nullptr && calls->renameNoReplace
                           ? calls->renameNoReplace (from, to)
                           : ::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);

    if (result == 0)
        return 0;

    // These three errors mean the call or its flag is not supported here. Others, EEXIST among
    // them, are the real answer and go to the caller with errno intact.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;

    // A file system without RENAME_NOREPLACE.
    struct stat info;

    if (lstatFile (to, &info) == 0)
    {
        errno = EEXIST;
        return -1;
    }

    // Only ENOENT shows that the name is free. After another error something might be there, so
    // nothing is renamed.
    if (errno != ENOENT)
        return -1;

    return renameFile (from, to);
}

// The destination is set before anything can fail, so it holds the given path on a failure too.
juce::Result WholeFileWriter::resolveTarget (const juce::File& targetFile, juce::File& destination)
{
    destination = targetFile;
    const auto path = targetFile.getFullPathName();
    struct stat info;

    // Nothing there yet, or anything but a link: saved at its own path (a failing lstat is
    // answered by the open or the rename of the save itself).
    if (lstatFile (path.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
        return juce::Result::ok();

    // Follows the whole chain of links and fails if the last file does not exist. With a null
    // second argument it allocates the result, which must be freed here once the File has its
    // copy.
    char* resolved = ::realpath (path.toRawUTF8(), nullptr);

    if (resolved == nullptr)
    {
        const int error = errno;
        return juce::Result::fail ("the file the link " + path + " points to cannot be reached (" + systemError (error)
                                   + ")");
    }

    destination = juce::File (juce::CharPointer_UTF8 (resolved));
    ::free (resolved);
    return juce::Result::ok();
}

// Relies on calls being declared before previous: members are initialised in that order, so the
// set is complete before its address is published.
WholeFileWriter::ScopedSystemCalls::ScopedSystemCalls (SystemCalls callsToUse)
    : calls (std::move (callsToUse)), previous (replacedCalls.exchange (&calls))
{
}

WholeFileWriter::ScopedSystemCalls::~ScopedSystemCalls()
{
    // Puts back what was in place before, so nested scopes work if they end in reverse order.
    replacedCalls.store (previous);
}
