// Every program's window stays on its screen: JUCE's own stand-alone window,
// as each program opens it, on a private X display (Xvfb, which the test
// starts itself), with the screen JUCE knows replaced by the screens of the
// table below, at display scales 1 and 2. The window is resized by the
// editor's grip, by its own edges and by the host, and opened on screens too
// small for the design.

#include "drive/DriveProcessor.h"
#include "drums/DrumProcessor.h"
#include "echo/EchoProcessor.h"
#include "pulse/PulseProcessor.h"
#include "ui/PanelScaling.h"

#include "tests/support/DisplayEnvironment.h"
#include "tests/support/MessageLoop.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// Set up before JUCE first looks for a display.
[[maybe_unused]] const bool privateDisplay = vellmark::test::usePrivateDisplay ("vellmark-window-on-screen-xvfb.log");

// JUCE's holder looks for a JACK server, and libjack reports every server it
// does not find on stderr: the test has none.
[[maybe_unused]] const bool quietJack = []
{
    using Report = void (*) (const char*);
    if (auto* jack = ::dlopen ("libjack.so.0", RTLD_LAZY))
        for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* set = reinterpret_cast<void (*) (Report)> (::dlsym (jack, name)))
                set ([] (const char*) {});
    return true;
}();

// The processor JUCE's holder makes next.
std::function<juce::AudioProcessor*()> nextProcessor;
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return nextProcessor();
}

namespace
{
using vellmark::test::runFor;

struct EditorCase
{
    const char* name;
    std::function<juce::AudioProcessor*()> make;
    juce::Point<int> design;
};

void PrintTo (const EditorCase& c, std::ostream* os)
{
    *os << c.name;
}

// The pedal editor stands for Drive, Spring and Sweep.
const EditorCase editors[] {
    { "PedalEditor", [] { return new DriveProcessor(); }, { 830, 500 } },
    { "EchoEditor", [] { return new EchoProcessor(); }, { 640, 500 } },
    { "PulseEditor", [] { return new PulseProcessor(); }, { 1100, 548 } },
    { "DrumEditor", [] { return new DrumProcessor(); }, { 1200, 600 } },
};

// A screen in device pixels at a display scale. Its work area leaves out a
// desktop bar along the top.
struct ScreenCase
{
    const char* name;
    int width, height;
    double scale;
    bool roomForTwice = false;
};

// The last has room for every window at twice its design.
const ScreenCase screens[] {
    { "1920x1080", 1920, 1080, 1.0 },
    { "1366x768", 1366, 768, 1.0 },
    { "2560x1440-at-2", 2560, 1440, 2.0 },
    { "1920x1200-at-2", 1920, 1200, 2.0 },
    { "2560x1440", 2560, 1440, 1.0, true },
};

constexpr int desktopBar = 24; // in window pixels

// Makes JUCE see the one screen of `screen` while it lives.
class ScreenOfTest
{
public:
    explicit ScreenOfTest (const ScreenCase& screen)
    {
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        saved = displays.displays;

        juce::Displays::Display display {};
        display.isMain = true;
        display.totalArea = { juce::roundToInt (screen.width / screen.scale), juce::roundToInt (screen.height / screen.scale) };
        display.userArea = display.totalArea.withTrimmedTop (desktopBar);
        display.topLeftPhysical = {};
        display.scale = screen.scale;
        display.dpi = 96.0 * screen.scale;
        displays.displays = { display };
        workArea = display.userArea;
    }

    ~ScreenOfTest()
    {
        const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays = saved;
    }

    juce::Rectangle<int> workArea;

private:
    juce::Array<juce::Displays::Display> saved;
};

// One program's window as the application opens it.
struct ProgramWindow
{
    ProgramWindow (const EditorCase& editorCase, juce::PropertySet& settings)
    {
        nextProcessor = editorCase.make;
        window = std::make_unique<juce::StandaloneFilterWindow> (
            "Vellmark window test", juce::Colours::darkgrey, &settings, false);
        keeper = std::make_unique<vellui::ScreenKeeper> (*window, vellui::ScreenKeeper::placedBy (&settings));
        window->addComponentListener (&watcher);
        window->setVisible (true);
        runFor (50);
        editor = window->getAudioProcessor()->getActiveEditor();

        for (auto* child : editor->getChildren())
            if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
                grip = corner;

        watcher.seen.clear();
    }

    ~ProgramWindow()
    {
        window->removeComponentListener (&watcher);
        keeper = nullptr;
        window = nullptr;
        runFor (20);
    }

    // The grip dragged by this far from where it is.
    void dragGrip (juce::Point<int> by)
    {
        const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
        const auto start = grip->getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&] (juce::Point<float> at)
        {
            return juce::MouseEvent (mouse, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, grip, grip, now, start, now, 1, true);
        };

