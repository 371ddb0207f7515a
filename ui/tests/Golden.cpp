/*
 * Golden-picture checks for whole panels. GoldenFonts installs a look-and-feel whose Faces hand
 * out DejaVu Sans read from disk for the default sans-serif name, and ready() proves JUCE really
 * resolves fonts to those faces. matchesGolden either overwrites the reference (update mode) or
 * loads it and passes both pictures to compare. matchesPicture compares two in-memory pictures,
 * optionally with a before picture for stale-pixel checks. compare walks each pixel once, counts
 * differing and stale pixels with their bounding boxes, and writes the actual and diff PNGs beside
 * the executable only on failure.
 */
#include "ui/tests/Golden.h"

#include "tests/support/StalePixels.h"
#include "ui/tests/Render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace vellui::test
{

using vellmark::test::channelDifference;

// The look-and-feel JUCE asks for the typeface of every font: it hands out
// the two faces read from their files for the default sans-serif name.
class GoldenFonts::Faces : public juce::LookAndFeel_V4
{
public:
    // Serves the DejaVu faces only when both were read, so a regular face is never paired with a
    // system bold face; otherwise JUCE's own choice is used.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() && regular != nullptr && bold != nullptr)
            return font.isBold() ? bold : regular;

        return juce::LookAndFeel_V4::getTypefaceForFont (font);
    }

    // Filled by the GoldenFonts constructor; null when its file could not be read.
    juce::Typeface::Ptr regular, bold;
};

namespace
{
// A fixed system path: on a machine without these files both reads fail, and ready() reports the
// paths.
const char* const fontFolder = "/usr/share/fonts/truetype/dejavu";

// An unreadable or empty file appends its full path and a space to `missing`, so ready() can name
// both files when both fail, and yields null.
juce::Typeface::Ptr readFace (const char* fileName, juce::String& missing)
{
    const auto file = juce::File (fontFolder).getChildFile (fileName);
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.isEmpty())
    {
        missing << file.getFullPathName() << " ";
        return nullptr;
    }

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// True for any value except unset, empty or "0": "1" and "yes" update, "0" compares.
bool updating()
{
    const char* update = std::getenv ("VELLMARK_UPDATE_GOLDEN");
    return update != nullptr && *update != 0 && std::strcmp (update, "0") != 0;
}
} // namespace

// Both faces are read before the look-and-feel is installed. Clearing the typeface cache drops
// typefaces resolved earlier, so every later font goes through Faces::getTypefaceForFont.
GoldenFonts::GoldenFonts() : faces (std::make_unique<Faces>())
{
    faces->regular = readFace ("DejaVuSans.ttf", missing);
    faces->bold = readFace ("DejaVuSans-Bold.ttf", missing);

    juce::LookAndFeel::setDefaultLookAndFeel (faces.get());
    juce::Typeface::clearTypefaceCache();
}

// The body runs before the `faces` member is destroyed, so the default look-and-feel stops
// pointing at it first. The cache is cleared so fonts made afterwards are resolved anew.
GoldenFonts::~GoldenFonts()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

