#include "Vst2PluginPaths.h"
#include "Vst2TestHost.h"

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>


using namespace Vst2;

namespace
{
struct PluginBuild
{
    const char* path;
    const char* name;
    const char* id;
    int channels;
    std::vector<const char*> inputPinLabels; // from the default layout, as JUCE names the pins
};

const PluginBuild builds[] = {
    { ORVELON_PLUGIN_1CH, "Orvelon 1ch", "Rv01", 1, { "Input" } },
    { ORVELON_PLUGIN_2CH, "Orvelon 2ch", "Rv02", 2, { "Input L", "Input R" } },
    { ORVELON_PLUGIN_6CH,
      "Orvelon 6ch",
      "Rv06",
      6,
      { "Input L", "Input R", "Input C", "Input Lfe", "Input Ls", "Input Rs" } },
    { ORVELON_PLUGIN_10CH,
      "Orvelon 10ch",
      "Rv10",
      10,
      { "Input L", "Input R", "Input C", "Input Lfe", "Input Lss", "Input Rss", "Input Lrs", "Input Rrs", "Input Tsl",
        "Input Tsr" } },
};

// FST's VstPinProperties ends with the 8-byte short label; the classic structure has 48 reserved
// bytes after it, and JUCE's wrapper writes the short label with its terminating zero (9 bytes)
// into that room, as it may with any host built on the classic layout.
struct PinPropertiesAsHostsAllocateThem
{
    VstPinProperties properties;
    char reserved[48];
};

int fourCharacterCode (const char* code)
{
    return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
}

struct ParameterAsHostSeesIt
{
    const char* name; // JUCE's VST2 wrapper hands the host at most 32 characters
    const char* label;
};

const ParameterAsHostSeesIt parameters[] = {
    { "Reset", "" },
    { "Pause", "" },
    { "Adjust", "" },
    { "Adjustment type", "" },
    { "Adjustment target", "" },
    { "Enable adjustment gain", "" },
    { "Adjustment gain", "LU" },
    { "Sync group", "" },
    { "Output: Integrated loudness", "LUFS" },
    { "Output: Loudness range", "" },
    { "Output: Short-term loudness", "LUFS" },
    { "Output: Momentary loudness", "LUFS" },
    { "Output: Peak of the past 100ms", "dB (FS)" },
    { "Output: True peak of the past 10", "dB (TP)" }, // "...100ms", cut at 32
    { "Output: True peak", "dB (TP)" },
    { "Output: PSR", "" },
    { "Output: PLR", "" },
};

constexpr int adjustmentGainIndex = 6;
} // namespace

