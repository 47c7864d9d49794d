// The whole editor: one frame is a tick of the content's 20 Hz refresh followed by a paint of
// the entire window into an image (more than a real frame, which repaints only what changed).
// The history holds an hour, the processor has just measured a tone; the graphs show the default
// range and, in a second run, the whole hour.

#include "ViewBench.h"

#include "editor/TessaroAudioProcessorEditor.h"
#include "processor/ProcessorFactory.h"
#include "processor/TessaroAudioProcessor.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double framesPerSecond = 20.0;
constexpr double targetPercentAt100 = 5.0;

std::unique_ptr<TessaroAudioProcessor> processorWithAnHourOfHistory()
{
    std::unique_ptr<TessaroAudioProcessor> processor (
        static_cast<TessaroAudioProcessor*> (createOrvelonProcessor (2, juce::AudioChannelSet::stereo())));
    processor->prepareToPlay (rate, blockSize);

    // An hour of 100 ms entries with a slowly moving programme, then ten seconds of a tone.
    auto& history = processor->getLoudnessHistoryData();

    for (int i = 0; i < 36000; ++i)
    {
        const auto t = static_cast<float> (i) * 0.1f;
        const float level = -23.0f + 6.0f * std::sin (t * 0.05f) + 2.0f * std::sin (t * 1.3f);
        history.addEntry (level + 1.5f, level, -23.0f, -28.0f, -18.0f);
        history.setPeaks (level + 10.0f, -1.0f, level + 9.0f, level + 9.0f, level + 10.0f);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    long long sample = 0;

    for (int block = 0; block < static_cast<int> (10.0 * rate / blockSize); ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            const auto value = static_cast<float> (0.1 * std::sin (2.0 * 3.14159265358979323846 * 1000.0
                                                                     * static_cast<double> (sample) / rate));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        processor->processBlock (buffer, midi);
    }

    processor->timerCallback();
    return processor;
}

void measure (float interfaceSize, int visibleSeconds)
{
    auto processor = processorWithAnHourOfHistory();
    processor->interfaceSizeInPercent = interfaceSize;
    processor->loudnessHistoryTimeRange = visibleSeconds;

    TessaroAudioProcessorEditor editor (*processor);
    auto& content = editor.getContent();
    content.timerCallback();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);

    const auto microseconds = ViewBench::microsecondsPerCall (
        [&]
        {
            content.timerCallback();
            juce::Graphics g (image);
            editor.paintEntireComponent (g, false);
        },
        1.0);

    const double percent = microseconds * framesPerSecond / 1.0e6 * 100.0;
    std::printf ("  editor %3.0f %% (%4d x %-3d), %5d s visible   %9.1f us/frame   %5.2f %% of a core at 20 frames/s%s\n",
                 interfaceSize, editor.getWidth(), editor.getHeight(), visibleSeconds, microseconds, percent,
                 interfaceSize == 100.0f ? (percent <= targetPercentAt100 ? "   (target <= 5 %: met)" : "   (target <= 5 %: MISSED)")
                                         : "");
}

void wholeEditor()
{
    measure (100.0f, 30);
    measure (100.0f, 3600);
    measure (200.0f, 30);
    measure (200.0f, 3600);
}
} // namespace

ORVELON_VIEW_BENCH ("Editor: whole window, refresh tick and full paint", wholeEditor);