        // Its handlers are JUCE's own, reached as any component's.
        juce::Component& corner = *grip;
        corner.mouseDown (event (start));
        corner.mouseDrag (event (start + by.toFloat() * 0.5f));
        corner.mouseDrag (event (start + by.toFloat()));
        corner.mouseUp (event (start + by.toFloat()));
    }

    juce::Rectangle<int> onScreen() const { return vellui::windowOnScreen (*window); }

    juce::Point<int> editorSize() const { return { editor->getWidth(), editor->getHeight() }; }

    // Every place and size the window takes, as it takes it. JUCE tells the
    // listener added last first, so the watcher hears of a size before the
    // keeper can undo it.
    struct Watcher final : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& window, bool, bool) override
        {
            seen.push_back (vellui::windowOnScreen (window));
        }

        std::vector<juce::Rectangle<int>> seen;
    };

    Watcher watcher;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<vellui::ScreenKeeper> keeper;
    juce::AudioProcessorEditor* editor = nullptr;
    juce::ResizableCornerComponent* grip = nullptr;
};

// What the window adds around the editor: JUCE's title bar and borders, and
// the notification bar where it shows.
juce::Point<int> around (const ProgramWindow& w)
{
    return { w.onScreen().getWidth() - w.editor->getWidth(), w.onScreen().getHeight() - w.editor->getHeight() };
}

// The editor's height follows its width at the design's proportions (to a
// pixel of rounding).
void expectDesignProportions (const ProgramWindow& w, juce::Point<int> design)
{
    const auto size = w.editorSize();
    EXPECT_NEAR (size.y, size.x * (double) design.y / design.x, 1.0) << "editor " << size.x << " x " << size.y;
}

// The window is within the work area, and was at every step since the last
// look: a resize does not reach past the screen even for a moment.
void expectWithin (ProgramWindow& w, juce::Rectangle<int> area)
{
    EXPECT_TRUE (area.contains (w.onScreen())) << "window " << w.onScreen().toString() << ", work area "
                                                << area.toString();

    for (const auto& seen : w.watcher.seen)
        EXPECT_TRUE (area.contains (seen)) << "window for a moment " << seen.toString() << ", work area "
                                           << area.toString();

    w.watcher.seen.clear();
}

// The window is as large as the room between its top left corner and the
// work area's far edges allows: it reaches the right or the bottom edge, to
// a pixel of the proportions' rounding.
void expectGrownToTheEdge (const ProgramWindow& w, juce::Rectangle<int> area)
{
    const auto window = w.onScreen();
    EXPECT_TRUE (window.getRight() >= area.getRight() - 1 || window.getBottom() >= area.getBottom() - 1)
        << "window " << window.toString() << ", work area " << area.toString();
}

bool fits (juce::Point<int> editorSize, juce::Point<int> decoration, juce::Rectangle<int> area)
{
    return editorSize.x + decoration.x <= area.getWidth() && editorSize.y + decoration.y <= area.getHeight();
}

// After a resize that asked for more than the screen holds, from the work
// area's top left corner: on the screen at the design's proportions, and
// twice the design where that fits with what the window adds, else grown to
// the screen's edge.
void expectAsLargeAsFits (ProgramWindow& w, juce::Rectangle<int> area, juce::Point<int> design,
                          juce::Point<int> decoration)
{
    expectWithin (w, area);
    expectDesignProportions (w, design);

    if (const juce::Point<int> twice { design.x * 2, design.y * 2 }; fits (twice, decoration, area))
        EXPECT_EQ (w.editorSize(), twice);
    else
        expectGrownToTheEdge (w, area);
}

class WindowOnScreen : public ::testing::TestWithParam<EditorCase>
{
};

