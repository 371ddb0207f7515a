#include "pulse/Harmony.h"
#include "pulse/PulseEditor.h"
#include "pulse/Seed.h"
#include "tests/support/StateBlobs.h"
#include "ui/Colours.h"
#include "ui/Font.h"
#include "ui/tests/Golden.h"
#include "ui/tests/Render.h"
#include "ui/tests/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

namespace
{
using vellui::test::identical;
using vellui::test::keepForViewing;
using vellui::test::render;

template <typename Type>
Type* find (juce::Component& parent, std::function<bool (Type&)> matches = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* c = dynamic_cast<Type*> (child); c != nullptr && (! matches || matches (*c)))
            return c;

        if (auto* inside = find<Type> (*child, matches))
            return inside;
    }

    return nullptr;
}

juce::TextButton& button (juce::Component& editor, const juce::String& text)
{
    auto* b = find<juce::TextButton> (editor, [&] (juce::TextButton& t) { return t.getButtonText() == text; });
    EXPECT_NE (b, nullptr) << text;
    return *b;
}

int seedOf (PulseProcessor& p) { return p.genParams().seed; }

// The chord row of the default progression "i VI III VII" with each chord
// bracketed in turn, and with none.
const juce::String chordRows[] { "CHORDS  [i]  VI  III  VII", "CHORDS  i  [VI]  III  VII", "CHORDS  i  VI  [III]  VII",
                                 "CHORDS  i  VI  III  [VII]", "CHORDS  i  VI  III  VII" };

// Which of `chordRows` a display picture shows at the right of its text row
// (14, 168, 980, 16), matched pixel for pixel; empty for none of them.
juce::String chordRowShown (const juce::Image& picture)
{
    const juce::Rectangle<int> right (600, 168, 394, 16);

    for (const auto& row : chordRows)
    {
        const auto expected = render (picture.getWidth(), picture.getHeight(), [&] (juce::Graphics& g)
        {
            g.fillAll (juce::Colour (0xff0b0a09));
            g.setFont (vellui::font (10.0f, true, 0.12f));
            g.setColour (vellui::colours::amber);
            g.drawText (row, juce::Rectangle<float> (14.0f, 168.0f, 980.0f, 16.0f), juce::Justification::centredRight, true);
        });

        if (identical (picture.getClippedImage (right), expected.getClippedImage (right)))
            return row;
    }

    return {};
}

// A processor with its editor open, exporting into a scratch folder.
struct Rig
{
    Rig()
    {
        base = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pulse-editor-test", "");
        base.createDirectory();
        processor.setClipBaseFolder (base);
        editor = std::make_unique<PulseEditor> (processor);
    }

    ~Rig()
    {
        editor.reset();
        base.deleteRecursively();
    }

    juce::Component& panel() { return *find<PulseEditor::Panel> (*editor); }
    PulseEditor::DragMidi& tile() { return *find<PulseEditor::DragMidi> (*editor); }
    PulseEditor::Display& display() { return *find<PulseEditor::Display> (*editor); }
    juce::ComboBox& barsBox() { return *find<juce::ComboBox> (*editor); }

    juce::File base;
    PulseProcessor processor;
    std::unique_ptr<PulseEditor> editor;
};

juce::MouseEvent dragEvent (juce::Component& c, float distance)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> start (20.0f, 15.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), start.translated (distance, 0.0f),
                             juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             start, now, 1, distance > 0.0f);
}

TEST (PulseEditor, SeedStepsRoundAndStaysInRange)
{
    struct Case
    {
        int seed, previous, next;
    };

    for (auto c : { Case { 1, 9999, 2 }, Case { 2, 1, 3 }, Case { 9998, 9997, 9999 }, Case { 9999, 9998, 1 },
                    Case { 0, 9999, 2 }, Case { -5, 9999, 2 }, Case { INT_MIN, 9999, 2 },
                    Case { 10000, 9998, 1 }, Case { INT_MAX, 9998, 1 } })
    {
        EXPECT_EQ (pulse::previousSeed (c.seed), c.previous) << c.seed;
        EXPECT_EQ (pulse::nextSeed (c.seed), c.next) << c.seed;
    }

    struct Value
    {
        float value;
        int seed;
    };

    for (auto v : { Value { 1.0f, 1 }, Value { 537.9f, 537 }, Value { 9999.0f, 9999 }, Value { 0.0f, 1 },
                    Value { -1.0e30f, 1 }, Value { 1.0e30f, 9999 }, Value { INFINITY, 9999 },
                    Value { -INFINITY, 1 }, Value { NAN, 1 } })
        EXPECT_EQ (pulse::seedFrom (v.value), v.seed) << v.value;
}

