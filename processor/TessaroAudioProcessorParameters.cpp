/*
 * Creates the parameters the processor shows to the host and carries value changes to them.
 * createHostParameters registers the user controls first, then the measurement outputs, and keeps
 * a typed pointer to each for the other methods. getOutputParameters gathers the outputs, so that
 * one gesture can be opened and closed around all of them. setParameterValue picks its route by
 * the calling thread.
 */
#include "processor/TessaroAudioProcessor.h"

#include "processor/ParameterGestures.h"

namespace
{
juce::ParameterID idFor (const char* id)
{
    // Hosts tie automation to the ID text, so changing it cuts existing projects off from the
    // parameter. The 1 is JUCE's version hint.
    return juce::ParameterID { id, 1 };
}

juce::StringArray syncGroupChoices()
{
    juce::StringArray choices { "off" };

    // "off" holds index 0, so group n sits at index n. The state stores that index, and older
    // documents select "Group 1" by setting 1.0f; an entry inserted earlier would shift both.
    for (int group = 1; group <= 32; ++group)
        choices.add ("Group " + juce::String (group));

    return choices;
}
} // namespace

void TessaroAudioProcessor::createHostParameters()
{
    using juce::AudioParameterBool;
    using juce::AudioParameterChoice;
    using juce::AudioParameterFloat;
    using juce::AudioParameterFloatAttributes;
    using Range = juce::NormalisableRange<float>;

    const auto add = [this] (auto* parameter)
    {
        // The processor owns the parameter from here on; the returned pointer only refers to it
        // and keeps the concrete type for the field.
        addParameter (parameter);
        return parameter;
    };

    const auto output =
        [&add] (const char* id, const char* name, float minimum, float maximum, float defaultValue, const char* label)
    {
        return add (new AudioParameterFloat (idFor (id), name, Range (minimum, maximum), defaultValue,
                                             AudioParameterFloatAttributes().withLabel (label)));
    };

    // Host order is the order of addParameter: hosts address parameters by index.
    resetParameter = add (new AudioParameterBool (idFor ("reset"), "Reset", false));
    pauseParameter = add (new AudioParameterBool (idFor ("pause"), "Pause", false));
    adjustParameter = add (new AudioParameterBool (idFor ("adjust"), "Adjust", false));
    // The order is fixed by loadHostParameters, which picks the target by index (1 short-term, 2
    // momentary, 3 true peak, otherwise integrated), and by saved states, which hold the index.
    adjustmentTypeParameter = add (new AudioParameterChoice (
        idFor ("adjustmentType"), "Adjustment type", juce::StringArray { "I", "S Max", "M Max", "True Peak" }, 0));
    adjustmentTargetParameter = add (
        new AudioParameterFloat (idFor ("adjustmentTarget"), "Adjustment target", Range (-60.0f, 0.0f, 0.1f), -16.0f));
    enableAdjustmentParameter =
        add (new AudioParameterBool (idFor ("enableAdjustment"), "Enable adjustment gain", true));
    // The state reader clamps to this range: a stored gain of 75 arrives as 60.
    adjustmentGainParameter =
        add (new AudioParameterFloat (idFor ("adjustmentGain"), "Adjustment gain", Range (-60.0f, 60.0f), 0.0f,
                                      AudioParameterFloatAttributes().withLabel ("LU")));
    syncGroupParameter = add (new AudioParameterChoice (idFor ("syncGroup"), "Sync group", syncGroupChoices(), 0));

    // Missing values read as the bottom of a level's range and the top of a ratio's range.
    outputIntegratedLoudnessParameter =
        output ("outputIntegratedLoudness", "Output: Integrated loudness", -120.0f, 0.0f, -120.0f, "LUFS");
    outputLoudnessRangeParameter = output ("outputLoudnessRange", "Output: Loudness range", 0.0f, 60.0f, 60.0f, "");
    outputShortTermLoudnessParameter =
        output ("outputShortTermLoudness", "Output: Short-term loudness", -120.0f, 0.0f, -120.0f, "LUFS");
    outputMomentaryLoudnessParameter =
        output ("outputMomentaryLoudness", "Output: Momentary loudness", -120.0f, 0.0f, -120.0f, "LUFS");
    outputPeak100msParameter =
        output ("outputPeak100ms", "Output: Peak of the past 100ms", -120.0f, 20.0f, -120.0f, "dB (FS)");
    outputTruePeak100msParameter =
        output ("outputTruePeak100ms", "Output: True peak of the past 100ms", -120.0f, 20.0f, -120.0f, "dB (TP)");
    outputTruePeakParameter = output ("outputTruePeak", "Output: True peak", -120.0f, 20.0f, -120.0f, "dB (TP)");
    outputPsrParameter = output ("outputPsr", "Output: PSR", 0.0f, 60.0f, 60.0f, "");
    outputPlrParameter = output ("outputPlr", "Output: PLR", 0.0f, 60.0f, 60.0f, "");
}

juce::Array<juce::AudioParameterFloat*> TessaroAudioProcessor::getOutputParameters() const
{
    juce::Array<juce::AudioParameterFloat*> outputs {
        outputIntegratedLoudnessParameter, outputLoudnessRangeParameter, outputShortTermLoudnessParameter,
        outputMomentaryLoudnessParameter,  outputPeak100msParameter,     outputTruePeak100msParameter,
        outputTruePeakParameter,           outputPsrParameter,           outputPlrParameter
    };
    // The gesture loops dereference each entry, so a parameter that has not been created must not
    // stay in the list.
    outputs.removeAllInstancesOf (nullptr);
    return outputs;
}

// Needs a matching endOutputGestures before the next call, since JUCE does not allow a parameter's
// gestures to nest.
void TessaroAudioProcessor::beginOutputGestures()
{
    for (auto* parameter : getOutputParameters())
        parameter->beginChangeGesture();
}

void TessaroAudioProcessor::endOutputGestures()
{
    for (auto* parameter : getOutputParameters())
        parameter->endChangeGesture();
}

void TessaroAudioProcessor::setParameterValue (juce::RangedAudioParameter& parameter, float value,
                                               CallingThread thread) noexcept
{
    // Maps the plain value onto 0 to 1: -30 in a range of -120 to 0 gives 90 / 120 = 0.75.
    const float normalised = parameter.convertTo0to1 (value);

    if (thread == CallingThread::audio)
    {
        // The audio thread leaves the normalised value here and returns before the gesture call.
        pendingNotifications.setValue (parameter, normalised);
        return;
    }

    // Takes the plain value, not the normalised one.
    ParameterGestures::setWithGesture (parameter, value);
}