::testing::AssertionResult GoldenFonts::ready() const
{
    // Checked first: with a null face, getTypefaceForFont falls back, and the pointer test below
    // would fail with a less telling message.
    if (missing.isNotEmpty())
        return ::testing::AssertionFailure() << "DejaVu Sans could not be read (tools/setup installs fonts-dejavu-core): "
                                             << missing;

    // JUCE must take the typefaces from here and from nowhere else.
    const juce::Font regular (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    const juce::Font bold (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::bold);

    // Compares pointers, not names, so a system face that happens to carry the same name still
    // fails.
    if (regular.getTypefacePtr() != faces->regular || bold.getTypefacePtr() != faces->bold)
        return ::testing::AssertionFailure() << "the default sans-serif typeface is not the DejaVu Sans read from "
                                             << fontFolder;

    return ::testing::AssertionSuccess();
}

namespace
{
// The picture as painted, and where a mismatch is written: beside the test
// executable.
juce::File outputFile (const juce::String& name, const char* suffix)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile (name + suffix);
}

// Compares `actual` with `expected` within `tolerance`, and when `before`
// is valid, fails on any pixel left stale since that picture (see
// StalePixels.h); on a mismatch writes <name>-actual.png and <name>-diff.png
// and says where, ending with `hint`.
::testing::AssertionResult compare (const juce::Image& actual, const juce::Image& expected, const juce::String& name,
                                    const juce::String& expectedName, GoldenTolerance tolerance, const char* hint,
                                    const juce::Image& before = {})
{
    // Outputs of an earlier run are deleted first, so files left beside the executable always
    // belong to this run, and a pass leaves none.
    const auto actualFile = outputFile (name, "-actual.png");
    const auto diffFile = outputFile (name, "-diff.png");
    actualFile.deleteFile();
    diffFile.deleteFile();

    // Pictures of different sizes cannot be compared pixel by pixel, so only the actual picture is
    // written and no diff.
    if (expected.getBounds() != actual.getBounds())
    {
        writePng (actual, actualFile);
        return ::testing::AssertionFailure() << name << " is " << actual.getWidth() << " x " << actual.getHeight()
                                             << ", " << expectedName << " " << expected.getWidth() << " x " << expected.getHeight()
                                             << "; the panel as painted is " << actualFile.getFullPathName() << hint;
    }

    const bool againstBefore = before.isValid();

    // A before picture of the wrong size fails at once and writes no files.
    if (againstBefore && before.getBounds() != actual.getBounds())
        return ::testing::AssertionFailure() << name << ": the picture before the change is " << before.getWidth()
                                             << " x " << before.getHeight() << ", the picture after it "
                                             << actual.getWidth() << " x " << actual.getHeight();

    // One BitmapData per picture: Image::getPixelAt makes one for every
    // pixel, seconds on a window at display scale 2.
    const juce::Image::BitmapData got (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData want (expected, juce::Image::BitmapData::readOnly);
    juce::Image diff (juce::Image::RGB, actual.getWidth(), actual.getHeight(), false);
    const juce::Image::BitmapData marks (diff, juce::Image::BitmapData::writeOnly);
    // `left` is read row-major at y * width + x, and only when a before picture was given.
    const auto left = vellmark::test::stalePixels (before, actual, expected);
    int differing = 0, stale = 0;
    int worst = 0;
    juce::Rectangle<int> area, staleArea;

    for (int y = 0; y < actual.getHeight(); ++y)
    {
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto shown = got.getPixelColour (x, y);
            const auto reference = want.getPixelColour (x, y);
            const int d = channelDifference (shown, reference);
            const bool kept = againstBefore && left[(size_t) (y * actual.getWidth() + x)];
            const juce::Rectangle<int> pixel (x, y, 1, 1);
            worst = std::max (worst, d);

            // With the default levels of 3, a pixel whose largest channel gap is 4 counts and one
            // of 3 does not.
            if (d > tolerance.levels)
            {
                // The first differing pixel starts the box, so it covers only differing pixels and
                // never the default rectangle at the origin.
                area = differing == 0 ? pixel : area.getUnion (pixel);
                ++differing;
            }

            if (kept)
            {
                staleArea = stale == 0 ? pixel : staleArea.getUnion (pixel);
                ++stale;
            }

            // A dimmed copy of the reference: brightness 1.0 gives grey 85 out of 255, leaving
            // room for the marks to stand out.
            const auto grey = (juce::uint8) (reference.getBrightness() * 85.0f);
            // Stale pixels win over differing ones. A differing pixel is red at no less than 128,
            // so small gaps stay visible: d = 20 gives 128, d = 200 gives 200.
            marks.setPixelColour (x, y, kept                    ? juce::Colours::yellow
                                        : d > tolerance.levels ? juce::Colour ((juce::uint8) std::max (128, d), 0, 0)
                                                               : juce::Colour (grey, grey, grey));
        }
    }

    // Both conditions must hold: with the default allowance 8 differing pixels pass and 9 fail,
    // and a single stale pixel fails whatever the count.
    if (differing <= tolerance.pixels && stale == 0)
        return ::testing::AssertionSuccess();

    writePng (actual, actualFile);
    writePng (diff, diffFile);
    auto failure = ::testing::AssertionFailure() << name << ": ";

    if (stale > 0)
        failure << stale << " pixels kept their value from before the change where " << expectedName
                << " is far from it (none may; yellow in the diff), within x " << staleArea.getX() << ", y " << staleArea.getY() << ", " << staleArea.getWidth()
                << " x " << staleArea.getHeight() << "; ";

    // The differing count is reported even when only stale pixels caused the failure, where it may
    // be within the allowance.
    return failure << differing << " pixels differ from " << expectedName << " by more than " << tolerance.levels
                   << " levels (" << tolerance.pixels << " may), by up to " << worst << ", within x " << area.getX()
                   << ", y " << area.getY() << ", " << area.getWidth() << " x " << area.getHeight() << "; wrote "
                   << actualFile.getFullPathName() << " and " << diffFile.getFullPathName() << hint;
}
} // namespace