TEST (Vst2Host, EachBuildShowsItsIdentityChannelsAndParameters)
{
    for (const auto& build : builds)
    {
        SCOPED_TRACE (build.name);
        Vst2TestHost host (build.path);
        ASSERT_TRUE (host.isLoaded()) << host.getError();

        EXPECT_TRUE (host.exports ("VSTPluginMain"));
        EXPECT_TRUE (host.exports ("main"));

        auto& effect = host.getEffect();
        EXPECT_EQ (effect.magic, kEffectMagic);
        EXPECT_EQ (effect.uniqueID, fourCharacterCode (build.id));
        EXPECT_EQ (effect.version, 0x010000); // 1.0.0
        EXPECT_EQ (effect.numInputs, build.channels);
        EXPECT_EQ (effect.numOutputs, build.channels);
        EXPECT_EQ (effect.numParams, 17);
        EXPECT_EQ (effect.numPrograms, 1);
        EXPECT_NE (effect.flags & effFlagsCanReplacing, 0);
        EXPECT_EQ (effect.flags & effFlagsIsSynth, 0);

        host.dispatch (effOpen);

        EXPECT_EQ (host.dispatchForText (effGetEffectName), build.name);
        EXPECT_EQ (host.dispatchForText (effGetProductString), build.name);
        EXPECT_EQ (host.dispatchForText (effGetVendorString), "Brevanto");
        EXPECT_EQ (host.dispatch (effGetVendorVersion), 0x010000);
        EXPECT_EQ (host.dispatch (effGetPlugCategory), kPlugCategAnalysis);
        EXPECT_EQ (host.dispatchForText (effGetProgramNameIndexed, 0), "Current program");

        for (int channel = 0; channel < build.channels; ++channel)
        {
            PinPropertiesAsHostsAllocateThem pin {};
            EXPECT_EQ (host.dispatch (effGetInputProperties, channel, 0, &pin), 1);
            EXPECT_STREQ (pin.properties.label, build.inputPinLabels[(size_t) channel]);
        }

        for (int index = 0; index < 17; ++index)
        {
            SCOPED_TRACE (index);
            EXPECT_EQ (host.dispatchForText (effGetParamName, index), parameters[index].name);
            EXPECT_EQ (host.dispatchForText (effGetParamLabel, index), parameters[index].label);
        }

        // JUCE's own value texts: bools "On"/"Off", choices by name, floats by the range's step.
        EXPECT_EQ (host.dispatchForText (effGetParamDisplay, 1), "Off");
        EXPECT_EQ (host.dispatchForText (effGetParamDisplay, 3), "I");
        EXPECT_EQ (host.dispatchForText (effGetParamDisplay, 4), "-16.0");
        EXPECT_EQ (host.dispatchForText (effGetParamDisplay, 5), "On");
        EXPECT_EQ (host.dispatchForText (effGetParamDisplay, 7), "off");

        // Normalised defaults: target -16 of -60...0, gain 0 of -60...60, enable on.
        EXPECT_NEAR (host.getParameter (4), 44.0f / 60.0f, 1e-6f);
        EXPECT_EQ (host.getParameter (5), 1.0f);
        EXPECT_EQ (host.getParameter (adjustmentGainIndex), 0.5f);

        host.close();
    }
}

TEST (Vst2Host, TheStereoBuildPassesAudioThroughWithTheAdjustmentGain)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const double amplitude = std::pow (10.0, -23.0 / 20.0);
    const float gain = static_cast<float> (std::pow (10.0, 6.0 / 20.0));

    Vst2TestHost host (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (host.isLoaded()) << host.getError();

    host.dispatch (effOpen);
    host.dispatch (effSetSampleRate, 0, 0, nullptr, static_cast<float> (rate));
    host.dispatch (effSetBlockSize, 0, blockSize);
    host.setParameter (adjustmentGainIndex, 66.0f / 120.0f); // +6 LU
    EXPECT_EQ (host.dispatchForText (effGetParamDisplay, adjustmentGainIndex).substr (0, 3), "6.0");
    host.dispatch (effMainsChanged, 0, 1);

    std::vector<float> left (blockSize), right (blockSize), outLeft (blockSize), outRight (blockSize);
    float* inputs[] = { left.data(), right.data() };
    float* outputs[] = { outLeft.data(), outRight.data() };

    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = static_cast<double> (block * blockSize + i) / rate;
            left[(size_t) i] = right[(size_t) i] =
                static_cast<float> (amplitude * std::sin (2.0 * 3.14159265358979323846 * 1000.0 * t));
        }

        host.processReplacing (inputs, outputs, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            // The gain was raised before the first block, without a reset: the first block ramps
            // from the old gain (1) to the new one, then the output is the input times the gain.
            // JUCE's ramp adds its step sample by sample, so its rounding grows along the block.
            const float expectedGain = block == 0 ? 1.0f + (gain - 1.0f) * static_cast<float> (i) / blockSize : gain;
            const float expected = left[(size_t) i] * expectedGain;
            const float tolerance = std::abs (expected) * (block == 0 ? 2e-5f : 1e-6f) + 1e-9f;
            ASSERT_NEAR (outLeft[(size_t) i], expected, tolerance) << "block " << block << ", sample " << i;
            ASSERT_NEAR (outRight[(size_t) i], expected, tolerance) << "block " << block << ", sample " << i;
        }
    }

    host.dispatch (effMainsChanged, 0, 0);
    host.close();
}

namespace
{
/** A speaker arrangement with room for its speakers (FST declares the array without a size). */
struct Arrangement
{
    explicit Arrangement (int type, std::initializer_list<int> speakerTypes)
        : storage (sizeof (VstSpeakerArrangement) + 16 * sizeof (VstSpeakerProperties))
    {
        auto& arrangement = get();
        arrangement.type = type;
        arrangement.numChannels = (int) speakerTypes.size();
        int i = 0;

        for (auto speakerType : speakerTypes)
            arrangement.speakers[i++].type = speakerType;
    }

