#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

/** An audio device type for the standalone program's tests: "Test" with one two-in, two-out
    device, "Test device", whose thread calls the callback every 10 ms with a 1 kHz sine of a
    known level in both inputs, at 48 kHz in blocks of 480, and keeps the last block's input and
    output. The device can be made to vanish, as a USB interface that is unplugged, or to give no
    input, as a playback-only card or ALSA's "default" whose capture side cannot open. A type with
    separate inputs and outputs, as ALSA's, also offers the input "Silent input", which opens
    without input channels, and lets the input be left unchosen. */
namespace StandaloneTest
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
constexpr const char* deviceName = "Test device";
constexpr const char* silentInputName = "Silent input";

class TestAudioDevice : public juce::AudioIODevice, private juce::Thread
{
public:
    TestAudioDevice (double peakDbfs, bool givesInput = true)
        : juce::AudioIODevice (deviceName, "Test"),
          juce::Thread ("TestAudioDevice"),
          amplitude (static_cast<float> (std::pow (10.0, peakDbfs / 20.0))),
          withInputs (givesInput)
    {
    }

    ~TestAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override
    {
        return withInputs ? juce::StringArray { "In 1", "In 2" } : juce::StringArray();
    }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double, int) override
    {
        // Channels asked for that the device does not have stay closed.
        activeInputs = withInputs ? inputs : juce::BigInteger();
        activeOutputs = outputs;
        isOpenFlag = true;
        return {};
    }

    void close() override
    {
        stop();
        isOpenFlag = false;
    }

    bool isOpen() override { return isOpenFlag; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback == nullptr || isThreadRunning())
            return;

        callback = newCallback;
        callback->audioDeviceAboutToStart (this);
        startThread();
    }

    void stop() override
    {
        if (! isThreadRunning())
            return;

        stopThread (2000);
        callback->audioDeviceStopped();
        callback = nullptr;
    }

    bool isPlaying() override { return isThreadRunning(); }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** The input and output of the last block, channel after channel. */
    struct Block
    {
        std::vector<float> input, output;
    };

    Block lastBlock() const
    {
        std::lock_guard<std::mutex> lock (blockMutex);
        return recorded;
    }

    int getNumBlocks() const noexcept { return numBlocks.load(); }

private:
    void run() override
    {
        const int numInputs = activeInputs.countNumberOfSetBits();
        const int numOutputs = activeOutputs.countNumberOfSetBits();
        juce::AudioBuffer<float> inputs (juce::jmax (1, numInputs), blockSize);
        juce::AudioBuffer<float> outputs (juce::jmax (1, numOutputs), blockSize);
        juce::int64 position = 0;

        while (! threadShouldExit())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto phase =
                    2.0 * juce::MathConstants<double>::pi * 1000.0 * static_cast<double> (position + i) / sampleRate;
                const auto value = amplitude * static_cast<float> (std::sin (phase));

                for (int channel = 0; channel < numInputs; ++channel)
                    inputs.setSample (channel, i, value);
            }

            position += blockSize;
            // Whatever the callback leaves unwritten shows as this marker.
            outputs.clear();
            juce::FloatVectorOperations::fill (outputs.getWritePointer (0), 7.0f, blockSize);

            callback->audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), numInputs,
                                                        outputs.getArrayOfWritePointers(), numOutputs, blockSize, {});
            {
                std::lock_guard<std::mutex> lock (blockMutex);
                recorded.input.assign (inputs.getReadPointer (0), inputs.getReadPointer (0) + blockSize);
                recorded.output.clear();

                for (int channel = 0; channel < numOutputs; ++channel)
                    recorded.output.insert (recorded.output.end(), outputs.getReadPointer (channel),
                                            outputs.getReadPointer (channel) + blockSize);
            }

            ++numBlocks;
            wait (10);
        }
    }

    const float amplitude;
    const bool withInputs;
    juce::BigInteger activeInputs, activeOutputs;
    bool isOpenFlag = false;
    juce::AudioIODeviceCallback* callback = nullptr;
    mutable std::mutex blockMutex;
    Block recorded;
    std::atomic<int> numBlocks { 0 };
};

class TestAudioDeviceType : public juce::AudioIODeviceType
{
public:
    explicit TestAudioDeviceType (double peakDbfs = -20.0, bool devicesGiveInput = true,
                                  bool separateInputsAndOutputs = false)
        : juce::AudioIODeviceType ("Test"),
          level (peakDbfs),
          givesInput (devicesGiveInput),
          separate (separateInputsAndOutputs)
    {
    }

    void scanForDevices() override {}

    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        if (! present)
            return {};

        if (separate && wantInputNames)
            return { deviceName, silentInputName };

        return juce::StringArray (deviceName);
    }

    int getDefaultDeviceIndex (bool) const override { return present ? 0 : -1; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr && present && device->getName() == deviceName ? 0 : -1;
    }

    bool hasSeparateInputsAndOutputs() const override { return separate; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        if (! present)
            return nullptr;

        if (separate)
        {
            const bool knownInput = inputName.isEmpty() || inputName == deviceName || inputName == silentInputName;

            if ((outputName.isNotEmpty() && outputName != deviceName) || ! knownInput
                || (outputName.isEmpty() && inputName.isEmpty()))
                return nullptr;

            return new TestAudioDevice (level, givesInput && inputName == deviceName);
        }

        if (outputName != deviceName && inputName != deviceName)
            return nullptr;

        return new TestAudioDevice (level, givesInput);
    }

    /** The device disappears from the list, and the device manager is told. [message thread] */
    void unplug()
    {
        present = false;
        callDeviceChangeListeners();
    }

private:
    const double level;
    const bool givesInput;
    const bool separate;
    bool present = true;
};

/** A command-line device setup that names an input device the test type does not have, and what
    the notice strip says for it. */
inline juce::XmlElement missingInputSetup()
{
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "Test");
    setup.setAttribute ("audioInputDeviceName", "Missing device");
    return setup;
}

constexpr const char* missingInputNotice =
    "No audio input: \"Missing device\" could not be opened (No such device: Missing device).";

/** Chooses the test device for input and output, as the audio settings window does; the error,
    empty when it opened. */
inline juce::String chooseTestDevice (juce::AudioDeviceManager& manager)
{
    auto setup = manager.getAudioDeviceSetup();
    setup.inputDeviceName = setup.outputDeviceName = deviceName;
    return manager.setAudioDeviceSetup (setup, true);
}

/** The device the holder's manager runs, when it is a test device. */
inline TestAudioDevice* currentTestDevice (juce::AudioDeviceManager& manager)
{
    return dynamic_cast<TestAudioDevice*> (manager.getCurrentAudioDevice());
}
} // namespace StandaloneTest
