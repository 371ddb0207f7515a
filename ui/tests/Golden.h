#pragma once

// Golden images of whole panels: a panel painted in a fixed state is compared
// with a reference picture kept beside its tests (<folder>/tests/golden/).
// The picture must not depend on the machine: GoldenFonts puts DejaVu Sans,
// read from its files, in place of the default sans-serif typeface while the
// panel is built and painted.
//
// After an intended change to a panel, tools/update-golden paints the
// references anew: it runs these checks with VELLMARK_UPDATE_GOLDEN=1, which
// makes each write its picture as the reference instead of comparing.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vellui::test
{

// While one exists, every font on the default sans-serif name is drawn with
// DejaVu Sans (bold fonts with DejaVu Sans Bold), whatever other fonts the
// machine has. Create it before the editor whose panel is compared.
class GoldenFonts
{
public:
    GoldenFonts();
    ~GoldenFonts();

    // Fails, naming the missing file, when a face could not be read.
    ::testing::AssertionResult ready() const;

private:
    class Faces;
    std::unique_ptr<Faces> faces;
    juce::String missing;
};

// How far a picture may stray from its reference: a pixel differs when one
// of its colour channels is more than `levels` away; at most `pixels` pixels
// may differ.
struct GoldenTolerance
{
    int levels = 3;
    int pixels = 8;
};

// Compares the opaque picture `image` with <references>/<name>.png. On a
// mismatch it writes <name>-actual.png and <name>-diff.png (differing pixels
// red over a dimmed reference) beside the test executable and says where.
::testing::AssertionResult matchesGolden (const juce::Image& image, const juce::File& references,
                                          const juce::String& name, GoldenTolerance tolerance = {});

// Compares `image` with `expected`, another picture of the same panel, as
// matchesGolden compares a panel with its reference. `image` may be a
// window's picture after a change and its partial repaints, and `expected`
// the window painted whole in the new state: given `before`, the window's
// picture before the change, every pixel that kept its old value where
// `expected` has moved it (tests/support/StalePixels.h) fails as well, with
// no allowance. On a mismatch it writes <name>-actual.png,
// <name>-expected.png and <name>-diff.png (stale pixels yellow) beside the
// test executable.
::testing::AssertionResult matchesPicture (const juce::Image& image, const juce::Image& expected,
                                           const juce::String& name, GoldenTolerance tolerance = {},
                                           const juce::Image& before = {});

#ifdef VELLMARK_GOLDEN_DIR
// The calling program's references, as its CMakeLists.txt names them.
inline juce::File goldenFolder()
{
    return juce::File (VELLMARK_GOLDEN_DIR);
}
#endif

} // namespace vellui::test
