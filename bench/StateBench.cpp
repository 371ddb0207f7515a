// Loading and saving states: a typical saved state (the drum machine's, the
// largest of the six programs', about 2.3 KB) and the largest states the
// reader accepts.

#include "drums/DrumProcessor.h"
#include "pedal/StateBlob.h"
#include "pedal/StateTextReader.h"

#include <benchmark/benchmark.h>

namespace
{
using Limits = pedal::StateTextLimits;

juce::MemoryBlock blobOf (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock typicalState()
{
    DrumProcessor drums;
    juce::Random random (20);

    for (auto* parameter : drums.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    drums.loadPatternPreset (3);
    juce::MemoryBlock blob;
    drums.getStateInformation (blob);
    return blob;
}

void readTypicalState (benchmark::State& state)
{
    const auto blob = typicalState();
    const DrumProcessor drums;
    const auto pattern = juce::String::repeatedString ("0", 128);

    for (auto _ : state)
        benchmark::DoNotOptimize (pedal::readStateBlob (blob.getData(), (int) blob.getSize(), drums.apvts, { { "pattern", pattern }, { "patternIndex", 0 } }));

    state.SetLabel (juce::String ((int) blob.getSize()).toStdString() + " bytes");
}
BENCHMARK (readTypicalState)->Unit (benchmark::kMicrosecond);

void loadTypicalState (benchmark::State& state)
{
    const auto blob = typicalState();
    DrumProcessor drums;

    for (auto _ : state)
        drums.setStateInformation (blob.getData(), (int) blob.getSize());
}
BENCHMARK (loadTypicalState)->Unit (benchmark::kMicrosecond);

juce::StringArray parameterIds (juce::AudioProcessor& processor)
{
    juce::StringArray ids;

    for (auto* parameter : processor.getParameters())
        ids.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID);

    return ids;
}

// The most elements, each with the most attributes, every name new to JUCE's
// string pool (which keeps its names in one sorted array): the root with its
// two own attributes, a child for each parameter with "id" and "value", and
// further children.
juce::String manyNamesState (const juce::StringArray& ids, int run)
{
    const auto name = [run] (int element, int attribute) { return " r" + juce::String (run) + "e" + juce::String (element) + "a" + juce::String (attribute); };
    juce::String text ("<DRUMS pattern=\"0\" patternIndex=\"0\"");

    for (int a = 2; a < Limits::maxAttributesPerElement; ++a)
        text << name (0, a) << "=\"1\"";

    text << ">";

    for (int element = 1; element < Limits::maxElements; ++element)
    {
        auto parameter = element - 1 < ids.size();
        text << "<PARAM";

        if (parameter)
            text << " id=\"" << ids[element - 1] << "\" value=\"0.5\"";

        for (int a = parameter ? 2 : 0; a < Limits::maxAttributesPerElement; ++a)
            text << name (element, a) << "=\"1\"";

        text << "/>";
    }

    return text + "</DRUMS>";
}

// Values that JUCE's writer spells as references, filling the room the
// reader leaves when it counts what the processor writes.
juce::String longValuesState (const juce::StringArray&, int)
{
    constexpr int numValues = Limits::maxAttributesPerElement - 2;
    const auto value = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"),
                                                     (int) (Limits::maxTextBytes - 16384) / numValues / 16);
    juce::String text ("<DRUMS");

    for (int a = 0; a < numValues; ++a)
        text << " a" << a << "=\"" << value << "\"";

    return text + "/>";
}

// The longest text: a saved state and a comment filling the rest, which the
// parser reads through.
juce::String longestTextState (const juce::StringArray&, int)
{
    const auto saved = typicalState();
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    const auto filler = (int) Limits::maxTextBytes - (int) text.getNumBytesAsUTF8() - 7;
    return text + "<!--" + juce::String::repeatedString (" ", filler) + "-->";
}

void loadAndSaveLargest (benchmark::State& state, juce::String (*makeText) (const juce::StringArray&, int))
{
    DrumProcessor drums;
    const auto ids = parameterIds (drums);
    juce::MemoryBlock fresh, saved;
    drums.getStateInformation (fresh);
    int run = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto blob = blobOf (makeText (ids, run++));
        juce::StringPool::getGlobalPool().garbageCollect();
        state.ResumeTiming();

        drums.setStateInformation (blob.getData(), (int) blob.getSize());
        drums.getStateInformation (saved);
    }

    if (saved == fresh)
        state.SkipWithError ("the state was refused");

    state.SetLabel (juce::String ((int) saved.getSize()).toStdString() + " bytes saved");
}
BENCHMARK_CAPTURE (loadAndSaveLargest, manyNames, manyNamesState)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (loadAndSaveLargest, longValues, longValuesState)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (loadAndSaveLargest, longestText, longestTextState)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
