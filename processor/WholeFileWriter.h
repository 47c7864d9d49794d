#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

/** The one way this program saves a file: presets, the settings file, state files, reports and
    recordings all go through it, so a file is replaced whole or not at all.

    The content goes to a temporary file beside the target: hidden, named after the target, with
    temporarySuffix at the end, so that no folder scan takes it for a preset or a state. A target
    that is a symbolic link is saved through it: the file it points to (after every link) is the
    one replaced, and the link stays a link. A link whose file cannot be reached (gone, on a disk
    not mounted now) fails the save: no file is put in the link's place. Every
    byte is counted: a write that stops short, a failed write, seek, sync or close is a failure.
    Only a temporary file that was written and synced completely is renamed over the target (one
    step: readers see the old file or the new one). A save of a new file (Mode::createNew) never
    replaces anything: when something has taken the name by the time of the rename, the save fails
    and isTargetTaken tells so. On any failure the temporary file is deleted, the target is left
    as it was, and the result says why.

    JUCE's File::replaceWithData, XmlElement::writeTo (File) and a FileOutputStream whose status is
    checked are no substitute: they take a write that the disk cut short for a success.

    Each writer is used by one thread at a time.
*/
class WholeFileWriter
{
public:
    /** Ends every temporary file name. */
    static constexpr const char* temporarySuffix = ".orvelon-partial";

    /** Temporary files of ours older than this are left over from a save that was killed; a save
        into their folder deletes them. Younger ones may belong to a save running right now. */
    static constexpr int staleTemporaryFileSeconds = 5 * 60;

    /** What a save does to a file that is already at the target's path. */
    enum class Mode
    {
        /** Replaces it (through a symbolic link: the file the link leads to). */
        replace,
        /** Leaves it alone and fails: the save makes a new file at exactly this path. */
        createNew
    };

    /** Creates the temporary file beside the target (removing stale ones of ours in that folder
        first). openedOk tells whether that worked. */
    explicit WholeFileWriter (const juce::File& target, Mode mode = Mode::replace);

    /** Discards the temporary file unless commit succeeded. */
    ~WholeFileWriter();

    /** False when the temporary file could not be created (getStatus says why). */
    bool openedOk() const noexcept;

    /** The first failure so far, or ok. */
    juce::Result getStatus() const;

    /** The stream into the temporary file. It buffers, can seek, and turns every failed or short
        write into a lasting failure (write returns false from then on). */
    juce::OutputStream& getStream();

    /** Hands the stream over to an owner that deletes it (an audio format writer). It must be
        deleted before commit; it writes its buffer when deleted. Null when already handed over. */
    std::unique_ptr<juce::OutputStream> releaseStream();

    /** Writes what is buffered, syncs and closes the temporary file and renames it over the
        target. On failure (also any earlier one) the temporary file is deleted and the target
        is untouched. Only the first call does anything; later ones return the first result. */
    juce::Result commit();

    /** Deletes the temporary file; the target stays as it was. */
    void discard();

    /** True after a commit of Mode::createNew that failed because something was at the target
        by then (another program saved that name meanwhile). */
    bool isTargetTaken() const noexcept;

    /** Saves the bytes as the target's whole content. */
    static juce::Result save (const juce::File& target, const void* data, size_t numBytes);

    /** Saves the element as an XML document in the given format. */
    static juce::Result save (const juce::File& target, const juce::XmlElement& element,
                              const juce::XmlElement::TextFormat& format);

    /** True for the name of one of our temporary files. */
    static bool isTemporaryFileName (const juce::String& fileName);

    /** Deletes our temporary files directly inside `folder` that were last changed more than
        maxAgeSeconds ago. Nothing else is touched. */
    static void removeStaleTemporaryFiles (const juce::File& folder, int maxAgeSeconds = staleTemporaryFileSeconds);

    /** The system calls a save makes (and those of the reads that must tell a failure from
        "nothing there": the settings file's read and lock and the preset folder scan, which open,
        read and look through openFile, readFile and lstatFile below). A test puts its own in
        place to simulate a read-only folder, a full disk, a write error, a failed rename, or an
        open or read that fails; an empty function is the real call. They return what the system
        calls return and set errno the same way. */
    struct SystemCalls
    {
        std::function<int (const char* path, int flags, mode_t mode)> open;
        std::function<ssize_t (int fd, void* data, size_t numBytes)> read;
        std::function<ssize_t (int fd, const void* data, size_t numBytes)> write;
        std::function<int (int fd)> fsync;
        std::function<int (const char* from, const char* to)> rename;
        /** renameat2 (2) with RENAME_NOREPLACE: the rename of a new file (renameWithoutReplacing). */
        std::function<int (const char* from, const char* to)> renameNoReplace;
        /** lstat (2): whether something is at a path; also the check of a link before a save. */
        std::function<int (const char* path, struct stat* info)> lstat;
    };

    /** open (2) and read (2) as they are in place now: a test's replacement or the real call. */
    static int openFile (const char* path, int flags, mode_t mode);
    static ssize_t readFile (int fd, void* data, size_t numBytes);
    static int lstatFile (const char* path, struct stat* info);

    /** Opens `path` for reading through openFile, without blocking (the open of a pipe put in a
        file's place would wait for a writer), and tells what it opened (fstat): that may be any
        kind of file, which the caller checks. -1 with errno when the open or the look failed. */
    static int openForReading (const char* path, struct stat& opened);

    /** Reads `fd` to its end through readFile into `data`, but never more than `limit` bytes (a
        caller that allows n asks for n + 1 to tell a file that is too large). An interrupted read
        is tried again. False, with errno set, when a read failed. */
    static bool readAtMost (int fd, size_t limit, std::string& data);

    /** Renames `from` to `to` unless something (even a dangling link) is at `to`: -1 with errno
        EEXIST then. On a file system without RENAME_NOREPLACE it looks first and renames after,
        which leaves a moment in which a file made at `to` by another program is replaced. */
    static int renameWithoutReplacing (const char* from, const char* to);

    /** The file a save of `target` replaces: `target` itself, or for a symbolic link the file it
        leads to after every link. Fails (with the system's reason) for a link whose file cannot be
        reached or whose path cannot be told. */
    static juce::Result resolveTarget (const juce::File& target, juce::File& destination);

    /** Puts `calls` in place for every save of the process while it lives; for tests, made while
        no save runs. */
    class ScopedSystemCalls
    {
    public:
        explicit ScopedSystemCalls (SystemCalls calls);
        ~ScopedSystemCalls();

    private:
        SystemCalls calls;
        const SystemCalls* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedSystemCalls)
    };

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
    std::unique_ptr<juce::OutputStream> stream;
    std::unique_ptr<juce::OutputStream> nowhere;
    juce::File target;
    Mode mode;
    std::optional<juce::Result> committed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WholeFileWriter)
};
