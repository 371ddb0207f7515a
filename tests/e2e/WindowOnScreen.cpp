#include "tests/e2e/Scenarios.h"

#include <chrono>
#include <string>
#include <thread>

namespace vellmark::e2e
{

namespace
{
using namespace std::chrono_literals;

std::string text (juce::Rectangle<int> r)
{
    return std::to_string (r.getWidth()) + " x " + std::to_string (r.getHeight()) + " at (" + std::to_string (r.getX())
         + ", " + std::to_string (r.getY()) + ")";
}

// The window once it has held its place and size for 300 ms (a drag's last
// steps may still be on their way), or as it is after 5 s.
juce::Rectangle<int> settledWindow (Run& run)
{
    auto last = run.currentWindow().bounds;
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;)
    {
        std::this_thread::sleep_for (300ms);
        const auto now = run.currentWindow().bounds;
        if (now == last)
            break;
        last = now;
    }
    return last;
}

// The window lies on the screen, and reaches its right or bottom edge: as
// large as the screen lets it be, at the panel's proportions.
void checkOnScreenToItsEdge (Run& run, const std::string& when, juce::Rectangle<int> window)
{
    const auto screen = run.screenBounds();
    if (! screen.contains (window))
        run.fail (when + ": the window, " + text (window) + ", reaches past the screen, " + text (screen));
    else if (window.getRight() < screen.getRight() - 2 && window.getBottom() < screen.getBottom() - 2)
        run.fail (when + ": the window, " + text (window) + ", stops short of the screen's edges, " + text (screen));
    else
        run.summary (when + ": the window is " + text (window) + ", on the screen and to its edge");
}
} // namespace

int runWindowOnScreenScenario (const ProgramInfo& program, const std::filesystem::path& binary,
                               const std::filesystem::path& folder)
{
    bool failed = false;

    // Display scale 1 on a screen smaller than twice the panel: the window
    // moved to the screen's top left corner by its title bar, then its grip
    // dragged to the screen's bottom right corner, and back.
    {
        Run run (program, binary, folder / "grip");
        run.start();
        const auto opened = run.currentWindow().bounds;
        const juce::Point<int> titleBar { opened.getCentreX(), opened.getY() + 12 };
        run.drag (titleBar, titleBar - opened.getPosition());

        const auto moved = settledWindow (run);
        if (moved.getPosition() != juce::Point<int>())
            run.fail ("the window did not move to the screen's top left corner by its title bar: it is at "
                      + text (moved));

        // The grip is the editor's bottom right corner, inside JUCE's border.
        const auto grip = [] (juce::Rectangle<int> window) { return window.getBottomRight() - juce::Point<int> (10, 10); };
        run.drag (grip (moved), run.screenBounds().getBottomRight() - juce::Point<int> (1, 1));
        const auto grown = settledWindow (run);
        run.picture ("grown");
        checkOnScreenToItsEdge (run, "after the grip was dragged to the screen's bottom right corner", grown);

        run.drag (grip (grown), grown.getCentre());
        const auto smaller = settledWindow (run);
        run.picture ("smaller");
        if (smaller.getWidth() < grown.getWidth() && smaller.getHeight() < grown.getHeight()
            && run.screenBounds().contains (smaller))
            run.summary ("the grip made it smaller again: " + text (smaller));
        else
            run.fail ("after the grip was dragged back to the window's middle, the window is " + text (smaller)
                      + ", was " + text (grown));

        run.close();
        failed = failed || run.failed();
    }

    // Display scale 2 on a screen smaller than the panel's window: it opens
    // within the screen, as large as fits.
    {
        Run run (program, binary, folder / "small-screen-at-2", ScreenSetup { 1920, 1200, 2 });
        run.start (true);
        const auto opened = settledWindow (run);
        run.picture ("opened");

        // At scale 1 the panel's window would fit at its design size.
        if (opened.getWidth() < program.design.x * 3 / 2)
            run.fail ("the window opened at " + text (opened) + ": display scale 2 did not take");
        else
            checkOnScreenToItsEdge (run, "opened at display scale 2 on a screen of 1920 x 1200", opened);

        run.close();
        failed = failed || run.failed();
    }

    return failed ? 1 : 0;
}

} // namespace vellmark::e2e