TEST (PulseEditor, SeedButtons)
{
    Rig rig;
    auto& prev = button (*rig.editor, "<");
    auto& next = button (*rig.editor, ">");

    EXPECT_EQ (seedOf (rig.processor), 1);
    prev.onClick();
    EXPECT_EQ (seedOf (rig.processor), 9999);
    next.onClick();
    EXPECT_EQ (seedOf (rig.processor), 1);

    // Clicks between repaints add up.
    for (int i = 0; i < 3; ++i)
        next.onClick();
    EXPECT_EQ (seedOf (rig.processor), 4);

    // A state holding a seed far outside the range still steps round.
    vellmark::test::load (rig.processor, vellmark::test::blobOf (R"(<PULSE><PARAM id="seed" value="1e30"/></PULSE>)"));
    next.onClick();
    EXPECT_EQ (seedOf (rig.processor), 1);
    vellmark::test::load (rig.processor, vellmark::test::blobOf (R"(<PULSE><PARAM id="seed" value="-1e30"/></PULSE>)"));
    prev.onClick();
    EXPECT_EQ (seedOf (rig.processor), 9999);

    auto& roll = button (*rig.editor, "NEW MELODY");
    EXPECT_TRUE (roll.getTooltip().isNotEmpty());

    for (int i = 0; i < 300; ++i)
    {
        roll.onClick();
        ASSERT_GE (seedOf (rig.processor), 1);
        ASSERT_LE (seedOf (rig.processor), 9999);
    }
}

TEST (PulseEditor, BarsBoxSetsTheClipLength)
{
    Rig rig;
    auto& box = rig.barsBox();
    EXPECT_EQ (box.getNumItems(), 4);
    EXPECT_EQ (box.getText(), "4 bars");
    EXPECT_EQ ((int) rig.tile().getProperties()["bars"], 4);

    const std::pair<int, int> items[] = { { 1, 1 }, { 2, 2 }, { 3, 4 }, { 4, 8 } };

    for (auto [id, bars] : items)
    {
        box.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ ((int) rig.tile().getProperties()["bars"], bars) << box.getText();
    }

    // A new window starts at four bars again.
    rig.editor = std::make_unique<PulseEditor> (rig.processor);
    EXPECT_EQ ((int) rig.tile().getProperties()["bars"], 4);
    EXPECT_EQ (rig.barsBox().getSelectedId(), 3);
}

// The kit's scaling at this panel's design size (its own tests hold the
// rest).
TEST (PulseEditor, ScalesItsPanelToTheWindow)
{
    Rig rig;
    auto& editor = *rig.editor;
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1100, 548));

    editor.setBoundsConstrained ({ 0, 0, 5000, 5000 });
    EXPECT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (0, 0, 2200, 1096));
    EXPECT_EQ (rig.panel().getBounds(), juce::Rectangle<int> (0, 0, 1100, 548));
    EXPECT_EQ (rig.panel().getTransform(), juce::AffineTransform::scale (2.0f));
}

