#include "pulse/PulseEditor.h"

#include "pulse/FileUri.h"
#include "ui/Colours.h"
#include "ui/Font.h"

namespace
{
// How far the mouse must move before a press becomes a drag.
constexpr int dragThreshold = 6;
constexpr int defaultBars = 4;
} // namespace

PulseEditor::DragMidi::DragMidi (PulseProcessor& p) : processorRef (p)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    startExternalDrag = [this] (const juce::StringArray& files, std::function<void()> finished)
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, this, std::move (finished));
    };
}

juce::String PulseEditor::DragMidi::dragNameFor (const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    // X11 receivers expect a URI list, and JUCE prefixes a bare path with
    // "file://" without encoding it; a complete URI it passes on as it is.
    return pulse::fileUri (file);
#else
    return file.getFullPathName();
#endif
}

void PulseEditor::DragMidi::mouseDrag (const juce::MouseEvent& e)
{
    // One export per press.
    if (dragging || pressUsed || e.getDistanceFromDragStart() < dragThreshold)
        return;

    pressUsed = true;
    dragging = true;
    repaint();

    const int bars = getProperties().getWithDefault ("bars", defaultBars);
    const auto file = processorRef.exportMidi (bars);

    // The drop ends after the drag started, possibly when this tile is gone.
    auto finished = [tile = juce::Component::SafePointer<DragMidi> (this)]
    {
        if (auto* t = tile.getComponent())
        {
            t->dragging = false;
            t->pressUsed = false;
            t->repaint();
        }
    };

    // A clip that was not written completely is not offered.
    if (file == juce::File() || ! startExternalDrag ({ dragNameFor (file) }, std::move (finished)))
    {
        dragging = false;
        repaint();
    }
}

void PulseEditor::DragMidi::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    pressUsed = false;
    repaint();
}

void PulseEditor::DragMidi::paint (juce::Graphics& g)
{
    namespace colours = vellui::colours;

    const juce::Rectangle<float> r (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2),
                                    (float) juce::jmax (0, getHeight() - 2));

    g.setColour (dragging ? colours::amber : juce::Colour (0xff2a2725));
    g.fillRoundedRectangle (r, 3.0f);

    juce::Path outline, dashes;
    outline.addRoundedRectangle (r, 3.0f);
    const float pattern[] = { 4.0f, 3.0f };
    juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dashes, outline, pattern, 2);
    g.setColour (colours::amber.withAlpha ((juce::uint8) 0xb2));
    g.fillPath (dashes);

    g.setColour (dragging ? juce::Colours::black : colours::cream);
    g.setFont (vellui::font (11.5f, true, 0.08f));
    g.drawText (juce::String::fromUTF8 ("\xe2\x87\xa2 DRAG MIDI CLIP"), getLocalBounds(), juce::Justification::centred, true);
}
