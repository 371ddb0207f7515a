#pragma once

// Reads the XML text of a state into a value tree with expat, a streaming
// parser that checks UTF-8 and XML's rules as it goes and never recurses.

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace pedal
{

// What a state may hold. Our states are a few KB: a root with up to three
// attributes and one "PARAM" child per parameter (46 elements for the drum
// machine).
struct StateTextLimits
{
    static constexpr std::size_t maxTextBytes = 1 << 20;
    static constexpr int maxDepth = 8; // the root is at depth 1
    static constexpr int maxElements = 256;
    static constexpr int maxAttributesPerElement = 8;
};

// The tree of `text` (its first `numBytes` bytes, UTF-8) when it is one
// well-formed element whose tag is `rootType` without regard to case, with no
// document type and within the limits above; the tree has the type
// `rootType` and every attribute as a string property. Comments, processing
// instructions and text between elements are skipped. Otherwise an invalid
// tree.
juce::ValueTree readStateText (const char* text, std::size_t numBytes, const juce::Identifier& rootType);

} // namespace pedal
