#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// FST's declarations live in namespace Vst2 here, as in JUCE's wrapper, so that the entry point
// and the host callback have the very function types the plug-ins were compiled with.
namespace Vst2
{
struct AEffect; // FST's effect structure (FST2VST names it AEffect)
}

/** A minimal VST2 host for the tests, written against the FST headers: loads a plug-in library,
    creates one effect through its entry point and drives it as a host would.

    It includes the same VST2 headers as the plug-ins (FST with the interface's speaker numbers).
    FST declares VstSpeakerArrangement with a flexible speaker array, so a host that passes one
    must give it room for its speakers.
*/
class Vst2TestHost
{
public:
    /** Loads the library (dlopen, local symbols) and calls the entry point `entryPointName` with
        this host's callback. Check isLoaded() and getError(). */
    Vst2TestHost (const std::string& libraryPath, const char* entryPointName = "VSTPluginMain");

    /** Closes the effect (effClose) if it is still open, then unloads the library. */
    ~Vst2TestHost();

    bool isLoaded() const noexcept { return effect != nullptr; }
    const std::string& getError() const noexcept { return error; }
    Vst2::AEffect& getEffect() const noexcept { return *effect; }

    /** True if the library exports a function of that name. */
    bool exports (const char* symbolName) const;

    std::intptr_t dispatch (int opcode, int index = 0, std::intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    /** A dispatcher call that writes a text into a buffer of `capacity` bytes. */
    std::string dispatchForText (int opcode, int index = 0, size_t capacity = 256);

    float getParameter (int index);
    void setParameter (int index, float value);
    void processReplacing (float** inputs, float** outputs, int numSamples);

    /** effClose; the effect deletes itself. */
    void close();

    /** Sample rate and block size the host reports when asked. */
    double sampleRate = 48000.0;
    int blockSize = 512;

    /** The editor size the plug-in last asked its window to take (audioMasterSizeWindow); 0 until
        it asked. */
    std::atomic<int> requestedWindowWidth { 0 };
    std::atomic<int> requestedWindowHeight { 0 };

    /** Host callbacks from the plug-in that a test may look at: opcode, index, the value and
        float arguments (audioMasterAutomate carries the parameter's new value in `opt`) and the
        thread that made the call. */
    struct Call
    {
        int opcode;
        int index;
        std::intptr_t value;
        float opt;
        std::thread::id thread;
    };
    std::vector<Call> getCallsSince (size_t first) const;
    size_t getNumCalls() const;

private:
    static std::intptr_t hostCallback (Vst2::AEffect* effect, int opcode, int index, std::intptr_t value, void* ptr,
                                       float opt);

    void* library = nullptr;
    Vst2::AEffect* effect = nullptr;
    std::string error;

    mutable std::mutex callsLock;
    std::vector<Call> calls;
};

/** Thread ids (from /proc/self/task) of the threads of this process. */
std::vector<int> threadsOfThisProcess();
