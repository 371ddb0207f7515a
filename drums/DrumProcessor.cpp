/*
 * Builds the 45-parameter layout and sets up the processor with a stereo output and its parameter
 * tree. It collects raw pointers to every parameter value, in layout order, for the audio thread.
 * Construction loads pattern preset 0 and reserves the trigger list. prepareToPlay prepares the
 * engine at the host's rate, keeping the previous rate if the new one is invalid. Only mono and
 * stereo main outputs are accepted.
 */
#include "drums/DrumProcessor.h"

#include "drums/DrumEditor.h"
#include "drums/PatternPresets.h"
#include "drums/ValueTexts.h"
#include "pedal/ParamHelpers.h"

#include <cmath>

namespace
{
const juce::Identifier drumsType { "DRUMS" };

// This must stay in the same order as the add calls in createLayout. The constructor walks it to
// fill rawParams, which has to match the layout's order.
const char* const kControls[] = { "Tune", "Decay", "Tone", "Level", "Pan" };
} // namespace

juce::String DrumProcessor::pid (int voice, const char* control)
{
    return "v" + juce::String (voice) + control;
}

juce::AudioProcessorValueTreeState::ParameterLayout DrumProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    pedal::FloatParameterAdder addFloatParameter { layout };

    for (int v = 0; v < drums::numVoices; ++v)
    {
        const auto& d = drums::Engine::defaultVoices[v];
        const juce::String name (drums::voiceName (v));

        auto add = [&] (const char* control, juce::NormalisableRange<float> range, float value, pedal::ValueFormatter text)
        {
            // Each voice gets IDs v0Tune .. v7Pan and names such as "Kick Tune".
            addFloatParameter (pid (v, control).toRawUTF8(), (name + " " + control).toRawUTF8(), range, value, std::move (text));
        };

        add ("Tune", { -12.0f, 12.0f }, 0.0f, drums::semiText);
        add ("Decay", { 0.0f, 1.0f }, d.decay, drums::tenText);
        add ("Tone", { 0.0f, 1.0f }, d.tone, drums::tenText);
        add ("Level", { 0.0f, 1.0f }, d.level, drums::tenText);
        add ("Pan", { -1.0f, 1.0f }, d.pan, drums::panText);
    }

    addFloatParameter ("swing", "Swing", { 0.0f, 1.0f }, 0.0f, pedal::pct);
    addFloatParameter ("accent", "Accent", { 0.0f, 1.0f }, 0.5f, drums::tenText);
    addFloatParameter ("drive", "Drive", { 0.0f, 1.0f }, 0.2f, drums::tenText);
    addFloatParameter ("volume", "Volume", { -36.0f, 6.0f }, -6.0f, drums::volumeText);
    // Default index 1 selects "On", so the sequencer starts running.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "sequencer", 1 },
                                                              "Sequencer",
                                                              juce::StringArray { "Off", "On" },
                                                              1));
    return layout;
}

DrumProcessor::DrumProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, drumsType, createLayout())
{
    loadPatternPreset (0);

    for (auto& a : voiceActivity)
        a.store (0.0f);

    // Voice controls fill slots 0..39, with voice v starting at 5v; the global parameters take
    // slots 40..44.
    int k = 0;

    for (int v = 0; v < drums::numVoices; ++v)
        for (auto* control : kControls)
            rawParams[k++] = apvts.getRawParameterValue (pid (v, control));

    for (auto* id : { "swing", "accent", "drive", "volume", "sequencer" })
        rawParams[k++] = apvts.getRawParameterValue (id);

    jassert (k == numParameters);
    reserveLists();
}

DrumProcessor::~DrumProcessor() = default;

void DrumProcessor::reserveLists()
{
    // Reserving up front lets the audio thread append up to 1024 triggers without the vector
    // reallocating. When the capacity is already there, a second reserve does nothing.
    trigs.reserve ((size_t) reservedTriggers);
}

void DrumProcessor::prepareToPlay (double newSampleRate, int)
{
    // A rate the device cannot have keeps the one we had.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    // This runs even when the new rate is rejected, so the engine is prepared again at the rate
    // that was kept.
    engine.prepare (sampleRate);
    reserveLists();
}

juce::AudioProcessorEditor* DrumProcessor::createEditor()
{
    return new DrumEditor (*this);
}

bool DrumProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Any other channel set on the main output is refused.
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}