TEST (PulseEditor, LaysOutTwentyKnobsAndTheControls)
{
    Rig rig;
    struct Row
    {
        const char* label;
        vellui::Knob::Scale scale;
        int x, y;
    };

    using S = vellui::Knob::Scale;
    const Row rows[] = {
        { "Key", S::stepped, 48, 300 }, { "Scale", S::stepped, 148, 300 }, { "Octave", S::minMax, 248, 300 },
        { "Range", S::stepped, 348, 300 }, { "Chords", S::stepped, 448, 300 }, { "Steps", S::minMax, 548, 300 },
        { "Rate", S::stepped, 648, 300 }, { "Gate", S::zeroToTen, 748, 300 }, { "Swing", S::zeroToTen, 848, 300 },
        { "Velocity", S::minMax, 948, 300 }, { "Density", S::zeroToTen, 48, 434 },
        { "Contour", S::zeroToTen, 148, 434 }, { "Repetition", S::zeroToTen, 248, 434 },
        { "Oct Jumps", S::zeroToTen, 348, 434 }, { "Ties", S::zeroToTen, 448, 434 },
        { "Slide", S::zeroToTen, 548, 434 }, { "Accent", S::zeroToTen, 648, 434 },
        { "Mutate", S::zeroToTen, 748, 434 }, { "Seed", S::minMax, 848, 434 }, { "MIDI In", S::stepped, 948, 434 },
    };

    std::vector<vellui::Knob*> knobs;
    for (auto* child : rig.panel().getChildren())
        if (auto* k = dynamic_cast<vellui::Knob*> (child))
            knobs.push_back (k);

    ASSERT_EQ (knobs.size(), 20u);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        EXPECT_EQ (knobs[i]->getLabel(), rows[i].label);
        EXPECT_EQ (knobs[i]->getScale(), rows[i].scale) << rows[i].label;
        EXPECT_EQ (knobs[i]->getBounds(), juce::Rectangle<int> (rows[i].x, rows[i].y, 96, 104)) << rows[i].label;
    }

    // The key knob names only the natural notes; every knob moves its parameter.
    EXPECT_EQ (knobs[0]->getChoices(), (juce::StringArray { "C", "", "D", "", "E", "F", "", "G", "", "A", "", "B" }));
    EXPECT_EQ (knobs[0]->getSteps(), 12);
    EXPECT_EQ (knobs[18]->slider.getMaximum(), 9999.0);

    EXPECT_EQ (button (*rig.editor, "<").getBounds(), juce::Rectangle<int> (612, 18, 30, 26));
    EXPECT_EQ (button (*rig.editor, "NEW MELODY").getBounds(), juce::Rectangle<int> (646, 18, 120, 26));
    EXPECT_EQ (button (*rig.editor, ">").getBounds(), juce::Rectangle<int> (770, 18, 30, 26));
    EXPECT_EQ (rig.barsBox().getBounds(), juce::Rectangle<int> (816, 19, 80, 24));
    EXPECT_EQ (rig.tile().getBounds(), juce::Rectangle<int> (904, 16, 150, 30));
    EXPECT_EQ (rig.display().getBounds(), juce::Rectangle<int> (46, 76, 1008, 190));
}

TEST (PulseEditor, PaintsTheSamePixelsEveryTime)
{
    Rig rig;
    auto& panel = rig.panel();
    const auto first = render (panel);
    EXPECT_TRUE (identical (first, render (panel)));
    EXPECT_EQ (vellui::test::opaqueBounds (first, 254), first.getBounds());

    const auto whole = render (*rig.editor);
    keepForViewing (whole, "pulse_editor");
    EXPECT_TRUE (identical (whole, render (*rig.editor)));

    // The body alone: the panel with no controls on it.
    PulseEditor::Panel bare;
    bare.setSize (1100, 548);
    keepForViewing (render (bare), "pulse_panel");

    // Twice the size: what a maximised window shows.
    rig.editor->setSize (2200, 1096);
    keepForViewing (render (*rig.editor), "pulse_editor_x2");
}

// Where the display's blocks are: step 0 of seed 1 (E4) under the first chord
// sits in the row 12 above the lowest, 53.
TEST (PulseEditor, DisplayDrawsTheMelodyWhereItsRowsAre)
{
    Rig rig;
    auto& display = rig.display();
    const auto image = render (display);
    keepForViewing (image, "pulse_display", 2);

    const float rowH = 148.0f / 14.0f;
    const auto blockCentre = [&] (int step, int note)
    {
        const float y = 160.0f - (float) (note - 53 + 1) * rowH + rowH / 2.0f;
        return image.getPixelAt (42 + step * 59 + 8, (int) y);
    };

    const auto amberish = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 80 && c.getBlue() < 90; };
    EXPECT_TRUE (amberish (blockCentre (0, 64)));
    EXPECT_TRUE (amberish (blockCentre (1, 55)));
    EXPECT_FALSE (amberish (blockCentre (3, 55))) << "a rest";
    EXPECT_FALSE (amberish (blockCentre (0, 55)));

    // Stopped: nothing to repaint until something changes.
    EXPECT_FALSE (display.hasChanged());
    rig.processor.setSeed (77);
    EXPECT_TRUE (display.hasChanged());
    render (display);
    EXPECT_FALSE (display.hasChanged());
}

