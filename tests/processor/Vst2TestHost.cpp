/*
 * Loads a VST2 plug-in library into the test process and plays the host's side of the interface.
 * Construction opens the library, calls its entry point and ties the returned effect to the host
 * object through the effect's user field. Calls towards the plug-in go through the effect's
 * function pointers and turn into no-ops or zeros when there is no effect. Calls from the plug-in
 * arrive in hostCallback, which logs them with their thread under a mutex before answering, so a
 * test can note the log's length, act, and then read what was added.
 */
#include "Vst2TestHost.h"

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Vst2;

// JUCE's wrapper defines its dispatcher with JUCE's pointer_sized_int (long long) where the VST2
// interface has a pointer-sized long; the two are the same on LP64, but clang's function-type
// sanitizer flags every call through the interface type. Calls into the dispatcher skip that check.
#if defined(__clang__)
#define ORVELON_CALLS_JUCE_DISPATCHER __attribute__ ((no_sanitize ("function")))
#else
#define ORVELON_CALLS_JUCE_DISPATCHER
#endif

namespace
{
using EntryPoint = AEffect* (*) (audioMasterCallback);

// The host whose entry-point call is under way: the plug-in may call back before the effect
// exists, and before the host could store itself in the effect.
thread_local Vst2TestHost* hostBeingLoaded = nullptr;
} // namespace

// Failures do not throw: they leave a text in error and the effect null. A library opened before a
// later step fails stays open until the destructor.
Vst2TestHost::Vst2TestHost (const std::string& libraryPath, const char* entryPointName)
{
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first use. RTLD_LOCAL keeps
    // the plug-in's symbols from resolving those of libraries loaded later.
    library = dlopen (libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        const char* message = dlerror();
        error = message != nullptr ? message : "dlopen failed";
        return;
    }

    auto entry = reinterpret_cast<EntryPoint> (dlsym (library, entryPointName));

    if (entry == nullptr)
    {
        error = std::string ("no entry point ") + entryPointName;
        return;
    }

    hostBeingLoaded = this;
    effect = entry (reinterpret_cast<audioMasterCallback> (&Vst2TestHost::hostCallback));
    hostBeingLoaded = nullptr;

    if (effect == nullptr)
    {
        error = "the entry point returned no effect";
        return;
    }

    // From here on callbacks find this host through the effect, whichever thread they come from;
    // hostBeingLoaded serves only the loading thread.
    effect->user = this;
}

Vst2TestHost::~Vst2TestHost()
{
    // Must come before dlclose, since effClose runs code inside the library.
    close();

    if (library != nullptr)
        dlclose (library);
}

bool Vst2TestHost::exports (const char* symbolName) const
{
    return library != nullptr && dlsym (library, symbolName) != nullptr;
}

ORVELON_CALLS_JUCE_DISPATCHER std::intptr_t Vst2TestHost::dispatch (int opcode, int index, std::intptr_t value,
                                                                    void* ptr, float opt)
{
    return effect != nullptr ? effect->dispatcher (effect, opcode, index, value, ptr, opt) : 0;
}

// The plug-in is not told the capacity, so it must be at least one and large enough for whatever
// the opcode writes.
std::string Vst2TestHost::dispatchForText (int opcode, int index, size_t capacity)
{
    std::vector<char> text (capacity, '\0');
    dispatch (opcode, index, 0, text.data());
    text.back() = '\0';
    return text.data();
}

float Vst2TestHost::getParameter (int index)
{
    return effect != nullptr ? effect->getParameter (effect, index) : 0.0f;
}

void Vst2TestHost::setParameter (int index, float value)
{
    if (effect != nullptr)
        effect->setParameter (effect, index, value);
}

void Vst2TestHost::processReplacing (float** inputs, float** outputs, int numSamples)
{
    if (effect != nullptr)
        effect->processReplacing (effect, inputs, outputs, numSamples);
}

ORVELON_CALLS_JUCE_DISPATCHER void Vst2TestHost::close()
{
    if (effect == nullptr)
        return;

    // Clearing the member first makes a second close, or any call made meanwhile through this
    // host, a no-op.
    auto* closing = effect;
    effect = nullptr;
    closing->dispatcher (closing, effClose, 0, 0, nullptr, 0.0f);
}

// Returns a copy, so callers iterate without the lock while plug-in threads append. With five
// calls logged, 3 gives the last two and 5 gives none.
std::vector<Vst2TestHost::Call> Vst2TestHost::getCallsSince (size_t first) const
{
    const std::lock_guard<std::mutex> lock (callsLock);
    return first < calls.size() ? std::vector<Call> (calls.begin() + static_cast<std::ptrdiff_t> (first), calls.end())
                                : std::vector<Call>();
}

size_t Vst2TestHost::getNumCalls() const
{
    const std::lock_guard<std::mutex> lock (callsLock);
    return calls.size();
}

std::intptr_t Vst2TestHost::hostCallback (AEffect* effect, int opcode, int index, std::intptr_t value, void* ptr,
                                          float opt)
{
    auto* host =
        effect != nullptr && effect->user != nullptr ? static_cast<Vst2TestHost*> (effect->user) : hostBeingLoaded;

    if (host != nullptr)
    {
        // The lock ends with this block, before the answer is worked out.
        const std::lock_guard<std::mutex> lock (host->callsLock);
        host->calls.push_back ({ opcode, index, value, opt, std::this_thread::get_id() });
    }

    switch (opcode)
    {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterGetSampleRate:
            return host != nullptr ? static_cast<std::intptr_t> (host->sampleRate) : 0;
        case audioMasterGetBlockSize:
            return host != nullptr ? host->blockSize : 0;
        case audioMasterGetCurrentProcessLevel:
            return kVstProcessLevelRealtime;
        case audioMasterCanDo:
            // The one capability this host offers: it resizes the editor's window on request.
            return ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), "sizeWindow") == 0 ? 1 : 0;
        // The width arrives in index and the height in value; both are only recorded.
        case audioMasterSizeWindow:
            if (host == nullptr)
                return 0;
            host->requestedWindowWidth = index;
            host->requestedWindowHeight = static_cast<int> (value);
            return 1;
        default:
            return 0; // no time info, no other services
    }
}

// Linux lists each thread as a numeric entry here. Sorting makes two snapshots comparable, as
// readdir promises no order; an unreadable folder gives an empty list.
std::vector<int> threadsOfThisProcess()
{
    std::vector<int> threads;

    if (auto* folder = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (folder))
            if (entry->d_name[0] != '.')
                threads.push_back (std::atoi (entry->d_name));

        closedir (folder);
    }

    std::sort (threads.begin(), threads.end());
    return threads;
}