::testing::AssertionResult matchesGolden (const juce::Image& image, const juce::File& references,
                                          const juce::String& name, GoldenTolerance tolerance)
{
    // Converted to RGB, so the reference written in update mode and the picture compared are both
    // opaque.
    const auto actual = image.convertedToFormat (juce::Image::RGB);
    const auto reference = references.getChildFile (name + ".png");

    // In update mode nothing is compared: the reference is overwritten and the check passes.
    if (updating())
    {
        if (! references.createDirectory() || ! writePng (actual, reference))
            return ::testing::AssertionFailure() << "could not write " << reference.getFullPathName();

        std::cout << "[ golden   ] wrote " << reference.getFullPathName() << std::endl;
        return ::testing::AssertionSuccess();
    }

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    const auto regenerate = "; after an intended change run tools/update-golden and look at the new reference";

    // With no readable reference the painted picture is still written for inspection, and any
    // earlier diff is removed so it is not mistaken for this run's.
    if (! expected.isValid())
    {
        const auto actualFile = outputFile (name, "-actual.png");
        outputFile (name, "-diff.png").deleteFile();
        writePng (actual, actualFile);
        return ::testing::AssertionFailure() << "no reference picture " << reference.getFullPathName()
                                             << "; the panel as painted is " << actualFile.getFullPathName() << regenerate;
    }

    return compare (actual, expected, name, "its reference " + reference.getFullPathName(), tolerance, regenerate);
}

::testing::AssertionResult matchesPicture (const juce::Image& image, const juce::Image& expected,
                                           const juce::String& name, GoldenTolerance tolerance,
                                           const juce::Image& before)
{
    const auto expectedFile = outputFile (name, "-expected.png");
    expectedFile.deleteFile();
    // Both pictures are brought to RGB for the pixel walk. `before` is converted only when valid:
    // an invalid image must stay invalid so that compare skips the stale check.
    auto result = compare (image.convertedToFormat (juce::Image::RGB), expected.convertedToFormat (juce::Image::RGB),
                           name, "the picture it should match", tolerance,
                           "; the picture it should match is beside them, -expected.png",
                           before.isValid() ? before.convertedToFormat (juce::Image::RGB) : juce::Image());

    // The expected picture joins the actual and diff files only on failure. It was deleted above,
    // so a pass leaves none behind.
    if (! result)
        writePng (expected.convertedToFormat (juce::Image::RGB), expectedFile);

    return result;
}

} // namespace vellui::test