// An expose of part of the display does not count as showing a new state:
// the next tick still repaints the display, so no part of it stays stale.
TEST (PulseEditor, OnlyAWholePaintOfTheDisplayCountsAsShown)
{
    using Expose = std::function<void (Rig&)>;
    const auto exposeOf = [] (juce::Rectangle<int> area) -> Expose
    {
        return [area] (Rig& rig)
        {
            auto& display = rig.display();
            render (display.getWidth(), display.getHeight(), [&] (juce::Graphics& g)
            {
                g.reduceClipRegion (area);
                display.paintEntireComponent (g, true);
            });
        };
    };

    struct Case
    {
        const char* name;
        Expose paint;
        bool repaintedAtTheTick;
    };

    const Case cases[] = {
        { "the whole display", exposeOf ({ 0, 0, 1008, 190 }), false },
        { "its left half", exposeOf ({ 0, 0, 504, 190 }), true },
        { "the caption row", exposeOf ({ 14, 168, 980, 16 }), true },
        { "all but its last column", exposeOf ({ 0, 0, 1007, 190 }), true },
        { "the whole window at 1.5 times", [] (Rig& rig)
          {
              rig.editor->setSize (1650, 822);
              render (*rig.editor);
          }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        auto& display = rig.display();
        render (display);
        rig.processor.setSeed (77);
        c.paint (rig);

        // Watched only around the ticks: a parent paints a cached image in
        // place of the component.
        const auto tickRepaints = [&]
        {
            auto* recorder = new vellui::test::RepaintRecorder();
            display.setCachedComponentImage (recorder);
            recorder->forget(); // installing it repaints
            rig.editor->timerCallback();
            const bool repainted = recorder->repainted();
            display.setCachedComponentImage (nullptr);
            return repainted;
        };

        EXPECT_EQ (tickRepaints(), c.repaintedAtTheTick);

        // A whole paint shows it; then the ticks are quiet.
        render (display);
        EXPECT_FALSE (tickRepaints());
    }
}

// The caption, the chord row and the notes' lengths keep up with the
// controls they show: after any one of them is turned, a display that has
// painted before shows something new, and what a display painting for the
// first time shows.
TEST (PulseEditor, DisplayFollowsTheControlsItShows)
{
    struct Case
    {
        const char* id;
        float value;
    };

    for (auto c : { Case { "key", 2.0f }, Case { "scale", 4.0f }, Case { "progression", 3.0f }, Case { "seed", 77.0f },
                    Case { "gate", 1.0f } })
    {
        SCOPED_TRACE (c.id);
        Rig rig;
        auto& display = rig.display();
        const auto before = render (display);

        auto* parameter = rig.processor.apvts.getParameter (c.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.value));

        PulseEditor::Display fresh (rig.processor);
        fresh.setSize (display.getWidth(), display.getHeight());
        const auto after = render (display);
        EXPECT_FALSE (identical (before, after));
        EXPECT_TRUE (identical (after, render (fresh)));
    }
}

TEST (PulseEditor, DisplayPaintsWhateverIsPublished)
{
    Rig rig;
    auto& display = rig.display();

    struct Case
    {
        int step, chord;
        bool playing;
        int length;
    };

    for (auto c : { Case { 3, 2, true, 16 }, Case { 40, 9, true, 16 }, Case { -7, -3, true, 16 },
                    Case { INT_MAX, INT_MIN, true, 0 }, Case { 31, 1, true, 999 }, Case { 0, 0, false, -5 } })
    {
        rig.processor.uiStep = c.step;
        rig.processor.uiChord = c.chord;
        rig.processor.uiPlaying = c.playing;
        rig.processor.uiPattern.length = c.length;
        const auto image = render (display);
        EXPECT_TRUE (image.isValid());
    }

    // Playing step 3 of the default melody, third bar: its column is lit and the chord bracketed.
    rig.processor.uiPattern = pulse::generate ({});
    rig.processor.uiStep = 2;
    rig.processor.uiChord = 2;
    rig.processor.uiPlaying = true;
    const auto playing = render (display);
    keepForViewing (playing, "pulse_display_playing", 2);

    // The bracket stands on the chord published, and on none while stopped.
    for (int chord = 0; chord < 4; ++chord)
    {
        rig.processor.uiChord = chord;
        EXPECT_EQ (chordRowShown (render (display)), chordRows[chord]) << "chord " << chord;
    }
    rig.processor.uiPlaying = false;
    EXPECT_EQ (chordRowShown (render (display)), chordRows[4]);
    rig.processor.uiPlaying = true;
    rig.processor.uiChord = 2;

    rig.processor.uiPlaying = false;
    rig.processor.uiStep = -1;
    const auto stopped = render (display);
    const juce::Point<int> litColumn (42 + 2 * 59 + 30, 150);
    EXPECT_GT (playing.getPixelAt (litColumn.x, litColumn.y).getBrightness(),
               stopped.getPixelAt (litColumn.x, litColumn.y).getBrightness());

    // The column is lit where the step has no block too: the top row never holds one.
    rig.processor.uiPlaying = true;
    rig.processor.uiChord = 2;
    const auto noStep = render (display);
    EXPECT_GT (playing.getPixelAt (litColumn.x, 16).getBrightness(), noStep.getPixelAt (litColumn.x, 16).getBrightness());
}

