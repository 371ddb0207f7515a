/*
 * Implements the pedal processor that the effect pedals share, reaching each pedal's own engine
 * only through prepareEngine and processEngine. Each block clears the incoming MIDI and spreads
 * the input over the outputs. It then reads the host position into a Transport and hands the left
 * and right channel pointers to the engine. The presets are the host's programs: selecting one
 * applies its values over the defaults. The saved state carries the current program index
 * alongside the parameter tree, so a reload restores both.
 */
#include "pedal/Pedal.h"

#include "pedal/Editor.h"
#include "pedal/HostPosition.h"
#include "pedal/Programs.h"
#include "pedal/StateBlob.h"


namespace pedal
{
namespace
{
const juce::Identifier pedalType { "PEDAL" };
const juce::Identifier programId { "program" };
} // namespace

Processor::Processor (const Spec& s,
                      juce::AudioProcessorValueTreeState::ParameterLayout layout,
                      std::vector<Preset> p)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, pedalType, std::move (layout)),
      spec (s),
      presets (std::move (p))
{
    // Applies the first preset at construction; with an empty preset list the call returns at once
    // and currentProgram stays 0.
    setCurrentProgram (0);
}

Processor::~Processor() = default;

void Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    prepareEngine (sampleRate, samplesPerBlock);
}

void Processor::releaseResources() {}

Processor::Transport Processor::makeTransport (juce::AudioPlayHead* playHead)
{
    Transport t;
    const auto host = readHostPosition (playHead);

    // A reported tempo is clamped, so 900 becomes 400 and 5 becomes 20.
    if (host.bpm)
        t.bpm = juce::jlimit (20.0, 400.0, *host.bpm);

    if (host.signature)
    {
        t.numerator = juce::jmax (1, host.signature->numerator);
        t.denominator = juce::jmax (1, host.signature->denominator);
    }

    // Playing counts only with a position to play from.
    t.playing = host.playing && host.ppq.has_value();
    t.ppq = host.ppq.value_or (0.0);
    return t;
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    midi.clear();

    const auto outs = getTotalNumOutputChannels();
    spreadInput (buffer, getTotalNumInputChannels(), outs);

    const auto transport = makeTransport (getPlayHead());

    auto* left = buffer.getWritePointer (0);
    // With a mono output the engine receives nullptr for the right side and processes the left
    // channel alone.
    auto* right = outs >= 2 ? buffer.getWritePointer (1) : nullptr;

    processEngine (left, right, buffer.getNumSamples(), transport);
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    return apvts.getParameter ("bypass");
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

int Processor::getNumPrograms()
{
    return (int) presets.size();
}

int Processor::getCurrentProgram()
{
    return currentProgram;
}

void Processor::setCurrentProgram (int index)
{
    if (index < 0 || index >= (int) presets.size())
        return;

    currentProgram = index;
    applyPreset (*this, apvts, presets[(size_t) index]);
}

const juce::String Processor::getProgramName (int index)
{
    // A preset with a null name yields an empty string, which fillPresetBox skips when it builds
    // the preset box.
    if (index < 0 || index >= (int) presets.size() || presets[(size_t) index].name == nullptr)
        return {};

    return juce::String::fromUTF8 (presets[(size_t) index].name);
}

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    writeStateBlob (apvts, destData, { { programId, currentProgram } });
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = readStateBlob (data, sizeInBytes, apvts, { { programId, currentProgram } });

    if (! tree.isValid())
        return;

    currentProgram = (int) tree.getProperty (programId, 0);
    apvts.replaceState (tree);
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return isPedalLayout (layouts);
}

} // namespace pedal
