/*
 * Connects the JUCE host to the echo engine. The constructor builds the parameter tree, keeps a
 * raw atomic pointer to each parameter and applies the first preset. prepareToPlay readies the
 * engine for a sample rate. Each processBlock then reads those atomics, turns the sync choice and
 * host tempo into a delay time, runs the engine in place on the first two channels and advances
 * the echo lamp's flash phase. Programs index the factory presets, and the saved state carries the
 * parameter tree along with the current program.
 */
#include "echo/EchoProcessor.h"

#include "echo/EchoEditor.h"

#include "pedal/HostPosition.h"
#include "pedal/Programs.h"
#include "pedal/StateBlob.h"

#include <cmath>

namespace
{
const juce::Identifier echoType { "ECHO" };
const juce::Identifier programId { "program" };

constexpr double defaultBpm = 120.0;
// The highest "sync" index; the value read each block is limited to 0 … 13.
constexpr int lastSyncIndex = 13;

// The host's tempo and time signature; 120 and 4/4 where it reports none, or
// reports a tempo that is not a finite number.
struct Tempo
{
    double bpm = defaultBpm;
    int numerator = 4;
    int denominator = 4;
};

Tempo tempoOf (juce::AudioPlayHead* playHead)
{
    Tempo tempo;
    const auto host = pedal::readHostPosition (playHead);

    tempo.bpm = host.bpm.value_or (defaultBpm);

    if (host.signature)
    {
        tempo.numerator = host.signature->numerator;
        tempo.denominator = host.signature->denominator;
    }

    return tempo;
}
} // namespace

EchoProcessor::EchoProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, echoType, createLayout()),
      raw { apvts.getRawParameterValue ("mode"),     apvts.getRawParameterValue ("sync"),
            apvts.getRawParameterValue ("time"),     apvts.getRawParameterValue ("feedback"),
            apvts.getRawParameterValue ("tone"),     apvts.getRawParameterValue ("wow"),
            apvts.getRawParameterValue ("width"),    apvts.getRawParameterValue ("mix"),
            apvts.getRawParameterValue ("output"),   apvts.getRawParameterValue ("hold"),
            apvts.getRawParameterValue ("bypass") }
{
    // The parameters start on preset 0's values, not only the layout defaults.
    setCurrentProgram (0);
}

EchoProcessor::~EchoProcessor() = default;

void EchoProcessor::prepareToPlay (double sampleRate, int /*maximumExpectedSamplesPerBlock*/)
{
    engine.prepare (sampleRate);
}

void EchoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    midi.clear();

    // Not prepared yet: there are no lines to read, so the audio passes as it is.
    if (! engine.isPrepared() || buffer.getNumChannels() == 0)
        return;

    const auto n = buffer.getNumSamples();
    const auto outs = getTotalNumOutputChannels();
    // With fewer than two channels the engine gets a null right pointer and writes only the left.
    const auto stereoOut = outs >= 2 && buffer.getNumChannels() >= 2;

    // Without an input the lines hear silence and the echoes ring on.
    pedal::spreadInput (buffer, getTotalNumInputChannels(), outs);

    const auto tempo = tempoOf (getPlayHead());
    const auto sync = juce::jlimit (0, lastSyncIndex, (int) raw.sync->load());

    vellmark::echo::Controls controls;
    controls.mode = (int) raw.mode->load();
    // Only sync 0 uses the Time knob; any note value passes 0 ms, which is ignored.
    controls.delayMs = delayTimeMs (sync, sync == 0 ? raw.time->load() : 0.0f,
                                    tempo.bpm, tempo.numerator, tempo.denominator);
    controls.feedback = raw.feedback->load();
    controls.tone = raw.tone->load();
    controls.wow = raw.wow->load();
    controls.width = raw.width->load();
    controls.mix = raw.mix->load();
    controls.outputDb = raw.output->load();
    controls.hold = raw.hold->load() > 0.5f;
    controls.bypass = raw.bypass->load() >= 0.5f;

    engine.process (buffer.getWritePointer (0), stereoOut ? buffer.getWritePointer (1) : nullptr, n, controls);

    // One lamp flash per elapsed delay period, at most one per block.
    flashPhase += (double) n / std::max ((double) engine.delaySamples, 1.0);

    if (flashPhase >= 1.0)
    {
        // This keeps only the fraction (1.25 becomes 0.25), so a block spanning several periods
        // still flashes once.
        flashPhase -= std::floor (flashPhase);
        echoFlash.store (1.0f);
    }
}

juce::AudioProcessorParameter* EchoProcessor::getBypassParameter() const
{
    return apvts.getParameter ("bypass");
}

juce::AudioProcessorEditor* EchoProcessor::createEditor()
{
    return new EchoEditor (*this);
}

int EchoProcessor::getNumPrograms()
{
    return (int) presets().size();
}

void EchoProcessor::setCurrentProgram (int index)
{
    // The unsigned cast turns negative indices into large ones, so one test rejects both ends.
    if ((unsigned int) index >= (unsigned int) presets().size())
        return;

    currentProgram = index;
    pedal::applyPreset (*this, apvts, presets()[(size_t) index]);
}

const juce::String EchoProcessor::getProgramName (int index)
{
    if ((unsigned int) index >= (unsigned int) presets().size())
        return {};

    return juce::String::fromUTF8 (presets()[(size_t) index].name);
}

void EchoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    pedal::writeStateBlob (apvts, destData, { { programId, currentProgram } });
}

void EchoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = pedal::readStateBlob (data, sizeInBytes, apvts, { { programId, currentProgram } });

    if (! tree.isValid())
        return;

    // A missing property gives 0. The index is not range-checked here and the preset is not
    // applied again: replaceState restores the saved parameter values themselves.
    currentProgram = (int) tree.getProperty (programId, 0);
    apvts.replaceState (tree);
}

bool EchoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return pedal::isPedalLayout (layouts);
}