// The blocks of the last step end inside the grid (x 42 … 994), and nothing
// is drawn between the grid and the screen's right edge, whatever the
// number of steps.
TEST (PulseEditor, DisplayDrawsNothingRightOfTheGrid)
{
    Rig rig;
    auto& display = rig.display();
    const juce::Colour screen (0xff0b0a09);

    for (int steps : { 4, 16, 31, 32 })
    {
        SCOPED_TRACE (testing::Message() << steps << " steps");
        pulse::Pattern pattern;
        pattern.length = steps;

        for (int i = 0; i < steps; ++i)
        {
            auto& step = pattern.steps[(size_t) i];
            step.on = true;
            step.degree = i % 5;
            step.velocity = 1.0f;
        }

        rig.processor.uiPattern = pattern;
        const auto image = render (display);
        const auto lastColumn = (int) (42.0f + 952.0f / (float) steps * (float) (steps - 1));
        int lastBlock = 0;

        for (int y = 12; y < 160; ++y)
        {
            for (int x = lastColumn; x < 994; ++x)
                lastBlock += image.getPixelAt (x, y).getRed() > 150 ? 1 : 0;

            for (int x = 994; x < 1006; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getARGB(), screen.getARGB()) << x << ", " << y;
        }

        EXPECT_GT (lastBlock, 0) << "the last step's block";
    }
}

// A display's first paint already shows the chord row of whichever
// progression is set, as every later paint does.
TEST (PulseEditor, DisplayShowsTheChordRowFromItsFirstPaint)
{
    Rig rig;
    auto* progression = rig.processor.apvts.getParameter ("progression");

    for (int p = 0; p < (int) pulse::progressions().size(); ++p)
    {
        SCOPED_TRACE (testing::Message() << "progression " << p);
        progression->setValueNotifyingHost (progression->convertTo0to1 ((float) p));
        PulseEditor::Display fresh (rig.processor);
        fresh.setSize (1008, 190);

        const auto first = render (fresh);
        EXPECT_TRUE (identical (first, render (fresh)));

        // The chord row sits right-aligned in the text row (14, 168, 980, 16).
        int lit = 0;
        for (int y = 168; y < 184; ++y)
            for (int x = 800; x < 994; ++x)
                lit += first.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
        EXPECT_GT (lit, 50);
    }
}

// A lone sliding step of length 1 on 16 steps: its block, 1.2 steps wide,
// sits in the middle of five rows, and the slide tick sticks out 6 pixels
// past its right end.
TEST (PulseEditor, DisplayMarksASlideWithATickPastTheBlock)
{
    Rig rig;
    auto& display = rig.display();
    rig.processor.uiPattern = {};
    rig.processor.uiPattern.length = 16;
    rig.processor.uiPattern.steps[0].on = true;

    const float stepW = 952.0f / 16.0f, rowH = 148.0f / 5.0f;
    const float blockEnd = 42.0f + 1.5f + 1.2f * stepW;
    const juce::Point<int> pastTheEnd ((int) blockEnd + 2, (int) (160.0f - 2.5f * rowH));

    const auto brightnessPastTheEnd = [&] (bool slide)
    {
        rig.processor.uiPattern.steps[0].slide = slide;
        return render (display).getPixelAt (pastTheEnd.x, pastTheEnd.y).getBrightness();
    };

    EXPECT_GT (brightnessPastTheEnd (true), brightnessPastTheEnd (false) + 0.2f);
}