TEST_P (WindowOnScreen, GripAndHostKeepTheWindowOnEveryScreen)
{
    const auto& editorCase = GetParam();
    const auto design = editorCase.design;
    const juce::Point<int> half { design.x / 2, design.y / 2 };

    for (const auto& screenCase : screens)
    {
        SCOPED_TRACE (screenCase.name);
        ScreenOfTest screen (screenCase);
        const auto area = screen.workArea;
        juce::PropertySet settings;
        ProgramWindow w (editorCase, settings);
        ASSERT_NE (w.grip, nullptr);

        const auto decoration = around (w);

        // Else nothing here asks that twice the design is still reached.
        if (screenCase.roomForTwice)
            ASSERT_TRUE (fits ({ design.x * 2, design.y * 2 }, decoration, area));

        // The programs with an audio input show JUCE's notification that it
        // is muted above the panel; the window makes room for it too.
        const bool takesInput = w.window->getAudioProcessor()->getTotalNumInputChannels() > 0;
        EXPECT_GE (decoration.y, w.window->getTitleBarHeight() + (takesInput ? 30 : 0));

        // From the work area's top left corner, the grip dragged far past
        // the screen's bottom right corner.
        w.window->setTopLeftPosition (area.getTopLeft());
        w.dragGrip ({ 4000, 4000 });
        expectAsLargeAsFits (w, area, design, decoration);

        // And back far past the window's top left: half the design.
        w.dragGrip ({ -4000, -4000 });
        EXPECT_EQ (w.editorSize(), half);

        // From the middle of the screen the grip stops at the screen's edge.
        w.window->setTopLeftPosition (w.onScreen().withCentre (area.getCentre()).getPosition());
        const auto fromTheMiddle = w.onScreen();
        w.dragGrip ({ 4000, 4000 });
        EXPECT_EQ (w.onScreen().getPosition(), fromTheMiddle.getPosition()) << "the grip keeps the top left corner";
        expectWithin (w, area);
        expectGrownToTheEdge (w, area);
        expectDesignProportions (w, design);

        // The window's own bottom right edge, as its border drags it, and the
        // host asking for a size beyond the screen.
        w.window->setTopLeftPosition (area.getTopLeft());
        w.window->getConstrainer()->setBoundsForComponent (w.window.get(), w.window->getBounds().withSize (8000, 8000),
                                                           false, false, true, true);
        expectAsLargeAsFits (w, area, design, decoration);

        w.window->setBoundsConstrained (w.window->getBounds().withSize (1, 1));
        EXPECT_EQ (w.editorSize(), half);
        w.window->setBoundsConstrained (area.withSize (8000, 8000));
        expectAsLargeAsFits (w, area, design, decoration);

        // Grown as far as it goes with the input unmuted, then muted: the
        // notification bar comes back above the panel, and the window still
        // keeps to the screen.
        if (takesInput)
        {
            // The holder hears of the value on the message loop.
            auto mute = w.window->pluginHolder->getMuteInputValue();
            mute = false;
            runFor (20);
            EXPECT_EQ (around (w).y, decoration.y - 30);
            w.window->setTopLeftPosition (area.getTopLeft());
            w.dragGrip ({ 4000, 4000 });
            expectAsLargeAsFits (w, area, design, around (w));
            mute = true;
            runFor (20);
            EXPECT_EQ (around (w).y, decoration.y);

            // JUCE grows the window for the bar before any listener hears of
            // it; what counts is where the keeper then leaves it.
            w.watcher.seen.clear();
            expectWithin (w, area);
            expectDesignProportions (w, design);
        }
    }
}

TEST_P (WindowOnScreen, OpensOnTheScreen)
{
    const auto& editorCase = GetParam();
    const auto design = editorCase.design;

    for (const auto& screenCase : screens)
    {
        SCOPED_TRACE (screenCase.name);
        ScreenOfTest screen (screenCase);
        const auto area = screen.workArea;

        // With no position kept it opens in the middle of the screen; kept
        // on the screen, where it was; kept past the screen's bottom right
        // corner, at that corner.
        struct Start
        {
            const char* name;
            std::optional<juce::Point<int>> kept;
        };

        const juce::Point<int> onScreen = area.getTopLeft() + juce::Point<int> (40, 30);
        const juce::Point<int> pastTheCorner = area.getBottomRight() - juce::Point<int> (100, 40);
        const Start starts[] { { "no position kept", std::nullopt },
                               { "a position on the screen kept", onScreen },
                               { "a position past the corner kept", pastTheCorner } };

        for (const auto& start : starts)
        {
            SCOPED_TRACE (start.name);
            juce::PropertySet settings;
            if (start.kept.has_value())
            {
                settings.setValue ("windowX", start.kept->x);
                settings.setValue ("windowY", start.kept->y);
            }

            ProgramWindow w (editorCase, settings);
            const auto window = w.onScreen();

            expectWithin (w, area);
            expectDesignProportions (w, design);

            const bool designFits = fits (design, around (w), area);
            if (designFits)
                EXPECT_EQ (w.editorSize(), design);
            else
                expectGrownToTheEdge (w, area);

            // JUCE keeps a place for the window's size before it is made
            // smaller: a window larger than the screen goes to its top left
            // corner, and no place is left to keep.
            if (! start.kept.has_value())
            {
                // To the few pixels JUCE's border adds after placing it.
                EXPECT_NEAR (window.getCentreX(), area.getCentreX(), 8) << window.toString();
                EXPECT_NEAR (window.getCentreY(), area.getCentreY(), 8) << window.toString();
            }
            else if (designFits && *start.kept == onScreen)
            {
                if (area.contains (w.window->getBounds().withPosition (onScreen)))
                    EXPECT_EQ (w.window->getPosition(), onScreen);
            }
            else if (designFits)
            {
                EXPECT_EQ (window.getBottomRight(), area.getBottomRight()) << window.toString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Editors, WindowOnScreen, ::testing::ValuesIn (editors),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