    VstSpeakerArrangement& get() { return *reinterpret_cast<VstSpeakerArrangement*> (storage.data()); }

    std::vector<std::max_align_t> storage;
};

std::vector<int> speakerTypesOf (const VstSpeakerArrangement& arrangement)
{
    std::vector<int> types;

    for (int i = 0; i < arrangement.numChannels; ++i)
        types.push_back (arrangement.speakers[i].type);

    return types;
}
} // namespace

// Hosts speak the VST 2.4 interface's numbers: 5.1 is arrangement 15 with the speakers L R C LFE
// Ls Rs numbered 1 to 6. The 6ch build must show its default layout that way and take a host's
// 5.0 for what it is, or its LFE and surround weights would be wrong.
TEST (Vst2Host, TheSurroundBuildUsesTheInterfaceSpeakerNumbers)
{
    Vst2TestHost host (ORVELON_PLUGIN_6CH);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    host.dispatch (effOpen);

    VstSpeakerArrangement* input = nullptr;
    VstSpeakerArrangement* output = nullptr;
    ASSERT_NE (host.dispatch (effGetSpeakerArrangement, 0, (std::intptr_t) &input, &output), 0);
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->type, 15);
    EXPECT_EQ (speakerTypesOf (*input), (std::vector<int> { 1, 2, 3, 4, 5, 6 }));

    Arrangement fiveZeroIn (14, { 1, 2, 3, 5, 6 }), fiveZeroOut (14, { 1, 2, 3, 5, 6 });
    EXPECT_NE (host.dispatch (effSetSpeakerArrangement, 0, (std::intptr_t) &fiveZeroIn.get(), &fiveZeroOut.get()), 0);
    ASSERT_NE (host.dispatch (effGetSpeakerArrangement, 0, (std::intptr_t) &input, &output), 0);
    EXPECT_EQ (input->type, 14);
    EXPECT_EQ (speakerTypesOf (*input), (std::vector<int> { 1, 2, 3, 5, 6 }));

    host.close();
}

TEST (Vst2Host, LoadingAndUnloadingRepeatedlyLeavesNoThreadsBehind)
{
    // Thread identities rather than a count: a sanitizer runs threads of its own, and starts its
    // helper with the first thread of the process. One thread started and ended here first lets
    // every such helper exist before the threads are taken down.
    std::thread ([] {}).join();

    // A stopped thread may take a moment to leave the process list; threads of earlier tests may
    // still be leaving too, so only a thread that was not there before counts as left behind.
    const auto threadsLeftBehind = [] (const std::vector<int>& before)
    {
        std::vector<int> added;

        for (int attempt = 0; attempt < 200; ++attempt)
        {
            const auto now = threadsOfThisProcess();
            added.clear();
            std::set_difference (now.begin(), now.end(), before.begin(), before.end(), std::back_inserter (added));

            if (added.empty())
                break;

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return added;
    };

    const auto before = threadsOfThisProcess();

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);

        for (const auto& build : builds)
        {
            SCOPED_TRACE (build.name);
            Vst2TestHost host (build.path, round == 1 ? "main" : "VSTPluginMain");
            ASSERT_TRUE (host.isLoaded()) << host.getError();
            host.dispatch (effOpen);
            host.dispatch (effMainsChanged, 0, 1);
            host.dispatch (effMainsChanged, 0, 0);
        }

        // Several instances of several builds at once, closed in another order than opened.
        {
            auto first = std::make_unique<Vst2TestHost> (builds[2].path);
            auto second = std::make_unique<Vst2TestHost> (builds[2].path);
            auto third = std::make_unique<Vst2TestHost> (builds[1].path);
            ASSERT_TRUE (first->isLoaded() && second->isLoaded() && third->isLoaded());
            first.reset();
            third.reset();
            second.reset();
        }

        EXPECT_EQ (threadsLeftBehind (before), std::vector<int>());
    }
}