TEST (PulseEditor, DraggingTheTileExportsTheClipOnce)
{
    Rig rig;
    auto& tile = rig.tile();

    juce::StringArray offered;
    std::function<void()> finished;
    int drags = 0;
    tile.startExternalDrag = [&] (const juce::StringArray& files, std::function<void()> done)
    {
        ++drags;
        offered = files;
        finished = std::move (done);
        return true;
    };

    tile.getProperties().set ("bars", 2);
    tile.mouseDrag (dragEvent (tile, 5.0f));
    EXPECT_EQ (drags, 0) << "shorter than 6 pixels";
    EXPECT_FALSE (tile.isDragging());

    tile.mouseDrag (dragEvent (tile, 6.0f));
    ASSERT_EQ (drags, 1);
    EXPECT_TRUE (tile.isDragging());

    const auto clip = rig.base.getChildFile ("VellmarkPulse").getChildFile ("user-" + juce::String ((juce::uint64) ::geteuid()))
                          .getChildFile ("Pulse A Minor seed1.mid");
    EXPECT_EQ (offered, juce::StringArray { PulseEditor::DragMidi::dragNameFor (clip) });
    EXPECT_TRUE (offered[0].startsWith ("file://") && offered[0].endsWith ("/Pulse%20A%20Minor%20seed1.mid"));
    ASSERT_TRUE (clip.existsAsFile());

    juce::FileInputStream in (clip);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    EXPECT_EQ (file.getTrack (1)->getEndTime(), 2 * 3840.0);

    for (float d : { 10.0f, 30.0f, 80.0f })
        tile.mouseDrag (dragEvent (tile, d));
    EXPECT_EQ (drags, 1) << "one export per drag";

    finished();
    EXPECT_FALSE (tile.isDragging());

    // The next press drags again.
    tile.mouseDrag (dragEvent (tile, 12.0f));
    EXPECT_EQ (drags, 2);
    tile.mouseUp (dragEvent (tile, 12.0f));
    EXPECT_FALSE (tile.isDragging());

    // The drop may end after the window has closed.
    rig.editor.reset();
    finished();
}

TEST (PulseEditor, ClipThatCannotBeWrittenIsNotOffered)
{
    Rig rig;
    auto& tile = rig.tile();
    int drags = 0;
    tile.startExternalDrag = [&] (const juce::StringArray&, std::function<void()>) { return ++drags > 0; };

    ASSERT_TRUE (rig.base.getChildFile ("VellmarkPulse").replaceWithText ("in the way"));
    tile.mouseDrag (dragEvent (tile, 20.0f));
    EXPECT_EQ (drags, 0);
    EXPECT_FALSE (tile.isDragging());

    // The same press does not try again; the next one does.
    tile.mouseDrag (dragEvent (tile, 40.0f));
    tile.mouseUp (dragEvent (tile, 40.0f));
    ASSERT_TRUE (rig.base.getChildFile ("VellmarkPulse").deleteFile());
    tile.mouseDrag (dragEvent (tile, 20.0f));
    EXPECT_EQ (drags, 1);
}

TEST (PulseEditor, DragTheDesktopRefusesIsTriedOncePerPress)
{
    Rig rig;
    auto& tile = rig.tile();
    int drags = 0;
    tile.startExternalDrag = [&] (const juce::StringArray&, std::function<void()>) { ++drags; return false; };

    tile.mouseDrag (dragEvent (tile, 20.0f));
    EXPECT_EQ (drags, 1);
    EXPECT_FALSE (tile.isDragging());

    // The rest of the press neither exports nor offers the clip again.
    for (float d : { 30.0f, 60.0f, 90.0f })
        tile.mouseDrag (dragEvent (tile, d));
    EXPECT_EQ (drags, 1);

    tile.mouseUp (dragEvent (tile, 90.0f));
    tile.mouseDrag (dragEvent (tile, 20.0f));
    EXPECT_EQ (drags, 2) << "the next press tries again";
}

TEST (PulseEditor, TileLooksDifferentWhileDragging)
{
    Rig rig;
    auto& tile = rig.tile();
    tile.startExternalDrag = [] (const juce::StringArray&, std::function<void()>) { return true; };

    const auto idle = render (tile);
    tile.mouseDrag (dragEvent (tile, 20.0f));
    const auto dragging = render (tile);
    keepForViewing (idle, "pulse_tile", 3);
    keepForViewing (dragging, "pulse_tile_dragging", 3);

    EXPECT_LT (idle.getPixelAt (4, 15).getBrightness(), 0.3f);
    EXPECT_GT (dragging.getPixelAt (4, 15).getRed(), 200);
}

TEST (PulseProcessor, CreatesItsOwnEditor)
{
    PulseProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    EXPECT_NE (dynamic_cast<PulseEditor*> (editor.get()), nullptr);
}

// The unit at its design size with the default melody, stopped, against the
// picture in pulse/tests/golden.
TEST (PulseEditorGolden, MatchesTheReference)
{
    vellui::test::GoldenFonts fonts;
    ASSERT_TRUE (fonts.ready());

    PulseProcessor processor;
    PulseEditor editor (processor);
    EXPECT_TRUE (vellui::test::matchesGolden (render (editor), vellui::test::goldenFolder(), "pulse"));
}

} // namespace
