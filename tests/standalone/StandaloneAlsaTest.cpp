#include "offline/OfflineTestSupport.h"
#include "processor/PresetTestSupport.h"
#include "standalone/StandalonePluginHolder.h"

#include <gtest/gtest.h>

#include <cmath>

#include <alsa/asoundlib.h>

using OfflineTest::pumpUntil;

namespace
{
/** A home folder whose ALSA configuration makes "default" a capture of a raw tone file (behind a
    plug that converts it to whatever the program asks for) and a playback into nothing. */
class AlsaToneHome
{
public:
    AlsaToneHome (double peakDbfs, double seconds)
    {
        const auto tone = home.getHome().getChildFile ("tone.raw");
        juce::FileOutputStream out (tone);
        const double amplitude = std::pow (10.0, peakDbfs / 20.0) * 32767.0;
        const auto frames = static_cast<int> (rate * seconds);

        for (int i = 0; i < frames; ++i)
        {
            const auto sample = static_cast<short> (
                std::lround (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate)));
            out.writeShort (sample); // little-endian, both channels
            out.writeShort (sample);
        }

        out.flush();

        home.getHome().getChildFile (".asoundrc").replaceWithText (juce::String (R"(
pcm.orvelontonefile {
    type file
    slave.pcm "null"
    file "/dev/null"
    infile ")") + tone.getFullPathName() + R"("
    format "raw"
}
pcm.orvelontone {
    type plug
    slave {
        pcm "orvelontonefile"
        format S16_LE
        rate 48000
        channels 2
    }
}
pcm.!default {
    type asym
    playback.pcm "null"
    capture.pcm "orvelontone"
}
)");

        // ALSA keeps its configuration once read: it must read this home's.
        snd_config_update_free_global();
    }

    ~AlsaToneHome() { snd_config_update_free_global(); }

private:
    static constexpr int rate = 48000;
    PresetTest::ScopedTemporaryHome home;
};
} // namespace

TEST (StandaloneAlsa, TheProgramMetersTheDefaultAlsaCapture)
{
    if (! juce::File ("/usr/share/alsa/alsa.conf").existsAsFile())
        GTEST_SKIP() << "ALSA's configuration is not installed";

    const AlsaToneHome alsa (-20.0, 20.0);
    StandalonePluginHolder holder (nullptr, {});

    auto* device = holder.deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "ALSA's default device did not open";
    EXPECT_TRUE (device->getTypeName().startsWith ("ALSA")) << device->getTypeName();
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 2);

    auto& meter = *dynamic_cast<TessaroAudioProcessor*> (holder.processor.get());

    // A 1 kHz tone with -20 dBFS peaks in both channels: -20 LUFS. The integrated loudness holds
    // it also once the file has ended (the silence after it is gated out).
    ASSERT_TRUE (pumpUntil (
        [&] { return meter.getMeasuredSamples() > 2 * 48000 && meter.getIntegratedLoudness (true) > -30.0f; }));
    EXPECT_NEAR (meter.getIntegratedLoudness (true), -20.0f, 0.3f);
}