//==============================================================================
// FST leaves placeholder numbers (100000 and up, flags 0) for constants it has not confirmed; the
// generated headers declare the interface's numbers for every one JUCE's wrapper uses, or hosts
// and the plug-ins would talk past each other.
TEST (Vst2Host, TheConstantsTheWrapperUsesCarryTheInterfaceNumbers)
{
    const std::pair<const char*, std::pair<long, long>> constants[] = {
        { "effSetBypass", { effSetBypass, 44 } },
        { "effGetTailSize", { effGetTailSize, 52 } },
        { "effKeysRequired", { effKeysRequired, 57 } },
        { "effGetNumMidiInputChannels", { effGetNumMidiInputChannels, 78 } },
        { "effGetNumMidiOutputChannels", { effGetNumMidiOutputChannels, 79 } },
        { "audioMasterIOChanged", { audioMasterIOChanged, 13 } },
        { "audioMasterVendorSpecific", { audioMasterVendorSpecific, 35 } },
        { "audioMasterUpdateDisplay", { audioMasterUpdateDisplay, 42 } },
        { "kVstPinIsActive", { kVstPinIsActive, 1 } },
        { "kVstPinIsStereo", { kVstPinIsStereo, 2 } },
        { "kVstPinUseSpeaker", { kVstPinUseSpeaker, 4 } },
        { "kVstSmpte24fps", { kVstSmpte24fps, 0 } },
        { "kVstSmpte25fps", { kVstSmpte25fps, 1 } },
        { "kVstSmpte2997fps", { kVstSmpte2997fps, 2 } },
        { "kVstSmpte30fps", { kVstSmpte30fps, 3 } },
        { "kVstSmpte2997dfps", { kVstSmpte2997dfps, 4 } },
        { "kVstSmpte30dfps", { kVstSmpte30dfps, 5 } },
        { "kVstSmpteFilm16mm", { kVstSmpteFilm16mm, 6 } },
        { "kVstSmpteFilm35mm", { kVstSmpteFilm35mm, 7 } },
        { "kVstSmpte239fps", { kVstSmpte239fps, 10 } },
        { "kVstSmpte249fps", { kVstSmpte249fps, 11 } },
        { "kVstSmpte599fps", { kVstSmpte599fps, 12 } },
        { "kVstSmpte60fps", { kVstSmpte60fps, 13 } },
    };

    for (const auto& [name, values] : constants)
        EXPECT_EQ (values.first, values.second) << name;
}

// Asked with the interface's own numbers, as a real host asks: the pins are active, carry a valid
// arrangement, and the first of each pair is marked stereo; the tail size is answered (none).
TEST (Vst2Host, PinsAreActiveAndPairedAndTheTailSizeIsAnswered)
{
    constexpr int active = 1, stereo = 2, useSpeaker = 4;
    constexpr int getInputProperties = 33, getOutputProperties = 34, getTailSize = 52;

    struct Case
    {
        const char* path;
        std::vector<int> flags;
    };

    const Case cases[] = {
        { ORVELON_PLUGIN_1CH, { active | useSpeaker } },
        { ORVELON_PLUGIN_2CH, { active | useSpeaker | stereo, active | useSpeaker } },
        // L R C LFE Ls Rs: the left channels start the pairs.
        { ORVELON_PLUGIN_6CH,
          { active | useSpeaker | stereo, active | useSpeaker, active | useSpeaker, active | useSpeaker,
            active | useSpeaker | stereo, active | useSpeaker } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        Vst2TestHost host (c.path);
        ASSERT_TRUE (host.isLoaded()) << host.getError();
        host.dispatch (effOpen);

        for (int channel = 0; channel < static_cast<int> (c.flags.size()); ++channel)
        {
            SCOPED_TRACE (channel);

            for (const int opcode : { getInputProperties, getOutputProperties })
            {
                PinPropertiesAsHostsAllocateThem pin {};
                ASSERT_EQ (host.dispatch (opcode, channel, 0, &pin), 1);
                EXPECT_EQ (pin.properties.flags, c.flags[(size_t) channel]);
            }
        }

        host.dispatch (effMainsChanged, 0, 1);
        EXPECT_EQ (host.dispatch (getTailSize), 0) << "a meter has no tail";
        host.close();
    }
}
